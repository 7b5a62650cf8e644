/*
 * Combines canvas groups into one opacity and two flags: Enter adds a group on the way down, Of
 * gathers them upwards.
 */
#include "Platform/UI/UIState.h"

#include "Platform/GameObject.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/CanvasGroup.h"

void UIState::Enter(const CanvasGroup& g) {
    if (!g.Enabled()) return;
    // The reset comes first, so this group's own values still count.
    if (g.IgnoreParentGroups) *this = UIState{};
    Alpha *= g.Alpha;
    BlocksTouches = BlocksTouches && g.BlocksTouches;
    Interactable = Interactable && g.Interactable;
}

UIState UIState::Of(const GameObject& object) {
    // Upwards the product and the "and"s come out the same; a group that ignores its parents ends it.
    UIState s;
    for (const Transform* t = &object.transform(); t; t = t->Parent()) {
        const GameObject* o = t->Owner();
        if (const CanvasGroup* g = o->GetComponent<CanvasGroup>(); g && g->Enabled()) {
            s.Alpha *= g->Alpha;
            s.BlocksTouches = s.BlocksTouches && g->BlocksTouches;
            s.Interactable = s.Interactable && g->Interactable;
            if (g->IgnoreParentGroups) break;
        }
        // Tested after the group, so a group on the canvas object is included.
        if (o->GetComponent<Canvas>()) break;
    }
    return s;
}
