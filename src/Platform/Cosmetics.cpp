/*
 * Feeds all decorative draws from one fixed-seed engine, so their sequence repeats from run to
 * run, and holds two switches that start on.
 */
#include "Platform/Cosmetics.h"

#include <random>

namespace {
bool debris = true;
bool drawn = true;
std::mt19937_64& Engine() {
    static std::mt19937_64 engine{0x64656272697321ull};
    return engine;
}
} // namespace

bool Cosmetics::DebrisEnabled() {
    return debris;
}

void Cosmetics::SetDebrisEnabled(bool on) {
    debris = on;
}

bool Cosmetics::Drawn() {
    return drawn;
}

void Cosmetics::SetDrawn(bool on) {
    drawn = on;
}

float Cosmetics::Value() {
    // The top 24 bits fit a float exactly: 0 gives 0, 16777215 gives 1.
    return static_cast<float>(Engine()() >> 40) / static_cast<float>((1u << 24) - 1);
}

float Cosmetics::Range(float min, float max) {
    return min + (max - min) * Value();
}

int Cosmetics::Range(int min, int max) {
    if (max <= min) return min;
    // Widened before subtracting, as -2000000000 to 2000000000 would overflow an int.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    return static_cast<int>(min + static_cast<int64_t>(Engine()() % span));
}

Vec3 Cosmetics::InsideUnitSphere() {
    for (;;) {
        const Vec3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        // Points in the cube's corners are drawn again, so the number of draws varies.
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}
