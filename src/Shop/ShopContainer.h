#pragma once
// The shop room inside the game scene, visited between stages: a set of item boxes, one per ball
// type. A tap on a box (a ray from the main camera through the pointer) flies the camera close to it
// and opens the item details with the ball's name, description and buy button; a tap on anything
// else, or the bar's back button, returns to the overview. A visit runs from Refresh (the manager
// enters shopping mode) to ClearSelection (survival's next stage), which reports the time spent, the
// balls bought and the Dukats spent.
#include "Platform/Audio/AudioClip.h"
#include "Platform/Component.h"
#include "Platform/Fields.h"
#include "Platform/UI/UIEvent.h"
#include "Shop/ShopBox.h"

#include <vector>

class AudioSource;
class Button;
class DynamicUI;
class GameManager;
class Text;

class ShopContainer : public Component {
public:
    // --- configuration (scene) ---
    Handle<GameObject> cameraMount; // the overview
    Handle<DynamicUI> itemDetails;
    Handle<Text> itemName;
    Handle<Text> itemDescription;
    Handle<Button> buyButton; // its clicks go to OnBuyCurrentItem
    // Played on the shop's own sound source beside the purchase: the visit's start and end, a box
    // picked, and a press on the buy button while it cannot sell (optional, each).
    AudioClipRef enterSound, leaveSound, selectSound, denySound;

    // After each purchase, with the ball type's id (run reports, tools).
    UIEvent<int> BallBought;

    static void Fields(FieldList<ShopContainer>& f);

    // --- operations ---
    void Show() { gameObject()->SetActive(true); }
    void Hide() { gameObject()->SetActive(false); }
    bool IsShown() const { return gameObject()->ActiveSelf(); }

    void ShowBalls();
    void Refresh();
    void OnBackgroundClick();
    void GoBack();
    void OnBuyCurrentItem();
    void ClearSelection();

    // --- state ---
    const std::vector<ShopBox*>& Boxes() const { return shopBoxes; }
    ShopBox* SelectedBox() const { return selectedBox.Get(); }
    // Whether a tap on a box now selects it (shopping, and no item panel over the boxes).
    bool TakesBoxTaps() const;
    float ShoppingTime() const { return shoppingTime; }
    const std::vector<int>& BallsPurchased() const { return ballsPurchased; }
    int StartDukats() const { return startDukats; }

    void Awake() override;
    void Update() override;

private:
    void CollectBoxes();
    void CameraTo(GameObject* mount, float time, float shadowDistance);
    void PlaySound(const AudioClipRef& clip);
    bool PressedDisabledBuy(Vec2 at) const;

    std::vector<ShopBox*> shopBoxes; // children of the shop object and of its direct children
    Handle<ShopBox> selectedBox;
    Handle<AudioSource> buyAudio;
    float shoppingTime = 0;
    std::vector<int> ballsPurchased;
    int startDukats = 0;
};
