#pragma once
// One wall piece of a map section and how much to add to its measured depth (negative overlaps).
#include "Platform/Fields.h"
#include "Platform/GameObject.h"

struct WallPatternSegment {
    Handle<GameObject> SegmentTemplate;
    float LengthOffset = 0;

    static void Fields(FieldList<WallPatternSegment>& f) {
        f.Add("SegmentTemplate", &WallPatternSegment::SegmentTemplate)
            .Add("LengthOffset", &WallPatternSegment::LengthOffset);
    }
};
