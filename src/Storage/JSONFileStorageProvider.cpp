#include "Storage/JSONFileStorageProvider.h"

#include "Platform/Files.h"
#include "Platform/Log.h"
#include "Platform/SaveWriter.h"
#include "Platform/Utf8.h"
#include "Storage/SaveFailures.h"
#include "Storage/StoredText.h"
#include "Storage/UserData.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <system_error>

#include <cerrno>
#include <fmt/format.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {
using Json = nlohmann::json;

// Casting a double outside the int range is undefined, so both ends are tested first. Inside the
// range the fraction is cut toward zero: 2.9 gives 2 and -2.9 gives -2. NaN would pass both tests,
// so the caller has to rule it out.
int ClampToInt(double v) {
    if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// Stored keys are written with one type and read with the same one; these conversions only decide
// what a hand-edited or foreign file yields.
int ToInt(const Json& v, int defaultValue) {
    // Unsigned has to be tested first, because nlohmann counts unsigned values as integers too.
    // Read as int64, 9223372036854775808 would turn negative and clamp to the smallest int instead
    // of the largest.
    if (v.is_number_unsigned()) {
        auto u = v.get<std::uint64_t>();
        return u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                   ? std::numeric_limits<int>::max()
                   : static_cast<int>(u);
    }
    if (v.is_number_integer()) {
        auto i = v.get<std::int64_t>();
        if (i > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
        if (i < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
        return static_cast<int>(i);
    }
    if (v.is_number_float()) {
        double d = v.get<double>();
        return std::isfinite(d) ? ClampToInt(d) : defaultValue;
    }
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_string()) return StoredText::ParseInt(v.get_ref<const std::string&>()).value_or(defaultValue);
    return defaultValue;
}

float ToFloat(const Json& v, float defaultValue) {
    if (v.is_number()) {
        // A double past the float range would not convert; it reads as the largest float.
        const double d = v.get<double>();
        if (!std::isfinite(d)) return defaultValue;
        return static_cast<float>(std::clamp(d, -static_cast<double>(std::numeric_limits<float>::max()),
                                             static_cast<double>(std::numeric_limits<float>::max())));
    }
    if (v.is_boolean()) return v.get<bool>() ? 1.0f : 0.0f;
    if (v.is_string()) return StoredText::ParseFloat(v.get_ref<const std::string&>()).value_or(defaultValue);
    return defaultValue;
}

std::string ToText(const Json& v, std::string_view defaultValue) {
    if (v.is_string()) return v.get<std::string>();
    // Numbers and booleans come back as their JSON text, 5 as "5" and true as "true"; null, arrays
    // and objects give the default.
    if (v.is_number() || v.is_boolean()) return v.dump();
    return std::string(defaultValue);
}

// "[json.exception.parse_error.101] parse error at line 3, column 1: ..." -> from "parse error".
std::string ParseErrorText(const std::exception& e) {
    std::string what = e.what();
    if (auto close = what.find("] "); what.rfind("[json.exception.", 0) == 0 && close != std::string::npos)
        what.erase(0, close + 2);
    return what;
}

} // namespace

JSONFileStorageProvider::Entry& JSONFileStorageProvider::Members::Mutable(std::size_t i) {
    return OwnChunk(i / PageSize, i % PageSize / ChunkSize)[i % ChunkSize];
}

// What a save still holds is copied before it changes; the save keeps the old one.
JSONFileStorageProvider::Members::Page& JSONFileStorageProvider::Members::OwnPage(std::size_t page) {
    std::shared_ptr<Page>& p = pages[page];
    if (p.use_count() > 1) {
        auto copy = std::make_shared<Page>();
        copy->reserve(PageChunks);
        copy->assign(p->begin(), p->end());
        p = std::move(copy);
    }
    return *p;
}

JSONFileStorageProvider::Members::Chunk& JSONFileStorageProvider::Members::OwnChunk(std::size_t page,
                                                                                    std::size_t chunk) {
    std::shared_ptr<Chunk>& c = OwnPage(page)[chunk];
    if (c.use_count() > 1) {
        auto copy = std::make_shared<Chunk>();
        copy->reserve(ChunkSize);
        copy->assign(c->begin(), c->end());
        c = std::move(copy);
    }
    return *c;
}

void JSONFileStorageProvider::Members::push_back(Entry e) {
    if (count % PageSize == 0) {
        pages.push_back(std::make_shared<Page>());
        pages.back()->reserve(PageChunks);
    }
    if (count % ChunkSize == 0) {
        OwnPage(pages.size() - 1).push_back(std::make_shared<Chunk>());
        pages.back()->back()->reserve(ChunkSize);
    }
    OwnChunk(pages.size() - 1, pages.back()->size() - 1).push_back(std::move(e));
    ++count;
}

void JSONFileStorageProvider::Members::clear() {
    pages.clear();
    count = 0;
}

void JSONFileStorageProvider::Members::erase(std::size_t at) {
    std::vector<Entry> rest;
    rest.reserve(count - 1);
    for (std::size_t i = 0; i < count; ++i)
        if (i != at) rest.push_back((*this)[i]);
    clear();
    for (Entry& e : rest)
        push_back(std::move(e));
}

JSONFileStorageProvider::JSONFileStorageProvider() : JSONFileStorageProvider(Files::PersistentDataPath()) {}

// The folder scan works from path, so path must be set before the body runs.
JSONFileStorageProvider::JSONFileStorageProvider(const fs::path& folder) : path(folder / FileName) {
    RemoveStaleTemporaryFiles();
    Load();
}

void JSONFileStorageProvider::Load() {
    std::optional<std::string> text;
    struct stat st {};
    const bool statted = ::stat(path.c_str(), &st) == 0;
    const bool present = statted || errno != ENOENT; // cannot even tell: present and unreadable
    if (statted && !S_ISREG(st.st_mode)) {
        // Opening a FIFO would wait for a writer for ever; a device or a folder holds no store.
        const char* kind = S_ISDIR(st.st_mode)    ? "a folder"
                           : S_ISFIFO(st.st_mode) ? "a FIFO"
                           : S_ISCHR(st.st_mode)  ? "a character device"
                           : S_ISBLK(st.st_mode)  ? "a block device"
                                                  : "not a regular file";
        Log::Error("Player data path {} is {}, not a regular file; started with an empty store (saves are "
                   "refused until a regular file or nothing is there)",
                   path.string(), kind);
    } else if (statted && static_cast<std::uintmax_t>(st.st_size) > MaxFileBytes) {
        // Never read whole: a file this size is not the game's, and would take its memory.
        MoveDamagedAside(fmt::format("it is {} MB, over the {} MB a player-data file can be",
                                     static_cast<std::uintmax_t>(st.st_size) >> 20, MaxFileBytes >> 20));
    } else if (present) {
        text = Files::ReadAllText(path);
        if (!text) {
            MoveDamagedAside("it cannot be read");
        } else {
            Parse(*text);
        }
    }

    if (GetInt("dataVersion", -1) != UserData::DataVersion) {
        // An empty object holds nothing worth keeping (that is what clearing all data writes).
        if (!storage.empty()) {
            // Named by the version it gives, "none" when it gives none (absent or not a number).
            oldVersionLabel = "none";
            if (const Json* stored = Find("dataVersion")) {
                int version = ToInt(*stored, std::numeric_limits<int>::min());
                if (version != std::numeric_limits<int>::min())
                    oldVersionLabel = StoredText::IntText(version);
            }
            oldVersionText = std::move(text);
            Log::Warning(
                "Player data file {} was written under data version {}, not {}; starting with an empty "
                "store (the old file is kept before the next save replaces it)",
                path.string(), oldVersionLabel, UserData::DataVersion);
        }
        ClearAllData();
        SetInt("dataVersion", UserData::DataVersion);
    }
    CheckStoredValues();
    // Saves come in the middle of play (a Dukat hit): the text they write goes into a buffer
    // made now, with room for the store to grow.
    SaveWriter::Prepare(path, (text ? text->size() : 0) * 2 + 4096);
}

// Builds the top-level members one by one, in file order, as the parser reads them: the plain DOM
// parse would insert every key into the object (the ordered object looks each one up in a list,
// quadratic in all). Nested values are built as usual below their member.
class JSONFileStorageProvider::MemberReader : public nlohmann::json_sax<Json> {
public:
    explicit MemberReader(JSONFileStorageProvider& store) : store(store) {}

    // The result of each callback tells the parser whether to go on; false makes sax_parse stop
    // and return false.
    bool null() override { return Scalar(nullptr); }
    bool boolean(bool v) override { return Scalar(v); }
    bool number_integer(number_integer_t v) override { return Scalar(v); }
    bool number_unsigned(number_unsigned_t v) override { return Scalar(v); }
    bool number_float(number_float_t v, const string_t&) override { return Scalar(v); }
    bool string(string_t& v) override { return Scalar(std::move(v)); }
    bool binary(binary_t& v) override { return Scalar(Json::binary(std::move(v))); }
    bool start_object(std::size_t) override { return Open(Json::object()); }
    bool start_array(std::size_t) override { return Open(Json::array()); }
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }
    // With no container open the key names a top-level member. Otherwise it belongs to the
    // innermost open object and waits in keys until its value arrives.
    bool key(string_t& k) override {
        (open.empty() ? memberKey : keys.back()) = std::move(k);
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        error = ParseErrorText(e);
        return false;
    }

    std::string error; // empty when the text was one JSON object within the depth limit

private:
    bool Open(Json container) {
        // The top-level object is only noted, not built or pushed on open, because its members go
        // straight into the store.
        if (!topSeen) {
            topSeen = true;
            if (!container.is_object()) return NotAnObject(container);
            return true;
        }
        // The added 1 counts the top-level object, which open leaves out. With 62 containers open
        // another is accepted and makes 64 levels in all; with 63 open the next one is refused.
        if (static_cast<int>(open.size()) + 1 >= MaxValueDepth) {
            error = "its values nest more than " + std::to_string(MaxValueDepth) + " levels deep";
            return false;
        }
        // The pointers in open stay valid because only the innermost container grows. A parent
        // array can reallocate only after the child has been closed and its pointer popped.
        Json* slot = Place(std::move(container));
        open.push_back(slot);
        // Arrays get an unused key as well, so that open and keys keep the same length and Close
        // can pop both.
        keys.emplace_back();
        return true;
    }
    bool Close() {
        if (open.empty()) return true; // the top-level object
        open.pop_back();
        keys.pop_back();
        // A nested member reaches the store once its outermost container closes, so a half-read
        // one is not stored.
        if (open.empty()) store.Put(memberKey, std::move(member));
        return true;
    }
    bool Scalar(Json value) {
        if (!topSeen) {
            topSeen = true;
            return NotAnObject(value);
        }
        if (open.empty())
            store.Put(memberKey, std::move(value));
        else
            Place(std::move(value));
        return true;
    }
    // Where a value read inside a member goes: the member itself, or the innermost open container.
    Json* Place(Json value) {
        if (open.empty()) {
            member = std::move(value);
            return &member;
        }
        Json& parent = *open.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        // A key repeated inside a nested object overwrites the earlier value, so the last one
        // wins.
        Json& slot = parent[keys.back()];
        slot = std::move(value);
        return &slot;
    }
    // Its text becomes the reason in the damage log: a file of [1] gives "it holds a JSON array,
    // not an object".
    bool NotAnObject(const Json& value) {
        error = std::string("it holds a JSON ") + value.type_name() + ", not an object";
        return false;
    }

    JSONFileStorageProvider& store;
    bool topSeen = false;
    std::string memberKey;
    Json member;
    std::vector<Json*> open;       // containers being filled inside the current member
    std::vector<std::string> keys; // the pending key of each open object
};

