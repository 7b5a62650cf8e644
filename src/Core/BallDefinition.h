#pragma once
// One ball type as the scene describes it; its place in the manager's list is its type id.
#include "Core/BallEffect.h"
#include "Platform/Fields.h"
#include "Platform/GameObject.h"

#include <string>

struct BallDefinition {
    std::string Name;
    std::string Description;
    int ID = 0;
    std::string Icon; // sprite name on the ball switcher buttons
    Handle<GameObject> Model;
    BallEffect Effect = BallEffect::Regular;
    int Price = 0; // Dukats per purchase
    Color TrailColor;

    static void Fields(FieldList<BallDefinition>& f) {
        f.Add("Name", &BallDefinition::Name)
            .Add("Description", &BallDefinition::Description)
            .Add("ID", &BallDefinition::ID)
            .Add("Icon", &BallDefinition::Icon)
            .Add("Model", &BallDefinition::Model)
            .Enum("Effect", &BallDefinition::Effect, {"Regular", "Exploding", "Electrical"})
            .Add("Price", &BallDefinition::Price)
            .Add("TrailColor", &BallDefinition::TrailColor);
    }
};
