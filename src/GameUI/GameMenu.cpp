/*
 * Runs the pause menu around a single open flag. Show sets it, pauses the game, holds back the
 * play keys and raises the touch blocker. Closing takes two steps: Hide saves and applies the
 * settings and sends the panel away, then OnFullyHidden lets the game run again and drops the
 * blocker. SettingsManager holds the state shared with the controls: while the menu is open,
 * Update applies sound and window from it every frame, and PullControls brings the controls back
 * in line after a change made elsewhere. Most readers of the settings catch std::logic_error, so
 * the menu also works in a scene without them.
 */
#include "GameUI/GameMenu.h"

#include "Core/GameManager.h"
#include "Platform/AppInfo.h"
#include "Platform/Audio/AudioSystem.h"
#include "Platform/ComponentRegistry.h"
#include "Platform/Engine.h"
#include "Platform/InputSystem.h"
#include "Platform/Log.h"
#include "Platform/Sdk/DebugConsole.h"
#include "Platform/SessionLog.h"
#include "Platform/Time.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/Slider.h"
#include "Platform/UI/Toggle.h"
#include "Platform/Window.h"
#include "Storage/SettingsManager.h"
#include "Storage/SettingsToggle.h"
#include "Storage/SliderSetting.h"

KR_COMPONENT(GameMenu);

void GameMenu::Fields(FieldList<GameMenu>& f) {
    f.Add("blocker", &GameMenu::blocker)
        .Add("popup", &GameMenu::popup)
        .Add("cheatSequence", &GameMenu::cheatSequence)
        .Add("resumeButton", &GameMenu::resumeButton)
        .Add("upButton", &GameMenu::upButton)
        .Add("downButton", &GameMenu::downButton)
        .Add("leftButton", &GameMenu::leftButton)
        .Add("rightButton", &GameMenu::rightButton)
        .Add("quitButton", &GameMenu::quitButton)
        .Add("resetButton", &GameMenu::resetButton)
        .Add("vibrationRows", &GameMenu::vibrationRows)
        .Add("settingsList", &GameMenu::settingsList)
        .Add("rowHeight", &GameMenu::rowHeight)
        .Add("menuAudio", &GameMenu::menuAudio)
        .Add("sliderTick", &GameMenu::sliderTick);
}

// The listeners keep a Handle and look it up at each call, so a button or panel that outlives the
// menu calls nothing.
void GameMenu::Awake() {
    GameComponent::Awake();
    Handle<GameMenu> self(this);
    if (resumeButton)
        resumeButton->OnClick.AddListener([self] {
            GameManager::PlayClick();
            if (GameMenu* m = self.Get()) m->Hide();
        });
    if (quitButton)
        quitButton->OnClick.AddListener([self] {
            GameManager::PlayClick();
            if (GameMenu* m = self.Get()) m->Quit();
        });
    if (resetButton)
        resetButton->OnClick.AddListener([self] {
            GameManager::PlayClick();
            if (GameMenu* m = self.Get()) m->ResetToDefaults();
        });
    const std::pair<Handle<Button>*, char> directions[] = {
        {&upButton, 'U'}, {&downButton, 'D'}, {&leftButton, 'L'}, {&rightButton, 'R'}};
    // The four buttons share one handler and differ only in the letter they feed to the sequence.
    for (auto [button, step] : directions)
        if (*button)
            (*button)->OnClick.AddListener([self, step = step] { // clang 14 cannot capture a binding
                if (GameMenu* m = self.Get()) m->FeedSequence(step);
            });
    if (DynamicUI* panel = Panel())
        panel->FullyHidden.AddListener([self] {
            if (GameMenu* m = self.Get()) m->OnFullyHidden();
        });
    ListenToControls();
    SetBlocking(false);
    ApplyAudioSettings();
    ShowOnlyWhatApplies();
}

