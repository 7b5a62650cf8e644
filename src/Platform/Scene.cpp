#include "Platform/Scene.h"

#include "Platform/Component.h"
#include "Platform/ComponentRegistry.h"
#include "Platform/Engine.h"
#include "Platform/Log.h"
#include "Platform/ScenePool.h"

#include <algorithm>

namespace {
// A failing hook is reported and the frame goes on, as with any other script error.
template <class F> void Guarded(Component* c, const char* hook, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::Error("{}.{} on '{}' failed: {}", c->TypeName(), hook, c->gameObject()->Path(), e.what());
    }
}
} // namespace

Scene::Scene(Engine* e, std::string n) : engine(e), name(std::move(n)) {
    components.reserve(1024);
    for (auto& list : hookLists)
        list.reserve(256);
    pendingStart.reserve(256);
    // The destroy lists trade places with the ones being worked through: all four get room.
    pendingDestroy.reserve(64);
    flushObjects.reserve(64);
    pendingComponentDestroy.reserve(64);
    flushComponents.reserve(64);
    timedDestroy.reserve(64);
    batchScratch.resize(8);
}

// In a scene with an engine, the engine's routine scheduler must still exist here, since
// destroying a component calls StopAll on it.
Scene::~Scene() {
    DestroyAll();
}

// Testing started keeps frame hooks and broadcasts away from a component until RunStarts has
// reached it, even when it is active and enabled.
bool Scene::CanRun(const Component* c) {
    return c->started && c->enabled && c->owner->ActiveInHierarchy() && c->IsAlive();
}

GameObject* Scene::CreateObject(std::string objectName, Transform* parent) {
    objects.push_back(std::make_unique<GameObject>(this, std::move(objectName)));
    GameObject* o = objects.back().get();
    roots.push_back(o);
    if (parent) o->transform().SetParent(parent, false);
    return o;
}

void Scene::AddRoot(GameObject* o) {
    roots.push_back(o);
}
void Scene::RemoveRoot(GameObject* o) {
    roots.erase(std::remove(roots.begin(), roots.end(), o), roots.end());
}

void Scene::Register(Component* c) {
    c->sceneIndex = static_cast<int>(components.size());
    components.push_back(c);
    // The class's entry is made with its first component, so learning later that it idles in a hook
    // (LearnIdle, in the middle of play) takes no new memory.
    const unsigned idle = idleClasses.try_emplace(&typeid(*c), 0u).first->second;
    for (int h = 0; h < Component::HookCount; ++h) {
        if (idle & (1u << h)) {
            c->hookIndex[h] = -1;
            continue;
        }
        c->hookIndex[h] = static_cast<int>(hookLists[h].size());
        hookLists[h].push_back(c);
    }
    ++liveComponents;
    if (batchDepth > 0) batchComponents.emplace_back(c);
}

// The owner's active state is not tested before Awake, so the caller must do that, as EndBatch
// does. Awake runs even for a component that is not enabled; OnEnable needs enabled. The flags are
// set before the hooks, so a hook that fails or leads back here is not run twice.
void Scene::Activate(Component* c) {
    if (!RunsHooks() || batchDepth > 0 || !c->IsAlive()) return;
    if (!c->awoken) {
        c->awoken = true;
        Guarded(c, "Awake", [&] { c->Awake(); });
        // Awake may have switched things off again.
        if (!c->IsAlive() || !c->owner->ActiveInHierarchy()) return;
    }
    if (c->enabled && !c->enabledCalled) {
        c->enabledCalled = true;
        Guarded(c, "OnEnable", [&] { c->OnEnable(); });
        // A component switched off and on again before its Start gets OnEnable twice but must
        // stand in the list once.
        if (!c->started && std::find(pendingStart.begin(), pendingStart.end(), c) == pendingStart.end())
            pendingStart.push_back(c);
    }
}

void Scene::Deactivate(Component* c) {
    if (!RunsHooks()) return;
    if (c->enabledCalled) {
        c->enabledCalled = false;
        Guarded(c, "OnDisable", [&] { c->OnDisable(); });
    }
    // Routines belong to an active owner; switching the object off ends them.
    if (!c->owner->ActiveInHierarchy()) engine->Routines().StopAll(c);
}

void Scene::EndBatch() {
    if (--batchDepth > 0) return;
    // Awake may copy more objects, whose batch ends inside this one: each level keeps its own list,
    // and the lists keep their capacity from copy to copy.
    std::vector<Handle<Component>> deep;
    // Levels 0 to 7 use the eight lists made by the constructor; a ninth falls back to the local
    // one. batchScratch must not be resized while a level is running, or the references held by
    // outer levels would dangle.
    const size_t level = static_cast<size_t>(endBatchDepth);
    std::vector<Handle<Component>>& batch = level < batchScratch.size() ? batchScratch[level] : deep;
    batch.clear();
    batch.swap(batchComponents);
    ++endBatchDepth;
    for (auto& h : batch)
        if (Component* c = h.Get(); c && c->owner->ActiveInHierarchy()) Activate(c);
    --endBatchDepth;
    batch.clear();
}

