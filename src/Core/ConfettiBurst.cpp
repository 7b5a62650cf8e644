#include "Core/ConfettiBurst.h"

#include "Platform/ComponentRegistry.h"
#include "Platform/GameObject.h"
#include "Platform/Physics.h"
#include "Platform/Random.h"

#include <vector>

KR_COMPONENT(ConfettiBurst);

void ConfettiBurst::Start() {
    std::vector<Rigidbody*> bodies;
    gameObject()->GetComponentsInChildren<Rigidbody>(bodies);
    for (Rigidbody* body : bodies) {
        const Transform& t = body->gameObject()->transform();
        const Vec3 side{Random::Range(-spread, spread), 0, Random::Range(-spread, spread)};
        body->SetVelocity(t.Up() * speed * Random::Range(0.8f, 1.2f) + side);
        body->SetAngularVelocity({Random::Range(-spin, spin), Random::Range(-spin, spin), Random::Range(-spin, spin)});
    }
}
