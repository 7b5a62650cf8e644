#pragma once
// The player's kicking position: the camera pivot that turns with the aim and the camera's usual
// mount. This holds what the game manager's camera moves need; aiming, the predicted path, the
// kick and the held ball come with the shooting issue.
#include "Core/GameComponent.h"
#include "Platform/Fields.h"

class BallLauncher : public GameComponent {
    KR_GAME_COMPONENT(BallLauncher)
public:
    // --- configuration ---
    Handle<GameObject> cameraPivot; // turned with the aim's yaw
    Handle<GameObject> cameraMount; // where the camera normally sits

    // --- aim ---
    float Yaw = 0;
    float Pitch = 0;
    Handle<GameObject> CurrentBall;

    static void Fields(FieldList<BallLauncher>& f) {
        f.Add("cameraPivot", &BallLauncher::cameraPivot).Add("cameraMount", &BallLauncher::cameraMount);
    }

    bool SingleInstance() const override { return true; }

    // Back to straight ahead, the pivot with it.
    void ResetLauncher();
    void ClearCurrentBall() { CurrentBall.Reset(); }
    // The camera's resting pose: the mount's world pose (or the launcher's own without a mount).
    Vec3 RestingPosition() const;
    Quat RestingRotation() const;
};
