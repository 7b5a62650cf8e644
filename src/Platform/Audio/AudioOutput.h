#pragma once
// Where sound goes: the desktop's mixer. Without one (headless) sources keep their state and the
// play log, and nothing is heard.
class AudioClip;

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Starts the clip; returns a voice id (>= 0), or -1 when it cannot be played.
    virtual int Play(const AudioClip& clip, float volume, float pitch, float pan, bool loop) = 0;
    virtual void Stop(int voice) = 0;
    virtual void SetVoice(int voice, float volume, float pan) = 0; // volume 0..1, pan -1 (left) .. 1
    virtual void SetMasterVolume(float volume) = 0;
};
