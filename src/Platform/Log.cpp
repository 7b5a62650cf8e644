/*
 * Sends each line first to the active capture, then to standard error if printing is on and the
 * level is high enough. Captures form a stack through their previous pointers, so they must be
 * destroyed in reverse order of construction.
 */
#include "Platform/Log.h"

#include <cstdio>

namespace {
LogCapture* activeCapture = nullptr;
LogLevel printLevel = LogLevel::Information;
bool printing = true;

const char* Prefix(LogLevel level) {
    switch (level) {
    case LogLevel::Information:
        return "";
    case LogLevel::Warning:
        return "warning: ";
    case LogLevel::Error:
        return "error: ";
    }
    return "";
}
} // namespace

void Log::Write(LogLevel level, std::string_view text) {
    // Recorded before the print checks, so silencing the output does not hide lines from a
    // capture.
    if (activeCapture) activeCapture->lines.push_back({level, std::string(text)});
    // The view need not end in a null character, so its length is passed as the precision.
    if (printing && level >= printLevel)
        std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
}

void Log::SetPrintLevel(LogLevel level) {
    printLevel = level;
}
void Log::SetPrinting(bool on) {
    printing = on;
}

LogCapture::LogCapture() : previous(activeCapture) {
    activeCapture = this;
}
LogCapture::~LogCapture() {
    activeCapture = previous;
}

bool LogCapture::Contains(std::string_view text) const {
    for (auto& l : lines)
        if (l.Text == text) return true;
    return false;
}

bool LogCapture::ContainsPart(std::string_view part) const {
    for (auto& l : lines)
        if (l.Text.find(part) != std::string::npos) return true;
    return false;
}

int LogCapture::Count(LogLevel level) const {
    int n = 0;
    for (auto& l : lines)
        if (l.Level == level) ++n;
    return n;
}
