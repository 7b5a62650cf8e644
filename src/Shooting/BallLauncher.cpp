#include "Shooting/BallLauncher.h"

#include "Platform/ComponentRegistry.h"

KR_COMPONENT(BallLauncher);

void BallLauncher::ResetLauncher() {
    Yaw = 0;
    Pitch = 0;
    if (cameraPivot) cameraPivot->transform().SetLocalRotation(Rotations::Identity());
}

Vec3 BallLauncher::RestingPosition() const {
    return cameraMount ? cameraMount->transform().Position() : transform()->Position();
}

Quat BallLauncher::RestingRotation() const {
    return cameraMount ? cameraMount->transform().Rotation() : transform()->Rotation();
}
