#pragma once
// A model read from a glTF 2.0 file under data/models/: its meshes (one part per material), the
// materials, and for a skinned model its joints and animation clips. Read once, shared by every
// renderer that shows it; nothing in it changes after loading.
#include "Platform/Math.h"
#include "Platform/Mesh.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct ModelMaterial {
    std::string Name;
    Color BaseColor = Color::White();
    Vec3 Emissive{0, 0, 0};
    float Roughness = 1.0f; // 1 matte, 0 mirror-smooth: how sharp the sun's highlight is
    float Metallic = 0.0f;
    std::string Texture;   // a name in data/textures (the image's file name without folder and ".png")
    std::string NormalMap; // likewise; "" for none
    bool Transparent = false;
};

struct ModelPart {
    std::shared_ptr<Mesh> Geometry; // in the model's frame (a skinned part: in its bind pose)
    int MaterialIndex = -1;         // into Materials; -1 draws white
};

struct ModelJoint {
    std::string Name;
    int Parent = -1; // an earlier joint, or -1 for a root
    Vec3 Position{0, 0, 0};
    Quat Rotation{1, 0, 0, 0};
    Vec3 Scale{1, 1, 1};
    Mat4 InverseBind{1.0f};
};

// One joint's local pose.
struct JointPose {
    Vec3 Position{0, 0, 0};
    Quat Rotation{1, 0, 0, 0};
    Vec3 Scale{1, 1, 1};
};

struct ModelClip {
    enum class Path { Translation, Rotation, Scale };
    struct Channel {
        int Joint = 0;
        Path Target = Path::Rotation;
        std::vector<float> Times; // rising
        std::vector<Vec4> Values; // one per time (xyz for translation and scale, xyzw for rotation)
    };
    std::string Name;
    float Length = 0; // seconds: the last key of any channel
    std::vector<Channel> Channels;
};

class Model {
public:
    static constexpr int MaxJoints = 32; // what the skinning shader has room for

    std::string Name; // the file name without ".glb"
    std::vector<ModelMaterial> Materials;
    std::vector<ModelPart> Parts;
    std::vector<ModelJoint> Joints; // parents before children
    std::vector<ModelClip> Clips;
    std::shared_ptr<Mesh> Whole; // every part in one mesh: bounds, colliders, headless

    bool Skinned() const { return !Joints.empty(); }
    const ModelClip* FindClip(std::string_view name) const;
    int FindJoint(std::string_view name) const;    // -1 if missing
    int FindMaterial(std::string_view name) const; // -1 if missing

    // The joints' rest pose, and a clip's pose at time t (clamped to the clip) on top of it.
    void RestPose(std::vector<JointPose>& pose) const;
    void Sample(const ModelClip& clip, float t, std::vector<JointPose>& pose) const;
    // Model-space matrices of every joint for a pose, and the skinning matrices (joint × inverse
    // bind) the shader multiplies the vertices with.
    void JointMatrices(const std::vector<JointPose>& pose, std::vector<Mat4>& world) const;
    void SkinMatrices(const std::vector<JointPose>& pose, std::vector<Mat4>& out) const;

    // A binary glTF (.glb) or a glTF JSON file with its buffers embedded. Null with a message
    // when the file is not one the game can draw; never reads other files.
    static std::shared_ptr<Model> Parse(const uint8_t* data, size_t size, std::string name,
                                        std::string& error);
    // data/models/NAME.glb, read once per process and data folder. Throws SceneError naming the
    // file when it is missing or broken.
    static std::shared_ptr<const Model> Load(std::string_view name);
    static void ClearCache();
};
