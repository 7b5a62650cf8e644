#include "Platform/Bullet/ContactReporter.h"

#include "Platform/Bullet/Convert.h"
#include "Platform/Bullet/WorldImpl.h"

#include "Platform/GameObject.h"
#include "Platform/Log.h"

#include <algorithm>

namespace {
uint64_t PairKey(const Collider::Body* a, const Collider::Body* b) {
    return static_cast<uint64_t>(a->serial) << 32 | b->serial;
}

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

void ContactReporter::Collect(btCollisionDispatcher& dispatcher) {
    touches.clear();
    uint32_t order = 0;
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int n = m->getNumContacts();
        if (n == 0) continue;
        const Holder* h0 = HolderOf(m->getBody0());
        const Holder* h1 = HolderOf(m->getBody1());
        if (!h0 || !h1) continue;
        for (int k = 0; k < n; ++k) {
            const btManifoldPoint& p = m->getContactPoint(k);
            Collider::Body* a = h0->ColliderAt(p.m_index0, p.getPositionWorldOnA());
            Collider::Body* b = h1->ColliderAt(p.m_index1, p.getPositionWorldOnB());
            if (!a || !b || a == b) continue;
            // Solid points are kept from a hair before the surfaces meet: the solver stops the
            // approach in that very step, so that is the touch (and its velocity the approach's).
            // Nothing stops a trigger; it counts once the shapes overlap.
            if ((a->IsTrigger() || b->IsTrigger()) && p.getDistance() > 0) continue;
            // The library's normal points from body 1 towards body 0.
            ContactPoint cp{ToVec((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f),
                            ToVec(p.m_normalWorldOnB), p.getDistance()};
            if (a->serial > b->serial) {
                std::swap(a, b);
                cp.Normal = -cp.Normal;
            }
            touches.push_back({PairKey(a, b), order++, a, b, cp});
        }
    }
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
        current.push_back(t.key);
        if (!std::binary_search(previous.begin(), previous.end(), t.key)) {
            Event e;
            e.a.Reset(t.a->owner);
            e.b.Reset(t.b->owner);
            e.serialA = t.a->serial;
            e.serialB = t.b->serial;
            e.trigger = t.a->IsTrigger() || t.b->IsTrigger();
            e.relativeVelocity = VelocityBefore(t.a) - VelocityBefore(t.b);
            e.first = static_cast<uint32_t>(points.size());
            e.count = static_cast<uint32_t>(end - i);
            for (size_t k = i; k < end; ++k)
                points.push_back(touches[k].point);
            events.push_back(std::move(e));
        }
        i = end;
    }
    previous.swap(current);
}

bool ContactReporter::StillValid(const Event& e) const {
    const Collider* a = e.a.Get();
    const Collider* b = e.b.Get();
    return a && b && a->body && b->body && a->body->serial == e.serialA && b->body->serial == e.serialB;
}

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
        if (!StillValid(e)) continue;
        if (!Deliver(e, true)) continue;
        Deliver(e, false);
    }
}
