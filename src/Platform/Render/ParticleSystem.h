#pragma once
// Cosmetic particles: sparks, dust, smoke, glints and confetti. A system bursts when it is enabled
// (as an effect copied or taken from a pool is) and may keep emitting at a rate; its particles fly
// under their own gravity and drag, grow or shrink and fade, and are drawn as camera-facing quads
// in one instanced draw. They never touch physics and draw no numbers from the game's random
// source (each system has its own little generator), so play and headless reports are the same
// with them or without.
#include "Platform/Render/Renderer.h"

#include <algorithm>
#include <cstdint>
#include <vector>

class ParticleSystem : public Renderer {
public:
    // Configuration (the defaults make a small white puff).
    int Burst = 12;            // particles emitted when enabled
    float Rate = 0;            // more per second while enabled
    int MaxParticles = 64;     // the pool: room kept from the start, never more
    Vec2 Lifetime{0.4f, 0.8f}; // seconds, each particle's picked in this range
    Vec2 Speed{1.0f, 3.0f};    // units per second
    Vec3 Direction{0, 1, 0};   // in the object's frame
    float Spread = 180;        // degrees around Direction (180: every way)
    float EmitRadius = 0;      // particles start within this distance of the object
    float Gravity = 0;         // times the world's 9.81 downwards
    float Drag = 0;            // fraction of speed lost per second
    Vec2 Size{0.2f, 0.05f};    // at birth, at death
    Color StartColor{1, 1, 1, 1};
    Color EndColor{1, 1, 1, 0};
    std::vector<Color> Palette; // if set, each particle takes one of these times the fade
    bool Additive = true;       // glow (adds light) or plain see-through
    float Stretch = 0;          // streaks: length along the flight, in seconds of travel
    bool Soft = true;           // a round soft dot; false: the material's texture or a square

    struct Particle {
        Vec3 Position;
        Vec3 Velocity;
        float Age;
        float Life;
        Color Tint;
    };
    const std::vector<Particle>& Particles() const { return particles; }
    int Alive() const { return static_cast<int>(particles.size()); }
    // Emits n more now (as many as the pool has room for), from the object along Direction.
    void Emit(int n);
    // The same from a world point, around a world direction (dust where a ball strikes the floor).
    void EmitFrom(int n, const Vec3& origin, const Vec3& worldDirection);

    Bounds GetBounds() const override;
    // Pooled copies come back empty; their fields are the template's again.
    bool Reusable() const override { return true; }
    void OnReuse() override {
        particles.clear();
        carry = 0;
        burstPending = false;
    }
    void OnPrewarm() override {
        Renderer::OnPrewarm();
        particles.reserve(static_cast<size_t>(std::clamp(MaxParticles, 1, 4096)));
    }
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    static void Fields(FieldList<ParticleSystem>& f);

private:
    float Next01();
    std::vector<Particle> particles;
    float carry = 0; // a fraction of a particle the rate owes
    bool burstPending = false;
    uint64_t state = 0; // this system's own generator
    Vec3 boundsMin{0, 0, 0}, boundsMax{0, 0, 0};
};
