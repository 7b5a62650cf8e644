#pragma once
// The pause menu: opening it slows the game to a stop behind a touch blocker; it holds the
// player's settings as live controls, saves them when it closes and lets the game speed up again
// once it is out of sight. Four hidden buttons (up, down, left, right) feed a sequence that, typed
// in full, opens the in-game debug console.
#include "Core/GameComponent.h"
#include "GameUI/DynamicUI.h"
#include "GameUI/NonDrawingGraphic.h"
#include "Platform/Audio/AudioClip.h"
#include "Platform/Audio/AudioSource.h"
#include "Platform/Fields.h"
#include "Platform/UI/Button.h"

#include <string>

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
    // A toggle clicks like a button; a slider ticks as it moves, higher towards its top.
    Handle<AudioSource> menuAudio;
    AudioClipRef sliderTick;
    static constexpr double TickSpacing = 0.06; // real seconds between two slider ticks

    void Show();
    void Hide();
    bool IsOpen() const;
    // One press of a hidden button: 'U', 'D', 'L' or 'R'.
    void FeedSequence(char step);
    int SequenceStep() const { return sequenceStep; }

    // The sound settings reach the mixer groups of every sound (mute wins over the volume).
    static void ApplyAudioSettings();

    DynamicUI* Panel() const { return static_cast<DynamicUI*>(UI.Get()); }
    bool SingleInstance() const override { return true; }
    void Awake() override;
    void Update() override;
    static void Fields(FieldList<GameMenu>& f);

private:
    void OnFullyHidden();
    void SetBlocking(bool on);
    void ListenToControls();
    void Tick(float normalized);

    int sequenceStep = 0;
    bool open = false;
    double lastTick = -1;
};
