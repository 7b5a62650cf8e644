/*
 * Turns a recorded run into lines of text, one JSON object each, and reads them back. Parse walks
 * the text once: the first non-blank line is the header, the following ones carry a frame number
 * that may not fall, and an end line closes the file. Checks on a line's members go through a
 * LineReader, which throws a ReplayError naming the line, so a caller gets either a whole
 * ReplayFile or an exception. The writing functions use the same member names that the readers
 * look up, so the two sides must change together. They return text without a line end, which Parse
 * needs between lines.
 */
#include "Platform/ReplayFile.h"

#include "Platform/Files.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <limits>

namespace {
// The position in this list is the value of ReplayEventKind, both when reading and when writing,
// so the order must match the enum and a new kind needs its name at the same place.
constexpr std::array<const char*, 10> KindNames{"down",  "move",  "up",   "keydown", "keyup",
                                                "focus", "pause", "size", "ad",      "console"};

// Reads one line's members with errors that name the line.
class LineReader {
public:
    // Only references are kept, so the line's JSON and its name must outlive the reader.
    LineReader(const Json& j, const std::string& where) : j(j), where(where) {}

    [[noreturn]] void Fail(const std::string& why) const { throw ReplayError(where + ": " + why); }

    const Json& Member(const char* key) const {
        auto it = j.find(key);
        if (it == j.end()) Fail(fmt::format("\"{}\" is missing", key));
        return *it;
    }
    bool Has(const char* key) const { return j.contains(key); }

    // Both bounds are included. A number written as 5.0 is refused, since the parser stores it as
    // floating point. max must not be negative, as the first range check converts it to unsigned.
    int64_t Int(const char* key, int64_t min, int64_t max) const {
        const Json& v = Member(key);
        if (!v.is_number_integer()) Fail(fmt::format("\"{}\" is not a whole number", key));
        // Unsigned values past the signed range read as negative through get<int64_t>.
        if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(max))
            Fail(fmt::format("\"{}\" is out of range", key));
        const int64_t n = v.get<int64_t>();
        if (n < min || n > max) Fail(fmt::format("\"{}\" is {}, outside {} to {}", key, n, min, max));
        return n;
    }
    float Float(const char* key) const {
        const Json& v = Member(key);
        if (!v.is_number()) Fail(fmt::format("\"{}\" is not a number", key));
        const double d = v.get<double>();
        // Written as a negated <= so that NaN fails too. 1e39 is a valid double but lies beyond
        // the largest float (about 3.4e38), so it is refused before the cast.
        if (!(std::abs(d) <= std::numeric_limits<float>::max()))
            Fail(fmt::format("\"{}\" is not a finite number", key));
        return static_cast<float>(d);
    }
    bool Bool(const char* key) const {
        const Json& v = Member(key);
        if (!v.is_boolean()) Fail(fmt::format("\"{}\" is not true or false", key));
        return v.get<bool>();
    }
    std::string Text(const char* key) const {
        const Json& v = Member(key);
        if (!v.is_string()) Fail(fmt::format("\"{}\" is not a text", key));
        return v.get<std::string>();
    }
    // The fallback is only for a missing member; one of the wrong type, null included, still
    // fails.
    std::string TextOr(const char* key, std::string fallback) const {
        return Has(key) ? Text(key) : fallback;
    }

private:
    const Json& j;
    const std::string& where;
};

// Every member of a {name: text} object, kept in file order.
void ReadFieldMap(const LineReader& r, const Json& object, const char* key,
                  std::vector<std::pair<std::string, std::string>>& out) {
    if (!object.is_object()) r.Fail(fmt::format("\"{}\" is not an object", key));
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().is_string()) r.Fail(fmt::format("\"{}\" member \"{}\" is not a text", key, it.key()));
        // Appends without clearing, so the header's data files and those of later data lines
        // gather in one list.
        out.emplace_back(it.key(), it.value().get<std::string>());
    }
}

