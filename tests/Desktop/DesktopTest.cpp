// The desktop front end in this process, drawing offscreen (no display needed): what happens
// without a display, SDL events becoming engine input, and the screen UI drawn where its state says.
#include "HiddenDisplay.h"
#include "HiddenWindow.h"
#include "Platform/Desktop/DesktopFrontEnd.h"
#include "Platform/Desktop/DesktopServices.h"
#include "Platform/Engine.h"
#include "Platform/InputSystem.h"
#include "Platform/Log.h"
#include "Platform/Render/Camera.h"
#include "Platform/Scene.h"
#include "Platform/Sdk/AdNetwork.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/CanvasGroup.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Text.h"

#include <SDL.h>
#include <gtest/gtest.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// The HiddenDisplay object has to outlive both creation attempts, as each must find no display.
// The reason for a refusal is expected through two routes: the string, when the caller passes one,
// and the log, when it does not. The test for a newline keeps the reason to a single line.
TEST(DesktopWindow, WithoutADisplayAWindowIsRefusedInOneLine) {
    HiddenDisplay none;
    std::string why;
    EXPECT_EQ(CreateDesktopFrontEnd(DesktopOptions{}, &why), nullptr);
    EXPECT_NE(why.find("no display"), std::string::npos) << why;
    EXPECT_EQ(why.find('\n'), std::string::npos);
    LogCapture log;
    EXPECT_EQ(CreateDesktopFrontEnd(DesktopOptions{}), nullptr);
    EXPECT_TRUE(log.ContainsPart("no display"));
    // With both creations refused there is nothing to read pixels from, so the call has to report
    // failure.
    EXPECT_FALSE(SaveScreenshot("/tmp/never.png"));
}

// "12x720" is well formed yet refused, so the parser also sets a lower limit on the width,
// somewhere above 12 and no higher than 640. "1e3x720" shows that an exponent is not read as a
// number. The resulting width and height are compared only for accepted texts; what a refused text
// leaves in them is not pinned down.
TEST(DesktopWindow, WindowSizesReadStrictly) {
    struct Case {
        const char* Text;
        bool Ok;
        int W, H;
    } cases[] = {{"1280x720", true, 1280, 720}, {"640x360", true, 640, 360}, {"1280", false, 0, 0},
                 {"1280x", false, 0, 0},        {"x720", false, 0, 0},       {"12x720", false, 0, 0},
                 {"1280x720x3", false, 0, 0},   {"-5x720", false, 0, 0},     {"1e3x720", false, 0, 0}};
    for (auto& c : cases) {
        int w = 0, h = 0;
        EXPECT_EQ(ParseWindowSize(c.Text, w, h), c.Ok) << c.Text;
        if (c.Ok) {
            EXPECT_EQ(std::make_pair(w, h), std::make_pair(c.W, c.H)) << c.Text;
        }
    }
}

// Input tests queue SDL events with the helpers, then call Frame(), whose engine step turns them
// into input state. Checks therefore come after Frame(), and several events queued before one
// Frame() are handled in the same step, in the order they were pushed.
class Offscreen : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        auto fe = OpenHiddenWindow(320, 240, why);
        // A skip in SetUp() also keeps the test body from running, so the tests can count on an
        // engine with an open window.
        if (!fe) GTEST_SKIP() << "no offscreen OpenGL here: " << why;
        engine.SetFrontEnd(std::move(fe));
        EXPECT_EQ(engine.GetInput().ScreenWidth(), 320); // sized as soon as it opens
    }
    // SDL copies the event into its queue, so passing a local one is fine. SDL_PushEvent returns 1
    // on success, 0 when a filter dropped the event and a negative number on error, hence the
    // comparison with exactly 1.
    void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    void Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        // SDL_Event is a union: motion and button events keep their coordinates in different
        // members, so the type decides which one is filled. SDL counts y from the top of the
        // window.
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = button;
            e.button.x = x;
            e.button.y = y;
        }
        Push(e);
    }
    // SDL gives touch positions as fractions of the window from 0 to 1, not in pixels, with y
    // counted from the top.
    void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        Push(e);
    }
    void Key(Uint32 type, SDL_Keycode k, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = k;
        e.key.repeat = repeat;
        Push(e);
    }
    void Frame() { engine.Step(1.0f / 60.0f); }

    // Declared before the engine, so it is destroyed after it: the engine and the window it owns
    // go away while this object still exists.
    HiddenDisplay none;
    Engine engine;
};

