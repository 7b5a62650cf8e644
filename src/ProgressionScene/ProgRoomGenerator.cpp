/*
 * Builds the avenue section by section along +z and then fits the camera's range to it. Layout
 * keeps a running offset: GenerateStages builds one section there and returns its length, which
 * moves the offset on for the next. Within a section GenerateRoom comes first, because the length
 * it measures from walls and gate spaces the trees and the stage markers. StageMarkers and
 * stagePolarity carry over between sections, so Layout resets both before the first one, and
 * FitCameraBox runs last since it reads the finished markers.
 */
#include "ProgressionScene/ProgRoomGenerator.h"

#include "Logic/Stage.h"
#include "Platform/ComponentRegistry.h"
#include "Platform/Log.h"
#include "Platform/Mesh.h"
#include "Platform/Physics.h"
#include "Platform/Render/Camera.h"
#include "Platform/Render/Material.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/TextMesh.h"
#include "Platform/Scene.h"
#include "ProgressionScene/PlayTracking.h"
#include "ProgressionScene/ProgressionData.h"
#include "ProgressionScene/ProgressionStageMarker.h"
#include "ProgressionScene/RandomSequence.h"
#include "Shooting/CameraDragger.h"
#include "Targets/GateLockStatus.h"
#include "Targets/InfiniteRoom.h"
#include "Targets/PositionSlider.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

// The avenue's geometry: sections, walls, gates, ground and trees.

KR_COMPONENT(ProgRoomGenerator);

void ProgRoomGenerator::Fields(FieldList<ProgRoomGenerator>& f) {
    f.Add("camDragger", &ProgRoomGenerator::camDragger)
        .Add("skipBonusLevels", &ProgRoomGenerator::skipBonusLevels)
        .Add("leftAnchor", &ProgRoomGenerator::leftAnchor)
        .Add("rightAnchor", &ProgRoomGenerator::rightAnchor)
        .Add("groundWidth", &ProgRoomGenerator::groundWidth)
        .Add("lengthPerLevel", &ProgRoomGenerator::lengthPerLevel)
        .Add("stageMarkerTemplate", &ProgRoomGenerator::stageMarkerTemplate)
        .Add("stageMarkerSpread", &ProgRoomGenerator::stageMarkerSpread)
        .Add("infiniteRoom", &ProgRoomGenerator::infiniteRoom)
        .Add("treeTemplates", &ProgRoomGenerator::treeTemplates)
        .Add("treeOffset", &ProgRoomGenerator::treeOffset)
        .Add("treeSidwaysSpread", &ProgRoomGenerator::treeSidwaysSpread)
        .Add("treeStepMin", &ProgRoomGenerator::treeStepMin)
        .Add("treeStepMax", &ProgRoomGenerator::treeStepMax)
        .Add("treeMinDistance", &ProgRoomGenerator::treeMinDistance)
        .Add("youWereHereMarker", &ProgRoomGenerator::youWereHereMarker)
        .Add("nextLevelMarker", &ProgRoomGenerator::nextLevelMarker)
        .Add("gateUnlockMarker", &ProgRoomGenerator::gateUnlockMarker)
        .Add("gateUnlockPivot", &ProgRoomGenerator::gateUnlockPivot)
        .Add("gateUnlockSound", &ProgRoomGenerator::gateUnlockSound);
}

namespace {
constexpr Vec3 Forward{0, 0, 1};
constexpr Vec3 Right{1, 0, 0};

Vec3 PositionOf(GameObject* o) {
    return o ? o->transform().Position() : Vec3{0, 0, 0};
}

GameObject* Copy(GameObject& original, GameObject& parent, const std::string& name, Vec3 position) {
    GameObject* o = parent.GetScene()->Instantiate(original, &parent.transform());
    o->SetName(name);
    o->SetActive(true);
    o->transform().SetLocalScale({1, 1, 1});
    o->transform().SetPose(position, Rotations::Identity());
    return o;
}
} // namespace

// Null for an index out of range, and also for a stage that got no marker, such as a skipped bonus
// stage.
ProgressionStageMarker* ProgRoomGenerator::MarkerAt(int globalID) const {
    return globalID >= 0 && globalID < static_cast<int>(StageMarkers.size())
               ? StageMarkers[static_cast<size_t>(globalID)]
               : nullptr;
}

