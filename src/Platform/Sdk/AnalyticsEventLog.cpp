#include "Platform/Sdk/AnalyticsEventLog.h"

#include "Platform/Files.h"
#include "Platform/LogFile.h"
#include "Platform/Sdk/SdkJsonWriter.h"

#include <mutex>
#include <string_view>

namespace {
std::mutex eventLogMutex;
LogFile eventLogFile;

// Whether `file` is what `folder / FileName` makes, told without making it: events come in frames.
bool IsLogFileIn(const std::filesystem::path& file, const std::filesystem::path& folder) {
    std::string_view f = file.native();
    const std::string_view d = folder.native(), name = AnalyticsEventLog::FileName;
    if (!f.ends_with(name)) return false;
    f.remove_suffix(name.size());
    if (d.empty() || d.ends_with('/')) return f == d;
    return f.size() == d.size() + 1 && f.starts_with(d) && f.ends_with('/');
}

// The line is written into a kept buffer by a kept writer, so an event costs no line copies.
// Broken UTF-8 in a text parameter is replaced rather than thrown on: the event still gets written.
template <class WriteParams>
void WriteEventLine(std::string_view service, std::string_view event, WriteParams&& params) {
    std::lock_guard lock(eventLogMutex);
    static SdkJsonWriter line;
    line.Clear();
    line.Raw("{\"service\":");
    line.String(service);
    line.Raw(",\"event\":");
    line.String(event);
    line.Raw(",\"params\":");
    params(line);
    line.Raw("}");

    const std::filesystem::path& folder = Files::PersistentDataFolder();
    if (!IsLogFileIn(eventLogFile.Path(), folder))
        eventLogFile = LogFile(folder / AnalyticsEventLog::FileName);
    // Flushed per line: the file is for looking into a run, also one that crashed.
    if (eventLogFile.WriteLine(line.Text())) eventLogFile.Flush();
}
} // namespace

std::filesystem::path AnalyticsEventLog::Path() {
    return Files::PersistentDataPath() / FileName;
}

void AnalyticsEventLog::Append(std::string_view service, std::string_view event,
                               const nlohmann::ordered_json& params) {
    WriteEventLine(service, event, [&](SdkJsonWriter& line) {
        if (params.is_null())
            line.Raw("{}");
        else
            line.Value(params);
    });
}

void AnalyticsEventLog::AppendJson(std::string_view service, std::string_view event,
                                   std::string_view paramsJson) {
    WriteEventLine(service, event,
                   [&](SdkJsonWriter& line) { line.Raw(paramsJson.empty() ? "{}" : paramsJson); });
}

void AnalyticsEventLog::Close() {
    std::lock_guard lock(eventLogMutex);
    eventLogFile = LogFile();
}
