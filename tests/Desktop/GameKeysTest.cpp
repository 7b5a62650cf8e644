// The shipped scenes played through the desktop front end with SDL events, as a keyboard, a mouse
// wheel, the window's focus and a game controller send them: the menu opens and closes, a message
// is dismissed, the ball changes, the map scrolls, and what the game acted on is in the session log;
// an announcement that comes over the game-over popup stands below the popup's header; and the shop
// sends the stage's HUD away and prices its buy button.
#include "Core/BallDefinition.h"
#include "Core/GameManager.h"
#include "Core/Util.h"
#include "GameUI/Announcer.h"
#include "GameUI/GameMenu.h"
#include "GameUI/GameOverPopup.h"
#include "GameUI/MessagePanel.h"
#include "GameUI/PadAim.h"
#include "GameUI/PadFocus.h"
#include "HiddenWindow.h"
#include "Platform/Assets.h"
#include "Platform/Desktop/DesktopFrontEnd.h"
#include "Platform/Engine.h"
#include "Platform/Files.h"
#include "Platform/Layers.h"
#include "Platform/Render/Camera.h"
#include "Platform/Scene.h"
#include "Platform/SceneList.h"
#include "Platform/SessionLog.h"
#include "Platform/Time.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/Text.h"
#include "ProgressionScene/MapNotice.h"
#include "ProgressionScene/ProgRoomGenerator.h"
#include "ProgressionScene/ProgressionStageMarker.h"
#include "Shooting/CameraDragger.h"
#include "Shop/ShopBox.h"
#include "Shop/ShopContainer.h"
#include "Storage/SettingsManager.h"
#include "Storage/UserData.h"

