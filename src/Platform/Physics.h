#pragma once
// Rigid-body physics as the game sees it: bodies and colliders are components, queries are static
// calls on the running engine's world. Nothing here names the simulation library; that lives in
// Platform/Bullet/ only.
#include "Platform/Component.h"
#include "Platform/Fields.h"
#include "Platform/Math.h"

#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

class Collider;
class Rigidbody;
class Mesh;

constexpr int AllLayers = ~0;
constexpr float Infinity = std::numeric_limits<float>::infinity();

struct RaycastHit {
    Vec3 Point{0, 0, 0};
    Vec3 Normal{0, 0, 0};
    float Distance = 0;
    Collider* HitCollider = nullptr;
    Rigidbody* HitRigidbody = nullptr; // the body the collider belongs to, if any
    GameObject* HitObject() const;
    Transform* HitTransform() const;
};

struct ContactPoint {
    Vec3 Point{0, 0, 0};
    Vec3 Normal{0, 0, 0}; // pointing from the other collider towards this one
    float Separation = 0;
};

// Given to OnCollisionEnter of the components of both objects; "other" is the object not receiving it.
// The span is only valid during the call.
struct Collision {
    Collider* ThisCollider = nullptr;
    Collider* OtherCollider = nullptr;
    Rigidbody* OtherRigidbody = nullptr;
    GameObject* OtherObject = nullptr; // the other body's object, else the other collider's
    Vec3 RelativeVelocity{0, 0, 0};    // this side's velocity minus the other's, before the step
    std::span<const ContactPoint> Contacts;
};

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };
enum class CollisionDetection { Discrete, Continuous };

// Base of the collider shapes. A collider belongs to the nearest enabled Rigidbody on its object or
// above it (the body's shape is then made of all its colliders, placed by their pose under it);
// without one it is static scenery that follows its transform. The transform's world scale sizes the
// shape. What a body touches is decided by the layer of the body's object; queries use each
// collider's own layer. Contact reports go to the components of the body's object and, when the
// collider sits on another object, of that object too.
class Collider : public Component {
public:
    bool IsTrigger = false;
    Vec3 Center{0, 0, 0};
    float Bounciness = 0.0f;
    float Friction = 0.6f;

    Rigidbody* AttachedRigidbody() const;
    // World-space axis-aligned bounds.
    void GetBounds(Vec3& min, Vec3& max) const;

    void OnEnable() override;
    void OnPrewarm() override; // its body waits made, as after a first use
    void OnDisable() override;
    // Everything else lives in the simulation's side, made anew when the collider is switched on.
    bool Reusable() const override { return true; }
    static void Fields(FieldList<Collider>& f);

    // The simulation's private state for this collider, and the same kept while it is disabled, so
    // that a pooled object coming back allocates nothing.
    struct Body;
    std::unique_ptr<Body> body;
    std::unique_ptr<Body> parked;
    Collider();
    ~Collider() override;
};

class BoxCollider : public Collider {
public:
    Vec3 Size{1, 1, 1};
    static void Fields(FieldList<BoxCollider>& f);
};

class SphereCollider : public Collider {
public:
    float Radius = 0.5f;
    static void Fields(FieldList<SphereCollider>& f);
};

// A triangle mesh collider; static or kinematic only (a moving body uses its bounds as a box).
// Ray casts hit the front faces only.
class MeshCollider : public Collider {
public:
    std::shared_ptr<const Mesh> SharedMesh;
    std::string MeshName; // the primitive's name when set from a scene file, written back as "Mesh"
    void SetMesh(std::shared_ptr<const Mesh> mesh);  // rebuilds the shape
    bool Reusable() const override { return false; } // SetMesh may have changed it
    static void Fields(FieldList<MeshCollider>& f);
};