void GameMenu::Start() {
    // The window opened fullscreen or not from the stored setting or the command line; the setting
    // shows what the window is, so opening the menu changes nothing.
    try {
        if (Window::Exists()) SettingsManager::Get(Pref::Fullscreen).SetBoolValue(Window::IsFullscreen());
    } catch (const std::logic_error&) {
    }
    // The stored setting already matches the window by now, so in effect this call only sets the
    // frame cap.
    ApplyWindowSettings();
}

// Runs in Awake and again at each Show. The rows are switched on or off first, because the layout
// below counts the active ones: with rowHeight 64, three active rows land at 0, -64 and -128,
// whatever inactive rows lie between them.
void GameMenu::ShowOnlyWhatApplies() {
    const bool desktop = !AppInfo::IsMobilePlatform();
    if (quitButton) quitButton->gameObject()->SetActive(desktop && Window::Exists());
    const bool rumble = AppInfo::IsMobilePlatform() || Window::HasRumbleDevice();
    for (Handle<GameObject>& row : vibrationRows)
        if (row) row->SetActive(rumble);
    if (!settingsList) return;
    Transform& list = settingsList->transform();
    int shown = 0;
    for (int i = 0; i < list.ChildCount(); ++i) {
        GameObject* row = list.GetChild(i)->Owner();
        if (!row->ActiveSelf()) continue;
        if (auto* rect = row->GetComponent<RectTransform>())
            rect->AnchoredPosition = {rect->AnchoredPosition.x, -rowHeight * static_cast<float>(shown)};
        ++shown;
    }
    // The panel loses the height of the rows it leaves out.
    DynamicUI* panel = Panel();
    auto* rect = panel ? panel->gameObject()->GetComponent<RectTransform>() : nullptr;
    if (!rect) return;
    // The full height is remembered once and each call subtracts from that. Subtracting from the
    // current height would shrink the panel at every opening. With a height of 640 and two rows of
    // 64 left out, the result is 512 each time.
    if (panelHeight < 0) panelHeight = rect->SizeDelta.y;
    rect->SizeDelta.y = panelHeight - rowHeight * static_cast<float>(list.ChildCount() - shown);
}

void GameMenu::ApplyWindowSettings() {
    try {
        Window::SetFrameCap(Window::FrameCapForChoice(SettingsManager::Get(Pref::FrameRateCap).IntValue()));
        const bool full = SettingsManager::Get(Pref::Fullscreen).BoolValue();
        // Update comes through here every frame while the menu is open, so the window is switched
        // and the session log written only when setting and window differ.
        if (Window::Exists() && full != Window::IsFullscreen()) {
            Window::SetFullscreen(full);
            SessionLog::FullscreenToggled(full);
        }
    } catch (const std::logic_error&) {
        // A scene without settings leaves the window as it is.
    }
}

void GameMenu::PullControls() {
    std::vector<SettingsToggle*> toggles;
    gameObject()->GetComponentsInChildren(toggles, true);
    for (SettingsToggle* t : toggles)
        t->Pull();
    std::vector<SliderSetting*> sliders;
    gameObject()->GetComponentsInChildren(sliders, true);
    for (SliderSetting* s : sliders)
        s->Pull();
}

void GameMenu::SetFullscreen(bool on) {
    try {
        // The setting has to change along with the window: if it kept the old value, Update would
        // switch the window back on the next frame of an open menu.
        SettingsManager::Get(Pref::Fullscreen).SetBoolValue(on);
    } catch (const std::logic_error&) {
    }
    if (Window::Exists() && on != Window::IsFullscreen()) {
        Window::SetFullscreen(on);
        SessionLog::FullscreenToggled(on);
    }
    PullControls();
    // Kept at once: a toggle by key does not wait for the menu to close.
    if (!open) SaveSettings();
}

void GameMenu::ToggleFullscreen() {
    bool now = Window::IsFullscreen();
    try {
        if (!Window::Exists()) now = SettingsManager::Get(Pref::Fullscreen).BoolValue();
    } catch (const std::logic_error&) {
    }
    SetFullscreen(!now);
}

