#pragma once
// The pause menu: opening it slows the game to a stop behind a touch blocker; it holds the
// player's settings as live controls, saves them when it closes and lets the game speed up again
// once it is out of sight. Four hidden buttons (up, down, left, right) feed a sequence that, typed
// in full, opens the in-game debug console. On the desktop it also quits, keeps the window's
// settings (fullscreen, frame-rate cap) in force, and opens by itself when the window loses focus.
// The map holds one too, behind its gear, so the settings are there outside a stage.
#include "Core/GameComponent.h"
#include "GameUI/DynamicUI.h"
#include "GameUI/NonDrawingGraphic.h"
#include "Platform/Audio/AudioClip.h"
#include "Platform/Audio/AudioSource.h"
#include "Platform/Fields.h"
#include "Platform/UI/Button.h"

#include <string>
#include <vector>

class GameMenu : public GameComponent {
    KR_GAME_COMPONENT(GameMenu)
public:
    static constexpr float PauseRamp = 0.5f;
    static constexpr float ResumeRamp = 1.5f;

    // --- configuration (scene) ---
    Handle<NonDrawingGraphic> blocker;
    Handle<GameObject> popup; // toggled by the hidden sequence
    std::string cheatSequence = "UUDDLRLR";
    Handle<Button> resumeButton;
    Handle<Button> upButton, downButton, leftButton, rightButton;
    Handle<Button> quitButton;  // the desktop only: phones leave through the system
    Handle<Button> resetButton; // every setting back to its default
    // Shown only where something can vibrate: a phone, or a desktop with a rumble device.
    std::vector<Handle<GameObject>> vibrationRows;
    // The rows of settings, stacked from the top, rowHeight apart; rows switched off leave no gap.
    Handle<GameObject> settingsList;
    float rowHeight = 64;
    // A toggle clicks like a button; a slider ticks as it moves, higher towards its top.
    Handle<AudioSource> menuAudio;
    AudioClipRef sliderTick;
    static constexpr double TickSpacing = 0.06; // real seconds between two slider ticks

    enum class Why { Menu, Focus };
    void Show(Why why = Why::Menu);
    void Hide();
    // Fullscreen on or off, kept as the setting; F11 and the menu's toggle both come here.
    void SetFullscreen(bool on);
    void ToggleFullscreen(); // from what the window is (the setting, without a window)
    void ResetToDefaults();
    void Quit();
    bool IsOpen() const;
    // One press of a hidden button: 'U', 'D', 'L' or 'R'.
    void FeedSequence(char step);
    int SequenceStep() const { return sequenceStep; }

    // The sound settings reach the mixer groups of every sound (mute wins over the volume).
    static void ApplyAudioSettings();

    DynamicUI* Panel() const { return static_cast<DynamicUI*>(UI.Get()); }
    bool SingleInstance() const override { return true; }
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool focused) override;
    static void Fields(FieldList<GameMenu>& f);

private:
    // The window follows the fullscreen and frame-rate settings; the menu's controls show them.
    void ApplyWindowSettings();
    void PullControls();
    static void SaveSettings();
    void ShowOnlyWhatApplies();
    void OnFullyHidden();
    void SetBlocking(bool on);
    void ListenToControls();
    void Tick(float normalized);

    int sequenceStep = 0;
    bool open = false;
    double lastTick = -1;
    float panelHeight = -1; // as the scene sets it, with every row shown
};
