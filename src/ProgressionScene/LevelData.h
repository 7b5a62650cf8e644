#pragma once
// A campaign stage as the progression knows it: its stored stars (-1 never completed) and whether it
// is a bonus level. The progression issue fills these from the stage scripts and the store.
#include <string>

struct LevelData {
    std::string Key;
    int Stars = -1;
    bool IsBonus = false;
    bool HasStars() const { return Stars >= 0; }
};