// The window is 240 high, so SDL's y of 20 from the top becomes 240 - 20 = 220 from the bottom,
// and 40 becomes 200. Releasing the left button ends the hold even though the right one, pressed
// meanwhile, was never released. With nothing held, the right button also presses pointer 0.
TEST_F(Offscreen, MouseBecomesPointerZeroFromTheBottomLeft) {
    Mouse(SDL_MOUSEBUTTONDOWN, 10, 20);
    Frame();
    InputSystem& in = engine.GetInput();
    EXPECT_TRUE(in.PointerHeld(0));
    EXPECT_EQ(in.PointerPosition(), Vec2(10, 220));
    Mouse(SDL_MOUSEBUTTONDOWN, 10, 20, SDL_BUTTON_RIGHT); // a second button while held changes nothing
    Mouse(SDL_MOUSEMOTION, 30, 40);
    Mouse(SDL_MOUSEBUTTONUP, 30, 40);
    Frame();
    EXPECT_FALSE(in.PointerHeld(0));
    EXPECT_EQ(in.PointerPosition(), Vec2(30, 200));
    Mouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT);
    Frame();
    EXPECT_TRUE(in.PointerHeld(0));
}

// The position follows the finger that went down last: (0.1, 0.1) in 320x240 is x = 32 and y = 240
// - 24 = 216, and the third finger's (0.75, 0.5) is (240, 120). The stray motion would have given
// (64, 192), so an unchanged position shows it was dropped.
TEST_F(Offscreen, FingersTakeTheLowestFreePointerId) {
    InputSystem& in = engine.GetInput();
    Finger(SDL_FINGERDOWN, 1001, 0.5f, 0.25f);
    Finger(SDL_FINGERDOWN, 1002, 0.1f, 0.1f);
    Frame();
    EXPECT_TRUE(in.PointerHeld(0));
    EXPECT_TRUE(in.PointerHeld(1));
    EXPECT_EQ(in.PointerPosition(), Vec2(32, 216));
    Finger(SDL_FINGERUP, 1001, 0.5f, 0.25f);
    Finger(SDL_FINGERDOWN, 1003, 0.75f, 0.5f);
    Frame();
    EXPECT_TRUE(in.PointerHeld(0)); // the third finger took the freed id 0
    EXPECT_EQ(in.PointerPosition(), Vec2(240, 120));
    Finger(SDL_FINGERMOTION, 9999, 0.2f, 0.2f); // a finger never seen going down is ignored
    Frame();
    EXPECT_EQ(in.PointerPosition(), Vec2(240, 120));
}

TEST_F(Offscreen, KeysAreLowerCaseCharactersOrNamedCodesAndQuitEndsTheLoop) {
    InputSystem& in = engine.GetInput();
    Key(SDL_KEYDOWN, SDLK_a);
    Key(SDL_KEYDOWN, SDLK_F5);
    Key(SDL_KEYDOWN, SDLK_BACKQUOTE);
    Frame();
    EXPECT_TRUE(in.GetKeyDown('a'));
    EXPECT_TRUE(in.GetKeyDown(Keys::F5));
    EXPECT_TRUE(in.GetKeyDown(Keys::Backquote));
    Key(SDL_KEYDOWN, SDLK_a, true); // held down: no new press
    Frame();
    EXPECT_FALSE(in.GetKeyDown('a'));
    EXPECT_TRUE(in.GetKey('a'));
    // The release is queued ahead of the quit, and both must take effect within the one step.
    Key(SDL_KEYUP, SDLK_a);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    Frame();
    EXPECT_FALSE(in.GetKey('a'));
    EXPECT_TRUE(engine.QuitRequested());
}

