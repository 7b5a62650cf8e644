// The simulation: registration of bodies and colliders, the shapes they make together, and the
// fixed step that moves transforms in, simulates, and moves poses back out.
#include "Platform/Bullet/Convert.h"
#include "Platform/Bullet/WorldImpl.h"

#include "Platform/BlockCache.h"
#include "Platform/Cosmetics.h"
#include "Platform/Engine.h"
#include "Platform/GameObject.h"
#include "Platform/Layers.h"
#include "Platform/Log.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <tuple>

namespace {
// Below these speeds (units and radians per second) for a quarter second a body falls asleep. The
// library's own defaults (0.8, 1.0, 2 s) freeze slow rolls and keep resting pieces awake too long.
constexpr float SleepLinear = 0.2f;
constexpr float SleepAngular = 0.3f;
constexpr float SleepAfter = 0.25f;
// Debris settles at a glance: a shard still creeping at half a unit a second is at rest to the eye.
constexpr float DebrisSleepLinear = 0.5f;
constexpr float DebrisSleepAngular = 0.8f;
constexpr float DefaultFriction = 0.6f;
constexpr btScalar UnitInertiaWithoutShape = 1.0f / 6.0f; // a unit cube

// Both sides' materials count equally.
btScalar AverageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) * 0.5f;
}
btScalar AverageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * 0.5f;
}

// The library allocates through the C++ allocator, so allocation counts and sanitizers see it. It
// makes and frees small blocks whenever a body or collider joins or leaves the world (broadphase
// proxies, tree nodes, shapes); the block cache keeps them by size and hands them out again.
void* LibraryAlloc(size_t size) {
    return BlockCache::Allocate(size);
}
void LibraryFree(void* p) {
    BlockCache::Free(p);
}

// Process-wide settings of the library; must run before its first allocation.
void ConfigureLibrary() {
    static const bool done = [] {
        btAlignedAllocSetCustom(&LibraryAlloc, &LibraryFree);
        gCalculateCombinedFrictionCallback = &AverageFriction;
        gCalculateCombinedRestitutionCallback = &AverageRestitution;
        gDeactivationTime = SleepAfter;
        return true;
    }();
    (void)done;
}

btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 1024;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    return info;
}

// Linear damping of the library per step is v *= (1 - d)^dt; the game's drag is v *= 1 - drag * dt.
btScalar DampingFor(float drag, float dt) {
    if (drag <= 0 || dt <= 0) return 0;
    float keep = 1.0f - drag * dt;
    if (keep <= 0) return 1;
    return 1.0f - std::pow(keep, 1.0f / dt);
}

template <class T> void EraseValue(std::vector<T*>& v, T* value) {
    auto it = std::find(v.begin(), v.end(), value);
    if (it != v.end()) v.erase(it);
}

// Wakes the bodies in a box; with a layer, only those that layer touches (debris going away must not
// wake a ball resting nearby, or decoration would change the game).
struct WakeCallback : btBroadphaseAabbCallback {
    const PhysicsWorld::Impl* world = nullptr;
    int layer = -1;
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (o->getInternalType() != btCollisionObject::CO_RIGID_BODY || o->isStaticOrKinematicObject())
            return true;
        if (const Holder* h = HolderOf(o); layer >= 0 && h && !world->LayersCollide(layer, h->Layer()))
            return true;
        o->activate();
        return true;
    }
};
} // namespace

// ---- holders and pair rules ----

int Holder::Layer() const {
    return layerOwner->Layer();
}
bool Holder::IsDynamicBody() const {
    return kind == Kind::Body && !body->Kinematic();
}
bool Holder::DetectsCollisions() const {
    return !body || body->owner->DetectCollisions;
}

Collider::Body* Holder::ColliderAt(int index, const btVector3& worldPoint) const {
    if (single) return single;
    const int n = body->shaped;
    if (n == 0) return nullptr;
    if (n == 1) return body->solids[0];
    if (!body->compoundHasMesh && index >= 0 && index < n) return body->solids[index];
    // A mesh child numbers its triangles in the same slot; take the child whose bounds are nearest.
    Collider::Body* best = nullptr;
    btScalar bestDistance = BT_LARGE_FLOAT;
    for (int i = 0; i < n; ++i) {
        Collider::Body* c = body->solids[i];
        btVector3 mn, mx;
        c->shape->getAabb(c->WorldTransform(), mn, mx);
        btVector3 nearest = worldPoint;
        nearest.setMax(mn);
        nearest.setMin(mx);
        btScalar d = (nearest - worldPoint).length2();
        if (d < bestDistance) {
            bestDistance = d;
            best = c;
        }
    }
    return best;
}

namespace {
bool StructurallyAllowedPair(const Holder& a, const Holder& b) {
    if (a.body && a.body == b.body) return false; // a body and its own triggers
    if (a.kind == Holder::Kind::Trigger || b.kind == Holder::Kind::Trigger) return a.body || b.body;
    return a.IsDynamicBody() || b.IsDynamicBody();
}
} // namespace

bool PhysicsWorld::Impl::StructurallyAllowed(const Holder& a, const Holder& b) const {
    return StructurallyAllowedPair(a, b);
}

namespace {
bool SameGroup(const Holder& a, const Holder& b) {
    if (!a.body || !b.body) return false;
    const int group = a.body->owner->PassThroughGroup;
    return group != 0 && group == b.body->owner->PassThroughGroup;
}
} // namespace

bool PhysicsWorld::Impl::Allowed(const Holder& a, const Holder& b) const {
    return StructurallyAllowedPair(a, b) && a.DetectsCollisions() && b.DetectsCollisions() &&
           LayersCollide(a.Layer(), b.Layer()) && !SameGroup(a, b);
}

bool StructureFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
    const Holder* ha = HolderOf(static_cast<btCollisionObject*>(a->m_clientObject));
    const Holder* hb = HolderOf(static_cast<btCollisionObject*>(b->m_clientObject));
    return !ha || !hb || StructurallyAllowedPair(*ha, *hb);
}

RuleDispatcher::RuleDispatcher(btCollisionConfiguration* configuration, PhysicsWorld::Impl* w)
    : btCollisionDispatcher(configuration), world(w) {
    setNearCallback(&RuleDispatcher::NearCallback);
    m_manifoldsPtr.reserve(1024); // as many as the manifold pool holds, so the list never grows in play
}