// Sets each preference from its default text according to its declared type, then applies the
// results. Nothing is written to the file here; that happens at the next SaveSettings, such as
// when the menu closes.
void GameMenu::ResetToDefaults() {
    try {
        for (Pref p : AllPrefs()) {
            if (p == Pref::Uninitialized) continue;
            SettingsManager::SettingsValue& v = SettingsManager::Get(p);
            const PrefDescription& d = v.Description;
            switch (d.PrefType) {
            case PrefType::Bool:
                // The comparison is exact: only the text "True" gives true, and any other spelling
                // gives false.
                v.SetBoolValue(d.DefaultStringValue() == "True");
                break;
            case PrefType::Integer:
                // std::stoi and std::stof report bad text with exceptions derived from
                // std::logic_error, so a default that is no number ends in the catch below, just
                // as a missing setting does. The preferences handled before it keep their new
                // values.
                v.SetIntValue(std::stoi(d.DefaultStringValue()));
                break;
            case PrefType::Float:
                v.SetFloatValue(std::stof(d.DefaultStringValue()));
                break;
            default:
                v.SetStringValue(d.DefaultStringValue());
                break;
            }
        }
    } catch (const std::logic_error& e) {
        Log::Error("GameMenu: the settings could not be reset: {}", e.what());
        return;
    }
    Log::Info("GameMenu: every setting is back to its default");
    PullControls();
    ApplyWindowSettings();
    ApplyAudioSettings();
    // Update follows only sound and window, so the graphics quality must be applied here.
    SettingsManager::ApplyGraphicsQuality();
}

void GameMenu::Quit() {
    // Quitting does not pass through Hide, so the settings are saved here.
    SaveSettings();
    Log::Info("GameMenu: quit");
    if (Engine* e = Engine::CurrentOrNull()) e->Quit();
}

// Catches every std::exception and only logs it, so a failed save does not keep the menu from
// closing or the game from quitting.
void GameMenu::SaveSettings() {
    try {
        SettingsManager::Save();
    } catch (const std::exception& e) {
        Log::Error("GameMenu: the settings were not saved: {}", e.what());
    }
}

void GameMenu::OnApplicationFocus(bool focused) {
    if (focused || open) return; // coming back leaves the menu as it is
    try {
        if (!SettingsManager::Get(Pref::PauseOnFocusLoss).BoolValue()) return;
    } catch (const std::logic_error&) {
        return;
    }
    Show(Why::Focus);
}

void GameMenu::OnDestroy() {
    // Destroyed while open, the menu never reaches Hide. The input system belongs to the engine,
    // so the play keys would stay held back after the menu is gone.
    if (open)
        if (Engine* e = Engine::CurrentOrNull()) e->GetInput().HoldBackPlayKeys(false);
    GameComponent::OnDestroy();
}

void GameMenu::ListenToControls() {
    Handle<GameMenu> self(this);
    std::vector<Toggle*> toggles;
    gameObject()->GetComponentsInChildren(toggles, true);
    for (Toggle* t : toggles)
        t->OnValueChanged.AddListener([](bool) { GameManager::PlayClick(); });
    std::vector<Slider*> sliders;
    gameObject()->GetComponentsInChildren(sliders, true);
    for (Slider* s : sliders) {
        Handle<Slider> slider(s);
        // The slider passes its raw value, but Tick wants the position between the slider's ends,
        // so the handler asks the slider for it.
        s->OnValueChanged.AddListener([self, slider](float) {
            GameMenu* m = self.Get();
            if (m && slider) m->Tick(slider->NormalizedValue());
        });
    }
}

