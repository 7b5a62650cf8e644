#pragma once
// A named set of spawners in a room; each spawner gets an index within the group, and the room
// addresses it as "group.index".
#include "Platform/Component.h"

#include <vector>

class SpawnerRoom;
class TargetSpawner;

class SpawnerGroup : public Component {
public:
    SpawnerRoom* ParentRoom = nullptr;
    // By index; a slot may be empty where manual indexes leave a gap.
    std::vector<TargetSpawner*> ChildSpawners;

    // Assigns indexes once: manual ones first (a duplicate is logged and left out), then the lowest
    // free index to each spawner that asked for one.
    void DoIndexing();
    bool Indexed() const { return indexed; }

private:
    bool indexed = false;
};
