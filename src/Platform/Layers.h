#pragma once
// The 32 object layers by name, and which layers pass through each other. The built-in names can be
// extended by data/layers.json ({"Targets": 8, ...}); its "collisions" member limits what a layer
// touches ({"Debris": ["Default", "Debris"]}: debris touches only those two layers). Every physics
// world starts from these rules; Physics::IgnoreLayerCollision changes one world at run time.
#include <cstdint>
#include <string>
#include <string_view>

class Layers {
public:
    static int NameToLayer(std::string_view name); // -1 if unknown
    static std::string LayerToName(int layer);     // "" if unnamed
    static int Mask(std::initializer_list<std::string_view> names);
    static void Define(std::string_view name, int layer);
    // Layer `layer` touches only the layers in `mask` (both ways).
    static void LimitCollisions(int layer, uint32_t mask);
    // Bit b of the result: layer `layer` passes through layer b in a new world.
    static uint32_t IgnoredBy(int layer);
    static void LoadFromDataDir(); // reads data/layers.json if present
};
