#pragma once
// Puffs of particles where its object's body strikes something hard enough: the dust a ball throws
// up from the floor as it bounces. The particles come from a system of its own (on the object or a
// child, with no burst of its own), so nothing is made or copied in play, and the system draws from
// its own generator: like every particle, the puffs never change the game.
#include "Platform/Component.h"
#include "Platform/Fields.h"
#include "Platform/Render/ParticleSystem.h"

class ImpactParticles : public Component {
public:
    Handle<ParticleSystem> Particles;
    float MinSpeed = 2.5f;  // units a second into the surface; softer touches (rolling) throw none
    int Count = 10;         // particles at FullSpeed and above; fewer for softer bounces
    float FullSpeed = 12;   // units a second
    float Cooldown = 0.08f; // seconds between puffs, so the contacts of one bounce make one puff
    static void Fields(FieldList<ImpactParticles>& f);

    int Puffs() const { return puffs; }

    void OnCollisionEnter(const Collision& collision) override;
    void OnReuse() override {
        puffs = 0;
        lastPuff = -1e9;
    }
    bool Reusable() const override { return true; }

private:
    int puffs = 0;
    double lastPuff = -1e9;
};
