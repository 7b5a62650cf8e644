/*
 * Keeps a tree of local poses and derives world poses from it. Setters store local values and then
 * call MarkDirty, which reaches every descendant; the world matrix is rebuilt when next asked for.
 * Changes of tree shape are tracked apart from poses, by a stamp kept on the root, and reparenting
 * updates both.
 */
#include "Platform/Transform.h"

#include "Platform/GameObject.h"
#include "Platform/Scene.h"

#include <algorithm>

// Descends one name per round, taking the first child that matches. For "a/b" it looks for a, then
// for b among the children of a. A miss gives null; an empty path gives this transform itself.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty() && cur) {
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children)
            if (c->gameObject->Name() == name) {
                next = c;
                break;
            }
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

int Transform::SiblingIndex() const {
    // A root reports 0, whatever its place in the scene.
    if (!parent) return 0;
    auto it = std::find(parent->children.begin(), parent->children.end(), this);
    return static_cast<int>(it - parent->children.begin());
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent)
        if (t == ancestor) return true;
    return false;
}

// The first value is 1, so 0 can stand for "nothing seen yet" in a cache.
uint64_t Transform::NextTreeVersion() {
    static uint64_t last = 0;
    return ++last;
}

uint64_t Transform::TreeVersion() const {
    const Transform* t = this;
    while (t->parent)
        t = t->parent;
    return t->treeVersion;
}

void Transform::NoteTreeChanged() {
    Transform* t = this;
    while (t->parent)
        t = t->parent;
    t->treeVersion = NextTreeVersion();
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent) return;
    if (newParent && newParent->IsChildOf(this)) return; // would make a cycle
    // Has to run before the unlinking, while the walk up still ends at the old root.
    NoteTreeChanged();                                   // the tree it leaves
    // The world pose is read through the old parent chain, so it must be taken before `parent`
    // changes.
    Vec3 wp = Position();
    Quat wr = Rotation();
    Vec3 ws = LossyScale();
    if (parent) {
        auto& sib = parent->children;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    } else {
        gameObject->GetScene()->RemoveRoot(gameObject);
    }
    parent = newParent;
    if (parent)
        parent->children.push_back(this);
    else
        gameObject->GetScene()->AddRoot(gameObject);
    if (worldPositionStays) {
        if (parent) {
            Quat pr = parent->Rotation();
            Vec3 ps = parent->LossyScale();
            // The new parent's transform is divided out of the saved pose. A world scale of 6
            // under a parent scale of 2 becomes a local 3; an axis where the parent's scale is 0
            // gets 0 instead of a division by zero.
            localPosition = parent->InverseTransformPoint(wp);
            localRotation = glm::normalize(glm::inverse(pr) * wr);
            localScale = {ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0,
                          ps.z != 0 ? ws.z / ps.z : 0};
        } else {
            localPosition = wp;
            localRotation = wr;
            localScale = ws;
        }
    }
    NoteTreeChanged(); // and the one it joins
    MarkDirty();
    gameObject->OnParentChanged();
}

// Goes down the whole subtree even where `dirty` is already set, since versions and watchers must
// register each change. Watchers run before the children are marked, so a child's matrix read from
// a callback may still be the old one.
void Transform::MarkDirty() {
    ++version;
    dirty = true;
    // The link is read after the callback, so a watcher must not remove itself from inside it.
    for (TransformWatcher* w = watchers; w; w = w->nextWatcher)
        w->TransformChanged();
    for (Transform* c : children)
        c->MarkDirty();
}

void Transform::AddWatcher(TransformWatcher* w) {
    w->nextWatcher = watchers;
    watchers = w;
}

void Transform::RemoveWatcher(TransformWatcher* w) {
    // `link` points at the pointer that leads to the current watcher, so the head of the chain
    // needs no case of its own. An unknown watcher changes nothing.
    for (TransformWatcher** link = &watchers; *link; link = &(*link)->nextWatcher)
        if (*link == w) {
            *link = w->nextWatcher;
            w->nextWatcher = nullptr;
            return;
        }
}

void Transform::NotifyLayerChanged() const {
    for (TransformWatcher* w = watchers; w; w = w->nextWatcher)
        w->LayerChanged();
}

void Transform::SetLocalPosition(const Vec3& p) {
    localPosition = p;
    MarkDirty();
}
void Transform::SetLocalRotation(const Quat& q) {
    localRotation = glm::normalize(q);
    MarkDirty();
}
void Transform::SetLocalScale(const Vec3& s) {
    localScale = s;
    MarkDirty();
}
void Transform::SetLocalPose(const Vec3& p, const Quat& q) {
    localPosition = p;
    localRotation = glm::normalize(q);
    MarkDirty();
}

// A clean matrix can be returned without looking at the ancestors, because MarkDirty on an
// ancestor also marks this transform. Otherwise the recursion climbs to the nearest clean one.
const Mat4& Transform::LocalToWorld() const {
    if (dirty) {
        Mat4 local = PoseMatrix(localPosition, localRotation, localScale);
        world = parent ? parent->LocalToWorld() * local : local;
        dirty = false;
    }
    return world;
}

Mat4 Transform::WorldToLocal() const {
    return glm::inverse(LocalToWorld());
}

Vec3 Transform::Position() const {
    return Vec3(LocalToWorld()[3]);
}

// Multiplies the local rotations up the chain instead of reading the matrix, so scale cannot
// distort the result.
Quat Transform::Rotation() const {
    Quat q = localRotation;
    for (const Transform* p = parent; p; p = p->parent)
        q = p->localRotation * q;
    return glm::normalize(q);
}

// A product per axis that ignores rotations between the levels, so it is not exact where a rotated
// child sits under an uneven scale.
Vec3 Transform::LossyScale() const {
    Vec3 s = localScale;
    for (const Transform* p = parent; p; p = p->parent)
        s *= p->localScale;
    return s;
}

void Transform::SetPosition(const Vec3& p) {
    localPosition = parent ? parent->InverseTransformPoint(p) : p;
    MarkDirty();
}

void Transform::SetRotation(const Quat& q) {
    localRotation = glm::normalize(parent ? glm::inverse(parent->Rotation()) * q : q);
    MarkDirty();
}

// As SetPosition then SetRotation (the same values: neither depends on this transform's own pose),
// with one change told below instead of two: physics writes every moving body's pose each step.
void Transform::SetPose(const Vec3& p, const Quat& q) {
    localPosition = parent ? parent->InverseTransformPoint(p) : p;
    localRotation = glm::normalize(parent ? glm::inverse(parent->Rotation()) * q : q);
    MarkDirty();
}

void Transform::Rotate(const Vec3& eulerDegrees) {
    SetLocalRotation(localRotation * Rotations::Euler(eulerDegrees));
}

void Transform::RotateAround(const Vec3& point, const Vec3& axis, float degrees) {
    Quat q = Rotations::AngleAxis(degrees, axis);
    // Swings the offset from the point: a half turn about the up axis at the origin takes (1, 0,
    // 0) to (-1, 0, 0). The next line turns the object by the same amount.
    SetPosition(point + q * (Position() - point));
    SetRotation(q * Rotation());
}

void Transform::LookAt(const Vec3& worldPoint, const Vec3& up) {
    SetRotation(Rotations::LookRotation(worldPoint - Position(), up));
}

Vec3 Transform::TransformPoint(const Vec3& local) const {
    return Vec3(LocalToWorld() * Vec4(local, 1.0f));
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
    return Vec3(WorldToLocal() * Vec4(world, 1.0f));
}