float ProgRoomGenerator::Layout(
    ProgressionData& data, const std::function<void(const ShooterScene&, float sectionEnd)>& afterSection) {
    StageMarkers.assign(static_cast<size_t>(data.Total()), nullptr);
    stagePolarity = stageMarkerSpread;
    float offset = 0;
    for (const ShooterScene& scene : data.scenes) {
        offset += GenerateStages(&scene, offset, *gameObject(), 1, nullptr);
        if (afterSection) afterSection(scene, offset);
    }
    float groundEnd = offset; // where the last ground plane ends
    if (infiniteRoom) {
        // The extra room has no stages and 1.5 times the tree spread. Its whole length counts for
        // the ground, but the avenue's length grows by 8 only: sections of 200 and an extra room
        // of 30 give a groundEnd of 230 and a returned length of 208.
        groundEnd += GenerateStages(nullptr, offset, *gameObject(), 1.5f, &*infiniteRoom);
        offset += 8;
    }
    Log::Info("Progression scene length = {}", offset);
    if (CameraDragger* d = camDragger.Get()) {
        // These z limits last only when FitCameraBox finds no camera or rig; otherwise it replaces
        // them and leaves x and y as set here.
        d->boxMin = {0, 30, 0};
        d->boxMax = {0, 30, offset + 10};
        FitCameraBox(*d, 0, groundEnd);
    }
    avenueLength = offset;
    return offset;
}

namespace {
// How far ahead of the rig (negative: behind it) the camera sees the height `y` through the middle
// of the screen at `fromBottom` (0 the bottom edge, 1 the top edge); none above the horizon.
std::optional<float> Sight(const Camera& camera, const Transform& rig, float fromBottom, float y) {
    const Ray ray = camera.ViewportPointToRay({0.5f, fromBottom});
    if (ray.Direction.y > -1e-4f) return std::nullopt;
    // From a camera 30 above the height, a ray of direction (0, -0.6, 0.8) gets there at t = 50,
    // which is 40 further along z. The result is taken relative to the rig, so it holds wherever
    // the rig stands while the camera moves with it.
    const float t = (y - ray.Origin.y) / ray.Direction.y;
    return ray.Origin.z + ray.Direction.z * t - rig.Position().z;
}

// The middle of what takes a tap on `o`, as the player's finger aims at it.
Vec3 TapCentre(const GameObject& o) {
    if (const Collider* c = o.GetComponentInChildren<Collider>()) {
        Vec3 lo, hi;
        c->GetBounds(lo, hi);
        return (lo + hi) * 0.5f;
    }
    return o.transform().Position();
}
} // namespace

void ProgRoomGenerator::FitCameraBox(CameraDragger& d, float start, float end) const {
    const Camera* camera = d.camera.Get();
    const GameObject* rig = d.target.Get();
    if (!camera || !rig) return;
    // The view's lower edge stops at the avenue's start and its upper edge at the avenue's end...
    const std::optional<float> behind = Sight(*camera, rig->transform(), 0, 0);
    const std::optional<float> ahead = Sight(*camera, rig->transform(), 1, 0);
    // Subtracting a sight distance from a world z gives the rig position that puts that z on the
    // chosen screen line. With -10 behind and 40 ahead, an avenue from 0 to 200 gives lo = 10 and
    // hi = 160; an edge that looks above the horizon leaves the plain start or end.
    float lo = behind ? start - *behind : start;
    float hi = ahead ? end - *ahead : end;
    // ...but never so early that the first stage or the survival entrance cannot come a quarter of the
    // screen in from its edge, where a finger takes it comfortably.
    constexpr float comfortable = 0.25f;
    const ProgressionStageMarker* first = nullptr;
    for (const ProgressionStageMarker* m : StageMarkers)
        if (m && !first) first = m;
    if (first) {
        const Vec3 c = TapCentre(*first->gameObject());
        // Can only widen the range: if the marker needs the rig at 4 and lo is 10, lo drops to 4.
        if (const auto s = Sight(*camera, rig->transform(), comfortable, c.y)) lo = std::min(lo, c.z - *s);
    }
    if (const InfiniteRoom* entrance = GetComponentInChildren<InfiniteRoom>(true)) {
        const Vec3 c = TapCentre(*entrance->gameObject());
        if (const auto s = Sight(*camera, rig->transform(), 1 - comfortable, c.y))
            hi = std::max(hi, c.z - *s);
    }
    // An avenue shorter than the view is seen whole from its middle.
    if (lo > hi) lo = hi = (lo + hi) * 0.5f;
    d.boxMin.z = lo;
    d.boxMax.z = hi;
    d.stopAtBox = true;
}

