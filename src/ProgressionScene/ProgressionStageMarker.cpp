/*
 * Dresses a stage's marker on the map and turns a tap into either a refusal notice or the start of
 * the stage. Set has to come first: it stores the stage's data and derives the unlocked and
 * bonusLocked flags from the progression and the grade. OnClick asks Refusal, which reads those
 * flags, and goes on only when the answer is empty. The choice then travels through PlayTracking
 * and GameManager::PrepareCampaign before the game scene loads.
 */
#include "ProgressionScene/ProgressionStageMarker.h"

#include "ProgressionScene/MapNotice.h"

#include "Core/GameManager.h"
#include "GameUI/Clapperboard.h"
#include "Logic/Stage.h"
#include "Platform/ComponentRegistry.h"
#include "Platform/Engine.h"
#include "Platform/Log.h"
#include "Platform/Scene.h"
#include "ProgressionScene/PlayTracking.h"
#include "ProgressionScene/ProgressionData.h"
#include "ProgressionScene/ShooterScene.h"

#include <fmt/format.h>

KR_COMPONENT(ProgressionStageMarker);

void ProgressionStageMarker::Fields(FieldList<ProgressionStageMarker>& f) {
    f.Add("monumentAttachment", &ProgressionStageMarker::monumentAttachment)
        .Add("defaultMonument", &ProgressionStageMarker::defaultMonument)
        .Add("bonusMonument", &ProgressionStageMarker::bonusMonument)
        .Add("stars", &ProgressionStageMarker::stars)
        .Add("starOnMaterial", &ProgressionStageMarker::starOnMaterial)
        .Add("starOffMaterial", &ProgressionStageMarker::starOffMaterial)
        .Add("stageLock", &ProgressionStageMarker::stageLock)
        .Add("bonusStatus", &ProgressionStageMarker::bonusStatus)
        .Add("bonusPlayMaterial", &ProgressionStageMarker::bonusPlayMaterial)
        .Add("bonusLockedMaterial", &ProgressionStageMarker::bonusLockedMaterial)
        .Add("levelNumber", &ProgressionStageMarker::levelNumber)
        .Add("levelNumberShadow", &ProgressionStageMarker::levelNumberShadow)
        .Add("activateSound", &ProgressionStageMarker::activateSound)
        .Add("brokenSign", &ProgressionStageMarker::brokenSign);
}

namespace {
void Show(Renderer* r, bool on) {
    if (r) r->SetEnabled(on);
}
} // namespace

// Keeps a pointer to owner, so that scene must outlive the marker and the clapperboard callback
// that reads it. A negative grade means not played yet. displayID counts from zero: 4 is shown as
// 5.
void ProgressionStageMarker::Set(const LevelData& data, const ShooterScene& owner, const Stage* header, int g,
                                 int id, int displayID) {
    levelData = data;
    scene = &owner;
    stage = header;
    grade = g;
    globalID = id;
    displayNumber = displayID + 1;

    const bool bonus = stage && stage->BonusLevel;
    if (GameObject* model = (bonus ? bonusMonument : defaultMonument).Get()) {
        GameObject* copy = GetScene()->Instantiate(
            *model, monumentAttachment ? &monumentAttachment->transform() : transform());
        copy->SetActive(true);
        // Clears whatever offset and scale the template had, so the monument sits exactly on its
        // parent.
        copy->transform().SetLocalPose({0, 0, 0}, Rotations::Identity());
        copy->transform().SetLocalScale({1, 1, 1});
    }
    const std::string number = std::to_string(displayID + 1);
    if (TextMesh* t = levelNumber.Get()) t->SetText(number);
    if (TextMesh* t = levelNumberShadow.Get()) t->SetText(number);

    // Both halves must hold. With stage 12 as the last unlocked one, 12 opens and 13 stays shut,
    // yet neither opens while the scene's own gate is closed.
    const bool open = ProgressionData::LastUnlockedStage() >= globalID && owner.Unlocked;
    if (bonus) {
        for (auto& s : stars)
            Show(s.Get(), false);
        unlocked = open;
        // A bonus stage that has been played keeps unlocked true; only bonusLocked stops a replay,
        // which is why Refusal tests it before unlocked.
        bonusLocked = open && grade >= 0;
        Show(stageLock.Get(), !open);
        if (MeshRenderer* badge = bonusStatus.Get()) {
            badge->SetEnabled(open);
            if (open) badge->SetSharedMaterial(grade >= 0 ? bonusLockedMaterial : bonusPlayMaterial);
        }
    } else {
        for (size_t k = 0; k < stars.size(); ++k)
            if (MeshRenderer* s = stars[k].Get()) {
                s->SetEnabled(open && !levelData.Broken);
                // Grade 2 lights stars 0 and 1. The cast keeps the comparison signed; unsigned, a
                // grade of -1 would become huge and light every star.
                s->SetSharedMaterial(static_cast<int>(k) < grade ? starOnMaterial : starOffMaterial);
            }
        Show(stageLock.Get(), !open);
        unlocked = open;
        bonusLocked = false;
        Show(bonusStatus.Get(), false);
    }
    // A stage whose script does not parse stays on the map, marked, and cannot be started.
    if (levelData.Broken) unlocked = false;
    if (GameObject* sign = brokenSign.Get()) sign->SetActive(levelData.Broken);
}

