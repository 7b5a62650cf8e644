#pragma once
// The survival entrance on the progression map: shows the high score, stays locked until the
// campaign is completed, and on a tap opens the survival scene.
#include "Platform/Audio/AudioSource.h"
#include "Platform/Fields.h"
#include "Platform/Render/Renderer.h"
#include "Platform/Render/TextMesh.h"
#include "Shooting/ClickableBehaviour.h"

#include <functional>
#include <string>

class InfiniteRoom : public ClickableBehaviour {
public:
    // The campaign's completion, answered by the progression data of the map scene. Until that is
    // in place the entrance cannot know and stays locked (with an error in the log).
    static inline std::function<bool()> CampaignCompleted;
    // Called with the survival scene's name once the entrance is opened; the map's scene transition
    // plugs in here. Without it the scene loads at the end of the frame.
    static inline std::function<void(const std::string&)> OpenScene;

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
