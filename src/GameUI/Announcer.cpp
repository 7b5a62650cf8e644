#include "GameUI/Announcer.h"

#include "GameUI/GameOverPopup.h"
#include "GameUI/StageEndPanel.h"
#include "GameUI/SurvivalStageEndPanel.h"
#include "Platform/ComponentRegistry.h"
#include "Platform/Engine.h"
#include "Platform/Log.h"
#include "Platform/Render/Display.h"
#include "Platform/Scene.h"
#include "Platform/Time.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/RectTransform.h"

#include <algorithm>
#include <stdexcept>

KR_COMPONENT(Announcer);

namespace {
Handle<Announcer> instance;
}

void Announcer::Fields(FieldList<Announcer>& f) {
    f.Add("labels", &Announcer::labels)
        .Add("cgroups", &Announcer::cgroups)
        .Add("scaleCurve", &Announcer::scaleCurve)
        .Add("stockAnnouncements", &Announcer::stockAnnouncements)
        .Add("announcerSource", &Announcer::announcerSource)
        .Add("showTexts", &Announcer::showTexts)
        .Add("playSounds", &Announcer::playSounds)
        .Add("overPopupTop", &Announcer::overPopupTop)
        .Add("endPanelMargin", &Announcer::endPanelMargin)
        .Add("aboveEndPanelMinFontSize", &Announcer::aboveEndPanelMinFontSize);
}

// ---- registry and static operations ----

void Announcer::Awake() {
    instance.Reset(this); // the newest announcer takes over
    CheckInit();
}

void Announcer::OnDestroy() {
    // An announcer that has already been replaced must not unregister its successor.
    if (instance.Raw() == this) instance.Reset();
}

// Searches the active scene when none is registered, so a call made before Awake still works;
// CheckInit then makes sure the table exists before the caller uses it.
Announcer* Announcer::Instance() {
    if (!instance) {
        Engine* engine = Engine::CurrentOrNull();
        if (!engine) return nullptr;
        instance.Reset(engine->ActiveScene().FindFirst<Announcer>());
    }
    Announcer* a = instance.Get();
    if (a) a->CheckInit();
    return a;
}

void Announcer::CheckInit() {
    if (initDone) return;
    // Room made once, at scene load, for the usual queue and caption lengths.
    constexpr size_t Slots = 8, TextRoom = 48;
    if (ring.size() < Slots) ring.resize(Slots);
    auto makeRoom = [](Announcement& a) {
        a.Name.reserve(TextRoom);
        a.Caption.reserve(TextRoom);
    };
    for (Announcement& a : ring)
        makeRoom(a);
    makeRoom(incoming);
    makeRoom(current);
    predefined.clear();
    for (const Announcement& a : stockAnnouncements)
        if (!predefined.emplace(a.Name, a).second)
            throw std::runtime_error("Announcer on '" + gameObject()->Path() +
                                     "': two predefined announcements are named '" + a.Name + "'");
    if (labels.size() != 2 || cgroups.size() != 2)
        Log::Error("Announcer on '{}' needs two labels and two canvas groups, has {} and {}",
                   gameObject()->Path(), labels.size(), cgroups.size());
    initDone = true;
}

// The next free slot of the ring; a full ring grows (rarely: it holds a burst of announcements).
Announcement& Announcer::Enqueue() {
    if (queued == ring.size()) {
        std::rotate(ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(head), ring.end());
        head = 0;
        ring.resize(std::max<size_t>(1, 2 * ring.size()));
    }
    Announcement& slot = ring[(head + queued) % ring.size()];
    ++queued;
    return slot;
}

void Announcer::Display(std::string_view text, const Color& color, AudioClipRef sound, float length) {
    Announcer* a = Instance();
    if (!a) return;
    Announcement& entry = a->Enqueue();
    entry.Name.clear();
    entry.Caption.assign(text);
    entry.Color = color;
    entry.Sound = std::move(sound);
    entry.Length = length;
    Log::Info("DISPLAY: {}", text);
}