void ReadHeader(const LineReader& r, const Json& j, ReplayFile& file) {
    ReplayHeader& h = file.Header;
    h.Version = static_cast<int>(r.Int("replay", 1, std::numeric_limits<int>::max()));
    // Checked before the other members, so that a newer format is reported as such and not as a
    // missing or odd member.
    if (h.Version > ReplayHeader::FormatVersion)
        r.Fail(fmt::format("replay format {} is newer than this game reads ({})", h.Version,
                           ReplayHeader::FormatVersion));
    h.Build = r.Text("build");
    h.Origin = r.TextOr("origin", "headless");
    const Json& seed = r.Member("seed");
    // Read apart from Int, whose signed result stops at 2^63-1, while a seed may use all 64 bits.
    if (!seed.is_number_unsigned() && !(seed.is_number_integer() && seed.get<int64_t>() >= 0))
        r.Fail("\"seed\" is not a whole number from 0 to 2^64-1");
    h.Seed = seed.get<uint64_t>();
    h.Scene = r.Text("scene");
    if (h.Scene.empty()) r.Fail("\"scene\" is empty");
    // Null means the same as absent, as HeaderLine writes null for a run without a stage. Has must
    // come first: indexing a const object with a missing key is undefined in this JSON library.
    if (r.Has("stage") && !j["stage"].is_null()) h.Stage = static_cast<int>(r.Int("stage", 0, 1 << 20));
    h.Playlist = r.Has("playlist") && r.Bool("playlist");
    h.Platform = r.TextOr("platform", "other");
    if (h.Platform != "other" && h.Platform != "android" && h.Platform != "ios")
        r.Fail(fmt::format("\"platform\" is '{}', not android, ios or other", h.Platform));
    h.Ads = r.TextOr("ads", "available");
    if (h.Ads != "available" && h.Ads != "unavailable" && h.Ads != "fail")
        r.Fail(fmt::format("\"ads\" is '{}', not available, unavailable or fail", h.Ads));
    h.Debris = r.Has("debris") && r.Bool("debris");
    h.FrameTime = r.Float("frameTime");
    if (!(h.FrameTime > 0 && h.FrameTime <= 1)) r.Fail("\"frameTime\" is not between 0 and 1 second");
    h.CheckEvery = static_cast<int>(r.Int("checkEvery", 1, 1 << 20));
    const Json& screen = r.Member("screen");
    // The order matters: type and count are settled before the elements are indexed. Sides from 1
    // to 65536 pass, so reading them as int below loses nothing.
    if (!screen.is_array() || screen.size() != 2 || !screen[0].is_number_integer() ||
        !screen[1].is_number_integer() || screen[0].get<int64_t>() < 1 || screen[1].get<int64_t>() < 1 ||
        screen[0].get<int64_t>() > 65536 || screen[1].get<int64_t>() > 65536)
        r.Fail("\"screen\" is not [width, height] in pixels");
    h.ScreenWidth = screen[0].get<int>();
    h.ScreenHeight = screen[1].get<int>();
    if (r.Has("settings")) {
        if (!j["settings"].is_object()) r.Fail("\"settings\" is not an object");
        h.Settings = j["settings"];
    }
    h.PlayerData = r.TextOr("playerData", "");
    h.Prefs = r.TextOr("prefs", "");
    ReadFieldMap(r, r.Member("data"), "data", file.DataFiles);
}

void ReadEvent(const LineReader& r, int64_t frame, int line, ReplayFile& file) {
    const std::string kind = r.Text("e");
    auto named = std::find_if(KindNames.begin(), KindNames.end(), [&](const char* n) { return kind == n; });
    if (named == KindNames.end()) r.Fail(fmt::format("\"{}\" is no kind of input event", kind));
    ReplayEvent e;
    e.Frame = frame;
    e.Line = line;
    e.Kind = static_cast<ReplayEventKind>(named - KindNames.begin());
    switch (e.Kind) {
    case ReplayEventKind::PointerDown:
    case ReplayEventKind::PointerMove:
    case ReplayEventKind::PointerUp:
        e.Pointer = static_cast<int>(r.Int("id", 0, 255));
        e.Button = r.Has("b") ? static_cast<int>(r.Int("b", 0, 15)) : 0;
        e.X = r.Float("x");
        e.Y = r.Float("y");
        e.Width = static_cast<int>(r.Int("w", 1, 65536));
        e.Height = static_cast<int>(r.Int("h", 1, 65536));
        break;
    case ReplayEventKind::KeyDown:
    case ReplayEventKind::KeyUp:
        e.Key = static_cast<int>(r.Int("key", 0, std::numeric_limits<int>::max()));
        break;
    case ReplayEventKind::Focus:
    case ReplayEventKind::Pause:
        e.On = r.Bool("on");
        break;
    case ReplayEventKind::ScreenSize:
        e.Width = static_cast<int>(r.Int("w", 1, 65536));
        e.Height = static_cast<int>(r.Int("h", 1, 65536));
        break;
    case ReplayEventKind::Ad:
        e.On = r.Bool("on");
        e.Sync = r.Bool("sync");
        e.Drawn = r.Has("drawn") && r.Bool("drawn");
        break;
    case ReplayEventKind::Console:
        e.Text = r.Text("text");
        break;
    }
    file.Events.push_back(e);
}

