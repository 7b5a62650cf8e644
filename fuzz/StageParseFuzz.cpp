// Feeds arbitrary text to the full stage parse. Every input must either give a stage or fail with a
// ParsingException; anything else (another exception, a crash, a sanitizer report) is a finding.
// A stage that parses is also played for a few hundred frames against a tiny stand-in for the game,
// so the run-time of blocks, barriers and counters sees the same odd trees.
#include "Logic/ASeqenceElement.h"
#include "Logic/IStageContext.h"
#include "Logic/ParsingException.h"
#include "Logic/Stage.h"
#include "Platform/Log.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

namespace {
class FuzzTarget : public ITarget {
public:
    bool IsBonus() const override { return bonus; }
    bool bonus = false;
};

// One spawn point shared by every tag: shows a target, and the game hits or hides it a few frames later.
class FuzzSpawner : public ITargetSpawner {
public:
    void SpawnTarget(ITargetListener* who, int, float, bool, bool bonus, float,
                     std::optional<EffectId>) override {
        if (listener) return;
        listener = who;
        target.bonus = bonus;
        age = 0;
        if (listener) listener->NotifyTargetShown(target);
    }
    bool HideTarget(float) override {
        if (!listener) return false;
        std::exchange(listener, nullptr)->NotifyTargetHidden(target);
        return true;
    }
    void Frame(unsigned frame) {
        if (listener && ++age > 2) {
            ITargetListener* who = std::exchange(listener, nullptr);
            if (frame % 3 == 0)
                who->NotifyTargetHidden(target);
            else
                who->NotifyTargetHit(target);
        }
    }
    ITargetListener* listener = nullptr;
    FuzzTarget target;
    int age = 0;
};

class FuzzContext : public IStageContext {
public:
    float DeltaTime() const override { return 0.1f; }
    int StageScore() const override { return 0; }
    ITargetSpawner* GetSpawner(std::string_view tag) override { return tag.empty() ? nullptr : &spawner; }
    void HideAll(float) override { spawner.HideTarget(0); }
    void StartEndlessSpawning(ITargetListener*, float, int, int, float) override {}
    void StopEndlessSpawning() override {}
    void SetMaxActiveTargets(int) override {}
    void SetInputEnabled(bool) override {}
    void SetShootingEnabled(bool) override {}
    bool SelectBalls(int id) override { return id == 0; }
    void StartEffect(EffectId, bool) override {}
    void StopEffect() override {}
    void MoveCameraHome(float) override {}
    bool MoveCameraTo(std::string_view name, float) override { return name.size() % 2 == 0; }
    TransitionResult TransitionObject(std::string_view name, std::string_view, float) override {
        return static_cast<TransitionResult>(name.size() % 4);
    }
    bool StartControlsTutorial(std::string_view) override { return true; }
    bool ShowMessage(std::string_view) override { return true; }
    bool IsMessageVisible() const override { return false; }
    void Announce(std::string_view, const std::array<float, 4>&, float) override {}
    void AnnounceStock(std::string_view) override {}
    void AnnounceWithSound(std::string_view, const std::array<float, 4>&, std::string_view, float) override {}
    bool IsCampaign() const override { return campaign; }
    int SurvivalStageNumber() const override { return 3; }
    void SetComboMode(ComboMode) override {}
    void SetAutoAnnouncements(bool) override {}
    void SetBallTTL(float) override {}
    void SetHitBallReward(bool) override {}
    void SetBalls(int, int) override {}

    bool campaign = false;

    FuzzSpawner spawner;
};

void Describe(const ASeqenceElement* element) {
    if (!element) return;
    (void)element->ToString();
    for (const auto& child : element->Children())
        Describe(child.get());
}

[[noreturn]] void Finding(const char* what, const char* detail) {
    std::fprintf(stderr, "%s: %s\n", what, detail);
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::SetPrinting(false); // unknown effect names are logged; keep the fuzzer's output readable
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    FuzzContext game;
    game.campaign = size % 2 == 0;
    bool parsed = false;
    try {
        Stage stage(&game, "fuzz", text, StageParseMode::Full);
        parsed = true;
        Describe(stage.RootSequence.get());
        Describe(stage.SetupSequence.get());
        for (const auto& [name, sequence] : stage.CustomSequences)
            Describe(sequence.get());
        if (ASeqenceElement* main = stage.RootSequence.get()) {
            const auto play = static_cast<StageIteration>(size % 4);
            main->Start(play);
            for (unsigned frame = 0; frame < 300 && !main->IsDone(); ++frame) {
                main->Update();
                game.spawner.Frame(frame);
                stage.OffsetTimer(0.1f);
            }
            (void)main->Outcome();
            Describe(main);
        }
    } catch (const ParsingException&) {
    } catch (const std::exception& e) {
        Finding("exception other than ParsingException", e.what());
    }
    // The header-only parse reads a prefix of what the full parse read, the same way.
    try {
        Stage header(nullptr, "fuzz", text, StageParseMode::HeaderOnly);
    } catch (const ParsingException& e) {
        if (parsed) Finding("header-only parse failed where the full parse passed", e.what());
    } catch (const std::exception& e) {
        Finding("exception other than ParsingException (header only)", e.what());
    }
    return 0;
}