bool JSONFileStorageProvider::Parse(const std::string& text) {
    MemberReader reader(*this);
    const bool read = Json::sax_parse(text, &reader);
    if (read && reader.error.empty()) return true;
    // Members read before the error are already in the store, so they are dropped to keep half a
    // file from being played and saved.
    ClearAllData();
    MoveDamagedAside(reader.error.empty() ? "it is not a JSON object" : reader.error);
    return false;
}

// The pointer leads into the list and holds only until entries are next added or removed, since
// either can move them.
const JSONFileStorageProvider::Json* JSONFileStorageProvider::Find(std::string_view key) const {
    auto it = index.find(key);
    return it == index.end() ? nullptr : &storage[it->second].Value;
}

void JSONFileStorageProvider::Put(std::string_view key, Json value) {
    if (auto it = index.find(key); it != index.end()) {
        storage.Mutable(it->second).Value = std::move(value);
        return;
    }
    index.emplace(std::string(key), storage.size());
    storage.push_back({std::string(key), std::move(value)});
}

void JSONFileStorageProvider::RemoveStaleTemporaryFiles() const {
    Files::RemoveStaleTemporaryFiles(path);
}

// Tries the base name, then base.1 up to base.9999, and returns an empty path when all are taken.
// Callers must test for that before using the name.
fs::path JSONFileStorageProvider::FreeName(const fs::path& base) const {
    std::error_code ec;
    if (!fs::exists(base, ec)) return base;
    for (int n = 1; n < 10000; ++n) {
        fs::path candidate = base.string() + "." + std::to_string(n);
        if (!fs::exists(candidate, ec)) return candidate;
    }
    return {};
}

