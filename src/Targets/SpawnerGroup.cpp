/*
 * Numbers the spawners below its object in two passes and files them in ChildSpawners by number.
 * Manual numbers are claimed first, so automatic ones only fill what is left. ParentRoom is copied
 * to the members during the single run, so it must be set beforehand.
 */
#include "Targets/SpawnerGroup.h"

#include "Platform/ComponentRegistry.h"
#include "Platform/Log.h"
#include "Targets/TargetSpawner.h"

#include <set>

KR_COMPONENT(SpawnerGroup);

void SpawnerGroup::DoIndexing() {
    if (indexed) return;
    indexed = true;
    std::vector<TargetSpawner*> found;
    gameObject()->GetComponentsInChildren<TargetSpawner>(found);
    std::set<int> taken;
    std::vector<TargetSpawner*> members;
    int highest = -1;
    for (TargetSpawner* s : found) {
        if (s->SpawnerID < 0) continue;
        if (!taken.insert(s->SpawnerID).second) {
            Log::Error("Duplicate manual index {} in spawner group '{}'.", s->SpawnerID, Name());
            continue;
        }
        s->ParentGroup = this;
        s->ParentRoom = ParentRoom;
        members.push_back(s);
        highest = std::max(highest, s->SpawnerID);
    }
    int next = 0;
    for (TargetSpawner* s : found) {
        if (s->SpawnerID >= 0) continue;
        // With 0 and 3 taken by hand, three automatic spawners get 1, 2 and 4.
        while (taken.contains(next))
            ++next;
        s->SpawnerID = next;
        taken.insert(next);
        s->ParentGroup = this;
        s->ParentRoom = ParentRoom;
        members.push_back(s);
        highest = std::max(highest, next);
    }
    // Without members highest is still -1, which gives an empty table.
    ChildSpawners.assign(static_cast<size_t>(highest + 1), nullptr);
    for (TargetSpawner* s : members)
        ChildSpawners[static_cast<size_t>(s->SpawnerID)] = s;
}