#include <SDL.h>
#include <gtest/gtest.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// Fixture that steps a real engine by hand. A helper pushes SDL events into SDL's queue, the next
// Frame() lets the engine take them, and the tests then read scene objects, settings and the
// session log. SetUp must run before a scene is loaded, because it points the save and data
// folders at this test's own places. An ASSERT that fails inside a helper leaves the helper, not
// the calling test.
class ShippedKeys : public ::testing::Test {
protected:
    void SetUp() override {
        // Offscreen drawing, never a window popping up on a desktop.
        for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
            const char* old = std::getenv(v);
            // The value is copied into a string before unsetenv, since the pointer from getenv
            // need not stay valid once the variable is gone.
            saved.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
            ::unsetenv(v);
        }
        // The process id keeps test processes that run side by side out of each other's saves;
        // remove_all clears what an earlier process with the same id may have left.
        save = fs::temp_directory_path() / ("kr-keys-" + std::to_string(::getpid()));
        fs::remove_all(save);
        fs::create_directories(save);
        Files::SetPersistentDataPath(save);
        UserData::ResetForTests();
        UserData::SetInt("account.firstRun", 0);
        // Three balls of type 1 let key 2 and the right shoulder pick that type; type 2 gets no
        // stock here, which is what makes key 3 a refused key.
        UserData::SetInt("account.balls_1", 3);
        Assets::SetDataDir(fs::path(KICKRANGE_SOURCE_DIR) / "data");
        Layers::LoadFromDataDir();
        SessionLog::Clear();
        std::string why;
        auto fe = OpenHiddenWindow(1280, 720, why);
        // Skipping in SetUp keeps the test body from running, but TearDown still runs, so the
        // environment and the temporary folder are put back on this path too.
        if (!fe) GTEST_SKIP() << "no offscreen OpenGL here: " << why;
        engine.SetFrontEnd(std::move(fe));
        // Scenes are found by name through SceneList, so LoadSceneNow needs this loader before its
        // first call.
        engine.SetSceneLoader([](Scene& scene, const std::string& name) { SceneList::Load(scene, name); });
    }
    // Writes back just the variables that had a value; an empty optional marks one that was not
    // set, and SetUp's unsetenv left it that way.
    void TearDown() override {
        UserData::ResetForTests();
        fs::remove_all(save);
        for (auto& [name, value] : saved)
            if (value) ::setenv(name, value->c_str(), 1);
    }
    // Brings the survival stage to the point where it can be played and fills game and menu. Tests
    // that load the map or the range do not call it, so menu stays null there and they look up
    // what they need.
    void PlaySurvival() {
        engine.LoadSceneNow("survival");
        game = GameManager::Existing();
        ASSERT_TRUE(game);
        // Waits at most 300 steps, five seconds at 60 steps a second, for a stage that is active
        // and past its transition; the assertion after the loop tells a timeout from success.
        for (int i = 0; i < 300 && !(game->StageActive() && !game->InTransition()); ++i)
            Frame();
        ASSERT_TRUE(game->StageActive());
        Frames(30);
        menu = engine.ActiveScene().FindFirst<GameMenu>();
        ASSERT_TRUE(menu);
    }
    // SDL copies the event into its queue, so a local one will do. A return of 1 means queued; 0
    // means an event filter dropped it and a negative value is an error.
    void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    // Sends the press and the release in separate frames, so one call moves the game on by two
    // frames. The event is zeroed first, which leaves its repeat count at 0: a fresh press, not a
    // held key repeating.
    void Key(SDL_Keycode k, Uint16 mod = KMOD_NONE) {
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event e{};
            e.type = type;
            e.key.keysym.sym = k;
            e.key.keysym.mod = mod;
            Push(e);
            Frame();
        }
    }
    // Like Key, it takes two frames: the button goes down in one and up in the next.
    void Pad(Uint8 button) {
        for (Uint32 type : {SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.cbutton.button = button;
            Push(e);
            Frame();
        }
    }
    void Focus(bool gained) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        Push(e);
        Frame();
    }
    // A fixed step makes waiting independent of the machine's speed: Frames(60) is one second of
    // engine time, however long it takes to draw.
    void Frame() { engine.Step(1.0f / 60.0f); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    // Walks the D-pad's focus to `wanted` (a thing in the 3D view), one press at a time towards
    // where it shows; false when it cannot get there.
    bool FocusOn(PadFocus& focus, const GameObject* wanted) {
        // The targets are read again each round because a press moves the focus and may change
        // what can be focused. Arrival is noticed at the start of the following round, so a walk
        // that needs all 30 presses counts as failed.
        for (int i = 0; i < 30; ++i) {
            std::optional<PadFocus::Target> from, to;
            for (const PadFocus::Target& t : focus.Targets()) {
                if (t.thing == wanted) to = t;
                // The null checks matter: a button's target has no thing, and without them it
                // would match an empty FocusedThing() and pass for the current focus.
                if ((t.thing && t.thing == focus.FocusedThing()) || (t.button && t.button == focus.Focused()))
                    from = t;
            }
            if (from && from->thing == wanted) return true;
            // The wanted object is not among the targets now, for instance because a menu covers
            // it, so pressing on would have no direction to go.
            if (!to) return false;
            // Half the difference of the summed corners is the way from centre to centre: boxes
            // spanning x 100 to 200 and 300 to 400 give (700 - 300) * 0.5 = 200. With nothing
            // focused yet, (0, -1) makes the first press Down.
            const Vec2 d = from ? (to->min + to->max - from->min - from->max) * 0.5f : Vec2{0, -1};
            // The longer axis decides the press and a tie goes to the vertical one. Screen y grows
            // upwards here, so a positive y means Up.
            Pad(std::abs(d.x) > std::abs(d.y)
                    ? (d.x > 0 ? SDL_CONTROLLER_BUTTON_DPAD_RIGHT : SDL_CONTROLLER_BUTTON_DPAD_LEFT)
                    : (d.y > 0 ? SDL_CONTROLLER_BUTTON_DPAD_UP : SDL_CONTROLLER_BUTTON_DPAD_DOWN));
        }
        return false;
    }
    // The focus frame encloses the target's box on screen.
    static void ExpectFramed(const PadFocus& focus, const PadFocus::Target& t) {
        ASSERT_TRUE(focus.marker->gameObject()->ActiveSelf()) << "the focus can be seen";
        // Corner 0 is the lower left and corner 2 the upper right; the strict comparisons below
        // ask for a frame that stands outside the box on all four sides.
        Vec2 m[4];
        focus.marker->GetScreenCorners(m);
        EXPECT_LT(m[0].x, t.min.x);
        EXPECT_LT(m[0].y, t.min.y);
        EXPECT_GT(m[2].x, t.max.x);
        EXPECT_GT(m[2].y, t.max.y);
    }
    // The frame is on the picture: a screenshot (kept in the build folder, to be looked at) shows its
    // yellow in the middle of its top edge.
    static void ExpectFrameDrawn(const PadFocus& focus, const std::string& name) {
        const fs::path png = fs::path(KICKRANGE_BINARY_DIR) / ("pad-focus-" + name + ".png");
        ASSERT_TRUE(SaveScreenshot(png.string()));
        int w = 0, h = 0, n = 0;
        // Asking for three channels gives tightly packed RGB whatever the PNG holds, which the
        // offset of three bytes a pixel below relies on.
        unsigned char* rgb = stbi_load(png.string().c_str(), &w, &h, &n, 3);
        ASSERT_TRUE(rgb);
        Vec2 m[4];
        focus.marker->GetScreenCorners(m);
        // Screen y counts from the bottom and picture rows from the top, hence the flip: at a
        // height of 720, a top edge at y 500 is row 720 - 1 - 500 = 219.
        const int x = static_cast<int>((m[0].x + m[2].x) * 0.5f), y = h - 1 - static_cast<int>(m[2].y);
        ASSERT_TRUE(x >= 0 && x < w && y >= 0 && y < h) << "the frame's top is on screen";
        const unsigned char* p = rgb + (static_cast<size_t>(y) * w + x) * 3;
        // The pixel is copied out before the picture is freed. With the tolerance of 40, green may
        // lie between 170 and 250 around its 210, which leaves room for blending at the edge.
        const int got[3] = {p[0], p[1], p[2]}, frame[3] = {0xff, 0xd2, 0x3f};
        stbi_image_free(rgb);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(got[c], frame[c], 40) << "channel " << c << " at " << x << "," << y << " of " << png;
    }
    // Returns a copy, so the result outlives the list from Targets(), but it is a snapshot: after
    // more frames the box may have moved. Empty when the object cannot take the focus now.
    std::optional<PadFocus::Target> TargetOf(const PadFocus& focus, const GameObject* thing) {
        for (const PadFocus::Target& t : focus.Targets())
            if (t.thing == thing) return t;
        return std::nullopt;
    }
    // Names in the order the game acted on them since the last SessionLog::Clear(). A key that was
    // pressed but had no effect is missing, and the tests use that to prove a key was ignored.
    std::vector<std::string> KeysActedOn() const {
        std::vector<std::string> keys;
        for (auto& k : SessionLog::Keys())
            keys.push_back(k.Key);
        return keys;
    }
    // The reason noted for each pause since the last clear, so a test can tell the menu's own
    // pause from one caused by lost focus.
    std::vector<std::string> Pauses() const {
        std::vector<std::string> whys;
        for (auto& p : SessionLog::Pauses())
            whys.push_back(p.Why);
        return whys;
    }

    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
    fs::path save;
    Engine engine;
    // Both pointers belong to the loaded scene, not to the fixture, and are good only while that
    // scene stays.
    GameManager* game = nullptr;
    GameMenu* menu = nullptr;
};

