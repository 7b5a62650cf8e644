#pragma once
// The registry of the game's twelve timed effects, by the names stage scripts use for them.
// An effect is addressed by its `EffectId`, its place in the registry's order; the effect classes
// themselves register behind these ids, so scripts and targets can name effects before any runs.
#include <array>
#include <optional>
#include <span>
#include <string_view>

class AGameEffect;

enum class EffectKind { Neutral = 0, Bad = 1, Good = 2 };

constexpr std::array<std::string_view, 3> EnumNames(EffectKind) {
    return {"Neutral", "Bad", "Good"};
}
constexpr std::string_view EnumTypeName(EffectKind) {
    return "EffectKind";
}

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

    // The effect with exactly this name (case-sensitive: "SlowMotion", not "slowmotion"), or none.
    static std::optional<EffectId> GetEffect(std::string_view name);

    // Every effect, in registry order.
    static std::span<const EffectId> AllEffects();

    static std::string_view Name(EffectId effect);
    static EffectKind Kind(EffectId effect);
    // A uniformly random effect (through the game's random source).
    static std::optional<EffectId> GetRandomEffect();
    // The running instance of an effect, once its class has registered one; none before.
    static AGameEffect* Instance(EffectId effect);
    static void RegisterInstance(EffectId effect, AGameEffect* instance);
};
