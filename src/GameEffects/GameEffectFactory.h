#pragma once
// The registry of the game's twelve timed effects, by the names stage scripts use for them. An
// effect is addressed by its `EffectId`, its place in the registry's order, so scripts and targets
// can name effects before any runs; each effect exists once, as a shared instance made on first use.
#include "GameEffects/EffectKind.h"

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class AGameEffect;

enum class EffectId {
    DoubleScore,
    DukatsGalore,
    FastForward,
    HideAll,
    InfiniteBombs,
    InfiniteElectro,
    LowGravity,
    MoreTargets,
    RapidFire,
    ReverseGravity,
    SlowMotion,
    Wind,
};

class GameEffectFactory {
public:
    GameEffectFactory() = delete;

    static constexpr int EffectCount = 12;

    // Builds the lists of each kind and the map of names, once; every other operation calls it.
    static void CheckInit();

    // The effect with exactly this name (case-sensitive: "SlowMotion", not "slowmotion" nor
    // "Slow Motion"), or none.
    static std::optional<EffectId> GetEffect(std::string_view name);
    // A uniformly random effect of this kind (through the game's random source), or none.
    static AGameEffect* GetEffect(EffectKind kind);
    // A uniformly random effect of all twelve.
    static std::optional<EffectId> GetRandomEffect();

    // Every effect, in registry order.
    static std::span<const EffectId> AllEffects();
    static const std::vector<AGameEffect*>& GoodEffects();
    static const std::vector<AGameEffect*>& BadEffects();
    static const std::vector<AGameEffect*>& NeutralEffects();
    static const std::map<std::string, AGameEffect*, std::less<>>& Map();

    // The table every effect answers from.
    static std::string_view Name(EffectId effect);
    static std::string_view UIName(EffectId effect);
    static std::string_view IconName(EffectId effect);
    static EffectKind Kind(EffectId effect);
    static float Duration(EffectId effect); // seconds of game time, when started with a time limit

    // The shared instance of an effect.
    static AGameEffect* Instance(EffectId effect);
};
