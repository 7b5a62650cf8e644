/*
 * Flattens a chain of nested parser exceptions into one file, line and message. The walk rethrows
 * each inner exception to learn its type, and the innermost parser error supplies the line and
 * text.
 */
#include "Core/StageScriptError.h"

#include "Logic/ParsingException.h"

#include <exception>

namespace {
std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}
} // namespace

StageScriptError StageScriptError::From(const ParsingException& e, const std::string& file) {
    // The chain is short: section, block, line.
    ParsingException deepest = e;
    bool nested = false;
    for (std::exception_ptr inner = e.InnerException(); inner;) {
        try {
            std::rethrow_exception(inner);
        } catch (const ParsingException& p) {
            // Copied because p may not outlive its handler.
            deepest = p;
            nested = true;
            inner = p.InnerException();
            continue;
        } catch (...) {
        }
        // An inner exception of another type ends the walk, and the last parser error stands.
        break;
    }
    StageScriptError error;
    error.File = file.empty() ? e.FileName() : file;
    error.Line = deepest.LineNumber();
    error.Message = FirstLine(deepest.what());
    // The section's wrapper adds nothing a designer needs once the line itself is named.
    constexpr std::string_view wrapper = "Error parsing headers: ";
    // An error that was never nested keeps the prefix, since it has no inner line to name.
    if (nested && error.Message.starts_with(wrapper)) error.Message.erase(0, wrapper.size());
    return error;
}

std::string StageScriptError::Text() const {
    return File + ":" + std::to_string(Line) + ": " + Message;
}
