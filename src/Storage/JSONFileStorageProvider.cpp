#include "Storage/JSONFileStorageProvider.h"

#include "Platform/Files.h"
#include "Platform/SaveWriter.h"
#include "Platform/Log.h"
#include "Storage/StoredText.h"
#include "Storage/UserData.h"

#include <cmath>
#include <limits>
#include <system_error>

namespace fs = std::filesystem;

namespace {
using Json = nlohmann::ordered_json;

int ClampToInt(double v) {
    if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// Stored keys are written with one type and read with the same one; these conversions only decide
// what a hand-edited or foreign file yields.
int ToInt(const Json& v, int defaultValue) {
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
    if (v.is_number()) return v.get<float>();
    if (v.is_boolean()) return v.get<bool>() ? 1.0f : 0.0f;
    if (v.is_string()) return StoredText::ParseFloat(v.get_ref<const std::string&>()).value_or(defaultValue);
    return defaultValue;
}

std::string ToText(const Json& v, std::string_view defaultValue) {
    if (v.is_string()) return v.get<std::string>();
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

JSONFileStorageProvider::JSONFileStorageProvider() : JSONFileStorageProvider(Files::PersistentDataPath()) {}

JSONFileStorageProvider::JSONFileStorageProvider(const fs::path& folder) : path(folder / FileName) {
    Load();
}

void JSONFileStorageProvider::Load() {
    std::error_code ec;
    bool present = fs::exists(path, ec) || ec; // cannot even tell: treat as present and unreadable
    std::optional<std::string> text;
    if (present) {
        text = Files::ReadAllText(path);
        if (!text) {
            MoveDamagedAside("it cannot be read");
        } else {
            try {
                Json parsed = Json::parse(*text);
                if (parsed.is_object())
                    storage = std::move(parsed);
                else
                    MoveDamagedAside(std::string("it holds a JSON ") + parsed.type_name() +
                                     ", not an object");
            } catch (const Json::parse_error& e) {
                MoveDamagedAside(ParseErrorText(e));
            }
        }
    }

    if (GetInt("dataVersion", -1) != UserData::DataVersion) {
        // An empty object holds nothing worth keeping (that is what clearing all data writes).
        if (!storage.empty()) {
            // Named by the version it gives, "none" when it gives none (absent or not a number).
            oldVersionLabel = "none";
            if (auto it = storage.find("dataVersion"); it != storage.end()) {
                int version = ToInt(*it, std::numeric_limits<int>::min());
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
}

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
    damagedReason = reason;
    fs::path aside = FreeName(path.string() + ".damaged");
    std::error_code ec;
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
    oldVersionText.reset();
    return true;
}

std::string JSONFileStorageProvider::Serialise() const {
    try {
        return storage.dump(2);
    } catch (const Json::type_error&) {
        // A text that is not UTF-8 must not cost the player every later save.
        Log::Warning(
            "Player data holds text that is not valid UTF-8; the invalid bytes are written as U+FFFD");
        return storage.dump(2, ' ', false, Json::error_handler_t::replace);
    }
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
    std::string error;
    if (!SaveWriter::Write(path, Serialise(), &error)) {
        Log::Error("Could not save player data to {}: {}", path.string(), error);
        return false;
    }
    return true;
}

int JSONFileStorageProvider::GetInt(std::string_view key, int defaultValue) {
    auto it = storage.find(key);
    return it == storage.end() ? defaultValue : ToInt(*it, defaultValue);
}

float JSONFileStorageProvider::GetFloat(std::string_view key, float defaultValue) {
    auto it = storage.find(key);
    return it == storage.end() ? defaultValue : ToFloat(*it, defaultValue);
}

std::string JSONFileStorageProvider::GetString(std::string_view key, std::string_view defaultValue) {
    auto it = storage.find(key);
    return it == storage.end() ? std::string(defaultValue) : ToText(*it, defaultValue);
}

void JSONFileStorageProvider::SetInt(std::string_view key, int value) {
    storage[std::string(key)] = value;
}

void JSONFileStorageProvider::SetFloat(std::string_view key, float value) {
    // Through the float's shortest text, so 0.1f is written as 0.1 and not 0.10000000149011612.
    double shortest =
        StoredText::ParseDouble(StoredText::FloatText(value)).value_or(static_cast<double>(value));
    storage[std::string(key)] = shortest;
}

void JSONFileStorageProvider::SetString(std::string_view key, std::string_view value) {
    storage[std::string(key)] = std::string(value);
}

bool JSONFileStorageProvider::HasKey(std::string_view key) {
    return storage.contains(key);
}

bool JSONFileStorageProvider::ClearAllData() {
    storage = Json::object();
    return true;
}

bool JSONFileStorageProvider::ClearKey(std::string_view key) {
    return storage.erase(std::string(key)) > 0;
}
