/*
 * Connects the engine's ad, rumble and console hooks to SDL and ImGui, with one overlay callback
 * that draws the console and then the video card. SDL's controller events come in through
 * HandleControllerEvent, which passes keys and stick values to the input system, while Rumble goes
 * the other way, from the haptics sink to the same open pad. The pad, the stick's last value, the
 * console's input line and the video presenter are file-level state, set to work by
 * InstallDesktopServices and detached by RemoveDesktopServices.
 */
#include "Platform/Desktop/DesktopServices.h"

#include "Platform/AppInfo.h"
#include "Platform/Desktop/DesktopFrontEnd.h"
#include "Platform/Engine.h"
#include "Platform/InputSystem.h"
#include "Platform/Log.h"
#include "Platform/Sdk/AdNetwork.h"
#include "Platform/Sdk/DebugConsole.h"
#include "Platform/Sdk/Haptics.h"
#include "Platform/SessionLog.h"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace {
// A video stands in as a dark full-window card that counts down; the close button ends it early.
class DesktopAdPresenter : public IAdPresenter {
public:
    void Present(float seconds, std::function<void()> onFinished, std::function<void()> onSkipped) override {
        // The floor of half a second also keeps Draw from dividing by zero when it works out the
        // progress bar.
        length = std::max(0.5f, seconds);
        left = length;
        finished = std::move(onFinished);
        skipped = std::move(onSkipped);
        showing = true;
    }

    // Drawing also advances the countdown and reads the click, so this has to run exactly once a
    // frame.
    void Draw() {
        if (!showing) return;
        ImGuiIO& io = ImGui::GetIO();
        // The engine's unscaled frame time: real time in play, fixed steps in tests and screenshots.
        if (Engine* e = Engine::CurrentOrNull()) left -= e->GetTime().UnscaledDeltaTime;
        ImDrawList* dl = ImGui::GetForegroundDrawList();
        ImVec2 size = io.DisplaySize;
        dl->AddRectFilled({0, 0}, size, IM_COL32(18, 20, 32, 245));
        const char* title = "ADVERTISEMENT";
        float scale = std::max(1.0f, size.y / 360.0f);
        ImFont* font = ImGui::GetFont();
        float big = ImGui::GetFontSize() * 2.2f * scale;
        ImVec2 ts = font->CalcTextSizeA(big, FLT_MAX, 0, title);
        dl->AddText(font, big, {(size.x - ts.x) / 2, size.y * 0.38f - ts.y / 2}, IM_COL32(255, 214, 64, 255),
                    title);
        char line[64];
        // Adding 0.999 before the cut to an integer rounds up: 2.3 s left shows 3, and 1 shows
        // until the time is all but gone. The max hides a negative rest.
        std::snprintf(line, sizeof line, "Your reward in %d s", std::max(0, static_cast<int>(left + 0.999f)));
        float small = ImGui::GetFontSize() * 1.2f * scale;
        ImVec2 ls = font->CalcTextSizeA(small, FLT_MAX, 0, line);
        dl->AddText(font, small, {(size.x - ls.x) / 2, size.y * 0.52f}, IM_COL32(230, 230, 240, 255), line);
        // Progress bar along the bottom.
        float t = 1.0f - std::clamp(left / length, 0.0f, 1.0f);
        dl->AddRectFilled({0, size.y - 8 * scale}, {size.x * t, size.y}, IM_COL32(255, 214, 64, 255));
        // Close button, top right: an early close forfeits the reward.
        float bs = 28 * scale;
        // At 1280x720 the scale is 2, so the button is 56 pixels wide and spans (1200, 24) to
        // (1256, 80).
        ImVec2 b0{size.x - bs - 12 * scale, 12 * scale}, b1{size.x - 12 * scale, 12 * scale + bs};
        bool hover =
            io.MousePos.x >= b0.x && io.MousePos.x <= b1.x && io.MousePos.y >= b0.y && io.MousePos.y <= b1.y;
        dl->AddRectFilled(b0, b1, hover ? IM_COL32(220, 70, 60, 255) : IM_COL32(90, 90, 110, 255), 4 * scale);
        dl->AddLine({b0.x + bs * 0.3f, b0.y + bs * 0.3f}, {b1.x - bs * 0.3f, b1.y - bs * 0.3f},
                    IM_COL32_WHITE, 2 * scale);
        dl->AddLine({b1.x - bs * 0.3f, b0.y + bs * 0.3f}, {b0.x + bs * 0.3f, b1.y - bs * 0.3f},
                    IM_COL32_WHITE, 2 * scale);
        // Time is tested before the click, so a click in the very frame the countdown ends still
        // counts as finished.
        if (left <= 0) {
            End(finished);
        } else if (hover && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
            End(skipped);
        }
    }

private:
    void End(std::function<void()>& callback) {
        showing = false;
        // The callback is a reference to one of the two members cleared below, so it is moved out
        // first. It runs last, when the card is already closed, so it may call Present again
        // without its new state being wiped.
        auto cb = std::move(callback);
        finished = nullptr;
        skipped = nullptr;
        if (cb) cb();
    }
    bool showing = false;
    float length = 0, left = 0;
    std::function<void()> finished, skipped;
};

DesktopAdPresenter adPresenter;
SDL_GameController* controller = nullptr;
char consoleLine[256] = {};

// Does nothing while a pad is open, so it can be called at each plug-in event. A pad that fails to
// open is passed over for the next one.
void OpenController() {
    if (controller) return;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i)) {
            controller = SDL_GameControllerOpen(i);
            if (controller) {
                Log::Info("Game controller: {}", SDL_GameControllerName(controller));
                return;
            }
        }
}

