#include "Core/ConfettiBurst.h"

#include "Platform/ComponentRegistry.h"
#include "Platform/Cosmetics.h"
#include "Platform/GameObject.h"
#include "Platform/Physics.h"

#include <vector>

KR_COMPONENT(ConfettiBurst);

void ConfettiBurst::Start() {
    std::vector<Rigidbody*> bodies;
    gameObject()->GetComponentsInChildren<Rigidbody>(bodies);
    // Confetti only decorates: it flies on the debris layer (never touching balls or targets) and
    // draws from the cosmetic random source, so a burst cannot change the game.
    for (Rigidbody* body : bodies) {
        body->gameObject()->SetLayer(Cosmetics::DebrisLayer);
        const Transform& t = body->gameObject()->transform();
        const Vec3 side{Cosmetics::Range(-spread, spread), 0, Cosmetics::Range(-spread, spread)};
        body->SetVelocity(t.Up() * speed * Cosmetics::Range(0.8f, 1.2f) + side);
        body->SetAngularVelocity(
            {Cosmetics::Range(-spin, spin), Cosmetics::Range(-spin, spin), Cosmetics::Range(-spin, spin)});
    }
}