bool JSONFileStorageProvider::MoveDamagedAside(const std::string& reason) {
    // The reason is kept so that Save can repeat the move later with the same text. Save passes
    // this very string back in, and std::string allows assigning to itself.
    damagedReason = reason;
    fs::path aside = FreeName(path.string() + ".damaged");
    std::error_code ec;
    // Having no free name is turned into an error code, so it takes the same path as a failed
    // rename and leaves the file protected from saves.
    if (aside.empty())
        ec = std::make_error_code(std::errc::file_exists);
    else
        fs::rename(path, aside, ec);
    if (!ec) {
        damagedFileInPlace = false;
        Log::Error("Player data file {} is damaged ({}); moved it to {} and started with an empty store",
                   path.string(), reason, aside.string());
        return true;
    }
    damagedFileInPlace = true;
    Log::Error("Player data file {} is damaged ({}) and could not be moved to {} ({}); started with an empty "
               "store and will not save over the file until it can be moved",
               path.string(), reason, aside.string(), ec.message());
    return false;
}

// Needs oldVersionText to be set, which Save checks. If the name is taken, a number is appended,
// as in "player-data.v1.json.1" for version 1.
bool JSONFileStorageProvider::KeepOldVersion() {
    fs::path keep = FreeName(path.parent_path() / ("player-data.v" + oldVersionLabel + ".json"));
    std::string error = "no free file name";
    if (keep.empty() || !Files::WriteAllTextAtomic(keep, *oldVersionText, &error)) {
        Log::Error(
            "Could not save player data to {}: the file of data version {} could not be kept as {} ({})",
            path.string(), oldVersionLabel, keep.string(), error);
        return false;
    }
    Log::Warning("Kept the player data file of data version {} as {}", oldVersionLabel, keep.string());
    // Dropped only after the copy is written: a failed attempt is repeated by the next save, and a
    // successful one is not made twice.
    oldVersionText.reset();
    return true;
}