int PadKey(Uint8 button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
        return Keys::PadA;
    case SDL_CONTROLLER_BUTTON_B:
        return Keys::PadB;
    case SDL_CONTROLLER_BUTTON_X:
        return Keys::PadX;
    case SDL_CONTROLLER_BUTTON_Y:
        return Keys::PadY;
    case SDL_CONTROLLER_BUTTON_START:
        return Keys::PadStart;
    case SDL_CONTROLLER_BUTTON_BACK:
        return Keys::PadBack;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        return Keys::PadLeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        return Keys::PadRightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return Keys::PadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return Keys::PadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return Keys::PadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return Keys::PadRight;
    default:
        // Zero means the button has no key; HandleControllerEvent then ignores it.
        return 0;
    }
}

// A stick at rest never reads exactly zero: within this share of its travel it counts as centred.
constexpr float StickDeadZone = 0.2f;
float StickAxis(Sint16 raw) {
    // The raw range is lopsided: -32768 / 32767 falls just below -1, hence the clamp. Values past
    // the dead zone are not rescaled: 5000 (0.15) gives 0, while 8000 gives 0.24.
    const float v = std::clamp(raw / 32767.0f, -1.0f, 1.0f);
    return std::abs(v) < StickDeadZone ? 0.0f : v;
}
// Kept between events because SDL reports one axis at a time, while the input system is given both
// together.
Vec2 stick{0, 0};
void Rumble(HapticKind kind) {
    if (!controller) return;
    HapticRumble r = Haptics::RumbleFor(kind);
    // Strengths are fractions of full power: 0.5 becomes 32767. They must lie within 0 to 1 to fit
    // the 16-bit cast.
    SDL_GameControllerRumble(controller, static_cast<Uint16>(r.LowFrequency * 0xffff),
                             static_cast<Uint16>(r.HighFrequency * 0xffff),
                             static_cast<Uint32>(r.Milliseconds));
}

void DrawConsole() {
    // In a debug run the back-quote key opens and closes the console on the desktop (phones, and
    // players, use the menu's sequence).
    if (AppInfo::DebugRun() && ImGui::IsKeyPressed(SDL_SCANCODE_GRAVE, false)) {
        DebugConsole::TogglePopup();
        SessionLog::KeyActedOn(Keys::Backquote);
    }
    if (!DebugConsole::IsPopupShown()) return;
    ImGui::SetNextWindowSize({520, 300}, ImGuiCond_FirstUseEver);
    bool open = true;
    if (ImGui::Begin("Debug console", &open)) {
        ImGui::BeginChild("output", {0, -ImGui::GetFrameHeightWithSpacing()}, true);
        for (const std::string& l : DebugConsole::Output())
            ImGui::TextUnformatted(l.c_str());
        // Follows new output only when the view is already at the bottom, so someone reading older
        // lines is not pulled away.
        if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY()) ImGui::SetScrollHereY(1.0f);
        ImGui::EndChild();
        if (ImGui::InputText("##command", consoleLine, sizeof consoleLine,
                             ImGuiInputTextFlags_EnterReturnsTrue)) {
            DebugConsole::Execute(consoleLine);
            consoleLine[0] = 0;
            // Enter takes the focus from the field; -1 means the widget just drawn, so the next
            // command can be typed at once.
            ImGui::SetKeyboardFocusHere(-1);
        }
    }
    // ImGui wants End after every Begin, even when Begin returned false for a collapsed window.
    ImGui::End();
    if (!open) DebugConsole::HidePopup();
}
} // namespace

void HandleControllerEvent(const SDL_Event& ev, InputSystem& input) {
    switch (ev.type) {
    case SDL_CONTROLLERDEVICEADDED:
        OpenController(); // the first pad plugged in is the one that plays
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        // On removal SDL sends the instance id, not the device index, so it is compared with the
        // open pad's id; other pads leaving change nothing.
        if (controller &&
            SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller)) == ev.cdevice.which) {
            Log::Info("Game controller unplugged");
            SDL_GameControllerClose(controller);
            controller = nullptr;
            stick = {0, 0};
            // An unplugged pad sends no more axis events, so without this the last direction would
            // stay held.
            input.StickMoved(stick);
            OpenController(); // another one still plugged in takes over
        }
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (int key = PadKey(ev.cbutton.button)) {
            if (ev.type == SDL_CONTROLLERBUTTONDOWN)
                input.KeyPressed(key);
            else
                input.KeyReleased(key);
        }
        break;
    case SDL_CONTROLLERAXISMOTION:
        // Screen convention: y up, where SDL's stick reads down as positive.
        if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) stick.x = StickAxis(ev.caxis.value);
        if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) stick.y = -StickAxis(ev.caxis.value);
        input.StickMoved(stick);
        break;
    default:
        break;
    }
}

bool DesktopHasRumble() {
    return controller && SDL_GameControllerHasRumble(controller);
}

void InstallDesktopServices() {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
        // The rumble sink is set only when the subsystem started; the ad presenter and the overlay
        // are installed either way.
        Haptics::SetSink(Rumble);
        OpenController();
    } else
        Log::Warning("No game controller support, so no rumble: {}", SDL_GetError());
    AdNetwork::SetPresenter(&adPresenter);
    SetDesktopOverlay([] {
        DrawConsole();
        adPresenter.Draw();
    });
}

void RemoveDesktopServices() {
    // The hooks are taken out before the pad is closed, so none of them can reach a closed
    // controller.
    SetDesktopOverlay({});
    AdNetwork::SetPresenter(nullptr);
    Haptics::SetSink({});
    if (controller) SDL_GameControllerClose(controller);
    controller = nullptr;
    stick = {0, 0};
}
