#pragma once
// The scene-change curtain: two long bars swing in like the halves of a film clapperboard until they
// cover the screen along its diagonal, an icon and a label pop up in the middle and the game's sound
// fades out; after the change they swing away again and the sound comes back. One board lives in
// every scene; callers use the static operations and pass what to do once the animation is over
// (typically loading the next scene). Animations run on unscaled time.
#include "Platform/Audio/AudioSource.h"
#include "Platform/Component.h"
#include "Platform/Fields.h"
#include "Platform/UI/AnimationCurve.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/Text.h"

#include <functional>
#include <string>

class Clapperboard : public Component {
public:
    using CallbackAction = std::function<void()>;

    // --- configuration (scene) ---
    Handle<Graphic> Blocker; // full-screen, catches every touch while the board is closed or moving
    Handle<RectTransform> TopClapper;
    Handle<RectTransform> BottomClapper;
    Handle<Image> Icon;
    Handle<Text> Label;
    // Optional: played as an animated close begins, while the sound is still up (the bars' swish
    // and clack).
    Handle<AudioSource> closeSound;
    float AnimationLength = 0.5f;
    // Over the close (the open reads them backwards): bar swing progress, icon scale, label scale.
    AnimationCurve SpinCurve = AnimationCurve::EaseInOut(0, 0, 1, 1);
    AnimationCurve IconScaleCurve = AnimationCurve::EaseInOut(0, 0, 1, 1);
    AnimationCurve LabelScaleCurve = AnimationCurve::EaseInOut(0, 0, 1, 1);

    // No close has happened yet in this process: the first one is a plain black screen.
    static bool FirstAppStart;

    // --- static operations, on the scene's board (nothing happens without one) ---
    static Clapperboard* Instance();
    // Stops what runs (its callback never comes) and starts an animated close; `andThen` may be empty.
    static void Close(CallbackAction andThen = nullptr);
    static void Open(CallbackAction andThen = nullptr);
    static void FullClose();
    static void FullOpen();
    // Close, then load the named scene (at the end of that frame).
    static void CloseAndLoad(std::string sceneName);

    // Bar angle about the screen normal when closed: the screen's diagonal, 2 degrees short.
    static float ClosedAngle(float screenWidth, float screenHeight);
    static constexpr float OpenAngle = -90.0f;

    bool InFirstTimeMode() const { return firstTimeMode; }
    bool IsAnimating() const;

    void Awake() override;
    void OnDestroy() override;
    static void Fields(FieldList<Clapperboard>& f);

private:
    void StopAnimation();
    void FullCloseNow();
    void FullOpenNow();
    Routine AnimateClose(CallbackAction andThen);
    Routine AnimateOpen(CallbackAction andThen);

    void SetBarAngle(float degrees);
    void SetCentre(float scaleIcon, float scaleLabel, float alpha);
    void SetPartsActive(bool on);
    void SetBlocking(bool on);
    void LeaveFirstTimeMode();
    float CurrentClosedAngle() const;

    bool firstTimeMode = false;
    RoutineHandle running;
};
