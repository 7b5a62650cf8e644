// Models: the glTF reader on small files written here (one triangle, two joints, one clip), each
// broken in one way; posing by clips; and the shipped models the game's scenes name.
#include "Platform/Render/Model.h"
#include "Platform/Assets.h"
#include "Platform/Engine.h"
#include "Platform/GameObject.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Transform.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// Four digits for three bytes, with = for what the last group lacks: a single byte 0xFF becomes
// /w==. The 272 bytes of the buffer below make 90 full groups and one of two bytes, which ends in
// a single =.
std::string Base64(const std::vector<uint8_t>& bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t v = uint32_t(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= uint32_t(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) v |= bytes[i + 2];
        out += digits[v >> 18 & 63];
        out += digits[v >> 12 & 63];
        out += i + 1 < bytes.size() ? digits[v >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? digits[v & 63] : '=';
    }
    return out;
}

// Appends the values' raw bytes with no alignment padding between calls; a caller that needs it
// adds filler values.
template <class T> void Put(std::vector<uint8_t>& b, const std::vector<T>& values) {
    const size_t at = b.size();
    b.resize(at + values.size() * sizeof(T));
    std::memcpy(b.data() + at, values.data(), values.size() * sizeof(T));
}

// One triangle skinned to joint 1 ("Arm", child of "Root" at y = 1), and a clip "Wave" turning the
// arm 90 degrees about z over one second. `edit` breaks the document before it is written.
std::string SmallModel(const std::function<void(nlohmann::json&)>& edit = {}) {
    // The byte ranges noted here are repeated as bufferViews in the JSON, and the total as
    // byteLength 272. A change in one array's size moves all that come after it.
    std::vector<uint8_t> bin;
    Put<float>(bin, {0, 1, 0, 1, 1, 0, 0, 2, 0});                     // positions: 0..35
    // Three indices take 6 bytes, which is all their view covers; the fourth value fills up to 8
    // so that the next array starts on a multiple of 4.
    Put<uint16_t>(bin, {0, 1, 2, 0});                                 // indices (padded): 36..43
    Put<uint8_t>(bin, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});          // joints: 44..55
    Put<float>(bin, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});            // weights: 56..103
    // Column by column, so the last four numbers of a matrix hold its translation. The arm's is -1
    // in y, which takes out its rest height of 1.
    Put<float>(bin, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0,  0, 1, // inverse binds: 104..231
                     1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1});
    Put<float>(bin, {0, 1}); // key times: 232..239
    const float s = std::sqrt(0.5f);
    // Rotations are x, y, z, w. Half of 90 degrees is 45, whose sine and cosine are both the
    // square root of 0.5, hence (0, 0, s, s).
    Put<float>(bin, {0, 0, 0, 1, 0, 0, s, s}); // key rotations: 240..271
    nlohmann::json j = nlohmann::json::parse(R"({
      "asset": {"version": "2.0"},
      "buffers": [{"byteLength": 272}],
      "bufferViews": [
        {"buffer": 0, "byteOffset": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 6},
        {"buffer": 0, "byteOffset": 44, "byteLength": 12}, {"buffer": 0, "byteOffset": 56, "byteLength": 48},
        {"buffer": 0, "byteOffset": 104, "byteLength": 128}, {"buffer": 0, "byteOffset": 232, "byteLength": 8},
        {"buffer": 0, "byteOffset": 240, "byteLength": 32}],
      "accessors": [
        {"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 1, 0], "max": [1, 2, 0]},
        {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"},
        {"bufferView": 2, "componentType": 5121, "count": 3, "type": "VEC4"},
        {"bufferView": 3, "componentType": 5126, "count": 3, "type": "VEC4"},
        {"bufferView": 4, "componentType": 5126, "count": 2, "type": "MAT4"},
        {"bufferView": 5, "componentType": 5126, "count": 2, "type": "SCALAR", "min": [0], "max": [1]},
        {"bufferView": 6, "componentType": 5126, "count": 2, "type": "VEC4"}],
      "materials": [{"name": "Paint", "emissiveFactor": [0.1, 0.2, 0.3],
                     "pbrMetallicRoughness": {"baseColorFactor": [1, 0.5, 0.25, 1], "roughnessFactor": 0.3}}],
      "meshes": [{"name": "Tri", "primitives": [
        {"attributes": {"POSITION": 0, "JOINTS_0": 2, "WEIGHTS_0": 3}, "indices": 1, "material": 0}]}],
      "nodes": [{"name": "Root", "children": [1]}, {"name": "Arm", "translation": [0, 1, 0]},
                {"name": "Body", "mesh": 0, "skin": 0}],
      "skins": [{"joints": [0, 1], "inverseBindMatrices": 4}],
      "animations": [{"name": "Wave", "samplers": [{"input": 5, "output": 6, "interpolation": "LINEAR"}],
                      "channels": [{"sampler": 0, "target": {"node": 1, "path": "rotation"}}]}],
      "scenes": [{"nodes": [0, 2]}]
    })");
    j["buffers"][0]["uri"] = "data:application/octet-stream;base64," + Base64(bin);
    // The edit comes last so that a case can also replace the embedded buffer.
    if (edit) edit(j);
    return j.dump();
}

