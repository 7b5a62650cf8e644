#pragma once
// A floating 3D text over a hit target: points (+150), points per multiplier (+50 x3) or seconds
// (+5s). It waits its delay, then rises one unit per second, grows to full size, fades over two
// seconds (fully visible for about the first) and removes itself. Near a camera it keeps out of the
// view by fading out quickly.
#include "Platform/Component.h"
#include "Platform/Fields.h"
#include "Platform/Math.h"
#include "Platform/Render/Camera.h"
#include "Platform/Render/TextMesh.h"

#include <string>

class ScorePopup : public Component {
public:
    // --- configuration (template) ---
    Handle<TextMesh> mainText;
    Handle<TextMesh> shadowMesh;
    Handle<GameObject> auxIcon; // optional, such as a Dukat coin

    // Closer than this to the camera to avoid, the popup fades out.
    static constexpr float AvoidDistance = 10.0f;

    void StartWithDukats(int score, float delay, Camera* cameraToAvoid, int multiplier);
    void StartWithTime(float seconds, float delay, Camera* cameraToAvoid);

    // "+150", "+50 x3"; "+5s", "+1.5s".
    static std::string DukatsText(int score, int multiplier);
    static std::string TimeText(float seconds);

    bool Started() const { return started; }
    float Alpha() const { return alpha; }
    float CameraMultiplier() const { return cameraMultiplier; }

    void Update() override;
    // Popups come from the scene's pool: a reused one starts unstarted, as made.
    bool Reusable() const override { return true; }
    void OnReuse() override;
    static void Fields(FieldList<ScorePopup>& f);

private:
    void Begin(std::string text, float delay, Camera* cameraToAvoid);

    Handle<Camera> avoidingCamera;
    float delay = 0;
    float scale = 0;
    float alpha = 0;
    bool started = false;
    Vec3 iconScale{1, 1, 1};
    Color mainColor = Color::White();
    Color shadowColor = Color::Black();
    float cameraMultiplier = 1;
};
