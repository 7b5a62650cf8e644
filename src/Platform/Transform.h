#pragma once
// Position, rotation and scale of a scene object relative to its parent, with world-space views.
#include "Platform/Math.h"

#include <cstdint>
#include <string_view>
#include <vector>

class GameObject;

// Told when a transform's pose changes (its own or one above it) and when its object's layer does:
// physics keeps lists of what moved instead of looking at everything each step. Watchers of one
// transform chain through `nextWatcher`; a watcher leaves before it or the transform goes.
class TransformWatcher {
public:
    virtual void TransformChanged() = 0;
    virtual void LayerChanged() = 0;
    TransformWatcher* nextWatcher = nullptr;

protected:
    ~TransformWatcher() = default;
};

class Transform {
public:
    explicit Transform(GameObject* owner) : gameObject(owner), treeVersion(NextTreeVersion()) {}

    GameObject* Owner() const { return gameObject; }
    Transform* Parent() const { return parent; }
    const std::vector<Transform*>& Children() const { return children; }
    int ChildCount() const { return static_cast<int>(children.size()); }
    // Room for n more children, for an object that pooled copies are handed out under.
    void ReserveChildren(size_t n) { children.reserve(children.size() + n); }
    Transform* GetChild(int i) const { return children.at(i); }
    Transform* Find(std::string_view path) const; // "a/b/c" among descendants by name
    int SiblingIndex() const;
    bool IsChildOf(const Transform* ancestor) const; // true for itself too

    // worldPositionStays: keep the world pose (true) or the local pose (false).
    void SetParent(Transform* newParent, bool worldPositionStays = true);

    const Vec3& LocalPosition() const { return localPosition; }
    const Quat& LocalRotation() const { return localRotation; }
    const Vec3& LocalScale() const { return localScale; }
    void SetLocalPosition(const Vec3& p);
    void SetLocalRotation(const Quat& q);
    void SetLocalScale(const Vec3& s);
    void SetLocalPose(const Vec3& p, const Quat& q);
    Vec3 LocalEulerAngles() const { return Rotations::EulerAngles(localRotation); }
    void SetLocalEulerAngles(const Vec3& e) { SetLocalRotation(Rotations::Euler(e)); }

    Vec3 Position() const;
    Quat Rotation() const;
    Vec3 LossyScale() const;
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& q);
    void SetPose(const Vec3& p, const Quat& q);
    Vec3 EulerAngles() const { return Rotations::EulerAngles(Rotation()); }
    void SetEulerAngles(const Vec3& e) { SetRotation(Rotations::Euler(e)); }

    Vec3 Forward() const { return Rotation() * Vectors::Forward; }
    Vec3 Right() const { return Rotation() * Vectors::Right; }
    Vec3 Up() const { return Rotation() * Vectors::Up; }
    void Translate(const Vec3& worldDelta) { SetPosition(Position() + worldDelta); }
    void Rotate(const Vec3& eulerDegrees); // about own axes
    void RotateAround(const Vec3& point, const Vec3& axis, float degrees);
    void LookAt(const Vec3& worldPoint, const Vec3& up = Vectors::Up);

    const Mat4& LocalToWorld() const;
    Mat4 WorldToLocal() const;
    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 InverseTransformPoint(const Vec3& world) const;
    Vec3 TransformDirection(const Vec3& local) const { return Rotation() * local; }
    Vec3 InverseTransformDirection(const Vec3& world) const { return glm::inverse(Rotation()) * world; }

    // Bumped on every change of this transform or an ancestor; lets caches (physics) skip unchanged poses.
    unsigned Version() const { return version; }
    // Changes whenever an object or a component joins, leaves or moves anywhere in the tree of this
    // transform's root (activity, fields and poses do not count). Drawn from one counter for every
    // tree, so a tree made anew never repeats a value an old one had: caches of a tree's shape (the
    // UI's hit list) compare it.
    uint64_t TreeVersion() const;
    void NoteTreeChanged(); // an object or component under this transform's root came, went or moved
    void AddWatcher(TransformWatcher* w);
    void RemoveWatcher(TransformWatcher* w);
    void NotifyLayerChanged() const;

private:
    friend class GameObject;
    friend class Scene;
    void MarkDirty();

    GameObject* gameObject;
    Transform* parent = nullptr;
    std::vector<Transform*> children;
    Vec3 localPosition{0, 0, 0};
    Quat localRotation{1, 0, 0, 0};
    Vec3 localScale{1, 1, 1};
    mutable Mat4 world{1.0f};
    mutable bool dirty = true;
    unsigned version = 0;
    uint64_t treeVersion; // kept up to date on roots only
    TransformWatcher* watchers = nullptr;
    static uint64_t NextTreeVersion();
};