// Builds one section at the offset and returns its length, gate included. Without a scene it
// builds the extra room, and overrideRoom must then be given.
float ProgRoomGenerator::GenerateStages(const ShooterScene* scene, float offset, GameObject& container,
                                        float treeScale, const ProgRoomDescription* overrideRoom) {
    static const std::vector<LevelData> none;
    const std::vector<LevelData>& stages = scene ? scene->LevelData : none;
    const ProgRoomDescription& descriptor = scene ? scene->ProgressionRoom : *overrideRoom;
    const bool skip = skipBonusLevels && scene;
    const int count = static_cast<int>(stages.size()) - (skip ? scene->BonusLevelsCount : 0);
    // One share more than the stages, so a section without stages still asks for one
    // lengthPerLevel. Ten stages with two skipped bonus ones ask for nine.
    const float minLength = lengthPerLevel * static_cast<float>(count + 1);
    GameObject* left = leftAnchor.Get();
    GameObject* right = rightAnchor.Get();
    const float roomLength =
        GenerateRoom(scene, container, descriptor, minLength, offset, groundWidth, left, right);

    const Vec3 a = PositionOf(left), b = PositionOf(right);
    // The two rows move away from their anchors in opposite x directions. They start half the
    // table apart, so that the two sides do not repeat the same pattern.
    GenerateTrees(0, a - Right * (treeOffset * treeScale) + Forward * offset, Forward * roomLength,
                  treeStepMin, treeStepMax, treeSidwaysSpread * treeScale, treeMinDistance, *gameObject());
    GenerateTrees(RandomSequence::Length / 2, b + Right * (treeOffset * treeScale) + Forward * offset,
                  Forward * roomLength, treeStepMin, treeStepMax, treeSidwaysSpread * treeScale,
                  treeMinDistance, *gameObject());

    const Vec3 centre = (a + b) * 0.5f + Forward * offset;
    // The number shown counts on over placed markers only, while globalID below also counts the
    // skipped bonus stages, so the two can differ.
    int display = scene ? (skipBonusLevels ? scene->DisplayLevelStartID : scene->LevelStartID) : 0;
    if (stages.empty() || count <= 0) return roomLength;
    GameObject* markerTemplate = stageMarkerTemplate.Get();
    if (!markerTemplate) {
        Log::Error("ProgRoomGenerator: no stage marker template; the stages of '{}' get no markers",
                   scene->Name);
        return roomLength;
    }
    // The first marker stands three quarters of a step in and the last 1.75 steps before the end,
    // a length that includes the gate. Four stages in a room of 55 give a step of 10 and markers
    // at 7.5, 17.5, 27.5 and 37.5.
    const float step = roomLength / (static_cast<float>(count) + 1.5f);
    float z = 0.75f * step;
    for (size_t i = 0; i < stages.size(); ++i) {
        const LevelData& level = stages[i];
        // Skipped before the side flips, so the markers still alternate across the gap.
        if (skip && level.IsBonus) continue;
        GameObject* o = GetScene()->Instantiate(*markerTemplate, &container.transform());
        o->SetActive(true);
        o->transform().SetPose(centre + Forward * z + Right * stagePolarity, Rotations::Identity());
        o->transform().SetLocalScale({1, 1, 1});
        stagePolarity = -stagePolarity;
        const int globalID = static_cast<int>(i) + scene->LevelStartID;
        ProgressionStageMarker* marker = o->GetComponent<ProgressionStageMarker>();
        if (marker) {
            marker->Set(level, *scene, level.Header.get(), level.Stars, globalID, display);
            if (globalID < static_cast<int>(StageMarkers.size()))
                StageMarkers[static_cast<size_t>(globalID)] = marker;
        } else {
            Log::Error("ProgRoomGenerator: the stage marker template has no ProgressionStageMarker");
        }
        ++display;
        z += step;
    }
    return roomLength;
}

