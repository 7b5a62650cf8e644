/*
 * Connects three engine services to the desktop by handing each a callback or object. Installing
 * gives haptics a sink that drives a game controller, gives the ad network a presenter, and
 * registers an overlay that draws the console and then the ad each frame. An ad request only
 * stores its length and two callbacks; the overlay's later frames count it down and call one of
 * them. The presenter, the open pad and the typed command line live in file globals, so the
 * overlay needs no captures.
 */
#include "Platform/Desktop/DesktopServices.h"

#include "Platform/Desktop/DesktopFrontEnd.h"
#include "Platform/Engine.h"
#include "Platform/Log.h"
#include "Platform/Sdk/AdNetwork.h"
#include "Platform/Sdk/DebugConsole.h"
#include "Platform/Sdk/Haptics.h"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

namespace {
// A video stands in as a dark full-window card that counts down; the close button ends it early.
class DesktopAdPresenter : public IAdPresenter {
public:
    // Only records the request; Draw does the rest from the next overlay frame on. The half-second
    // floor also keeps length above zero, since the progress bar divides by it.
    void Present(float seconds, std::function<void()> onFinished, std::function<void()> onSkipped) override {
        length = std::max(0.5f, seconds);
        left = length;
        finished = std::move(onFinished);
        skipped = std::move(onSkipped);
        showing = true;
    }