TEST_F(ShippedKeys, EscapeAndPOpenAndCloseTheMenuAndTheClockStandsStillBetween) {
    PlaySurvival();
    struct Case {
        SDL_Keycode Open, Close;
        const char *OpenName, *CloseName;
    } cases[] = {{SDLK_ESCAPE, SDLK_ESCAPE, "Escape", "Escape"},
                 {SDLK_p, SDLK_p, "P", "P"},
                 {SDLK_ESCAPE, SDLK_RETURN, "Escape", "Return"}, // Enter presses RESUME
                 {SDLK_p, SDLK_SPACE, "P", "Space"}};
    for (const Case& c : cases) {
        // Without the clear, the exact comparisons below would also see the keys and pauses of the
        // cases before.
        SessionLog::Clear();
        Key(c.Open);
        EXPECT_TRUE(menu->IsOpen()) << c.OpenName;
        // The stage time is read after the game has had 40 frames to come to a stop; the ten
        // frames that follow must then leave it unchanged.
        Frames(40);
        const float stopped = game->StageTime();
        Frames(10);
        EXPECT_FLOAT_EQ(game->StageTime(), stopped) << "paused under the menu";
        Key(c.Close);
        EXPECT_FALSE(menu->IsOpen()) << c.CloseName;
        // The exact list also shows that the releases, which Key sends too, are not logged as
        // further actions.
        EXPECT_EQ(KeysActedOn(), (std::vector<std::string>{c.OpenName, c.CloseName}));
        EXPECT_EQ(Pauses(), std::vector<std::string>{"menu"});
        Frames(120); // the game speeds up again
        EXPECT_GT(game->StageTime(), stopped) << c.CloseName;
    }
}

