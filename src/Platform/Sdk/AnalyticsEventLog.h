#pragma once
// Every analytics event an SDK layer delivers is appended here as one JSON line
//   {"service": ..., "event": ..., "params": {...}}
// to "analytics-events.jsonl" in the persistent data folder, so a run can be inspected afterwards.
// Writing never fails for the caller: a file that cannot be written is warned about once. The file
// is bounded as every LogFile is (rotated at 1 MB, the previous one kept as ".1").
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string_view>

class AnalyticsEventLog {
public:
    static constexpr const char* FileName = "analytics-events.jsonl";

    static void Append(std::string_view service, std::string_view event,
                       const nlohmann::ordered_json& params);
    // The same with the parameters already written as one JSON object (by SdkJsonWriter), so a
    // layer that records them too writes them once. Empty: no parameters.
    static void AppendJson(std::string_view service, std::string_view event, std::string_view paramsJson);
    static std::filesystem::path Path();
    // Closes the file; the next event opens it again (a changed data folder, tests).
    static void Close();
};
