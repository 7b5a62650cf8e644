#include "GameEffects/GameEffectFactory.h"
#include "Platform/Random.h"

namespace {
struct EffectEntry {
    EffectId Id;
    std::string_view Name;
    EffectKind Kind;
};

// In registry order; the name is what scripts write.
constexpr std::array<EffectEntry, GameEffectFactory::EffectCount> registry = {{
    {EffectId::DoubleScore, "DoubleScore", EffectKind::Good},
    {EffectId::DukatsGalore, "DukatsGalore", EffectKind::Good},
    {EffectId::FastForward, "FastForward", EffectKind::Bad},
    {EffectId::HideAll, "HideAll", EffectKind::Bad},
    {EffectId::InfiniteBombs, "InfiniteBombs", EffectKind::Good},
    {EffectId::InfiniteElectro, "InfiniteElectro", EffectKind::Good},
    {EffectId::LowGravity, "LowGravity", EffectKind::Neutral},
    {EffectId::MoreTargets, "MoreTargets", EffectKind::Good},
    {EffectId::RapidFire, "RapidFire", EffectKind::Good},
    {EffectId::ReverseGravity, "ReverseGravity", EffectKind::Bad},
    {EffectId::SlowMotion, "SlowMotion", EffectKind::Good},
    {EffectId::Wind, "Wind", EffectKind::Bad},
}};

constexpr std::array<EffectId, GameEffectFactory::EffectCount> allIds = [] {
    std::array<EffectId, GameEffectFactory::EffectCount> ids{};
    for (std::size_t i = 0; i < ids.size(); ++i)
        ids[i] = registry[i].Id;
    return ids;
}();

constexpr bool RegistryInIdOrder() {
    for (std::size_t i = 0; i < registry.size(); ++i)
        if (static_cast<std::size_t>(registry[i].Id) != i) return false;
    return true;
}
static_assert(RegistryInIdOrder(), "an effect's id is its place in the registry");
} // namespace

std::optional<EffectId> GameEffectFactory::GetEffect(std::string_view name) {
    for (const EffectEntry& entry : registry)
        if (entry.Name == name) return entry.Id;
    return std::nullopt;
}

std::span<const EffectId> GameEffectFactory::AllEffects() {
    return allIds;
}

std::string_view GameEffectFactory::Name(EffectId effect) {
    return registry[static_cast<std::size_t>(effect)].Name;
}

EffectKind GameEffectFactory::Kind(EffectId effect) {
    return registry[static_cast<std::size_t>(effect)].Kind;
}

std::optional<EffectId> GameEffectFactory::GetRandomEffect() {
    const auto all = AllEffects();
    if (all.empty()) return std::nullopt;
    return all[static_cast<size_t>(Random::Range(0, static_cast<int>(all.size())))];
}

namespace {
std::array<AGameEffect*, GameEffectFactory::EffectCount>& Instances() {
    static std::array<AGameEffect*, GameEffectFactory::EffectCount> instances{};
    return instances;
}
} // namespace

AGameEffect* GameEffectFactory::Instance(EffectId effect) {
    return Instances()[static_cast<size_t>(effect)];
}

void GameEffectFactory::RegisterInstance(EffectId effect, AGameEffect* instance) {
    Instances()[static_cast<size_t>(effect)] = instance;
}
