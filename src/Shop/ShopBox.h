#pragma once
// One item box of the shop: a ball model on its stand with its price above it, or, when the shop has
// more boxes than ball types, a dummy ball under a padlock and no price. A box can also be locked
// while it holds a ball (the regular ball in the campaign): the padlock shows and it cannot be bought.
// The box's collider is what a tap's ray meets.
#include "Core/BallDefinition.h"
#include "Platform/Component.h"
#include "Platform/Fields.h"

class TextMesh;

class ShopBox : public Component {
public:
    // --- configuration (scene) ---
    int ID = -1; // index in the shop's list, given by the shop
    Handle<GameObject> ballAttachmentPoint;
    Handle<GameObject> lockModel;
    Handle<TextMesh> priceText;
    Handle<GameObject> cameraMount;
    Handle<GameObject> dummyBall; // template

    static void Fields(FieldList<ShopBox>& f);

    // Shows `ball`'s model and price, or the dummy and the padlock for none. Setting the same ball
    // again changes nothing.
    void SetBall(const BallDefinition* ball);
    bool ForceLocked() const { return forceLocked; }
    void SetForceLocked(bool locked);

    bool HasBall() const { return currentBall != nullptr; }
    const BallDefinition* CurrentBall() const { return currentBall; }
    bool CanBeBought() const { return HasBall() && !forceLocked; }
    GameObject* CurrentDisplayModel() const { return currentDisplayModel.Get(); }

private:
    const BallDefinition* currentBall = nullptr; // owned by the game manager's ball list
    Handle<GameObject> currentDisplayModel;
    bool firstTime = true;
    bool forceLocked = false;
};
