#pragma once
// Ready-made copies of heavy objects (the fractured target models), so a hit never waits for one to
// be built. Copies are made at the pool's first frame and refilled one per template per frame, but
// not in the two frames after a copy was handed out.
//
// A ready copy waits switched off, so it is neither in the physics world nor visited by the frame's
// hooks; Get switches it on as its template is. A copy that is done can come back with Return and
// refills a slot before a new one is built, so a steady game builds nothing after its first hits.
// Copies given back come only after their pieces ran out, so a burst of breaks still outruns them:
// `reserve` more copies per template are built at the first frame, waiting as given-back ones do,
// so the game's busiest moments draw on them instead of building in the middle of play.
// A class T with a static `PoolBuilds()` decides whether the pool makes copies at all (cosmetic
// objects a run does without); T's `OnPooled(pool, id)`, if it has one, learns where a copy belongs.
#include "Platform/ComponentRegistry.h"
#include "Platform/Engine.h"
#include "Platform/Physics.h"
#include "Platform/Scene.h"

#include <algorithm>
#include <vector>

template <class T> class ObjectPool : public Component {
public:
    // --- configuration ---
    int count = 16;                            // ready copies kept per template
    int reserve = 0;                           // more copies per template built at the first frame
    std::vector<Handle<GameObject>> templates; // addressed by index, the template id

    // --- run-time state ---
    std::vector<std::vector<Handle<GameObject>>> cache;
    std::vector<std::vector<Handle<T>>> components;
    std::vector<int> robin;
    int spawnCooldown = 0;
    std::vector<std::vector<Handle<T>>> spare; // copies given back, waiting to refill a slot

    static void Fields(FieldList<ObjectPool<T>>& f) {
        f.Add("count", &ObjectPool<T>::count)
            .Add("reserve", &ObjectPool<T>::reserve)
            .Add("templates", &ObjectPool<T>::templates);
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
        spare.assign(templates.size(), {});
        for (auto& list : spare)
            list.reserve(static_cast<size_t>(count) * 2 + static_cast<size_t>(std::max(reserve, 0)));
    }

    static bool Builds() {
        if constexpr (requires { T::PoolBuilds(); })
            return T::PoolBuilds();
        else
            return true;
    }

    void Start() override {
        CheckInit();
        for (size_t id = 0; id < cache.size(); ++id) {
            for (int s = 0; s < count; ++s)
                if (!cache[id][s]) Fill(static_cast<int>(id), s);
            if (!Builds()) continue;
            for (int r = 0; r < reserve; ++r)
                if (GameObject* copy = Build(static_cast<int>(id)))
                    if (T* t = copy->GetComponent<T>()) spare[id].emplace_back(t);
        }
        // Their pieces join the physics world when released: room for all of them at once.
        if (Engine* engine = Engine::CurrentOrNull()) {
            std::vector<Collider*> colliders; // every pool copy's, together
            for (size_t id = 0; id < cache.size(); ++id) {
                for (auto& copy : cache[id])
                    if (copy) copy->GetComponentsInChildren<Collider>(colliders, true);
                for (auto& t : spare[id])
                    if (t) t->gameObject()->template GetComponentsInChildren<Collider>(colliders, true);
            }
            const int total = static_cast<int>(colliders.size());
            engine->Physics().ReserveColliders(total);
        }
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
            GameObject* copy = cache[id][slot].Get();
            cache[id][slot].Reset();
            components[id][slot].Reset();
            robin[id] = (robin[id] + 1) % count;
            spawnCooldown = 2;
            if (GameObject* original = templates[id].Get()) copy->SetActive(original->ActiveSelf());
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
        copy->SetActive(false);
        return copy;
    }

    // Takes back a copy of template `id` that is done; it waits switched off under the pool, in the
    // template's local pose, until a slot needs it. The caller has put its parts back in place.
    void Return(int id, T* t) {
        if (!t || id < 0 || id >= static_cast<int>(spare.size())) return;
        GameObject* copy = t->gameObject();
        copy->SetActive(false);
        copy->transform().SetParent(transform(), false);
        if (GameObject* original = templates[id].Get())
            copy->transform().SetLocalPose(original->transform().LocalPosition(),
                                           original->transform().LocalRotation());
        spare[id].emplace_back(t);
    }

private:
    void Fill(int id, int slot) {
        while (!spare[id].empty()) {
            T* t = spare[id].back().Get();
            spare[id].pop_back();
            if (!t) continue; // destroyed while it waited
            cache[id][slot] = t->gameObject();
            components[id][slot] = t;
            return;
        }
        if (!Builds()) return;
        GameObject* copy = Build(id);
        if (!copy) return;
        cache[id][slot] = copy;
        components[id][slot] = copy->GetComponent<T>();
    }

    // A new copy that knows its pool.
    GameObject* Build(int id) {
        GameObject* copy = SpawnOne(id);
        if (!copy) return nullptr;
        T* t = copy->GetComponent<T>();
        if constexpr (requires { t->OnPooled(this, id); })
            if (t) t->OnPooled(this, id);
        return copy;
    }

    static inline Handle<ObjectPool<T>> instance;
};
