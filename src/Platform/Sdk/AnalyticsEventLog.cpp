#include "Platform/Sdk/AnalyticsEventLog.h"

#include "Platform/Files.h"
#include "Platform/LogFile.h"

#include <memory>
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
    std::lock_guard lock(mutex);
    // The line is written into a kept buffer by a kept writer, so an event costs no line copies.
    // Broken UTF-8 in a text parameter is replaced rather than thrown on: the event still gets written.
    static std::string text;
    static nlohmann::detail::serializer<nlohmann::ordered_json> json(
        std::make_shared<nlohmann::detail::output_string_adapter<char, std::string>>(text), ' ',
        nlohmann::ordered_json::error_handler_t::replace);
    static nlohmann::ordered_json name = std::string();
    text.assign("{\"service\":");
    name.get_ref<std::string&>().assign(service);
    json.dump(name, false, false, 0);
    text += ",\"event\":";
    name.get_ref<std::string&>().assign(event);
    json.dump(name, false, false, 0);
    text += ",\"params\":";
    if (params.is_null())
        text += "{}";
    else
        json.dump(params, false, false, 0);
    text += '}';

    std::filesystem::path path = Path();
    if (path != writer.Path()) writer = LogFile(path);
    // Flushed per line: the file is for looking into a run, also one that crashed.
    if (writer.WriteLine(text)) writer.Flush();
}

void AnalyticsEventLog::Close() {
    std::lock_guard lock(mutex);
    writer = LogFile();
}
