/*
 * Turns hard collisions into bursts from a linked particle system. A hit must pass three gates in
 * turn: an active system with a contact, enough speed into the surface, and the cooldown. Only a
 * hit that passes them all restarts the cooldown.
 */
#include "Platform/Render/ImpactParticles.h"

#include "Platform/ComponentRegistry.h"
#include "Platform/Engine.h"
#include "Platform/Physics.h"

#include <algorithm>
#include <cmath>

KR_COMPONENT(ImpactParticles);

void ImpactParticles::Fields(FieldList<ImpactParticles>& f) {
    f.Add("Particles", &ImpactParticles::Particles)
        .Add("MinSpeed", &ImpactParticles::MinSpeed)
        .Add("Count", &ImpactParticles::Count)
        .Add("FullSpeed", &ImpactParticles::FullSpeed)
        .Add("Cooldown", &ImpactParticles::Cooldown);
}

void ImpactParticles::OnCollisionEnter(const Collision& collision) {
    ParticleSystem* ps = Particles.Get();
    if (!ps || !ps->IsActiveAndEnabled() || collision.Contacts.empty()) return;
    const ContactPoint& c = collision.Contacts[0];
    // How fast the body meets the surface, along its normal (the normal points towards us).
    const float into = -glm::dot(collision.RelativeVelocity, c.Normal);
    if (into < MinSpeed) return;
    const double now = Engine::Current().GetTime().Time;
    if (now - lastPuff < Cooldown) return;
    lastPuff = now;
    // At FullSpeed 12 and Count 10, a hit at 6 gives 5 particles. The floor on FullSpeed avoids
    // dividing by zero.
    const float strength = std::clamp(into / std::max(FullSpeed, 1e-3f), 0.0f, 1.0f);
    const int n = std::max(1, static_cast<int>(std::lround(Count * strength)));
    ps->EmitFrom(n, c.Point, c.Normal);
    ++puffs;
}
