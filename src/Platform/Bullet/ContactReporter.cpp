/*
 * Turns the contact manifolds left by a simulation step into one-time enter reports. Collect
 * flattens the manifolds into touches, sorts them so that those of one collider pair lie side by
 * side, and records an event with copied contact points for a pair whose key the previous step
 * lacked. Dispatch then calls the hooks from those events and points, so it must follow Collect.
 * Touches hold raw pointers and serve only inside Collect, before a hook can run; events outlive
 * that, so they carry handles and serials that are checked again around the hooks.
 */
#include "Platform/Bullet/ContactReporter.h"

#include "Platform/Bullet/Convert.h"
#include "Platform/Bullet/WorldImpl.h"

#include "Platform/GameObject.h"
#include "Platform/Log.h"

#include <algorithm>

namespace {
// Argument order matters: serials 3 and 7 give a different key than 7 and 3, so the caller passes
// the lower serial first.
uint64_t PairKey(const Collider::Body* a, const Collider::Body* b) {
    // The cast comes before the shift, which would be undefined on a 32-bit serial.
    return static_cast<uint64_t>(a->serial) << 32 | b->serial;
}

// Linear velocity saved before the solver ran; afterwards the approach is already gone from the
// body. A collider without a body counts as still.
Vec3 VelocityBefore(const Collider::Body* c) {
    return c->attached ? ToVec(c->attached->velocityBefore) : Vec3{0, 0, 0};
}
} // namespace

ContactReporter::ContactReporter() {
    touches.reserve(1024);
    previous.reserve(512);
    current.reserve(512);
    events.reserve(128);
    points.reserve(512);
    flipped.reserve(64);
}

namespace {
// The one collider of an object that carries one, else null (a compound body).
Collider::Body* OnlyCollider(const Holder& h) {
    // A holder without a single collider must have a body. Its shaped colliders come first in
    // solids, so index 0 is the right one when shaped is 1.
    if (h.single) return h.single;
    return h.body->shaped == 1 ? h.body->solids[0] : nullptr;
}

// Solid points are kept from a hair before the surfaces meet: the solver stops the approach in
// that very step, so that is the touch (and its velocity the approach's). Nothing stops a trigger;
// it counts once the shapes overlap.
bool Counts(const btManifoldPoint& p, const Collider::Body* a, const Collider::Body* b) {
    return p.getDistance() <= 0 || (!a->IsTrigger() && !b->IsTrigger());
}
} // namespace

void ContactReporter::Collect(btCollisionDispatcher& dispatcher) {
    touches.clear();
    uint32_t order = 0;
    // With serial 9 on body 0 and 4 on body 1, a is the collider of body 1 and aIsBody0 is false.
    auto add = [&](const btPersistentManifold* m, Collider::Body* c0, Collider::Body* c1) {
        const bool first = c0->serial < c1->serial;
        Collider::Body* a = first ? c0 : c1;
        Collider::Body* b = first ? c1 : c0;
        touches.push_back({PairKey(a, b), order++, m, a, b, first});
    };
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int n = m->getNumContacts();
        if (n == 0) continue;
        const Holder* h0 = HolderOf(m->getBody0());
        const Holder* h1 = HolderOf(m->getBody1());
        if (!h0 || !h1) continue;
        Collider::Body* only0 = OnlyCollider(*h0);
        Collider::Body* only1 = OnlyCollider(*h1);
        if (only0 && only1) {
            // The common case: one pair for the whole manifold.
            for (int k = 0; k < n; ++k)
                if (Counts(m->getContactPoint(k), only0, only1)) {
                    add(m, only0, only1);
                    break;
                }
            continue;
        }
        // A compound body: each point names its child.
        Collider::Body *last0 = nullptr, *last1 = nullptr;
        for (int k = 0; k < n; ++k) {
            const btManifoldPoint& p = m->getContactPoint(k);
            Collider::Body* c0 = only0 ? only0 : h0->ColliderAt(p.m_index0, p.getPositionWorldOnA());
            Collider::Body* c1 = only1 ? only1 : h1->ColliderAt(p.m_index1, p.getPositionWorldOnB());
            // Only a repeat of the point just before is dropped: children A, A, B, A give touches
            // A, B, A. The sort brings both A entries together, and the manifold check below keeps
            // their points from being added twice.
            if (!c0 || !c1 || c0 == c1 || !Counts(p, c0, c1) || (c0 == last0 && c1 == last1)) continue;
            last0 = c0;
            last1 = c1;
            add(m, c0, c1);
        }
    }
    // The order number settles equal keys, so a pair's touches stay in manifold order although
    // std::sort is unstable.
    std::sort(touches.begin(), touches.end(), [](const Touch& x, const Touch& y) {
        return x.key != y.key ? x.key < y.key : x.order < y.order;
    });

    current.clear();
    events.clear();
    points.clear();
    for (size_t i = 0; i < touches.size();) {
        size_t end = i;
        while (end < touches.size() && touches[end].key == touches[i].key)
            ++end;
        const Touch& t = touches[i];
        // One key per group, in ascending order: the binary search of the next step relies on
        // this.
        current.push_back(t.key);
        if (!std::binary_search(previous.begin(), previous.end(), t.key)) {
            Event e;
            e.a.Reset(t.a->owner);
            e.b.Reset(t.b->owner);
            e.serialA = t.a->serial;
            e.serialB = t.b->serial;
            e.trigger = t.a->IsTrigger() || t.b->IsTrigger();
            e.relativeVelocity = VelocityBefore(t.a) - VelocityBefore(t.b);
            // An index, not a pointer, because points may reallocate as later events add to it.
            e.first = static_cast<uint32_t>(points.size());
            for (size_t k = i; k < end; ++k)
                if (k == i || touches[k].manifold != touches[k - 1].manifold) AddPoints(touches[k]);
            e.count = static_cast<uint32_t>(points.size()) - e.first;
            events.push_back(std::move(e));
        }
        i = end;
    }
    previous.swap(current);
}

