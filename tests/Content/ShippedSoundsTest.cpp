// What a player hears in the shipped game scenes: each action a player takes or sees, done headless
// in the shipped scene (pointer taps and drags where a person would use them), plays its clip from
// the shipped data. Sounds of the map are checked with the map's own tests.
#include "ShippedGame.h"

#include "Core/GameManager.h"
#include "GameEffects/AGameEffect.h"
#include "GameEffects/GameEffectFactory.h"
#include "GameUI/Clapperboard.h"
#include "GameUI/GameMenu.h"
#include "GameUI/GameOverPopup.h"
#include "GameUI/SurvivalStageEndPanel.h"
#include "Logic/Stage.h"
#include "Platform/Assets.h"
#include "Platform/Audio/AudioSystem.h"
#include "Platform/Engine.h"
#include "Platform/Files.h"
#include "Platform/InputSystem.h"
#include "Platform/Layers.h"
#include "Platform/Render/Camera.h"
#include "Platform/Scene.h"
#include "Platform/SceneList.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/Slider.h"
#include "ProgressionScene/LevelData.h"
#include "Scoring/ScoringSystem.h"
#include "Shooting/BallProjectile.h"
#include "Shop/ShopContainer.h"
#include "Storage/AccountManager.h"
#include "Storage/UserData.h"
#include "Targets/BallTarget.h"
#include "Targets/ButtonTrigger.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// SoundCase's callback takes the fixture by reference, while the fixture is parameterised by
// SoundCase, so one of the two has to be declared ahead of the other.
class ShippedSounds;

struct SoundCase {
    const char* Action;
    const char* Scene;
    std::function<void(ShippedSounds&)> Do; // the action, done after the first stage has started
    std::vector<std::string> Clips;         // what must sound: one of each "a|b" alternative
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in SoundCase's namespace.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const SoundCase& c, std::ostream* os) {
    *os << c.Action << " in " << c.Scene;
}

