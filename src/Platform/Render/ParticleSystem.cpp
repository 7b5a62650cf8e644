/*
 * Simulates short-lived particles on the CPU for drawing. Enabling a system empties it and marks a
 * burst as due; each Update then emits the burst and the steady stream, ages and moves the
 * particles, and recomputes their bounds. Particles live in world space, so moving the object does
 * not drag along those already in flight. Random values come from a generator private to each
 * system, seeded in Awake, which therefore has to run before anything is emitted.
 */
#include "Platform/Render/ParticleSystem.h"

#include "Platform/ComponentRegistry.h"
#include "Platform/Cosmetics.h"
#include "Platform/Engine.h"
#include "Platform/GameObject.h"

#include <algorithm>
#include <cmath>

KR_COMPONENT(ParticleSystem);

void ParticleSystem::Fields(FieldList<ParticleSystem>& f) {
    f.Add("Burst", &ParticleSystem::Burst)
        .Add("Rate", &ParticleSystem::Rate)
        .Add("MaxParticles", &ParticleSystem::MaxParticles)
        .Add("Lifetime", &ParticleSystem::Lifetime)
        .Add("Speed", &ParticleSystem::Speed)
        .Add("Direction", &ParticleSystem::Direction)
        .Add("Spread", &ParticleSystem::Spread)
        .Add("EmitRadius", &ParticleSystem::EmitRadius)
        .Add("Gravity", &ParticleSystem::Gravity)
        .Add("Drag", &ParticleSystem::Drag)
        .Add("Size", &ParticleSystem::Size)
        .Add("StartColor", &ParticleSystem::StartColor)
        .Add("EndColor", &ParticleSystem::EndColor)
        .Add("Palette", &ParticleSystem::Palette)
        .Add("Additive", &ParticleSystem::Additive)
        .Add("Stretch", &ParticleSystem::Stretch)
        .Add("Soft", &ParticleSystem::Soft);
    BaseFields(f);
}

namespace {
// Systems are seeded in the order they wake, so a run draws the same pictures every time without
// the game's own random numbers.
uint64_t particleSeed = 0x9e3779b97f4a7c15ull;
} // namespace

void ParticleSystem::Awake() {
    CastShadows = false;
    MaxParticles = std::clamp(MaxParticles, 1, 4096);
    // EmitFrom stays within MaxParticles, so the list does not reallocate while that limit is
    // unchanged.
    particles.reserve(static_cast<size_t>(MaxParticles));
    particleSeed = particleSeed * 6364136223846793005ull + 1442695040888963407ull;
    // The low bit is forced on because a zero state would make xorshift return zero forever.
    state = particleSeed | 1;
}

float ParticleSystem::Next01() {
    // xorshift64*: small and good enough for where a spark flies.
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    // The shift leaves 24 bits, which a float holds exactly, so the result is at least 0 and
    // always below 1.
    return static_cast<float>((state * 2685821657736338717ull) >> 40) / static_cast<float>(1 << 24);
}

void ParticleSystem::OnEnable() {
    Renderer::OnEnable();
    particles.clear();
    carry = 0;
    // At the next update: a copy is enabled before whoever made it puts it in place.
    burstPending = true;
}

void ParticleSystem::Emit(int n) {
    const Mat4& world = transform()->LocalToWorld();
    // The w of 0 keeps the object's position out of the direction.
    EmitFrom(n, transform()->Position(), Vec3(world * Vec4(Direction, 0)));
}

void ParticleSystem::EmitFrom(int n, const Vec3& origin, const Vec3& worldDirection) {
    const int room = MaxParticles - static_cast<int>(particles.size());
    // Particles that do not fit are dropped, not queued.
    n = std::min(n, room);
    if (n <= 0) return;
    Vec3 axis = Vectors::Normalized(worldDirection);
    // A unit vector has length 1, so this catches a direction too short to normalise and sends it
    // up.
    if (glm::length(axis) < 0.5f) axis = Vectors::Up;
    // Two directions across the axis, for the cone.
    Vec3 side =
        Vectors::Normalized(glm::cross(axis, std::fabs(axis.y) < 0.9f ? Vectors::Up : Vectors::Right));
    Vec3 other = glm::cross(axis, side);
    // Spread is the angle from the axis to the cone's edge. At 0 cosMax is 1 and all particles
    // follow the axis; at 90 it is 0, a half sphere; at 180 it is -1, a full sphere.
    const float cosMax = std::cos(std::clamp(Spread, 0.0f, 180.0f) * Mathf::Deg2Rad);
    for (int i = 0; i < n; ++i) {
        // A direction uniform over the cap of the cone.
        float c = 1 - Next01() * (1 - cosMax);
        // Rounding can push c * c slightly above 1, and the square root of a negative number would
        // be NaN.
        float s = std::sqrt(std::max(0.0f, 1 - c * c));
        float a = Next01() * 2 * Mathf::PI;
        Vec3 dir = axis * c + (side * std::cos(a) + other * std::sin(a)) * s;
        Particle p;
        p.Position = origin + dir * (EmitRadius * Next01());
        p.Velocity = dir * Mathf::Lerp(Speed.x, Speed.y, Next01());
        p.Age = 0;
        p.Life = std::max(0.01f, Mathf::Lerp(Lifetime.x, Lifetime.y, Next01()));
        // The product can round up to the palette's size, hence the cap at the last index. With
        // four colours, 0.6 gives 2.4 and picks index 2.
        p.Tint = Palette.empty()
                     ? Color::White()
                     : Palette[std::min(Palette.size() - 1, static_cast<size_t>(Next01() * Palette.size()))];
        particles.push_back(p);
    }
}

void ParticleSystem::Update() {
    if (!Cosmetics::Drawn()) return; // a headless run: nobody sees them, and nothing else reads them
    const float dt = Engine::Current().GetTime().DeltaTime;
    if (burstPending) {
        Emit(Burst);
        burstPending = false;
    }
    if (Rate > 0) {
        // Fractions carry over between frames. At Rate 50 and 0.016 s, the first frame reaches 0.8
        // and emits none; the second reaches 1.6, emits one and keeps 0.6.
        carry += Rate * dt;
        int n = static_cast<int>(carry);
        carry -= static_cast<float>(n);
        Emit(n);
    }
    const Vec3 fall{0, -9.81f * Gravity, 0};
    // Stops at 0 so that strong drag in a long frame halts a particle instead of reversing it.
    const float keep = std::max(0.0f, 1 - Drag * dt);
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    size_t out = 0;
    for (size_t i = 0; i < particles.size(); ++i) {
        Particle p = particles[i];
        p.Age += dt;
        if (p.Age >= p.Life) continue;
        p.Velocity = (p.Velocity + fall * dt) * keep;
        p.Position += p.Velocity * dt;
        lo = glm::min(lo, p.Position);
        hi = glm::max(hi, p.Position);
        // Survivors move down over the dead ones in the same list, keeping their order; out never
        // passes i, so nothing unread is overwritten.
        particles[out++] = p;
    }
    particles.resize(out);
    const float pad = std::max(Size.x, Size.y) + Stretch * std::max(Speed.x, Speed.y);
    // With no survivors lo and hi still hold their inverted start values, so they are replaced by
    // the object's position.
    if (out == 0) lo = hi = transform()->Position();
    boundsMin = lo - Vec3(pad);
    boundsMax = hi + Vec3(pad);
}

Bounds ParticleSystem::GetBounds() const {
    if (particles.empty()) {
        Vec3 p = transform()->Position();
        return {p, p};
    }
    return {boundsMin, boundsMax};
}
