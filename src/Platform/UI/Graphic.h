#pragma once
// Base of what a screen UI element shows. A plain Graphic draws nothing but can still catch touches
// (a touch blocker); Image and Text draw.
#include "Platform/Component.h"
#include "Platform/Fields.h"
#include "Platform/Math.h"
#include "Platform/UI/RectTransform.h"

class Graphic : public Component {
public:
    ::Color Color = ::Color::White();
    bool RaycastTarget = true; // catches touches (when the groups above let it)

    RectTransform* Rect() const { return GetComponent<RectTransform>(); }
    // Colour alpha times the group opacity above.
    float DrawAlpha() const;

    static void Fields(FieldList<Graphic>& f) { BaseFields(f); }

protected:
    template <class T> static void BaseFields(FieldList<T>& f) {
        f.Add("Color", &Graphic::Color).Add("RaycastTarget", &Graphic::RaycastTarget);
    }
};
