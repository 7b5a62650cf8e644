/*
 * Polls the keyboard, pad and wheel each frame and turns them into button presses, menu toggles,
 * ball changes and map scrolling. Update decides which keys count at the moment; the actions it
 * calls return whether they did something, and that answer decides whether the key is logged.
 * Actions that stand for an on-screen button go through PressFirst and Pressable, so a covered or
 * disabled button ignores its key too. Panels are looked up in the scene on each press, while the
 * menu and the pad helpers sit on this component's own object.
 */
#include "GameUI/GameKeys.h"

#include "Core/GameManager.h"
#include "GameUI/GameMenu.h"
#include "GameUI/GameOverPopup.h"
#include "GameUI/MessagePanel.h"
#include "GameUI/PadAim.h"
#include "GameUI/PadFocus.h"
#include "GameUI/StageEndPanel.h"
#include "GameUI/SurvivalStageEndPanel.h"
#include "Platform/ComponentRegistry.h"
#include "Platform/Engine.h"
#include "Platform/InputSystem.h"
#include "Platform/Scene.h"
#include "Platform/SessionLog.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/EventSystem.h"
#include "Platform/UI/RectTransform.h"
#include "Shooting/BallSwitcherButton.h"
#include "Shooting/BallSwitcherPanel.h"
#include "Shooting/CameraDragger.h"
#include "Shop/ShopContainer.h"
#include "Shop/ShopTaskbar.h"

KR_COMPONENT(GameKeys);

void GameKeys::Fields(FieldList<GameKeys>& f) {
    f.Add("mapScrollStep", &GameKeys::mapScrollStep);
}

// Asks whether a touch on the middle of the button would reach it: the hit test there must lead
// back to the button's own object. A button under another panel therefore fails even though it is
// active and interactable.
bool GameKeys::Pressable(const Button* button) {
    if (!button || !button->IsActiveAndEnabled() || !button->IsInteractable()) return false;
    const GameObject* element = button->gameObject();
    const RectTransform* rect = element->GetComponent<RectTransform>();
    if (!rect) return false;
    Vec2 corners[4];
    rect->GetScreenCorners(corners);
    // The mean of two opposite corners is the centre: (100, 40) and (300, 120) give (200, 80).
    GameObject* hit = EventSystem::Get().HitTest((corners[0] + corners[2]) * 0.5f);
    if (!hit) return false;
    Component* handler = EventSystem::HandlerFor(hit);
    // The hit may be a child such as the caption, so the object that handles its events is
    // compared, or the hit itself when nothing handles them.
    return (handler ? handler->gameObject() : hit) == element;
}

// List order is priority, and at most one button is pressed per call. Null entries are allowed,
// since Pressable refuses them.
bool GameKeys::PressFirst(std::initializer_list<Button*> buttons) {
    for (Button* b : buttons)
        if (Pressable(b)) {
            b->Press();
            return true;
        }
    return false;
}

GameMenu* GameKeys::Menu() const {
    return gameObject()->GetComponent<GameMenu>();
}

bool GameKeys::DefaultButton() {
    Scene& scene = *GetScene();
    // An open menu, and below it a visible message, answers alone: if its button can't be pressed
    // the result is false, and the key does not fall through to the panels behind.
    if (GameMenu* menu = Menu(); menu && menu->IsOpen()) return PressFirst({menu->resumeButton.Get()});
    if (auto* message = scene.FindFirst<MessagePanel>(); message && message->IsVisible)
        return PressFirst({message->dismissButton.Get()});
    auto* end = scene.FindFirst<StageEndPanel>();
    auto* survival = scene.FindFirst<SurvivalStageEndPanel>();
    auto* over = scene.FindFirst<GameOverPopup>();
    auto* taskbar = scene.FindFirst<ShopTaskbar>();
    auto* shop = scene.FindFirst<ShopContainer>();
    // The shop's NEXT only from its overview: in a close-up the key could skip past a purchase.
    Button* shopNext = taskbar && !(shop && shop->SelectedBox()) ? taskbar->nextButton.Get() : nullptr;
    return PressFirst({end ? end->next.Get() : nullptr, survival ? survival->nextStageButton.Get() : nullptr,
                       over ? over->playAgainButton.Get() : nullptr, shopNext});
}

bool GameKeys::Retry() {
    Scene& scene = *GetScene();
    auto* end = scene.FindFirst<StageEndPanel>();
    auto* over = scene.FindFirst<GameOverPopup>();
    return PressFirst({end ? end->retry.Get() : nullptr, over ? over->playAgainButton.Get() : nullptr});
}

// Steps back one level: closes the open menu, else leaves a shop close-up, else opens the menu. A
// back button that can't be pressed falls through to opening the menu.
bool GameKeys::Back() {
    Scene& scene = *GetScene();
    GameMenu* menu = Menu();
    // A key that opens or closes the menu clicks as its buttons do.
    if (menu && menu->IsOpen()) {
        GameManager::PlayClick();
        menu->Hide();
        return true;
    }
    auto* shop = scene.FindFirst<ShopContainer>();
    if (auto* taskbar = scene.FindFirst<ShopTaskbar>(); shop && shop->SelectedBox() && taskbar)
        if (PressFirst({taskbar->backButton.Get()})) return true;
    if (!menu) return false;
    GameManager::PlayClick();
    menu->Show(GameMenu::Why::Menu);
    return true;
}