// Places walls, gate and ground under a new room object and returns the length of all of it. Left
// and right pieces are laid in rows, each side with its own cursor and its own turn through its
// list.
float ProgRoomGenerator::GenerateRoom(const ShooterScene* scene, GameObject& container,
                                      const ProgRoomDescription& descriptor, float minLength, float offset,
                                      float width, GameObject* leftAnchor, GameObject* rightAnchor) {
    const Vec3 a = PositionOf(leftAnchor), b = PositionOf(rightAnchor);
    const Vec3 centre = (a + b) * 0.5f;
    Vec3 cursor[2] = {a + Forward * offset, b + Forward * offset};
    Scene& s = *container.GetScene();
    GameObject* room = s.CreateObject(scene ? scene->Name : "Infinite", &container.transform());
    room->transform().SetLocalScale({1, 1, 1});
    room->transform().SetPose(Vec3{centre.x, 0, centre.z} + Forward * offset, Rotations::Identity());

    const bool walls = !descriptor.LeftWall.empty() && !descriptor.RightWall.empty();
    float L = 0;
    if (walls) {
        std::vector<float> lengths[2];
        for (int side = 0; side < 2; ++side) {
            const auto& list = side ? descriptor.RightWall : descriptor.LeftWall;
            for (size_t k = 0; k < list.size(); ++k)
                lengths[side].push_back(descriptor.GetSegmentLength(side == 1, static_cast<int>(k)));
        }
        size_t index[2] = {0, 0};
        int row = 0;
        float leftDepth = 0;
        for (float l : lengths[0])
            leftDepth += l;
        // Pieces that measure nothing would never cover the length.
        if (leftDepth <= 0)
            Log::Error("ProgRoomGenerator: the left wall pieces of '{}' have no depth; no walls",
                       scene ? scene->Name : "Infinite");
        // Only the left wall decides when to stop. With left pieces of 4, right pieces of 5 and a
        // minimum of 10, three rows are laid: the left side reaches 12, the right 15, and L, which
        // sums the longer piece of each row, is 15.
        while (leftDepth > 0 && cursor[0].z - a.z - offset < minLength) {
            float rowLength = 0;
            for (int side = 0; side < 2; ++side) {
                const auto& list = side ? descriptor.RightWall : descriptor.LeftWall;
                const size_t k = index[side];
                if (GameObject* piece = list[k].SegmentTemplate.Get())
                    Copy(*piece, *room, std::string(side ? "Right" : "Left") + "_Wall_" + std::to_string(row),
                         cursor[side]);
                rowLength = std::max(rowLength, lengths[side][k]);
                cursor[side] += Forward * lengths[side][k];
                index[side] = (k + 1) % list.size();
            }
            ++row;
            L += rowLength;
        }
    }

    GameObject* gate = nullptr;
    if (GameObject* g = descriptor.GateTemplate.Get())
        gate = Copy(*g, *room, "Gate", Vec3{centre.x, 0, centre.z} + Forward * (offset + L));
    const float body = walls ? L : minLength;
    GeneratePlane(width, body + descriptor.GateLength, Vec3{centre.x, 0, centre.z} + Forward * offset,
                  descriptor.GroundTexture, descriptor.GroundUVScale, *room);

    if (GateLockStatus* status = gate ? gate->GetComponentInChildren<GateLockStatus>(true) : nullptr) {
        if (!scene) {
            Log::Error("ProgRoomGenerator: the extra room's gate carries a lock status; it is left as it is");
        } else {
            // The gate has three cases. With 30 stars required, 25 collected keep it closed and
            // label it 25/30; 32 collected with a LastStarsCollected of 25 start it closed and
            // slide it open; 32 with 31 before, or with no earlier count (-1), set it straight to
            // open.
            std::vector<PositionSlider*> sliders;
            gate->GetComponentsInChildren<PositionSlider>(sliders, true);
            const int collected = ProgressionData::StarsCollected();
            std::string target = "Closed";
            bool animate = false;
            if (collected < scene->RequiredStars) {
                if (TextMesh* label = status->starLabel.Get())
                    label->SetText(std::to_string(collected) + "/" + std::to_string(scene->RequiredStars));
            } else {
                status->gameObject()->SetActive(false);
                if (PlayTracking::LastStarsCollected < 0 ||
                    PlayTracking::LastStarsCollected >= scene->RequiredStars)
                    target = "Open";
                else
                    animate = true;
            }
            for (PositionSlider* slider : sliders) {
                slider->CheckInit();
                slider->SetTo(target, true);
                if (animate) slider->TransitionTo("Open", 2);
            }
        }
    }
    room->SetStatic(true);
    return body + descriptor.GateLength;
}

