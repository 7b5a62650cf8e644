#pragma once
// The controller's D-pad moves a visible focus between the buttons a player could press now (on
// screen, on top, interactable: the menu's, a message's, an end panel's, the shop's bar), and A
// presses the focused one. The focus is a frame drawn over the button; it goes away when its button
// does.
#include "Platform/Component.h"
#include "Platform/Fields.h"
#include "Platform/Math.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/RectTransform.h"

class PadFocus : public Component {
public:
    Handle<RectTransform> marker; // the frame, under a parent that spans the whole screen
    float margin = 10;            // canvas units the frame stands out round its button

    Button* Focused() const;
    // Moves the focus along `direction` (screen, y up) to the nearest button that way; without a
    // focus, to the button nearest the screen's centre. False when there is none.
    bool Move(Vec2 direction);
    // Presses the focused button; false when nothing pressable has the focus.
    bool PressFocused();

    static void Fields(FieldList<PadFocus>& f);
    void Update() override;

private:
    void PlaceMarker();

    Handle<Button> focused;
};
