/*
 * Puts a copy of a ball's model, or of the dummy, on the box's stand and keeps the price and
 * padlock matching. SetBall rebuilds the display when the ball changes, while SetForceLocked only
 * switches the padlock and remembers the state for later SetBall calls.
 */
#include "Shop/ShopBox.h"

#include "Platform/ComponentRegistry.h"
#include "Platform/GameObject.h"
#include "Platform/Render/TextMesh.h"
#include "Platform/Scene.h"

#include <string>

KR_COMPONENT(ShopBox);

void ShopBox::Fields(FieldList<ShopBox>& f) {
    f.Add("ID", &ShopBox::ID)
        .Add("ballAttachmentPoint", &ShopBox::ballAttachmentPoint)
        .Add("lockModel", &ShopBox::lockModel)
        .Add("priceText", &ShopBox::priceText)
        .Add("cameraMount", &ShopBox::cameraMount)
        .Add("dummyBall", &ShopBox::dummyBall);
}

void ShopBox::SetBall(const BallDefinition* ball) {
    // Balls are compared by address. firstTime lets an initial null through, since currentBall
    // already starts as null and the dummy would otherwise never be built.
    if (ball == currentBall && !firstTime) return;
    currentBall = ball;
    firstTime = false;
    if (GameObject* old = currentDisplayModel.Get()) GetScene()->Destroy(old);
    currentDisplayModel.Reset();

    GameObject* model = ball ? ball->Model.Get() : dummyBall.Get();
    Transform* at = ballAttachmentPoint ? &ballAttachmentPoint->transform() : transform();
    if (model) {
        GameObject* copy = GetScene()->Instantiate(*model, at);
        // The copy is activated explicitly, so the template itself may stay inactive in the scene.
        copy->SetActive(true);
        copy->transform().SetLocalPosition({0, 0, 0});
        copy->transform().SetLocalRotation(Rotations::Identity());
        currentDisplayModel = copy;
    }
    if (lockModel) lockModel->SetActive(ball == nullptr || forceLocked);
    if (TextMesh* price = priceText.Get()) {
        if (ball) price->SetText(std::to_string(ball->Price));
        price->gameObject()->SetActive(ball != nullptr);
    }
}

void ShopBox::SetForceLocked(bool locked) {
    if (locked != forceLocked && lockModel) lockModel->SetActive(locked && HasBall());
    forceLocked = locked;
}