void Announcer::DisplayStock(std::string_view name) {
    Announcer* a = Instance();
    if (!a) return;
    auto it = a->predefined.find(name);
    if (it == a->predefined.end()) {
        Log::Error("No such predefined announcement: '{}'", name);
        return;
    }
    a->Enqueue() = it->second; // copied into the slot's own strings
}

AudioClipRef Announcer::GetSoundFor(std::string_view name) {
    Announcer* a = Instance();
    if (!a) return nullptr;
    auto it = a->predefined.find(name);
    return it == a->predefined.end() ? nullptr : it->second.Sound;
}

void Announcer::HideCurrent() {
    // Touches only the shown announcement; the incoming one and the queue go on. A fade already
    // under way simply continues.
    if (Announcer* a = Instance()) a->timeout = 0;
}

void Announcer::DropAll() {
    Announcer* a = Instance();
    if (!a) return;
    for (; a->queued > 0; --a->queued) {
        a->ring[a->head].Sound.reset(); // a free slot holds no clip
        a->head = (a->head + 1) % a->ring.size();
    }
    a->CutShown();
}

void Announcer::CutShown() {
    if (hasIncoming) { // cut off as it pops in
        hasIncoming = false;
        if (Text* l = Label(0)) l->SetEnabled(false);
    }
    if (hasCurrent && (timeout > 0 || fadeOut > 0.25f)) {
        timeout = 0;
        fadeOut = 0.25f; // gone in an eighth of a second
    }
}

// TakeNext reads the flags, so a change applies from the next announcement taken, not to one
// already on screen.
void Announcer::SetFlags(bool show, bool play) {
    if (Announcer* a = Instance()) {
        a->showTexts = show;
        a->playSounds = play;
    }
}

// ---- the frame ----

Text* Announcer::Label(int i) const {
    // A missing or destroyed label gives null and callers skip it, so the timing runs on even in
    // an incomplete scene.
    return i < static_cast<int>(labels.size()) ? labels[i].Get() : nullptr;
}
CanvasGroup* Announcer::Group(int i) const {
    return i < static_cast<int>(cgroups.size()) ? cgroups[i].Get() : nullptr;
}

void Announcer::Update() {
    const float dt = Time::DeltaTime();
    // 1. over a stage-end panel: above it where the caption fits, else nothing shows until it closes
    const std::string& shown = hasIncoming  ? incoming.Caption
                               : hasCurrent ? current.Caption
                               : queued > 0 ? ring[head].Caption
                                            : incoming.Caption;
    const EndPanelRoom room = PlaceAboveEndPanel(shown);
    const bool hold = room.PanelUp && !room.Fits;
    if (hold) CutShown();
    // 2. waiting ones are heard when they come (a win's cheer belongs to the win), and wait no
    //    longer than they would have stood: when the panel closes, only what is still news shows
    if (hold) Wait(dt);
    // 3. the queue and the shown one
    if (!hold) DropWaitedOut();
    if (hasIncoming)
        PopIn(dt);
    else if (queued > 0 && !hold)
        TakeNext();
    if (hasCurrent) ShowCurrent(dt);
}

void Announcer::Wait(float dt) {
    for (size_t i = 0; i < queued; ++i) {
        Announcement& a = ring[(head + i) % ring.size()];
        if (a.Sound && playSounds && announcerSource) announcerSource->PlayOneShot(a.Sound);
        a.Sound.reset();
        a.Length -= dt;
        if (a.Length <= 0) a.Length = -1; // waited out: dropped when its turn comes
    }
    DropWaitedOut();
}

void Announcer::DropWaitedOut() {
    while (queued > 0 && ring[head].Length < 0) {
        head = (head + 1) % ring.size();
        --queued;
    }
}

// Label 0 grows in; once there, the announcement moves to the steady label.
void Announcer::PopIn(float dt) {
    incomingPhase += 2 * dt;
    if (CanvasGroup* g = Group(0)) g->Alpha = std::min(1.0f, 3 * incomingPhase);
    if (Text* l = Label(0)) {
        const float s = scaleCurve.Evaluate(std::min(incomingPhase, 1.0f));
        l->transform()->SetLocalScale({s, s, s});
    }
    if (incomingPhase < 1) return;

    std::swap(current, incoming); // the strings change hands, and no text is copied
    hasCurrent = true;
    hasIncoming = false;
    timeout = current.Length;
    fadeOut = 0;
    if (Text* l = Label(0)) l->SetEnabled(false);
    PlaceSteady(false);
    if (Text* l = Label(1)) {
        l->SetText(current.Caption);
        l->Color = current.Color;
        l->SetEnabled(true);
    }
    if (CanvasGroup* g = Group(1)) g->Alpha = 1;
}

