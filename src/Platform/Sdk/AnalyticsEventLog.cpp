#include "Platform/Sdk/AnalyticsEventLog.h"

#include "Platform/Files.h"
#include "Platform/LogFile.h"

#include <mutex>
#include <string>

namespace {
std::mutex mutex;
LogFile writer;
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
    if (path != writer.Path()) writer = LogFile(path);
    // Flushed per line: the file is for looking into a run, also one that crashed.
    if (writer.WriteLine(text)) writer.Flush();
}

void AnalyticsEventLog::Close() {
    std::lock_guard lock(mutex);
    writer = LogFile();
}