void JSONFileStorageProvider::Serialise(const Members::Snapshot& members, std::string& out) {
    // The object's own indented form, written member by member in the store's order.
    if (members.empty()) {
        out += "{}";
        return;
    }
    nlohmann::detail::serializer<Json> json(
        std::make_shared<nlohmann::detail::output_string_adapter<char, std::string>>(out), ' ',
        Json::error_handler_t::replace);
    Json keyText = Json(std::string());
    out += "{";
    bool first = true;
    for (const auto& page : members)
        for (const auto& chunk : *page)
            for (const Entry& e : *chunk) {
                out += first ? "\n  " : ",\n  ";
                first = false;
                keyText.get_ref<std::string&>() = e.Key;
                json.dump(keyText, false, false, 0);
                out += ": ";
                // A nested value one level further in.
                json.dump(e.Value, true, false, 2, 2);
            }
    out += "\n}";
}

bool JSONFileStorageProvider::Save() {
    if (damagedFileInPlace) {
        std::error_code ec;
        if (fs::exists(path, ec) && !MoveDamagedAside(damagedReason)) {
            Log::Error("Could not save player data to {}: the damaged file there could not be moved aside",
                       path.string());
            return false;
        }
        damagedFileInPlace = false;
    }
    if (oldVersionText && !KeepOldVersion()) return false;
    if (invalidTextSet) {
        // A text that is not UTF-8 must not cost the player every later save.
        Log::Warning(
            "Player data holds text that is not valid UTF-8; the invalid bytes are written as U+FFFD");
        invalidTextSet = false;
    }
    // The writer's thread makes the text from a snapshot of the chunks: the main thread hands over
    // a few pointers whatever the size of the store.
    std::string error;
    SaveWriter::Producer produce = [members = storage.Snap()](std::string& out) { Serialise(members, out); };
    if (!SaveWriter::Write(path, std::move(produce), &error)) {
        // Told once, then counted: a read-only or full disk would otherwise log every save.
        SaveFailures::Failed(path.string(), error);
        return false;
    }
    SaveFailures::Succeeded();
    return true;
}