bool RuleDispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
    if (!btCollisionDispatcher::needsCollision(a, b)) return false;
    const Holder* ha = HolderOf(a);
    const Holder* hb = HolderOf(b);
    return !ha || !hb || world->Allowed(*ha, *hb);
}

void RuleDispatcher::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                  const btDispatcherInfo& info) {
    auto& self = static_cast<RuleDispatcher&>(dispatcher);
    const Holder* ha = HolderOf(static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject));
    const Holder* hb = HolderOf(static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject));
    if (ha && hb && !self.world->Allowed(*ha, *hb)) {
        // Layers or the collision switch changed: old contact points must not push any more.
        if (pair.m_algorithm) {
            pair.m_algorithm->~btCollisionAlgorithm();
            dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
            pair.m_algorithm = nullptr;
        }
        return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// ---- the solver's order ----

namespace {
uint32_t SerialOf(const btCollisionObject* o) {
    const Holder* h = HolderOf(o);
    if (!h) return 0;
    if (h->kind == Holder::Kind::Body && h->body) return h->body->serial;
    return h->single ? h->single->serial : 0;
}
// Two objects' serials, lower first; then which way round the library holds them (a moving body's
// look-ahead contact with a surface is a second manifold of the same pair, held the other way), the
// pieces of compound shapes touching, and the first point's depth, place and normal. A ball and a box
// hold both of their manifolds the same way round (ball first), so that one and the look-ahead one
// can match up to the depth; only the point tells them apart, or their order would be the library's,
// which debris shifts.
struct ManifoldKey {
    uint32_t lo, hi;
    bool flipped;
    int part0, part1, points;
    float depth;
    std::array<float, 6> where{}; // the first point on the second object, and its normal
    explicit ManifoldKey(const btPersistentManifold* m) {
        const uint32_t a = SerialOf(m->getBody0()), b = SerialOf(m->getBody1());
        lo = std::min(a, b);
        hi = std::max(a, b);
        flipped = a > b;
        points = m->getNumContacts();
        part0 = points > 0 ? m->getContactPoint(0).m_index0 : -1;
        part1 = points > 0 ? m->getContactPoint(0).m_index1 : -1;
        depth = points > 0 ? m->getContactPoint(0).getDistance() : 0.0f;
        if (flipped) std::swap(part0, part1);
        if (points > 0) {
            const btVector3& p = m->getContactPoint(0).m_positionWorldOnB;
            const btVector3& n = m->getContactPoint(0).m_normalWorldOnB;
            where = {p.x(), p.y(), p.z(), n.x(), n.y(), n.z()};
        }
    }
    bool operator<(const ManifoldKey& o) const {
        return std::tie(lo, hi, flipped, part0, part1, points, depth, where) <
               std::tie(o.lo, o.hi, o.flipped, o.part0, o.part1, o.points, o.depth, o.where);
    }
};

// The solver's passes over debris contacts; the game's bodies get the library's full count.
constexpr int DebrisSolverIterations = 4;

bool IsDebris(const btCollisionObject* o) {
    const Holder* h = HolderOf(o);
    return h && h->kind == Holder::Kind::Body && h->Layer() == Cosmetics::DebrisLayer;
}
bool IsDebris(const btPersistentManifold* m) {
    return IsDebris(m->getBody0()) || IsDebris(m->getBody1());
}
} // namespace

struct OrderedSolver::Keyed {
    ManifoldKey key;
    btPersistentManifold* manifold;
};

OrderedSolver::OrderedSolver() {
    keyed.reserve(1024);
    // The library's working arrays grow to the biggest group of touching bodies met so far; sized
    // ahead for a busy room (a burst of pieces against the floor), they do not grow during play.
    m_tmpSolverBodyPool.reserve(512);
    m_tmpSolverContactConstraintPool.reserve(1024);
    m_tmpSolverContactFrictionConstraintPool.reserve(2048);
    m_orderTmpConstraintPool.reserve(1024);
    m_orderFrictionConstraintPool.reserve(2048);
}

// Serials are unique and the manifold keys tell any two apart, so an unstable sort (which, unlike a
// stable one, needs no buffer) gives one order. Each key is worked out once, not at every comparison.
void OrderedSolver::SortManifolds(btPersistentManifold** manifolds, int count) {
    keyed.clear();
    for (int i = 0; i < count; ++i)
        keyed.push_back({ManifoldKey(manifolds[i]), manifolds[i]});
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    for (int i = 0; i < count; ++i)
        manifolds[i] = keyed[static_cast<size_t>(i)].manifold;
}

// Islands that share no body do not affect each other's solution, so solving the game's and the
// debris' contacts in two calls leaves the game's exactly as one call would.
btScalar OrderedSolver::solveGroup(btCollisionObject** bodies, int numBodies,
                                   btPersistentManifold** manifolds, int numManifolds,
                                   btTypedConstraint** constraints, int numConstraints,
                                   const btContactSolverInfo& info, btIDebugDraw* debugDrawer,
                                   btDispatcher* dispatcher) {
    auto bySerial = [](const btCollisionObject* a, const btCollisionObject* b) {
        return SerialOf(a) < SerialOf(b);
    };
    btCollisionObject** debrisBodies =
        std::partition(bodies, bodies + numBodies, [](const btCollisionObject* o) { return !IsDebris(o); });
    btPersistentManifold** debrisManifolds = std::partition(
        manifolds, manifolds + numManifolds, [](const btPersistentManifold* m) { return !IsDebris(m); });
    const int gameBodies = static_cast<int>(debrisBodies - bodies);
    const int gameManifolds = static_cast<int>(debrisManifolds - manifolds);
    std::sort(bodies, debrisBodies, bySerial);
    std::sort(debrisBodies, bodies + numBodies, bySerial);
    SortManifolds(manifolds, gameManifolds);
    SortManifolds(debrisManifolds, numManifolds - gameManifolds);
    if (gameBodies > 0 || gameManifolds > 0 || numConstraints > 0)
        btSequentialImpulseConstraintSolver::solveGroup(bodies, gameBodies, manifolds, gameManifolds,
                                                        constraints, numConstraints, info, debugDrawer,
                                                        dispatcher);
    if (gameBodies < numBodies || gameManifolds < numManifolds) {
        btContactSolverInfo debris = info;
        debris.m_numIterations = std::min(info.m_numIterations, DebrisSolverIterations);
        btSequentialImpulseConstraintSolver::solveGroup(debrisBodies, numBodies - gameBodies, debrisManifolds,
                                                        numManifolds - gameManifolds, nullptr, 0, debris,
                                                        debugDrawer, dispatcher);
    }
    return 0;
}

// ---- the world ----

// The library's own numbering and union walk, with pairs that pass through each other left apart.
void RuleIslands::updateActivationState(btCollisionWorld* colWorld, btDispatcher*) {
    btCollisionObjectArray& objects = colWorld->getCollisionObjectArray();
    int index = 0;
    for (int i = 0; i < objects.size(); ++i) {
        btCollisionObject* o = objects[i];
        if (!o->isStaticOrKinematicObject()) o->setIslandTag(index++);
        o->setCompanionId(-1);
        o->setHitFraction(1);
    }
    initUnionFind(index);
    btOverlappingPairCache* pairs = colWorld->getPairCache();
    btBroadphasePair* pair = pairs->getOverlappingPairArrayPtr();
    for (int i = 0; i < pairs->getNumOverlappingPairs(); ++i) {
        auto* a = static_cast<btCollisionObject*>(pair[i].m_pProxy0->m_clientObject);
        auto* b = static_cast<btCollisionObject*>(pair[i].m_pProxy1->m_clientObject);
        if (!a || !b || !a->mergesSimulationIslands() || !b->mergesSimulationIslands()) continue;
        const Holder* ha = HolderOf(a);
        const Holder* hb = HolderOf(b);
        if (ha && hb && (!world->LayersCollide(ha->Layer(), hb->Layer()) || SameGroup(*ha, *hb))) continue;
        getUnionFind().unite(a->getIslandTag(), b->getIslandTag());
    }
}

SteppedWorld::SteppedWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                           btConstraintSolver* solver, btCollisionConfiguration* configuration,
                           PhysicsWorld::Impl* world)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration), impl(world) {
    awake.reserve(256);
    // The world owns its island manager and frees it as the library allocated it.
    m_islandManager->~btSimulationIslandManager();
    btAlignedFree(m_islandManager);
    m_islandManager = new (btAlignedAlloc(sizeof(RuleIslands), 16)) RuleIslands(world);
}

