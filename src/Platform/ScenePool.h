#pragma once
// What the scene keeps of a copy made by Scene::Spawn, so it can be handed out again: the template
// it came from and, in creation order, which template object and component each of its own is a
// copy of. Private to the scene (Scene.cpp, ScenePool.cpp).
#include "Platform/Fields.h"
#include "Platform/GameObject.h"

#include <memory>
#include <utility>
#include <vector>

struct PooledCopy {
    struct Node {
        const GameObject* Source;
        GameObject* Copy;
        size_t FirstComponent; // its components are Components[FirstComponent, next node's)
    };
    const GameObject* Original = nullptr;
    std::shared_ptr<LifeToken> OriginalLife; // a template that is gone is not copied from again
    GameObject* Root = nullptr;
    CopyContext Context;     // template object → its copy, for the reference fields
    std::vector<Node> Nodes; // pre-order, the root first
    std::vector<std::pair<const Component*, Component*>> Components;
    bool Waiting = false;
};

inline void NoteCopied(PooledCopy& record, const GameObject& source, GameObject& copy,
                       size_t firstComponent) {
    record.Nodes.push_back({&source, &copy, firstComponent});
}
