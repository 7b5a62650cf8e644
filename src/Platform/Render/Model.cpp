/*
 * Loads models by name into a process-wide cache and turns animation clips into matrices for
 * skinning. Load hands out shared const models, so renderers showing the same file use one object.
 * For animation, Sample writes local joint poses, JointMatrices chains them down the hierarchy,
 * and SkinMatrices adds the inverse bind. That chain depends on parents being stored before their
 * children.
 */
#include "Platform/Render/Model.h"

#include "Platform/Assets.h"
#include "Platform/Fields.h"

#include <glm/gtc/matrix_transform.hpp>

#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

const ModelClip* Model::FindClip(std::string_view name) const {
    for (const ModelClip& c : Clips)
        if (c.Name == name) return &c;
    return nullptr;
}

int Model::FindJoint(std::string_view name) const {
    for (size_t i = 0; i < Joints.size(); ++i)
        if (Joints[i].Name == name) return static_cast<int>(i);
    return -1;
}

int Model::FindMaterial(std::string_view name) const {
    for (size_t i = 0; i < Materials.size(); ++i)
        if (Materials[i].Name == name) return static_cast<int>(i);
    return -1;
}

void Model::RestPose(std::vector<JointPose>& pose) const {
    pose.resize(Joints.size());
    for (size_t i = 0; i < Joints.size(); ++i)
        pose[i] = {Joints[i].Position, Joints[i].Rotation, Joints[i].Scale};
}

namespace {
// The key pair around t and how far between them t lies.
void Bracket(const std::vector<float>& times, float t, size_t& a, size_t& b, float& f) {
    // Before the first key, or with fewer than two keys, the first key holds. Empty times also
    // give index 0, so the caller has to skip such channels.
    if (times.size() < 2 || t <= times.front()) {
        a = b = 0;
        f = 0;
        return;
    }
    if (t >= times.back()) {
        a = b = times.size() - 1;
        f = 0;
        return;
    }
    // Here t lies strictly inside the range, so b is at least 1 and a is valid. With keys 0, 0.5
    // and 1 and t = 0.6, b = 2, a = 1 and f = 0.1 / 0.5 = 0.2.
    b = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin());
    a = b - 1;
    float span = times[b] - times[a];
    f = span > 0 ? (t - times[a]) / span : 0.0f;
}
} // namespace

void Model::Sample(const ModelClip& clip, float t, std::vector<JointPose>& pose) const {
    // A pose of the right size is kept, so joints the clip does not move hold their earlier
    // values. Call RestPose first to start from rest.
    if (pose.size() != Joints.size()) RestPose(pose);
    for (const ModelClip::Channel& ch : clip.Channels) {
        if (ch.Joint < 0 || static_cast<size_t>(ch.Joint) >= pose.size() || ch.Times.empty()) continue;
        size_t a, b;
        float f;
        Bracket(ch.Times, t, a, b, f);
        const Vec4& va = ch.Values[a];
        const Vec4& vb = ch.Values[b];
        JointPose& p = pose[static_cast<size_t>(ch.Joint)];
        switch (ch.Target) {
        case ModelClip::Path::Translation:
            p.Position = glm::mix(Vec3(va), Vec3(vb), f);
            break;
        case ModelClip::Path::Scale:
            p.Scale = glm::mix(Vec3(va), Vec3(vb), f);
            break;
        case ModelClip::Path::Rotation: {
            // Keys are stored as x, y, z, w, while the Quat constructor takes w first.
            Quat qa(va.w, va.x, va.y, va.z), qb(vb.w, vb.x, vb.y, vb.z);
            p.Rotation = glm::normalize(glm::slerp(qa, qb, f));
            break;
        }
        }
    }
}

void Model::JointMatrices(const std::vector<JointPose>& pose, std::vector<Mat4>& world) const {
    world.resize(Joints.size());
    for (size_t i = 0; i < Joints.size(); ++i) {
        const JointPose& p = i < pose.size() ? pose[i] : JointPose{};
        Mat4 local = PoseMatrix(p.Position, p.Rotation, p.Scale);
        int parent = Joints[i].Parent;
        // Reads the parent's finished matrix, which is why parents must come earlier in Joints.
        // Without rotation or scale, a parent at (1, 0, 0) and a child at (0, 2, 0) put the child
        // at (1, 2, 0).
        world[i] = parent >= 0 ? world[static_cast<size_t>(parent)] * local : local;
    }
}

void Model::SkinMatrices(const std::vector<JointPose>& pose, std::vector<Mat4>& out) const {
    JointMatrices(pose, out);
    // A separate pass, since children need their parent's matrix without the inverse bind.
    for (size_t i = 0; i < Joints.size(); ++i)
        out[i] = out[i] * Joints[i].InverseBind;
}

namespace {
struct Cache {
    std::mutex lock;
    std::map<std::string, std::shared_ptr<const Model>, std::less<>> models;
};
Cache& TheCache() {
    static Cache c;
    return c;
}
} // namespace

std::shared_ptr<const Model> Model::Load(std::string_view name) {
    // The name must be a bare file name, so that the path stays directly inside the models folder.
    if (name.empty() || name.find("..") != std::string_view::npos ||
        name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos)
        throw SceneError("bad model name '" + std::string(name) + "'");
    const std::filesystem::path file = Assets::DataDir() / "models" / (std::string(name) + ".glb");
    // The key is the whole path, so the same name under another data folder gets its own entry.
    const std::string key = file.string();
    Cache& c = TheCache();
    {
        std::lock_guard<std::mutex> hold(c.lock);
        if (auto it = c.models.find(key); it != c.models.end()) return it->second;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) throw SceneError("missing model '" + std::string(name) + "' (" + key + ")");
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    std::shared_ptr<Model> m = Parse(bytes.data(), bytes.size(), std::string(name), error);
    // Failures are not cached; the next Load tries the file again.
    if (!m) throw SceneError("model " + key + ": " + error);
    std::lock_guard<std::mutex> hold(c.lock);
    // The lock is not held while parsing, so two threads may both parse one file. emplace keeps
    // the first result and both callers receive that one.
    return c.models.emplace(key, std::move(m)).first->second;
}

void Model::ClearCache() {
    Cache& c = TheCache();
    std::lock_guard<std::mutex> hold(c.lock);
    // Renderers keep the models they hold; a later Load reads the file again and returns a
    // different object.
    c.models.clear();
}
