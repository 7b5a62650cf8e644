// The scene's pool of template copies (Scene::Spawn): copies that are done wait out of the scene and
// come back as fresh ones, so a steady game copies nothing.
#include "Platform/ScenePool.h"
#include "Platform/ComponentRegistry.h"
#include "Platform/Engine.h"
#include "Platform/Log.h"
#include "Platform/Physics.h"
#include "Platform/Render/LineRenderer.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/TrailRenderer.h"
#include "Platform/Scene.h"

#include <algorithm>

namespace {
template <class F> void Guarded(Component* c, const char* hook, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::Error("{}.{} on '{}' failed: {}", c->TypeName(), hook, c->gameObject()->Path(), e.what());
    }
}

// The renderers keep nothing of their own but their material copy, which the reset drops, and the
// trail's points, which it clears whenever it is switched on.
bool CanReuse(const Component& c) {
    return c.Reusable() || dynamic_cast<const MeshRenderer*>(&c) || dynamic_cast<const LineRenderer*>(&c) ||
           dynamic_cast<const TrailRenderer*>(&c);
}

// The copy's tree is still the one that was made: same objects in the same places, same components.
bool Unchanged(const PooledCopy& p, const GameObject& o, size_t& node) {
    if (node >= p.Nodes.size() || p.Nodes[node].Copy != &o) return false;
    const size_t first = p.Nodes[node].FirstComponent;
    const size_t end = node + 1 < p.Nodes.size() ? p.Nodes[node + 1].FirstComponent : p.Components.size();
    if (o.Components().size() != end - first) return false;
    for (size_t i = first; i < end; ++i)
        if (o.Components()[i - first].get() != p.Components[i].second) return false;
    ++node;
    for (const Transform* child : o.transform().Children())
        if (!Unchanged(p, *child->Owner(), node)) return false;
    return true;
}
// The template is still the tree the copy was made from (as CopyTree reads it); one changed since
// gets new copies.
bool SameSource(const PooledCopy& p, const GameObject& o, size_t& node) {
    if (node >= p.Nodes.size() || p.Nodes[node].Source != &o) return false;
    const size_t first = p.Nodes[node].FirstComponent;
    const size_t end = node + 1 < p.Nodes.size() ? p.Nodes[node + 1].FirstComponent : p.Components.size();
    size_t k = first;
    for (auto& c : o.Components()) {
        if (!c->IsAlive() || !ComponentRegistry::Of(*c)) continue;
        if (k >= end || p.Components[k].first != c.get()) return false;
        ++k;
    }
    if (k != end) return false;
    ++node;
    for (const Transform* child : o.transform().Children())
        if (child->Owner()->IsAlive() && !SameSource(p, *child->Owner(), node)) return false;
    return true;
}
} // namespace

GameObject* Scene::Spawn(const GameObject& original, Transform* parent) {
    for (size_t i = waitingCopies.size(); i-- > 0;) {
        PooledCopy* p = waitingCopies[i];
        if (p->Original != &original || !p->OriginalLife->Alive) continue;
        waitingCopies[i] = waitingCopies.back();
        waitingCopies.pop_back();
        size_t node = 0;
        if (!SameSource(*p, original, node) || node != p->Nodes.size()) {
            FreeWaiting(p);
            continue;
        }
        Reuse(*p, parent);
        return p->Root;
    }
    // None waiting: a new copy, recorded so it can come back.
    auto record = std::make_unique<PooledCopy>();
    record->Original = &original;
    record->OriginalLife = original.Life();
    BeginBatch();
    GameObject* root = CopyTree(original, parent, record->Context.Map, record->Components, record.get());
    for (auto& [src, dst] : record->Components)
        CopyFields(ComponentRegistry::Of(*src)->Fields, dst, src, record->Context);
    record->Root = root;
    root->pooled = record.get();
    pooledCopies.push_back(std::move(record));
    EndBatch();
    return root;
}

GameObject* Scene::Spawn(const GameObject& original, const Vec3& position, const Quat& rotation,
                         Transform* parent) {
    BeginBatch();
    GameObject* o = Spawn(original, parent);
    o->transform().SetPose(position, rotation);
    EndBatch();
    return o;
}