// The library asks for the bounds inside the step, before its collision tests. They are current
// already: the end of the previous step updated every awake object, and every move since (a
// teleport, a kinematic move, a static collider moved, an object added) updated its own. Bodies then
// stand where they stood at the end of the last step, so a second update would only widen a moving
// body's box along its predicted path, which the discrete tests (at the start poses) do not use.
void SteppedWorld::updateAabbs() {
    if (impl->inStep) return;
    awake.resize(0);
    int active = 0;
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* rb = m_nonStaticRigidBodies[i];
        if (rb->isActive()) {
            ++active;
            awake.push_back(rb);
        } else if (const Holder* h = HolderOf(rb); h && h->body && h->body->activeBefore) {
            // Fell asleep in this step: its bounds must be where it came to rest, as it is not
            // updated again until it wakes.
            awake.push_back(rb);
        }
    }
    for (Rigidbody::Body* b : impl->bodies)
        for (Collider::Body* c : b->triggers)
            if (c->inWorld && c->object->isActive()) {
                ++active;
                awake.push_back(c->object.get());
            }
    awake.quickSort([](const btCollisionObject* a, const btCollisionObject* b) {
        return a->getWorldArrayIndex() < b->getWorldArrayIndex();
    });
#ifndef NDEBUG
    // What the library's own walk would update; a miss would leave stale bounds.
    int expected = 0;
    for (int i = 0; i < m_collisionObjects.size(); ++i)
        expected += m_collisionObjects[i]->isActive();
    if (expected != active) {
        Log::Error("Physics: {} awake objects, {} found for the bounds update", expected, active);
        std::abort();
    }
#endif
    for (int i = 0; i < awake.size(); ++i)
        updateSingleAabb(awake[i]);
}

PhysicsWorld::Impl::Impl()
    : configuration(PoolSizes()), dispatcher(&configuration, this),
      world(&dispatcher, &broadphase, &solver, &configuration, this) {
    // A box landing flat on a triangle gets its whole contact patch at once, not a corner a step,
    // which would tip it over and let it sink.
    configuration.setConvexConvexMultipointIterations(3, 3);
    // A sphere touches anything convex in one point: the extra tries of the multipoint search (which
    // rotate one shape a little and test again) never add one there.
    boxSphere.m_swapped = true;
    dispatcher.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &sphereBox);
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &boxSphere);
    world.setGravity(ToBt(gravity));
    // Static objects only move when their transform does; they are updated one by one then.
    world.setForceUpdateAllAabbs(false);
    GrowPairCache();
    GrowIslandLists();
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&structureFilter);
    // Pairs that stopped overlapping are dropped every step, all of them: the library's default drops
    // a share of all pairs per step from a moving cursor, so when a ball's pair goes (and with it the
    // contact state it keeps) would depend on how many unrelated objects (debris) are about.
    broadphase.m_cupdates = 100;
    for (int layer = 0; layer < 32; ++layer)
        ignoredLayers[layer] = Layers::IgnoredBy(layer);
    bodies.reserve(256);
    colliders.reserve(1024);
    pending.reserve(256);
    pendingScratch.reserve(256);
    pulled.reserve(256);
    dirtyColliders.reserve(1024);
    dirtyScratch.reserve(1024);
}

void PhysicsWorld::Impl::GrowPairCache() {
    // The library's pair cache grows its list and lookup table whenever the most pairs at once
    // grows. Grown here to a busy room's size (pairs made between stand-in proxies and taken out
    // again), it stays that size in play. The table only finds pairs: their order in the list, and
    // so the game, does not depend on its size.
    constexpr int Pairs = 4096;
    std::vector<btBroadphaseProxy> standIns(Pairs + 1);
    for (int i = 0; i <= Pairs; ++i) {
        standIns[static_cast<size_t>(i)].m_uniqueId = i + 1;
        standIns[static_cast<size_t>(i)].m_collisionFilterGroup = -1;
        standIns[static_cast<size_t>(i)].m_collisionFilterMask = -1;
    }
    btOverlappingPairCache* cache = broadphase.getOverlappingPairCache();
    for (size_t i = 1; i < standIns.size(); ++i)
        cache->addOverlappingPair(&standIns[0], &standIns[i]);
    for (size_t i = 1; i < standIns.size(); ++i)
        cache->removeOverlappingPair(&standIns[0], &standIns[i], &dispatcher);
}

