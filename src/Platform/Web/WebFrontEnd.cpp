#include "Platform/Web/WebFrontEnd.h"

#include "Platform/Desktop/DesktopFrontEnd.h"
#include "Platform/Desktop/ShaderProgram.h"
#include "Platform/Engine.h"
#include "Platform/Files.h"
#include "Platform/InputSystem.h"
#include "Platform/Log.h"
#include "Platform/Sdk/Haptics.h"

#include <SDL.h>
#include <emscripten.h>

#include <algorithm>

namespace {
// The finger that aims; -1 while none is down. Other fingers never reach the game.
SDL_FingerID aimingFinger = -1;

int KeepFirstFinger(void*, SDL_Event* ev) {
    switch (ev->type) {
    case SDL_FINGERDOWN:
        if (aimingFinger != -1 && aimingFinger != ev->tfinger.fingerId) return 0;
        aimingFinger = ev->tfinger.fingerId;
        return 1;
    case SDL_FINGERMOTION:
        return ev->tfinger.fingerId == aimingFinger ? 1 : 0;
    case SDL_FINGERUP:
        if (ev->tfinger.fingerId != aimingFinger) return 0;
        aimingFinger = -1;
        return 1;
    default:
        return 1;
    }
}

// The insets are CSS pixels from the page's edges; the safe area is drawable pixels from the bottom
// left.
void FeedSafeArea(InputSystem& input) {
    const double cssWidth = EM_ASM_DOUBLE(return Module.canvas ? Module.canvas.clientWidth : 0;);
    if (cssWidth <= 0 || input.ScreenWidth() <= 0) return;
    const float scale = static_cast<float>(input.ScreenWidth() / cssWidth);
    auto inset = [scale](int side) {
        const double css =
            EM_ASM_DOUBLE({ return Module.kickrangeInsets ? (Module.kickrangeInsets[$0] || 0) : 0; }, side);
        return std::max(0.0f, static_cast<float>(css) * scale);
    };
    const float top = inset(0), right = inset(1), bottom = inset(2), left = inset(3);
    const float w = static_cast<float>(input.ScreenWidth()), h = static_cast<float>(input.ScreenHeight());
    const ScreenRect area{left, bottom, std::max(1.0f, w - left - right), std::max(1.0f, h - top - bottom)};
    const ScreenRect now = input.SafeArea();
    if (now.X != area.X || now.Y != area.Y || now.Width != area.Width || now.Height != area.Height)
        input.SetSafeArea(area);
}

class WebFrontEnd : public FrontEnd {
public:
    explicit WebFrontEnd(std::unique_ptr<FrontEnd> window) : window(std::move(window)) {}
    bool PollEvents(Engine& engine) override {
        const bool go = window->PollEvents(engine);
        FeedSafeArea(engine.GetInput());
        return go;
    }
    void Render(Engine& engine) override {
        window->Render(engine);
        if (!framed) {
            framed = true;
            EM_ASM(if (Module.kickrangeFirstFrame) Module.kickrangeFirstFrame(););
        }
    }
    bool IsHeadless() const override { return false; }

private:
    std::unique_ptr<FrontEnd> window;
    bool framed = false;
};
} // namespace

std::unique_ptr<FrontEnd> CreateWebFrontEnd(std::string* whyNot) {
    ShaderProgram::SetDialect(ShaderDialect::GlslEs300);
    DesktopOptions o;
    // The canvas takes the page's size (its CSS fills the screen); these are only its start.
    const int cssW = EM_ASM_INT(return Module.canvas ? Module.canvas.clientWidth : 0;);
    const int cssH = EM_ASM_INT(return Module.canvas ? Module.canvas.clientHeight : 0;);
    o.Width = cssW > 0 ? cssW : 1280;
    o.Height = cssH > 0 ? cssH : 720;
    auto window = CreateDesktopFrontEnd(o, whyNot);
    if (!window) return nullptr;
    SDL_SetEventFilter(KeepFirstFinger, nullptr);
    // The first scene lays its screen out before the first frame's events.
    if (Engine* engine = Engine::CurrentOrNull()) FeedSafeArea(engine->GetInput());
    return std::make_unique<WebFrontEnd>(std::move(window));
}

void InstallWebServices() {
    Haptics::SetSink([](HapticKind kind) {
        const int ms = std::max(1, static_cast<int>(Haptics::RumbleFor(kind).Milliseconds));
        EM_ASM(
            {
                if (navigator.vibrate) navigator.vibrate($0);
            },
            ms);
    });
    // A save is in the browser's store once this copy is done; one copy at a time, and a write that
    // comes meanwhile is copied right after it.
    Files::SetAfterWrite([](const std::filesystem::path&) { EM_ASM(Module.kickrangeSync();); });
}