// One frame of a plain UI over a black camera, read back from the screenshot.
class OffscreenUI : public Offscreen {
protected:
    void SetUp() override {
        Offscreen::SetUp();
        // The skip in the base SetUp() returns only from that function, so without this check the
        // scene would be built with no window behind it.
        if (IsSkipped()) return;
        Scene& s = engine.ActiveScene();
        auto* cam = s.CreateObject("Camera")->AddComponent<Camera>();
        cam->ClearColor = Color::Black();
        canvas = s.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
    }
    Image* Box(const char* name, Vec2 min, Vec2 size, Color c) {
        GameObject* o = engine.ActiveScene().CreateObject(name, &canvas->transform());
        auto* rt = o->AddComponent<RectTransform>();
        // With anchors and pivot at the parent's bottom left corner, the position and size can be
        // read directly as screen pixels, the same coordinates that Draw()'s reader takes.
        rt->AnchorMin = rt->AnchorMax = rt->Pivot = {0, 0};
        rt->AnchoredPosition = min;
        rt->SizeDelta = size;
        auto* img = o->AddComponent<Image>();
        img->Color = c;
        return img;
    }
    // RGB at a pixel from the bottom left after one drawn frame.
    std::function<Vec3(int, int)> Draw() {
        Frame();
        // The process id keeps test processes running at the same time from overwriting each
        // other's picture.
        fs::path png = fs::temp_directory_path() / ("kr-ui-" + std::to_string(::getpid()) + ".png");
        EXPECT_TRUE(SaveScreenshot(png.string()));
        int w = 0, h = 0, n = 0;
        unsigned char* data = stbi_load(png.string().c_str(), &w, &h, &n, 3);
        fs::remove(png);
        EXPECT_TRUE(data);
        EXPECT_EQ(w, 320);
        pixels.assign(data, data + w * h * 3);
        stbi_image_free(data);
        // The reader looks into the fixture's pixel buffer, so another Draw() changes what an
        // earlier reader returns.
        return [this, w, h](int x, int y) {
            // The picture's rows run from the top, so y is flipped: for (25, 10) in 320x240 the
            // row is 229 and the index (229 * 320 + 25) * 3 = 219915.
            size_t i = (static_cast<size_t>(h - 1 - y) * w + x) * 3;
            return Vec3(pixels[i], pixels[i + 1], pixels[i + 2]) / 255.0f;
        };
    }
    GameObject* canvas = nullptr;
    std::vector<unsigned char> pixels;
};

// The distance is taken over all three channels on a 0 to 1 scale; 0.08 allows about 20 steps of
// 255 in a single channel, enough for rounding but not for a different test colour.
bool Near(const Vec3& a, const Vec3& b) {
    return glm::length(a - b) < 0.08f;
}
const Vec3 black{0, 0, 0}, red{1, 0, 0}, green{0, 1, 0}, blue{0, 0, 1};

// Each probe sits well inside a filled or an empty part. The bar is red up to x = 50, the upright
// one green from y = 175 to 200, and the clock blue only where x is 250 to 300 and y is 150 to
// 200.
TEST_F(OffscreenUI, FillsCoverTheirShareOfTheRectangle) {
    Image* bar = Box("Bar", {0, 0}, {100, 20}, {1, 0, 0, 1});
    bar->Type = ImageType::Filled;
    bar->FillAmount = 0.5f;
    Image* up = Box("Up", {0, 100}, {20, 100}, {0, 1, 0, 1});
    up->Type = ImageType::Filled;
    up->Method = FillMethod::Vertical;
    up->FillOrigin = 1; // from the top
    up->FillAmount = 0.25f;
    Image* clock = Box("Clock", {200, 100}, {100, 100}, {0, 0, 1, 1});
    clock->Type = ImageType::Filled;
    clock->Method = FillMethod::Radial360;
    clock->FillOrigin = 2; // from the top, clockwise: a quarter is the top-right quadrant
    clock->FillAmount = 0.25f;
    auto at = Draw();
    EXPECT_TRUE(Near(at(25, 10), red));
    EXPECT_TRUE(Near(at(75, 10), black));
    EXPECT_TRUE(Near(at(10, 190), green));
    EXPECT_TRUE(Near(at(10, 120), black));
    EXPECT_TRUE(Near(at(275, 175), blue));
    EXPECT_TRUE(Near(at(225, 175), black));
    EXPECT_TRUE(Near(at(275, 125), black));
}

// The two boxes overlap from 100 to 150 on both axes, so (125, 125) tells which is on top.
// Half-transparent green over the black camera gives 0.5 green.
TEST_F(OffscreenUI, GroupsFadeAndLaterSiblingsDrawOnTop) {
    Box("Under", {50, 50}, {100, 100}, {1, 0, 0, 1});
    Box("Over", {100, 100}, {100, 100}, {0, 0, 1, 1});
    Image* faded = Box("Faded", {200, 10}, {50, 50}, {0, 1, 0, 1});
    faded->gameObject()->AddComponent<CanvasGroup>()->Alpha = 0.5f;
    Image* gone = Box("Gone", {10, 180}, {40, 40}, {1, 1, 1, 1});
    gone->gameObject()->AddComponent<CanvasGroup>()->Alpha = 0;
    auto at = Draw();
    EXPECT_TRUE(Near(at(75, 75), red));
    EXPECT_TRUE(Near(at(125, 125), blue));
    EXPECT_TRUE(Near(at(225, 35), Vec3(0, 0.5f, 0)));
    EXPECT_TRUE(Near(at(30, 200), black));
}

