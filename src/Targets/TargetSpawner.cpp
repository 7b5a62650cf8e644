/*
 * Steps one target through pop-up, optional wait and hide, with `shown` as the gate that nearly
 * every entry point tests first. SpawnTarget fills the record, copies the template and starts the
 * pop-up; Update then advances the phases and the timed hide. A target leaves by FinishHide,
 * DetachNotify or InstantDiscard, which clear `shown` and call Forget, and the first two report to
 * the listener last. Scale is animated on the copied object but tilt on the pivot above it, so the
 * two never overwrite each other.
 */
#include "Targets/TargetSpawner.h"

#include "Platform/ComponentRegistry.h"
#include "Platform/Log.h"
#include "Platform/Scene.h"
#include "Platform/Time.h"
#include "Targets/BallTarget.h"

KR_COMPONENT(TargetSpawner);

void TargetSpawner::Fields(FieldList<TargetSpawner>& f) {
    f.Add("SpawnerID", &TargetSpawner::SpawnerID)
        .Add("widthScale", &TargetSpawner::widthScale)
        .Add("heightScale", &TargetSpawner::heightScale)
        .Add("angleMotion", &TargetSpawner::angleMotion)
        .Add("shakeHideAngle", &TargetSpawner::shakeHideAngle)
        .Add("editorPreview", &TargetSpawner::editorPreview)
        .Add("attachmentPoint", &TargetSpawner::attachmentPoint)
        .Add("targetTemplates", &TargetSpawner::targetTemplates);
}

void TargetSpawner::Awake() {
    if (editorPreview) editorPreview->SetActive(false);
    // The animations tilt the attachment point; without one they get a pivot of their own, so the
    // spawner keeps the turn the room gave it.
    if (!attachmentPoint) attachmentPoint = GetScene()->CreateObject("AttachmentPoint", transform());
    Pivot().ReserveChildren(2); // the target shown and one still going away
    // Compares all three axes at once: a scale of (1.02, 1, 1) is off by 0.02 and gets logged. The
    // spawner carries on regardless.
    if (glm::length(transform()->LossyScale() - Vec3{1, 1, 1}) > 0.01f)
        Log::Error("Spawner '" + Name() + "' has non-identity scaling! Please fix!");
}

// Not gated by `shown`, unlike CurrentTarget: after a hide or hit it can still return the last
// target, because Forget leaves that handle alone.
BallTarget* TargetSpawner::CurrentBallTarget() const {
    return currentTarget.Get();
}

ITarget& TargetSpawner::Reported() {
    if (BallTarget* t = currentTarget.Get()) return *t;
    return target;
}

Transform& TargetSpawner::Pivot() {
    return attachmentPoint ? attachmentPoint->transform() : *transform();
}

void TargetSpawner::SpawnTarget(ITargetListener* listener, int dukatWorth, float timeout, bool showOff,
                                bool bonus, float timeBonus, std::optional<EffectId> effect) {
    // A target that is still hiding counts as shown, so a request made during the hide is dropped
    // without telling the listener.
    if (shown) return;
    hiding = false;
    timeoutLeft = 0;
    target = ShownTarget{};
    target.DukatWorth = dukatWorth;
    target.TimeBonus = timeBonus;
    target.ShowOff = showOff;
    target.Bonus = bonus;
    target.Effect = effect;
    shown = true;

    dummyObject.Reset();
    currentTarget.Reset();
    if (!targetTemplates.empty() && targetTemplates[0]) {
        GameObject* copy = GetScene()->Spawn(*targetTemplates[0], &Pivot());
        dummyObject = copy;
        if (auto* t = copy->GetComponent<BallTarget>()) {
            currentTarget = t;
            t->showOff = showOff;
            t->bonus = bonus;
            t->SetTimeBonus(timeBonus);
            t->SetDukatBonus(dukatWorth);
            t->SetEffect(effect);
            t->parentSpawner = this;
        }
    }

    // A different listener left in place is logged, yet the new one still takes over.
    if (targetListener && targetListener != listener)
        Log::Error("TARGET LISTENER OVERWRITE! Check level scripts.");
    targetListener = listener;
    if (listener) listener->NotifyTargetShown(Reported());
    poppingUp = true;
    popPhase = 0;
    ApplyPopPose(0);
    if (timeout > 0) timeoutLeft = timeout; // counts from the start of the pop-up
}