void PhysicsWorld::Impl::GrowIslandLists() {
    // The library keeps its lists of an island's bodies and contacts (in the island manager and the
    // solver's callback) to itself, and grows them when a bigger group of touching bodies than ever
    // before forms: in play, at a busy moment. One step of a row of stand-in balls, each touching the
    // next, grows them to a busy room's size at start; the stand-ins go again before anything else
    // joins. They carry no holder, so the rules leave them alone, and nothing of theirs stays.
    constexpr int Count = 128;
    btSphereShape ball(0.5f);
    std::vector<btRigidBody> standIns;
    standIns.reserve(Count);
    for (int i = 0; i < Count; ++i) {
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &ball, btVector3(1, 1, 1) * 0.1f);
        info.m_startWorldTransform.setOrigin(btVector3(0.9f * static_cast<float>(i), -1000, 0));
        standIns.emplace_back(info);
    }
    for (btRigidBody& b : standIns)
        world.addRigidBody(&b);
    // The lists are what is sized, not the answer: one pass of the solver is enough.
    const int iterations = world.getSolverInfo().m_numIterations;
    world.getSolverInfo().m_numIterations = 1;
    world.stepSimulation(stepLength, 0, stepLength);
    world.getSolverInfo().m_numIterations = iterations;
    for (int i = Count - 1; i >= 0; --i)
        world.removeRigidBody(&standIns[static_cast<size_t>(i)]);
}

PhysicsWorld::Impl::~Impl() {
    // Components normally leave first; any still here must not reach a dead world.
    for (int i = world.getNumCollisionObjects() - 1; i >= 0; --i)
        world.removeCollisionObject(world.getCollisionObjectArray()[i]);
    for (Rigidbody::Body* b : bodies) {
        b->world = nullptr;
        b->inWorld = false;
    }
    for (Collider::Body* c : colliders) {
        if (c->watching) c->owner->transform()->RemoveWatcher(c);
        c->watching = false;
        c->world = nullptr;
        c->inWorld = false;
    }
}

void PhysicsWorld::Impl::AddBody(Rigidbody::Body* b) {
    ++bodyEpoch;
    b->serial = nextSerial++;
    bodies.push_back(b);
    b->isNew = true;
    b->needsRebuild = true;
    structureDirty = true;
}

void PhysicsWorld::Impl::RemoveBody(Rigidbody::Body* b) {
    ++bodyEpoch;
    if (b->inWorld) TakeOut(b);
    // Its colliders stay where they are and become static scenery (or join a body further up).
    for (Collider::Body* c : b->triggers) {
        RemoveOwnObject(c);
        c->attached = nullptr;
        MakePending(c);
    }
    for (Collider::Body* c : b->solids) {
        c->attached = nullptr;
        MakePending(c);
    }
    b->triggers.clear();
    b->solids.clear();
    b->shaped = 0;
    if (b->compound)
        while (b->compound->getNumChildShapes() > 0)
            b->compound->removeChildShapeByIndex(b->compound->getNumChildShapes() - 1);
    b->rb->setCollisionShape(&b->empty);
    EraseValue(bodies, b);
    EraseValue(pulled, b);
    b->world = nullptr;
}

void PhysicsWorld::Impl::File(Collider::Body* c) {
    auto& list = byLayer[std::clamp(c->owner->gameObject()->Layer(), 0, 31)];
    c->filedLayer = static_cast<int>(&list - byLayer);
    c->filedIndex = list.size();
    list.push_back(c);
}

void PhysicsWorld::Impl::Unfile(Collider::Body* c) {
    if (c->filedLayer < 0) return;
    auto& list = byLayer[c->filedLayer];
    list[c->filedIndex] = list.back();
    list[c->filedIndex]->filedIndex = c->filedIndex;
    list.pop_back();
    c->filedLayer = -1;
}

void PhysicsWorld::Impl::AddCollider(Collider::Body* c) {
    colliders.push_back(c);
    File(c);
    c->owner->transform()->AddWatcher(c);
    c->watching = true;
    MakePending(c);
}

void PhysicsWorld::Impl::RemoveCollider(Collider::Body* c) {
    if (c->pending) {
        EraseValue(pending, c);
        c->pending = false;
    }
    if (c->queued) {
        EraseValue(dirtyColliders, c);
        c->queued = false;
    }
    if (c->watching) c->owner->transform()->RemoveWatcher(c);
    c->watching = false;
    Unplace(c);
    EraseValue(colliders, c);
    Unfile(c);
    c->world = nullptr;
}

void PhysicsWorld::Impl::MakePending(Collider::Body* c) {
    c->inWorld = false;
    if (!c->pending) {
        c->pending = true;
        pending.push_back(c);
    }
    structureDirty = true;
}

Rigidbody::Body* PhysicsWorld::Impl::NearestBody(const Collider& c) const {
    for (const Transform* t = c.transform(); t; t = t->Parent())
        for (auto& comp : t->Owner()->Components())
            if (auto* r = dynamic_cast<Rigidbody*>(comp.get()); r && r->body && r->body->world == this)
                return r->body.get();
    return nullptr;
}

Rigidbody::Body* PhysicsWorld::Impl::CachedNearestBody(Collider::Body* c) {
    uint64_t chain = 1469598103934665603ull;
    for (const Transform* t = c->owner->transform(); t; t = t->Parent())
        chain = (chain ^ reinterpret_cast<uintptr_t>(t)) * 1099511628211ull;
    if (c->nearestEpoch != bodyEpoch || c->nearestChain != chain) {
        c->nearestBody = NearestBody(*c->owner);
        c->nearestEpoch = bodyEpoch;
        c->nearestChain = chain;
    }
    return c->nearestBody;
}

namespace {
// Colliders under a newly enabled body that now belong to it.
void CollectAdoptees(const Transform& t, Rigidbody::Body* b, PhysicsWorld::Impl& w,
                     std::vector<Collider::Body*>& out) {
    for (auto& comp : t.Owner()->Components())
        if (auto* col = dynamic_cast<Collider*>(comp.get()); col && col->body && col->body->world == &w)
            if (!col->body->pending && col->body->attached != b && w.NearestBody(*col) == b)
                out.push_back(col->body.get());
    for (const Transform* child : t.Children())
        CollectAdoptees(*child, b, w, out);
}
} // namespace

