#pragma once
// Sound through SDL2_mixer: one mixer channel per playing voice. Clips are loaded when first played;
// a pitch other than 1 plays a resampled copy (kept for reuse, the least recently used going first).
#include "Platform/Audio/AudioOutput.h"

#include <cstdint>
#include <string>
#include <vector>

struct Mix_Chunk;

class MixerOutput : public AudioOutput {
public:
    MixerOutput() = default;
    ~MixerOutput() override;
    MixerOutput(const MixerOutput&) = delete;
    MixerOutput& operator=(const MixerOutput&) = delete;

    // False with the reason when there is no sound device; the game then plays silently.
    bool Open(std::string& error);
    void Close();
    bool IsOpen() const { return open; }

    int Play(const AudioClip& clip, float volume, float pitch, float pan, bool loop) override;
    void Stop(int voice) override;
    void SetVoice(int voice, float volume, float pan) override;
    void SetMasterVolume(float volume) override;

    static constexpr int Channels = 32;

private:
    struct Cached {
        std::string Path;
        int PitchStep = 0; // pitch in steps of 1/200
        Mix_Chunk* Chunk = nullptr;
        std::vector<uint8_t> Samples; // owns the sound data of a resampled chunk
        uint64_t LastUse = 0;
        bool Failed = false;
    };
    Cached* ChunkFor(const AudioClip& clip, float pitch);
    Cached* Original(const AudioClip& clip);
    void Evict();
    static int Channel(int voice) { return voice & 0xff; }

    bool open = false;
    std::vector<Cached> cache;
    uint64_t uses = 0;
    int frequency = 0, channelCount = 0;
    uint16_t format = 0;
    int generation[Channels] = {};
};
