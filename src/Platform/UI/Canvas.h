#pragma once
// The root of a screen UI tree: its object covers the whole screen and its descendants are laid out
// inside it. Canvases draw in rising SortOrder (later-enabled ones on top among equals); inside a
// canvas, children draw after (on top of) their parents and later siblings on top of earlier ones.
#include "Platform/Component.h"
#include "Platform/Fields.h"
#include "Platform/Math.h"

#include <vector>

class Canvas : public Component {
public:
    int SortOrder = 0;
    // Zero: one canvas unit per pixel. Otherwise the canvas scales with the screen so that a layout
    // made for this resolution keeps its proportions, matching the width (0), the height (1) or
    // something in between.
    Vec2 ReferenceResolution{0, 0};
    float MatchWidthOrHeight = 1.0f;
    // With a reference resolution: never fewer canvas units across than this (0: no limit). A layout
    // made for landscape that matches the height keeps its panels on a portrait screen by scaling
    // down to fit the width there; landscape screens are not affected.
    float MinimumWidth = 0.0f;

    float ScaleFactor() const; // pixels per canvas unit
    Vec2 Size() const;         // in canvas units

    // Enabled root canvases (not nested in another canvas), in draw order.
    static void DrawOrder(std::vector<Canvas*>& out);

    void OnEnable() override;
    void OnDisable() override;
    ~Canvas() override;
    static void Fields(FieldList<Canvas>& f);
};
