#include "Platform/Desktop/DesktopFrontEnd.h"
#include "Platform/AppInfo.h"
#include "Platform/Desktop/ShaderProgram.h"

#include "Platform/Audio/AudioSystem.h"
#include "Platform/Desktop/DesktopServices.h"
#include "Platform/Desktop/GL.h"
#include "Platform/Desktop/MixerOutput.h"
#include "Platform/Desktop/RenderTarget.h"
#include "Platform/Desktop/SceneRenderer.h"
#include "Platform/Desktop/SceneSignature.h"
#include "Platform/Desktop/TextureCache.h"
#include "Platform/Desktop/UIRenderer.h"
#include "Platform/Engine.h"
#include "Platform/InputSystem.h"
#include "Platform/Log.h"
#include "Platform/Prefs.h"
#include "Platform/Render/Application.h"
#include "Platform/Render/Display.h"
#include "Platform/Window.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <stb_image_write.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>
#include <tuple>
#include <vector>

namespace {
class DesktopFrontEnd;
// Borrowed, not owned: set once a front end has started completely, and cleared by its destructor.
DesktopFrontEnd* current = nullptr;
// Kept apart from the window, so it can be set before one opens and stays set after one closes.
std::function<void()> overlay;

// Searched in this order. The file name is appended directly, so each folder needs its closing
// slash.
const char* const fontFolders[] = {"/usr/share/fonts/truetype/dejavu/", "/usr/local/share/fonts/"};

int KeyCode(SDL_Keycode k) {
    switch (k) {
    case SDLK_ESCAPE:
        return Keys::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return Keys::Return;
    case SDLK_BACKSPACE:
        return Keys::Backspace;
    case SDLK_TAB:
        return Keys::Tab;
    case SDLK_LEFT:
        return Keys::Left;
    case SDLK_RIGHT:
        return Keys::Right;
    case SDLK_UP:
        return Keys::Up;
    case SDLK_DOWN:
        return Keys::Down;
    case SDLK_KP_PLUS:
        return Keys::Plus;
    case SDLK_KP_MINUS:
        return Keys::Minus;
    case SDLK_LALT:
    case SDLK_RALT:
        return Keys::Alt;
    default:
        break;
    }
    if (k >= SDLK_F1 && k <= SDLK_F12) return Keys::F1 + (k - SDLK_F1);
    if (k >= 32 && k < 127) return k >= 'A' && k <= 'Z' ? k - 'A' + 'a' : static_cast<int>(k);
    return 0;
}

class DesktopFrontEnd : public FrontEnd {
public:
    // When Start fails halfway, dropping the pointer runs the destructor, which releases just the
    // parts that were opened. The reason is left in why.
    static std::unique_ptr<DesktopFrontEnd> Open(const DesktopOptions& o, std::string& why) {
        auto fe = std::unique_ptr<DesktopFrontEnd>(new DesktopFrontEnd(o));
        if (!fe->Start(why)) return nullptr;
        return fe;
    }
    ~DesktopFrontEnd() override;

    bool PollEvents(Engine& engine) override;
    void Render(Engine& engine) override;
    bool IsHeadless() const override { return false; }
    bool Screenshot(const std::string& path);
    DesktopFrameStats LastFrame() const { return lastFrameStats; }
    bool WindowSize(int& w, int& h) const {
        SDL_GetWindowSize(window, &w, &h);
        return true;
    }

private:
    explicit DesktopFrontEnd(const DesktopOptions& o) : options(o) {}
    bool Start(std::string& why);
    void LoadFonts();
    void SyncScreenSize(InputSystem& input);
    Vec2 MousePixels(int x, int y) const;
    int FingerSlot(SDL_FingerID id, bool allocate);
    void Pace();
    void BuildUI();
    void DrawFrame();
    bool Present(); // false when nothing changed since the picture the window shows
    WindowPlace Place() const;
    void Remember(); // the window's place, while it is a window and not fullscreen
    void SetFullscreen(bool on);

