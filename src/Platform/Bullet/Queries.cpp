// Ray casts and sphere overlaps. The broad phase finds the candidate objects; each collider is then
// tested on its own (spheres and boxes exactly, meshes through their triangle tree), so compound
// bodies report the child that was hit and nothing is allocated on the way.
#include "Platform/Bullet/Convert.h"
#include "Platform/Bullet/WorldImpl.h"

#include "Platform/Engine.h"
#include "Platform/GameObject.h"
#include "Platform/Log.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <bit>
#include <cmath>

GameObject* RaycastHit::HitObject() const {
    return HitCollider ? HitCollider->gameObject() : nullptr;
}
Transform* RaycastHit::HitTransform() const {
    return HitCollider ? HitCollider->transform() : nullptr;
}

namespace {
constexpr float LongestRay = 1e5f; // "infinite" rays stop here, well beyond any room

bool PassesFilter(const Collider::Body& c, uint32_t mask, bool triggers) {
    if (c.IsTrigger() && !triggers) return false;
    return (mask >> c.owner->gameObject()->Layer()) & 1u;
}

// Entry and exit of the ray o + t d through the box [-h, h]; the entry face's normal.
bool Slabs(const btVector3& o, const btVector3& d, const btVector3& h, float& tNear, float& tFar,
           btVector3& normal) {
    tNear = -BT_LARGE_FLOAT;
    tFar = BT_LARGE_FLOAT;
    int axis = -1;
    float sign = 0;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < -h[i] || o[i] > h[i]) return false;
            continue;
        }
        float t1 = (-h[i] - o[i]) / d[i];
        float t2 = (h[i] - o[i]) / d[i];
        float s = -1; // entering through the -h face
        if (t1 > t2) {
            std::swap(t1, t2);
            s = 1;
        }
        if (t1 > tNear) {
            tNear = t1;
            axis = i;
            sign = s;
        }
        tFar = std::min(tFar, t2);
        if (tNear > tFar) return false;
    }
    normal.setZero();
    if (axis >= 0) normal[axis] = sign;
    return tFar >= 0;
}

struct MeshRayResult : btCollisionWorld::RayResultCallback {
    btMatrix3x3 basis;
    btVector3 normal{0, 0, 0};
    bool hit = false;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        normal = normalInWorldSpace ? r.m_hitNormalLocal : basis * r.m_hitNormalLocal;
        hit = true;
        return r.m_hitFraction;
    }
};

// Nearest hit of the ray on one collider within maxDistance. A ray starting inside a sphere or box
// does not hit it (it would hit the inside of the wall it is leaving).
bool RayCollider(const Collider::Body& c, const btVector3& from, const btVector3& dir, float maxDistance,
                 float& distance, btVector3& normal) {
    const btTransform t = c.WorldTransform();
    if (c.kind == ShapeKind::Sphere) {
        const btVector3 m = from - t.getOrigin();
        const float b = m.dot(dir);
        const float k = m.length2() - c.radius * c.radius;
        if (k <= 0 || b > 0) return false;
        const float disc = b * b - k;
        if (disc < 0) return false;
        distance = -b - std::sqrt(disc);
        if (distance > maxDistance) return false;
        normal = (m + dir * distance) / c.radius;
        return true;
    }
    if (c.IsConvex()) {
        const btVector3 o = t.invXform(from);
        const btVector3 d = t.getBasis().transpose() * dir;
        float tNear, tFar;
        btVector3 n;
        if (!Slabs(o, d, c.halfExtents, tNear, tFar, n) || tNear < 0 || tNear > maxDistance) return false;
        distance = tNear;
        normal = t.getBasis() * n;
        return true;
    }
    // Mesh: cut the ray to the mesh's bounds first, so a long ray keeps its precision.
    btVector3 mn, mx;
    c.shape->getAabb(t, mn, mx);
    const btVector3 pad(0.01f, 0.01f, 0.01f); // a flat mesh has bounds of no thickness
    mn -= pad;
    mx += pad;
    const btVector3 centre = (mn + mx) * 0.5f;
    float tNear, tFar;
    btVector3 unused;
    if (!Slabs(from - centre, dir, (mx - mn) * 0.5f, tNear, tFar, unused)) return false;
    tNear = std::max(tNear, 0.0f);
    tFar = std::min(tFar, maxDistance);
    if (tNear > tFar) return false;
    const btVector3 start = from + dir * tNear;
    const float length = tFar - tNear;
    if (length <= 0) return false;
    MeshRayResult result;
    result.basis = t.getBasis();
    result.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    btTransform rayFrom(btMatrix3x3::getIdentity(), start);
    btTransform rayTo(btMatrix3x3::getIdentity(), start + dir * length);
    btCollisionWorld::rayTestSingle(rayFrom, rayTo, c.CollisionObject(), c.shape.get(), t, result);
    if (!result.hit) return false;
    distance = tNear + result.m_closestHitFraction * length;
    normal = result.normal.fuzzyZero() ? -dir : result.normal.normalized();
    return true;
}

