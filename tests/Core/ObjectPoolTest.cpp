// The pool of ready copies: burst hand-out, refill cadence and the round-robin start.
#include "Core/ObjectPool.h"

#include <gtest/gtest.h>

namespace {
// Carries no data: the tests tell copies apart by address alone.
struct Piece : Component {};
KR_COMPONENT(Piece);
using PiecePool = ObjectPool<Piece>;

// A switched-off pool of copies of one template holding a T, to configure before it wakes, as a
// scene file would.
template <class T> ObjectPool<T>* PoolOf(Scene& scene, const char* name) {
    GameObject* tmpl = scene.CreateObject(name);
    tmpl->AddComponent<T>();
    tmpl->SetActive(false);
    GameObject* host = scene.CreateObject("pool");
    // Switched off before the pool component is added, so that the pool cannot wake before its
    // templates and sizes are set.
    host->SetActive(false);
    auto* pool = host->AddComponent<ObjectPool<T>>();
    // With a single template the only valid id is 0, which is why the tests look at index 0 of
    // each per-template list.
    pool->templates = {Handle<GameObject>(tmpl)};
    return pool;
}

class Pool : public ::testing::Test {
protected:
    Engine engine;
    Scene& scene = engine.ActiveScene();
    PiecePool* pool = nullptr;

    void SetUp() override {
        pool = PoolOf<Piece>(scene, "piece");
        pool->gameObject()->SetActive(true);
        engine.Step(1.0f / 60); // first frame fills every slot
    }
    // Counts the filled slots of template 0. A slot that has been handed out stays in the list as
    // an empty handle, so the list's size would not tell.
    int Ready() const {
        int n = 0;
        for (auto& h : pool->cache[0])
            n += h ? 1 : 0;
        return n;
    }
};
} // namespace

TEST_F(Pool, FirstFrameFillsEverySlotAndABurstEmptiesIt) {
    EXPECT_EQ(Ready(), 16);
    for (int i = 0; i < 16; ++i)
        ASSERT_NE(pool->Get(0), nullptr) << i;
    // No frame has run since the burst, so nothing could refill the slots.
    EXPECT_EQ(pool->Get(0), nullptr);
    EXPECT_EQ(pool->Get(1), nullptr); // unknown template id
}

// The wait is served once, not once per slot: two Gets leave 14, frames 1 and 2 keep 14, frame 3
// gives 15 and frame 4 gives 16.
TEST_F(Pool, RefillWaitsTwoFramesThenAddsOnePerFrame) {
    pool->Get(0);
    pool->Get(0);
    EXPECT_EQ(Ready(), 14);
    engine.Step(1.0f / 60);
    engine.Step(1.0f / 60);
    EXPECT_EQ(Ready(), 14);
    engine.Step(1.0f / 60);
    EXPECT_EQ(Ready(), 15);
    engine.Step(1.0f / 60);
    EXPECT_EQ(Ready(), 16);
}

TEST_F(Pool, RobinAdvancesByOneEvenWhenTheSlotTakenWasFurther) {
    pool->cache[0][0].Reset(); // slots 0 and 1 empty: the next Get takes slot 2
    pool->cache[0][1].Reset();
    pool->robin[0] = 0;
    // Read before the call, so that the comparison does not depend on what Get leaves behind in
    // the slot.
    Piece* expected = pool->components[0][2].Get();
    EXPECT_EQ(pool->Get(0), expected);
    // The start moves from 0 to 1 although slot 2 was taken; moving on from the slot taken would
    // give 3.
    EXPECT_EQ(pool->robin[0], 1);
}

TEST_F(Pool, CopiesLiveUnderThePool) {
    Piece* p = pool->Get(0);
    EXPECT_EQ(p->transform()->Parent(), pool->transform());
    EXPECT_EQ(PiecePool::Instance(), pool);
}