void GameMenu::Tick(float normalized) {
    AudioSource* audio = menuAudio.Get();
    if (!audio || !sliderTick) return;
    // A drag changes the value every frame; a tick every frame would buzz.
    const double now = Time::RealtimeSinceStartup();
    if (lastTick >= 0 && now - lastTick < TickSpacing) return;
    lastTick = now;
    // The pitch runs from 0.8 at the bottom through 1.1 in the middle to 1.4 at the top.
    audio->Pitch = 0.8f + 0.6f * normalized;
    audio->PlayOneShot(sliderTick);
}

void GameMenu::Update() {
    // The sliders and toggles change the settings at once; the sound and the window follow live.
    if (!open) return;
    ApplyAudioSettings();
    ApplyWindowSettings();
}

bool GameMenu::IsOpen() const {
    return open;
}

void GameMenu::SetBlocking(bool on) {
    if (!blocker) return;
    blocker->SetEnabled(on);
    blocker->RaycastTarget = on;
}

// A call while the menu is open does nothing, so the game is not paused twice and the session log
// keeps the first reason. The reason affects only that log entry.
void GameMenu::Show(Why why) {
    if (open) return;
    open = true;
    SessionLog::Paused(why == Why::Focus ? "focus" : "menu");
    if (Engine* e = Engine::CurrentOrNull()) e->GetInput().HoldBackPlayKeys(true);
    ShowOnlyWhatApplies(); // a pad plugged in since
    PullControls();
    SetBlocking(true);
    if (GMgr) GMgr->PauseTheGame(true, PauseRamp);
    if (DynamicUI* panel = Panel()) panel->Show();
}

// The game stays paused and the blocker stays up until the panel has gone, so presses during the
// closing movement do not reach the game. Without a panel no FullyHidden event would come, so the
// last step is called directly.
void GameMenu::Hide() {
    if (!open) return;
    open = false;
    if (Engine* e = Engine::CurrentOrNull()) e->GetInput().HoldBackPlayKeys(false);
    SaveSettings();
    // Update stops working once open is false, so a change made since its last run is applied
    // here.
    ApplyAudioSettings();
    ApplyWindowSettings();
    if (DynamicUI* panel = Panel())
        panel->Hide();
    else
        OnFullyHidden();
}

void GameMenu::OnFullyHidden() {
    if (open) return; // shown again while it was going away
    if (GMgr) GMgr->PauseTheGame(false, ResumeRamp);
    SetBlocking(false);
}

// Each right press moves sequenceStep one further; a wrong one sets it to 0 and does not itself
// count as a first step. With "UUDDLRLR", pressing U, U, U leaves it at 0, and all eight presses
// are needed again.
void GameMenu::FeedSequence(char step) {
    if (cheatSequence.empty()) return;
    if (step != cheatSequence[static_cast<size_t>(sequenceStep)]) {
        sequenceStep = 0;
        return;
    }
    // The count returns to 0 on reaching the length, which keeps the index above inside the
    // string.
    if (++sequenceStep < static_cast<int>(cheatSequence.size())) return;
    sequenceStep = 0;
    Log::Info("GameMenu: debug sequence entered, opening the debug console");
    // Entering the sequence a second time switches the popup off again, while the console is asked
    // to show each time.
    if (popup) popup->SetActive(!popup->ActiveSelf());
    DebugConsole::ShowPopup();
}

void GameMenu::ApplyAudioSettings() {
    try {
        // Muting sends 0 to the groups but leaves the stored volume alone, so unmuting brings the
        // same volume back.
        const bool mute = SettingsManager::Get(Pref::SoundMasterMute).BoolValue();
        const float volume = SettingsManager::Get(Pref::SoundMasterVolume).FloatValue();
        // Through the mixer groups: the master volume is the clapperboard's, which fades it.
        for (std::string_view group : AudioSystem::SettingsGroups)
            AudioSystem::SetGroupVolume(group, mute ? 0.0f : volume);
    } catch (const std::logic_error&) {
        // A scene without settings keeps the output as it is.
    }
}