TEST_F(ShippedKeys, UnderTheMenuTheOtherKeysDoNothing) {
    PlaySurvival();
    Key(SDLK_ESCAPE);
    Frames(40);
    const int ball = game->SelectedBallID();
    // There are type 1 balls in the stock, so this key would change the ball during play; the
    // unchanged ID shows that the menu held it back.
    Key(SDLK_2);
    Key(SDLK_r);
    Key(SDLK_m); // not a debug run either
    EXPECT_TRUE(menu->IsOpen());
    EXPECT_EQ(game->SelectedBallID(), ball);
    EXPECT_EQ(Time::TimeScale(), 0);
    // Three more keys were pressed, but the log holds only what was acted on.
    EXPECT_EQ(KeysActedOn(), std::vector<std::string>{"Escape"});
}

TEST_F(ShippedKeys, NumberKeysAndShouldersPickTheBallTypes) {
    PlaySurvival();
    ASSERT_EQ(game->SelectedBallID(), 0);
    Key(SDLK_2);
    Frames(10);
    EXPECT_EQ(game->SelectedBallID(), 1);
    Key(SDLK_3); // no electro balls in the stock: its button cannot be pressed
    Frames(10);
    EXPECT_EQ(game->SelectedBallID(), 1);
    Key(SDLK_1);
    Frames(10);
    EXPECT_EQ(game->SelectedBallID(), 0);
    // Type 0 is selected again at this point, so the step to the next type lands on 1.
    Pad(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER); // the next type that can be picked
    Frames(10);
    EXPECT_EQ(game->SelectedBallID(), 1);
    // The refused 3 leaves no entry, and the shoulder is logged under its own name, not as the
    // number key it stands in for.
    EXPECT_EQ(KeysActedOn(), (std::vector<std::string>{"2", "1", "PadRightShoulder"}));
}

TEST_F(ShippedKeys, LosingFocusOpensTheMenuWhenTheSettingSaysSo) {
    PlaySurvival();
    // No setting has been written yet in this fresh save, so this checks the default, which is to
    // pause.
    Focus(false);
    EXPECT_TRUE(menu->IsOpen());
    Focus(true);
    Frames(10);
    EXPECT_TRUE(menu->IsOpen()) << "coming back leaves the menu open";
    EXPECT_EQ(Pauses(), std::vector<std::string>{"focus"});
    Key(SDLK_ESCAPE);
    // Two seconds for the game to be running again before its time is taken; otherwise the later
    // comparison could fail on the tail of the first pause.
    Frames(120);
    // Changed in the middle of play on purpose: the next loss of focus must already follow the new
    // value, with no scene loaded in between.
    SettingsManager::Get(Pref::PauseOnFocusLoss).SetBoolValue(false);
    const float before = game->StageTime();
    Focus(false);
    Frames(10);
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_GT(game->StageTime(), before) << "the clock runs on, as the player asked";
}

TEST_F(ShippedKeys, TheControllersStartOpensTheMenuAndBClosesIt) {
    PlaySurvival();
    Pad(SDL_CONTROLLER_BUTTON_START);
    EXPECT_TRUE(menu->IsOpen());
    Frames(30);
    Pad(SDL_CONTROLLER_BUTTON_B);
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_EQ(KeysActedOn(), (std::vector<std::string>{"PadStart", "PadB"}));
}

TEST_F(ShippedKeys, TheWheelAndTheArrowsScrollTheMapAndEscapeOpensItsMenu) {
    engine.LoadSceneNow("map");
    Frames(120);
    auto* dragger = engine.ActiveScene().FindFirst<CameraDragger>();
    ASSERT_TRUE(dragger && dragger->target);
    // Reads the position anew at each call, so the same lambda gives the depth before and after
    // every scroll.
    auto depth = [&] { return dragger->target->transform().Position().z; };
    const float start = depth();
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 2; // away from the player: deeper into the map
    Push(wheel);
    Frames(90);
    // The second half is measured from here, not from the start: Down has to undo more than 2
    // units of what the wheel gained.
    const float deeper = depth();
    EXPECT_GT(deeper, start + 4) << "two notches glide the map on";
    Key(SDLK_DOWN);
    Frames(90);
    EXPECT_LT(depth(), deeper - 2) << "the Down arrow comes back";
    auto* mapMenu = engine.ActiveScene().FindFirst<GameMenu>();
    ASSERT_TRUE(mapMenu) << "the map has the game's menu";
    Key(SDLK_ESCAPE);
    EXPECT_TRUE(mapMenu->IsOpen());
    Frames(30);
    Key(SDLK_ESCAPE);
    EXPECT_FALSE(mapMenu->IsOpen());
}

