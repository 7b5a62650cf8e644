#pragma once
// What the simulation keeps for one enabled collider: its shape (sized by the transform's world
// scale), where it lives (inside a body, or as its own static or trigger object), and the settings
// the shape was built from, so changes to the component's fields are noticed each step. It watches
// its transform, so moves and layer changes put it on the world's list of colliders to look at.
#include "Platform/Bullet/Holder.h"
#include "Platform/Mesh.h"

#include <btBulletCollisionCommon.h>

#include <memory>
#include <vector>

enum class ShapeKind : uint8_t { Sphere, Box, Mesh };

struct Collider::Body final : TransformWatcher {
    // The component's fields that decide the shape and the material.
    struct Settings {
        bool Trigger = false;
        Vec3 Center{0, 0, 0};
        float Friction = 0;
        float Bounciness = 0;
        Vec3 Dimensions{0, 0, 0}; // box size, or sphere radius in x
        const Mesh* MeshData = nullptr;
        uint32_t MeshVersion = 0;
        bool operator==(const Settings&) const = default;
    };

    Body(Collider* owner, PhysicsWorld::Impl* world, uint32_t serial);
    ~Body();
    // A new life after the component was disabled: as if just built, but keeping the shape (rebuilt
    // at placement only if the fields or the scale changed) and the memory of its lists.
    void Revive(PhysicsWorld::Impl* world, uint32_t serial);
    void TransformChanged() override;
    void LayerChanged() override;
    void Queue(); // onto the world's list for the next sync

    Collider* owner;
    PhysicsWorld::Impl* world;
    uint32_t serial; // new for every enable, so contacts of an earlier life never match
    ShapeKind kind;

    // --- the shape as built ---
    std::unique_ptr<btCollisionShape> shape; // null when there is nothing to collide with (no mesh)
    bool shapeStale = true;                  // the fields or the scale changed since it was built
    bool meshAsBox = false;                  // a moving body carries a mesh as its bounds box
    float radius = 0;                        // sphere, scaled
    btVector3 halfExtents{0, 0, 0};          // box (or mesh bounds box), scaled
    Vec3 frameOffset{0, 0, 0};               // shape centre in the collider's frame, unscaled
    Vec3 builtScale{1, 1, 1};
    std::vector<btScalar> meshVertices;
    std::vector<int> meshIndices;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;

    // --- where it lives ---
    Rigidbody::Body* attached = nullptr; // the body it belongs to, if any
    Holder own;                          // its own object when static or a trigger
    std::unique_ptr<btCollisionObject> object;
    btTransform local = btTransform::getIdentity(); // collider frame inside the collision object
    btTransform rel = btTransform::getIdentity();   // collider frame relative to the body's pose
    bool pending = false;                           // waits to be placed at the next flush
    bool inWorld = false;
    bool queued = false;   // on the world's list of colliders to sync
    bool watching = false; // linked to its transform's watchers

    Settings applied;
    // CachedNearestBody's answer, and what it was worked out from.
    Rigidbody::Body* nearestBody = nullptr;
    uint64_t nearestEpoch = 0;
    uint64_t nearestChain = 0;
    unsigned seenVersion = 0;
    int seenLayer = -1;
    int filedLayer = -1; // the world's list it is on (PhysicsWorld::Impl::byLayer), and where
    size_t filedIndex = 0;

    bool IsTrigger() const { return applied.Trigger; }
    bool IsSolidOfBody() const { return attached && !applied.Trigger; }
    const Holder& HolderRef() const;
    btCollisionObject* CollisionObject() const;
    btTransform WorldTransform() const; // the shape's frame in the world
    bool IsConvex() const { return kind != ShapeKind::Mesh || meshAsBox; }

    static Settings Read(const Collider& c, ShapeKind kind);
    // Read(owner) != applied, without building the settings: every step asks it of every collider,
    // so it is inline in that loop.
    bool FieldsChanged() const;
    static bool SameShape(const Settings& a, const Settings& b) {
        return a.Center == b.Center && a.Dimensions == b.Dimensions && a.MeshData == b.MeshData &&
               a.MeshVersion == b.MeshVersion;
    }
    // The collider's frame in the world: the transform's rotation, placed at Center (and the mesh box's
    // centre).
    btTransform FrameInWorld() const;
    // (Re)builds the shape from the component's fields and the world scale; false when there is none.
    bool BuildShape(bool asBox);
    float Volume() const;
    float InscribedRadius() const;
};

inline bool Collider::Body::FieldsChanged() const {
    const Collider& c = *owner;
    if (c.IsTrigger != applied.Trigger || c.Center != applied.Center || c.Friction != applied.Friction ||
        c.Bounciness != applied.Bounciness)
        return true;
    switch (kind) {
    case ShapeKind::Sphere:
        return static_cast<const SphereCollider&>(c).Radius != applied.Dimensions.x;
    case ShapeKind::Box:
        return static_cast<const BoxCollider&>(c).Size != applied.Dimensions;
    case ShapeKind::Mesh: {
        const auto& m = static_cast<const MeshCollider&>(c).SharedMesh;
        return m.get() != applied.MeshData || (m ? m->Version : 0) != applied.MeshVersion;
    }
    }
    return false;
}