void Announcer::TakeNext() {
    // The shown one gives way: it starts fading while the new one pops in.
    if (hasCurrent && timeout > 0) {
        timeout = 0;
        fadeOut = 1;
    }
    // The fading one steps below and shrinks, so the two texts do not print over each other; above
    // an end panel, where below is the panel, it goes at once.
    if (hasCurrent && aboveEndPanel) {
        if (Text* l = Label(1)) l->SetEnabled(false);
        hasCurrent = false;
        current.Sound.reset();
    } else if (hasCurrent) {
        PlaceSteady(true);
    }
    PlaceForPopups();
    std::swap(incoming, ring[head]);
    ring[head].Sound.reset(); // a free slot holds no clip
    head = (head + 1) % ring.size();
    --queued;
    hasIncoming = true;
    // With texts off the pop-in label is left alone; the old phase (normally past 1) lets the
    // announcement reach the steady label on the next frame.
    if (showTexts) {
        incomingPhase = 0;
        if (Text* l = Label(0)) {
            l->SetText(incoming.Caption);
            l->Color = incoming.Color;
            l->transform()->SetLocalScale({0, 0, 0});
            l->SetEnabled(true);
        }
        if (CanvasGroup* g = Group(0)) g->Alpha = 0;
    }
    if (incoming.Sound && playSounds && announcerSource) announcerSource->PlayOneShot(incoming.Sound);
}

void Announcer::PlaceForPopups() {
    auto* rect = GetComponent<RectTransform>();
    if (!rect) return;
    // The height of what the rectangle hangs in: its parent's rectangle, else the whole canvas.
    float parentHeight = 0;
    const Transform* parent = transform()->Parent();
    if (const auto* parentRect = parent ? parent->Owner()->GetComponent<RectTransform>() : nullptr)
        parentHeight = parentRect->Size().y;
    else if (const Canvas* canvas = GetComponentInParent<Canvas>(); canvas && canvas->ScaleFactor() > 0)
        parentHeight = static_cast<float>(Display::Height()) / canvas->ScaleFactor();
    if (parentHeight <= 0) return;
    if (!homeKnown) {
        home = rect->AnchoredPosition;
        homeKnown = true;
    }
    if (aboveEndPanel) return; // placed by PlaceAboveEndPanel
    const GameOverPopup* popup = GetScene()->FindFirst<GameOverPopup>();
    const bool overPopup = popup && popup->Panel() && popup->Panel()->IsVisible();
    rect->AnchoredPosition = home;
    if (!overPopup) return;
    // The rectangle hangs from its parent's top edge (anchors and pivot at the top); it only ever
    // moves down.
    rect->AnchoredPosition.y = std::min(home.y, overPopupTop - parentHeight * 0.5f);
}

const RectTransform* Announcer::ShownEndPanel() {
    if (!panelsLooked) { // the panels live in the scene from its load
        panelsLooked = true;
        Scene& scene = *GetScene();
        if (const StageEndPanel* p = scene.FindFirst<StageEndPanel>()) endPanels[0].Reset(p->Panel());
        if (const SurvivalStageEndPanel* p = scene.FindFirst<SurvivalStageEndPanel>())
            endPanels[1].Reset(p->Panel());
    }
    for (const Handle<DynamicUI>& p : endPanels)
        if (p && p->IsVisible()) return p->GetComponent<RectTransform>();
    return nullptr;
}

