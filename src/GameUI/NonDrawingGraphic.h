#pragma once
// A screen graphic that draws nothing but catches touches: the touch blocker of the clapperboard
// and the game menu, and the hidden buttons of the menu.
#include "Platform/UI/Graphic.h"

class NonDrawingGraphic : public Graphic {
public:
    static void Fields(FieldList<NonDrawingGraphic>& f) { BaseFields(f); }
};