TEST_F(OffscreenUI, TextIsDrawnInsideItsRectangleWithItsOutline) {
    GameObject* o = engine.ActiveScene().CreateObject("Label", &canvas->transform());
    auto* rt = o->AddComponent<RectTransform>();
    rt->AnchorMin = rt->AnchorMax = rt->Pivot = {0, 0};
    rt->AnchoredPosition = {20, 100};
    rt->SizeDelta = {280, 60};
    auto* text = o->AddComponent<Text>();
    text->SetText("HELLO");
    text->FontSize = 48;
    text->Style = FontStyle::Bold;
    text->Color = {1, 1, 0, 1};
    text->OutlineWidth = 3;
    text->OutlineColor = {0, 0, 1, 1};
    auto at = Draw();
    int yellow = 0, outline = 0, outside = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            Vec3 p = at(x, y);
            bool inRect = x >= 20 && x < 300 && y >= 100 && y < 160;
            // Blended edge pixels that are near neither colour are not counted. Fill and outline
            // share the outside counter, so a single stray pixel of either fails the test.
            if (Near(p, {1, 1, 0})) (inRect ? yellow : outside)++;
            if (Near(p, blue)) (inRect ? outline : outside)++;
        }
    EXPECT_GT(yellow, 300);
    EXPECT_GT(outline, 300);
    EXPECT_EQ(outside, 0);
}
TEST_F(OffscreenUI, ShrinkToFitTextStaysInsideItsRectangle) {
    // A long caption in a box far too narrow for it at its size: with a minimum size it shrinks,
    // then takes a second line; without one it spills out (which shows the count below can fail).
    struct Case {
        const char* Name;
        float MinFontSize;
        Vec2 Size;
        bool Inside;
        int MinLines;
    } cases[] = {{"shrinks onto one line", 12, {280, 40}, true, 1},
                 {"at the minimum, a second line", 30, {280, 90}, true, 2},
                 {"no minimum: spills", 0, {280, 40}, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        GameObject* o = engine.ActiveScene().CreateObject("Long", &canvas->transform());
        auto* rt = o->AddComponent<RectTransform>();
        rt->AnchorMin = rt->AnchorMax = rt->Pivot = {0, 0};
        rt->AnchoredPosition = {20, 100};
        rt->SizeDelta = c.Size;
        auto* text = o->AddComponent<Text>();
        text->SetText("Electro balls zap whatever they pass");
        text->FontSize = 48;
        text->MinFontSize = c.MinFontSize;
        // Wrapping is off in all the cases, yet the second still has to break into two lines once
        // it reaches its minimum size.
        text->Wrap = false;
        text->Color = {1, 0, 0, 1};
        auto at = Draw();
        int inside = 0, outside = 0;
        std::vector<bool> rows(240, false);
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x)
                if (Near(at(x, y), red)) {
                    const bool in = x >= 20 && x < 20 + c.Size.x && y >= 100 && y < 100 + c.Size.y;
                    (in ? inside : outside)++;
                    rows[static_cast<size_t>(y)] = true;
                }
        EXPECT_GT(inside, 100);
        // This works both ways: the case without a minimum passes only if some red lies outside
        // its rectangle.
        EXPECT_EQ(outside == 0, c.Inside) << outside << " pixels outside";
        int lines = 0; // runs of rows with red in them
        // A run is counted where a red row follows one without red, so rows off, on, on, off, on
        // give 2. A gap within one line of text would add a run, which is why the count is checked
        // only as a minimum.
        for (size_t y = 1; y < rows.size(); ++y)
            lines += rows[y] && !rows[y - 1];
        EXPECT_GE(lines, c.MinLines);
        // The old label must be gone before the next case draws, or its red pixels would be
        // counted with the new ones.
        engine.ActiveScene().Destroy(o);
        Frame();
    }
}
} // namespace
