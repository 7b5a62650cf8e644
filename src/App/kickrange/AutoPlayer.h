#pragma once
// The automatic player of headless runs, for testing and balancing. Between frames it looks at the
// game as a player would see it and answers through the same pointer input a player uses: it taps a
// shown message's OK button, and when the game lets it shoot it picks a shown target, searches the
// launcher's own path prediction for the yaw and pitch that meet it, presses on the aim panel, drags
// until the launcher's aim reads that yaw and pitch, and lets go. Every button it needs (message OK,
// the stage-end panels' next and retry, the game-over popup's continue and decline) is a tap at the
// button's place on the screen, routed like a mouse press; it calls no game function to move on.
// It retries a failed campaign stage up to three times in a row and takes a survival continue when
// it can pay the Dukats, else declines. Its play is done when the campaign's last panel has been
// left, when the game-over popup's final panel is up, or when it cannot go on (the reason is
// logged). The panel handling lives in AutoPlayerPanels.cpp, the aim search in AutoPlayerAim.cpp.
//
// For balancing it can aim like a person: with an aim error it misses the computed yaw and pitch by
// a random amount (normal, that many degrees of standard deviation on each axis). Those draws come
// from its own generator seeded with the run's seed, so the game's own random numbers are the same
// with and without it, and a run with a fixed seed repeats exactly.
#include "Platform/GameObject.h"
#include "Platform/Math.h"
#include "Platform/Scene.h"
#include "Shooting/BallLauncher.h"

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class AimPanel;
class BackToMapButton;
class BallSwitcherPanel;
class CameraDragger;
class InfiniteRoom;
class MessagePanel;
class ProgRoomGenerator;
class BallTarget;
class Engine;
class GameManager;
class GameOverPopup;
class StageEndPanel;
class SurvivalStageEndPanel;

class AutoPlayer {
public:
    // The same player on the progression map (AutoPlayerMap.cpp): it taps the marker of the stage to
    // play next (the first unlocked one without stars, else the one with the fewest stars while the
    // campaign is not completed), or the survival entrance once it is, as pointer presses at their
    // screen positions; a marker off screen is brought into view with a drag first.
    class MapPlayer {
    public:
        static constexpr float LookSeconds = 1.0f;           // the map is looked at before the first tap
        static constexpr float RetrySeconds = 3.0f;          // a tap that changed nothing is tried again
        static constexpr int DragSteps = 8, SettleSteps = 4; // frames of one scroll drag
        explicit MapPlayer(Engine& engine);
        void Tick(float dt);
        int Taps() const { return taps; }
        int Drags() const { return drags; }

    private:
        bool Busy() const;
        GameObject* PickTarget() const;
        void Drag(float pixels);

        Engine& engine;
        // What it looks at on every frame, found once.
        mutable KeptFind<CameraDragger> dragger;
        mutable KeptFind<ProgRoomGenerator> map;
        mutable KeptFind<InfiniteRoom> entrance;
        float clock = 0;
        float waitUntil = 0;
        int dragStepsLeft = 0;
        float dragStep = 0;
        Vec2 pointer{0, 0};
        int taps = 0, drags = 0;
    };

    // A run that follows the map: the last stage's next button leaves for the map (or the campaign
    // shop first) and play goes on there instead of ending with the scene (AutoPlayerMap.cpp).
    bool leaveAtLastStage = false;
    // --ads was given: the rewarded ads the panels offer are taken (a continue the Dukats cannot
    // pay for, one ad-paid retry of each bonus stage), so the ad answers can be measured.
    bool takeAds = false;
    static constexpr float AdAnswerSeconds = 3; // an ad press that changed nothing by then failed

    static constexpr int PointerId = 0;
    static constexpr float AimTolerance = 0.1f;  // degrees, both axes, before letting go
    static constexpr float MaxDragStep = 48.0f;  // pixels per frame, as a quick finger moves
    static constexpr float MaxAimSeconds = 1.5f; // a drag that cannot settle is let go anyway
    static constexpr float HitRadius = 0.45f;    // a path this close to a target's centre meets it
    static constexpr float MessageDelay = 0.5f;  // a message is read before its OK is tapped
    static constexpr float PanelDelay = 0.5f;    // a panel that is fully up is read before a press
    static constexpr float PressWait = 0.75f;    // after a press, time for it to take before another
    static constexpr float NoPanelLimit = 10.0f; // a stage end with no panel coming up ends the play
    static constexpr int MaxRetriesInARow = 3;

    AutoPlayer(Engine& engine, GameManager& game, float aimErrorDegrees = 0, uint64_t seed = 0);

    // Called between two frames: reads the state the last frame left and queues the pointer events
    // the next frame delivers. `dt` is the frame time just stepped.
    void Tick(float dt);

    // Taps the UI element at `objectPath` (a path in the active scene, "Canvas/StageEndPanel/Panel/Next")
    // at the centre of its rectangle, through the same routing as a mouse; the press lands in the next
    // frame. False (and nothing pressed) unless the element is active, interactable and the topmost
    // element catching touches at that point, so a press never goes to whatever lies there instead.
    bool PressUIElement(std::string_view objectPath);
    bool PressUIElement(GameObject& element);

    // Play is over; the reason was logged.
    bool Done() const { return done; }
    const std::string& DoneReason() const { return doneReason; }

    int Kicks() const { return kicks; }
    int Cancels() const { return cancels; }
    int MessagesDismissed() const { return messagesDismissed; }
    int StagesAdvanced() const { return stagesAdvanced; }
    int Retries() const { return retries; }
    int ContinuesTaken() const { return continuesTaken; }
    int AdsPressed() const { return adsPressed; }