// Every collider behind a broad-phase entry: a lone collider, or each shape of a body's compound, so
// a query can say which child it met.
template <class F> void ForEachCollider(const btBroadphaseProxy* proxy, F&& f) {
    const Holder* h = HolderOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
    if (!h) return;
    if (h->single)
        f(*h->single);
    else
        for (int i = 0; i < h->body->shaped; ++i)
            f(*h->body->solids[i]);
}

// A query looks at a few colliders one by one when its layers hold no more than this many.
constexpr size_t FewColliders = 48;

// The broad-phase entry that would hand the collider to a query: its own object's, or its body's
// when it is one of the body's shaped solids; null when it is in neither.
const btBroadphaseProxy* EntryOf(const Collider::Body& c) {
    if (c.object)
        if (const btBroadphaseProxy* p = c.object->getBroadphaseHandle()) return p;
    const Rigidbody::Body* b = c.attached;
    const btBroadphaseProxy* p = b && b->rb ? b->rb->getBroadphaseHandle() : nullptr;
    if (!p) return nullptr;
    for (int i = 0; i < b->shaped; ++i)
        if (b->solids[static_cast<size_t>(i)] == &c) return p;
    return nullptr;
}

struct RayQuery : btBroadphaseRayCallback {
    btVector3 from, dir;
    float maxDistance = 0;
    uint32_t mask = 0;
    bool triggers = false;
    std::span<RaycastHit> out;
    size_t count = 0;

    bool process(const btBroadphaseProxy* proxy) override {
        ForEachCollider(proxy, [this](const Collider::Body& c) { Test(c); });
        return true;
    }

    // Keeps the out.size() nearest hits, sorted.
    void Test(const Collider::Body& c) {
        if (!PassesFilter(c, mask, triggers)) return;
        const float limit = count == out.size() ? out[count - 1].Distance : maxDistance;
        float distance;
        btVector3 normal;
        if (!RayCollider(c, from, dir, limit, distance, normal)) return;
        size_t i = count < out.size() ? count++ : out.size() - 1;
        for (; i > 0 && out[i - 1].Distance > distance; --i)
            out[i] = out[i - 1];
        RaycastHit& hit = out[i];
        hit.Point = ToVec(from + dir * distance);
        hit.Normal = ToVec(normal);
        hit.Distance = distance;
        hit.HitCollider = c.owner;
        hit.HitRigidbody = c.attached ? c.attached->owner : nullptr;
    }
};