// At p = 0 the default curves give a tenth of the width and depth and a tilt of 90 degrees; where
// they reach 1, the target has full size and no tilt.
void TargetSpawner::ApplyPopPose(float p) {
    GameObject* dummy = dummyObject.Get();
    if (!dummy) return;
    dummy->transform().SetLocalPosition({0, 0, 0});
    dummy->transform().SetLocalScale({widthScale.Evaluate(p), 1, heightScale.Evaluate(p)});
    Pivot().SetLocalRotation(Rotations::AngleAxis(90 - 90 * angleMotion.Evaluate(p), Vectors::Right));
}

void TargetSpawner::ApplyHidePose(float q) {
    GameObject* dummy = dummyObject.Get();
    if (!dummy) return;
    // Shrinking is held back to the last eighth of the hide: s is 0 up to q = 2.625, 0.5 at q =
    // 2.8125 and 1 at q = 3.
    const float s = Mathf::Clamp01((q / 3 * 4 - 3.5f) * 2);
    dummy->transform().SetLocalScale({widthScale.Evaluate(1 - s), 1, heightScale.Evaluate(1 - s)});
    Pivot().SetLocalRotation(Rotations::AngleAxis(90 - 90 * shakeHideAngle.Evaluate(q), Vectors::Right));
}

// Calling this during a hide restarts it at the given phase; a start of 2.625 skips straight to
// the shrinking.
bool TargetSpawner::HideTarget(float animationStart) {
    if (!shown) return false;
    timeoutLeft = 0; // a hide stops the pending timed hide and the pop-up
    StartHide(animationStart);
    return true;
}

void TargetSpawner::HideAfter(float time) {
    if (!shown) return;
    // Zero means no pending hide, so a time of zero or less becomes a tiny positive one and the
    // hide starts at the next Update.
    timeoutLeft = time > 0 ? time : 1e-6f;
}

void TargetSpawner::StartHide(float q) {
    poppingUp = false;
    hiding = true;
    hidePhase = q;
    hideListener = targetListener;
    ApplyHidePose(q);
}

void TargetSpawner::Update() {
    if (!shown) return;
    const float dt = Time::DeltaTime();
    if (poppingUp) {
        // Two phases a second, so the pop-up lasts half a second.
        popPhase += 2 * dt;
        if (popPhase < 1)
            ApplyPopPose(popPhase);
        else
            poppingUp = false;
    }
    if (hiding) {
        // 0.75 phases a second, so a hide from 0 reaches 3 after four seconds.
        hidePhase += dt * 0.25f * 3;
        if (hidePhase < 3)
            ApplyHidePose(hidePhase);
        else
            FinishHide();
    } else if (timeoutLeft > 0) {
        timeoutLeft -= dt;
        if (timeoutLeft <= 0) StartHide(0);
    }
}

void TargetSpawner::FinishHide() {
    ITarget& reported = Reported();
    // Copied out because Forget clears hideListener before the report is made.
    ITargetListener* listener = hideListener;
    if (GameObject* dummy = dummyObject.Get()) GetScene()->Destroy(dummy);
    shown = false; // before the report: the listener may show a new target here at once
    if (targetListener == hideListener) targetListener = nullptr;
    Forget();
    if (listener) listener->NotifyTargetHidden(reported);
}

// The object is let go but not destroyed here. A hit during a hide also ends that hide, so the
// listener hears of the hit and not of a hiding.
void TargetSpawner::DetachNotify() {
    if (!shown) return;
    ITarget& reported = Reported();
    ITargetListener* listener = targetListener;
    shown = false;
    targetListener = nullptr;
    Forget();
    if (listener) listener->NotifyTargetHit(reported);
}

void TargetSpawner::InstantDiscard() {
    if (!shown) return;
    if (GameObject* dummy = dummyObject.Get()) GetScene()->Destroy(dummy);
    shown = false;
    targetListener = nullptr;
    Forget();
}

void TargetSpawner::Forget() {
    dummyObject.Reset();
    // currentTarget stays readable for the report in progress; a new show replaces it.
    poppingUp = false;
    hiding = false;
    hideListener = nullptr;
    timeoutLeft = 0;
}

// Drops the listener without a report, so a spawner being torn down calls nobody.
void TargetSpawner::OnDestroy() {
    shown = false;
    targetListener = nullptr;
    Forget();
}