    DesktopOptions options;
    bool videoUp = false;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool imguiUp = false;
    std::unique_ptr<TextureCache> textures;
    std::unique_ptr<SceneRenderer> scene;
    std::unique_ptr<UIRenderer> ui;
    std::unique_ptr<RenderTarget> target;
    std::unique_ptr<RenderTarget> kept; // the 3D picture of a still scene
    MixerOutput mixer;
    int drawW = 0, drawH = 0, winW = 0, winH = 0;
    bool framed = false;
    bool direct = false;              // frames are drawn into the window's own framebuffer
    DesktopFrameStats lastFrameStats; // of the last frame shown, not of a screenshot's redraw
    bool mouseToGame = false;         // the mouse press went to the game, so its release must too
    std::vector<SDL_FingerID> fingers;
    std::chrono::steady_clock::time_point nextFrame{};
    std::optional<WindowPlace> remembered; // where the window was last seen as a window
    // Fingerprints: of the last frame's scene, of the kept picture's, and of what the window shows
    // (scene and UI). The window's is void after an expose, a resize or a fullscreen change.
    // The kept picture's idle figures: their poses, where they stand, and when they were drawn.
    using Shown = std::tuple<uint64_t, uint64_t, uint64_t>; // scene, idle poses, UI
    std::optional<uint64_t> lastScene, keptScene;
    uint64_t keptIdle = 0;
    PixelRect keptArea;
    std::chrono::steady_clock::time_point keptIdleAt{};
    std::optional<Shown> shown;
    int scenePixels = 0; // 3D pixels the last frame drew
};

// The platform preferences' keys of the remembered window.
constexpr const char* PlaceKeys[] = {"window.x", "window.y", "window.width", "window.height"};

std::vector<WindowPlace> UsableDisplays() {
    std::vector<WindowPlace> out;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0) out.push_back({r.x, r.y, r.w, r.h});
    }
    return out;
}

std::optional<WindowPlace> RememberedPlace() {
    for (const char* key : PlaceKeys)
        if (!Prefs::HasKey(key)) return std::nullopt;
    return WindowPlace{Prefs::GetInt(PlaceKeys[0]), Prefs::GetInt(PlaceKeys[1]), Prefs::GetInt(PlaceKeys[2]),
                       Prefs::GetInt(PlaceKeys[3])};
}

bool DesktopFrontEnd::Start(std::string& why) {
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0"); // a mouse is a mouse; touches are fingers
#if defined(__linux__)
    // Without a display SDL would fall back to drawing offscreen: fine for a hidden window
    // (screenshots, benchmarks), but a player asking for a window must hear there is none.
    bool displayNamed =
        std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("SDL_VIDEODRIVER");
    if (!displayNamed) {
        if (!options.Hidden) {
            why = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
            return false;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    }
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        why = std::string("no display could be opened (") + SDL_GetError() + ")";
        return false;
    }
    videoUp = true;
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (!options.Hidden && (driver == "offscreen" || driver == "dummy")) {
        why = "no display (SDL has only its " + driver + " video driver)";
        return false;
    }
#ifdef __EMSCRIPTEN__
    // The web page's WebGL2 is OpenGL ES 3.0.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.Hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (options.Fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const WindowPlace place = Place();
    window = SDL_CreateWindow(options.Title.c_str(), place.X, place.Y, place.Width, place.Height, flags);
    if (!window) {
        why = std::string("no window could be opened (") + SDL_GetError() + ")";
        return false;
    }
    context = SDL_GL_CreateContext(window);
    if (!context) {
        why = std::string("no OpenGL 3.3 context (") + SDL_GetError() + ")";
        return false;
    }
    SDL_GL_MakeCurrent(window, context);
    // Vsync paces a still scene to the display; the frame-rate cap (Pace) holds where it does not.
    if (SDL_GL_SetSwapInterval(options.VSync ? 1 : 0) != 0 && options.VSync)
        Log::Info("No vsync here ({}); the frame-rate cap paces the window", SDL_GetError());
    // Frames go straight to the window: copying the whole picture there each frame is a large share
    // of a frame on a software renderer. Without a depth buffer on the window they are drawn
    // offscreen and copied.
    int depthBits = 0;
    direct = SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depthBits) == 0 && depthBits >= 16;
    const char* missing = nullptr;
    if (!gl::Load(&missing)) {
        why = std::string("the OpenGL driver lacks ") + missing;
        return false;
    }

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    ImGui_ImplSDL2_InitForOpenGL(window, context);
    ImGui_ImplOpenGL3_Init(ShaderProgram::Dialect() == ShaderDialect::GlslEs300 ? "#version 300 es"
                                                                                : "#version 330 core");
    imguiUp = true;

    textures = std::make_unique<TextureCache>();
    scene = std::make_unique<SceneRenderer>(*textures);
    ui = std::make_unique<UIRenderer>(*textures);
    target = std::make_unique<RenderTarget>();
    kept = std::make_unique<RenderTarget>();