void ContactReporter::AddPoints(const Touch& t) {
    const btPersistentManifold* m = t.manifold;
    const Holder* h0 = HolderOf(m->getBody0());
    const Holder* h1 = HolderOf(m->getBody1());
    Collider::Body* want0 = t.aIsBody0 ? t.a : t.b;
    Collider::Body* want1 = t.aIsBody0 ? t.b : t.a;
    for (int k = 0; k < m->getNumContacts(); ++k) {
        const btManifoldPoint& p = m->getContactPoint(k);
        if (!Counts(p, t.a, t.b)) continue;
        // A compound's manifold can also hold points of its other children; those belong to other
        // pairs.
        if (!OnlyCollider(*h0) && h0->ColliderAt(p.m_index0, p.getPositionWorldOnA()) != want0) continue;
        if (!OnlyCollider(*h1) && h1->ColliderAt(p.m_index1, p.getPositionWorldOnB()) != want1) continue;
        // The library's normal points from body 1 towards body 0.
        const Vec3 normal = ToVec(p.m_normalWorldOnB);
        // Stored normals point from b towards a. For a ball as body 0 on a floor as body 1 the
        // library gives (0, 1, 0); if the floor has the lower serial it is a, and (0, -1, 0) is
        // stored.
        points.push_back({ToVec((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f),
                          t.aIsBody0 ? normal : -normal, p.getDistance()});
    }
}

bool ContactReporter::StillValid(const Event& e) const {
    const Collider* a = e.a.Get();
    const Collider* b = e.b.Get();
    return a && b && a->body && b->body && a->body->serial == e.serialA && b->body->serial == e.serialB;
}

// The event must be valid on entry, as both bodies are read unchecked.
bool ContactReporter::Deliver(const Event& e, bool sideA) {
    Collider* self = sideA ? e.a.Get() : e.b.Get();
    Collider* other = sideA ? e.b.Get() : e.a.Get();
    Rigidbody* selfBody = self->body->attached ? self->body->attached->owner : nullptr;
    Rigidbody* otherBody = other->body->attached ? other->body->attached->owner : nullptr;

    Collision collision;
    collision.ThisCollider = self;
    collision.OtherCollider = other;
    collision.OtherRigidbody = otherBody;
    collision.OtherObject = otherBody ? otherBody->gameObject() : other->gameObject();
    // Each side sees its own velocity minus the other's: if a falls at 5 onto a resting b, a gets
    // -5 in y and b gets +5.
    collision.RelativeVelocity = sideA ? e.relativeVelocity : -e.relativeVelocity;
    if (sideA) {
        collision.Contacts = std::span<const ContactPoint>(points.data() + e.first, e.count);
    } else {
        flipped.clear();
        for (uint32_t k = 0; k < e.count; ++k) {
            ContactPoint p = points[e.first + k];
            p.Normal = -p.Normal;
            flipped.push_back(p);
        }
        collision.Contacts = std::span<const ContactPoint>(flipped.data(), flipped.size());
    }

    // The body's object hears of every collider it carries; a child collider's own object hears too.
    GameObject* receivers[2] = {selfBody ? selfBody->gameObject() : self->gameObject(), nullptr};
    if (selfBody && selfBody->gameObject() != self->gameObject()) receivers[1] = self->gameObject();
    const char* hook = e.trigger ? "OnTriggerEnter" : "OnCollisionEnter";
    for (GameObject* o : receivers) {
        if (!o) continue;
        for (size_t k = 0;; ++k) {
            // A hook may have destroyed either side; then `o` may be gone too.
            if (!StillValid(e)) return false;
            // The size is read anew each round, since a hook may add or remove components.
            if (k >= o->Components().size()) break;
            Component* c = o->Components()[k].get();
            if (!c->IsActiveAndEnabled()) continue;
            try {
                if (e.trigger)
                    c->OnTriggerEnter(*other);
                else
                    c->OnCollisionEnter(collision);
            } catch (const std::exception& ex) {
                Log::Error("{}.{} on '{}' failed: {}", c->TypeName(), hook, o->Path(), ex.what());
            }
        }
    }
    return StillValid(e);
}

void ContactReporter::Dispatch() {
    for (size_t i = 0; i < events.size(); ++i) {
        const Event& e = events[i];
        // Hooks of an earlier event may have ended this one.
        if (!StillValid(e)) continue;
        if (!Deliver(e, true)) continue;
        Deliver(e, false);
    }
}
