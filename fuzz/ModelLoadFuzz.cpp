// Model files: whatever the bytes, reading them gives a model or an error message, never a crash,
// a read outside the file or a hang. A model that loads is also posed with each of its clips.
#include "Platform/Render/Model.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto m = Model::Parse(data, size, "fuzz", error);
    if (!m) {
        if (error.empty()) __builtin_trap(); // a refusal always says why
        return 0;
    }
    std::vector<JointPose> pose;
    std::vector<Mat4> skin;
    for (const ModelClip& c : m->Clips) {
        m->Sample(c, c.Length * 0.5f, pose);
        m->SkinMatrices(pose, skin);
    }
    return 0;
}