#ifdef __EMSCRIPTEN__
    // A page's canvas may be read or cleared between frames: each frame is drawn whole there.
    options.KeepStillPicture = false;
#endif
    std::string error;
    if (!scene->Init(error)) {
        why = "the renderer cannot start: " + error;
        return false;
    }
    LoadFonts();

    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window), &mode) == 0)
        Display::SetRefreshRate(mode.refresh_rate);
    if (options.Sound) {
        if (mixer.Open(error))
            AudioSystem::SetOutput(&mixer);
        else
            Log::Warning("No sound: {}", error);
    }
    SDL_GetWindowSize(window, &winW, &winH);
    SDL_GL_GetDrawableSize(window, &drawW, &drawH);
    if (Engine* e = Engine::CurrentOrNull()) SyncScreenSize(e->GetInput());
    nextFrame = std::chrono::steady_clock::now();
    if (!options.Hidden) {
        Window::SetHost({[this](bool on) { SetFullscreen(on); },
                         [this] { return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; },
                         [] { return DesktopHasRumble(); }});
        if (!options.Fullscreen) Remember();
    }
    return true;
}

WindowPlace DesktopFrontEnd::Place() const {
    // A hidden window (screenshots, tests) is drawn at exactly the size asked for.
    if (options.Hidden) return {0, 0, options.Width, options.Height};
    const std::vector<WindowPlace> displays = UsableDisplays();
    std::optional<WindowPlace> last;
    if (options.RememberPlace && !options.Hidden) last = RememberedPlace();
    WindowPlace p = PlaceWindow(options.Width, options.Height, last ? &*last : nullptr, displays);
    if (last && !(p == *last))
        Log::Info(
            "The window's last place ({}x{} at {},{}) is not on a display here; it opens at {}x{} at {},{}",
            last->Width, last->Height, last->X, last->Y, p.Width, p.Height, p.X, p.Y);
    return p;
}

void DesktopFrontEnd::Remember() {
    if (options.Hidden || !window ||
        (SDL_GetWindowFlags(window) &
         (SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)))
        return;
    WindowPlace p;
    SDL_GetWindowPosition(window, &p.X, &p.Y);
    SDL_GetWindowSize(window, &p.Width, &p.Height);
    // SDL gives the picture's place, but a window manager puts a new window's frame (title bar and
    // borders) where it is asked to: kept as the frame's place, the window opens where it was left,
    // not a title bar lower each time.
    int top = 0, left = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, nullptr, nullptr) == 0) {
        p.X -= left;
        p.Y -= top;
    }
    remembered = p;
}

void DesktopFrontEnd::SetFullscreen(bool on) {
    if (on) Remember(); // the place to come back to
    shown.reset();
    if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        Log::Warning("The window cannot {} fullscreen: {}", on ? "go" : "leave", SDL_GetError());
    if (Engine* e = Engine::CurrentOrNull()) SyncScreenSize(e->GetInput());
}

void DesktopFrontEnd::LoadFonts() {
    ImGuiIO& io = ImGui::GetIO();
    auto find = [](const char* file) -> std::string {
        for (const char* dir : fontFolders)
            if (std::filesystem::exists(std::string(dir) + file)) return std::string(dir) + file;
        return "";
    };
    std::string regular = find("DejaVuSans.ttf"), bold = find("DejaVuSans-Bold.ttf");
    // The first font serves ImGui's own windows; the large ones are scaled down for the game's text.
    ImFont* small = regular.empty() ? nullptr : io.Fonts->AddFontFromFileTTF(regular.c_str(), 17.0f);
    if (!small) io.Fonts->AddFontDefault();
    // The game's text: Latin letters, the infinity sign of unlimited ball counts, the goal line's star
    // and the map's gear.
    static const ImWchar gameGlyphs[] = {0x0020, 0x00FF, 0x221E, 0x221E, 0x2605, 0x2605, 0x2699, 0x2699, 0};
    ImFont* big =
        regular.empty() ? nullptr : io.Fonts->AddFontFromFileTTF(regular.c_str(), 48.0f, nullptr, gameGlyphs);
    ImFont* bigBold =
        bold.empty() ? nullptr : io.Fonts->AddFontFromFileTTF(bold.c_str(), 48.0f, nullptr, gameGlyphs);
    if (!big) {
        Log::Info("DejaVu fonts not found (fonts-dejavu-core); using ImGui's built-in font");
        ImFontConfig cfg;
        cfg.SizePixels = 26.0f;
        big = io.Fonts->AddFontDefault(&cfg);
    }
    if (!bigBold) bigBold = big;
    ImGui_ImplOpenGL3_CreateDeviceObjects(); // builds the atlas texture now: world text needs it
    ui->SetFonts(big, bigBold);
    scene->SetFonts(big, bigBold, static_cast<GLuint>(reinterpret_cast<intptr_t>(io.Fonts->TexID)));
}

