#pragma once
// The electro ball's sparks: small decorative arcs to nearby surfaces, and while the ball flies a
// large arc that strikes one target within reach, wrecking it without touching it. Lives on the
// electro model, so it only works while the ball shows that type.
#include "Platform/Audio/AudioClip.h"
#include "Platform/Component.h"
#include "Platform/Fields.h"
#include "Platform/Render/LineRenderer.h"
#include "Shooting/BallProjectile.h"

#include <array>
#include <vector>

class BallProjectile;
class Collider;
class LineRenderer;

class ArcBall : public Component {
public:
    static constexpr int StrikeHits = 64;

    // --- configuration ---
    float majorArcRadius = 3;
    Handle<BallProjectile> parentBall;
    Handle<GameObject> minorArcContainer;
    Handle<LineRenderer> majorArc;
    std::vector<AudioClipRef> arcSounds;

    static void Fields(FieldList<ArcBall>& f) {
        f.Add("majorArcRadius", &ArcBall::majorArcRadius)
            .Add("parentBall", &ArcBall::parentBall)
            .Add("minorArcContainer", &ArcBall::minorArcContainer)
            .Add("majorArc", &ArcBall::majorArc)
            .Add("arcSounds", &ArcBall::arcSounds);
    }

    int MajorTime() const { return majorTime; }
    int Strikes() const { return strikes; }

    void Awake() override;
    void OnPrewarm() override;
    void Update() override;
    bool Reusable() const override { return true; }
    void OnReuse() override;

    // Redraws `renderer` as a sagging, crackling line from start to end.
    static void UpdateArc(const Vec3& start, const Vec3& end, LineRenderer& renderer);

private:
    void Strike();

    std::vector<LineRenderer*> minorArcs;
    std::vector<Vec3> minorArcAttachment;
    std::vector<int> minorTime;
    Handle<GameObject> majorAttachment;
    Vec3 majorEnd{0, 0, 0}; // where the arc ends when the struck target left no piece
    int majorTime = 0;
    float majorArcCooldown = 0, minorArcCooldown = 0;
    int strikes = 0;
    std::array<Collider*, StrikeHits> strikeResults{};
};
