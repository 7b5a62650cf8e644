#pragma once
// What the simulation keeps for one enabled Rigidbody: the body, its shape (the one solid collider
// directly, a compound of several, or nothing), the centre-of-mass frame, and the settings applied.
#include "Platform/Bullet/Holder.h"

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

struct Rigidbody::Body {
    struct Settings {
        float Mass = 1;
        float Drag = 0;
        float AngularDrag = 0;
        bool UseGravity = true;
        bool Kinematic = false;
        CollisionDetection Detection = CollisionDetection::Discrete;
        bool operator==(const Settings&) const = default;
    };

    Body(Rigidbody* owner, PhysicsWorld::Impl* world);
    ~Body();
    void Revive(PhysicsWorld::Impl* world); // a new life after the component was disabled

    Rigidbody* owner;
    PhysicsWorld::Impl* world;
    uint32_t serial = 0; // from the world's counter, at every enable
    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCompoundShape> compound;
    btEmptyShape empty;
    Holder holder;
    std::vector<Collider::Body*> solids; // in compound child order; the first `shaped` have a shape
    int shaped = 0;
    std::vector<Collider::Body*> triggers; // following this body
    bool compoundHasMesh = false;

    // The body's frame (centre of mass) relative to the transform's pose.
    btTransform principal = btTransform::getIdentity();
    btTransform principalInv = btTransform::getIdentity();
    btVector3 unitInertia{1, 1, 1}; // for a mass of 1
    bool warnedCcd = false;

    bool inWorld = false;
    bool needsRebuild = true;
    bool isNew = true; // colliders below it still have to be adopted
    Settings applied;
    float dampingStep = 0; // the step length the damping was worked out for
    bool activeBefore = false;
    unsigned seenVersion = 0;
    int seenLayer = -1; // a body asleep must wake when its layer changes what it touches

    // MovePosition / MoveRotation waiting for the next step.
    bool movePosition = false, moveRotation = false;
    Vec3 targetPosition{0, 0, 0};
    Quat targetRotation{1, 0, 0, 0};
    bool moved = false; // a move was applied this step; the transform follows after it

    btVector3 angularAcceleration{0, 0, 0}; // AddTorque(Acceleration) until the next step
    btVector3 velocityBefore{0, 0, 0};      // before the step, for the contacts' relative velocity

    static Settings Read(const Rigidbody& r);
    bool Kinematic() const { return applied.Kinematic; }
    btTransform Pose() const; // the transform's world position and rotation
    // The body's frame from the transform's pose, and back.
    btTransform BodyFrame(const btTransform& pose) const { return pose * principal; }
    btTransform PoseOf(const btTransform& bodyFrame) const { return bodyFrame * principalInv; }
    float Mass() const;
};