TEST_F(ShippedKeys, EnterDismissesTheFirstStagesMessage) {
    engine.LoadSceneNow("range");
    // PlaySurvival is no use here, since the message has to be caught as the stage opens. The loop
    // below gives it up to 600 frames, ten seconds.
    game = GameManager::Existing();
    ASSERT_TRUE(game);
    auto* message = engine.ActiveScene().FindFirst<MessagePanel>();
    ASSERT_TRUE(message);
    for (int i = 0; i < 600 && !message->IsVisible; ++i)
        Frame();
    ASSERT_TRUE(message->IsVisible) << "the warehouse greets a newcomer with a message";
    Frames(60); // the box flies in; until then its OK cannot be pressed
    Key(SDLK_RETURN);
    Frames(5);
    EXPECT_FALSE(message->IsVisible);
    EXPECT_EQ(KeysActedOn(), std::vector<std::string>{"Return"});
}
// Texts that name the input speak of the device in use: the mouse's words until a finger touches
// the screen (a desktop's touch screen, a phone's browser), a finger's from then on.
TEST_F(ShippedKeys, AFingerOnTheScreenTurnsTheAimHintToAFingersWords) {
    engine.LoadSceneNow("range");
    Frames(2);
    EXPECT_EQ(Util::AimHint(), "Drag to aim.");
    for (Uint32 type : {SDL_FINGERDOWN, SDL_FINGERUP}) {
        SDL_Event e{};
        e.type = type;
        // SDL gives finger positions as fractions of the window, so 0.5 and 0.9 are the middle of
        // the width and near the bottom, about (640, 648) in this window.
        e.tfinger.fingerId = 7;
        e.tfinger.x = 0.5f;
        e.tfinger.y = 0.9f;
        Push(e);
        Frame();
    }
    // Checked after the finger has been lifted: the wording stays with the touch screen and does
    // not fall back on release.
    EXPECT_EQ(Util::AimHint(), "Drag your finger to aim.");
}

