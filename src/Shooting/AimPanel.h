#pragma once
// The invisible screen area on which the player drags to aim. It reports the start of a drag, each
// movement as aim degrees (with the sensitivity and invert settings) and the release; while the
// finger rests in the left or right edge band it keeps turning the aim and lights that bumper.
// It takes the presses that no screen UI element catches, through its AimPanelInput.
#include "Core/GameComponent.h"
#include "Platform/Fields.h"
#include "Platform/UI/CachedLayout.h"
#include "Platform/UI/UIEvent.h"

#include <array>
#include <vector>

class Image;

class AimPanel : public GameComponent {
    KR_GAME_COMPONENT(AimPanel)
public:
    // --- configuration ---
    bool useContinualMotion = true;
    float horizontalPercentage = 0.2f;
    Vec2 continualSensitivity{1, 1};
    std::vector<Handle<Image>> bumpers; // 0 left band, 1 right band

    // --- events ---
    UIEvent<> aimStart;
    UIEvent<Vec2> aimDelta; // degrees: x yaw, y pitch
    UIEvent<bool> aimEnd;   // always true from the panel

    static void Fields(FieldList<AimPanel>& f);

    bool SingleInstance() const override { return true; }
    bool IsDragging() const { return dragging; }
    Vec2 XAimPositionBounds() const { return xAimPositionBounds; }
    Vec4 Rect() const { return myRect; } // x, y, width, height in pixels
    float BumperAlpha(int i) const { return bumperColors[static_cast<size_t>(i)].a; }

    // Pointer events, passed on by AimPanelInput.
    void PointerDown(int pointerId, int button);
    void Drag(Vec2 pixelDelta);
    void PointerUp(int pointerId, int button);

    void Awake() override;
    void OnDisable() override;
    void Update() override;

private:
    void RefreshRect();

    bool dragging = false;
    int pointerID = -1;
    Vec4 myRect{0, 0, 0, 0};
    CachedLayout layout; // myRect is worked out again only when that changes
    bool laidOut = false;
    Vec2 continualDelta{0, 0};
    std::array<Color, 4> bumperColors{Color{1, 1, 1, 0}, Color{1, 1, 1, 0}, Color{1, 1, 1, 0},
                                      Color{1, 1, 1, 0}};
    Vec2 xAimPositionBounds{0, 0};
};
