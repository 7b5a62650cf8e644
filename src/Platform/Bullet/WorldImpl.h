#pragma once
// The simulation behind PhysicsWorld: the Bullet world, the bodies and colliders registered with it,
// the layer matrix, and the rules deciding which pairs of objects interact.
#include "Platform/Bullet/ColliderBody.h"
#include "Platform/Bullet/ContactReporter.h"
#include "Platform/Bullet/RigidbodyBody.h"

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <vector>

inline Holder* HolderOf(const btCollisionObject* o) {
    return static_cast<Holder*>(o->getUserPointer());
}

// Every narrow-phase test, including the sweep of continuous collision detection, asks here.
class RuleDispatcher : public btCollisionDispatcher {
public:
    RuleDispatcher(btCollisionConfiguration* configuration, PhysicsWorld::Impl* world);
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;
    // Drops the contact state of a pair that the rules no longer allow, then runs the usual test.
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                             const btDispatcherInfo& info);
    PhysicsWorld::Impl* world;
};

// Keeps pairs that can never interact (two static objects, a body and its own trigger) out of the pair cache.
struct StructureFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
};

// Solves each group of contacts in an order of their own (by the serials of the two objects), not in
// the order the library happens to keep them: that order shifts when unrelated objects come and go
// (debris), and the order of a body's contacts changes how it bounces, which would let decoration
// change the game.
// Debris (bodies on the debris layer and their contacts, which never involve a game body) is solved
// apart, with fewer iterations: loose pieces are most of the awake bodies after a break, and nobody
// sees whether a resting shard is solved exactly.
class OrderedSolver : public btSequentialImpulseConstraintSolver {
public:
    OrderedSolver();
    btScalar solveGroup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                        int numManifolds, btTypedConstraint** constraints, int numConstraints,
                        const btContactSolverInfo& info, btIDebugDraw* debugDrawer,
                        btDispatcher* dispatcher) override;

private:
    struct Keyed;
    void SortManifolds(btPersistentManifold** manifolds, int count);
    std::vector<Keyed> keyed; // reused, so sorting allocates nothing
};

// Joins bodies into islands (which wake and sleep together) by their overlapping bounds, as the
// library does, but only where the rules let the two touch: a ball passing through loose debris must
// not be kept awake, or woken, by it, or decoration would change the game.
class RuleIslands : public btSimulationIslandManager {
public:
    explicit RuleIslands(PhysicsWorld::Impl* world) : world(world) {
        getUnionFind().allocate(1024); // room for a busy room's bodies, so joining them never grows it
    }
    void updateActivationState(btCollisionWorld* colWorld, btDispatcher* dispatcher) override;

private:
    PhysicsWorld::Impl* world;
};

// Updates the bounds of awake objects only, found from the awake bodies and the triggers that follow
// them (scenery and free triggers always rest, see AddOwnObject) instead of a walk over every object.
// They are taken in the library's own order, so the broad phase sees the same sequence of updates.
// Once a step, after it: the library's own call inside the step is answered by that one.
class SteppedWorld : public btDiscreteDynamicsWorld {
public:
    SteppedWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                 btCollisionConfiguration* configuration, PhysicsWorld::Impl* world);
    void updateAabbs() override;

private:
    PhysicsWorld::Impl* impl;
    btAlignedObjectArray<btCollisionObject*> awake;
};

struct PhysicsWorld::Impl {
    Impl();
    ~Impl();
    void GrowPairCache();
    void GrowIslandLists();

    btDefaultCollisionConfiguration configuration;
    // A ball against a box (a target, a wall, a crate) is answered exactly by the closest point on
    // the box, in either order of the pair; the general convex test with its extra tries per pair
    // (see the constructor) is what that pair otherwise costs.
    btSphereBoxCollisionAlgorithm::CreateFunc sphereBox, boxSphere;
    RuleDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    OrderedSolver solver;
    SteppedWorld world;
    StructureFilter structureFilter;
    ContactReporter contacts;

