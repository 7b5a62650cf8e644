// kickrange-check: reads stage scripts exactly as the game does at start-up (or as the progression
// map does, header only) and reports every file as ok or with the line of its first error.
//
//   kickrange-check [--json] [--header-only] FILE...
//
//   kickrange-check --content [--json] [DATA]
//
// With --content it checks a whole data folder: scenes, templates, and every room's script against
// the room that plays it.
//
// Exit status: 0 every file parsed (or the content is sound), 1 some file has an error (or the
// content a finding), 2 usage error or unreadable file or folder.
#include "ContentCheck.h"
#include "JsonFieldSink.h"
#include "Logic/ParsingException.h"
#include "Logic/Stage.h"
#include "Platform/Log.h"
#include "StageReport.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdlib>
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

// When several files end differently the highest code wins: an unreadable file gives 2 even if
// another file had a parse error.
constexpr int exitOk = 0;
constexpr int exitParseErrors = 1;
constexpr int exitUsage = 2;

// What checking one file gave. If readable is false, readError says why and both stage and error
// are empty. Otherwise exactly one of stage and error is set, and the printing functions rely on
// that when they dereference stage.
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
    // The error_code overload does not throw. A path that does not exist gives false here and is
    // reported by the failed open below.
    std::error_code code;
    if (std::filesystem::is_directory(path, code)) {
        error = "is a folder, not a stage script";
        return std::nullopt;
    }
    // Binary mode keeps the bytes as they are, with no line-end translation.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    // Inserting an empty buffer sets failbit on text, not badbit on in, so an empty file comes
    // back as an empty string and not as a read error.
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        error = "read failed";
        return std::nullopt;
    }
    // Moving the stream lets str() hand over its buffer without copying the whole text.
    return std::move(text).str();
}

// Without a newline, find gives npos and the whole text is returned; "a\nb" gives "a".
std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// Reads and parses one file, and turns a ParsingException into data so that one bad script does
// not stop the run. Other exceptions pass through to the caller.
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
    // Must exist before the Stage is built, because the parser's messages are collected from it
    // afterwards to become this file's warnings.
    LogCapture log;
    try {
        result.stage = std::make_unique<Stage>(nullptr, stageName, *text, mode);
    } catch (const ParsingException& e) {
        result.error = e;
    }
    // The game plays the main sequence; a full script without one throws when the stage starts.
    if (result.stage && mode == StageParseMode::Full && !result.stage->RootSequence) {
        result.error =
            ParsingException("The script has no 'Sequence start:' section, so it cannot be played.",
                             stageName, 0, FirstLine(*text));
        // Dropping the stage keeps the rule that a result has either a stage or an error.
        result.stage.reset();
    }
    // Everything above plain information counts as a warning, whether or not the parse succeeded.
    for (const LogLine& line : log.Lines())
        if (line.Level != LogLevel::Information) result.warnings.push_back(line.Text);
    return result;
}

// Writes one line per warning, then one line with the outcome, such as: a.txt: ok (title "Intro",
// 12 elements). An error message is cut to its first line to keep that shape.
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

// Failed files carry the same error, line and lineContent keys whether reading or parsing failed,
// with nulls where there is no line. Unlike the plain output, the full error message is kept.
// Warnings are left out for an unreadable file, since nothing was parsed.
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

Json FindingJson(const ContentFinding& f) {
    return Json{{"file", f.File},
                {"line", f.Line > 0 ? Json(f.Line) : Json(nullptr)},
                {"object", f.Object.empty() ? Json(nullptr) : Json(f.Object)},
                {"field", f.Field.empty() ? Json(nullptr) : Json(f.Field)},
                {"message", f.Message},
                {"text", f.Text()}};
}

int RunContent(const std::string& dataDir, bool json) {
    std::error_code code;
    if (!std::filesystem::is_directory(dataDir, code)) {
        std::cerr << dataDir << ": error: not a data folder\n";
        return exitUsage;
    }
    ContentReport report;
    try {
        report = ContentCheck::Run(dataDir);
    } catch (const std::exception& e) {
        // Every loader's own error is a finding; anything else still ends with a message, not an abort.
        std::cerr << dataDir << ": error: the check stopped: " << e.what() << "\n";
        return 1;
    }
    if (json) {
        Json findings = Json::array();
        for (const ContentFinding& f : report.Findings)
            findings.push_back(FindingJson(f));
        const Json out{{"data", dataDir},
                       {"ok", report.Ok()},
                       {"scenes", report.Scenes},
                       {"templates", report.Templates},
                       {"scripts", report.Scripts},
                       {"rooms", report.Rooms},
                       {"findings", std::move(findings)}};
        std::cout << out.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
    } else {
        for (const ContentFinding& f : report.Findings)
            std::cout << f.Text() << "\n";
        std::cout << dataDir << ": "
                  << (report.Ok() ? std::string("ok")
                                  : std::to_string(report.Findings.size()) + " finding(s)")
                  << " (" << report.Scenes << " scenes, " << report.Templates << " templates, "
                  << report.Scripts << " scripts, " << report.Rooms << " rooms)\n";
    }
    return report.Ok() ? exitOk : exitParseErrors;
}
} // namespace

int main(int argc, char** argv) {
    const char* usage = "usage: kickrange-check [--json] [--header-only] FILE...\n"
                        "       kickrange-check --content [--json] [DATA]\n";
    CLI::App app{"Checks kickrange stage scripts the way the game reads them.", "kickrange-check"};
    bool json = false;
    bool headerOnly = false;
    bool content = false;
    std::vector<std::string> files;
    app.add_flag("--json", json, "Print one JSON array describing every file");
    app.add_flag("--header-only", headerOnly, "Read only the header, as the progression map does");
    app.add_flag("--content", content,
                 "Check a whole data folder (DATA, else the game's): scenes, templates, every room's script");
    app.add_option("FILE", files, "Stage scripts to check (with --content: the data folder)");
    app.set_version_flag("--version", KICKRANGE_VERSION);
    // In CLI11 the help and version exceptions derive from ParseError, so they must be caught
    // first; otherwise --help would end as a usage error.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return exitOk;
    } catch (const CLI::CallForVersion&) {
        std::cout << KICKRANGE_VERSION << "\n";
        return exitOk;
    } catch (const CLI::ParseError& e) {
        std::cerr << "kickrange-check: " << e.what() << "\n" << usage;
        return exitUsage;
    }
    if (content && (headerOnly || files.size() > 1)) {
        std::cerr << "kickrange-check: --content takes one data folder and no --header-only\n" << usage;
        return exitUsage;
    }
    if (!content && files.empty()) {
        std::cerr << "kickrange-check: FILE is required\n" << usage;
        return exitUsage;
    }

    // Parser messages are reported per file below, not as raw log lines.
    Log::SetPrinting(false);
    if (content) {
        const char* env = std::getenv("KICKRANGE_DATA_DIR");
        // The folder is the argument if given, else KICKRANGE_DATA_DIR if set and not empty, else
        // "data" relative to the working directory.
        return RunContent(!files.empty() ? files[0] : env && *env ? env : "data", json);
    }
    const StageParseMode mode = headerOnly ? StageParseMode::HeaderOnly : StageParseMode::Full;
    int status = exitOk;
    Json report = Json::array();
    // A bad file does not end the loop. A parse error only raises the status from 0, so it cannot
    // hide an earlier 2. In JSON mode the entries are gathered and printed once at the end, so the
    // output is a single array.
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
