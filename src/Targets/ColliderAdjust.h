#pragma once
// Keeps a box collider at world height -2.51 while its object moves up and down (for an unrotated
// object of unit scale).
#include "Platform/Component.h"
#include "Platform/Fields.h"
#include "Platform/Physics.h"

class ColliderAdjust : public Component {
public:
    Handle<BoxCollider> myCollider;

    static void Fields(FieldList<ColliderAdjust>& f) { f.Add("myCollider", &ColliderAdjust::myCollider); }

    void Awake() override { Adjust(); }
    void Update() override { Adjust(); }

private:
    void Adjust() {
        if (BoxCollider* c = myCollider.Get()) c->Center = {0, -2.51f - transform()->Position().y, 0};
    }
};
