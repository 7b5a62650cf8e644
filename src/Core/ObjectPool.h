#pragma once
// Ready-made copies of heavy objects (the fractured target models), so a hit never waits for one to
// be built. Copies are made at the pool's first frame and refilled one per template per frame, but
// not in the two frames after a copy was handed out.
#include "Platform/ComponentRegistry.h"
#include "Platform/Engine.h"
#include "Platform/Physics.h"
#include "Platform/Scene.h"

#include <vector>

template <class T> class ObjectPool : public Component {
public:
    // --- configuration ---
    int count = 16;                            // ready copies kept per template
    std::vector<Handle<GameObject>> templates; // addressed by index, the template id

    // --- run-time state ---
    std::vector<std::vector<Handle<GameObject>>> cache;
    std::vector<std::vector<Handle<T>>> components;
    std::vector<int> robin;
    int spawnCooldown = 0;

    static void Fields(FieldList<ObjectPool<T>>& f) {
        f.Add("count", &ObjectPool<T>::count).Add("templates", &ObjectPool<T>::templates);
    }

    static ObjectPool<T>* Instance() {
        if (!instance) {
            if (Engine* e = Engine::CurrentOrNull())
                instance = e->ActiveScene().template FindFirst<ObjectPool<T>>();
            if (instance) instance->CheckInit();
        }
        return instance.Get();
    }

    void Awake() override {
        instance = this;
        CheckInit();
    }

    void OnDestroy() override {
        if (instance.Get() == this) instance.Reset();
    }

    void CheckInit() {
        if (!cache.empty() || templates.empty()) return;
        cache.assign(templates.size(), std::vector<Handle<GameObject>>(count));
        components.assign(templates.size(), std::vector<Handle<T>>(count));
        robin.assign(templates.size(), 0);
    }

    void Start() override {
        CheckInit();
        for (size_t id = 0; id < cache.size(); ++id)
            for (int s = 0; s < count; ++s)
                if (!cache[id][s]) Fill(static_cast<int>(id), s);
    }

    void Update() override {
        if (spawnCooldown > 0) {
            --spawnCooldown;
            return;
        }
        for (size_t id = 0; id < cache.size(); ++id)
            for (int s = 0; s < count; ++s)
                if (!cache[id][s]) {
                    Fill(static_cast<int>(id), s);
                    break;
                }
    }

    // One ready copy of template `id`, or null when all are out. The copy stays where the pool keeps it,
    // kinematic; the caller places and releases it.
    T* Get(int id) {
        CheckInit();
        if (id < 0 || id >= static_cast<int>(cache.size())) return nullptr;
        for (int i = 0; i < count; ++i) {
            int slot = (robin[id] + i) % count;
            if (!cache[id][slot]) continue;
            T* t = components[id][slot].Get();
            cache[id][slot].Reset();
            components[id][slot].Reset();
            robin[id] = (robin[id] + 1) % count;
            spawnCooldown = 2;
            return t;
        }
        return nullptr;
    }

    GameObject* SpawnOne(int id) {
        GameObject* original = templates[id].Get();
        if (!original) return nullptr;
        GameObject* copy = GetScene()->Instantiate(*original, transform());
        std::vector<Rigidbody*> bodies;
        copy->GetComponentsInChildren<Rigidbody>(bodies, true);
        for (Rigidbody* b : bodies)
            b->SetKinematic(true);
        return copy;
    }

private:
    void Fill(int id, int slot) {
        GameObject* copy = SpawnOne(id);
        if (!copy) return;
        cache[id][slot] = copy;
        components[id][slot] = copy->GetComponent<T>();
    }

    static inline Handle<ObjectPool<T>> instance;
};