DesktopFrontEnd::~DesktopFrontEnd() {
    if (current == this) current = nullptr;
    if (!options.Hidden && window) Window::SetHost({});
    if (remembered && options.RememberPlace) {
        const int values[] = {remembered->X, remembered->Y, remembered->Width, remembered->Height};
        for (int i = 0; i < 4; ++i)
            Prefs::SetInt(PlaceKeys[i], values[i]);
        if (!Prefs::Save()) Log::Warning("The window's place could not be kept");
    }
    if (AudioSystem::Output() == &mixer) AudioSystem::SetOutput(nullptr);
    mixer.Close();
    // GL objects go while their context still exists.
    target.reset();
    kept.reset();
    ui.reset();
    scene.reset();
    textures.reset();
    if (imguiUp) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
    }
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    if (videoUp) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// Reads both sizes again, but tells the input system only when the drawable size has changed.
void DesktopFrontEnd::SyncScreenSize(InputSystem& input) {
    SDL_GetWindowSize(window, &winW, &winH);
    SDL_GL_GetDrawableSize(window, &drawW, &drawH);
    if (input.ScreenWidth() != drawW || input.ScreenHeight() != drawH) input.SetScreenSize(drawW, drawH);
}

// With an 800x600 window and a 1600x1200 drawable, the mouse at (100, 50) becomes (200, 1100). A
// window without size uses a scale of 1 in place of a division by zero.
Vec2 DesktopFrontEnd::MousePixels(int x, int y) const {
    // Window coordinates from the top left to drawable pixels from the bottom left.
    float sx = winW > 0 ? static_cast<float>(drawW) / winW : 1.0f,
          sy = winH > 0 ? static_cast<float>(drawH) / winH : 1.0f;
    return {x * sx, drawH - y * sy};
}

// Gives a finger the same small number from touch to lift. If fingers hold slots 0 and 1 and the
// first lifts, the next touch takes slot 0 while the other finger keeps 1. The list grows only
// when no slot is free.
int DesktopFrontEnd::FingerSlot(SDL_FingerID id, bool allocate) {
    for (size_t i = 0; i < fingers.size(); ++i)
        if (fingers[i] == id) return static_cast<int>(i);
    // A move or lift from a finger whose touch was not seen gets -1, and PollEvents ignores it.
    if (!allocate) return -1;
    for (size_t i = 0; i < fingers.size(); ++i)
        if (fingers[i] == -1) {
            fingers[i] = id;
            return static_cast<int>(i);
        }
    fingers.push_back(id);
    return static_cast<int>(fingers.size()) - 1;
}