int Scene::WaitingCopiesOf(const GameObject& original) const {
    int waiting = 0;
    for (const PooledCopy* p : waitingCopies)
        waiting += p->Original == &original ? 1 : 0;
    return waiting;
}

void Scene::Prewarm(const GameObject& original, int copies) {
    const int waitingBefore = WaitingCopiesOf(original);
    if (!RunsHooks() || waitingBefore >= copies) return;
    // All of them out at once (those already waiting first), then all back: a copy retired at once
    // would only be handed out again by the next Spawn.
    std::vector<GameObject*> made;
    made.reserve(static_cast<size_t>(copies));
    BeginBatch();
    for (int i = 0; i < copies; ++i) {
        GameObject* copy = Spawn(original, nullptr);
        copy->SetActive(false); // before the batch ends, so nothing wakes
        made.push_back(copy);
    }
    EndBatch();
    int colliders = 0;
    for (size_t i = 0; i < made.size(); ++i) {
        GameObject* copy = made[i];
        PooledCopy& p = *copy->pooled;
        // A copy made now (the first ones out were waiting: made ahead or used before, so warm):
        // its first hand-out should take no new memory. Its components size their buffers (while
        // its objects still read as alive), room is made for its colliders in the physics world,
        // and spare lives wait for the case that the lives it gives up are still held by old
        // handles when it is handed out again.
        const bool fresh = i >= static_cast<size_t>(waitingBefore);
        if (fresh)
            for (auto& entry : p.Components) {
                Component* c = entry.second; // a plain name: clang takes no structured binding into a lambda
                Guarded(c, "OnPrewarm", [c] { c->OnPrewarm(); });
                if (dynamic_cast<const Collider*>(c)) ++colliders;
            }
        MarkDestroyed(copy); // as a destroyed copy is when it retires
        if (!Retire(copy)) { // a template whose copies cannot wait
            DestroyNow(copy);
            continue;
        }
        if (fresh)
            for (size_t k = 0; k < p.Nodes.size() + p.Components.size(); ++k)
                spentLives.push_back(std::make_shared<LifeToken>(LifeToken{false}));
    }
    engine->Physics().ReserveColliders(colliders);
    roots.reserve(roots.size() + waitingCopies.size()); // each may come out as a root of the scene
}

bool Scene::Retire(GameObject* root) {
    PooledCopy& p = *root->pooled;
    if (!RunsHooks() || !p.OriginalLife->Alive) return false;
    size_t node = 0;
    if (!Unchanged(p, *root, node) || node != p.Nodes.size()) return false;
    for (auto& [src, c] : p.Components)
        if (!CanReuse(*c) || c->owner->destroyPending != root->destroyPending) return false;

    // The copy ends as a freed one would: children first, each object's components last first.
    for (size_t n = p.Nodes.size(); n-- > 0;) {
        const size_t first = p.Nodes[n].FirstComponent;
        const size_t end = n + 1 < p.Nodes.size() ? p.Nodes[n + 1].FirstComponent : p.Components.size();
        for (size_t i = end; i-- > first;) {
            Component* c = p.Components[i].second;
            std::erase(pendingStart, c);
            std::replace(startScratch.begin(), startScratch.end(), c, static_cast<Component*>(nullptr));
            if (c->enabledCalled) {
                c->enabledCalled = false;
                Guarded(c, "OnDisable", [&] { c->OnDisable(); });
            }
            if (c->awoken) Guarded(c, "OnDestroy", [&] { c->OnDestroy(); });
            engine->Routines().StopAll(c);
            if (c->sceneIndex >= 0 && c->sceneIndex < static_cast<int>(components.size()) &&
                components[c->sceneIndex] == c) {
                components[c->sceneIndex] = nullptr;
                ++nullSlots;
            }
            c->sceneIndex = -1;
            for (int h = 0; h < Component::HookCount; ++h) {
                const int at = c->hookIndex[h];
                if (at >= 0 && at < static_cast<int>(hookLists[h].size()) && hookLists[h][at] == c) {
                    hookLists[h][at] = nullptr;
                    ++hookNulls[h];
                }
                c->hookIndex[h] = -1;
            }
            --liveComponents;
            c->idleHooks = 0;
            c->awoken = c->started = false;
            // Handles to the old life read null from now on.
            c->life->Alive = false;
            spentLives.push_back(c->life);
        }
    }
    Transform& t = root->transform();
    if (Transform* parent = t.Parent()) {
        parent->NoteTreeChanged();
        std::erase(parent->children, &t);
        t.parent = nullptr;
    } else {
        RemoveRoot(root);
    }
    t.MarkDirty();
    for (auto& n : p.Nodes) {
        n.Copy->activeInHierarchy = false;
        n.Copy->life->Alive = false;
        spentLives.push_back(n.Copy->life);
    }
    p.Waiting = true;
    waitingCopies.push_back(&p);
    return true;
}