// A stored value of another type is converted where ToInt can, so true reads as 1 and 2.9 as 2.
// The default covers both an absent key and a value that cannot be converted.
int JSONFileStorageProvider::GetInt(std::string_view key, int defaultValue) {
    const Json* v = Find(key);
    return v ? ToInt(*v, defaultValue) : defaultValue;
}

float JSONFileStorageProvider::GetFloat(std::string_view key, float defaultValue) {
    const Json* v = Find(key);
    return v ? ToFloat(*v, defaultValue) : defaultValue;
}

std::string JSONFileStorageProvider::GetString(std::string_view key, std::string_view defaultValue) {
    const Json* v = Find(key);
    return v ? ToText(*v, defaultValue) : std::string(defaultValue);
}

void JSONFileStorageProvider::SetInt(std::string_view key, int value) {
    Put(key, value);
}

void JSONFileStorageProvider::SetFloat(std::string_view key, float value) {
    // Through the float's shortest text, so 0.1f is written as 0.1 and not 0.10000000149011612.
    double shortest =
        StoredText::ParseDouble(StoredText::FloatText(value)).value_or(static_cast<double>(value));
    // GetFloat narrows this double again, and 0.1 as a double narrows to the same 0.1f that was
    // set.
    Put(key, shortest);
}

void JSONFileStorageProvider::SetString(std::string_view key, std::string_view value) {
    if (!Utf8::Valid(value)) invalidTextSet = true;
    Put(key, std::string(value));
}

// A key whose stored value is null counts as present, although the Get methods return their
// default for it.
bool JSONFileStorageProvider::HasKey(std::string_view key) {
    return Find(key) != nullptr;
}

// Empties memory only; the file keeps its content until the next Save. List and index must be
// cleared together, or the index would point at entries that are gone.
bool JSONFileStorageProvider::ClearAllData() {
    storage.clear();
    index.clear();
    return true;
}

bool JSONFileStorageProvider::ClearKey(std::string_view key) {
    auto it = index.find(key);
    if (it == index.end()) return false;
    const std::size_t at = it->second;
    index.erase(it);
    storage.erase(at);
    for (auto& [name, position] : index)
        if (position > at) --position;
    return true;
}