// The order of the tests matters: a broken script outranks everything, then a finished bonus
// stage, and only then may the empty answer be given. The remaining cases only choose the most
// helpful hint for a locked stage.
std::string ProgressionStageMarker::Refusal() const {
    if (levelData.Broken) {
        if (const auto& e = levelData.ScriptError)
            return fmt::format("Stage {} cannot be played: {}, line {}", displayNumber, e->File, e->Line);
        return fmt::format("Stage {} cannot be played", displayNumber);
    }
    if (bonusLocked) return "This bonus stage is done";
    if (unlocked && scene) return {};
    const ProgressionData* data = ProgressionData::Instance();
    // A scene still shut by stars says how many are missing.
    if (data && scene && !scene->Unlocked && levelData.SceneIndex > 0) {
        // The gate belongs to the scene before this one, hence the index minus one and the test
        // for a SceneIndex above zero. With 12 stars required and 11 held, the text asks for 1
        // more star. At zero or less it falls through to the next hint.
        const int need =
            data->scenes[static_cast<size_t>(levelData.SceneIndex - 1)].RequiredStars - data->Stars();
        if (need > 0) return fmt::format("Collect {} more {} first", need, need == 1 ? "star" : "stars");
    }
    // Otherwise the stage to play next, by the number on its monument.
    std::vector<ProgressionStageMarker*> markers;
    GetScene()->FindAll(markers, true);
    // Skips this marker, since telling the player to finish the very stage just refused would lead
    // nowhere.
    for (const ProgressionStageMarker* m : markers)
        if (m->globalID == ProgressionData::LastUnlockedStage() && m != this)
            return fmt::format("Finish stage {} first", m->displayNumber);
    return "Finish the stages before it first";
}

void ProgressionStageMarker::OnClick() {
    if (const std::string why = Refusal(); !why.empty()) {
        MapNotice::Say(why);
        return;
    }
    PlayTracking::LeaveViaNext = false;
    PlayTracking::LastSelected = globalID;
    if (ProgressionData* d = ProgressionData::Instance()) ProgressionData::SnapshotToPlayTracking(*d);
    if (AudioSource* s = activateSound.Get()) s->Play();
    // The callback gets copies of these values instead of the marker itself, so it does not depend
    // on the marker when the clapperboard runs it.
    const ShooterScene* s = scene;
    const int id = globalID;
    const bool firstTime = grade < 0;
    Clapperboard::Close([s, id, firstTime] {
        const int rooms = static_cast<int>(s->Levels.size());
        // True only for the scene that holds the campaign's last stage: a start ID of 20 with 10
        // rooms matches a total of 30.
        const bool shopAtEnd = s->LevelStartID + rooms == ProgressionData::TotalStages();
        // The stage is passed as an index within its scene: global ID 23 in a scene starting at 20
        // gives 3.
        GameManager::PrepareCampaign(s->Name, s->RoomTemplates(), s->LevelData, id - s->LevelStartID,
                                     s->LevelStartID, firstTime, shopAtEnd);
        Engine::Current().LoadScene(s->GameScene);
    });
}
