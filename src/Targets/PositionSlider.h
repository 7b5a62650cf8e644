#pragma once
// A room part that moves between named local poses (gates, sliding walls). This is the pose half that
// stages and the game manager drive; the automatic back-and-forth motion and the manual mode of the
// ball-driven buttons come with the moving-rigs issue.
#include "Platform/Component.h"
#include "Platform/Fields.h"

#include <string>
#include <string_view>
#include <vector>

class PositionSlider : public Component {
public:
    struct State {
        std::string Name;
        Vec3 Position{0, 0, 0};
        Quat Rotation{1, 0, 0, 0};
        static void Fields(FieldList<State>& f) {
            f.Add("Name", &State::Name).Add("Position", &State::Position).Add("Rotation", &State::Rotation);
        }
    };

    // --- configuration ---
    std::vector<State> States;
    std::string DefaultState;
    float DefaultTime = 1; // used when a move is asked for with a time of 0 or less

    static void Fields(FieldList<PositionSlider>& f) {
        f.Add("States", &PositionSlider::States)
            .Add("DefaultState", &PositionSlider::DefaultState)
            .Add("DefaultTime", &PositionSlider::DefaultTime);
    }

    bool HasState(std::string_view name) const { return Find(name) != nullptr; }
    // Eases from the current pose to the state over `time` seconds of game time; false for an unknown
    // state.
    bool TransitionTo(std::string_view state, float time);
    void SetToDefault();
    const std::string& CurrentState() const { return currentState; }
    bool Moving() const { return moving; }

private:
    const State* Find(std::string_view name) const;
    Routine Move(State target, float time);

    std::string currentState;
    RoutineHandle move;
    bool moving = false;
};