void Scene::RunStarts() {
    if (pendingStart.empty()) return;
    startScratch.clear();
    // After the swap, components enabled by a Start hook gather in pendingStart and wait for the
    // next call, so the list being walked does not grow.
    startScratch.swap(pendingStart);
    for (size_t i = 0; i < startScratch.size(); ++i) {
        Component* c = startScratch[i];
        if (!c || !c->IsAlive() || c->started) continue;
        // Switched off: switching it on (OnEnable) puts it back in the list.
        if (!c->enabled || !c->owner->ActiveInHierarchy()) continue;
        c->started = true;
        Guarded(c, "Start", [&] { c->Start(); });
    }
}

template <class F> void Scene::RunHook(int hook, const char* hookName, F&& call) {
    std::vector<Component*>& list = hookLists[hook];
    const unsigned bit = 1u << hook;
    // By index: hooks may add components, which join the end of the list.
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        if (!c || !CanRun(c)) continue;
        Guarded(c, hookName, [&] { call(c); });
        // The base hook ran: the class has nothing to do here. (A component destroyed at once by
        // its own hook is already out of the list.)
        if (list[i] == c && (c->idleHooks & bit)) {
            list[i] = nullptr;
            c->hookIndex[hook] = -1;
            ++hookNulls[hook];
            LearnIdle(*c, hook);
        }
    }
}

void Scene::LearnIdle(const Component& c, int hook) {
    // The hook is the class's, so no copy of the class does anything there: the ones that have not
    // run yet (on switched-off objects they never do, and are passed over every frame) leave the
    // list now, and new ones never join it. A class told apart by its type_info's address only: a
    // second address for the same class just leaves its copies in the list.
    const std::type_info* type = &typeid(c);
    unsigned& idle = idleClasses[type];
    const unsigned bit = 1u << hook;
    if (idle & bit) return;
    idle |= bit;
    std::vector<Component*>& list = hookLists[hook];
    // Entries become null instead of being erased because RunHook is walking this very list, and a
    // shift would make it skip components.
    for (Component*& other : list)
        if (other && &typeid(*other) == type) {
            other->hookIndex[hook] = -1;
            other = nullptr;
            ++hookNulls[hook];
        }
}

void Scene::RunFixedUpdates() {
    RunHook(Component::FixedHook, "FixedUpdate", [](Component* c) { c->FixedUpdate(); });
}
void Scene::RunUpdates() {
    RunHook(Component::UpdateHook, "Update", [](Component* c) { c->Update(); });
}
void Scene::RunLateUpdates() {
    RunHook(Component::LateHook, "LateUpdate", [](Component* c) { c->LateUpdate(); });
}

void Scene::CompactHookLists() {
    for (int h = 0; h < Component::HookCount; ++h) {
        auto& list = hookLists[h];
        // Compaction needs at least 64 nulls making up a quarter of the list: 100 nulls among 400
        // entries are removed, 80 among 400 stay. The order is kept, and hookIndex is renumbered
        // because DestroyComponentNow finds its entry through it.
        if (hookNulls[h] < 64 || hookNulls[h] * 4 < static_cast<int>(list.size())) continue;
        list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
        for (size_t i = 0; i < list.size(); ++i)
            list[i]->hookIndex[h] = static_cast<int>(i);
        hookNulls[h] = 0;
    }
}
void Scene::BroadcastPause(bool paused) {
    ForEachLiveComponent(
        [&](Component* c) { Guarded(c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); }); });
}
void Scene::BroadcastFocus(bool focused) {
    ForEachLiveComponent(
        [&](Component* c) { Guarded(c, "OnApplicationFocus", [&] { c->OnApplicationFocus(focused); }); });
}
void Scene::BroadcastQuit() {
    ForEachLiveComponent(
        [&](Component* c) { Guarded(c, "OnApplicationQuit", [&] { c->OnApplicationQuit(); }); });
}

// ---- destruction ----

void Scene::MarkDestroyed(GameObject* o) {
    o->destroyPending = true;
    for (auto& c : o->components)
        c->destroyPending = true;
    for (Transform* t : o->transform().Children())
        MarkDestroyed(t->Owner());
}