// Runs one row of the table below in a scene already playing its first stage. The members are
// public because the rows' lambdas are not members and reach everything through the reference they
// are given.
class ShippedSounds : public ::testing::TestWithParam<SoundCase> {
public:
    // The save and the data are set up before the scene loads. The play log is cleared last, so
    // clips from loading and from the stage's opening can't satisfy a row. A failed ASSERT here
    // makes GoogleTest skip the test body, so rows may use `game` without checking it.
    void SetUp() override {
        save = FreshShippedSave("shipped-sounds-" +
                                std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
        UseShippedData(engine);
        engine.LoadSceneNow(GetParam().Scene);
        game = GameManager::Existing();
        ASSERT_TRUE(game);
        PlayUntilTheFirstStageRuns(engine, *game);
        ASSERT_TRUE(game->StageActive());
        AudioSystem::ClearPlayLog();
    }
    // UserData and the save folder outlive the fixture object, so they are cleared by hand for the
    // next case. The engine is a member and still exists here; it is destroyed only after
    // TearDown.
    void TearDown() override {
        UserData::ResetForTests();
        fs::remove_all(save);
    }

    // A frame is a sixtieth of a second, so the frame counts in the rows read as time: 30 is half
    // a second, 600 is ten seconds.
    void Frame() { engine.Step(1.0f / 60.0f); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    // Checks before every step, so no time passes when the condition already holds. A limit of 30
    // gives at most 30 steps and 31 checks, the last one after the final step. The predicate runs
    // once per frame, and some rows use it to change the scene as well as to look at it.
    template <class F> bool FramesUntil(F done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    // A missing object fails the test but still returns {0, 0}, so the caller's tap goes ahead
    // there. An object that exists must have a RectTransform.
    Vec2 Centre(const std::string& path) {
        GameObject* o = engine.ActiveScene().Find(path);
        EXPECT_TRUE(o) << path;
        if (!o) return {0, 0};
        Vec2 c[4];
        o->GetComponent<RectTransform>()->GetScreenCorners(c);
        // Corners 0 and 2 are diagonally opposite, so their mean is the middle: (100, 50) and
        // (300, 90) give (200, 70).
        return (c[0] + c[2]) * 0.5f;
    }
    void TapAt(Vec2 at) {
        engine.GetInput().ScriptTap(0, at);
        Frame();
    }
    void Tap(const std::string& path) { TapAt(Centre(path)); }

    // A kick as a finger makes it, up the middle of the screen; the flying ball.
    BallProjectile* Kick(bool mustKick = true) {
        // Waits up to two seconds until a kick is allowed. The result is not checked: the drag
        // goes ahead either way, and the search for a flying ball decides whether it worked.
        FramesUntil([this] { return game->CanShoot(); }, 120);
        InputSystem& input = engine.GetInput();
        const Vec2 from{640, 300}, to{640, 340};
        input.PointerPressed(0, from);
        Frame();
        for (int i = 1; i <= 6; ++i) {
            // Six even steps over 40 pixels, with a frame after each so the game sees a moving
            // finger and not a jump: step 3 is at y = 320, step 6 at y = 340.
            input.PointerMoved(0, from + (to - from) * (i / 6.0f));
            Frame();
        }
        input.PointerReleased(0, to);
        BallProjectile* flying = nullptr;
        // The predicate stores the ball it finds, so the wait ends with `flying` set, or null
        // after a second. With `mustKick` false, null is an accepted answer and the caller tries
        // again.
        FramesUntil([&] { return (flying = FlyingBall()) != nullptr; }, 60);
        EXPECT_TRUE(flying || !mustKick) << "the drag kicked no ball";
        return flying;
    }
    BallProjectile* FlyingBall() {
        std::vector<BallProjectile*> balls;
        engine.ActiveScene().FindAll(balls);
        for (BallProjectile* b : balls)
            if (b->IsFlying()) return b;
        return nullptr;
    }
    // Waits up to ten seconds for a target that is not dead. The scan does not stop at the first
    // match, so with several live targets the last one found is returned. The result is a plain
    // pointer: a caller that lets frames run while the target may be wrecked should hold it in a
    // Handle.
    BallTarget* LiveTarget() {
        BallTarget* found = nullptr;
        FramesUntil(
            [&] {
                std::vector<BallTarget*> targets;
                engine.ActiveScene().FindAll(targets);
                for (BallTarget* t : targets)
                    if (!t->dead) found = t;
                return found != nullptr;
            },
            600);
        EXPECT_TRUE(found) << "no target came up";
        return found;
    }
    // The balls are added first so that there are some of this type to select. A failed ASSERT
    // leaves only this method, not the row that called it, which is why the bomb and electro rows
    // check the kicked ball's type themselves.
    void Select(int type) {
        game->AddBalls(type, 3);
        ASSERT_TRUE(game->SelectBalls(type));
    }
    // The ball meets a wall at `speed`, as a physics contact reports it.
    void Bounce(BallProjectile& ball, float speed) {
        ball.rigidBody->SetVelocity({0, 0, speed});
        ContactPoint contact{};
        Collision collision;
        // The span points at the local `contact`, so the collision is only valid during the call
        // below.
        collision.Contacts = std::span<const ContactPoint>(&contact, 1);
        ball.OnCollisionEnter(collision);
    }

    // The survival stage is cleared and the end panel's shop button pressed with `dukats` in the
    // account; a tap on box `index` picks it. The shop, or null when the tap missed the box.
    ShopContainer* OpenShopOnBox(size_t index, int dukats) {
        // A single award of 100 points more than the stage's target clears it without any
        // shooting.
        game->Scoring()->AddScore(game->scoreStageTarget + 100, 0, 1, {0, 1, 5}, 0, 0);
        EXPECT_TRUE(FramesUntil([&] { return !game->StageActive(); }, 120));
        // Set after the stage has ended, so the balance replaces whatever play left in the
        // account. With 0 the purchase is refused, with 1000 it goes through.
        AccountManager::SetDukats(dukats);
        auto* panel = engine.ActiveScene().FindFirst<SurvivalStageEndPanel>();
        if (!panel) return nullptr;
        panel->OnShop();
        Frames(90);
        ShopContainer* shop = game->shop.Get();
        // This return records no failure of its own, so callers have to assert that they got a
        // shop.
        if (!shop || shop->Boxes().size() <= index) return nullptr;
        // The boxes stand in the 3D scene and have no screen rectangle, so the camera projects the
        // position to the point to tap.
        const Vec3 at = game->MainCamera->WorldToScreenPoint(shop->Boxes()[index]->transform()->Position());
        TapAt({at.x, at.y});
        Frames(40);
        EXPECT_EQ(shop->SelectedBox(), shop->Boxes()[index]) << "the tap missed the box";
        return shop->SelectedBox() == shop->Boxes()[index] ? shop : nullptr;
    }

    // Clips played since the stage started, by name.
    int Played(const std::string& clip) const {
        // Stop records are left out because they name a clip without sounding it. The comparison
        // adds 1 for each match and 0 otherwise.
        int n = 0;
        for (const AudioRecord& r : AudioSystem::PlayLog())
            n += r.Call != AudioCall::Stop && r.Clip == clip;
        return n;
    }
    bool PlayedAnyOf(const std::string& alternatives) const {
        std::stringstream s(alternatives);
        // Splits at each bar: "kick1|kick2" is tried as kick1, then as kick2. A name without a bar
        // is its own single alternative.
        for (std::string clip; std::getline(s, clip, '|');)
            if (Played(clip) > 0) return true;
        return false;
    }
    // Used in the failure message: the names in log order, repeats included, so a missing clip can
    // be compared with what did sound.
    std::string Heard() const {
        std::string out;
        for (const AudioRecord& r : AudioSystem::PlayLog())
            if (r.Call != AudioCall::Stop) out += r.Clip + " ";
        return out;
    }

    fs::path save;
    Engine engine;
    GameManager* game = nullptr;
};

// Each entry of Clips has to be met by itself, in no particular order; rows that care about order
// or source check it inside their action. An ASSERT that fails in the action ends only the lambda,
// so the clip checks still run and report what was heard.
TEST_P(ShippedSounds, TheActionPlaysItsClip) {
    const SoundCase& c = GetParam();
    c.Do(*this);
    for (const std::string& clip : c.Clips)
        EXPECT_TRUE(PlayedAnyOf(clip))
            << c.Action << " in " << c.Scene << ": no " << clip << "; heard: " << Heard();
}

// Each row gets a new fixture, and with it a new engine and save, so rows can be added, removed or
// reordered freely.
const SoundCase Cases[] = {
    // --- the kick and the ball ---
    {"kick", "survival", [](ShippedSounds& t) { t.Kick(); }, {"kick1|kick2"}},
    {"kick called off in the cancel zone",
     "survival",
     [](ShippedSounds& t) {
         t.FramesUntil([&] { return t.game->CanShoot(); }, 120);
         InputSystem& input = t.engine.GetInput();
         input.PointerPressed(0, {640, 300});
         t.Frame();
         // The finger moves down through y = 250, 204, 158, 112, 66 and 20, ending exactly where
         // it is released.
         for (float y = 250; y >= 20; y -= 46) {
             input.PointerMoved(0, {640, y});
             t.Frame();
         }
         input.PointerReleased(0, {640, 20});
         // Half a second is allowed for a ball to appear before its absence is taken as proof that
         // the kick was called off.
         t.Frames(30);
         EXPECT_EQ(t.FlyingBall(), nullptr) << "the ball was kicked";
     },
     {"cancel"}},
    {"bounce off a wall",
     "survival",
     [](ShippedSounds& t) {
         if (BallProjectile* b = t.Kick()) t.Bounce(*b, 14);
     },
     {"bounce1|bounce2"}},
    {"target hit and broken",
     "survival",
     [](ShippedSounds& t) {
         BallTarget* target = t.LiveTarget();
         BallProjectile* ball = t.Kick();
         if (!target || !ball) return;
         // The ball is given its speed and the hit is reported directly, so the row does not
         // depend on the kick's aim.
         ball->rigidBody->SetVelocity({0, 0, 25});
         target->CollideWithBall(*ball);
         t.Frames(2);
     },
     {"shatter1|shatter2", "score"}},
    {"bomb blast",
     "survival",
     [](ShippedSounds& t) {
         t.Select(1);
         BallProjectile* bomb = t.Kick();
         ASSERT_TRUE(bomb && bomb->TypeID() == 1);
         t.Frames(2); // a ball reacts to contacts from its second physics step
         t.Bounce(*bomb, 14);
         t.Frames(2);
     },
     {"explosion"}},
    {"electro strike",
     "survival",
     [](ShippedSounds& t) {
         t.Select(2);
         // A handle: the strike wrecks the target, which then goes away.
         Handle<BallTarget> target(t.LiveTarget());
         BallProjectile* ball = t.Kick();
         ASSERT_TRUE(target && ball && ball->TypeID() == 2);
         // The target stands beside the ball's path, inside the arc's reach.
         t.FramesUntil(
             [&] {
                 // This runs before every step and so keeps the target 1.5 units beside the moving
                 // ball. Ball and target are looked up afresh each time because either may be gone
                 // by then.
                 BallProjectile* b = t.FlyingBall();
                 if (b && target)
                     target->transform()->SetPosition(b->transform()->Position() + Vec3{1.5f, 0, 0});
                 return t.Played("zap") > 0;
             },
             30);
     },
     {"zap"}},
    {"a room's button pressed, counting down and let go",
     "survival",
     [](ShippedSounds& t) {
         // The foundry's press room, set up out of the way of the survival room.
         GameObject* room = Assets::Template("foundry-room3-press");
         ASSERT_TRUE(room);
         GameObject* copy =
             t.engine.ActiveScene().Instantiate(*room, Vec3{0, -200, 0}, Rotations::Identity());
         std::vector<ButtonTrigger*> buttons;
         copy->GetComponentsInChildren(buttons);
         ASSERT_FALSE(buttons.empty());
         t.Frames(2);
         buttons[0]->Hit();
         EXPECT_EQ(t.Played("click"), 1) << "pressed";
         // Eight seconds have to outlast the button's whole countdown, or the release below would
         // not have happened yet.
         t.Frames(60 * 8);
         EXPECT_FALSE(buttons[0]->Pushed());
         // From the button's own source: the press, a tick each second, the release.
         std::vector<std::string> heard;
         for (const AudioRecord& r : AudioSystem::PlayLog())
             if (r.Source == buttons[0]->gameObject()->Path()) heard.push_back(r.Clip);
         // Needed before the subtraction below, where a size under 2 would wrap round. Taking off
         // the press and the release leaves the ticks: seven clips heard means five beeps.
         ASSERT_GE(heard.size(), 3u);
         EXPECT_EQ(heard.front(), "click");
         EXPECT_EQ(heard.back(), "whoosh");
         EXPECT_EQ(std::count(heard.begin(), heard.end(), "beep"), static_cast<long>(heard.size() - 2));
     },
     {"click", "beep", "whoosh"}},
    // --- scoring ---
    {"combo up",
     "survival",
     [](ShippedSounds& t) {
         // All eight awards land within one frame, so the combo has no time to lapse between them.
         for (int i = 0; i < 8; ++i)
             t.game->Scoring()->AddScore(100, 0, 1, {0, 1, 5}, 0, 0);
     },
     {"combo-up", "score", "cheer1|cheer2"}},
    {"time bonus",
     "survival",
     [](ShippedSounds& t) {
         t.game->Scoring()->AddScore(100, 0, 1, {0, 1, 5}, 0, 3);
     },
     {"time-bonus"}},
    {"Dukats gained",
     "survival",
     [](ShippedSounds& t) {
         AccountManager::SetDukats(AccountManager::Dukats() + 40);
         t.Frames(90);
     },
     {"coin"}},
    {"the clock's last ten seconds",
     "survival",
     [](ShippedSounds& t) {
         // The stage clock counts up to its limit, so this leaves 10.5 seconds. The 70 frames
         // after it take about 1.2 seconds, which carries the clock past the ten-second mark.
         t.game->SetStageTime(t.game->stageBonusTimeLimit - 10.5f);
         t.Frames(70);
     },
     {"beep"}},
    // --- effects ---
    {"effect pick, landing and running out",
     "survival",
     [](ShippedSounds& t) {
         AGameEffect* effect = GameEffectFactory::Instance(EffectId::DoubleScore);
         // The waits below may take up to 70 seconds together, so the limit is raised to keep the
         // stage from running out of time first.
         t.game->stageBonusTimeLimit = 1000;
         t.game->PrimeEffect(effect);
         ASSERT_TRUE(t.FramesUntil([&] { return t.game->CurrentEffect() == effect; }, 600));
         ASSERT_TRUE(t.FramesUntil([&] { return t.game->CurrentEffect() == nullptr; }, 3600));
         t.Frames(2);
     },
     {"whoosh", "effect-land", "effect-end"}},
    {"combo lost",
     "survival",
     [](ShippedSounds& t) {
         for (int i = 0; i < 3; ++i)
             t.game->Scoring()->AddScore(100, 0, 1, {0, 1, 5}, 0, 0);
         // Ten seconds without a score, for the combo to run out.
         t.Frames(600);
     },
     {"combo-lost"}},
    {"double hit",
     "survival",
     [](ShippedSounds& t) {
         t.game->Scoring()->AddScore(100, 0, 1, {0, 1, 5}, 0, 0);
         t.game->Scoring()->AddScore(100, 0, 2, {0, 1, 5}, 0, 0);
         t.Frames(60);
     },
     {"cheer1|cheer2"}},
    // --- panels ---
    {"campaign stage won",
     "range",
     [](ShippedSounds& t) {
         // Every target that comes up is hit by the next ball kicked.
         for (int i = 0; i < 3000 && t.game->StageActive(); ++i) {
             BallProjectile* ball = t.FlyingBall();
             if (!ball) {
                 t.Kick(false); // the first play's tutorial kicks when its hand has shown how
                 continue;
             }
             std::vector<BallTarget*> targets;
             t.engine.ActiveScene().FindAll(targets);
             ball->rigidBody->SetVelocity({0, 0, 25});
             for (BallTarget* target : targets)
                 if (!target->dead) target->CollideWithBall(*ball);
             t.Frame();
         }
         ASSERT_FALSE(t.game->StageActive());
         t.Frames(150);
         // The verdict comes once the stars have shown, from the panel's own source.
         const AudioRecord* sting = nullptr;
         // Starts below any play time. The log is read in order, so this ends as the time of the
         // last star.
         double lastStar = -1;
         for (const AudioRecord& r : AudioSystem::PlayLog()) {
             if (r.Clip == "star") lastStar = r.Time;
             // This points into the play log, so no frame should run before it has been used.
             if (r.Clip == "sting-win") sting = &r;
         }
         ASSERT_TRUE(sting);
         EXPECT_EQ(sting->Source, "Canvas/StageEndPanel");
         EXPECT_GE(sting->Time, lastStar);
     },
     {"pop", "star", "sting-win", "cheer1|cheer2"}},
    {"survival stage cleared",
     "survival",
     [](ShippedSounds& t) {
         t.game->Scoring()->AddScore(t.game->scoreStageTarget + 100, 0, 1, {0, 1, 5}, 0, 0);
         t.FramesUntil([&] { return !t.game->StageActive(); }, 120);
         t.Frames(150); // the announcement waits for the one before it
     },
     {"pop", "sting-win", "cheer1|cheer2"}},
    {"game over",
     "survival",
     [](ShippedSounds& t) {
         // One second past the limit, so the stage is lost on time.
         t.game->SetStageTime(t.game->stageBonusTimeLimit + 1);
         GameOverPopup* popup = nullptr;
         t.FramesUntil(
             [&] {
                 // The popup may not exist for the first few frames, and the && keeps its panel
                 // from being asked for until it does.
                 return (popup = t.engine.ActiveScene().FindFirst<GameOverPopup>()) &&
                        popup->Panel()->IsShown();
             },
             240);
         ASSERT_TRUE(popup);
         // The continue offer counts its five seconds down with a tick for each of the last four.
         t.Frames(60 * 6);
         int ticks = 0;
         // Filtered by source because the stage clock's last seconds sound the same clip.
         for (const AudioRecord& r : AudioSystem::PlayLog())
             ticks += r.Source == popup->gameObject()->Path() && r.Clip == "beep";
         EXPECT_EQ(ticks, 4);
         EXPECT_TRUE(popup->realGameOverPanel->IsVisible()) << "the offer ran out";
     },
     // the wave failing, the crowd, and the final panel's verdict once the offer has run out
     {"fail", "boo", "sting-loss"}},
    // --- buttons ---
    {"menu, its toggles, sliders and resume",
     "range",
     [](ShippedSounds& t) {
         t.Tap("HUD/SafeArea/MenuButton/Panel/Button");
         t.Frames(40);
         // Taken after the menu has opened, so the next check can only be met by a click from the
         // toggle.
         const int clicks = t.Played("click");
         EXPECT_GE(clicks, 1) << "the menu button";
         t.Tap("HUD/GameMenu/Panel/Settings/InvertY/Box");
         EXPECT_GT(t.Played("click"), clicks) << "the toggle";
         std::vector<Slider*> sliders;
         t.engine.ActiveScene().Find("HUD/GameMenu")->GetComponentsInChildren(sliders);
         ASSERT_FALSE(sliders.empty());
         ScreenRect r = sliders[0]->GetComponent<RectTransform>()->GetScreenRect();
         t.TapAt({r.X + r.Width * 0.2f, r.Y + r.Height / 2});
         t.Tap("HUD/GameMenu/Panel/Resume");
         t.Frames(120);
     },
     {"click", "tick"}},
    {"menu opened and closed with the keyboard",
     "range",
     [](ShippedSounds& t) {
         GameMenu* menu = t.engine.ActiveScene().FindFirst<GameMenu>();
         ASSERT_TRUE(menu);
         // Each key is pressed twice, so both Escape and P are seen to open the menu and to close
         // it.
         for (int key : {Keys::Escape, Keys::Escape, static_cast<int>('p'), static_cast<int>('p')}) {
             const bool wasOpen = menu->IsOpen();
             const int clicks = t.Played("click");
             t.engine.GetInput().KeyPressed(key);
             t.Frame();
             t.engine.GetInput().KeyReleased(key);
             t.Frames(30);
             EXPECT_NE(menu->IsOpen(), wasOpen) << "key " << key;
             // Exactly one more click: a key that sounded twice would fail as surely as a silent
             // one.
             EXPECT_EQ(t.Played("click"), clicks + 1) << "key " << key << (wasOpen ? " closing" : " opening");
         }
     },
     {"click"}},
    {"a target flipping up",
     "survival",
     [](ShippedSounds& t) {
         // The stage's first targets are up; the next ones come as those are hit.
         BallTarget* target = t.LiveTarget();
         BallProjectile* ball = t.Kick();
         ASSERT_TRUE(target && ball);
         ball->rigidBody->SetVelocity({0, 0, 25});
         target->CollideWithBall(*ball);
         // The result is not checked here. On a timeout the loop below finds no record to test,
         // and the row's clip list reports the failure.
         t.FramesUntil([&] { return t.Played("target-up") > 0; }, 600);
         // From the new target itself, placed in the room: heard from where it stands.
         for (const AudioRecord& r : AudioSystem::PlayLog()) {
             if (r.Clip != "target-up") continue;
             EXPECT_TRUE(r.Source.ends_with("PopSound")) << r.Source;
         }
     },
     {"target-up"}},
    {"ball switcher",
     "survival",
     [](ShippedSounds& t) {
         // A second kind of ball gives the switcher a second button to tap.
         t.game->AddBalls(1, 3);
         t.Frames(10);
         std::vector<Button*> buttons;
         t.engine.ActiveScene().Find("HUD/SafeArea/BallSwitcher")->GetComponentsInChildren(buttons);
         ASSERT_GE(buttons.size(), 2u);
         ScreenRect r = buttons[1]->GetComponent<RectTransform>()->GetScreenRect();
         t.TapAt({r.X + r.Width / 2, r.Y + r.Height / 2});
     },
     {"click"}},
    {"restart",
     "range",
     [](ShippedSounds& t) { t.Tap("HUD/SafeArea/RestartButton/Panel/Button"); },
     {"click"}},
    {"clapperboard closing",
     "range",
     [](ShippedSounds& t) {
         Clapperboard::Close();
         t.Frames(2);
     },
     {"clap"}},
    // --- the shop ---
    {"shop visit, a box, a refused purchase, back",
     "survival",
     [](ShippedSounds& t) {
         const int clicks = t.Played("click");
         ShopContainer* shop = t.OpenShopOnBox(1, 0);
         ASSERT_TRUE(shop);
         EXPECT_GT(t.Played("click"), clicks) << "picking a box";
         t.Tap("Shop/UI/ItemDetails/Buy");
         t.Frames(2);
         // Read after the refused purchase, so only the back button can raise the count.
         const int before = t.Played("click");
         t.Tap("Shop/UI/Taskbar/Bar/Back");
         t.Frames(2);
         EXPECT_GT(t.Played("click"), before) << "the back button";
     },
     {"shop-bell", "click", "deny"}},
    {"shop purchase and on to the next stage",
     "survival",
     [](ShippedSounds& t) {
         ShopContainer* shop = t.OpenShopOnBox(1, 1000);
         ASSERT_TRUE(shop);
         t.Tap("Shop/UI/ItemDetails/Buy");
         t.Frames(2);
         t.Tap("Shop/UI/Taskbar/Bar/Back");
         t.Frames(30);
         t.Tap("Shop/UI/Taskbar/Bar/Next");
         t.Frames(2);
         // The next stage's start announcement whooshes too: the shop's own is the leaving one.
         std::vector<std::string> fromShop;
         for (const AudioRecord& r : AudioSystem::PlayLog())
             if (r.Source == shop->gameObject()->Path()) fromShop.push_back(r.Clip);
         // The whole list is compared, so order matters and extras fail. The one click comes
         // before the purchase and is the box being picked; the back button, tapped after it, must
         // not sound from the shop's own source.
         EXPECT_EQ(fromShop, (std::vector<std::string>{"shop-bell", "click", "buy", "whoosh"}));
     },
     {"buy", "whoosh"}},
    {"campaign stage failed",
     "range",
     [](ShippedSounds& t) {
         // With no balls of any type left the stage can't be won, so it has to end as failed.
         for (int type = 0; type < t.game->BallTypes(); ++type)
             t.game->SetBalls(type, 0);
         ASSERT_TRUE(t.FramesUntil([&] { return !t.game->StageActive(); }, 600));
         t.Frames(60);
     },
     {"boo", "sting-loss"}},
    {"goal line under the stage's title, after a restart",
     "range",
     [](ShippedSounds& t) {
         // Two taps close together restart; the goal comes up again as the play begins.
         t.Tap("HUD/SafeArea/RestartButton/Panel/Button");
         // Five frames is under a tenth of a second, close enough for the second tap to count with
         // the first.
         t.Frames(5);
         t.Tap("HUD/SafeArea/RestartButton/Panel/Button");
         t.Frames(240);
     },
     {"goal"}},
};

// GoogleTest accepts only letters, digits and underscores in these names, so "combo up" becomes
// combo_up. The names must also be unique, so two actions that differ only in punctuation would
// clash. The cast is there because std::isalnum is undefined for negative char values.
INSTANTIATE_TEST_SUITE_P(Actions, ShippedSounds, ::testing::ValuesIn(Cases), [](const auto& info) {
    std::string name;
    for (const char* c = info.param.Action; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
});
} // namespace

namespace {
// The clips played so far from sources whose path ends with `source`, in order.
std::vector<std::string> HeardFrom(const std::string& source) {
    std::vector<std::string> out;
    for (const AudioRecord& r : AudioSystem::PlayLog())
        if (r.Call != AudioCall::Stop && r.Source.ends_with(source)) out.push_back(r.Clip);
    return out;
}

// The time of the first play of `clip`, or -1.
double FirstTime(const std::string& clip) {
    // Play times start at 0, so -1 can't be mistaken for one. Callers also use it to mean "not
    // heard yet".
    for (const AudioRecord& r : AudioSystem::PlayLog())
        if (r.Call != AudioCall::Stop && r.Clip == clip) return r.Time;
    return -1;
}

// For tests that choose their own stage. The log is cleared before a scene is loaded, so unlike in
// ShippedSounds the sounds of the opening are kept unless a test clears them.
class ShippedStageSounds : public ::testing::Test {
protected:
    void SetUp() override {
        save = FreshShippedSave("shipped-stage-sounds");
        UseShippedData(engine);
        AudioSystem::ClearPlayLog();
    }
    void TearDown() override {
        // The prepared campaign is static state that outlives the engine, so it is emptied to keep
        // the next test from starting in it.
        GameManager::PrepareCampaign("", {}, {}, -1, -1, false, false);
        UserData::ResetForTests();
        fs::remove_all(save);
    }
    // The range launched at `stage` as the map launches it.
    GameManager* LaunchRange(int stage) {
        std::vector<Handle<GameObject>> rooms;
        std::vector<LevelData> levels;
        const char* names[] = {"range-room1-warehouse", "range-room2-garden",   "range-room3-ice",
                               "range-room4-arcade",    "range-room5-conveyor", "range-room6-vault"};
        // The two lists are filled side by side and must keep the same order, because `stage` is
        // an index into both.
        for (int i = 0; i < 6; ++i) {
            rooms.emplace_back(Assets::Template(names[i]));
            LevelData level;
            level.LocalID = level.GlobalID = i;
            level.Key = "progression.levels.range_" + std::to_string(i);
            level.IsUnlocked = true;
            level.SceneName = "range";
            levels.push_back(level);
        }
        // The campaign has to be in place before the scene loads. The returned manager may be
        // null, so callers assert it.
        GameManager::PrepareCampaign("range", rooms, levels, stage, 0, false, false);
        engine.LoadSceneNow("range");
        return GameManager::Existing();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.Step(1.0f / 60.0f);
    }

    fs::path save;
    Engine engine;
};

TEST_F(ShippedStageSounds, TheOpeningMessagePopsAndTheGoalChimesOnceItIsRead) {
    engine.LoadSceneNow("range");
    GameManager* game = GameManager::Existing();
    ASSERT_TRUE(game);
    PlayUntilTheFirstStageRuns(engine, *game);
    Frames(60);
    // Comparing with a list of one also proves that the sound came only once.
    EXPECT_EQ(HeardFrom("MessagePanel/Box/ShowSound"), std::vector<std::string>{"pop"});
    EXPECT_EQ(HeardFrom("HUD/GoalLine"), std::vector<std::string>{"goal"});
    const double pop = FirstTime("pop"), click = FirstTime("click"), goal = FirstTime("goal");
    // A clip that never played has time -1, which would let the comparisons below pass for the
    // wrong reason; these two checks rule that out.
    ASSERT_GE(pop, 0);
    ASSERT_GE(click, 0) << "the message's OK";
    EXPECT_LT(pop, click);
    EXPECT_GE(goal, click) << "the goal waits for the message to be read";
}

TEST_F(ShippedStageSounds, AWaveOfTargetsThatGetsAwaySoundsItsFailure) {
    GameManager* game = LaunchRange(1); // the garden: two of three targets must fall within twelve seconds
    ASSERT_TRUE(game);
    PlayUntilTheFirstStageRuns(engine, *game);
    ASSERT_TRUE(game->StageActive());
    AudioSystem::ClearPlayLog();
    // Nothing is kicked, so the wave is left to get away. Twenty seconds outlast its twelve, and
    // the loop stops at the frame in which the failure sounds.
    for (int i = 0; i < 60 * 20 && FirstTime("wave-fail") < 0; ++i)
        Frames(1);
    EXPECT_EQ(HeardFrom("HUD/Announcer"), std::vector<std::string>{"wave-fail"})
        << "the failed wave's words come with its sound, once";
    EXPECT_EQ(game->StageFailReason(), "Too slow! 2 of 3 needed");
}

TEST_F(ShippedStageSounds, TheStarBarRingsRisingNotesAsAScoredStageFillsIt) {
    GameManager* game = LaunchRange(3); // the neon arcade grades by score: the star bar shows
    ASSERT_TRUE(game);
    PlayUntilTheFirstStageRuns(engine, *game);
    ASSERT_TRUE(game->StageActive());
    ASSERT_TRUE(game->CurrentStage() && game->CurrentStage()->ScoringEnabled);
    AudioSystem::ClearPlayLog();
    // Every target that comes up is hit by a ball kicked at it, until the stage ends.
    for (int i = 0; i < 60 * 240 && game->StageActive(); ++i) {
        std::vector<BallTarget*> targets;
        engine.ActiveScene().FindAll(targets);
        std::vector<BallProjectile*> balls;
        engine.ActiveScene().FindAll(balls);
        BallProjectile* flying = nullptr;
        for (BallProjectile* b : balls)
            if (b->IsFlying()) flying = b;
        // When no ball is flying and a kick is not yet allowed, neither branch runs and the pass
        // just lets a frame go by.
        if (!flying && game->CanShoot()) {
            // A drag up the middle, as a finger makes it.
            InputSystem& input = engine.GetInput();
            input.PointerPressed(0, {640, 300});
            Frames(1);
            input.PointerMoved(0, {640, 340});
            Frames(1);
            // No frame is run here: the one at the end of the loop body handles the release.
            input.PointerReleased(0, {640, 340});
        } else if (flying) {
            flying->rigidBody->SetVelocity({0, 0, 25});
            for (BallTarget* t : targets)
                if (!t->dead) t->CollideWithBall(*flying);
        }
        Frames(1);
    }
    const std::vector<std::string> notes = HeardFrom("Canvas/StarBar");
    ASSERT_FALSE(notes.empty()) << "the bar filled without a note; heard from it: nothing";
    // Each note a star higher than the one before, from the first.
    EXPECT_EQ(notes.front(), "star-fill1");
    // Comparing as text works because the names differ only in their last digit: "star-fill2" is
    // greater than "star-fill1". A repeated note would fail too.
    for (size_t i = 1; i < notes.size(); ++i)
        EXPECT_GT(notes[i], notes[i - 1]) << "note " << i;
    EXPECT_LE(notes.size(), 3u);
}
} // namespace
