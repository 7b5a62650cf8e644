#pragma once
// The keyboard and game-controller shortcuts of every scene with a game menu, each acting on what a
// player sees, as a press would:
//   Escape / P / pad Start  open and close the menu (Escape backs out of the shop's close-up first)
//   Enter / Space / pad A   the default button: the menu's RESUME, a message's OK, an end panel's
//                           NEXT, the shop's NEXT
//   R                       RETRY on an end panel (PLAY AGAIN on the final game-over panel)
//   1 / 2 / 3, shoulders    the ball types
//   wheel, Up / Down        scroll the map
//   F11, Alt+Enter          fullscreen
//   pad B                   back, as Escape
//   pad A                   the button the D-pad focused (PadFocus), else the default button
// (A controller's stick aims and its A kicks: PadAim.)
// A button only answers while a pointer could press it (on screen, on top, interactable), so a key
// never reaches a panel under the menu or one still flying in. Every key acted on is logged for the
// run's report.
#include "Platform/Component.h"
#include "Platform/Fields.h"

class Button;
class GameMenu;
class GameObject;
class InputSystem;

class GameKeys : public Component {
public:
    // How far one wheel notch or arrow press moves the map's camera, in world units.
    float mapScrollStep = 4;

    // Whether a pointer pressing the button's centre now would click it.
    static bool Pressable(const Button* button);

    static void Fields(FieldList<GameKeys>& f);
    void Update() override;
    // Glides the map's camera `notches` wheel notches deeper (back for negative); false off the map.
    bool ScrollMap(float notches);

private:
    GameMenu* Menu() const;
    // Presses the first pressable of the buttons; false when none is.
    static bool PressFirst(std::initializer_list<Button*> buttons);
    bool DefaultButton();
    bool Retry();
    bool Back();
    bool SelectBall(int index);
    bool SwitchBall(int step);
    bool Acted(InputSystem& input, int key, bool (GameKeys::*action)());
};