btVector3 ClosestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c) {
    const btVector3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = ab.dot(ap), d2 = ac.dot(ap);
    if (d1 <= 0 && d2 <= 0) return a;
    const btVector3 bp = p - b;
    const float d3 = ab.dot(bp), d4 = ac.dot(bp);
    if (d3 >= 0 && d4 <= d3) return b;
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    const btVector3 cp = p - c;
    const float d5 = ab.dot(cp), d6 = ac.dot(cp);
    if (d6 >= 0 && d5 <= d6) return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const float denom = 1.0f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

struct TriangleProbe : btTriangleCallback {
    btVector3 centre;
    float radius2 = 0;
    bool hit = false;
    void processTriangle(btVector3* tri, int, int) override {
        if (!hit && (ClosestOnTriangle(centre, tri[0], tri[1], tri[2]) - centre).length2() <= radius2)
            hit = true;
    }
};

bool SphereTouches(const Collider::Body& c, const btVector3& centre, float radius) {
    const btTransform t = c.WorldTransform();
    const btVector3 local = t.invXform(centre);
    if (c.kind == ShapeKind::Sphere) return local.length2() <= (radius + c.radius) * (radius + c.radius);
    if (c.IsConvex()) {
        btVector3 nearest = local;
        nearest.setMax(-c.halfExtents);
        nearest.setMin(c.halfExtents);
        return (nearest - local).length2() <= radius * radius;
    }
    TriangleProbe probe;
    probe.centre = local;
    probe.radius2 = radius * radius;
    const btVector3 reach(radius, radius, radius);
    static_cast<const btConcaveShape*>(c.shape.get())
        ->processAllTriangles(&probe, local - reach, local + reach);
    return probe.hit;
}

// Where an overlap hit sorts: nearest shape centre first, then by that centre's coordinates, so the
// broad phase's tree (which debris reshapes) never decides the order.
struct OverlapKey {
    float distance2;
    btVector3 centre;
    bool operator<(const OverlapKey& o) const {
        if (distance2 != o.distance2) return distance2 < o.distance2;
        if (centre.x() != o.centre.x()) return centre.x() < o.centre.x();
        if (centre.y() != o.centre.y()) return centre.y() < o.centre.y();
        return centre.z() < o.centre.z();
    }
};

template <class Sink> struct OverlapQuery : btBroadphaseAabbCallback {
    btVector3 centre;
    float radius = 0;
    uint32_t mask = 0;
    bool triggers = true;
    Sink* sink = nullptr;

    bool process(const btBroadphaseProxy* proxy) override {
        ForEachCollider(proxy, [this](const Collider::Body& c) { Test(c); });
        return true;
    }
    void Test(const Collider::Body& c) {
        if (!PassesFilter(c, mask, triggers) || !SphereTouches(c, centre, radius)) return;
        const btVector3 at = c.WorldTransform().getOrigin();
        sink->Add(c.owner, OverlapKey{(at - centre).length2(), at});
    }
};

// Keeps the out.size() nearest, sorted; the keys live beside the caller's buffer.
struct SpanSink {
    std::span<Collider*> out;
    std::span<OverlapKey> keys;
    size_t count = 0;
    void Add(Collider* c, const OverlapKey& key) {
        if (count == out.size() && !(key < keys[count - 1])) return;
        size_t i = count < out.size() ? count++ : out.size() - 1;
        for (; i > 0 && key < keys[i - 1]; --i) {
            out[i] = out[i - 1];
            keys[i] = keys[i - 1];
        }
        out[i] = c;
        keys[i] = key;
    }
};

struct VectorSink {
    std::vector<std::pair<OverlapKey, Collider*>> hits;
    void Add(Collider* c, const OverlapKey& key) { hits.emplace_back(key, c); }
};

template <class Sink>
void Overlap(const Vec3& centre, float radius, int layerMask, bool hitTriggers, Sink& sink) {
    if (!(radius >= 0)) return;
    PhysicsWorld::Impl& w = CurrentWorld();
    OverlapQuery<Sink> q;
    q.centre = ToBt(centre);
    q.radius = radius;
    q.mask = static_cast<uint32_t>(layerMask);
    q.triggers = hitTriggers;
    q.sink = &sink;
    const btVector3 reach(radius, radius, radius);
    w.broadphase.aabbTest(q.centre - reach, q.centre + reach, q);
}

bool ValidLayer(int layer, const char* what) {
    if (layer >= 0 && layer < 32) return true;
    Log::Error("{}: layer {} is outside 0..31", what, layer);
    return false;
}
} // namespace

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, bool hitTriggers) {
    RaycastHit nearest;
    if (RaycastNonAlloc(origin, direction, std::span<RaycastHit>(&nearest, 1), maxDistance, layerMask,
                        hitTriggers) == 0)
        return false;
    hit = nearest;
    return true;
}