// Field changes take effect at the next physics step or the next call on the body, whichever comes
// first; the setters apply at once.
class Rigidbody : public Component {
public:
    float Mass = 1.0f;
    float Drag = 0.0f; // each step the velocity is scaled by 1 - Drag * dt (0 = none)
    float AngularDrag = 0.05f;
    // Spin is capped at this many radians per second, as engines usually do: an angular impulse on a
    // light, small ball would otherwise spin it thousands of turns a second and the floor contact
    // would throw it off its path.
    float MaxAngularVelocity = 7.0f;
    bool UseGravity = true;
    bool IsKinematic = false;
    CollisionDetection Detection = CollisionDetection::Discrete;
    bool DetectCollisions = true; // off: touches nothing and reports nothing; ray casts still see it
    // Bodies sharing a group other than 0 pass through each other (the pieces of one broken target,
    // which start packed together).
    int PassThroughGroup = 0;

    Vec3 Velocity() const;
    void SetVelocity(const Vec3& v);
    Vec3 AngularVelocity() const; // radians per second
    void SetAngularVelocity(const Vec3& w);
    // Force and Acceleration act during the next step and are then used up; Impulse and
    // VelocityChange change the velocity at once. All wake the body; a kinematic body ignores them.
    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vec3& force, const Vec3& position, ForceMode mode = ForceMode::Force);
    void SetKinematic(bool kinematic);
    void SetDrag(float drag);
    void SetUseGravity(bool use);
    void SetDetection(CollisionDetection mode);
    void SetDetectCollisions(bool on);
    void MovePosition(const Vec3& p); // kinematic move for the next step
    void MoveRotation(const Quat& q);
    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    void OnEnable() override;
    void OnPrewarm() override; // its body waits made, as after a first use
    void OnDisable() override;
    // Velocities, sleep and forces live in the simulation's side, made anew when switched on.
    bool Reusable() const override { return true; }
    static void Fields(FieldList<Rigidbody>& f);

    struct Body;
    std::unique_ptr<Body> body;
    std::unique_ptr<Body> parked; // kept while disabled, as for colliders
    Rigidbody();
    ~Rigidbody() override;
};

// The world of the running engine. Static calls act on Engine::Current(). Queries see colliders
// added or removed at once, and moved transforms as of the last physics step (see SyncTransforms).
// A ray starting inside a sphere or box does not hit it.
class Physics {
public:
    // Nearest hit along the ray, or false. Triggers are skipped unless asked for.
    static bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                        float maxDistance = Infinity, int layerMask = AllLayers, bool hitTriggers = false);
    // Every hit along the ray into the caller's buffer, nearest first; returns how many were written.
    // Allocates nothing.
    static int RaycastNonAlloc(const Vec3& origin, const Vec3& direction, std::span<RaycastHit> results,
                               float maxDistance = Infinity, int layerMask = AllLayers,
                               bool hitTriggers = false);
    // Colliders whose shape touches the sphere, into the caller's buffer, nearest first (by the
    // shape's centre; a full buffer keeps the nearest); returns how many. The order never depends
    // on what else is in the world, so debris about cannot change which target a query finds first.
    static int OverlapSphereNonAlloc(const Vec3& center, float radius, std::span<Collider*> results,
                                     int layerMask = AllLayers, bool hitTriggers = true);
    // All of them, in the same order.
    static std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, int layerMask = AllLayers,
                                                bool hitTriggers = true);
    static Vec3 Gravity();
    static void SetGravity(const Vec3& g); // wakes every sleeping body
    // Queries see poses as of the last physics step; this pushes moved transforms in now.
    static void SyncTransforms();
    // Layers a and b pass through each other when ignored.
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
    static bool GetIgnoreLayerCollision(int a, int b);
};

// The engine's simulation: one per engine.
class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // One fixed step: push moved transforms in, simulate, pull body poses out, call contact hooks.
    void Step(float dt);
    int BodyCount() const;     // rigid bodies in the simulation
    int ColliderCount() const; // colliders in the simulation
    // Makes room ahead for n more colliders joining the world (copies made to wait in a pool), so
    // that adding them later takes no new memory.
    void ReserveColliders(int n);

    struct Impl;
    Impl& GetImpl() { return *impl; }

private:
    std::unique_ptr<Impl> impl;
};