bool DesktopFrontEnd::PollEvents(Engine& engine) {
    InputSystem& input = engine.GetInput();
    SyncScreenSize(input);
    bool keepRunning = true;
    bool imguiWantsMouse = imguiUp && ImGui::GetIO().WantCaptureMouse;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        if (imguiUp) ImGui_ImplSDL2_ProcessEvent(&ev);
        switch (ev.type) {
        case SDL_QUIT:
            keepRunning = false;
            break;
        case SDL_WINDOWEVENT:
            switch (ev.window.event) {
            case SDL_WINDOWEVENT_EXPOSED: // uncovered, shown again: what the window showed may be gone
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_MAXIMIZED:
                shown.reset();
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                shown.reset();
                SyncScreenSize(input);
                Remember();
                break;
            case SDL_WINDOWEVENT_MOVED:
                Remember();
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                engine.SetApplicationFocused(true);
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                engine.SetApplicationFocused(false);
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                engine.SetApplicationPaused(true);
                break;
            case SDL_WINDOWEVENT_RESTORED:
                shown.reset();
                engine.SetApplicationPaused(false);
                break;
            default:
                break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (ev.button.which == SDL_TOUCH_MOUSEID) break; // the finger events carry it
            int button = ev.button.button == SDL_BUTTON_LEFT     ? 0
                         : ev.button.button == SDL_BUTTON_RIGHT  ? 1
                         : ev.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                 : -1;
            if (button < 0) break;
            Vec2 at = MousePixels(ev.button.x, ev.button.y);
            if (ev.type == SDL_MOUSEBUTTONDOWN) {
                if (imguiWantsMouse || mouseToGame) break; // over a debug window, or a second button
                mouseToGame = true;
                input.PointerPressed(0, at, button);
            } else if (mouseToGame && input.PointerHeld(0)) {
                mouseToGame = false;
                input.PointerReleased(0, at);
            }
            break;
        }
        case SDL_MOUSEMOTION:
            if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
            if (!imguiWantsMouse || mouseToGame) input.PointerMoved(0, MousePixels(ev.motion.x, ev.motion.y));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            Vec2 at{ev.tfinger.x * drawW, (1.0f - ev.tfinger.y) * drawH};
            int slot = FingerSlot(ev.tfinger.fingerId, ev.type == SDL_FINGERDOWN);
            if (slot < 0) break;
            if (ev.type == SDL_FINGERDOWN) {
                AppInfo::NoteTouch();
                input.PointerPressed(slot, at, 0);
            } else if (ev.type == SDL_FINGERMOTION) {
                input.PointerMoved(slot, at);
            } else {
                input.PointerReleased(slot, at);
                fingers[static_cast<size_t>(slot)] = -1;
            }
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (imguiWantsMouse || ev.wheel.which == SDL_TOUCH_MOUSEID) break;
            const float y = static_cast<float>(ev.wheel.y);
            input.Scrolled(ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -y : y);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERAXISMOTION:
            HandleControllerEvent(ev, input);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (imguiUp && ImGui::GetIO().WantCaptureKeyboard) break;
            int key = KeyCode(ev.key.keysym.sym);
            if (!key) break;
            if (ev.type == SDL_KEYDOWN && !ev.key.repeat)
                input.KeyPressed(key);
            else if (ev.type == SDL_KEYUP)
                input.KeyReleased(key);
            break;
        }
        default:
            break;
        }
    }
    return keepRunning;
}

void DesktopFrontEnd::Render(Engine&) {
    if (drawW <= 0 || drawH <= 0) return; // minimised
    if (!direct && !target->Resize(drawW, drawH)) {
        Log::Error("The picture of {}x{} pixels cannot be drawn", drawW, drawH);
        return;
    }
    BuildUI();
    const bool presented = Present();
    if (presented) SDL_GL_SwapWindow(window);
    const SceneRenderer::Stats& drawn = scene->LastFrame();
    const int pixels = scenePixels;
    lastFrameStats = {drawn.DrawCalls,
                      drawn.Triangles,
                      drawn.ShadowCasters,
                      drawn.ShadowMapPixels,
                      drawn.ShadowKind,
                      drawn.ShadowMapDrawn && pixels > 0,
                      pixels,
                      presented};
    framed = true;
    Pace();
}

