#pragma once
// The survival entrance at the end of the progression map: shows the high score, stays locked until
// the campaign is completed, and on a tap opens the survival scene behind the clapperboard.
#include "Platform/Audio/AudioSource.h"
#include "Platform/Fields.h"
#include "Platform/Render/Renderer.h"
#include "Platform/Render/TextMesh.h"
#include "Shooting/ClickableBehaviour.h"

#include <string>

class InfiniteRoom : public ClickableBehaviour {
public:
    // --- configuration ---
    std::string infiniteScene;
    Handle<TextMesh> highScoreText;
    Handle<Renderer> lockIcon;
    Handle<AudioSource> clickSound;
    bool locked = true;

    static void Fields(FieldList<InfiniteRoom>& f) {
        f.Add("infiniteScene", &InfiniteRoom::infiniteScene)
            .Add("highScoreText", &InfiniteRoom::highScoreText)
            .Add("lockIcon", &InfiniteRoom::lockIcon)
            .Add("clickSound", &InfiniteRoom::clickSound);
    }

    void Awake() override;
    void OnClick() override;
};
