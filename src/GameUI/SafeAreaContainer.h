#pragma once
// Keeps the HUD out of a phone's notch: once at creation the panel spans the full width and the
// part of the height that the screen's safe area leaves, measured from the bottom.
#include "Platform/Component.h"
#include "Platform/Fields.h"
#include "Platform/UI/RectTransform.h"

class SafeAreaContainer : public Component {
public:
    Handle<RectTransform> rectPanel; // unset: the element on this object

    // The panel's top anchor for a safe area of w x h on a screen of W x H.
    static float TopAnchor(float safeWidth, float safeHeight, float screenWidth, float screenHeight);

    void Awake() override;
    static void Fields(FieldList<SafeAreaContainer>& f) { f.Add("rectPanel", &SafeAreaContainer::rectPanel); }
};