std::shared_ptr<LifeToken> Scene::FreshLife() {
    // A spent life nobody looks at any more can be lived again.
    if (freeLives.empty()) {
        // Those still held by old handles stay behind, in their order, for the next look.
        freeLives.reserve(spentLives.capacity()); // grows only when spentLives itself grew
        size_t kept = 0;
        for (size_t i = 0; i < spentLives.size(); ++i) {
            if (spentLives[i].use_count() == 1)
                freeLives.push_back(std::move(spentLives[i]));
            else
                spentLives[kept++] = std::move(spentLives[i]);
        }
        spentLives.resize(kept);
    }
    if (freeLives.empty()) return std::make_shared<LifeToken>();
    std::shared_ptr<LifeToken> life = std::move(freeLives.back());
    freeLives.pop_back();
    life->Alive = true;
    return life;
}

void Scene::Reuse(PooledCopy& p, Transform* parent) {
    p.Waiting = false;
    for (auto& n : p.Nodes) {
        GameObject* o = n.Copy;
        o->life = FreshLife();
        o->destroyPending = false;
        o->name = n.Source->name;
        o->tag = n.Source->tag;
        o->layer = n.Source->layer;
        o->isStatic = n.Source->isStatic;
        o->activeSelf = n.Source->activeSelf;
        o->xform.SetLocalPose(n.Source->transform().LocalPosition(), n.Source->transform().LocalRotation());
        o->xform.SetLocalScale(n.Source->transform().LocalScale());
    }
    for (auto& [src, c] : p.Components) {
        c->life = FreshLife();
        c->destroyPending = false;
    }
    Transform& t = p.Root->transform();
    t.parent = parent;
    if (parent)
        parent->children.push_back(&t);
    else
        AddRoot(p.Root);
    t.NoteTreeChanged();
    t.MarkDirty();
    // Pre-order: every parent is done before its children.
    for (auto& n : p.Nodes) {
        const Transform* up = n.Copy->transform().Parent();
        n.Copy->activeInHierarchy = n.Copy->activeSelf && (!up || up->Owner()->activeInHierarchy);
    }
    BeginBatch();
    for (auto& [src, c] : p.Components) {
        c->enabled = true;
        c->enabledCalled = false;
        Register(c);
    }
    for (auto& [src, c] : p.Components)
        CopyFields(ComponentRegistry::Of(*src)->Fields, c, src, p.Context);
    for (auto& [src, c] : p.Components) {
        if (auto* r = dynamic_cast<Renderer*>(c)) r->SetSharedMaterial(r->SharedMaterial());
        c->OnReuse();
    }
    EndBatch();
}

void Scene::Forget(PooledCopy* copy) {
    copy->Root->pooled = nullptr;
    std::erase(waitingCopies, copy);
    auto it =
        std::find_if(pooledCopies.begin(), pooledCopies.end(), [copy](auto& p) { return p.get() == copy; });
    if (it != pooledCopies.end()) {
        std::swap(*it, pooledCopies.back());
        pooledCopies.pop_back();
    }
}

void Scene::FreeWaiting(PooledCopy* p) {
    // Its components were counted out when it retired; freeing counts them out again.
    liveComponents += static_cast<int>(p->Components.size());
    DestroyNow(p->Root);
}

void Scene::FreeWaitingCopies() {
    while (!waitingCopies.empty()) {
        PooledCopy* p = waitingCopies.back();
        waitingCopies.pop_back();
        FreeWaiting(p);
    }
}
