#pragma once
// Big centre-screen words ("Carry on!", a stage title, combo callouts) with an optional sound.
// Announcements wait in a queue; each pops in on the first label (0.5 s), moves to the steady label,
// stays for its length and fades out (0.5 s). A new one cuts the shown one short: it starts fading
// while the new one pops in, stepping below it at a smaller size. Predefined announcements come from the
// scene and are reached by name. Runs on game time. The static operations do nothing when the scene has no
// announcer.
#include "GameUI/Announcement.h"
#include "GameUI/DynamicUI.h"
#include "Platform/Audio/AudioSource.h"
#include "Platform/Component.h"
#include "Platform/Fields.h"
#include "Platform/Math.h"
#include "Platform/UI/AnimationCurve.h"
#include "Platform/UI/CanvasGroup.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/Text.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class Announcer : public Component {
public:
    // --- configuration (scene) ---
    std::vector<Handle<Text>> labels;         // [0] the pop-in label, [1] the steady label
    std::vector<Handle<CanvasGroup>> cgroups; // the opacity of each label
    AnimationCurve scaleCurve = AnimationCurve::EaseInOut(0, 0, 1, 1); // pop-in scale
    std::vector<Announcement> stockAnnouncements;
    Handle<AudioSource> announcerSource;
    bool showTexts = true;
    bool playSounds = true;
    // While the game-over popup is up, an announcement starting then stands with its top this far
    // above the screen's centre, below the popup's header, instead of at its place.
    float overPopupTop = 90;
    // While a stage-end panel is up, an announcement stands between its own top and the panel's top
    // edge (less this margin), as wide as the panel, its text down to aboveEndPanelMinFontSize;
    // where its text does not fit there (a landscape screen), its sound plays as it comes and its
    // text waits until the panel closes, but no longer than its own length; one already shown
    // fades out at once. The panel's title, stars and buttons stay clear.
    float endPanelMargin = 12;
    float aboveEndPanelMinFontSize = 44;

    // --- static operations ---
    static Announcer* Instance();
    static void Display(std::string_view text, const Color& color, AudioClipRef sound, float length);
    // Unknown names log an error and queue nothing.
    static void DisplayStock(std::string_view name);
    static AudioClipRef GetSoundFor(std::string_view name);
    // Ends the shown announcement at once, without fading.
    static void HideCurrent();
    // What the stage said is over (the shop opens): the shown one fades at once, the one popping in
    // and the waiting ones are dropped unheard.
    static void DropAll();
    static void SetFlags(bool showTexts, bool playSounds);

    // Builds the table of predefined announcements; throws on a name used twice.
    void CheckInit();

    // For tests and the debug view.
    const Announcement* Current() const { return hasCurrent ? &current : nullptr; }
    const Announcement* Incoming() const { return hasIncoming ? &incoming : nullptr; }
    size_t QueueLength() const { return queued; }

    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    static void Fields(FieldList<Announcer>& f);

private:
    Text* Label(int i) const;
    CanvasGroup* Group(int i) const;
    void PopIn(float dt);
    void Wait(float dt); // the queue while a stage-end panel holds it
    void DropWaitedOut();
    void CutShown(); // the one popping in goes at once, the shown one fades in an eighth of a second
    void TakeNext();
    void PlaceForPopups(); // at home, or below a shown popup's header
    // Whether a stage-end panel is up, and if so whether the caption fits above it (and there it
    // goes); the labels back at home and their own sizes otherwise.
    struct EndPanelRoom {
        bool PanelUp = false;
        bool Fits = false;
    };
    EndPanelRoom PlaceAboveEndPanel(const std::string& caption);
    const RectTransform* ShownEndPanel();
    void ShowCurrent(float dt);
    void PlaceSteady(bool aside); // the steady label at home, or aside while a cut one fades
    Announcement& Enqueue();

    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, Announcement, NameHash, std::equal_to<>> predefined;
    // The waiting announcements in a ring of slots whose strings are kept: an announcement is copied
    // into a slot and swapped on to the incoming and current ones, so showing one allocates nothing.
    std::vector<Announcement> ring;
    size_t head = 0, queued = 0;
    Announcement incoming, current;
    bool hasIncoming = false, hasCurrent = false;
    float incomingPhase = 0;
    float timeout = 0;
    float fadeOut = 0;
    bool initDone = false;
    Vec2 steadyHome{0, 0};
    bool steadyHomeKnown = false;
    Vec2 home{0, 0}, homeSize{0, 0};
    bool homeKnown = false;
    float labelMinFontSize[2] = {0, 0}; // the labels' own, kept while they stand above a panel
    bool aboveEndPanel = false;
    bool panelsLooked = false;
    Handle<DynamicUI> endPanels[2]; // the panels of the scene's StageEndPanel and SurvivalStageEndPanel
};