std::shared_ptr<Model> Parse(const std::string& text, std::string& error) {
    return Model::Parse(reinterpret_cast<const uint8_t*>(text.data()), text.size(), "small", error);
}

// Besides the values read, this fixes what a lookup gives for an unknown name: -1 for a joint,
// null for a clip. The clip's length is its last key time.
TEST(ModelTest, ReadsMeshMaterialSkinAndClip) {
    std::string error;
    auto m = Parse(SmallModel(), error);
    ASSERT_TRUE(m) << error;
    ASSERT_EQ(m->Parts.size(), 1u);
    const Mesh& mesh = *m->Parts[0].Geometry;
    EXPECT_EQ(mesh.Vertices.size(), 3u);
    EXPECT_EQ(mesh.Indices, (std::vector<uint32_t>{0, 1, 2}));
    ASSERT_EQ(mesh.Joints.size(), 3u);
    EXPECT_EQ(mesh.Joints[2][0], 1);
    EXPECT_EQ(mesh.Normals.size(), 3u); // made when the file has none
    ASSERT_EQ(m->Materials.size(), 1u);
    EXPECT_EQ(m->Materials[0].Name, "Paint");
    EXPECT_FLOAT_EQ(m->Materials[0].BaseColor.g, 0.5f);
    EXPECT_FLOAT_EQ(m->Materials[0].Emissive.z, 0.3f);
    EXPECT_FLOAT_EQ(m->Materials[0].Roughness, 0.3f);
    ASSERT_EQ(m->Joints.size(), 2u);
    EXPECT_EQ(m->FindJoint("Arm"), 1);
    EXPECT_EQ(m->Joints[1].Parent, 0);
    EXPECT_EQ(m->FindJoint("Leg"), -1);
    ASSERT_NE(m->FindClip("Wave"), nullptr);
    EXPECT_FLOAT_EQ(m->FindClip("Wave")->Length, 1.0f);
    EXPECT_EQ(m->FindClip("Run"), nullptr);
}

TEST(ModelTest, ClipPosesTheSkinAndHoldsItsEnds) {
    std::string error;
    auto m = Parse(SmallModel(), error);
    ASSERT_TRUE(m) << error;
    std::vector<JointPose> pose;
    std::vector<Mat4> skin;
    // At rest the skin leaves the vertices where the file put them.
    m->RestPose(pose);
    m->SkinMatrices(pose, skin);
    // The matrix of joint 1 already includes the inverse bind, so it takes a point in the mesh's
    // own space. At rest the two cancel: down by 1, then up by 1. The point is the triangle's top
    // corner.
    Vec3 tip = Vec3(skin[1] * Vec4(0, 2, 0, 1));
    EXPECT_NEAR(glm::distance(tip, Vec3(0, 2, 0)), 0, 1e-5f);
    // Half way the arm has turned 45 degrees about z around its joint at y = 1; past the end it
    // stays at 90, before the start at 0.
    const ModelClip& wave = *m->FindClip("Wave");
    struct Case {
        float t;
        Vec3 tip;
    };
    // The tip is 1 above the joint. Turned by 45 degrees about z it lies at (-h, 1 + h), by 90 at
    // (-1, 1). Half way between two keys, straight interpolation followed by normalising gives the
    // same rotation as a spherical one, so this case does not tell them apart.
    const float h = std::sqrt(0.5f);
    for (const Case& c : {Case{0.5f, {-h, 1 + h, 0}}, Case{1.0f, {-1, 1, 0}}, Case{3.0f, {-1, 1, 0}},
                          Case{-1.0f, {0, 2, 0}}}) {
        m->Sample(wave, c.t, pose);
        m->SkinMatrices(pose, skin);
        Vec3 p = Vec3(skin[1] * Vec4(0, 2, 0, 1));
        EXPECT_NEAR(glm::distance(p, c.tip), 0, 1e-4f) << "t = " << c.t;
    }
}

