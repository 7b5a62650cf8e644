#pragma once
// The HUD element that turns a primed effect into a running one: a slot-machine pick (an icon that
// flips seven times through random effect icons, slowing down, and lands on the primed effect's),
// then the effect starts, its name is announced in the colour of its kind, and a clock empties as
// its time runs out. The pick runs on unscaled time, so slow motion and fast forward do not change
// it.
//
// The frame (Update): a primed effect starts the pick; else a running effect sets the clock; else
// the display hides.
#include "Core/GameComponent.h"
#include "Platform/Audio/AudioSource.h"
#include "Platform/Fields.h"
#include "Platform/Math.h"
#include "Platform/Routine.h"

#include <random>
#include <string>
#include <string_view>
#include <vector>

class AGameEffect;
class DynamicUI;
class Image;

class GameEffectDisplay : public GameComponent {
    KR_GAME_COMPONENT(GameEffectDisplay)
public:
    static constexpr int Flips = 7;
    static constexpr float FirstFlipSpeed = 30, LastFlipSpeed = 10; // radians per second
    static constexpr float LandingSpeed = 5;                        // the last half flip
    static constexpr float SettleSeconds = 0.5f;
    static constexpr float AnnounceSeconds = 2;

    // --- configuration (scene) ---
    Handle<DynamicUI> iconSlider; // the sliding frame that holds the flipping icon
    Handle<Image> icon;
    Handle<Image> clockFill;
    Handle<Image> clockIcon; // optional: the running effect's icon on the clock's face
    Color neutralBackground{0.85f, 0.85f, 0.85f, 1};
    Color goodFill{0.36f, 1, 0.54f, 1};
    Color badFill{1, 0.25f, 0.25f, 1};
    Color neutralFill{0.4f, 0.8f, 1, 1};
    // The effect icons, as sprite names; a picture's name is the sprite's file name without its
    // folder ("effects/slomo" is "slomo") and matches an effect's IconName.
    std::vector<std::string> icons;
    // Optional: played on effectAudio when the pick lands and the effect starts, and when a running
    // effect runs out during a stage.
    Handle<AudioSource> effectAudio;
    AudioClipRef landSound, endSound;

    static void Fields(FieldList<GameEffectDisplay>& f);
    bool SingleInstance() const override { return true; }
    void Update() override;

    void Abort();

    // --- read-only state ---
    bool EventPicking() const { return eventPicking; }
    Color EventColor() const { return eventColor; }
    DynamicUI* Panel() const;
    // The picture of an icon name among `icons`, or none.
    const std::string* FindIcon(std::string_view iconName) const;
    static std::string_view PictureName(std::string_view sprite);
    Color KindColor(const AGameEffect& effect) const;

protected:
    void OnStageStart() override { Abort(); }
    void OnStageEnd() override { Abort(); }

private:
    Routine EventPickAnimation(AGameEffect* effect);
    Routine Flip(float& speed, bool landing, const std::string* landingIcon, bool& aborted);
    void EndPick();
    static void PutPicture(Image* image, const std::string* picture);
    void PutIcon(const std::string* picture) { PutPicture(icon.Get(), picture); }
    void PutRandomIcon();
    void SetIconWidth(float scale);
    void TextsOn(bool on);
    void PlaySound(const AudioClipRef& clip);

    bool eventPicking = false;
    bool textsSwitchedOff = false;
    bool effectRunning = false; // seen running last frame
    Color eventColor = Color::White();
    RoutineHandle pick;
    // The flipping icons are only for show: they draw from a source of their own, never the game's.
    std::minstd_rand iconDraws{20240611};
};