int Physics::RaycastNonAlloc(const Vec3& origin, const Vec3& direction, std::span<RaycastHit> results,
                             float maxDistance, int layerMask, bool hitTriggers) {
    const float length = glm::length(direction);
    if (results.empty() || !(length > 1e-12f) || !(maxDistance > 0)) return 0;
    PhysicsWorld::Impl& w = CurrentWorld();
    RayQuery q;
    q.from = ToBt(origin);
    q.dir = ToBt(direction / length);
    q.maxDistance = std::min(maxDistance, LongestRay);
    q.mask = static_cast<uint32_t>(layerMask);
    q.triggers = hitTriggers;
    q.out = results;
    for (int i = 0; i < 3; ++i) {
        q.m_rayDirectionInverse[i] = q.dir[i] == 0 ? BT_LARGE_FLOAT : 1.0f / q.dir[i];
        q.m_signs[i] = q.m_rayDirectionInverse[i] < 0;
    }
    // The broad phase drops bounds starting exactly at the end; the shapes test the true length.
    const float reach = q.maxDistance * 1.001f + 1e-3f;
    q.m_lambda_max = reach;
    // A ray for a few colliders (the targets) tests them one by one: each test is exact, so the
    // broad phase's culling would change nothing but the cost, which grows with everything else in
    // the room (a hundred balls). Hits at the very same distance may come in another order.
    size_t few = 0;
    for (uint32_t layers = q.mask; layers && few <= FewColliders; layers &= layers - 1)
        few += w.byLayer[std::countr_zero(layers)].size();
    if (few <= FewColliders) {
        // The same bounds test of the entry the broad phase makes at its leaves.
        for (uint32_t layers = q.mask; layers; layers &= layers - 1)
            for (const Collider::Body* c : w.byLayer[std::countr_zero(layers)]) {
                const btBroadphaseProxy* p = EntryOf(*c);
                if (!p) continue;
                const btVector3 bounds[2] = {p->m_aabbMin, p->m_aabbMax};
                btScalar enter = 1;
                if (btRayAabb2(q.from, q.m_rayDirectionInverse, q.m_signs, bounds, enter, 0, reach))
                    q.Test(*c);
            }
    } else {
        w.broadphase.rayTest(q.from, q.from + q.dir * reach, q);
    }
    return static_cast<int>(q.count);
}

int Physics::OverlapSphereNonAlloc(const Vec3& center, float radius, std::span<Collider*> results,
                                   int layerMask, bool hitTriggers) {
    if (results.empty()) return 0;
    // The keys of a buffer as big as any the game passes sit on the stack; a bigger one gets its own.
    constexpr size_t StackKeys = 64;
    OverlapKey stackKeys[StackKeys];
    std::vector<OverlapKey> heapKeys;
    std::span<OverlapKey> keys(stackKeys, StackKeys);
    if (results.size() > StackKeys) {
        heapKeys.resize(results.size());
        keys = heapKeys;
    }
    SpanSink sink{results, keys.first(results.size())};
    Overlap(center, radius, layerMask, hitTriggers, sink);
    return static_cast<int>(sink.count);
}

std::vector<Collider*> Physics::OverlapSphere(const Vec3& center, float radius, int layerMask,
                                              bool hitTriggers) {
    VectorSink sink;
    Overlap(center, radius, layerMask, hitTriggers, sink);
    std::stable_sort(sink.hits.begin(), sink.hits.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Collider*> out;
    out.reserve(sink.hits.size());
    for (auto& [key, c] : sink.hits)
        out.push_back(c);
    return out;
}

Vec3 Physics::Gravity() {
    return Engine::Current().Physics().GetImpl().gravity;
}

void Physics::SetGravity(const Vec3& g) {
    Engine::Current().Physics().GetImpl().SetGravity(g);
}

void Physics::SyncTransforms() {
    PhysicsWorld::Impl& w = CurrentWorld();
    w.PushIn();
    w.world.updateAabbs();
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (!ValidLayer(a, "Physics.IgnoreLayerCollision") || !ValidLayer(b, "Physics.IgnoreLayerCollision"))
        return;
    // The pair rules read the matrix at every step; pairs now ignored drop their contacts there.
    PhysicsWorld::Impl& w = Engine::Current().Physics().GetImpl();
    if (ignore) {
        w.ignoredLayers[a] |= 1u << b;
        w.ignoredLayers[b] |= 1u << a;
    } else {
        w.ignoredLayers[a] &= ~(1u << b);
        w.ignoredLayers[b] &= ~(1u << a);
    }
    // Bodies resting on what they now pass through (or now meet) must notice.
    for (Rigidbody::Body* body : w.bodies) {
        const int layer = body->holder.Layer();
        if (body->inWorld && (layer == a || layer == b)) body->rb->activate();
    }
}

bool Physics::GetIgnoreLayerCollision(int a, int b) {
    if (!ValidLayer(a, "Physics.GetIgnoreLayerCollision") ||
        !ValidLayer(b, "Physics.GetIgnoreLayerCollision"))
        return false;
    return !Engine::Current().Physics().GetImpl().LayersCollide(a, b);
}
