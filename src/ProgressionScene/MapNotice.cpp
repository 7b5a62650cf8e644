/*
 * Shows a text at full opacity, then fades its group out: Show stamps the real time, and Update
 * works the opacity out from that stamp until it reaches zero.
 */
#include "ProgressionScene/MapNotice.h"

#include "Platform/ComponentRegistry.h"
#include "Platform/Engine.h"
#include "Platform/Log.h"
#include "Platform/Scene.h"
#include "Platform/Time.h"

#include <algorithm>

KR_COMPONENT(MapNotice);

void MapNotice::Fields(FieldList<MapNotice>& f) {
    f.Add("label", &MapNotice::label)
        .Add("group", &MapNotice::group)
        .Add("sound", &MapNotice::sound)
        .Add("holdSeconds", &MapNotice::holdSeconds)
        .Add("fadeSeconds", &MapNotice::fadeSeconds);
}

void MapNotice::Say(std::string_view text) {
    Log::Info("Map notice: {}", text);
    Engine* engine = Engine::CurrentOrNull();
    if (MapNotice* notice = engine ? engine->ActiveScene().FindFirst<MapNotice>() : nullptr)
        notice->Show(text);
}

void MapNotice::Show(std::string_view text) {
    shown = std::string(text);
    if (label) label->SetText(shown);
    if (group) group->Alpha = 1;
    if (AudioSource* s = sound.Get()) s->Play();
    since = Time::RealtimeSinceStartup();
}

void MapNotice::Update() {
    if (since < 0 || !group) return;
    // Seconds into the fade, negative while the text holds; with the defaults, 2.75 s after Show
    // gives 0.25 and an opacity of 0.5.
    const double t = Time::RealtimeSinceStartup() - since - holdSeconds;
    if (t <= 0) return;
    group->Alpha = static_cast<float>(std::max(0.0, 1 - t / std::max(0.01f, fadeSeconds)));
    // Back to idle, so Update leaves the group alone until the next Show.
    if (group->Alpha <= 0) since = -1;
}
