#pragma once
// `--screenshot-when`: the moment a screenshot run saves its picture, judged from what is on screen
// after a frame, the way a person holding the camera button would. `ball-flying` waits for a kicked
// ball a quarter second into its flight while the stage runs, `shop` for the shop once the camera has
// settled there, `shop-item` for a box's details fully up. With "{stage}" in the file name it saves
// one picture per stage (the stage number, two digits) and is done when every room of the scene has
// one; without, the first moment is the only picture.
#include <optional>
#include <set>
#include <string>
#include <string_view>

class Scene;

class ScreenshotMoment {
public:
    enum class Kind { BallFlying, Shop, ShopItem };
    static constexpr std::string_view StagePlaceholder = "{stage}";
    static constexpr int FlightFrames = 15; // far enough from the foot to read as a kick

    static std::optional<Kind> Parse(std::string_view name);
    static std::string_view Describe(Kind kind);

    ScreenshotMoment(Kind kind, std::string file);

    // Called after every frame: the file to save this frame as, or empty.
    std::string Check(Scene& scene);
    // Every room of the scene has its picture (per-stage files only).
    bool Complete() const { return complete; }
    bool PerStage() const { return perStage; }
    int Saved() const { return saved; }

private:
    bool Holds(Scene& scene, int& stage) const;
    std::string FileFor(int stage) const;

    Kind kind;
    std::string file;
    bool perStage = false;
    int framesHeld = 0;
    int heldStage = -1;
    std::set<int> taken;
    bool complete = false;
    int saved = 0;
};
