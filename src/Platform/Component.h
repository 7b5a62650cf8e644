#pragma once
// Base of everything that lives on a scene object and takes part in the frame.
#include "Platform/Object.h"
#include "Platform/Routine.h"

#include <string>
#include <vector>

class GameObject;
class Transform;
class Scene;
class Collider;
struct Collision;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject* gameObject() const { return owner; }
    Transform* transform() const;
    Scene* GetScene() const;
    const std::string& Name() const;

    bool Enabled() const { return enabled; }
    void SetEnabled(bool on);
    bool IsActiveAndEnabled() const;
    // The class name this component was registered under (or the C++ name if never registered).
    std::string TypeName() const;

    // --- lifecycle hooks, in the order a component meets them ---
    virtual void Awake() {}    // created (or first activated when created inactive)
    virtual void OnEnable() {} // became enabled and active
    virtual void Start() {}    // at the start of its first frame
    // The per-step and per-frame hooks. The base versions only note that the class has nothing to
    // do there, and the scene stops visiting it for that hook.
    virtual void FixedUpdate() { idleHooks |= 1u << FixedHook; }
    virtual void Update() { idleHooks |= 1u << UpdateHook; }
    virtual void LateUpdate() { idleHooks |= 1u << LateHook; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationQuit() {}
    // Physics contacts: the first step two colliders touch.
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}

    // --- reuse by the scene's template pool (Scene::Spawn) ---
    // Whether a copy of this class can be handed out again instead of being freed. Only a class that
    // puts back everything it changes at run time in OnReuse says yes.
    virtual bool Reusable() const { return false; }
    // The copy is handed out again: its fields are the template's once more and its lifecycle calls
    // (Awake, OnEnable, Start) follow; put the run-time state back as a fresh copy has it.
    virtual void OnReuse() {}
    // A copy made ahead to wait in the pool (Scene::Prewarm), before any lifecycle call: size the
    // run-time buffers its first use fills, so that use takes no new memory. Changes nothing else.
    virtual void OnPrewarm() {}

    // --- timed routines owned by this component ---
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle& handle); // clears the handle
    void StopAllRoutines();

    // --- component lookup on the owning object ---
    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;

private:
    friend class GameObject;
    friend class Scene;
    enum Hook { FixedHook, UpdateHook, LateHook, HookCount };
    unsigned idleHooks = 0;                  // bit per Hook: the class does nothing there
    int hookIndex[HookCount] = {-1, -1, -1}; // slot in the scene's list for each hook
    GameObject* owner = nullptr;
    bool enabled = true;
    bool awoken = false;
    bool started = false;
    bool enabledCalled = false; // OnEnable ran without a matching OnDisable
    int sceneIndex = -1;        // slot in the scene's creation-order list
};

#include "Platform/GameObject.h"

template <class T> T* Component::GetComponent() const {
    return owner->GetComponent<T>();
}
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner->GetComponentInChildren<T>(includeInactive);
}
template <class T> T* Component::GetComponentInParent() const {
    return owner->GetComponentInParent<T>();
}