// The frame into the window (or the picture copied there): the 3D scene as needed, then the UI.
// 1. The window already shows this scene under this UI: nothing to draw.
// 2. The scene is as in the kept picture: copy that (a figure that only breathes is drawn again in
//    its rectangle of the kept picture, at most options.IdleFrameRate times a second).
// 3. The scene is as it was a frame ago: it stands still, so draw it once more into the kept picture
//    and copy that; the next frames start at 1 or 2.
// 4. Otherwise it moves: draw it straight into the window, as every frame of play does.
bool DesktopFrontEnd::Present() {
    const bool keep = options.KeepStillPicture;
    const SceneFingerprint now = keep ? SceneSignature(drawW, drawH) : SceneFingerprint{};
    const uint64_t uiNow = keep ? DrawDataSignature(ImGui::GetDrawData()) : 0;
    const bool still = keep && lastScene == now.Scene;
    lastScene = now.Scene;
    const auto clock = std::chrono::steady_clock::now();
    const GLuint out = direct ? 0 : target->Framebuffer();
    uint64_t idleShown = now.Idle;
    scenePixels = drawW * drawH;
    if (still && keptScene == now.Scene) {
        const bool breathe =
            keptIdle != now.Idle &&
            (options.IdleFrameRate <= 0 ||
             clock - keptIdleAt >= std::chrono::duration<double>(1.0 / options.IdleFrameRate));
        idleShown = breathe ? now.Idle : keptIdle;
        scenePixels = 0;
        if (shown == Shown{now.Scene, idleShown, uiNow}) return false;
        if (breathe) {
            // Where the figures stood in the kept picture and where they stand now.
            const PixelRect area = IdleArea(drawW, drawH);
            const PixelRect both = Union(keptArea, area, drawW, drawH);
            if (!both.Empty()) {
                kept->Bind();
                scene->Render(drawW, drawH, true, &both);
                scenePixels = both.Width * both.Height;
            }
            keptIdle = now.Idle;
            keptArea = area;
            keptIdleAt = clock;
        }
    } else if (still && kept->Resize(drawW, drawH)) {
        kept->Bind();
        scene->Render(drawW, drawH, true);
        keptScene = now.Scene;
        keptIdle = now.Idle;
        keptArea = IdleArea(drawW, drawH);
        keptIdleAt = clock;
    } else {
        gl::BindFramebuffer(GL_FRAMEBUFFER, out);
        scene->Render(drawW, drawH);
        keptScene.reset();
    }
    if (keptScene) kept->BlitTo(out, drawW, drawH);
    gl::BindFramebuffer(GL_FRAMEBUFFER, out);
    gl::Viewport(0, 0, drawW, drawH);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    if (!direct) target->BlitToWindow(drawW, drawH);
    if (keep) shown = Shown{now.Scene, idleShown, uiNow};
    return true;
}

// The screen UI (and debug windows) of this frame, laid out for ImGui to draw.
void DesktopFrontEnd::BuildUI() {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    ImDrawList* background = ImGui::GetBackgroundDrawList();
    const int first = background->VtxBuffer.Size;
    ui->Draw(background, static_cast<float>(drawH));
    // The screen UI is laid out in drawable pixels, ImGui in window units that it scales up by
    // the screen's density (a phone's browser, a high-density desktop).
    const float sx = drawW > 0 ? static_cast<float>(winW) / drawW : 1.0f,
                sy = drawH > 0 ? static_cast<float>(winH) / drawH : 1.0f;
    if (sx != 1.0f || sy != 1.0f)
        for (int i = first; i < background->VtxBuffer.Size; ++i) {
            background->VtxBuffer[i].pos.x *= sx;
            background->VtxBuffer[i].pos.y *= sy;
        }
    if (overlay) overlay();
    ImGui::Render();
}

