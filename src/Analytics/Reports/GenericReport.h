#pragma once
// Base of the analytics reports: a ready-made event. A report's constructor reads the game's state
// and fills the event type and the data, whose insertion order is the order the parameters are sent.
#include "Analytics/EventData.h"
#include "Analytics/VAEv.h"

class GenericReport {
public:
    explicit GenericReport(VAEv eventKey, EventData data = {});
    virtual ~GenericReport() = default;

    const EventData& Data() const { return data; }
    VAEv Key() const { return eventKey; }

protected:
    // Reports whose event depends on the game mode choose it while they are built.
    void SetKey(VAEv key) { eventKey = key; }

    EventData data;

private:
    VAEv eventKey;
};