void Scene::Destroy(GameObject* object) {
    if (!object || object->destroyPending) return;
    MarkDestroyed(object);
    pendingDestroy.push_back(object);
}

void Scene::Destroy(Component* component) {
    if (!component || component->destroyPending) return;
    component->destroyPending = true;
    pendingComponentDestroy.push_back(component);
}

void Scene::Destroy(GameObject* object, float seconds) {
    if (!object) return;
    // At scaled time 12.0 a delay of 1.5 gives 13.5. The object is not marked until FlushDestroys
    // finds it due, so it goes on living until then. Without an engine the count starts from 0.
    double now = engine ? engine->GetTime().Time : 0.0;
    timedDestroy.emplace_back(now + seconds, Handle<GameObject>(object));
}

void Scene::DestroyComponentNow(Component* c) {
    // Never leave a freed component in the lists of those waiting for their first frame.
    std::erase(pendingStart, c);
    std::replace(startScratch.begin(), startScratch.end(), c, static_cast<Component*>(nullptr));
    if (RunsHooks()) {
        if (c->enabledCalled) {
            c->enabledCalled = false;
            Guarded(c, "OnDisable", [&] { c->OnDisable(); });
        }
        if (c->awoken) Guarded(c, "OnDestroy", [&] { c->OnDestroy(); });
        engine->Routines().StopAll(c);
    }
    if (c->sceneIndex >= 0 && c->sceneIndex < static_cast<int>(components.size()) &&
        components[c->sceneIndex] == c) {
        components[c->sceneIndex] = nullptr;
        ++nullSlots;
    }
    for (int h = 0; h < Component::HookCount; ++h) {
        const int at = c->hookIndex[h];
        if (at >= 0 && at < static_cast<int>(hookLists[h].size()) && hookLists[h][at] == c) {
            hookLists[h][at] = nullptr;
            ++hookNulls[h];
        }
        c->hookIndex[h] = -1;
    }
    --liveComponents;
    auto& list = c->owner->components;
    auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
    c->owner->transform().NoteTreeChanged();
    if (it != list.end()) list.erase(it); // frees it
}

void Scene::DestroyNow(GameObject* o) {
    // Children first, so a parent's OnDestroy never sees half-destroyed children.
    while (!o->transform().Children().empty())
        DestroyNow(o->transform().Children().back()->Owner());
    while (!o->components.empty())
        DestroyComponentNow(o->components.back().get());
    if (Transform* p = o->transform().Parent()) {
        p->NoteTreeChanged();
        auto& sib = p->children;
        sib.erase(std::remove(sib.begin(), sib.end(), &o->transform()), sib.end());
    } else {
        RemoveRoot(o);
    }
    if (o->pooled) Forget(o->pooled);
    auto it = std::find_if(objects.begin(), objects.end(), [o](auto& p) { return p.get() == o; });
    if (it != objects.end()) {
        std::swap(*it, objects.back());
        objects.pop_back();
    }
}

void Scene::DestroyImmediate(GameObject* object) {
    if (!object) return;
    MarkDestroyed(object);
    DestroyNow(object);
}

void Scene::FlushDestroys(double scaledTime) {
    for (size_t i = 0; i < timedDestroy.size();) {
        if (!timedDestroy[i].second) {
            timedDestroy.erase(timedDestroy.begin() + i);
        } else if (timedDestroy[i].first <= scaledTime) {
            Destroy(timedDestroy[i].second.Get());
            timedDestroy.erase(timedDestroy.begin() + i);
        } else {
            ++i;
        }
    }
    // OnDestroy hooks may destroy more; keep going until nothing is pending. Handles tell what is
    // already gone (a child destroyed together with its parent).
    while (!pendingDestroy.empty() || !pendingComponentDestroy.empty()) {
        // The lists swap with kept ones, so a frame that destroys something allocates nothing here.
        flushComponents.clear();
        flushComponents.swap(pendingComponentDestroy);
        // Hooks run from here add to the pending lists, which are separate from the ones being
        // walked, and those additions are handled in the next round.
        for (auto& c : flushComponents)
            if (Component* raw = c.Raw()) DestroyComponentNow(raw);
        flushObjects.clear();
        flushObjects.swap(pendingDestroy);
        for (auto& o : flushObjects)
            if (GameObject* raw = o.Raw(); raw && !(raw->pooled && Retire(raw))) DestroyNow(raw);
    }
    // It takes more than 64 nulls and over a quarter of the list: with 400 entries, 100 nulls stay
    // and 101 are removed. sceneIndex is rewritten because DestroyComponentNow looks up the slot
    // by it.
    if (nullSlots > 64 && nullSlots * 4 > static_cast<int>(components.size())) {
        components.erase(std::remove(components.begin(), components.end(), nullptr), components.end());
        for (size_t i = 0; i < components.size(); ++i)
            components[i]->sceneIndex = static_cast<int>(i);
        nullSlots = 0;
    }
    CompactHookLists();
}

