#pragma once
// The heads-up display's star row: one fill amount for the whole row, spread over its stars in
// order, so with three stars a row fill of 0.5 reads full, half, empty. The scoring system sets the
// row's fill during play.
#include "GameUI/StarController.h"
#include "Platform/Component.h"
#include "Platform/Fields.h"

#include <vector>

class StarsRatingController : public Component {
public:
    float FillAmount = 0; // 0 to 1 for the whole row
    std::vector<Handle<StarController>> Stars;

    void Start() override;
    void Update() override;
    // Spreads FillAmount over the stars now (Update does it every frame).
    void Apply();
    float FillPerStar() const { return fillPerStar; }
    static void Fields(FieldList<StarsRatingController>& f);

private:
    float fillPerStar = 1;
};
