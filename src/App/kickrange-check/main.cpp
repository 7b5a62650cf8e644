// kickrange-check: reads stage scripts exactly as the game does at start-up (or as the progression
// map does, header only) and reports every file as ok or with the line of its first error.
//
//   kickrange-check [--json] [--header-only] FILE...
//
// Exit status: 0 every file parsed, 1 some file has an error, 2 usage error or unreadable file.
#include "JsonFieldSink.h"
#include "Logic/ParsingException.h"
#include "Logic/Stage.h"
#include "Platform/Log.h"
#include "StageReport.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {
using Json = nlohmann::ordered_json;

constexpr int exitOk = 0;
constexpr int exitParseErrors = 1;
constexpr int exitUsage = 2;

struct CheckResult {
    std::string path;
    bool readable = true;
    std::string readError;
    std::unique_ptr<Stage> stage;
    std::optional<ParsingException> error;
    std::vector<std::string> warnings; // what the parser logged (unknown effect names)
};

// The whole file, or none with `error` saying why.
std::optional<std::string> ReadWholeFile(const std::string& path, std::string& error) {
    std::error_code code;
    if (std::filesystem::is_directory(path, code)) {
        error = "is a folder, not a stage script";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        error = "read failed";
        return std::nullopt;
    }
    return std::move(text).str();
}

CheckResult Check(const std::string& path, StageParseMode mode) {
    CheckResult result;
    result.path = path;
    const std::optional<std::string> text = ReadWholeFile(path, result.readError);
    if (!text) {
        result.readable = false;
        return result;
    }
    // The game names a stage after its script: no folder, no extension.
    const std::string stageName = std::filesystem::path(path).stem().string();
    LogCapture log;
    try {
        result.stage = std::make_unique<Stage>(nullptr, stageName, *text, mode);
    } catch (const ParsingException& e) {
        result.error = e;
    }
    for (const LogLine& line : log.Lines())
        if (line.Level != LogLevel::Information) result.warnings.push_back(line.Text);
    return result;
}

std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

void PrintPlain(const CheckResult& r, bool headerOnly) {
    if (!r.readable) return; // reported on standard error
    for (const std::string& warning : r.warnings)
        std::cout << r.path << ": warning: " << warning << "\n";
    if (r.error) {
        std::cout << r.path << ":" << r.error->LineNumber() << ": error: " << FirstLine(r.error->what())
                  << "\n";
        return;
    }
    const Stage& stage = *r.stage;
    std::cout << r.path << ": ok ("
              << (stage.Title ? "title \"" + *stage.Title + "\"" : std::string("no title"));
    if (headerOnly)
        std::cout << ", header only)\n";
    else
        std::cout << ", " << StageReport::CountElements(stage) << " elements)\n";
}

Json ResultJson(const CheckResult& r) {
    Json json{{"file", r.path}};
    if (!r.readable) {
        json["ok"] = false;
        json["error"] = "cannot read file: " + r.readError;
        json["line"] = nullptr;
        json["lineContent"] = nullptr;
    } else if (r.error) {
        json["ok"] = false;
        json["error"] = r.error->what();
        json["line"] = r.error->LineNumber();
        json["lineContent"] = r.error->LineContent();
    } else {
        json["ok"] = true;
        json["stage"] = StageReport::StageJson(*r.stage);
    }
    if (r.readable) json["warnings"] = r.warnings;
    return json;
}
} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Checks kickrange stage scripts the way the game reads them.", "kickrange-check"};
    bool json = false;
    bool headerOnly = false;
    std::vector<std::string> files;
    app.add_flag("--json", json, "Print one JSON array describing every file");
    app.add_flag("--header-only", headerOnly, "Read only the header, as the progression map does");
    app.add_option("FILE", files, "Stage scripts to check")->required();
    app.set_version_flag("--version", KICKRANGE_VERSION);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return exitOk;
    } catch (const CLI::CallForVersion&) {
        std::cout << KICKRANGE_VERSION << "\n";
        return exitOk;
    } catch (const CLI::ParseError& e) {
        std::cerr << "kickrange-check: " << e.what() << "\n"
                  << "usage: kickrange-check [--json] [--header-only] FILE...\n";
        return exitUsage;
    }

    // Parser messages are reported per file below, not as raw log lines.
    Log::SetPrinting(false);
    const StageParseMode mode = headerOnly ? StageParseMode::HeaderOnly : StageParseMode::Full;
    int status = exitOk;
    Json report = Json::array();
    for (const std::string& file : files) {
        const CheckResult result = Check(file, mode);
        if (!result.readable) {
            std::cerr << file << ": error: cannot read file: " << result.readError << "\n";
            status = exitUsage;
        } else if (result.error && status == exitOk) {
            status = exitParseErrors;
        }
        if (json)
            report.push_back(ResultJson(result));
        else
            PrintPlain(result, headerOnly);
    }
    if (json) std::cout << report.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
    return status;
}
