#include "Platform/Layers.h"

#include "Platform/Assets.h"
#include "Platform/Fields.h"
#include "Platform/Files.h"

#include <array>

namespace {
std::array<std::string, 32>& Names() {
    static std::array<std::string, 32> names = [] {
        std::array<std::string, 32> n{};
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        return n;
    }();
    return names;
}
} // namespace

int Layers::NameToLayer(std::string_view name) {
    auto& n = Names();
    for (int i = 0; i < 32; ++i)
        if (!n[i].empty() && n[i] == name) return i;
    return -1;
}

std::string Layers::LayerToName(int layer) {
    return layer >= 0 && layer < 32 ? Names()[layer] : "";
}

int Layers::Mask(std::initializer_list<std::string_view> names) {
    int mask = 0;
    for (auto n : names)
        if (int l = NameToLayer(n); l >= 0) mask |= 1 << l;
    return mask;
}

void Layers::Define(std::string_view name, int layer) {
    if (layer >= 0 && layer < 32) Names()[layer] = std::string(name);
}

void Layers::LoadFromDataDir() {
    auto path = Assets::DataDir() / "layers.json";
    auto text = Files::ReadAllText(path);
    if (!text) return;
    Json j = Json::parse(*text, nullptr, false);
    if (!j.is_object()) throw SceneError(path.string() + ": expected an object of layer names to numbers");
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (!it->is_number_integer() || it->get<int>() < 0 || it->get<int>() > 31)
            throw SceneError(path.string() + ": layer '" + it.key() + "' must be a number from 0 to 31");
        Define(it.key(), it->get<int>());
    }
}