TEST_F(ShippedKeys, AnAnnouncementOverTheGameOverPopupStandsBelowItsHeader) {
    PlaySurvival();
    auto* announcer = engine.ActiveScene().FindFirst<Announcer>();
    ASSERT_TRUE(announcer);
    // Corners 1 and 2 are the upper ones; the larger y is the highest point of the announcement.
    auto top = [&] {
        Vec2 c[4];
        announcer->GetComponent<RectTransform>()->GetScreenCorners(c);
        return std::max(c[1].y, c[2].y);
    };
    // A first announcement without a popup gives the usual height, which the second one is
    // compared with.
    Announcer::Display("Carry on!", {1, 1, 1, 1}, nullptr, 1);
    Frames(40);
    const float home = top();
    game->SetStageTime(game->stageBonusTimeLimit + 1); // time is up: the popup offers a continue
    auto* popup = engine.ActiveScene().FindFirst<GameOverPopup>();
    ASSERT_TRUE(popup);
    // Panel() may still be null while the popup is being prepared, so it is tested before it is
    // asked whether it is shown.
    for (int i = 0; i < 300 && !(popup->Panel() && popup->Panel()->IsShown()); ++i)
        Frame();
    ASSERT_TRUE(popup->Panel()->IsShown());
    Announcer::Display("No ads are available right now.", {1, 0, 0, 1}, nullptr, 2);
    Frames(40);
    GameObject* header = engine.ActiveScene().Find("Canvas/GameOverPopup/Popup/Box/HighScore");
    ASSERT_TRUE(header) << "the popup's last header line";
    Vec2 h[4];
    header->GetComponent<RectTransform>()->GetScreenCorners(h);
    // Corners 0 and 3 are the header's lower ones. One pixel is allowed for rounding.
    EXPECT_LE(top(), std::min(h[0].y, h[3].y) + 1) << "the announcement's top is below the header";
    EXPECT_LT(top(), home);
}
TEST_F(ShippedKeys, TheShopSendsTheStageHudAwayAndItsBuyButtonShowsThePrice) {
    PlaySurvival();
    Scene& scene = engine.ActiveScene();
    const char* hud[] = {"HUD/SafeArea/RestartButton", "HUD/SafeArea/StageClock"};
    for (const char* path : hud)
        ASSERT_TRUE(scene.Find(path) && scene.Find(path)->ActiveSelf()) << path;
    game->GoToShop();
    Frames(60); // the camera flies over
    for (const char* path : hud)
        EXPECT_FALSE(scene.Find(path)->ActiveSelf()) << path << " while shopping";
    ShopContainer* shop = game->shop.Get();
    ASSERT_TRUE(shop && shop->Boxes().size() > 1);
    ShopBox* bomb = shop->Boxes()[1];
    ASSERT_TRUE(bomb->CurrentBall());
    // The tap goes where the stand appears on screen, so the point must be worked out after the
    // camera's flight; taken earlier, it would miss the box.
    const Vec3 at = game->MainCamera->WorldToScreenPoint(bomb->transform()->Position());
    engine.GetInput().ScriptTap(0, {at.x, at.y});
    Frames(40);
    ASSERT_EQ(shop->SelectedBox(), bomb) << "a tap on the bomb's stand";
    auto* caption = scene.Find("Shop/UI/ItemDetails/Buy/Caption")->GetComponent<Text>();
    // The price comes from the ball's own definition, so a change of price in the data does not
    // break the test.
    EXPECT_EQ(caption->GetText(), "BUY  " + std::to_string(bomb->CurrentBall()->Price));
    game->ReturnFromShop();
    Frames(10);
    for (const char* path : hud)
        EXPECT_TRUE(scene.Find(path)->ActiveSelf()) << path << " back after the shop";
}
TEST_F(ShippedKeys, AHeldStickAimsAndAKicks) {
    PlaySurvival();
    // Kicks are counted relative to this number, so the checks do not depend on what was shot
    // before.
    const int shots = game->GetBallsShot(0, false);
    SDL_Event axis{};
    axis.type = SDL_CONTROLLERAXISMOTION;
    axis.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
    // SDL's stick axes run from -32768 to 32767 with up negative, so this is roughly 61 % of the
    // full push.
    axis.caxis.value = -20000; // pushed away: the aim rises
    // One event is enough for the 20 frames: the stick keeps its last value until another axis
    // event arrives.
    Push(axis);
    Frames(20);
    EXPECT_TRUE(engine.GetInput().PointerHeld(PadAim::PointerId)) << "a held stick is a drag";
    axis.caxis.value = 0; // let go of the stick: the aim stays
    Push(axis);
    Frames(5);
    EXPECT_EQ(game->GetBallsShot(0, false), shots) << "no kick before A";
    Pad(SDL_CONTROLLER_BUTTON_A);
    Frames(30);
    EXPECT_EQ(game->GetBallsShot(0, false), shots + 1) << "A kicks";
    EXPECT_FALSE(menu->IsOpen());
    // B lets go over the cancel zone: no kick, and no menu either.
    axis.caxis.value = -20000;
    // The second aim starts like the first, but B ends it. The count must stay at the one kick
    // made above, and B must be used up by the aim and not reach the menu.
    Push(axis);
    Frames(10);
    axis.caxis.value = 0;
    Push(axis);
    Pad(SDL_CONTROLLER_BUTTON_B);
    Frames(30);
    EXPECT_EQ(game->GetBallsShot(0, false), shots + 1);
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_FALSE(engine.GetInput().PointerHeld(PadAim::PointerId));
}
TEST_F(ShippedKeys, F11AndAltEnterToggleTheFullscreenSettingAndAltEnterPressesNothing) {
    PlaySurvival();
    SettingsManager::SettingsValue& full = SettingsManager::Get(Pref::Fullscreen);
    ASSERT_FALSE(full.BoolValue());
    Key(SDLK_F11);
    EXPECT_TRUE(full.BoolValue());
    // The stored text is read straight from the user data, so this shows the setting was written
    // and not just changed in memory.
    EXPECT_EQ(UserData::GetString("settings.Fullscreen"), "True") << "kept at once";
    SDL_Event alt{};
    alt.type = SDL_KEYDOWN;
    alt.key.keysym.sym = SDLK_LALT;
    Push(alt);
    // This Return event carries no modifier flag, so Alt counts only through the key-down pushed
    // before it, which has no release yet.
    Key(SDLK_RETURN);
    EXPECT_FALSE(full.BoolValue());
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_EQ(KeysActedOn(), (std::vector<std::string>{"F11", "Return"}));
}
TEST_F(ShippedKeys, TheDPadFocusesTheMenusButtonsAndAPressesTheFocusedOne) {
    PlaySurvival();
    auto* focus = menu->gameObject()->GetComponent<PadFocus>();
    ASSERT_TRUE(focus && focus->marker);
    Pad(SDL_CONTROLLER_BUTTON_START);
    Frames(30);
    ASSERT_TRUE(menu->IsOpen());
    Pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN); // from nothing: the button nearest the middle
    ASSERT_TRUE(focus->Focused());
    EXPECT_TRUE(focus->marker->gameObject()->ActiveSelf()) << "the focus can be seen";
    // Down to the bottom row of buttons, then along it to RESUME in its middle.
    for (int i = 0; i < 12; ++i)
        Pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    // RESUME has neighbours in its row, so the walk goes right from Reset and left from the
    // others, at most three times, and stops as soon as it is focused.
    Button* resume = menu->resumeButton.Get();
    for (int i = 0; i < 3 && focus->Focused() != resume; ++i)
        Pad(focus->Focused()->gameObject()->Name() == "Reset" ? SDL_CONTROLLER_BUTTON_DPAD_RIGHT
                                                              : SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    ASSERT_EQ(focus->Focused(), resume) << focus->Focused()->gameObject()->Path();
    Vec2 m[4], b[4];
    focus->marker->GetScreenCorners(m);
    resume->GetComponent<RectTransform>()->GetScreenCorners(b);
    EXPECT_LT(m[0].x, b[0].x);
    EXPECT_GT(m[2].x, b[2].x) << "the frame stands round the focused button";
    Pad(SDL_CONTROLLER_BUTTON_A);
    EXPECT_FALSE(menu->IsOpen()) << "A pressed RESUME";
    Frames(30);
    EXPECT_FALSE(focus->marker->gameObject()->ActiveSelf()) << "the frame goes with its button";
}

