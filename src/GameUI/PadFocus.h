#pragma once
// The controller's D-pad moves a visible focus between what a player could press now: the buttons
// on screen, on top and interactable (the menu's, a message's, an end panel's, the shop's bar), and
// the things in the 3D view a tap presses (the map's stage markers and survival entrance, the shop's
// boxes on their stands). A presses the focused one: a button as a press would, a thing with a tap
// of the pointer at its place on screen, through the same routing as the mouse. The focus is a frame
// drawn round it; it goes away when its target does (off screen, covered, gone). On the map, where
// no target lies that way, Up and Down scroll on.
#include "Platform/Component.h"
#include "Platform/Fields.h"
#include "Platform/Math.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/RectTransform.h"

#include <optional>
#include <vector>

class Camera;

class ShopContainer;

class PadFocus : public Component {
public:
    Handle<RectTransform> marker; // the frame, under a parent that spans the whole screen
    float margin = 10;            // canvas units the frame stands out round its button

    // What can take the focus, where a tap would press it and the screen box the frame goes round.
    struct Target {
        Button* button = nullptr;    // a button of the screen's UI, or
        GameObject* thing = nullptr; // a thing in the 3D view
        Vec2 tapAt{0, 0};            // screen pixels from the bottom left
        Vec2 min{0, 0}, max{0, 0};   // the box round it, in screen pixels
    };
    // Everything the focus could stand on now.
    std::vector<Target> Targets() const;

    Button* Focused() const;
    // The focused thing of the 3D view while a tap could press it, else null.
    GameObject* FocusedThing() const;
    // Moves the focus along `direction` (screen, y up) to the nearest target that way; without a
    // focus, to the target nearest the screen's centre. False when there is none.
    bool Move(Vec2 direction);
    // Presses the focused target; false when nothing pressable has the focus.
    bool PressFocused();

    static void Fields(FieldList<PadFocus>& f);
    void Update() override;

private:
    std::optional<Target> Current() const;
    const Camera* MapCamera() const;
    const Camera* ShopCamera(const ShopContainer*& shop) const;
    // uiOnlyButtonsBlock: a tap reaches the thing through any UI but a button (else through none).
    std::optional<Target> ThingTarget(GameObject* thing, const Camera& camera, bool uiOnlyButtonsBlock) const;
    void PlaceMarker();

    Handle<Button> focused;
    Handle<GameObject> focusedThing;
};