    std::vector<Rigidbody::Body*> bodies;   // enabled, in enable order
    std::vector<Collider::Body*> colliders; // enabled, in enable order
    // The enabled colliders by the layer of their object, kept as layers change: a query for a few
    // layers (a flying ball's path looking for targets) tests these instead of walking the broad
    // phase's trees, which hold every ball, piece and wall.
    std::vector<Collider::Body*> byLayer[32];
    void File(Collider::Body* c); // under its object's layer now
    void Unfile(Collider::Body* c);
    std::vector<Collider::Body*> pending; // colliders to place at the next flush
    std::vector<Collider::Body*> pendingScratch;
    std::vector<Rigidbody::Body*> pulled; // bodies whose pose was written back this step
    bool inStep = false; // inside the library's step, which asks for bounds that are current already
    Rigidbody::Body* writingPose = nullptr; // the body whose simulated pose PullOut is writing
    // Colliders to sync at the next push: moved, relayered or just placed (see Collider::Body::Queue),
    // or with changed fields.
    std::vector<Collider::Body*> dirtyColliders;
    std::vector<Collider::Body*> dirtyScratch;
    bool structureDirty = false;
    uint32_t nextSerial = 1;
    uint64_t bodyEpoch = 1;          // bumped whenever a body joins or leaves
    uint32_t ignoredLayers[32] = {}; // bit b of entry a: layers a and b pass through each other
    Vec3 gravity{0, -9.81f, 0};
    float stepLength = 0.02f;

    // --- registration (component enable / disable) ---
    void AddBody(Rigidbody::Body* b);
    void RemoveBody(Rigidbody::Body* b);
    void AddCollider(Collider::Body* c);
    void RemoveCollider(Collider::Body* c);

    // --- structure ---
    // Places waiting colliders and rebuilds changed bodies; queries and steps call it first.
    void Flush();
    Rigidbody::Body* NearestBody(const Collider& c) const;
    // NearestBody, remembered per collider until its chain of parents or the set of bodies changes:
    // moving colliders ask every step and placed ones at every placement (targets popping up are
    // placed again while they grow), and the walk looks at every component above them.
    Rigidbody::Body* CachedNearestBody(Collider::Body* c);
    void Place(Collider::Body* c);
    void Unplace(Collider::Body* c); // out of its body or its own object; the shape stays
    void MakePending(Collider::Body* c);
    void Rebuild(Rigidbody::Body* b);
    void ApplySettings(Rigidbody::Body* b);      // mass, flags, gravity, damping, CCD, material
    void ApplyLayerSettings(Rigidbody::Body* b); // sleeping and spin, which debris has cheaper
    // Notices changed fields of the component (called before every step and every call on the body).
    void Refresh(Rigidbody::Body* b);
    void UpdateFollowers(Rigidbody::Body* b);
    void AddOwnObject(Collider::Body* c);
    void RemoveOwnObject(Collider::Body* c);

    // --- the step ---
    void Step(float dt);
    static void ClampSpin(Rigidbody::Body* b);
    void PushIn();  // moved transforms and changed fields into the simulation
    void PullOut(); // simulated poses back into the transforms
    void SyncCollider(Collider::Body* c);
    void SyncBody(Rigidbody::Body* b);
    void Teleport(Rigidbody::Body* b, const btTransform& pose);
    // Out of the simulation (removed or rebuilt); what it held up or pressed against is woken.
    void TakeOut(Rigidbody::Body* b);
    // A kinematic body to a new frame, with its bounds, waking what rested on or against it at
    // either place (once it has left, no contact is left to wake them).
    void MoveKinematic(Rigidbody::Body* b, const btTransform& frame);

    // --- rules ---
    bool StructurallyAllowed(const Holder& a, const Holder& b) const;
    bool Allowed(const Holder& a, const Holder& b) const;
    bool LayersCollide(int a, int b) const { return !(ignoredLayers[a] & (1u << b)); }
    // layer >= 0: only the bodies that layer touches.
    void WakeBodiesIn(const btVector3& min, const btVector3& max, int layer = -1);
    void SetGravity(const Vec3& g);
};

// The running engine's simulation, with waiting structure changes applied.
PhysicsWorld::Impl& CurrentWorld();
