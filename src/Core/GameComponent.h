#pragma once
// Base of the game scene's components. Each one reaches the game manager, registers with it when it
// is created, and hears about stage start, stage end and game over only through the handlers its own
// class supplies: a class that leaves a handler alone is never subscribed for it.
//
// Every concrete class says which handlers it supplies with one line in its body:
//
//   class ComboDisplay : public GameComponent {
//       KR_GAME_COMPONENT(ComboDisplay)
//   public:
//       bool SingleInstance() const override { return true; }
//   protected:
//       void OnStageStart() override;
//   };
#include "Platform/Component.h"
#include "Platform/Event.h"

#include <functional>
#include <type_traits>

class GameManager;
class ScoringSystem;
class SpawnerRoom;
class Stage;

class GameComponent : public Component {
public:
    // Which of the overridable hooks the concrete class (or a class between it and this one) defines.
    struct SuppliedHandlers {
        bool InternalSetup = false;
        bool OnStageStart = false;
        bool OnStageEnd = false;
        bool OnGameOver = false;
    };

    GameManager* GMgr = nullptr;
    // The component's animated panel: its own, else its first child's. The UI layer installs the
    // finder (it knows the panel class); without one there is no panel.
    Handle<Component> UI;
    static inline std::function<Component*(GameObject&)> PanelFinder;

    // Whether at most one component of this class exists, found by class through the manager.
    virtual bool SingleInstance() const = 0;

    void Awake() override;
    void OnDestroy() override;

    // Conveniences that read the manager.
    bool SurvivalMode() const;
    bool ScriptedMode() const;
    ScoringSystem* Scoring() const;
    float StageTime() const;
    int SurvivalStage() const;
    SpawnerRoom* CurrentRoom() const;
    Stage* CurrentStage() const;
    bool StageActive() const;
    bool PlayerInControl() const;
    bool Alive() const;

    // Tests and tools: what the registry sees of this class.
    SuppliedHandlers Supplied() const { return Handlers(); }

protected:
    friend class GameManager;
    virtual void OnStageStart() {}
    virtual void OnStageEnd() {}
    virtual void OnGameOver() {}
    virtual void InternalSetup() {}
    // Filled in by KR_GAME_COMPONENT; a class without it supplies nothing.
    virtual SuppliedHandlers Handlers() const { return {}; }

private:
    Event::Id startSub = 0, endSub = 0, overSub = 0;
};

// A handler counts as supplied when &Class::Handler no longer names the base's own member.
#define KR_GAME_COMPONENT(Class)                                                                             \
protected:                                                                                                   \
    ::GameComponent::SuppliedHandlers Handlers() const override {                                            \
        using Base = void (::GameComponent::*)();                                                            \
        return {!std::is_same_v<decltype(&Class::InternalSetup), Base>,                                      \
                !std::is_same_v<decltype(&Class::OnStageStart), Base>,                                       \
                !std::is_same_v<decltype(&Class::OnStageEnd), Base>,                                         \
                !std::is_same_v<decltype(&Class::OnGameOver), Base>};                                        \
    }                                                                                                        \
                                                                                                             \
private:
