#pragma once
// The one random source of the game. A seed makes a whole run reproducible.
#include "Platform/Math.h"

#include <cstdint>
#include <random>

class Random {
public:
    static void Seed(uint64_t seed);
    static uint64_t CurrentSeed();
    // [min, max] for floats.
    static float Range(float min, float max);
    // [min, max) for integers; max <= min gives min.
    static int Range(int min, int max);
    static float Value(); // [0, 1]
    static Vec3 InsideUnitSphere();
    static Vec3 OnUnitSphere();
    static Vec2 InsideUnitCircle();
    // How many numbers the game has drawn since the last seed: where the source stands, for the
    // replay's checks (two runs that drew differently part here first).
    static uint64_t Draws();

private:
    static uint64_t Next();
};