// The D-pad reaches the map's markers: a locked one answers A with the notice a tap gets, the first
// stage starts from A, and under the menu the markers take no focus.
TEST_F(ShippedKeys, TheDPadFramesTheMapsMarkersAndAPressesThemAsATapWould) {
    engine.LoadSceneNow("map");
    Frames(120);
    Scene& scene = engine.ActiveScene();
    auto* focus = scene.FindFirst<PadFocus>();
    auto* map = scene.FindFirst<ProgRoomGenerator>();
    ASSERT_TRUE(focus && focus->marker && map);
    ProgressionStageMarker* first = map->MarkerAt(0);
    ProgressionStageMarker* locked = map->MarkerAt(1);
    // The two markers give the test one of each kind: 0 can be entered, 1 is refused. On a save
    // with progress the second might be open and the refusal below would not come.
    ASSERT_TRUE(first && first->Unlocked() && locked && !locked->Unlocked()) << "a fresh save";
    ASSERT_TRUE(TargetOf(*focus, first->gameObject())) << "the first marker is on screen, to be focused";

    ASSERT_TRUE(FocusOn(*focus, locked->gameObject()));
    const auto framed = TargetOf(*focus, locked->gameObject());
    ASSERT_TRUE(framed);
    ExpectFramed(*focus, *framed);
    ExpectFrameDrawn(*focus, "map-marker");
    Pad(SDL_CONTROLLER_BUTTON_A);
    Frames(2);
    auto* notice = scene.FindFirst<MapNotice>();
    ASSERT_TRUE(notice);
    // The notice must carry the marker's own refusal text, so the pad and a tap cannot drift apart
    // in what they say.
    EXPECT_EQ(notice->Shown(), locked->Refusal()) << "the locked marker answers as to a tap";
    EXPECT_EQ(engine.ActiveScene().Name(), "map");

    // The menu over the map: the markers behind it cannot be pressed, so they take no focus.
    Pad(SDL_CONTROLLER_BUTTON_START);
    Frames(30);
    auto* mapMenu = scene.FindFirst<GameMenu>();
    ASSERT_TRUE(mapMenu && mapMenu->IsOpen());
    // The menu's buttons may be in this list; what must be gone are the targets with a thing, that
    // is, objects of the 3D view.
    for (const PadFocus::Target& t : focus->Targets())
        EXPECT_FALSE(t.thing) << t.thing->Path() << " under the menu";
    EXPECT_FALSE(focus->FocusedThing());
    Pad(SDL_CONTROLLER_BUTTON_START);
    Frames(30);
    ASSERT_FALSE(mapMenu->IsOpen());

    ASSERT_TRUE(FocusOn(*focus, first->gameObject()));
    Pad(SDL_CONTROLLER_BUTTON_A);
    // The active scene is asked for again each round because it changes during the loop. The map's
    // focus, markers and scene reference are not to be used after it.
    for (int i = 0; i < 600 && engine.ActiveScene().Name() == "map"; ++i)
        Frame();
    EXPECT_NE(engine.ActiveScene().Name(), "map") << "A started the first stage";
    EXPECT_EQ(KeysActedOn().back(), "PadA");
}

