/*
 * Describes the effects in a compile-time table and builds one object for each row the first time
 * an object, a list or the name map is asked for. Name, text, kind and duration lookups read the
 * table directly and need no objects. CheckInit depends on that, since it asks each new effect for
 * its Kind while the build is still going on. The objects belong to one static state, and the
 * pointers handed out are borrowed from it. Nothing here locks.
 */
#include "GameEffects/GameEffectFactory.h"

#include "GameEffects/AGameEffect.h"
#include "GameEffects/DoubleScoreEffect.h"
#include "GameEffects/DukatsGaloreEffect.h"
#include "GameEffects/FastForwardEffect.h"
#include "GameEffects/HideAllEffect.h"
#include "GameEffects/InfiniteBombsEffect.h"
#include "GameEffects/InfiniteElectroEffect.h"
#include "GameEffects/LowGravityEffect.h"
#include "GameEffects/MoreTargetsEffect.h"
#include "GameEffects/RapidFireEffect.h"
#include "GameEffects/ReverseGravityEffect.h"
#include "GameEffects/SlowMotionEffect.h"
#include "GameEffects/WindEffect.h"
#include "Platform/Random.h"

#include <array>
#include <memory>

namespace {
// The views point at string literals, so the texts handed out by the lookups stay valid for the
// whole process.
struct EffectEntry {
    EffectId Id;
    std::string_view Name;
    std::string_view UIName;
    std::string_view IconName;
    EffectKind Kind;
    float Duration;
};

// In registry order; the name is what scripts write, the icon name the HUD picture's.
constexpr std::array<EffectEntry, GameEffectFactory::EffectCount> registry = {{
    {EffectId::DoubleScore, "DoubleScore", "Double Score", "double", EffectKind::Good, 10},
    {EffectId::DukatsGalore, "DukatsGalore", "Dukats Galore", "dukat", EffectKind::Good, 15},
    {EffectId::FastForward, "FastForward", "Fast Forward", "ffwd", EffectKind::Bad, 20},
    {EffectId::HideAll, "HideAll", "Hide Targets", "hide", EffectKind::Bad, 3},
    {EffectId::InfiniteBombs, "InfiniteBombs", "Infinite Bombs", "bomb", EffectKind::Good, 7},
    {EffectId::InfiniteElectro, "InfiniteElectro", "Infinite Electro", "electro", EffectKind::Good, 5},
    {EffectId::LowGravity, "LowGravity", "Moon gravity", "moon", EffectKind::Neutral, 20},
    {EffectId::MoreTargets, "MoreTargets", "More Targets", "targets", EffectKind::Good, 1},
    {EffectId::RapidFire, "RapidFire", "Rapid Fire", "rapid", EffectKind::Good, 10},
    {EffectId::ReverseGravity, "ReverseGravity", "Reverse gravity", "reverse", EffectKind::Bad, 20},
    {EffectId::SlowMotion, "SlowMotion", "Slow Motion", "slomo", EffectKind::Good, 10},
    {EffectId::Wind, "Wind", "Wind", "wind", EffectKind::Bad, 20},
}};

// Filled at compile time from the registry, which lets AllEffects return a span over static
// storage without building an effect.
constexpr std::array<EffectId, GameEffectFactory::EffectCount> allIds = [] {
    std::array<EffectId, GameEffectFactory::EffectCount> ids{};
    for (std::size_t i = 0; i < ids.size(); ++i)
        ids[i] = registry[i].Id;
    return ids;
}();

// Entry uses an id's number as the row index, so a row out of place would give one effect the
// name, kind and duration of another. FastForward, for example, has to be row 2.
constexpr bool RegistryInIdOrder() {
    for (std::size_t i = 0; i < registry.size(); ++i)
        if (static_cast<std::size_t>(registry[i].Id) != i) return false;
    return true;
}
static_assert(RegistryInIdOrder(), "an effect's id is its place in the registry");

// The index is not checked, so the id must be one that has a row.
const EffectEntry& Entry(EffectId effect) {
    return registry[static_cast<std::size_t>(effect)];
}

// The array owns the effects, while the lists and the map only point to them. std::less<> lets the
// map be searched with a string_view without making a std::string first.
struct FactoryState {
    std::array<std::unique_ptr<AGameEffect>, GameEffectFactory::EffectCount> all;
    std::vector<AGameEffect*> good, bad, neutral;
    std::map<std::string, AGameEffect*, std::less<>> map;
    bool initDone = false;
};

// Lives for the whole process, like the effects' saved state.
FactoryState& State() {
    // Made on the first call, so it is ready even if another source file asks for it during its
    // own static setup.
    static FactoryState state;
    return state;
}

// A new effect needs a case here as well as its row: CheckInit uses the result at once, without a
// null test.
std::unique_ptr<AGameEffect> Make(EffectId id) {
    switch (id) {
    case EffectId::DoubleScore:
        return std::make_unique<DoubleScoreEffect>();
    case EffectId::DukatsGalore:
        return std::make_unique<DukatsGaloreEffect>();
    case EffectId::FastForward:
        return std::make_unique<FastForwardEffect>();
    case EffectId::HideAll:
        return std::make_unique<HideAllEffect>();
    case EffectId::InfiniteBombs:
        return std::make_unique<InfiniteBombsEffect>();
    case EffectId::InfiniteElectro:
        return std::make_unique<InfiniteElectroEffect>();
    case EffectId::LowGravity:
        return std::make_unique<LowGravityEffect>();
    case EffectId::MoreTargets:
        return std::make_unique<MoreTargetsEffect>();
    case EffectId::RapidFire:
        return std::make_unique<RapidFireEffect>();
    case EffectId::ReverseGravity:
        return std::make_unique<ReverseGravityEffect>();
    case EffectId::SlowMotion:
        return std::make_unique<SlowMotionEffect>();
    case EffectId::Wind:
        return std::make_unique<WindEffect>();
    }
    return nullptr;
}

AGameEffect* Pick(const std::vector<AGameEffect*>& list) {
    // Returns before the draw, because an empty list has no valid index.
    if (list.empty()) return nullptr;
    return list[static_cast<std::size_t>(Random::Range(0, static_cast<int>(list.size())))];
}
} // namespace