// The last frame again into the screenshot's picture: the kept picture when the window shows it
// (so the screenshot is what the player sees), else the scene drawn anew; the UI of the last frame.
void DesktopFrontEnd::DrawFrame() {
    if (keptScene && shown && std::get<0>(*shown) == *keptScene && std::get<1>(*shown) == keptIdle)
        kept->BlitTo(target->Framebuffer(), drawW, drawH);
    else
        scene->Render(drawW, drawH);
    target->Bind();
    gl::Viewport(0, 0, drawW, drawH);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void DesktopFrontEnd::Pace() {
#ifdef __EMSCRIPTEN__
    return; // the browser calls each frame when it draws; a wait here would only stall the page
#endif
    // Sleep out the rest of the frame: the cap of the settings or the game's own rate, whichever is
    // lower. Vsync, where the driver has it, already waits in the swap and this sleeps little; where
    // it has none (a software renderer, a virtual display) this is what keeps a still scene from
    // taking whole cores. Hidden windows (screenshots, tests) draw as fast as they can.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point now = Clock::now();
    int fps = Window::FrameCap();
    const int game = Application::TargetFrameRate();
    if (game > 0 && (fps <= 0 || game < fps)) fps = game;
    if (options.Hidden || fps <= 0) {
        nextFrame = now;
        return;
    }
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
    nextFrame += period;
    if (nextFrame > now) {
        std::this_thread::sleep_until(nextFrame);
    } else if (now - nextFrame > period) {
        nextFrame = now; // far behind (a stall): start afresh rather than rush to catch up
    }
}

bool DesktopFrontEnd::Screenshot(const std::string& path) {
    if (!framed) {
        Log::Error("No frame has been drawn yet; no screenshot '{}'", path);
        return false;
    }
    if (direct) {
        // The window's picture is gone after the swap: draw the same frame again offscreen.
        if (!target->Resize(drawW, drawH)) {
            Log::Error("The picture of {}x{} pixels cannot be drawn; no screenshot '{}'", drawW, drawH, path);
            return false;
        }
        target->Bind();
        DrawFrame();
        gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    std::vector<unsigned char> rgba;
    target->ReadPixels(rgba);
    if (!stbi_write_png(path.c_str(), target->Width(), target->Height(), 4, rgba.data(),
                        target->Width() * 4)) {
        Log::Error("Cannot write the screenshot '{}'", path);
        return false;
    }
    return true;
}
} // namespace

// Returns null if a window is already open or the start fails. The reason goes to whyNot when
// given, and otherwise to the log, so it is reported once.
std::unique_ptr<FrontEnd> CreateDesktopFrontEnd(const DesktopOptions& options, std::string* whyNot) {
    if (current) {
        std::string why = "a desktop window is already open";
        if (whyNot)
            *whyNot = why;
        else
            Log::Error(why);
        return nullptr;
    }
    std::string why;
    auto fe = DesktopFrontEnd::Open(options, why);
    if (!fe) {
        if (whyNot)
            *whyNot = why;
        else
            Log::Error(why);
        return nullptr;
    }
    // Set only after a full start. The caller owns the front end, and destroying it clears this
    // pointer so that another window can be opened.
    current = fe.get();
    return fe;
}

WindowPlace PlaceWindow(int width, int height, const WindowPlace* remembered,
                        const std::vector<WindowPlace>& displays) {
    auto fit = [](int w, int h, const WindowPlace& area) {
        // At most 90 % of the area each way, the shape kept.
        const float scale = std::min({1.0f, WindowShareOfDisplay * area.Width / static_cast<float>(w),
                                      WindowShareOfDisplay * area.Height / static_cast<float>(h)});
        return std::pair{std::max(64, static_cast<int>(w * scale)),
                         std::max(64, static_cast<int>(h * scale))};
    };
    if (remembered && remembered->Width > 0 && remembered->Height > 0)
        for (const WindowPlace& d : displays) {
            const int cx = remembered->X + remembered->Width / 2, cy = remembered->Y + remembered->Height / 2;
            if (cx < d.X || cy < d.Y || cx >= d.X + d.Width || cy >= d.Y + d.Height) continue;
            auto [w, h] = fit(remembered->Width, remembered->Height, d);
            // Shrunk, it stays whole on that display.
            const int x = std::clamp(remembered->X, d.X, d.X + d.Width - w);
            const int y = std::clamp(remembered->Y, d.Y, d.Y + d.Height - h);
            return {x, y, w, h};
        }
    if (displays.empty()) return {0, 0, width, height};
    const WindowPlace& d = displays.front();
    auto [w, h] = fit(width, height, d);
    return {d.X + (d.Width - w) / 2, d.Y + (d.Height - h) / 2, w, h};
}

bool DesktopWindowSize(int& width, int& height) {
    if (!current) return false;
    return current->WindowSize(width, height);
}

// Without a window the result is false and out is reset to default values, so no old numbers
// remain in it.
bool LastDesktopFrame(DesktopFrameStats& out) {
    out = current ? current->LastFrame() : DesktopFrameStats{};
    return current != nullptr;
}

bool SaveScreenshot(const std::string& pngPath) {
    if (!current) {
        Log::Error("No desktop window to take a screenshot of ('{}')", pngPath);
        return false;
    }
    return current->Screenshot(pngPath);
}

// Reads text such as "1280x720" into 1280 and 720. Both sides must lie between 64 and 16384, and
// width and height are left untouched unless both are good.
bool ParseWindowSize(std::string_view text, int& width, int& height) {
    size_t x = text.find('x');
    if (x == std::string_view::npos) return false;
    auto number = [](std::string_view s, int& out) {
        // The parse must use up the whole piece: in "1280x720x2" the second number stops at the
        // later 'x' and is refused, and in "1280x" the empty piece is an error.
        auto r = std::from_chars(s.data(), s.data() + s.size(), out);
        return r.ec == std::errc() && r.ptr == s.data() + s.size() && out >= 64 && out <= 16384;
    };
    int w = 0, h = 0;
    if (!number(text.substr(0, x), w) || !number(text.substr(x + 1), h)) return false;
    width = w;
    height = h;
    return true;
}

// The function is called once in each newly built frame, between ImGui's NewFrame and Render.
// Passing an empty function turns the overlay off.
void SetDesktopOverlay(std::function<void()> drawImGui) {
    overlay = std::move(drawImGui);
}