std::string FloatText(float v) {
    // Shortest text that reads back as the same float: a replayed drag moves exactly as recorded.
    return fmt::format("{}", v);
}
} // namespace

// The last entry of each list is enough because Parse refuses falling frame numbers. Events ending
// at 120 and checks at 90, with no end line, give 120; with nothing recorded the result is 0.
int64_t ReplayFile::LastFrame() const {
    int64_t last = 0;
    if (!Events.empty()) last = std::max(last, Events.back().Frame);
    if (!Checks.empty()) last = std::max(last, Checks.back().Frame);
    if (!Presses.empty()) last = std::max(last, Presses.back().Frame);
    return EndFrame ? std::max(last, *EndFrame) : last;
}

const char* ReplayFormat::KindName(ReplayEventKind kind) {
    return KindNames[static_cast<size_t>(kind)];
}

// Three values carry the state between lines: file.Lines is 0 until the header is read, lastFrame
// holds the highest frame so far, and ended is set by the end line. A text without an end line is
// still accepted, so a recording that broke off between two lines can be read.
ReplayFile ReplayFormat::Parse(std::string_view text, const std::string& name) {
    ReplayFile file;
    int line = 0;
    int64_t lastFrame = 0;
    size_t at = 0;
    bool ended = false;
    while (at < text.size()) {
        size_t next = text.find('\n', at);
        const bool cut = next == std::string_view::npos; // the last line has no line end: cut off
        // For "ab\ncd" the first body is "ab" and at moves to 3; then no line end is found, cut is
        // true and body is "cd".
        std::string_view body = text.substr(at, cut ? std::string_view::npos : next - at);
        at = cut ? text.size() : next + 1;
        ++line;
        const std::string where = fmt::format("{} line {}", name, line);
        if (!body.empty() && body.back() == '\r') body.remove_suffix(1);
        // Blank lines are skipped but counted, so the numbers in errors match a text editor.
        if (body.empty()) continue;
        if (ended) throw ReplayError(where + ": more follows the end line");
        // The false makes a bad line come back as a discarded value instead of a library
        // exception, so the error below can name the line. A cut line that still parses as an
        // object is accepted.
        Json j = Json::parse(body, nullptr, false);
        if (j.is_discarded() || !j.is_object())
            throw ReplayError(where + (cut ? ": the line is cut off (the file ends in the middle of it)"
                                           : ": not a JSON object"));
        LineReader r(j, where);
        if (line == 1 || file.Lines == 0) {
            if (!j.contains("replay")) r.Fail("not a replay: the first line is not its header");
            ReadHeader(r, j, file);
            file.Lines = line;
            continue;
        }
        file.Lines = line;
        if (j.contains("end")) {
            // With lastFrame as the minimum, the end may not lie before a line already read: after
            // frame 300, an end of 299 is refused.
            file.EndFrame = r.Int("end", lastFrame, std::numeric_limits<int32_t>::max());
            if (j.contains("summary")) {
                if (!j["summary"].is_object()) r.Fail("\"summary\" is not an object");
                file.Summary = j["summary"];
            }
            if (j.contains("report")) file.Report = j["report"];
            ended = true;
            continue;
        }
        // Data lines need "f" too, though their frame is only checked for order and not stored.
        const int64_t frame = r.Int("f", 0, std::numeric_limits<int32_t>::max());
        if (frame < lastFrame)
            r.Fail(fmt::format("frame {} comes after frame {}: lines must keep the order of play", frame,
                               lastFrame));
        lastFrame = frame;
        // The first key found decides: a line with both "e" and "check" is read as an event and
        // its check is ignored.
        if (j.contains("e")) {
            ReadEvent(r, frame, line, file);
        } else if (j.contains("check")) {
            ReplayCheck c;
            c.Frame = frame;
            c.Line = line;
            ReadFieldMap(r, j["check"], "check", c.Fields);
            file.Checks.push_back(std::move(c));
        } else if (j.contains("ui")) {
            const Json& ui = j["ui"];
            if (!ui.is_object()) r.Fail("\"ui\" is not an object");
            LineReader u(ui, where);
            file.Presses.push_back({frame, u.Text("scene"), u.Text("element"), line});
        } else if (j.contains("data")) {
            ReadFieldMap(r, j["data"], "data", file.DataFiles);
        } else {
            r.Fail("neither an input event (\"e\"), a check, a UI press, a data file nor the end");
        }
    }
    if (file.Lines == 0) throw ReplayError(name + " line 1: the file is empty, not a replay");
    return file;
}