    void Draw() {
        if (!showing) return;
        ImGuiIO& io = ImGui::GetIO();
        // The engine's unscaled frame time: real time in play, fixed steps in tests and screenshots.
        if (Engine* e = Engine::CurrentOrNull()) left -= e->GetTime().UnscaledDeltaTime;
        // The foreground list lies above every ImGui window, so the card covers an open console
        // too.
        ImDrawList* dl = ImGui::GetForegroundDrawList();
        ImVec2 size = io.DisplaySize;
        dl->AddRectFilled({0, 0}, size, IM_COL32(18, 20, 32, 245));
        const char* title = "ADVERTISEMENT";
        // Sizes are laid out for a picture 360 high and grow with it: 720 gives 2, and anything
        // lower than 360 stays at 1.
        float scale = std::max(1.0f, size.y / 360.0f);
        ImFont* font = ImGui::GetFont();
        float big = ImGui::GetFontSize() * 2.2f * scale;
        ImVec2 ts = font->CalcTextSizeA(big, FLT_MAX, 0, title);
        dl->AddText(font, big, {(size.x - ts.x) / 2, size.y * 0.38f - ts.y / 2}, IM_COL32(255, 214, 64, 255),
                    title);
        char line[64];
        // Rounds up, so 4.2 s left shows 5 and 0.3 s still shows 1; the max hides a negative rest
        // on the last frame.
        std::snprintf(line, sizeof line, "Your reward in %d s", std::max(0, static_cast<int>(left + 0.999f)));
        float small = ImGui::GetFontSize() * 1.2f * scale;
        ImVec2 ls = font->CalcTextSizeA(small, FLT_MAX, 0, line);
        dl->AddText(font, small, {(size.x - ls.x) / 2, size.y * 0.52f}, IM_COL32(230, 230, 240, 255), line);
        // Progress bar along the bottom.
        float t = 1.0f - std::clamp(left / length, 0.0f, 1.0f);
        dl->AddRectFilled({0, size.y - 8 * scale}, {size.x * t, size.y}, IM_COL32(255, 214, 64, 255));
        // Close button, top right: an early close forfeits the reward.
        float bs = 28 * scale;
        // At 1280x720 the scale is 2, so the button is 56 wide and spans x 1200 to 1256 and y 24
        // to 80.
        ImVec2 b0{size.x - bs - 12 * scale, 12 * scale}, b1{size.x - 12 * scale, 12 * scale + bs};
        bool hover =
            io.MousePos.x >= b0.x && io.MousePos.x <= b1.x && io.MousePos.y >= b0.y && io.MousePos.y <= b1.y;
        dl->AddRectFilled(b0, b1, hover ? IM_COL32(220, 70, 60, 255) : IM_COL32(90, 90, 110, 255), 4 * scale);
        dl->AddLine({b0.x + bs * 0.3f, b0.y + bs * 0.3f}, {b1.x - bs * 0.3f, b1.y - bs * 0.3f},
                    IM_COL32_WHITE, 2 * scale);
        dl->AddLine({b1.x - bs * 0.3f, b0.y + bs * 0.3f}, {b0.x + bs * 0.3f, b1.y - bs * 0.3f},
                    IM_COL32_WHITE, 2 * scale);
        // The countdown is tested first, so a click in the very frame it runs out still counts as
        // finished.
        if (left <= 0) {
            End(finished);
        } else if (hover && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
            End(skipped);
        }
    }

private:
    // The callback is moved out and the state reset before the call, because the callback may
    // start the next video through Present and a later reset would wipe it. The parameter refers
    // to one of the two members cleared here.
    void End(std::function<void()>& callback) {
        showing = false;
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

// Takes the first device SDL knows as a game controller and can open; once one is held, later
// calls return at once.
void OpenController() {
    if (controller) return;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i)) {
            controller = SDL_GameControllerOpen(i);
            if (controller) {
                Log::Info("Rumble on {}", SDL_GameControllerName(controller));
                return;
            }
        }
}

void Rumble(HapticKind kind) {
    OpenController(); // a pad plugged in later still rumbles
    if (!controller) return;
    HapticRumble r = Haptics::RumbleFor(kind);
    // Strengths are expected from 0 to 1 and map to SDL's 16-bit range, so 0.5 becomes 32767.
    SDL_GameControllerRumble(controller, static_cast<Uint16>(r.LowFrequency * 0xffff),
                             static_cast<Uint16>(r.HighFrequency * 0xffff),
                             static_cast<Uint32>(r.Milliseconds));
}

void DrawConsole() {
    // The back-quote key opens and closes the console on the desktop (phones use the menu's sequence).
    if (ImGui::IsKeyPressed(SDL_SCANCODE_GRAVE, false)) DebugConsole::TogglePopup();
    if (!DebugConsole::IsPopupShown()) return;
    ImGui::SetNextWindowSize({520, 300}, ImGuiCond_FirstUseEver);
    bool open = true;
    if (ImGui::Begin("Debug console", &open)) {
        // The negative height leaves one row free below the output for the command field.
        ImGui::BeginChild("output", {0, -ImGui::GetFrameHeightWithSpacing()}, true);
        for (const std::string& l : DebugConsole::Output())
            ImGui::TextUnformatted(l.c_str());
        // Follows new output only when the view is already at the bottom, so someone who scrolled
        // up keeps their place.
        if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY()) ImGui::SetScrollHereY(1.0f);
        ImGui::EndChild();
        if (ImGui::InputText("##command", consoleLine, sizeof consoleLine,
                             ImGuiInputTextFlags_EnterReturnsTrue)) {
            DebugConsole::Execute(consoleLine);
            consoleLine[0] = 0;
            // Enter takes the focus from the field; this gives it back for the next command.
            ImGui::SetKeyboardFocusHere(-1);
        }
    }
    // ImGui wants End after every Begin, even one that returned false for a collapsed window.
    ImGui::End();
    if (!open) DebugConsole::HidePopup();
}
} // namespace

void InstallDesktopServices() {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
        Haptics::SetSink(Rumble);
    else
        Log::Warning("No game controller support, so no rumble: {}", SDL_GetError());
    AdNetwork::SetPresenter(&adPresenter);
    SetDesktopOverlay([] {
        DrawConsole();
        adPresenter.Draw();
    });
}

void RemoveDesktopServices() {
    SetDesktopOverlay({});
    AdNetwork::SetPresenter(nullptr);
    // The sink goes before the pad is closed, because Rumble would open a pad again.
    Haptics::SetSink({});
    if (controller) SDL_GameControllerClose(controller);
    controller = nullptr;
}
