#pragma once
// Objects that only decorate (the pieces of a broken target) and cannot change the game: whether a
// run makes them at all, and a random source of their own, so that making them or not leaves the
// game's random draws, and with them the whole run, as they were.
#include "Platform/Math.h"

#include <cstdint>

class Cosmetics {
public:
    // The layer of every decorative body (broken targets' pieces, confetti): "Debris" in
    // data/layers.json, which touches only the room's scenery and other debris, never balls or targets.
    static constexpr int DebrisLayer = 10;
    static constexpr int DebrisLayerMask = 1 << DebrisLayer;

    // Off in headless runs that do not ask for debris: no piece pool is built and no piece released.
    static bool DebrisEnabled();
    static void SetDebrisEnabled(bool on);
    // Off in headless runs, where nothing is drawn: what only changes the picture is not worked out
    // (the kicker's figure is not posed, though its clips keep time and announce their events;
    // particles are not emitted).
    static bool Drawn();
    static void SetDrawn(bool on);

    // The same draws as Random's, from a stream the game never reads.
    static float Value(); // [0, 1]
    static float Range(float min, float max);
    static int Range(int min, int max); // [min, max); max <= min gives min
    static Vec3 InsideUnitSphere();
};