TEST(ModelTest, BrokenFilesAreRefusedWithAReason) {
    struct Case {
        const char* name;
        std::function<void(nlohmann::json&)> edit;
        const char* says;
    };
    // The sizes are chosen to overrun: 40 positions need 480 bytes where the view has 36, and a
    // view of 4000 bytes from 240 leaves a buffer of 272.
    const Case cases[] = {
        // The weights' bytes read as shorts: 0 and 16256, far past three vertices.
        {"index past the vertices", [](auto& j) { j["accessors"][1]["bufferView"] = 3; },
         "past the vertices"},
        {"accessor past its view", [](auto& j) { j["accessors"][0]["count"] = 40; }, "past its buffer"},
        {"view past the buffer", [](auto& j) { j["bufferViews"][6]["byteLength"] = 4000; }, ""},
        {"joint the skin lacks",
         [](auto& j) {
             // The vertices still name joint 1 while the skin has joint 0 alone. The inverse binds
             // are cut to one as well, so that their number matches and the joint index is what is
             // wrong.
             j["skins"][0]["joints"] = {0};
             j["accessors"][4]["count"] = 1;
         },
         "joint"},
        {"node tree with a loop", [](auto& j) { j["nodes"][1]["children"] = {0}; }, ""},
        {"triangles not whole", [](auto& j) { j["accessors"][1]["count"] = 2; }, "triangles"},
        {"no mesh", [](auto& j) { j["nodes"][2].erase("mesh"); }, "no mesh"},
        {"points, not triangles", [](auto& j) { j["meshes"][0]["primitives"][0]["mode"] = 0; }, "triangle"},
        {"times and values unpaired", [](auto& j) { j["accessors"][5]["count"] = 1; }, "match"},
        // Times read from one float further on: 1, then the first rotation's 0.
        {"key times backwards",
         [](auto& j) {
             // The view grows from 8 to 12 bytes because two floats read from offset 4 end there;
             // otherwise the accessor would run past its view and the case would test that
             // instead.
             j["bufferViews"][5]["byteLength"] = 12;
             j["accessors"][5]["byteOffset"] = 4;
         },
         "backwards"},
        {"a buffer in another file", [](auto& j) { j["buffers"][0]["uri"] = "other.bin"; }, ""},
        {"not glTF at all",
         [](auto& j) {
             j = nlohmann::json::array({1, 2});
         },
         ""},
    };
    for (const Case& c : cases) {
        std::string error;
        auto m = Parse(SmallModel(c.edit), error);
        EXPECT_FALSE(m) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
    }
    // Truncated binary files, cut anywhere, are refused too.
    const std::filesystem::path file = Assets::DataDir() / "models" / "target-bull.glb";
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 100u);
    // A binary glTF opens with a 12-byte header and an 8-byte chunk header: the cuts fall inside
    // the first mark, after the header, after the first chunk header, in the middle and just
    // before the end.
    for (size_t cut : {size_t(3), size_t(12), size_t(20), bytes.size() / 2, bytes.size() - 4}) {
        std::string error;
        EXPECT_FALSE(Model::Parse(bytes.data(), cut, "cut", error)) << cut;
        EXPECT_FALSE(error.empty()) << cut;
    }
}

TEST(ModelTest, LoadNamesTheMissingFileAndRefusesPaths) {
    for (const char* name : {"no-such-model", "../scenes/range", "models/crate", ""}) {
        try {
            Model::Load(name);
            // Load reports failure by throwing, where Parse returns null and fills in the text.
            // This line is reached when nothing was thrown; it records a failure and lets the loop
            // go on to the next name.
            ADD_FAILURE() << name;
        } catch (const SceneError& e) {
            EXPECT_NE(std::string(e.what()).find("model"), std::string::npos) << e.what();
        }
    }
}

// The shipped models: each loads, every part has a material, and the kicker has the joints and
// clips its template and the animator name.
TEST(ModelTest, ShippedModelsLoad) {
    // Counts the files so that a directory without models cannot pass.
    int count = 0;
    for (const auto& e : std::filesystem::directory_iterator(Assets::DataDir() / "models")) {
        if (e.path().extension() != ".glb") continue;
        ++count;
        auto m = Model::Load(e.path().stem().string());
        ASSERT_TRUE(m);
        EXPECT_FALSE(m->Parts.empty()) << e.path();
        for (const ModelPart& p : m->Parts)
            EXPECT_GE(p.MaterialIndex, 0) << e.path();
    }
    EXPECT_GT(count, 0);
    auto kicker = Model::Load("kicker");
    ASSERT_TRUE(kicker->Skinned());
    for (const char* joint : {"Hips", "Spine", "Head", "LegR", "ShinR"})
        EXPECT_GE(kicker->FindJoint(joint), 0) << joint;
    for (const char* clip : {"Idle", "Aim", "Kick", "Cheer", "Slump"})
        EXPECT_NE(kicker->FindClip(clip), nullptr) << clip;
}

