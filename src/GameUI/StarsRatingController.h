#pragma once
// The heads-up display's star row: one fill amount for the whole row, spread over its stars in
// order, so with three stars a row fill of 0.5 reads full, half, empty. The scoring system sets the
// row's fill during play. Each star that fills up rings its own note (higher for each star); a row
// set back (a new stage, a restart) empties silently.
#include "GameUI/StarController.h"
#include "Platform/Audio/AudioSource.h"
#include "Platform/Component.h"
#include "Platform/Fields.h"

#include <vector>

class StarsRatingController : public Component {
public:
    float FillAmount = 0; // 0 to 1 for the whole row
    std::vector<Handle<StarController>> Stars;
    Handle<AudioSource> fillAudio;       // optional: plays the notes
    std::vector<AudioClipRef> fillNotes; // one a star, left to right; the last serves any star past it

    void Start() override;
    void Update() override;
    // Spreads FillAmount over the stars now (Update does it every frame).
    void Apply();
    float FillPerStar() const { return fillPerStar; }
    // Stars full at this fill (a hair short of a whole star is not yet full).
    int FullStars(float fill) const;
    static void Fields(FieldList<StarsRatingController>& f);

private:
    void RingNewStars();

    float fillPerStar = 1;
    int fullShown = 0; // stars full when the notes last looked
};
