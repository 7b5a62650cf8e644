/*
 * Runs the in-game menu: opening it blocks the screen behind and pauses the game, closing it saves
 * the settings and resumes. Hide only starts the closing; the game stays paused until the panel
 * reports FullyHidden and OnFullyHidden runs. The open flag ties these together, guarding against
 * repeated calls and telling a finished close from a menu that was reopened. While it is set,
 * Update passes the sound settings on to the mixer every frame. The direction buttons feed a
 * separate sequence check that opens the debug console.
 */
#include "GameUI/GameMenu.h"

#include "Core/GameManager.h"
#include "Platform/Audio/AudioSystem.h"
#include "Platform/ComponentRegistry.h"
#include "Platform/Log.h"
#include "Platform/Sdk/DebugConsole.h"
#include "Platform/Time.h"
#include "Platform/UI/Slider.h"
#include "Platform/UI/Toggle.h"
#include "Storage/SettingsManager.h"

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
        .Add("menuAudio", &GameMenu::menuAudio)
        .Add("sliderTick", &GameMenu::sliderTick);
}

void GameMenu::Awake() {
    GameComponent::Awake();
    // The listeners capture a handle rather than this, and check it before touching the menu.
    Handle<GameMenu> self(this);
    if (resumeButton)
        resumeButton->OnClick.AddListener([self] {
            GameManager::PlayClick();
            if (GameMenu* m = self.Get()) m->Hide();
        });
    // Each button stands for one letter, compared with the characters of cheatSequence.
    const std::pair<Handle<Button>*, char> directions[] = {
        {&upButton, 'U'}, {&downButton, 'D'}, {&leftButton, 'L'}, {&rightButton, 'R'}};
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
        // The event's own value is ignored, since Tick needs the position within the slider's
        // range, whatever its limits are.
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
    // A negative lastTick means there is no earlier tick to keep a distance from, so the sound
    // plays at once.
    if (lastTick >= 0 && now - lastTick < TickSpacing) return;
    lastTick = now;
    // Pitch follows the slider from 0.8 at the bottom to 1.4 at the top; the middle gives 1.1.
    audio->Pitch = 0.8f + 0.6f * normalized;
    audio->PlayOneShot(sliderTick);
}

void GameMenu::Update() {
    // The sliders and toggles change the settings at once; the sound follows them live.
    if (open) ApplyAudioSettings();
}

bool GameMenu::IsOpen() const {
    return open;
}

void GameMenu::SetBlocking(bool on) {
    if (!blocker) return;
    blocker->SetEnabled(on);
    blocker->RaycastTarget = on;
}

void GameMenu::Show() {
    if (open) return;
    open = true;
    SetBlocking(true);
    if (GMgr) GMgr->PauseTheGame(true, PauseRamp);
    if (DynamicUI* panel = Panel()) panel->Show();
}

void GameMenu::Hide() {
    if (!open) return;
    // Cleared before the panel is hidden, because OnFullyHidden does nothing while the menu counts
    // as open.
    open = false;
    try {
        SettingsManager::Save();
    } catch (const std::exception& e) {
        // A failed save is only logged, so the menu still closes and the game can resume.
        Log::Error("GameMenu: the settings were not saved: {}", e.what());
    }
    // Update stops applying settings once open is false, so a change made since its last run is
    // picked up here.
    ApplyAudioSettings();
    if (DynamicUI* panel = Panel())
        panel->Hide();
    else
        OnFullyHidden();
}

void GameMenu::OnFullyHidden() {
    if (open) return; // shown again while it was going away
    if (GMgr) GMgr->PauseTheGame(false, ResumeRamp);
    // The blocker stays up through the hide animation, so it is released only here.
    SetBlocking(false);
}

void GameMenu::FeedSequence(char step) {
    if (cheatSequence.empty()) return;
    // A wrong step clears the progress and is not itself taken as a new first step. With a
    // sequence of "UD", pressing U, U, D fails, and the player has to begin again with U.
    if (step != cheatSequence[static_cast<size_t>(sequenceStep)]) {
        sequenceStep = 0;
        return;
    }
    if (++sequenceStep < static_cast<int>(cheatSequence.size())) return;
    sequenceStep = 0;
    Log::Info("GameMenu: debug sequence entered, opening the debug console");
    // Entering the sequence a second time hides the popup object again, while the console call is
    // made each time.
    if (popup) popup->SetActive(!popup->ActiveSelf());
    DebugConsole::ShowPopup();
}

void GameMenu::ApplyAudioSettings() {
    try {
        // Both settings are read before any group is changed, so a read that throws leaves every
        // group at its old volume.
        const bool mute = SettingsManager::Get(Pref::SoundMasterMute).BoolValue();
        const float volume = SettingsManager::Get(Pref::SoundMasterVolume).FloatValue();
        // Through the mixer groups: the master volume is the clapperboard's, which fades it.
        for (std::string_view group : AudioSystem::SettingsGroups)
            AudioSystem::SetGroupVolume(group, mute ? 0.0f : volume);
    } catch (const std::logic_error&) {
        // A scene without settings keeps the output as it is.
    }
}