// A broken target's pieces, where its fractured template places them, make up the board once:
// every point of the board is on the front (facing the player, -z) of exactly one piece. A piece
// moved in its template without making its model again leaves a gap and an overlap here.
TEST(ModelTest, ShippedTargetPiecesMakeUpTheBoard) {
    Engine engine;
    for (const char* name : {"fractured-target-quarters", "fractured-target-rows", "fractured-target-columns",
                             "fractured-target-diagonal", "fractured-target-strong"}) {
        SCOPED_TRACE(name);
        GameObject* set = Assets::Template(name);
        ASSERT_NE(set, nullptr);
        // Each piece's front triangles in the board's plane (x, y).
        std::vector<std::pair<std::string, std::vector<std::array<Vec2, 3>>>> fronts;
        for (Transform* child : set->transform().Children()) {
            auto* r = child->Owner()->GetComponent<MeshRenderer>();
            if (!r || !r->GetModel() || child->Owner()->Name() == "Post") continue;
            const Mat4& m = child->LocalToWorld();
            const Mesh& mesh = *r->GetModel()->Whole;
            // The player is towards -z, so the front is at the piece's smallest z, measured after
            // the transform its template gives it.
            float front = 1e9f;
            for (const Vec3& v : mesh.Vertices)
                front = std::min(front, (m * Vec4(v, 1)).z);
            // tris refers into fronts and holds until the next emplace_back, which may move the
            // entries; it is not used beyond this child.
            auto& tris =
                fronts.emplace_back(child->Owner()->Name(), std::vector<std::array<Vec2, 3>>{}).second;
            for (size_t i = 0; i + 2 < mesh.Indices.size(); i += 3) {
                Vec3 p[3];
                for (int k = 0; k < 3; ++k)
                    p[k] = Vec3(m * Vec4(mesh.Vertices[mesh.Indices[i + k]], 1));
                // Keeps triangles facing -z in the front plane. With counterclockwise corners the
                // cross product points out of the face, so a z of 0 or more means a side, the back
                // or a triangle without area. The 0.001 allows for rounding in the transform.
                if (glm::cross(p[1] - p[0], p[2] - p[0]).z >= 0 || std::abs(p[0].z - front) > 1e-3f) continue;
                tris.push_back({Vec2(p[0]), Vec2(p[1]), Vec2(p[2])});
            }
        }
        ASSERT_GE(fronts.size(), 3u);
        // A point is inside when it lies on the same side of all three edges, whichever way the
        // corners run. For (0, 0), (1, 0), (0, 1) the point (0.25, 0.25) gives 0.25, 0.5, 0.25 and
        // is inside; (1, 1) gives 1, -1, 1 and is not. A value of 0 counts as inside, so a point
        // on a shared edge would belong to both pieces.
        auto inside = [](const std::array<Vec2, 3>& t, Vec2 q) {
            auto side = [](Vec2 a, Vec2 b, Vec2 c) {
                return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
            };
            const float d0 = side(t[0], t[1], q), d1 = side(t[1], t[2], q), d2 = side(t[2], t[0], q);
            return (d0 <= 0 && d1 <= 0 && d2 <= 0) || (d0 >= 0 && d1 >= 0 && d2 >= 0);
        };
        // A grid off the cut lines, inside the board's rim.
        for (float x = -0.4877f; x < 0.49f; x += 0.05f)
            for (float y = -0.4913f; y < 0.49f; y += 0.05f) {
                // The board is round: of the 20 by 20 points, those farther than 0.47 from its
                // centre are skipped.
                if (x * x + y * y > 0.47f * 0.47f) continue;
                // The names of the pieces under this point, joined by spaces. any_of adds a piece
                // once even if several of its triangles hold the point. The check below takes a
                // space to mean two pieces, so piece names must not contain one.
                std::string on;
                for (auto& [piece, tris] : fronts)
                    if (std::any_of(tris.begin(), tris.end(), [&](auto& t) { return inside(t, {x, y}); }))
                        on += (on.empty() ? "" : " ") + piece;
                EXPECT_TRUE(!on.empty() && on.find(' ') == std::string::npos)
                    << "(" << x << ", " << y << ") is on the front of: " << (on.empty() ? "no piece" : on);
            }
    }
}
} // namespace
