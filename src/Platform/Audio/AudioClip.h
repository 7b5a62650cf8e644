#pragma once
// A sound: data/sounds/NAME.wav. The clip knows its name, file and length from the WAV header;
// the desktop front end loads the samples when it first plays it.
#include "Platform/Fields.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

class AudioClip {
public:
    std::string Name;
    std::filesystem::path Path;
    float Length = 0;  // seconds
    int Frequency = 0; // samples per second
    int Channels = 0;
    int BitsPerSample = 0;

    // data/sounds/NAME.wav, read once per process; null (and an error naming the file) if it is
    // missing or not a PCM WAV file.
    static std::shared_ptr<const AudioClip> Load(std::string_view name);
    // Any WAV file; null with `error` set if it cannot be used.
    static std::shared_ptr<AudioClip> FromFile(const std::filesystem::path& path, std::string& error);
    // Forget the clips read so far (a changed data folder, tests).
    static void ClearCache();
};

using AudioClipRef = std::shared_ptr<const AudioClip>;

// In scene files a clip is its name under data/sounds ("kick1"), or null.
template <> struct FieldCodec<AudioClipRef> : PlainCopy<AudioClipRef> {
    static void Read(AudioClipRef& v, const Json& j, LoadContext& c);
    static Json Write(const AudioClipRef& v, SaveContext&) { return v ? Json(v->Name) : Json(nullptr); }
};
