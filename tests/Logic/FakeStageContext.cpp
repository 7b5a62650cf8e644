/*
 * Plays the game's side of a stage script in memory. A target lives from SpawnTarget until Hit or
 * Hide, and the listener passed at spawn hears about both ends. Camera, transition, tutorial and
 * message requests are recorded only once accepted, while HideTarget and HideAll are recorded even
 * when nothing is showing.
 */
#include "FakeStageContext.h"

void FakeSpawner::SpawnTarget(ITargetListener* who, int dukatWorth, float timeout, bool showOff, bool bonus,
                              float timeBonus, std::optional<EffectId> effect) {
    if (target) return; // one target per spawner
    requests.push_back({dukatWorth, timeout, showOff, bonus, timeBonus, effect});
    target = std::make_unique<FakeTarget>(bonus);
    listener = who;
    // The target and listener are stored before this call, so a listener that hits or hides the
    // target from inside the callback finds the spawner in its finished state.
    if (listener) listener->NotifyTargetShown(*target);
}

bool FakeSpawner::HideTarget(float animationStart) {
    hideCalls.push_back(animationStart);
    if (!target) return false;
    Hide(); // the fake's hide animation is instant
    return true;
}

void FakeSpawner::Hit() {
    if (!target) return;
    // Moving the target out first makes Showing() false during the callback, so a listener may
    // spawn a new target here without being turned away. The old one lives until this method
    // returns.
    auto gone = std::move(target);
    if (listener) listener->NotifyTargetHit(*gone);
}

void FakeSpawner::Hide() {
    if (!target) return;
    auto gone = std::move(target);
    if (listener) listener->NotifyTargetHidden(*gone);
}

ITargetSpawner* FakeStageContext::GetSpawner(std::string_view tag) {
    const auto found = spawners.find(tag);
    return found == spawners.end() ? nullptr : &found->second;
}

FakeSpawner& FakeStageContext::AddSpawner(const std::string& tag) {
    // A repeated tag returns the existing spawner with its records and target intact.
    return spawners[tag];
}

void FakeStageContext::HideAll(float cooldown) {
    hideAllCalls.push_back(cooldown);
    // Goes through Hide, so hideCalls stays untouched. Targets from SpawnAutomatic are not
    // reached.
    for (auto& [tag, spawner] : spawners)
        spawner.Hide();
}

void FakeStageContext::StartEndlessSpawning(ITargetListener* listener, float dukatChance, int dukatMin,
                                            int dukatMax, float timeChance) {
    endlessListener = listener;
    spawning = Spawning{dukatChance, dukatMin, dukatMax, timeChance};
}

void FakeStageContext::SpawnAutomatic(bool bonus) {
    automaticTargets.push_back(std::make_unique<FakeTarget>(bonus));
    if (endlessListener) endlessListener->NotifyTargetShown(*automaticTargets.back());
}

void FakeStageContext::StartEffect(EffectId effect, bool indefinite) {
    currentEffect = effect;
    currentIndefinite = indefinite;
}

bool FakeStageContext::MoveCameraTo(std::string_view objectName, float time) {
    if (!cameraObjects.contains(std::string(objectName))) return false;
    cameraMoves.push_back({std::string(objectName), time});
    return true;
}

IStageContext::TransitionResult FakeStageContext::TransitionObject(std::string_view objectName,
                                                                   std::string_view state, float time) {
    const auto found = roomObjects.find(std::string(objectName));
    if (found == roomObjects.end()) return TransitionResult::NoObject;
    // The order of the checks decides the answer: object, then slider, then state.
    if (!found->second) return TransitionResult::NoSlider;
    if (!found->second->states.contains(std::string(state))) return TransitionResult::NoState;
    transitions.push_back({std::string(objectName), std::string(state), time});
    return TransitionResult::Started;
}

bool FakeStageContext::StartControlsTutorial(std::string_view spawnerTag) {
    if (!GetSpawner(spawnerTag)) return false;
    tutorials.emplace_back(spawnerTag);
    return true;
}

bool FakeStageContext::ShowMessage(std::string_view text) {
    if (!hasMessagePanel) return false;
    messages.emplace_back(text);
    messageVisible = true;
    return true;
}

void FakeStageContext::Announce(std::string_view text, const std::array<float, 4>& color, float length) {
    announcements.push_back({std::string(text), color, length});
}
