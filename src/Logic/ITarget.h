#pragma once
// What a stage script needs to know about a target that reports to it. The game's targets
// implement this; tests use small fakes.

class ITarget {
public:
    virtual ~ITarget() = default;
    // Bonus targets are counted apart and are never waited for or required.
    virtual bool IsBonus() const = 0;
};
