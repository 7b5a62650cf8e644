/*
 * Turns WAV files into clips by reading just their headers, and keeps the named ones in a
 * process-wide map. Load, for code, and the field codec, for scene files, both check a name with
 * GoodName and then go through LoadNamed, which asks the map before it calls FromFile. They differ
 * in how failure ends: Load logs it and returns null, the codec reports it through its load
 * context. FromFile called directly neither looks in the map nor adds to it.
 */
#include "Platform/Audio/AudioClip.h"

#include "Platform/Assets.h"
#include "Platform/Log.h"

#include <fmt/format.h>

#include <cstdint>
#include <fstream>
#include <map>

namespace {
std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>>& Cache() {
    static std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> clips;
    return clips;
}
// Little-endian whatever the host. The top byte is cast before the shift because it would
// otherwise promote to int and could reach the sign bit. Bytes 44 AC 00 00 give 0xAC44, which is
// 44100.
uint32_t U32(const unsigned char* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t U16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
} // namespace

std::shared_ptr<AudioClip> AudioClip::FromFile(const std::filesystem::path& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = fmt::format("{}: cannot open the sound file", path.string());
        return nullptr;
    }
    unsigned char riff[12];
    if (!in.read(reinterpret_cast<char*>(riff), 12) ||
        std::string_view(reinterpret_cast<char*>(riff), 4) != "RIFF" ||
        std::string_view(reinterpret_cast<char*>(riff) + 8, 4) != "WAVE") {
        error = fmt::format("{}: not a WAV file", path.string());
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->Path = path;
    clip->Name = path.stem().string();
    bool haveFormat = false;
    uint32_t blockAlign = 0;
    // Walk the chunks: "fmt " says how samples look, "data" how many bytes of them there are.
    unsigned char head[8];
    while (in.read(reinterpret_cast<char*>(head), 8)) {
        std::string_view id(reinterpret_cast<char*>(head), 4);
        uint32_t size = U32(head + 4);
        if (id == "fmt ") {
            unsigned char fmtChunk[16];
            if (size < 16 || !in.read(reinterpret_cast<char*>(fmtChunk), 16)) break;
            uint16_t format = U16(fmtChunk);
            clip->Channels = U16(fmtChunk + 2);
            clip->Frequency = static_cast<int>(U32(fmtChunk + 4));
            blockAlign = U16(fmtChunk + 12);
            clip->BitsPerSample = U16(fmtChunk + 14);
            if (format != 1 && format != 0xFFFE) {
                error =
                    fmt::format("{}: only PCM WAV files can be played (format {})", path.string(), format);
                return nullptr;
            }
            haveFormat = true;
            // 16 bytes of the chunk are already read, and RIFF pads odd chunks to an even length:
            // size 18 skips 2 more bytes, size 17 skips 1 plus the pad byte.
            in.seekg(size - 16 + (size & 1), std::ios::cur);
        } else if (id == "data") {
            // The length needs the format, so "fmt " has to come before "data"; a zero block size
            // would divide by zero.
            if (!haveFormat || blockAlign == 0 || clip->Frequency <= 0) break;
            // Whole sample frames over the rate: 176400 bytes in blocks of 4 are 44100 frames, one
            // second at 44100 Hz.
            clip->Length = static_cast<float>(size / blockAlign) / static_cast<float>(clip->Frequency);
            return clip;
        } else {
            in.seekg(size + (size & 1), std::ios::cur);
        }
    }
    error = fmt::format("{}: broken WAV file (no usable format and data chunks)", path.string());
    return nullptr;
}

namespace {
// The name becomes part of a path, so ".." and a leading slash are refused; subfolders such as
// "steps/kick1" pass.
bool GoodName(std::string_view name) {
    return !name.empty() && name.find("..") == std::string_view::npos && name.front() != '/';
}
// Clips are kept by file, so a changed data folder reads its own.
std::shared_ptr<const AudioClip> LoadNamed(std::string_view name, std::string& error) {
    std::filesystem::path path = Assets::DataDir() / "sounds" / (std::string(name) + ".wav");
    auto& cache = Cache();
    if (auto it = cache.find(path.string()); it != cache.end()) return it->second;
    auto clip = AudioClip::FromFile(path, error);
    // Failures are not cached, so the next request tries the file again.
    if (!clip) return nullptr;
    // FromFile names the clip by its stem, "kick1" for "steps/kick1"; the full name is put back
    // because scene files save it and must find the same file again.
    clip->Name = std::string(name);
    cache.emplace(path.string(), clip);
    return clip;
}
} // namespace

std::shared_ptr<const AudioClip> AudioClip::Load(std::string_view name) {
    if (!GoodName(name)) {
        Log::Error("Bad sound name '{}'", name);
        return nullptr;
    }
    std::string error;
    auto clip = LoadNamed(name, error);
    if (!clip) Log::Error(error);
    return clip;
}

// Clips still held elsewhere live on; a later load of the same name makes a new object.
void AudioClip::ClearCache() {
    Cache().clear();
}

void FieldCodec<AudioClipRef>::Read(AudioClipRef& v, const Json& j, LoadContext& c) {
    if (j.is_null()) {
        v.reset();
        return;
    }
    std::string name = FieldCodecs::Text(j, c);
    if (!GoodName(name)) c.Fail("bad sound name '" + name + "'");
    std::string error;
    v = LoadNamed(name, error);
    if (!v) c.Fail(error);
}
