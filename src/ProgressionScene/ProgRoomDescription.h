#pragma once
// The look of one section of the progression map: wall pieces on each side (used in turn), the gate
// at its end, and the ground's texture.
#include "Platform/Fields.h"
#include "Platform/GameObject.h"
#include "ProgressionScene/WallPatternSegment.h"

#include <string>
#include <vector>

struct ProgRoomDescription {
    std::vector<WallPatternSegment> LeftWall, RightWall;
    Handle<GameObject> GateTemplate;
    float GateLength = 8;
    std::string GroundTexture;
    Vec2 GroundUVScale{0.1f, 0.1f};

    static void Fields(FieldList<ProgRoomDescription>& f) {
        f.Add("LeftWall", &ProgRoomDescription::LeftWall)
            .Add("RightWall", &ProgRoomDescription::RightWall)
            .Add("GateTemplate", &ProgRoomDescription::GateTemplate)
            .Add("GateLength", &ProgRoomDescription::GateLength)
            .Add("GroundTexture", &ProgRoomDescription::GroundTexture)
            .Add("GroundUVScale", &ProgRoomDescription::GroundUVScale);
    }

    // Depth (z) of the piece's renderers, grown from the template's own position, plus its offset.
    // Throws std::logic_error for an index outside the side's list.
    float GetSegmentLength(bool right, int segmentID) const;
};
