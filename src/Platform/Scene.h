#pragma once
// The objects of one loaded scene: ownership, creation-order hook dispatch, deferred destruction,
// copying of templates and lookups.
#include "Platform/Component.h"
#include "Platform/GameObject.h"

#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

class Engine;
class Component;

class Scene {
public:
    // engine == nullptr makes a store of templates: its objects never get lifecycle calls.
    Scene(Engine* engine, std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name; }
    void SetName(std::string n) { name = std::move(n); }
    Engine* GetEngine() const { return engine; }
    bool RunsHooks() const { return engine != nullptr; }

    GameObject* CreateObject(std::string objectName, Transform* parent = nullptr);
    // Deferred to the end of the frame; the object (and its tree) reads as dead at once.
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    // Destroys at the first end of frame at or after `seconds` of scaled time from now.
    void Destroy(GameObject* object, float seconds);
    void DestroyImmediate(GameObject* object);
    void DestroyAll();

    // Deep copy of an object tree (from this scene or a template store) into this scene. References
    // inside the copied tree are redirected to the copies; references outside it are kept.
    GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
    GameObject* Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                            Transform* parent = nullptr);

    // Like Instantiate, from the scene's pool of copies of `original`: a copy made by Spawn whose
    // destruction comes at the end of a frame waits there, out of the scene, out of the physics
    // world and out of every hook, until the next Spawn of the same template hands it out again as a
    // fresh copy: the template's fields, last in creation order, the lifecycle calls again, and
    // handles to its former life null. A copy holding a class that cannot be reset (Component::
    // Reusable), or whose tree was changed, is freed as usual.
    GameObject* Spawn(const GameObject& original, Transform* parent = nullptr);
    GameObject* Spawn(const GameObject& original, const Vec3& position, const Quat& rotation,
                      Transform* parent = nullptr);
    // Copies waiting to be handed out again.
    int WaitingCopies() const { return static_cast<int>(waitingCopies.size()); }
    int WaitingCopiesOf(const GameObject& original) const;
    // Makes copies of `original` wait in that pool until there are `copies` of them, so the busiest
    // moment of play finds them ready instead of copying. They are made switched off: no lifecycle
    // call runs and nothing joins the physics world until Spawn hands one out.
    void Prewarm(const GameObject& original, int copies);

    const std::vector<GameObject*>& Roots() const { return roots; }
    // "Root/Child/..." from the scene's top level; the first match by name at every step.
    GameObject* Find(std::string_view path) const;
    GameObject* FindWithTag(std::string_view tag) const;
    // First component of the class in hierarchy order (roots in order, depth first).
    template <class T> T* FindFirst(bool includeInactive = false) const {
        for (GameObject* r : roots)
            if (T* t = r->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T> void FindAll(std::vector<T*>& out, bool includeInactive = false) const {
        for (GameObject* r : roots)
            r->GetComponentsInChildren<T>(out, includeInactive);
    }
    int ObjectCount() const { return static_cast<int>(objects.size()); }
    int ComponentCount() const { return liveComponents; }

    // Objects and components made between Begin and End get their first lifecycle calls at End, in
    // creation order, once the whole tree and its fields are in place.
    void BeginBatch() { ++batchDepth; }
    void EndBatch();

    // --- driven by the engine's frame loop ---
    void RunStarts();
    void RunFixedUpdates();
    void RunUpdates();
    void RunLateUpdates();
    void FlushDestroys(double scaledTime);
    void BroadcastPause(bool paused);
    void BroadcastFocus(bool focused);
    void BroadcastQuit();
    template <class F> void ForEachLiveComponent(F&& f) {
        for (size_t i = 0; i < components.size(); ++i)
            if (Component* c = components[i]; c && CanRun(c)) f(c);
    }

private:
    friend class GameObject;
    friend class Transform;
    friend class Component;

    void Register(Component* c);
    void Activate(Component* c);   // Awake / OnEnable as needed
    void Deactivate(Component* c); // OnDisable, routines end
    void MarkDestroyed(GameObject* o);
    void DestroyNow(GameObject* o);
    void DestroyComponentNow(Component* c);
    void AddRoot(GameObject* o);
    void RemoveRoot(GameObject* o);
    GameObject* CopyTree(const GameObject& src, Transform* parent,
                         std::unordered_map<const Object*, Object*>& map,
                         std::vector<std::pair<const Component*, Component*>>& comps,
                         PooledCopy* record = nullptr);
    // The template pool (ScenePool.cpp).
    bool Retire(GameObject* root); // false: the copy cannot wait, free it
    void Reuse(PooledCopy& copy, Transform* parent);
    void Forget(PooledCopy* copy);
    void FreeWaiting(PooledCopy* copy); // already out of the waiting list
    void FreeWaitingCopies();
    std::shared_ptr<LifeToken> FreshLife();
    static bool CanRun(const Component* c);
    template <class F> void RunHook(int hook, const char* name, F&& call);
    void LearnIdle(const Component& c, int hook);
    void CompactHookLists();

    Engine* engine;
    std::string name;
    std::vector<std::unique_ptr<GameObject>> objects;
    std::vector<GameObject*> roots;
    std::vector<Component*> components; // creation order; null where destroyed
    // Per hook, the components that may do something there, in creation order; null where destroyed
    // or found to have nothing to do.
    std::vector<Component*> hookLists[Component::HookCount];
    int hookNulls[Component::HookCount] = {};
    // Per class (by its type_info), the hooks it was found to do nothing in.
    std::unordered_map<const std::type_info*, unsigned> idleClasses;
    std::vector<Component*> pendingStart;
    std::vector<Component*> startScratch; // the list being started; both keep their capacity
    std::vector<Handle<Component>> batchComponents;
    std::vector<Handle<GameObject>> pendingDestroy;
    std::vector<Handle<Component>> flushComponents; // the destroy lists being worked through
    std::vector<Handle<GameObject>> flushObjects;
    std::vector<Handle<Component>> pendingComponentDestroy;
    std::vector<std::pair<double, Handle<GameObject>>> timedDestroy;
    std::vector<std::vector<Handle<Component>>> batchScratch; // one per nested EndBatch, kept
    int endBatchDepth = 0;
    std::vector<std::unique_ptr<PooledCopy>> pooledCopies; // every copy made by Spawn, live or waiting
    std::vector<PooledCopy*> waitingCopies;
    std::vector<std::shared_ptr<LifeToken>> spentLives; // of retired copies; reused once unreferenced
    // Spent lives found unreferenced by the last look over spentLives: nobody can take hold of one
    // again, so they are handed out without looking, and spentLives is only looked over when this
    // runs dry (a copy coming out takes a life per object and component, a dozen or more at once).
    std::vector<std::shared_ptr<LifeToken>> freeLives;
    int batchDepth = 0;
    int liveComponents = 0;
    int nullSlots = 0;
};

// Scene::FindFirst<T>() for a one-of-a-kind component looked at every frame (a panel, the map's
// dragger), without the walk over the scene: the component found is kept by handle, which reads null
// once it is destroyed (a scene load destroys everything), and is looked for again once it is gone,
// in another scene or switched off, as FindFirst passes over inactive objects.
template <class T> class KeptFind {
public:
    T* Get(const Scene& scene) {
        if (T* t = kept.Get();
            t && t->gameObject()->GetScene() == &scene && t->gameObject()->ActiveInHierarchy())
            return t;
        T* t = scene.FindFirst<T>();
        kept.Reset(t);
        return t;
    }

private:
    Handle<T> kept;
};
