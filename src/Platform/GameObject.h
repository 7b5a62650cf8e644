#pragma once
// A named node of the scene: a transform, components, tag, layer and an active flag.
#include "Platform/Object.h"
#include "Platform/Transform.h"

#include <memory>
#include <string>
#include <vector>

class Component;
class Scene;
struct PooledCopy;

class GameObject : public Object {
public:
    GameObject(Scene* scene, std::string name);
    ~GameObject() override;

    const std::string& Name() const { return name; }
    void SetName(std::string n) { name = std::move(n); }
    const std::string& Tag() const { return tag; }
    void SetTag(std::string t) { tag = std::move(t); }
    bool CompareTag(std::string_view t) const { return tag == t; }
    int Layer() const { return layer; } // 0..31
    void SetLayer(int l);
    bool IsStatic() const { return isStatic; }
    void SetStatic(bool s) { isStatic = s; }
    Scene* GetScene() const { return scene; }
    // "Root/Child/Grandchild"
    std::string Path() const;
    // The same, written into `out` (whose buffer is kept where it is big enough).
    void PathInto(std::string& out) const;

    Transform& transform() { return xform; }
    const Transform& transform() const { return xform; }

    // Inside a copy made by Scene::Spawn but not its root: a part that ends before the whole copy
    // should switch itself off rather than be destroyed, so the copy stays whole and can come back.
    bool IsPartOfSpawnedCopy() const {
        if (pooled) return false;
        for (const Transform* t = xform.Parent(); t; t = t->Parent())
            if (t->Owner()->pooled) return true;
        return false;
    }

    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const { return activeInHierarchy; }
    void SetActive(bool on);

    template <class T, class... Args> T* AddComponent(Args&&... args) {
        return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    Component* AddComponent(std::unique_ptr<Component> c);
    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }

    template <class T> T* GetComponent() const {
        for (auto& c : components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && t->IsAlive()) return t;
        return nullptr;
    }
    template <class T> void GetComponents(std::vector<T*>& out) const {
        for (auto& c : components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && t->IsAlive()) out.push_back(t);
    }
    // Depth first, this object first.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* c : xform.Children())
            if (T* t = c->Owner()->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy) return;
        GetComponents<T>(out);
        for (Transform* c : xform.Children())
            c->Owner()->GetComponentsInChildren<T>(out, includeInactive);
    }
    // This object first, then its parent, and so on.
    template <class T> T* GetComponentInParent() const {
        for (const Transform* t = &xform; t; t = t->Parent())
            if (T* c = t->Owner()->GetComponent<T>()) return c;
        return nullptr;
    }

private:
    friend class Transform;
    friend class Scene;
    void OnParentChanged();
    void RefreshActivity(); // recompute activeInHierarchy here and below, firing hooks

    Scene* scene;
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool isStatic = false;
    bool activeSelf = true;
    bool activeInHierarchy = true;
    Transform xform;
    std::vector<std::unique_ptr<Component>> components;
    PooledCopy* pooled = nullptr; // on the root of a copy made by Scene::Spawn
};
