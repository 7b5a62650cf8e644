/*
 * Plays clips on SDL2_mixer channels and hands out voice numbers that go stale once their channel
 * is reused. Play fetches a chunk from the cache, loading or resampling it when absent, starts it
 * on a free channel and then sets volume and pan through SetVoice. Open must succeed first; until
 * then playing returns -1 and the other controls do nothing.
 */
#include "Platform/Desktop/MixerOutput.h"

#include "Platform/Audio/AudioClip.h"
#include "Platform/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr size_t MaxCached = 96;
}

MixerOutput::~MixerOutput() {
    Close();
}

bool MixerOutput::Open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(Channels);
    // Resampling needs the channel count the device really has, which may differ from the two
    // asked for.
    Mix_QuerySpec(&frequency, &format, &channelCount);
    open = true;
    return true;
}

void MixerOutput::Close() {
    if (!open) return;
    // Playback stops before the chunks are freed, as the mixer still reads from them.
    Mix_HaltChannel(-1);
    for (Cached& c : cache)
        if (c.Chunk) Mix_FreeChunk(c.Chunk);
    cache.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open = false;
}

MixerOutput::Cached* MixerOutput::Original(const AudioClip& clip) {
    std::string path = clip.Path.string();
    for (Cached& c : cache)
        if (c.PitchStep == 200 && c.Path == path) return &c;
    Evict();
    Cached c;
    c.Path = path;
    c.PitchStep = 200;
    c.Chunk = Mix_LoadWAV(path.c_str());
    if (!c.Chunk) {
        Log::Error("Cannot play '{}': {}", path, Mix_GetError());
        c.Failed = true; // said once; the clip stays silent
    }
    cache.push_back(std::move(c));
    return &cache.back();
}

// Pitch is rounded to steps of 1/200 so close values share a copy: 1.002 gives 200, the original,
// and 1.5 gives 300. The returned pointer leads into the cache vector and holds only until the
// cache changes.
MixerOutput::Cached* MixerOutput::ChunkFor(const AudioClip& clip, float pitch) {
    int step = static_cast<int>(std::lround(std::clamp(pitch, 0.1f, 4.0f) * 200));
    Cached* original = Original(clip);
    if (original->Failed) return nullptr;
    original->LastUse = ++uses;
    if (step == 200) return original;
    std::string path = clip.Path.string();
    for (Cached& c : cache)
        if (c.PitchStep == step && c.Path == path) {
            c.LastUse = ++uses;
            return &c;
        }
    // Resample the device-format original: 16-bit frames read faster (higher pitch) or slower.
    const Mix_Chunk* src = original->Chunk;
    int frameBytes = 2 * std::max(1, channelCount);
    size_t inFrames = src->alen / static_cast<size_t>(frameBytes);
    double rate = step / 200.0;
    // At step 300 the rate is 1.5, so 44100 frames shrink to 29400; step 100 doubles them.
    size_t outFrames = std::max<size_t>(1, static_cast<size_t>(inFrames / rate));
    Cached c;
    c.Path = path;
    c.PitchStep = step;
    c.Samples.resize(outFrames * static_cast<size_t>(frameBytes));
    const int16_t* in = reinterpret_cast<const int16_t*>(src->abuf);
    int16_t* out = reinterpret_cast<int16_t*>(c.Samples.data());
    for (size_t f = 0; f < outFrames; ++f) {
        double pos = f * rate;
        size_t i0 = std::min(static_cast<size_t>(pos), inFrames - 1), i1 = std::min(i0 + 1, inFrames - 1);
        // Blends two neighbouring frames: at rate 1.5, output frame 1 reads position 1.5, half of
        // frame 1 and half of frame 2.
        double t = pos - static_cast<double>(i0);
        for (int ch = 0; ch < channelCount; ++ch)
            out[f * channelCount + ch] =
                static_cast<int16_t>(in[i0 * channelCount + ch] * (1 - t) + in[i1 * channelCount + ch] * t);
    }
    c.Chunk = Mix_QuickLoad_RAW(c.Samples.data(), static_cast<Uint32>(c.Samples.size()));
    c.LastUse = ++uses;
    // Evicting waits until the samples are made, since src belongs to a cache entry. Moving the
    // new entry keeps its sample buffer in place, so the chunk's pointer stays valid.
    Evict();
    cache.push_back(std::move(c));
    return &cache.back();
}

void MixerOutput::Evict() {
    if (cache.size() < MaxCached) return;
    // The least recently used chunk that no channel is playing goes.
    auto playing = [](Mix_Chunk* chunk) {
        for (int ch = 0; ch < Channels; ++ch)
            if (Mix_Playing(ch) && Mix_GetChunk(ch) == chunk) return true;
        return false;
    };
    auto victim = cache.end();
    for (auto it = cache.begin(); it != cache.end(); ++it)
        if (!playing(it->Chunk) && (victim == cache.end() || it->LastUse < victim->LastUse)) victim = it;
    // With every chunk in use nothing goes, and the cache grows past its limit.
    if (victim == cache.end()) return;
    if (victim->Chunk) Mix_FreeChunk(victim->Chunk);
    cache.erase(victim);
}

int MixerOutput::Play(const AudioClip& clip, float volume, float pitch, float pan, bool loop) {
    if (!open) return -1;
    Cached* c = ChunkFor(clip, pitch);
    if (!c || !c->Chunk) return -1;
    int ch = Mix_PlayChannel(-1, c->Chunk, loop ? -1 : 0);
    if (ch < 0 || ch >= Channels) return -1; // every channel busy: this sound is skipped
    ++generation[ch];
    // The low 8 bits hold the channel and the 23 above them its play count: the first sound on
    // channel 3 is 259, the next 515. The result is never negative, so -1 stays free for failure.
    int voice = (generation[ch] & 0x7fffff) << 8 | ch;
    SetVoice(voice, volume, pan);
    return voice;
}

void MixerOutput::Stop(int voice) {
    if (!open || voice < 0) return;
    int ch = Channel(voice);
    if (ch < Channels && (generation[ch] & 0x7fffff) == voice >> 8) Mix_HaltChannel(ch);
}

void MixerOutput::SetVoice(int voice, float volume, float pan) {
    if (!open || voice < 0) return;
    int ch = Channel(voice);
    if (ch >= Channels || (generation[ch] & 0x7fffff) != voice >> 8) return; // the channel moved on
    Mix_Volume(ch, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    pan = std::clamp(pan, -1.0f, 1.0f);
    auto side = [](float v) { return static_cast<Uint8>(std::lround(255 * std::clamp(v, 0.0f, 1.0f))); };
    // Pan lowers the far side only: 0 gives 255 on both, 0.5 gives 128 left and 255 right.
    Mix_SetPanning(ch, side(1 - pan), side(1 + pan));
}

void MixerOutput::SetMasterVolume(float volume) {
    if (open)
        Mix_MasterVolume(static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}
