#pragma once
// Contact-begin reports. After each step the pairs of colliders that touch are gathered from the
// simulation's contact manifolds; a pair that did not touch on the previous step is reported to the
// components of both sides. All buffers are kept between steps, so the steady state allocates nothing.
#include "Platform/Object.h"
#include "Platform/Physics.h"

#include <cstdint>
#include <vector>

class btCollisionDispatcher;

class ContactReporter {
public:
    ContactReporter();

    void Collect(btCollisionDispatcher& dispatcher);
    // Calls the hooks; they may destroy or disable anything, including the colliders being reported.
    void Dispatch();
    int TouchingPairs() const { return static_cast<int>(previous.size()); }

private:
    struct Touch {
        uint64_t key;
        uint32_t order;
        Collider::Body* a; // the lower serial
        Collider::Body* b;
        ContactPoint point; // normal from b towards a
    };
    struct Event {
        Handle<Collider> a, b;
        uint32_t serialA = 0, serialB = 0;
        bool trigger = false;
        Vec3 relativeVelocity{0, 0, 0}; // a's minus b's
        uint32_t first = 0, count = 0;  // in `points`
    };

    bool StillValid(const Event& e) const;
    // Calls the hook on every enabled component of the objects that hear about `self`'s contacts.
    // Returns false when the event became invalid on the way.
    bool Deliver(const Event& e, bool sideA);

    std::vector<Touch> touches;
    std::vector<uint64_t> previous, current; // sorted pair keys
    std::vector<Event> events;
    std::vector<ContactPoint> points;  // from a's side
    std::vector<ContactPoint> flipped; // the same from b's side, rebuilt per delivery
};
