/*
 * Keeps one process-wide table of 32 layer names and one table of 32 ignore masks, both changed in
 * place. Loading first fills in names from the data file, then turns its collision lists into
 * masks through the same lookups that callers use. Those masks are symmetric: if layer a ignores
 * b, bit a is also set in b's entry.
 */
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
std::array<uint32_t, 32>& Ignored() {
    static std::array<uint32_t, 32> ignored{};
    return ignored;
}
} // namespace

// Unnamed slots are skipped, so an empty name gives -1 instead of the first gap. If two layers
// share a name, the lower number wins.
int Layers::NameToLayer(std::string_view name) {
    auto& n = Names();
    for (int i = 0; i < 32; ++i)
        if (!n[i].empty() && n[i] == name) return i;
    return -1;
}

std::string Layers::LayerToName(int layer) {
    return layer >= 0 && layer < 32 ? Names()[layer] : "";
}

// Unknown names add no bit and raise no error. "Default" and "UI" give 1 | 32 = 33.
int Layers::Mask(std::initializer_list<std::string_view> names) {
    int mask = 0;
    for (auto n : names)
        if (int l = NameToLayer(n); l >= 0) mask |= 1 << l;
    return mask;
}

void Layers::Define(std::string_view name, int layer) {
    if (layer >= 0 && layer < 32) Names()[layer] = std::string(name);
}

// Rewrites the layer's whole row and its bit in every other row, so a later call for another layer
// overrides the bit the two share. With layer 8 and mask 0x101, layers 0 and 8 collide with it,
// and the other 30 get bit 8 set.
void Layers::LimitCollisions(int layer, uint32_t mask) {
    if (layer < 0 || layer >= 32) return;
    auto& ignored = Ignored();
    for (int other = 0; other < 32; ++other) {
        const bool pass = !((mask >> other) & 1u);
        const uint32_t bitOther = 1u << other, bitLayer = 1u << layer;
        ignored[layer] = pass ? ignored[layer] | bitOther : ignored[layer] & ~bitOther;
        ignored[other] = pass ? ignored[other] | bitLayer : ignored[other] & ~bitLayer;
    }
}

uint32_t Layers::IgnoredBy(int layer) {
    return layer >= 0 && layer < 32 ? Ignored()[layer] : 0;
}

void Layers::LoadFromDataDir() {
    auto path = Assets::DataDir() / "layers.json";
    auto text = Files::ReadAllText(path);
    if (!text) return;
    // With exceptions off, malformed text yields a discarded value, which the object check below
    // rejects.
    Json j = Json::parse(*text, nullptr, false);
    if (!j.is_object()) throw SceneError(path.string() + ": expected an object of layer names to numbers");
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() == "collisions") continue;
        // The range is checked as 64 bits, before narrowing to int could turn a huge number into a
        // valid layer.
        if (!it->is_number_integer() || it->get<std::int64_t>() < 0 || it->get<std::int64_t>() > 31)
            throw SceneError(path.string() + ": layer '" + it.key() + "' must be a number from 0 to 31");
        Define(it.key(), it->get<int>());
    }
    // Collisions wait until every name is defined, so a rule can use a layer wherever it stands in
    // the file.
    auto collisions = j.find("collisions");
    if (collisions == j.end()) return;
    auto layerOf = [&](const std::string& name, const std::string& where) {
        const int layer = NameToLayer(name);
        if (layer < 0) throw SceneError(path.string() + ": " + where + ": no layer named '" + name + "'");
        return layer;
    };
    if (!collisions->is_object())
        throw SceneError(path.string() +
                         ": 'collisions' must be an object of layer names to lists of layer names");
    for (auto it = collisions->begin(); it != collisions->end(); ++it) {
        const std::string where = "collisions of '" + it.key() + "'";
        const int layer = layerOf(it.key(), where);
        if (!it->is_array())
            throw SceneError(path.string() + ": " + where + " must be a list of layer names");
        uint32_t mask = 0;
        for (const Json& other : *it) {
            if (!other.is_string())
                throw SceneError(path.string() + ": " + where + " must be a list of layer names");
            mask |= 1u << layerOf(other.get<std::string>(), where);
        }
        LimitCollisions(layer, mask);
    }
}