void GameEffectFactory::CheckInit() {
    FactoryState& s = State();
    if (s.initDone) return;
    for (const EffectEntry& entry : registry) {
        auto& slot = s.all[static_cast<std::size_t>(entry.Id)];
        slot = Make(entry.Id);
        AGameEffect* effect = slot.get();
        // Asks the object and not the table row, so an effect that overrides Kind is listed under
        // the kind it reports.
        switch (effect->Kind()) {
        case EffectKind::Good:
            s.good.push_back(effect);
            break;
        case EffectKind::Bad:
            s.bad.push_back(effect);
            break;
        case EffectKind::Neutral:
            s.neutral.push_back(effect);
            break;
        }
        s.map.emplace(std::string(entry.Name), effect);
    }
    // The flag is still down during the loop, so code run from there, such as an effect's
    // constructor, must not call back into CheckInit or a second build would start inside the
    // first.
    s.initDone = true;
}

std::optional<EffectId> GameEffectFactory::GetEffect(std::string_view name) {
    CheckInit();
    const auto& map = State().map;
    // The name must match exactly, including case: "DoubleScore" is found, "doublescore" gives
    // nullopt.
    if (auto it = map.find(name); it != map.end()) return it->second->Id();
    return std::nullopt;
}

// Draws within one kind and returns null when that kind has no effects, so callers need to test
// the result.
AGameEffect* GameEffectFactory::GetEffect(EffectKind kind) {
    switch (kind) {
    case EffectKind::Good:
        return Pick(GoodEffects());
    case EffectKind::Bad:
        return Pick(BadEffects());
    case EffectKind::Neutral:
        return Pick(NeutralEffects());
    }
    return nullptr;
}

// Draws from all ids regardless of kind, so the kinds weigh in by their number of rows: by the
// table seven of the twelve are Good, four Bad and one Neutral.
std::optional<EffectId> GameEffectFactory::GetRandomEffect() {
    const auto all = AllEffects();
    if (all.empty()) return std::nullopt;
    return all[static_cast<std::size_t>(Random::Range(0, static_cast<int>(all.size())))];
}

std::span<const EffectId> GameEffectFactory::AllEffects() {
    return allIds;
}

const std::vector<AGameEffect*>& GameEffectFactory::GoodEffects() {
    CheckInit();
    return State().good;
}

const std::vector<AGameEffect*>& GameEffectFactory::BadEffects() {
    CheckInit();
    return State().bad;
}

const std::vector<AGameEffect*>& GameEffectFactory::NeutralEffects() {
    CheckInit();
    return State().neutral;
}

const std::map<std::string, AGameEffect*, std::less<>>& GameEffectFactory::Map() {
    CheckInit();
    return State().map;
}

std::string_view GameEffectFactory::Name(EffectId effect) {
    return Entry(effect).Name;
}

std::string_view GameEffectFactory::UIName(EffectId effect) {
    return Entry(effect).UIName;
}

std::string_view GameEffectFactory::IconName(EffectId effect) {
    return Entry(effect).IconName;
}

EffectKind GameEffectFactory::Kind(EffectId effect) {
    return Entry(effect).Kind;
}

float GameEffectFactory::Duration(EffectId effect) {
    return Entry(effect).Duration;
}

// Gives the same object on every call, which is how an effect's StopEffect finds what its
// StartEffect saved. The factory keeps ownership, so the caller must not delete it.
AGameEffect* GameEffectFactory::Instance(EffectId effect) {
    CheckInit();
    return State().all[static_cast<std::size_t>(effect)].get();
}