    // --- in the shop (AutoPlayerShop.cpp) ---
    // Per visit, in this order while the Dukats last: bombs, electro balls, then regular balls
    // (survival only; the campaign does not sell them).
    static constexpr int ShopBuyOrder[3] = {1, 2, 0};
    static constexpr int ShopBuyLimit[3] = {10, 5, 5}; // by ball type id: regular, bomb, electro
    static constexpr float ShopStepDelay = 0.4f;       // a look at the shop between two presses
    int ShopVisits() const { return shopVisits; }

private:
    struct Aim {
        Vec2 YawPitch{0, 0};
        float Miss = 1e9f;       // closest approach of the path to the aimed point
        float FlightSeconds = 0; // to that closest point
    };
    // A target a ball is on its way to, left alone until the ball should have arrived.
    struct Pending {
        Handle<GameObject> Target;
        float Until = 0;
    };
    struct Track {
        Handle<GameObject> Target;
        Vec3 Last{0, 0, 0};
        Vec3 Velocity{0, 0, 0};
    };

    // --- panels (AutoPlayerPanels.cpp): true while a panel holds the player's attention ---
    // Every panel the player answers, in the order they cover each other; a new panel's handler
    // goes in here.
    bool HandlePanels();
    bool HandleMessage();
    // In the shop (AutoPlayerShop.cpp): true while shopping.
    bool HandleShop();
    void StepShop();
    bool HandleStageEnd();
    // Picks a bomb or an electro ball on the ball switcher when one pays off (AutoPlayerSwitcher.cpp).
    bool HandleSwitcher();
    bool HandleCampaignEnd(StageEndPanel& panel);
    bool HandleLeaveForMap();
    bool HandleSurvivalEnd(SurvivalStageEndPanel& panel);
    bool HandleGameOver(GameOverPopup& popup);
    // True once the panel has been fully up for PanelDelay (the clock starts at its first sight).
    bool PanelRead(bool fullyShown);
    bool Pressed(GameObject* element);
    void Finish(std::string reason);

    bool ReadyToShoot() const;
    BallTarget* PickTarget() const;
    bool IsPending(const GameObject* target) const;
    void TrackTargets(float dt);
    Vec3 VelocityOf(const GameObject* target) const;
    // Where to aim for `target` so the ball meets it, leading a moving target.
    Aim Solve(BallTarget& target, bool refineOnly);
    // The path of an aim (leaving with `launch`) and its closest approach to `point`; an aim whose
    // path cannot come closer than `mustBeat` comes back untraced, with no miss (AutoPlayerAim.cpp).
    Aim Evaluate(Vec2 yawPitch, Vec3 launch, Vec3 point, float mustBeat = 1e30f);
    void StartAim(BallTarget& target);
    void StepAim(float dt);
    void Release(bool cancel);
    void MovePointer(Vec2 to);

    Engine& engine;
    GameManager& game;
    float aimError = 0;
    std::mt19937_64 errorSource;
    Vec2 error{0, 0}; // this aim's miss, drawn when the aim starts
    BallLauncher* launcher = nullptr;
    // Read once per aim search: where the ball leaves from and the frame its aim turns in.
    BallLauncher::LaunchFrame launchFrame;
    size_t pathPoints = 0;   // of the launcher's own path
    // The same for every path of one search: gravity (and its length), the physics step, the drag.
    Vec3 searchGravity{0, 0, 0};
    float searchGravityLength = 0, searchStep = 0, searchDrag = 0;
    std::vector<Aim> traced; // aims of the search's current pass, with their real misses
    std::vector<std::pair<float, Quat>> gridYawed; // the coarse grid's columns
    // The last search's inputs, bit for bit, and its answer.
    using SolveInputs = std::array<uint32_t, 28>;
    std::optional<SolveInputs> lastSolve;
    Aim lastSolved;
    mutable Handle<AimPanel> aimPanel;
    // The panels it reads while they are up, found once (their look-ups walk the whole scene).
    KeptFind<MessagePanel> messagePanel;
    KeptFind<GameOverPopup> gameOverPopup;
    KeptFind<StageEndPanel> stageEndPanel;
    KeptFind<SurvivalStageEndPanel> survivalEndPanel;
    KeptFind<BallSwitcherPanel> switcherPanel;
    KeptFind<BackToMapButton> backToMap;

    float clock = 0; // game time seen by the player (unscaled)
    bool aiming = false;
    bool pendingCancelRelease = false; // the finger rests in the cancel zone, to be lifted
    Handle<GameObject> aimTarget;
    Aim wanted;
    Vec2 pointer{0, 0};
    float aimSeconds = 0;
    std::vector<Pending> pending;
    std::vector<Track> tracks;

    bool stageEnded = false;
    bool gameOver = false;
    float stageEndedAt = 0;
    float messageSeenAt = -1;
    float panelSeenAt = -1;
    float lastPressAt = -1000;
    int retriesInARow = 0;
    int adRetriesHere = 0;  // ad-paid retries of the bonus stage being played
    int adRetryStage = -1;  // the stage they were for
    float adPressedAt = -1; // the continue offer's ad button, pressed at
    bool leavingCampaign = false;
    float backPressedAt = -1; // the map button's first press, waiting for the second
    bool done = false;
    std::string doneReason;

    int kicks = 0, cancels = 0, messagesDismissed = 0, stagesAdvanced = 0, retries = 0, continuesTaken = 0;
    int adsPressed = 0;

    // shop visit: what was bought of each type, the last press, and whether next was pressed
    bool inShop = false, shopLeft = false;
    int shopBought[3] = {0, 0, 0};
    size_t shopOrderIndex = 0;
    int shopMisses = 0; // taps on a box that did not select it
    float shopActedAt = 0;
    int shopVisits = 0;
};
