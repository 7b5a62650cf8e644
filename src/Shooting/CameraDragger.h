#pragma once
// The panning camera of the progression map: the rig follows the finger, glides on after a flick,
// springs back into its box (or, with stopAtBox, never leaves it), can scroll to a spot, and turns a
// short tap into a click on the ClickableBehaviour under the finger. It takes the presses no screen
// UI element catches.
#include "Platform/Component.h"
#include "Platform/Fields.h"
#include "Platform/Render/Camera.h"
#include "Platform/UI/IPointerHandler.h"

#include <array>

class CameraDragger : public Component, public IPointerHandler {
public:
    static constexpr float ReferenceHeight = 2220;

    // --- configuration ---
    Handle<Camera> camera;
    Handle<GameObject> target;
    Vec3 right{1, 0, 0}, up{0, 0, 1};
    float multiplier = 1;
    Vec3 boxMin{0, 0, 0}, boxMax{1, 1, 1};
    float inertiaDamp = 0.9f;
    float inertiaLimit = 0.0005f;
    // The box is a hard edge: drags, flicks, glides and scrolls all stop at it (the map sets it to
    // where its camera's view reaches the avenue's ends). Otherwise the rig can be pushed a little
    // past it and springs back.
    bool stopAtBox = false;

    static void Fields(FieldList<CameraDragger>& f);

    void ScrollTo(Vec3 spot, bool instant);
    // Glides the rig about `distance` as a flick would (the wheel and the arrow keys), within its box.
    void Glide(Vec3 distance);
    Vec3 Point() const { return point; }
    Vec3 Inertia() const { return inertia; }
    bool Animating() const { return animating; }

    void OnPointerDown(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // The spot as far towards `spot` as the box lets the rig go (`spot` itself without stopAtBox).
    Vec3 Reachable(Vec3 spot) const;

private:
    static float Scale();

    Vec3 point{0, 0, 0};
    float dragDistance = 0;
    int dragFrames = 0;
    Vec3 animationStart{0, 0, 0}, animationEnd{0, 0, 0};
    float animationPhase = 0;
    float animationDelta = 1;
    bool animating = false;
    std::array<Vec3, 4> inertiaHistory{};
    int historyRobin = 0;
    Vec3 inertia{0, 0, 0};
};
