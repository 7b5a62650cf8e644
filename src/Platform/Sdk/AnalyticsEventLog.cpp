#include "Platform/Sdk/AnalyticsEventLog.h"

#include "Platform/Files.h"
#include "Platform/Log.h"

#include <mutex>
#include <string>

namespace {
std::mutex mutex;
LineWriter writer;
std::filesystem::path openPath;
std::filesystem::path warnedPath;
} // namespace

std::filesystem::path AnalyticsEventLog::Path() {
    return Files::PersistentDataPath() / FileName;
}

void AnalyticsEventLog::Append(std::string_view service, std::string_view event,
                               const nlohmann::ordered_json& params) {
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    line["service"] = service;
    line["event"] = event;
    line["params"] = params.is_null() ? nlohmann::ordered_json::object() : params;
    // Replace rather than throw on broken UTF-8 in a text parameter: the event still gets written.
    std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);

    std::lock_guard lock(mutex);
    std::filesystem::path path = Path();
    if (!writer.IsOpen() || path != openPath) {
        writer = LineWriter(path, true);
        openPath = path;
    }
    // Flushed per line: the file is for looking into a run, also one that crashed.
    bool ok = writer.WriteLine(text);
    if (ok) writer.Flush();
    if (!ok && warnedPath != path) {
        warnedPath = path;
        Log::Warning("Cannot write analytics events to {}", path.string());
    }
}

void AnalyticsEventLog::Close() {
    std::lock_guard lock(mutex);
    writer.Close();
    openPath.clear();
    warnedPath.clear();
}