// Plants a row of trees along the direction. The draws come from RandomSequence's table starting
// at randOffset, so with otherwise equal arguments randOffset alone picks the pattern.
void ProgRoomGenerator::GenerateTrees(int randOffset, Vec3 origin, Vec3 direction, float forwardStepMin,
                                      float forwardStepMax, float sidewaysSpan, float minDistance,
                                      GameObject& container) {
    const float length = glm::length(direction);
    if (length <= 0) return;
    if (treeTemplates.empty()) throw std::logic_error("ProgRoomGenerator: no tree templates to plant");
    const Vec3 d = direction / length;
    const Vec3 side{d.z, d.y, -d.x};
    const auto& table = RandomSequence::Table();
    const int n = RandomSequence::Length;
    float travelled = 0;
    Vec3 previous = origin;
    int count = 0;
    int o = ((randOffset % n) + n) % n;
    const Quat upright = Rotations::Euler(-90, 0, 0);
    while (travelled < length) {
        Vec3 candidate;
        // Draws two numbers at a time until the tree is far enough from the one before it (the
        // first from the origin). Numbers of n / 2 give the middle of the step range and no
        // sideways shift. The steps and the span must be able to reach minDistance for the loop to
        // end.
        do {
            const float r1 = static_cast<float>(table[static_cast<size_t>(o)]);
            const float r2 = static_cast<float>(table[static_cast<size_t>((o + 1) % n)]);
            o = (o + 2) % n;
            const float step = forwardStepMin + (forwardStepMax - forwardStepMin) * r1 / n;
            candidate = origin + d * (travelled + step) + side * ((r2 / n - 0.5f) * sidewaysSpan);
        } while (glm::length(candidate - previous) < minDistance);
        const size_t pick = static_cast<size_t>(table[static_cast<size_t>(o)]) % treeTemplates.size();
        o = (o + 3) % n;
        // An empty template plants nothing, yet its spot still counts for the spacing and the
        // numbering.
        if (GameObject* t = treeTemplates[pick].Get()) {
            GameObject* tree = GetScene()->Instantiate(*t, &container.transform());
            tree->SetName("Tree_" + std::to_string(count));
            tree->SetActive(true);
            tree->transform().SetLocalScale({1, 1, 1});
            tree->transform().SetPose(candidate, upright);
            tree->SetStatic(true);
        }
        // Only progress along the direction counts, not the sideways shift. The length is checked
        // before a tree is placed, so the last one can stand up to a step beyond it.
        travelled += glm::dot(d, candidate - previous);
        ++count;
        previous = candidate;
    }
}

// Makes a flat rectangle whose near edge is centred on origin; the height of origin is ignored and
// the ground lies at 0.
GameObject* ProgRoomGenerator::GeneratePlane(float width, float length, Vec3 origin,
                                             const std::string& texture, Vec2 uv, GameObject& container) {
    const float w = width / 2, l = length / 2;
    auto mesh = std::make_shared<Mesh>();
    mesh->Name = "Ground";
    mesh->Vertices = {{-w, 0, l}, {w, 0, l}, {-w, 0, -l}, {w, 0, -l}};
    mesh->Normals.assign(4, Vec3{0, 1, 0});
    // Texture coordinates follow the size in units, so the pattern keeps its scale whatever the
    // section's length: at 0.1, a plane 20 by 60 spans 2 by 6 repeats.
    mesh->UVs = {{-w * uv.x, l * uv.y}, {w * uv.x, l * uv.y}, {-w * uv.x, -l * uv.y}, {w * uv.x, -l * uv.y}};
    mesh->Indices = {0, 1, 2, 1, 3, 2};
    mesh->Changed();
    GameObject* ground = container.GetScene()->CreateObject("Ground", &container.transform());
    ground->transform().SetLocalScale({1, 1, 1});
    // The mesh is centred on its own origin, so it moves half its length forward to begin at the
    // section's start.
    ground->transform().SetPose({origin.x, 0, origin.z + l}, Rotations::Identity());
    auto* r = ground->AddComponent<MeshRenderer>();
    r->SetMesh(std::move(mesh));
    auto material = std::make_shared<Material>("Lit");
    material->Name = "Ground";
    material->SetMainTexture(texture);
    r->SetSharedMaterial(std::move(material));
    r->CastShadows = false;
    ground->SetStatic(true);
    return ground;
}
