/*
 * Notes which data files a run reads and can later tell whether they have changed. A read reported
 * by Files is reduced to a path under the data folder; the first read of a path is hashed, stored
 * in one shared, locked list and passed to the listener. Install has to run before the reads that
 * should count. Differences works apart from that list and hashes the files on disk again.
 */
#include "Platform/ReplayData.h"

#include "Platform/Assets.h"
#include "Platform/Files.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>

namespace fs = std::filesystem;

namespace {
struct Registry {
    std::mutex lock; // saves are written on another thread; reads of data files could be too
    std::vector<ReplayData::FileHash> reads;
    std::function<void(const ReplayData::FileHash&)> listener;
};
Registry& R() {
    static Registry r;
    return r;
}

// The path relative to the data folder, or "" when the file lies outside it.
std::string UnderDataDir(const fs::path& file) {
    std::error_code ec;
    const fs::path data = fs::weakly_canonical(Assets::DataDir(), ec);
    if (ec) return {};
    const fs::path full = fs::weakly_canonical(file, ec);
    if (ec) return {};
    // Compared part by part, so a sibling folder such as data2 does not pass for data. The folder
    // itself is refused too, as nothing is left of the path.
    auto [d, f] = std::mismatch(data.begin(), data.end(), full.begin(), full.end());
    if (d != data.end() || f == full.end()) return {};
    return full.lexically_relative(data).generic_string();
}
} // namespace

void ReplayData::Install() {
    Files::SetReadObserver([](const fs::path& path, const std::string& text) {
        std::string relative = UnderDataDir(path);
        if (relative.empty()) return;
        Registry& r = R();
        std::function<void(const FileHash&)> tell;
        FileHash entry;
        {
            std::lock_guard<std::mutex> g(r.lock);
            // A file read again is skipped even if its content changed since: the list keeps the
            // hash of the first read.
            if (std::any_of(r.reads.begin(), r.reads.end(),
                            [&](const FileHash& f) { return f.first == relative; }))
                return;
            entry = {std::move(relative), Hash(text)};
            r.reads.push_back(entry);
            tell = r.listener;
        }
        // Called with the lock released: the mutex is not recursive, so a listener calling Reads()
        // would otherwise block itself.
        if (tell) tell(entry);
    });
}

std::vector<ReplayData::FileHash> ReplayData::Reads() {
    std::lock_guard<std::mutex> g(R().lock);
    return R().reads;
}

void ReplayData::SetListener(std::function<void(const FileHash&)> listener) {
    std::lock_guard<std::mutex> g(R().lock);
    R().listener = std::move(listener);
}

std::string ReplayData::Hash(std::string_view bytes) {
    StateHash h;
    h.Add(bytes);
    return h.Text();
}

std::vector<std::string> ReplayData::Differences(const std::vector<FileHash>& recorded) {
    std::vector<std::string> out;
    for (const auto& [file, hash] : recorded) {
        // A recorded name that climbs out of the data folder names no data file: it differs.
        const fs::path relative(file);
        const bool inside =
            !relative.is_absolute() &&
            std::none_of(relative.begin(), relative.end(), [](const fs::path& p) { return p == ".."; });
        std::optional<std::string> now;
        if (inside) {
            // An empty file that opens still counts as present and is hashed as an empty text.
            std::ifstream in(Assets::DataDir() / relative, std::ios::binary);
            if (in) now = std::string(std::istreambuf_iterator<char>(in), {});
        }
        if (!now)
            out.push_back(fmt::format("{} (recorded {}, now missing)", file, hash));
        else if (std::string h = Hash(*now); h != hash)
            out.push_back(fmt::format("{} (recorded {}, now {})", file, hash, h));
    }
    return out;
}

void StateHash::Add(std::string_view bytes) {
    // The unsigned type keeps bytes from 0x80 up from being sign-extended into the upper bits.
    // Lengths are not mixed in, so adding "ab" and then "c" equals adding "abc".
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
}

// Hashes the bit pattern, so 0.0f and -0.0f count as different.
void StateHash::Add(float v) {
    char b[sizeof v];
    std::memcpy(b, &v, sizeof v);
    Add(std::string_view(b, sizeof b));
}

void StateHash::Add(int64_t v) {
    char b[sizeof v];
    std::memcpy(b, &v, sizeof v);
    Add(std::string_view(b, sizeof b));
}

std::string StateHash::Text() const {
    return fmt::format("{:016x}", h);
}