TEST_F(Pool, ReadyCopiesWaitSwitchedOffAndAGetSwitchesItOnAsItsTemplate) {
    for (auto& slot : pool->cache[0])
        EXPECT_FALSE(slot->ActiveSelf());
    // The copies were built while the template was off, so the active state expected below must be
    // applied at hand-out and not at building.
    pool->templates[0]->SetActive(true);
    Piece* p = pool->Get(0);
    EXPECT_TRUE(p->gameObject()->ActiveInHierarchy());
}

TEST_F(Pool, ReturnedCopiesRefillBeforeNewOnesAreBuilt) {
    Piece* first = pool->Get(0);
    Piece* second = pool->Get(0);
    // Moved out from under the pool first; otherwise the parent check below would pass even if
    // Return left the parent alone.
    first->transform()->SetParent(nullptr);
    pool->Return(0, first);
    EXPECT_EQ(first->transform()->Parent(), pool->transform()) << "back under the pool";
    EXPECT_FALSE(first->gameObject()->ActiveSelf());
    // Counted after the return, with one copy still out: of the two empty slots, one can reuse a
    // copy and the other needs a new object.
    const int objects = scene.ObjectCount();
    for (int i = 0; i < 3; ++i)
        engine.Step(1.0f / 60);
    EXPECT_EQ(scene.ObjectCount(), objects) << "the returned copy filled the slot";
    EXPECT_EQ(Ready(), 15);
    engine.Step(1.0f / 60);
    EXPECT_EQ(scene.ObjectCount(), objects + 1) << "then a new one for the slot still empty";
    EXPECT_EQ(Ready(), 16);
    (void)second;
}

TEST(PoolReserve, ABurstDrawsOnTheReserveBuiltAtTheFirstFrameBeforeBuildingAgain) {
    Engine engine;
    Scene& scene = engine.ActiveScene();
    PiecePool* pool = PoolOf<Piece>(scene, "piece");
    pool->count = 4;
    pool->reserve = 3;
    pool->gameObject()->SetActive(true);
    // Counted after the pool is switched on and before the first step, so the seven new objects
    // must come from the frame itself.
    const int before = scene.ObjectCount();
    engine.Step(1.0f / 60);
    EXPECT_EQ(scene.ObjectCount(), before + 7) << "four ready copies and three in reserve";
    ASSERT_EQ(pool->spare[0].size(), 3u);
    for (auto& h : pool->spare[0])
        EXPECT_FALSE(h->gameObject()->ActiveSelf());
    for (int i = 0; i < 4; ++i)
        ASSERT_NE(pool->Get(0), nullptr);
    const int afterBurst = scene.ObjectCount();
    for (int i = 0; i < 5; ++i) // two frames' wait, then three slots from the reserve
        engine.Step(1.0f / 60);
    EXPECT_EQ(scene.ObjectCount(), afterBurst) << "the reserve refilled three slots";
    EXPECT_TRUE(pool->spare[0].empty());
    engine.Step(1.0f / 60);
    EXPECT_EQ(scene.ObjectCount(), afterBurst + 1) << "the fourth slot is built";
}

namespace {
// A pool of cosmetic objects that a run does without.
struct Decoration : Component {
    static inline bool wanted = true;
    // A hook the pool asks before it builds. Piece declares none, and its pool builds all the
    // same.
    static bool PoolBuilds() { return wanted; }
};
KR_COMPONENT(Decoration);
} // namespace

TEST(PoolOfCosmetics, BuildsNothingWhereTheyAreSwitchedOff) {
    Engine engine;
    Scene& scene = engine.ActiveScene();
    auto* pool = PoolOf<Decoration>(scene, "decoration");
    // Must be set before the first step, which is when a pool fills its slots.
    Decoration::wanted = false;
    pool->gameObject()->SetActive(true);
    const int objects = scene.ObjectCount();
    engine.RunFrames(5);
    EXPECT_EQ(scene.ObjectCount(), objects);
    EXPECT_EQ(pool->Get(0), nullptr);
    // The flag is static and outlives this test, so it is put back for whatever runs next in the
    // same process.
    Decoration::wanted = true;
}