// Counts from 0 and must not be negative, as only the upper end is checked here.
bool GameKeys::SelectBall(int index) {
    auto* panel = GetScene()->FindFirst<BallSwitcherPanel>();
    if (!panel || index >= static_cast<int>(panel->Buttons().size())) return false;
    BallSwitcherButton* ball = panel->Buttons()[static_cast<size_t>(index)];
    return ball && PressFirst({ball->myButton.Get()});
}

bool GameKeys::SwitchBall(int step) {
    auto* panel = GetScene()->FindFirst<BallSwitcherPanel>();
    const GameManager* game = GameManager::Existing();
    if (!panel || !game || panel->Buttons().empty()) return false;
    // i stops at n - 1, so the selected ball is not tried again. The second % n handles stepping
    // below zero, as C++ remainders keep the sign: with 3 balls, ball 0 and step -1, -1 becomes 2.
    const int n = static_cast<int>(panel->Buttons().size());
    // The next type along that can be pressed, wrapping round.
    for (int i = 1; i < n; ++i)
        if (SelectBall(((game->SelectedBallID() + step * i) % n + n) % n)) return true;
    return false;
}

bool GameKeys::ScrollMap(float notches) {
    auto* dragger = GetScene()->FindFirst<CameraDragger>();
    if (!dragger || notches == 0) return false;
    // Forward (a wheel turned away, the Up arrow) goes deeper into the map: against the drag's
    // "up", which follows the finger.
    dragger->Glide(-dragger->up * (notches * mapScrollStep));
    return true;
}

// The key is tested first, so the action runs only on the frame it goes down, and the key is
// logged only if the action did something.
bool GameKeys::Acted(InputSystem& input, int key, bool (GameKeys::*action)()) {
    if (!input.GetKeyDown(key) || !(this->*action)()) return false;
    SessionLog::KeyActedOn(key);
    return true;
}

void GameKeys::Update() {
    InputSystem& input = Engine::Current().GetInput();
    // Every shortcut starts with a key going down or the wheel turning; most frames have neither.
    if (!input.AnyKeyDown() && input.ScrollDelta() == 0) return;
    GameMenu* menu = Menu();
    const bool alt = input.GetKey(Keys::Alt);
    for (int key : {Keys::F11, Keys::Return})
        if (input.GetKeyDown(key) && (key == Keys::F11 || alt) && menu) {
            menu->ToggleFullscreen();
            SessionLog::KeyActedOn(key);
        }
    // A drag of the controller's stick takes A and B for itself (kick and cancel).
    const PadAim* pad = gameObject()->GetComponent<PadAim>();
    const bool padOwnsButtons = pad && pad->OwnsButtons();
    Acted(input, Keys::Escape, &GameKeys::Back);
    if (!padOwnsButtons) Acted(input, Keys::PadB, &GameKeys::Back);
    // These toggle the menu directly; unlike Back, they don't leave a shop close-up first.
    for (int key : {static_cast<int>('p'), Keys::PadStart})
        if (input.GetKeyDown(key) && menu) {
            GameManager::PlayClick();
            if (menu->IsOpen())
                menu->Hide();
            else
                menu->Show(GameMenu::Why::Menu);
            SessionLog::KeyActedOn(key);
        }
    // With Alt held, Return has already served as the fullscreen toggle above.
    if (!alt) Acted(input, Keys::Return, &GameKeys::DefaultButton);
    Acted(input, Keys::Space, &GameKeys::DefaultButton);
    // A presses what the D-pad put the focus on, else the default button.
    if (!padOwnsButtons && input.GetKeyDown(Keys::PadA)) {
        auto* focus = gameObject()->GetComponent<PadFocus>();
        if ((focus && focus->PressFocused()) || DefaultButton()) SessionLog::KeyActedOn(Keys::PadA);
    }
    // Asked after the keys above have acted, so it sees a menu they have just opened or closed.
    if (menu && menu->IsOpen()) return; // under the menu nothing else answers
    Acted(input, 'r', &GameKeys::Retry);
    for (int i = 0; i < 3; ++i)
        if (input.GetKeyDown('1' + i) && SelectBall(i)) SessionLog::KeyActedOn('1' + i);
    if (input.GetKeyDown(Keys::PadLeftShoulder) && SwitchBall(-1))
        SessionLog::KeyActedOn(Keys::PadLeftShoulder);
    if (input.GetKeyDown(Keys::PadRightShoulder) && SwitchBall(1))
        SessionLog::KeyActedOn(Keys::PadRightShoulder);
    // The wheel is no key: its notches show in the map's movement, not in the log of keys.
    if (input.ScrollDelta() != 0) ScrollMap(input.ScrollDelta());
    for (auto [key, notches] : {std::pair{Keys::Up, 1.0f}, std::pair{Keys::Down, -1.0f}})
        if (input.GetKeyDown(key) && ScrollMap(notches)) SessionLog::KeyActedOn(key);
}
