#pragma once
// The map's counters (stars collected, Dukats), the one start of the game-analytics service per
// process, and the two debug resets of the star records.
#include "Platform/Component.h"
#include "Platform/Fields.h"
#include "Platform/UI/Text.h"

#include <functional>

class ProgressionManager : public Component {
public:
    Handle<Text> starLabel;
    Handle<Text> dukatLabel;

    static void Fields(FieldList<ProgressionManager>& f) {
        f.Add("starLabel", &ProgressionManager::starLabel).Add("dukatLabel", &ProgressionManager::dukatLabel);
    }

    static void CheckGAInit();
    static bool GAInitialized() { return gaInitialized; }
    static void ResetForTests() { gaInitialized = false; }

    // Debug buttons: every stage at three stars, or no records at all; then the map reloads.
    void OnResetWithAllStars();
    void OnResetWithNoStars();

    void Awake() override;

private:
    void ReloadMap();
    static inline bool gaInitialized = false;
    std::function<void()> reload;
};
