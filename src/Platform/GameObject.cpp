/*
 * Keeps an object's path, layer and activity in step with the scene tree. An object is active when
 * its own flag is on and its parent, if any, is active too. SetActive and a change of parent both
 * lead to RefreshActivity, which switches the components through the scene and carries the result
 * down the subtree. A component added later is registered first, then activated only if the object
 * is active at that moment.
 */
#include "Platform/GameObject.h"

#include "Platform/Component.h"
#include "Platform/Log.h"
#include "Platform/Scene.h"

GameObject::GameObject(Scene* s, std::string n) : scene(s), name(std::move(n)), xform(this) {}

GameObject::~GameObject() = default;

void GameObject::SetLayer(int l) {
    if (l < 0 || l > 31) {
        Log::Error("Layer {} of '{}' is outside 0..31", l, name);
        return;
    }
    if (l == layer) return;
    layer = l;
    xform.NotifyLayerChanged();
}

std::string GameObject::Path() const {
    std::string p = name;
    for (const Transform* t = xform.Parent(); t; t = t->Parent())
        p = t->Owner()->Name() + "/" + p;
    return p;
}

void GameObject::PathInto(std::string& out) const {
    size_t length = name.size();
    for (const Transform* t = xform.Parent(); t; t = t->Parent())
        length += t->Owner()->Name().size() + 1;
    out.resize(length);
    size_t end = length;
    // Fills from the back: for "A/Bc" the length is 4, "Bc" goes in at 2, '/' at 1 and "A" at 0.
    for (const GameObject* o = this; o; o = o->xform.Parent() ? o->xform.Parent()->Owner() : nullptr) {
        const std::string& n = o->Name();
        end -= n.size();
        n.copy(out.data() + end, n.size());
        if (end > 0) out[--end] = '/';
    }
}

void GameObject::SetActive(bool on) {
    if (activeSelf == on) return;
    activeSelf = on;
    RefreshActivity();
}

void GameObject::OnParentChanged() {
    RefreshActivity();
}

void GameObject::RefreshActivity() {
    const Transform* p = xform.Parent();
    bool now = activeSelf && (!p || p->Owner()->activeInHierarchy);
    // Objects below depend on this one only through this flag, so an unchanged result ends the
    // walk here.
    if (now == activeInHierarchy) return;
    activeInHierarchy = now;
    for (size_t i = 0; i < components.size(); ++i) {
        Component* c = components[i].get();
        if (now)
            scene->Activate(c);
        else
            scene->Deactivate(c);
    }
    for (size_t i = 0; i < xform.Children().size(); ++i)
        xform.Children()[i]->Owner()->RefreshActivity();
}

Component* GameObject::AddComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->owner = this;
    components.push_back(std::move(c));
    xform.NoteTreeChanged();
    scene->Register(raw);
    if (activeInHierarchy) scene->Activate(raw);
    return raw;
}
