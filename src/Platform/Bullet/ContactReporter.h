#pragma once
// Contact-begin reports. After each step the pairs of colliders that touch are gathered from the
// simulation's contact manifolds; a pair that did not touch on the previous step is reported to the
// components of both sides. All buffers are kept between steps, so the steady state allocates nothing.
#include "Platform/Object.h"
#include "Platform/Physics.h"

#include <cstdint>
#include <vector>

class btCollisionDispatcher;
class btPersistentManifold;

class ContactReporter {
public:
    ContactReporter();

    void Collect(btCollisionDispatcher& dispatcher);
    // Calls the hooks; they may destroy or disable anything, including the colliders being reported.
    void Dispatch();
    int TouchingPairs() const { return static_cast<int>(previous.size()); }

private:
    // One pair of colliders in one contact manifold (usually the whole manifold).
    struct Touch {
        uint64_t key;
        uint32_t order;
        const btPersistentManifold* manifold;
        Collider::Body* a; // the lower serial
        Collider::Body* b;
        bool aIsBody0; // which side of the manifold a is on
    };
    struct Event {
        Handle<Collider> a, b;
        uint32_t serialA = 0, serialB = 0;
        bool trigger = false;
        Vec3 relativeVelocity{0, 0, 0}; // a's minus b's
        uint32_t first = 0, count = 0;  // in `points`
    };

    bool StillValid(const Event& e) const;
    void AddPoints(const Touch& t); // the touch's points, seen from a
    // Calls the hook on every enabled component of the objects that hear about `self`'s contacts.
    // Returns false when the event became invalid on the way.
    bool Deliver(const Event& e, bool sideA);

    std::vector<Touch> touches;
    std::vector<uint64_t> previous, current; // sorted pair keys
    std::vector<Event> events;
    std::vector<ContactPoint> points;  // from a's side
    std::vector<ContactPoint> flipped; // the same from b's side, rebuilt per delivery
};
