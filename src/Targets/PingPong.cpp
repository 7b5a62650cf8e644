/*
 * Recomputes world x from the clock each frame, so an x set elsewhere is overwritten; y and z
 * persist.
 */
#include "Targets/PingPong.h"

#include "Platform/ComponentRegistry.h"
#include "Platform/Time.h"

KR_COMPONENT(PingPong);

void PingPong::Update() {
    float s = Mathf::PingPong(static_cast<float>(Time::Now()) * speed, pozicija);
    if (reverse) s = pozicija - s;
    xPos = s;
    const Vec3 p = transform()->Position();
    transform()->SetPosition({s + ofset, p.y, p.z});
}
