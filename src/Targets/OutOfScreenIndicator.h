#pragma once
// Markers at the left and right screen edges for targets shown beyond them, at the target's height
// on the screen. One spawner of the room is examined per frame for new off-screen targets; the
// ones being marked are re-projected every frame and lose their marker as soon as their target is
// gone or comes into view. The work runs after every frame's updates, once the camera has moved.
#include "Core/GameComponent.h"
#include "Platform/Fields.h"
#include "Platform/Math.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/RectTransform.h"
#include "Targets/TargetSpawner.h"

#include <vector>

class Camera;

class OutOfScreenIndicator : public GameComponent {
    KR_GAME_COMPONENT(OutOfScreenIndicator)
public:
    static constexpr float EdgeInset = 37.5f; // canvas units from the edge to a marker's centre

    // --- configuration (scene) ---
    Vec3 offset{0, 1.2f, 0};         // tracked point in the spawner's frame
    Handle<Camera> projectionCamera; // unset: the game's main camera
    Handle<Canvas> myCanvas;         // unset: the canvas above this object

    // Where a marker sits, in screen pixels, or nothing while it is free.
    struct Marker {
        RectTransform* Rect = nullptr;
        Handle<TargetSpawner> Tracked; // empty while the marker is free
    };
    const std::vector<Marker>& Left() const { return left; }
    const std::vector<Marker>& Right() const { return right; }
    int SpawnerRobin() const { return spawnerRobin; }

    bool SingleInstance() const override { return true; }
    void LateUpdate() override;
    static void Fields(FieldList<OutOfScreenIndicator>& f);

protected:
    void InternalSetup() override;
    void OnStageStart() override { Clear(); }
    void OnStageEnd() override { Clear(); }
    void OnGameOver() override { Clear(); }

private:
    enum class Side { None, Left, Right };
    void Clear();
    Vec3 Project(const TargetSpawner& s) const;
    Side SideOf(const Vec3& screen) const;
    void Discover(TargetSpawner& s);
    void Follow(std::vector<Marker>& markers, Side side);
    static void SetShown(Marker& m, bool shown);

    std::vector<Marker> left, right;
    int spawnerRobin = 0;
    Camera* camera = nullptr;
    float screenWidth = 0;
};
