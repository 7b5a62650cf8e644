#pragma once
// A campaign stage on the map: a monument with its number, up to three stars and a padlock, or for
// a bonus stage a badge that says whether it can still be played. A tap on an open marker plays the
// stage behind the clapperboard.
#include "Platform/Audio/AudioSource.h"
#include "Platform/Fields.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/TextMesh.h"
#include "ProgressionScene/LevelData.h"
#include "Shooting/ClickableBehaviour.h"

#include <memory>
#include <string>
#include <vector>

class Stage;
struct ShooterScene;

class ProgressionStageMarker : public ClickableBehaviour {
public:
    // --- template ---
    Handle<GameObject> monumentAttachment;
    Handle<GameObject> defaultMonument, bonusMonument;
    std::vector<Handle<MeshRenderer>> stars; // left to right
    std::shared_ptr<Material> starOnMaterial, starOffMaterial;
    Handle<MeshRenderer> stageLock;
    Handle<MeshRenderer> bonusStatus;
    std::shared_ptr<Material> bonusPlayMaterial, bonusLockedMaterial;
    Handle<TextMesh> levelNumber, levelNumberShadow;
    Handle<AudioSource> activateSound;
    // Shown instead of stars when the stage's script does not parse.
    Handle<GameObject> brokenSign;

    static void Fields(FieldList<ProgressionStageMarker>& f);

    void Set(const LevelData& levelData, const ShooterScene& scene, const Stage* stage, int grade,
             int globalID, int displayID);
    void OnClick() override;

    bool Unlocked() const { return unlocked; }
    bool BonusLocked() const { return bonusLocked; }
    bool Broken() const { return levelData.Broken; }
    int Grade() const { return grade; }
    int GlobalID() const { return globalID; }
    int DisplayNumber() const { return displayNumber; }
    // What a tap that cannot start the stage says instead (empty when the stage can start).
    std::string Refusal() const;
    const LevelData& Level() const { return levelData; }

private:
    LevelData levelData;
    const ShooterScene* scene = nullptr;
    const Stage* stage = nullptr;
    int grade = -1;
    int globalID = -1;
    int displayNumber = 0; // the number on the monument
    bool unlocked = false;
    bool bonusLocked = false;
};