void PhysicsWorld::Impl::Flush() {
    // Each round settles what the previous one changed; two are enough in practice.
    for (int round = 0; structureDirty && round < 8; ++round) {
        structureDirty = false;
        for (size_t i = 0; i < bodies.size(); ++i) {
            Rigidbody::Body* b = bodies[i];
            if (!b->isNew) continue;
            b->isNew = false;
            pendingScratch.clear();
            CollectAdoptees(b->owner->gameObject()->transform(), b, *this, pendingScratch);
            for (Collider::Body* c : pendingScratch) {
                Unplace(c);
                MakePending(c);
            }
        }
        pendingScratch.clear();
        pendingScratch.swap(pending);
        for (Collider::Body* c : pendingScratch) {
            c->pending = false;
            Place(c);
        }
        pendingScratch.clear();
        for (size_t i = 0; i < bodies.size(); ++i)
            if (bodies[i]->needsRebuild) Rebuild(bodies[i]);
    }
}

void PhysicsWorld::Impl::Place(Collider::Body* c) {
    const Transform& t = *c->owner->transform();
    c->seenVersion = t.Version();
    // Its first sync notes the layer, as every later one compares with it.
    c->Queue();
    Rigidbody::Body* b = CachedNearestBody(c);
    c->attached = b;
    // Fields may have changed while it waited.
    const auto now = Collider::Body::Read(*c->owner, c->kind);
    if (!Collider::Body::SameShape(now, c->applied) || t.LossyScale() != c->builtScale) c->shapeStale = true;
    c->applied = now;
    if (b && !c->applied.Trigger) {
        // Solid colliders become part of the body's shape when it is rebuilt.
        b->solids.push_back(c);
        b->needsRebuild = true;
        structureDirty = true;
        return;
    }
    if (c->shapeStale || c->meshAsBox || !c->shape) c->BuildShape(false);
    if (!c->shape) return;
    if (b) {
        c->rel = b->Pose().inverse() * c->FrameInWorld();
        b->triggers.push_back(c);
    }
    AddOwnObject(c);
}

void PhysicsWorld::Impl::Unplace(Collider::Body* c) {
    if (Rigidbody::Body* b = c->attached) {
        if (c->IsTrigger()) {
            RemoveOwnObject(c);
            EraseValue(b->triggers, c);
        } else {
            auto it = std::find(b->solids.begin(), b->solids.end(), c);
            if (it != b->solids.end()) {
                if (it - b->solids.begin() < b->shaped) --b->shaped;
                b->solids.erase(it);
            }
            // The body must not keep pointing at a shape that may be freed before its rebuild.
            if (c->shape) {
                if (b->compound) b->compound->removeChildShape(c->shape.get());
                if (b->rb->getCollisionShape() == c->shape.get()) {
                    if (b->inWorld) TakeOut(b);
                    b->rb->setCollisionShape(&b->empty);
                }
            }
            b->needsRebuild = true;
            structureDirty = true;
        }
        c->attached = nullptr;
    } else {
        RemoveOwnObject(c);
    }
    c->inWorld = false;
}

