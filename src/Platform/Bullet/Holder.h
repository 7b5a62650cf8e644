#pragma once
// One collision object of the simulation and what it stands for: a rigid body (carrying every solid
// collider attached to it), a static collider, or a trigger collider (static or following a body).
#include "Platform/Physics.h"

#include <cstdint>

class btCollisionObject;
class btVector3;

struct Holder {
    enum class Kind : uint8_t { Body, Static, Trigger };
    Kind kind = Kind::Static;
    Rigidbody::Body* body = nullptr;  // the body this object is, or the body a trigger follows
    Collider::Body* single = nullptr; // the collider of a static or trigger object
    GameObject* layerOwner = nullptr; // whose layer decides what this object touches
    btCollisionObject* object = nullptr;

    int Layer() const;
    bool IsDynamicBody() const; // a body moved by the simulation (not kinematic)
    bool DetectsCollisions() const;
    // The collider a contact point belongs to: child `index` of a compound, or the one nearest the point.
    Collider::Body* ColliderAt(int index, const btVector3& worldPoint) const;
};