void Scene::DestroyAll() {
    FreeWaitingCopies();
    // Roots created by OnDestroy hooks meanwhile are destroyed too. The lists are cleared only
    // afterwards, since those hooks can still add to them.
    while (!roots.empty())
        DestroyImmediate(roots.back());
    pendingDestroy.clear();
    pendingComponentDestroy.clear();
    pendingStart.clear();
    startScratch.clear();
    components.clear();
    nullSlots = 0;
    for (int h = 0; h < Component::HookCount; ++h) {
        hookLists[h].clear();
        hookNulls[h] = 0;
    }
}

// ---- lookups ----

GameObject* Scene::Find(std::string_view path) const {
    // For "A/B/C", first is "A" and Transform::Find gets "B/C". A root that matches by name but
    // lacks the rest does not end the search, as another root may share its name.
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (GameObject* r : roots) {
        if (r->Name() != first) continue;
        if (slash == std::string_view::npos) return r;
        if (Transform* t = r->transform().Find(path.substr(slash + 1))) return t->Owner();
    }
    return nullptr;
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
    // Pushed in reverse so that the first is popped first: roots A and B, with A1 and A2 under A,
    // are visited as A, A1, A2, B.
    std::vector<const GameObject*> stack(roots.rbegin(), roots.rend());
    while (!stack.empty()) {
        const GameObject* o = stack.back();
        stack.pop_back();
        if (o->ActiveInHierarchy() && o->IsAlive() && o->Tag() == tag) return const_cast<GameObject*>(o);
        auto& ch = o->transform().Children();
        for (auto it = ch.rbegin(); it != ch.rend(); ++it)
            stack.push_back((*it)->Owner());
    }
    return nullptr;
}

// ---- copies ----

GameObject* Scene::CopyTree(const GameObject& src, Transform* parent,
                            std::unordered_map<const Object*, Object*>& map,
                            std::vector<std::pair<const Component*, Component*>>& comps, PooledCopy* record) {
    GameObject* o = CreateObject(src.Name(), nullptr);
    o->tag = src.tag;
    o->layer = src.layer;
    o->isStatic = src.isStatic;
    o->activeSelf = src.activeSelf;
    // Worked out from the parent passed in, as o is not attached yet: a source with activeSelf
    // true copied under an inactive parent gets false.
    o->activeInHierarchy = src.activeSelf && (!parent || parent->Owner()->ActiveInHierarchy());
    o->transform().SetLocalPose(src.transform().LocalPosition(), src.transform().LocalRotation());
    o->transform().SetLocalScale(src.transform().LocalScale());
    if (parent) o->transform().SetParent(parent, false);
    map[&src] = o;
    if (record) NoteCopied(*record, src, *o, comps.size());
    for (auto& c : src.components) {
        if (!c->IsAlive()) continue;
        const ComponentType* type = ComponentRegistry::Of(*c);
        if (!type) {
            Log::Error("Cannot copy {} on '{}': the class is not registered", c->TypeName(), src.Path());
            continue;
        }
        Component* copy = o->AddComponent(type->Create());
        map[c.get()] = copy;
        comps.emplace_back(c.get(), copy);
    }
    for (Transform* child : src.transform().Children())
        if (child->Owner()->IsAlive()) CopyTree(*child->Owner(), &o->transform(), map, comps, record);
    return o;
}

// Fields are copied in a second pass, once the map holds the whole tree: a component may refer to
// one that comes later, whose copy would not exist yet in a single pass.
GameObject* Scene::Instantiate(const GameObject& original, Transform* parent) {
    BeginBatch();
    CopyContext ctx;
    std::vector<std::pair<const Component*, Component*>> comps;
    GameObject* root = CopyTree(original, parent, ctx.Map, comps);
    for (auto& [src, dst] : comps) {
        const ComponentType* type = ComponentRegistry::Of(*src);
        // enabled is applied last, after the fields; SetEnabled inside a batch fires nothing.
        CopyFields(type->Fields, dst, src, ctx);
    }
    EndBatch();
    return root;
}

GameObject* Scene::Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                               Transform* parent) {
    // Called outside any other batch, this takes batchDepth to 1 and the inner call takes it to 2,
    // so the inner EndBatch returns early at 1. Awake then runs from the EndBatch below, with the
    // pose already set.
    BeginBatch();
    GameObject* o = Instantiate(original, parent);
    o->transform().SetPose(position, rotation);
    EndBatch();
    return o;
}