ReplayFile ReplayFormat::Load(const std::string& path) {
    auto text = Files::ReadAllText(path);
    if (!text) throw ReplayError(path + ": cannot read the file");
    return Parse(*text, path);
}

std::string ReplayFormat::HeaderLine(const ReplayHeader& h,
                                     const std::vector<std::pair<std::string, std::string>>& data) {
    Json j = Json::object();
    j["replay"] = h.Version;
    j["build"] = h.Build;
    j["origin"] = h.Origin;
    j["seed"] = h.Seed;
    j["scene"] = h.Scene;
    j["stage"] = h.Stage ? Json(*h.Stage) : Json(nullptr);
    j["playlist"] = h.Playlist;
    j["platform"] = h.Platform;
    j["ads"] = h.Ads;
    j["debris"] = h.Debris;
    j["frameTime"] = h.FrameTime;
    j["checkEvery"] = h.CheckEvery;
    j["screen"] = {h.ScreenWidth, h.ScreenHeight};
    j["settings"] = h.Settings;
    j["playerData"] = h.PlayerData;
    j["prefs"] = h.Prefs;
    Json files = Json::object();
    for (const auto& [file, hash] : data)
        files[file] = hash;
    j["data"] = std::move(files);
    return j.dump();
}

// Doubled braces print as single ones in fmt. Key 32 going down at frame 12 gives
// {"f":12,"e":"keydown","key":32}.
std::string ReplayFormat::EventLine(const ReplayEvent& e) {
    const std::string head = fmt::format("{{\"f\":{},\"e\":\"{}\"", e.Frame, KindName(e.Kind));
    switch (e.Kind) {
    case ReplayEventKind::PointerDown:
    case ReplayEventKind::PointerMove:
    case ReplayEventKind::PointerUp:
        return fmt::format("{},\"id\":{},\"b\":{},\"x\":{},\"y\":{},\"w\":{},\"h\":{}}}", head, e.Pointer,
                           e.Button, FloatText(e.X), FloatText(e.Y), e.Width, e.Height);
    case ReplayEventKind::KeyDown:
    case ReplayEventKind::KeyUp:
        return fmt::format("{},\"key\":{}}}", head, e.Key);
    case ReplayEventKind::Focus:
    case ReplayEventKind::Pause:
        return fmt::format("{},\"on\":{}}}", head, e.On);
    case ReplayEventKind::ScreenSize:
        return fmt::format("{},\"w\":{},\"h\":{}}}", head, e.Width, e.Height);
    case ReplayEventKind::Ad:
        return fmt::format("{},\"on\":{},\"sync\":{},\"drawn\":{}}}", head, e.On, e.Sync, e.Drawn);
    case ReplayEventKind::Console:
        // dump() adds the quotes and escapes quotes and line breaks inside, so console text cannot
        // split the line in two.
        return fmt::format("{},\"text\":{}}}", head, Json(e.Text).dump());
    }
    return head + "}";
}

std::string ReplayFormat::CheckLine(int64_t frame,
                                    const std::vector<std::pair<std::string, std::string>>& fields) {
    Json check = Json::object();
    for (const auto& [name, value] : fields)
        check[name] = value;
    return fmt::format("{{\"f\":{},\"check\":{}}}", frame, check.dump());
}

std::string ReplayFormat::PressLine(int64_t frame, std::string_view scene, std::string_view element) {
    Json ui = {{"scene", scene}, {"element", element}};
    return fmt::format("{{\"f\":{},\"ui\":{}}}", frame, ui.dump());
}

std::string ReplayFormat::DataLine(int64_t frame, std::string_view file, std::string_view hash) {
    // A braced list of pairs that each start with a text becomes an object, so this gives
    // {"file":"hash"} and not a nested array.
    Json data = {{std::string(file), hash}};
    return fmt::format("{{\"f\":{},\"data\":{}}}", frame, data.dump());
}

// summary must be an object and frames no lower than the last frame written, or Parse refuses the
// line. A null report is left out altogether.
std::string ReplayFormat::EndLine(int64_t frames, const Json& summary, const Json& report) {
    Json j = {{"end", frames}, {"summary", summary}};
    if (!report.is_null()) j["report"] = report;
    return j.dump();
}