void PhysicsWorld::Impl::AddOwnObject(Collider::Body* c) {
    if (!c->object) c->object = std::make_unique<btCollisionObject>();
    btCollisionObject* o = c->object.get();
    Rigidbody::Body* b = c->attached;
    c->own.kind = c->applied.Trigger ? Holder::Kind::Trigger : Holder::Kind::Static;
    c->own.body = b;
    c->own.single = c;
    c->own.layerOwner = c->owner->gameObject();
    c->own.object = o;
    c->local = btTransform::getIdentity();
    o->setUserPointer(&c->own);
    o->setCollisionShape(c->shape.get());
    int flags = b ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (c->applied.Trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o->setCollisionFlags(flags);
    o->setFriction(c->applied.Friction);
    o->setRestitution(c->applied.Bounciness);
    btTransform where = b ? b->Pose() * c->rel : c->FrameInWorld();
    o->setWorldTransform(where);
    o->setInterpolationWorldTransform(where);
    world.addCollisionObject(o, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
    // Static objects rest; only moving things make the narrow phase look at a pair.
    o->forceActivationState(b && b->rb->isActive() ? ACTIVE_TAG : ISLAND_SLEEPING);
    c->inWorld = true;
    if (!b && !c->applied.Trigger) {
        btVector3 mn, mx;
        o->getCollisionShape()->getAabb(where, mn, mx);
        WakeBodiesIn(mn, mx, c->own.Layer());
    }
}

void PhysicsWorld::Impl::RemoveOwnObject(Collider::Body* c) {
    if (!c->object || !c->inWorld) return;
    btCollisionObject* o = c->object.get();
    btVector3 mn, mx;
    o->getCollisionShape()->getAabb(o->getWorldTransform(), mn, mx);
    world.removeCollisionObject(o);
    c->inWorld = false;
    // Whatever rested on it must notice that it is gone.
    if (c->own.kind == Holder::Kind::Static) WakeBodiesIn(mn, mx, c->own.Layer());
}

void PhysicsWorld::Impl::Rebuild(Rigidbody::Body* b) {
    btRigidBody* rb = b->rb.get();
    // What slept on it while it stood here, in case the new shape no longer reaches it.
    bool wasIn = b->inWorld;
    btVector3 oldMin, oldMax;
    if (wasIn) {
        rb->getAabb(oldMin, oldMax);
        world.removeRigidBody(rb);
        b->inWorld = false;
    }
    b->needsRebuild = false;
    b->applied = Rigidbody::Body::Read(*b->owner);
    const bool kinematic = b->applied.Kinematic;

    // Shapes: a moving body cannot carry a triangle mesh, so a mesh becomes its bounds box there.
    if (b->compound)
        while (b->compound->getNumChildShapes() > 0)
            b->compound->removeChildShapeByIndex(b->compound->getNumChildShapes() - 1);
    for (Collider::Body* c : b->solids) {
        bool asBox = !kinematic && c->kind == ShapeKind::Mesh;
        if (c->shapeStale || !c->shape || c->meshAsBox != asBox) c->BuildShape(asBox);
    }
    std::stable_partition(b->solids.begin(), b->solids.end(),
                          [](Collider::Body* c) { return c->shape != nullptr; });
    b->shaped = static_cast<int>(std::count_if(b->solids.begin(), b->solids.end(),
                                               [](Collider::Body* c) { return c->shape != nullptr; }));

    const btTransform pose = b->Pose();
    const btTransform poseInv = pose.inverse();
    for (Collider::Body* c : b->solids) {
        c->rel = poseInv * c->FrameInWorld();
        c->inWorld = c->shape != nullptr;
        c->seenVersion = c->owner->transform()->Version();
    }

    btCollisionShape* shape = &b->empty;
    btTransform principal = btTransform::getIdentity();
    btVector3 unitInertia(UnitInertiaWithoutShape, UnitInertiaWithoutShape, UnitInertiaWithoutShape);
    b->compoundHasMesh = false;
    if (b->shaped == 1) {
        // One collider: its own shape, so continuous detection (which needs a convex shape) works.
        Collider::Body* c = b->solids[0];
        shape = c->shape.get();
        principal = c->rel;
        c->local = btTransform::getIdentity();
        if (c->IsConvex()) c->shape->calculateLocalInertia(1, unitInertia);
    } else if (b->shaped > 1) {
        if (!b->compound) b->compound = std::make_unique<btCompoundShape>(true, b->shaped);
        for (int i = 0; i < b->shaped; ++i) {
            b->compound->addChildShape(b->solids[i]->rel, b->solids[i]->shape.get());
            if (!b->solids[i]->IsConvex()) b->compoundHasMesh = true;
        }
        if (!kinematic && !b->compoundHasMesh) {
            // Mass spread by volume; the body turns about the common centre of mass.
            std::vector<btScalar> masses(b->shaped);
            float total = 0;
            for (int i = 0; i < b->shaped; ++i)
                total += masses[i] = b->solids[i]->Volume();
            for (auto& m : masses)
                m = total > 0 ? m / total : 1.0f / b->shaped;
            b->compound->calculatePrincipalAxisTransform(masses.data(), principal, unitInertia);
            const btTransform inv = principal.inverse();
            for (int i = 0; i < b->shaped; ++i)
                b->compound->updateChildTransform(i, inv * b->solids[i]->rel, i == b->shaped - 1);
        }
        for (int i = 0; i < b->shaped; ++i)
            b->solids[i]->local = b->compound->getChildTransform(i);
        shape = b->compound.get();
    }
    b->principal = principal;
    b->principalInv = principal.inverse();
    b->unitInertia = unitInertia;
    rb->setCollisionShape(shape);
    ApplySettings(b);
    const btTransform frame = b->BodyFrame(pose);
    rb->setWorldTransform(frame);
    rb->setInterpolationWorldTransform(frame);
    world.addRigidBody(rb, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
    b->inWorld = true;
    b->seenVersion = b->owner->transform()->Version();
    rb->activate(true);
    if (wasIn) {
        // Whatever still overlaps the new bounds meets the body again and wakes by its contact;
        // only a shape that no longer covers its old bounds (shrunk, moved) can leave a body
        // asleep in the air. A target growing as it pops up covers them, and wakes no debris.
        btVector3 newMin, newMax;
        rb->getAabb(newMin, newMax);
        const bool covers = newMin.x() <= oldMin.x() && newMin.y() <= oldMin.y() &&
                            newMin.z() <= oldMin.z() && newMax.x() >= oldMax.x() &&
                            newMax.y() >= oldMax.y() && newMax.z() >= oldMax.z();
        if (!covers) WakeBodiesIn(oldMin, oldMax, b->holder.Layer());
    }
    for (Collider::Body* c : b->triggers)
        c->rel = poseInv * c->FrameInWorld();
    UpdateFollowers(b);
}

void PhysicsWorld::Impl::ApplySettings(Rigidbody::Body* b) {
    btRigidBody* rb = b->rb.get();
    const auto& s = b->applied;
    int flags = rb->getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (s.Kinematic) {
        rb->setMassProps(0, btVector3(0, 0, 0));
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    } else {
        rb->setMassProps(b->Mass(), b->unitInertia * b->Mass());
    }
    rb->setCollisionFlags(flags); // after setMassProps, which marks a massless body static
    rb->updateInertiaTensor();

    const bool gravityOn = s.UseGravity && !s.Kinematic;
    rb->setFlags(gravityOn ? rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY
                           : rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb->setGravity(gravityOn ? ToBt(gravity) : btVector3(0, 0, 0));
    rb->setDamping(DampingFor(s.Drag, stepLength), DampingFor(s.AngularDrag, stepLength));
    b->dampingStep = stepLength;

    float sweep = 0;
    if (s.Detection == CollisionDetection::Continuous && !s.Kinematic) {
        if (b->shaped == 1 && b->solids[0]->IsConvex()) {
            sweep = b->solids[0]->InscribedRadius();
        } else if (b->shaped > 1 && !b->warnedCcd) {
            b->warnedCcd = true;
            Log::Warning(
                "Rigidbody on '{}': continuous collision detection needs a single collider; it has {}",
                b->owner->gameObject()->Path(), b->shaped);
        }
    }
    // A step longer than the inscribed radius could skip over a thin wall: sweep a sphere then.
    rb->setCcdMotionThreshold(sweep);
    rb->setCcdSweptSphereRadius(sweep);

    const Collider::Body* material = b->shaped > 0 ? b->solids[0] : nullptr;
    rb->setFriction(material ? material->applied.Friction : DefaultFriction);
    rb->setRestitution(material ? material->applied.Bounciness : 0.0f);
    ApplyLayerSettings(b);
}

void PhysicsWorld::Impl::ApplyLayerSettings(Rigidbody::Body* b) {
    btRigidBody* rb = b->rb.get();
    if (b->holder.Layer() == Cosmetics::DebrisLayer) {
        // Pieces only have to come to rest convincingly; the game's slow rolls need the low bounds.
        rb->setSleepingThresholds(DebrisSleepLinear, DebrisSleepAngular);
        rb->setFlags(rb->getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
    } else {
        rb->setSleepingThresholds(SleepLinear, SleepAngular);
        rb->setFlags(rb->getFlags() | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
    }
}

void PhysicsWorld::Impl::Refresh(Rigidbody::Body* b) {
    if (structureDirty) Flush();
    if (!b->world) return;
    const auto now = Rigidbody::Body::Read(*b->owner);
    if (now == b->applied && !b->needsRebuild) return;
    if (now.Kinematic != b->applied.Kinematic || b->needsRebuild) {
        Rebuild(b);
        return;
    }
    const bool wake = now.UseGravity != b->applied.UseGravity;
    b->applied = now;
    ApplySettings(b);
    if (wake) b->rb->activate(true);
}

void PhysicsWorld::Impl::UpdateFollowers(Rigidbody::Body* b) {
    if (b->triggers.empty()) return;
    const btTransform pose = b->PoseOf(b->rb->getWorldTransform());
    const int state = b->rb->isActive() ? ACTIVE_TAG : ISLAND_SLEEPING;
    for (Collider::Body* c : b->triggers) {
        if (!c->inWorld) continue;
        btCollisionObject* o = c->object.get();
        const btTransform where = pose * c->rel;
        o->setWorldTransform(where);
        o->setInterpolationWorldTransform(where);
        o->forceActivationState(state);
        world.updateSingleAabb(o);
        c->seenVersion = c->owner->transform()->Version();
    }
}

void PhysicsWorld::Impl::WakeBodiesIn(const btVector3& min, const btVector3& max, int layer) {
    WakeCallback wake;
    wake.world = this;
    wake.layer = layer;
    broadphase.aabbTest(min, max, wake);
}

void PhysicsWorld::Impl::SetGravity(const Vec3& g) {
    gravity = g;
    world.setGravity(ToBt(g));
    // The library only tells awake bodies; sleeping ones would keep the old pull and never fall.
    for (Rigidbody::Body* b : bodies) {
        if (!b->inWorld || b->Kinematic()) continue;
        if (b->applied.UseGravity) b->rb->setGravity(ToBt(g));
        b->rb->activate(true);
    }
}

// ---- the step ----

void PhysicsWorld::Impl::TakeOut(Rigidbody::Body* b) {
    btVector3 mn, mx;
    b->rb->getAabb(mn, mx);
    world.removeRigidBody(b->rb.get());
    b->inWorld = false;
    WakeBodiesIn(mn, mx, b->holder.Layer());
}

void PhysicsWorld::Impl::MoveKinematic(Rigidbody::Body* b, const btTransform& frame) {
    btRigidBody* rb = b->rb.get();
    btVector3 mn0, mx0, mn1, mx1;
    rb->getAabb(mn0, mx0);
    rb->setWorldTransform(frame);
    world.updateSingleAabb(rb);
    rb->getAabb(mn1, mx1);
    mn0.setMin(mn1);
    mx0.setMax(mx1);
    WakeBodiesIn(mn0, mx0, b->holder.Layer());
}

void PhysicsWorld::Impl::Teleport(Rigidbody::Body* b, const btTransform& pose) {
    btRigidBody* rb = b->rb.get();
    const btTransform frame = b->BodyFrame(pose);
    if (b->Kinematic() && b->inWorld) {
        // Nothing else wakes what rested on or against it once it has left.
        MoveKinematic(b, frame);
    } else {
        rb->setWorldTransform(frame);
        if (b->inWorld) world.updateSingleAabb(rb);
    }
    rb->setInterpolationWorldTransform(frame); // a jump, not a motion: no velocity from it
    rb->activate(true);
    UpdateFollowers(b);
}

void PhysicsWorld::Impl::SyncBody(Rigidbody::Body* b) {
    Refresh(b);
    if (!b->inWorld) return;
    btRigidBody* rb = b->rb.get();
    if (b->dampingStep != stepLength) {
        rb->setDamping(DampingFor(b->applied.Drag, stepLength),
                       DampingFor(b->applied.AngularDrag, stepLength));
        b->dampingStep = stepLength;
    }
    if (const int layer = b->holder.Layer(); layer != b->seenLayer) {
        if (b->seenLayer >= 0) {
            rb->activate(true);
            ApplyLayerSettings(b);
        }
        b->seenLayer = layer;
    }
    const Transform& t = b->owner->gameObject()->transform();
    if (b->movePosition || b->moveRotation) {
        btTransform pose = b->PoseOf(rb->getWorldTransform());
        if (t.Version() != b->seenVersion) pose = b->Pose();
        if (b->movePosition) pose.setOrigin(ToBt(b->targetPosition));
        if (b->moveRotation) pose.setRotation(ToBt(glm::normalize(b->targetRotation)));
        b->movePosition = b->moveRotation = false;
        b->moved = true;
        if (b->Kinematic()) {
            // The step derives the body's velocity from the move, so it pushes what it meets.
            // Its bounds move now, as the step's collision tests take them as they are.
            MoveKinematic(b, b->BodyFrame(pose));
            rb->activate(true);
        } else {
            Teleport(b, pose);
        }
        b->seenVersion = t.Version();
    } else if (t.Version() != b->seenVersion) {
        Teleport(b, b->Pose());
        b->seenVersion = t.Version();
    }
}

void PhysicsWorld::Impl::SyncCollider(Collider::Body* c) {
    if (c->pending) return;
    const auto now = Collider::Body::Read(*c->owner, c->kind);
    const Transform& t = *c->owner->transform();
    if (!(now == c->applied)) {
        if (now.Trigger != c->applied.Trigger || !Collider::Body::SameShape(now, c->applied)) {
            c->shapeStale = true;
            Unplace(c);
            MakePending(c);
            return;
        }
        // Only the material changed.
        c->applied.Friction = now.Friction;
        c->applied.Bounciness = now.Bounciness;
        if (c->IsSolidOfBody()) {
            if (c->attached->shaped > 0 && c->attached->solids[0] == c) {
                c->attached->rb->setFriction(now.Friction);
                c->attached->rb->setRestitution(now.Bounciness);
            }
        } else if (c->object) {
            c->object->setFriction(now.Friction);
            c->object->setRestitution(now.Bounciness);
        }
    }
    if (const int layer = c->owner->gameObject()->Layer(); layer != c->seenLayer) {
        if (c->seenLayer >= 0 && c->inWorld && c->object) {
            btVector3 mn, mx;
            c->object->getCollisionShape()->getAabb(c->object->getWorldTransform(), mn, mx);
            WakeBodiesIn(mn, mx);
        }
        c->seenLayer = layer;
    }
    if (t.Version() == c->seenVersion) return;
    c->seenVersion = t.Version();
    // Moved by someone else: maybe to another parent, maybe to another size.
    const Vec3 scale = t.LossyScale();
    if (CachedNearestBody(c) != c->attached ||
        glm::any(glm::notEqual(glm::abs(scale), glm::abs(c->builtScale))) ||
        (c->kind == ShapeKind::Mesh && !c->meshAsBox && scale != c->builtScale)) {
        c->shapeStale = true;
        Unplace(c);
        MakePending(c);
        return;
    }
    if (!c->inWorld) return;
    if (Rigidbody::Body* b = c->attached) {
        const btTransform rel = b->Pose().inverse() * c->FrameInWorld();
        if (SamePose(rel, c->rel)) return;
        if (c->IsTrigger()) {
            c->rel = rel;
            UpdateFollowers(b);
        } else {
            b->needsRebuild = true;
            structureDirty = true;
        }
        return;
    }
    btCollisionObject* o = c->object.get();
    const btTransform where = c->FrameInWorld();
    if (SamePose(where, o->getWorldTransform())) return;
    btVector3 mn0, mx0, mn1, mx1;
    o->getCollisionShape()->getAabb(o->getWorldTransform(), mn0, mx0);
    o->setWorldTransform(where);
    o->setInterpolationWorldTransform(where);
    world.updateSingleAabb(o);
    if (c->own.kind == Holder::Kind::Static) {
        // Bodies resting on or against it should react to the move.
        o->getCollisionShape()->getAabb(where, mn1, mx1);
        mn0.setMin(mn1);
        mx0.setMax(mx1);
        WakeBodiesIn(mn0, mx0, c->own.Layer());
    }
}

void PhysicsWorld::Impl::PushIn() {
    Flush();
    for (size_t i = 0; i < bodies.size(); ++i)
        SyncBody(bodies[i]);
    // Moves and layer changes came in through the watchers; fields are plain data the game may write
    // at any time, so only they are compared here.
    for (Collider::Body* c : colliders)
        if (!c->queued && !c->pending && c->FieldsChanged()) c->Queue();
    // In enable order (serials grow with it), as a walk over all colliders would meet them: the order
    // in which they are placed again and their bounds updated shapes the broad phase.
    dirtyScratch.swap(dirtyColliders);
    std::sort(dirtyScratch.begin(), dirtyScratch.end(),
              [](const Collider::Body* a, const Collider::Body* b) { return a->serial < b->serial; });
    for (Collider::Body* c : dirtyScratch) {
        c->queued = false;
        SyncCollider(c);
    }
    dirtyScratch.clear();
    Flush();
}

void PhysicsWorld::Impl::PullOut() {
    pulled.clear();
    for (Rigidbody::Body* b : bodies) {
        if (!b->inWorld) continue;
        btRigidBody* rb = b->rb.get();
        const bool write = b->Kinematic() ? b->moved : (b->activeBefore || rb->isActive());
        b->moved = false;
        if (!write) continue;
        const btTransform pose = b->PoseOf(rb->getWorldTransform());
        writingPose = b; // its own colliders need no sync for it (see Collider::Body::TransformChanged)
        b->owner->gameObject()->transform().SetPose(ToVec(pose.getOrigin()), ToQuat(pose.getRotation()));
        pulled.push_back(b);
    }
    writingPose = nullptr;
    // Writing a pose bumps the versions below it; those are ours, not moves by the game.
    for (Rigidbody::Body* b : pulled) {
        b->seenVersion = b->owner->gameObject()->transform().Version();
        for (Collider::Body* c : b->solids)
            c->seenVersion = c->owner->transform()->Version();
        UpdateFollowers(b);
    }
}

void PhysicsWorld::Impl::ClampSpin(Rigidbody::Body* b) {
    btRigidBody* rb = b->rb.get();
    const btScalar limit = std::max(0.0f, b->owner->MaxAngularVelocity);
    const btVector3 w = rb->getAngularVelocity();
    if (w.length2() > limit * limit) rb->setAngularVelocity(w.normalized() * limit);
}

void PhysicsWorld::Impl::Step(float dt) {
    if (dt <= 0) return;
    stepLength = dt;
    PushIn();
    for (Rigidbody::Body* b : bodies) {
        if (!b->inWorld) continue;
        btRigidBody* rb = b->rb.get();
        if (!b->angularAcceleration.isZero()) {
            if (!b->Kinematic())
                rb->setAngularVelocity(rb->getAngularVelocity() + b->angularAcceleration * dt);
            b->angularAcceleration.setZero();
        }
        ClampSpin(b);
        b->velocityBefore = rb->getLinearVelocity();
        b->activeBefore = rb->isActive();
    }
    // Our loop already fixes the step: exactly one internal step of exactly dt.
    broadphase.m_needcleanup = true; // every step, not only when other objects happened to move
    inStep = true;
    world.stepSimulation(dt, 0, dt);
    inStep = false;
    for (Rigidbody::Body* b : bodies)
        if (b->inWorld && !b->Kinematic()) ClampSpin(b);
    PullOut();
    // Bounds as the bodies stand now, so queries before the next step see them where they are; the
    // only bounds update of the step (see SteppedWorld::updateAabbs).
    world.updateAabbs();
    contacts.Collect(dispatcher);
    contacts.Dispatch();
}

// ---- the public face ----

PhysicsWorld::PhysicsWorld() {
    ConfigureLibrary();
    impl = std::make_unique<Impl>();
}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Step(float dt) {
    impl->Step(dt);
}

int PhysicsWorld::BodyCount() const {
    return static_cast<int>(
        std::count_if(impl->bodies.begin(), impl->bodies.end(), [](auto* b) { return b->inWorld; }));
}

int PhysicsWorld::ColliderCount() const {
    return static_cast<int>(
        std::count_if(impl->colliders.begin(), impl->colliders.end(), [](auto* c) { return c->inWorld; }));
}

void PhysicsWorld::ReserveColliders(int n) {
    // What a collider joining the world makes in the library: a broad-phase proxy, two tree
    // nodes (its leaf and an inner node), a collision object of its own when it has no body, and
    // its shape. Made and freed at once, the blocks wait in the block cache for the real ones.
    if (n <= 0) return;
    impl->colliders.reserve(impl->colliders.capacity() + static_cast<size_t>(n));
    const size_t sizes[] = {sizeof(btDbvtProxy),       sizeof(btDbvtNode),    sizeof(btDbvtNode),
                            sizeof(btCollisionObject), sizeof(btSphereShape), sizeof(btBoxShape)};
    std::vector<void*> blocks;
    blocks.reserve(static_cast<size_t>(n) * std::size(sizes));
    for (int i = 0; i < n; ++i)
        for (size_t size : sizes)
            blocks.push_back(btAlignedAlloc(size, 16));
    for (void* b : blocks)
        btAlignedFree(b);
}

PhysicsWorld::Impl& CurrentWorld() {
    PhysicsWorld::Impl& w = Engine::Current().Physics().GetImpl();
    w.Flush();
    return w;
}