Announcer::EndPanelRoom Announcer::PlaceAboveEndPanel(const std::string& caption) {
    auto* rect = GetComponent<RectTransform>();
    const RectTransform* panel = ShownEndPanel();
    const Canvas* canvas = GetComponentInParent<Canvas>();
    const float scale = canvas ? canvas->ScaleFactor() : 0;
    if (rect && !homeKnown) {
        home = rect->AnchoredPosition;
        homeKnown = true;
    }
    if (rect && !aboveEndPanel) homeSize = rect->SizeDelta;
    auto goHome = [&] {
        if (!aboveEndPanel) return;
        aboveEndPanel = false;
        rect->AnchoredPosition = home;
        rect->SizeDelta = homeSize;
        for (int i = 0; i < 2; ++i)
            if (Text* l = Label(i)) l->MinFontSize = labelMinFontSize[i];
    };
    if (!panel || !rect || scale <= 0) {
        if (rect) goHome();
        return {panel != nullptr, false};
    }
    // In pixels: the announcement's top at home and the panel's top edge; the room between, in
    // canvas units, as wide as the panel.
    const Transform* parent = transform()->Parent();
    const auto* parentRect = parent ? parent->Owner()->GetComponent<RectTransform>() : nullptr;
    const ScreenRect area = parentRect ? parentRect->GetScreenRect()
                                       : ScreenRect{0, 0, static_cast<float>(Display::Width()),
                                                    static_cast<float>(Display::Height())};
    const float homeTop = area.Y + area.Height + home.y * scale; // hung from the parent's top edge
    const ScreenRect box = panel->GetScreenRect();
    const float height = (homeTop - (box.Y + box.Height)) / scale - endPanelMargin;
    const float width = box.Width / scale;
    // Whether the caption fits at the smallest size: a bold letter is about 0.7 of the size wide,
    // lines break at words.
    const float size = aboveEndPanelMinFontSize;
    const Text* label = Label(1);
    const float spacing = label ? label->LineSpacing : 1.0f;
    int lines = 0;
    float line = 0;
    const float letter = 0.7f * size;
    for (size_t i = 0; i <= caption.size(); ++i) {
        const size_t end = std::min(caption.find_first_of(" \n", i), caption.size());
        const float word = static_cast<float>(end - i) * letter;
        if (line > 0 && line + letter + word > width) {
            ++lines;
            line = 0;
        }
        line += (line > 0 ? letter : 0) + word;
        if (end < caption.size() && caption[end] == '\n') {
            ++lines;
            line = 0;
        }
        i = end;
    }
    ++lines;
    const bool fits = height >= size * (1 + (lines - 1) * spacing);
    if (!fits) {
        goHome();
        return {true, false};
    }
    if (!aboveEndPanel)
        for (int i = 0; i < 2; ++i)
            if (Text* l = Label(i)) {
                labelMinFontSize[i] = l->MinFontSize;
                l->MinFontSize = size;
            }
    aboveEndPanel = true;
    rect->AnchoredPosition = home;
    const float parentWidth = area.Width / scale;
    rect->SizeDelta = {width - parentWidth, height};
    return {true, true};
}

void Announcer::PlaceSteady(bool aside) {
    Text* l = Label(1);
    RectTransform* r = l ? l->GetComponent<RectTransform>() : nullptr;
    if (!r) return;
    // Home is read once, before the first move, so repeated steps aside do not add up. A label 100
    // high goes 65 below home.
    if (!steadyHomeKnown) {
        steadyHome = r->AnchoredPosition;
        steadyHomeKnown = true;
    }
    r->AnchoredPosition = aside ? steadyHome + Vec2{0, -0.65f * r->Size().y} : steadyHome;
    const float s = aside ? 0.6f : 1.0f;
    l->transform()->SetLocalScale({s, s, s});
}

void Announcer::ShowCurrent(float dt) {
    if (timeout > 0) {
        if (CanvasGroup* g = Group(1)) g->Alpha = 1;
        timeout -= dt;
        if (timeout <= 0) fadeOut = 1;
        return;
    }
    // HideCurrent leaves fadeOut at 0, so the announcement goes on the next frame without fading.
    fadeOut -= 2 * dt;
    if (CanvasGroup* g = Group(1)) g->Alpha = Mathf::Clamp01(fadeOut);
    if (fadeOut <= 0) {
        if (Text* l = Label(1)) l->SetEnabled(false);
        hasCurrent = false;
        current.Sound.reset();
    }
}
