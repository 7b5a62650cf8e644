/*
 * Draws every value from one 64-bit Mersenne Twister through Next, which counts the draws. Results
 * repeat only for the same seed and the same order of calls, as each draw shifts the later ones.
 */
#include "Platform/Random.h"

namespace {
uint64_t seedValue = 0x6b69636b72616e67ull; // fixed unless the run asks for another
std::mt19937_64 engine{seedValue};
uint64_t draws = 0;
} // namespace

uint64_t Random::Next() {
    ++draws;
    return engine();
}

uint64_t Random::Draws() {
    return draws;
}

void Random::Seed(uint64_t seed) {
    seedValue = seed;
    engine.seed(seed);
    draws = 0;
}

uint64_t Random::CurrentSeed() {
    return seedValue;
}

float Random::Value() {
    // 24 random bits spread evenly over [0, 1].
    return static_cast<float>(Next() >> 40) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float min, float max) {
    return min + (max - min) * Value();
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // Widened first, as the full int range overflows an int. Range(2, 5) has span 3, so a draw of
    // 7 gives 2 + 1 = 3.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    return static_cast<int>(min + static_cast<int64_t>(Next() % span));
}

Vec3 Random::InsideUnitSphere() {
    for (;;) {
        // Braces fix the draw order as x, y, z.
        Vec3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

Vec3 Random::OnUnitSphere() {
    for (;;) {
        Vec3 p = InsideUnitSphere();
        float len = glm::length(p);
        // Too near the centre, the division would be inexact or by zero.
        if (len > 1e-3f) return p / len;
    }
}

Vec2 Random::InsideUnitCircle() {
    for (;;) {
        Vec2 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}
