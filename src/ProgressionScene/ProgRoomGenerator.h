#pragma once
// Builds the progression map every time it loads and runs its start-up. The map is an avenue along
// +z: one walled section per campaign scene (stage markers alternating left and right of the centre
// line, tree rows outside the walls, a ground plane, a gate at the end that is open once the scene's
// stars are reached), then the survival entrance. The start-up then shows what changed since the
// player left: a gate that just opened, where they played, where to play next, a camera gliding to
// the new stage; or it leaves the map at once for the next stage.
//
// Start-up, in order (Awake):
//   1. frame rate, shadow distance        7. you-were-here marker
//   2. the campaign list                  8. next-stage marker
//   3. first start: snapshot              9. instant camera placement
//   4. layout (sections, gate unlock)    10. delayed camera glide
//   5. first start over                  11. leave by itself / reveal / first run
//   6. the last and the next marker
#include "Platform/Audio/AudioSource.h"
#include "Platform/Component.h"
#include "Platform/Fields.h"
#include "ProgressionScene/ProgRoomDescription.h"

#include <functional>
#include <optional>
#include <vector>

// A record that may be left out: null (or a missing member) reads as none.
template <class T> struct FieldCodec<std::optional<T>> {
    static void Read(std::optional<T>& v, const Json& j, LoadContext& c) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        v.emplace();
        FieldCodec<T>::Read(*v, j, c);
    }
    static Json Write(const std::optional<T>& v, SaveContext& c) {
        return v ? FieldCodec<T>::Write(*v, c) : Json();
    }
    static void Copy(std::optional<T>& d, const std::optional<T>& s, CopyContext& c) {
        if (!s) {
            d.reset();
            return;
        }
        d.emplace();
        FieldCodec<T>::Copy(*d, *s, c);
    }
};

class CameraDragger;
class ProgressionData;
class ProgressionStageMarker;
struct ShooterScene;

class ProgRoomGenerator : public Component {
public:
    // --- configuration ---
    Handle<CameraDragger> camDragger;
    bool skipBonusLevels = false;
    Handle<GameObject> leftAnchor, rightAnchor;
    float groundWidth = 60;
    float lengthPerLevel = 10;
    Handle<GameObject> stageMarkerTemplate;
    float stageMarkerSpread = 4;
    std::optional<ProgRoomDescription> infiniteRoom; // the survival entrance's room; none: no room
    std::vector<Handle<GameObject>> treeTemplates;
    float treeOffset = 3;
    float treeSidwaysSpread = 5;
    float treeStepMin = 1, treeStepMax = 2;
    float treeMinDistance = 0.5f;
    Handle<GameObject> youWereHereMarker, nextLevelMarker, gateUnlockMarker, gateUnlockPivot;
    // Optional: sounds once the board has opened on a gate that opened since the player left.
    Handle<AudioSource> gateUnlockSound;
    static constexpr float GateSoundDelay = 0.6f; // real seconds: the board's hold and swing

    static void Fields(FieldList<ProgRoomGenerator>& f);

    // --- run-time ---
    float stagePolarity = 0;
    std::vector<ProgressionStageMarker*> StageMarkers; // per global stage; null for skipped bonus stages
    static inline bool firstStart = true;

    // Builds every section and the extra room, sets the camera box; returns the avenue's length.
    // `afterSection` runs after each campaign section with its scene and the offset after it.
    float Layout(ProgressionData& data,
                 const std::function<void(const ShooterScene&, float sectionEnd)>& afterSection);
    float GenerateStages(const ShooterScene* scene, float offset, GameObject& container, float treeScale,
                         const ProgRoomDescription* overrideRoom);
    static float GenerateRoom(const ShooterScene* scene, GameObject& container,
                              const ProgRoomDescription& descriptor, float minLength, float offset,
                              float groundWidth, GameObject* leftAnchor, GameObject* rightAnchor);
    void GenerateTrees(int randOffset, Vec3 origin, Vec3 direction, float forwardStepMin,
                       float forwardStepMax, float sidewaysSpan, float minDistance, GameObject& container);
    static GameObject* GeneratePlane(float width, float length, Vec3 bottomCenterOrigin,
                                     const std::string& groundTexture, Vec2 uvScale, GameObject& container);

    float AvenueLength() const { return avenueLength; }
    ProgressionStageMarker* MarkerAt(int globalID) const;

    void Awake() override;

private:
    void StartUp();
    // Narrows the camera's box to where the view reaches the avenue's ends from `start` to `end`.
    void FitCameraBox(CameraDragger& d, float start, float end) const;
    int WalkDown(int index) const;
    void PlaceIndicator(GameObject& indicator, int stage, float factor);
    void LeaveForStage(ProgressionData& data, int stage);
    Routine HideAfterDelay(Handle<GameObject> target, float delay);
    Routine PlayAfterDelay(Handle<AudioSource> sound, float delay);
    Routine WaitAndScroll(float delay, Vec3 spot);

    float avenueLength = 0;
};
