#pragma once
// The 32 object layers by name. The built-in names can be extended by data/layers.json
// ({"Targets": 8, ...}).
#include <string>
#include <string_view>

class Layers {
public:
    static int NameToLayer(std::string_view name); // -1 if unknown
    static std::string LayerToName(int layer);     // "" if unnamed
    static int Mask(std::initializer_list<std::string_view> names);
    static void Define(std::string_view name, int layer);
    static void LoadFromDataDir(); // reads data/layers.json if present
};
