#include "Platform/Render/Shadows.h"

#include <algorithm>

namespace {
float distance = 40.0f;
ShadowResolution resolution = ShadowResolution::Medium;
} // namespace

float Shadows::Distance() {
    return distance;
}
void Shadows::SetDistance(float d) {
    distance = std::max(0.0f, d);
}
ShadowResolution Shadows::Resolution() {
    return resolution;
}
void Shadows::SetResolution(ShadowResolution r) {
    resolution = r;
}
int Shadows::ResolutionPixels() {
    return 512 << static_cast<int>(resolution);
}