// In the shop the D-pad reaches the boxes on their stands; A selects the framed one as a tap on it
// does, and in the close-up the boxes behind the item panel take no focus.
TEST_F(ShippedKeys, TheDPadFramesTheShopsBoxesAndASelectsTheFramedOne) {
    PlaySurvival();
    game->GoToShop();
    Frames(60); // the camera flies over
    ShopContainer* shop = game->shop.Get();
    ASSERT_TRUE(shop && shop->Boxes().size() > 2);
    auto* focus = menu->gameObject()->GetComponent<PadFocus>();
    ASSERT_TRUE(focus);
    int boxes = 0;
    for (const PadFocus::Target& t : focus->Targets())
        if (t.thing && t.thing->GetComponent<ShopBox>()) ++boxes;
    // The count also catches a box hidden by another target or left off screen, which a walk to a
    // single box would not show.
    EXPECT_EQ(boxes, static_cast<int>(shop->Boxes().size())) << "every box on its stand can be focused";
    ShopBox* bomb = shop->Boxes()[1];
    ASSERT_TRUE(bomb->CurrentBall());
    ASSERT_TRUE(FocusOn(*focus, bomb->gameObject()));
    // FocusOn has just found this target and no frame has run since, so the optional holds a value
    // when the walk succeeded.
    ExpectFramed(*focus, *TargetOf(*focus, bomb->gameObject()));
    ExpectFrameDrawn(*focus, "shop-box");
    // Checked before A is pressed, so the selection that follows can be credited to A alone.
    EXPECT_FALSE(shop->SelectedBox()) << "moving the focus selects nothing";
    Pad(SDL_CONTROLLER_BUTTON_A);
    Frames(40);
    ASSERT_EQ(shop->SelectedBox(), bomb) << "A tapped the bomb's stand";
    for (const PadFocus::Target& t : focus->Targets())
        EXPECT_FALSE(t.thing) << t.thing->Path() << " behind the item panel";
    Pad(SDL_CONTROLLER_BUTTON_B);
    Frames(40);
    EXPECT_FALSE(shop->SelectedBox()) << "B went back to the overview";
    ASSERT_TRUE(FocusOn(*focus, shop->Boxes()[2]->gameObject())) << "the boxes take the focus again";
}
} // namespace

TEST(WindowPlacement, TheWindowFitsTheDisplayItOpensOn) {
    // Usable areas as x, y, width and height: the second display begins at x 1920, right beside
    // the first, so onSecond at x 2000 lies on it.
    const std::vector<WindowPlace> wide{{0, 0, 1920, 1050}, {1920, 0, 1280, 1024}};
    const std::vector<WindowPlace> small{{0, 0, 800, 600}};
    const WindowPlace onSecond{2000, 100, 1000, 600}, offEverything{-3000, -2000, 1280, 720},
        tooBig{0, 0, 1900, 1040};
    // Worked by hand: on 800x600 the width is 90 % of 800 = 720, the height 720 * 9 / 16 = 405,
    // and the place (80 / 2, 195 / 2) = (40, 97), rounded down. For 1900x1040 the height is the
    // tighter limit: 945 / 1040 shrinks the width to 1726.
    struct Case {
        const char* Name;
        const std::vector<WindowPlace>* Displays;
        const WindowPlace* Remembered;
        WindowPlace Expected;
    } cases[] = {
        {"fits: centred as asked", &wide, nullptr, {320, 165, 1280, 720}},
        {"800x600: 90 % wide, 16:9 kept, centred", &small, nullptr, {40, 97, 720, 405}},
        {"remembered on the second display", &wide, &onSecond, onSecond},
        {"remembered off every display: the default", &small, &offEverything, {40, 97, 720, 405}},
        {"remembered too big: shrunk, shape kept, on its display", &wide, &tooBig, {0, 0, 1726, 945}},
    };
    for (const Case& c : cases) {
        const WindowPlace p = PlaceWindow(1280, 720, c.Remembered, *c.Displays);
        EXPECT_EQ(p, c.Expected) << c.Name << ": got " << p.Width << "x" << p.Height << " at " << p.X << ","
                                 << p.Y;
    }
    // With an empty list there is nothing to fit or centre in, so the asked size comes back
    // unchanged at the origin.
    EXPECT_EQ(PlaceWindow(1280, 720, nullptr, {}), (WindowPlace{0, 0, 1280, 720})) << "no display known";
}
