/*
 * Measures how deep one wall piece is along the avenue from its template alone, so that the
 * generator can plan a row before copying anything.
 */
#include "ProgressionScene/ProgRoomDescription.h"

#include "Platform/Render/Bounds.h"
#include "Platform/Render/Renderer.h"

#include <stdexcept>

float ProgRoomDescription::GetSegmentLength(bool right, int segmentID) const {
    const std::vector<WallPatternSegment>& side = right ? RightWall : LeftWall;
    if (segmentID < 0 || segmentID >= static_cast<int>(side.size()))
        throw std::logic_error("SegmentID = " + std::to_string(segmentID) + " is out of bounds for " +
                               (right ? "right" : "left") + " walls.");
    const WallPatternSegment& piece = side[static_cast<size_t>(segmentID)];
    GameObject* t = piece.SegmentTemplate.Get();
    // An empty slot still takes up its offset, leaving a gap of that depth in the wall.
    if (!t) return piece.LengthOffset;
    const Vec3 origin = t->transform().Position();
    // Renderers spanning z 2 to 5 ahead of the template's position measure 5, not 3.
    Bounds box{origin, origin};
    std::vector<Renderer*> renderers;
    t->GetComponentsInChildren<Renderer>(renderers, true);
    for (Renderer* r : renderers)
        box.Encapsulate(r->GetBounds());
    return box.Size().z + piece.LengthOffset;
}
