#pragma once
// The shop room inside the game scene, shown between stages. Here: shown or hidden and its camera
// mount; the ball boxes, buying and the shop bar come with the shop issue.
#include "Platform/Component.h"
#include "Platform/Fields.h"

class ShopContainer : public Component {
public:
    Handle<GameObject> cameraMount;

    static void Fields(FieldList<ShopContainer>& f) { f.Add("cameraMount", &ShopContainer::cameraMount); }

    void Show() { gameObject()->SetActive(true); }
    void Hide() { gameObject()->SetActive(false); }
    bool IsShown() const { return gameObject()->ActiveSelf(); }
    void Refresh() {}
};
