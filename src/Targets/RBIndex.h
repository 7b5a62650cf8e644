#pragma once
// The pieces of one fractured target model: their bodies and, in the same order, their despawners.
// A model can list its pieces by hand (scene data) or be broken procedurally: with no pieces listed
// and a grid given, it cuts a box of `modelSize` into gridX x gridY x gridZ blocks, each block split
// into two wedges when `wedges` is on, every piece with its own box collider, body and despawner.
//
// The pieces are debris: they sit on their own layer, which touches only the room's scenery and other
// debris, never balls or targets, so a break cannot change the game. A model that came from a pool
// goes back to it once every piece it set loose has run out its despawner, instead of being rebuilt.
#include "Platform/Component.h"
#include "Platform/Cosmetics.h"
#include "Platform/Fields.h"
#include "Platform/Physics.h"
#include "Platform/Render/Material.h"
#include "Targets/AutoDespawner.h"

#include <memory>
#include <vector>

class AutoDespawner;
class Rigidbody;
template <class T> class ObjectPool;

class RBIndex : public Component {
public:
    static constexpr int DebrisLayer = Cosmetics::DebrisLayer;
    static constexpr int DebrisLayerMask = Cosmetics::DebrisLayerMask;

    // --- configuration ---
    std::vector<Handle<Rigidbody>> bodies;
    std::vector<Handle<AutoDespawner>> despawners;
    // Procedural break, used when `bodies` is empty.
    Vec3 modelSize{1.6f, 0.2f, 1.6f};
    int gridX = 0, gridY = 1, gridZ = 0; // 0 on x or z: no procedural pieces
    bool wedges = false;
    float pieceMass = 0.2f;
    float pieceDrag = 0.1f;
    std::shared_ptr<Material> pieceMaterial;

    static void Fields(FieldList<RBIndex>& f) {
        f.Add("bodies", &RBIndex::bodies)
            .Add("despawners", &RBIndex::despawners)
            .Add("modelSize", &RBIndex::modelSize)
            .Add("gridX", &RBIndex::gridX)
            .Add("gridY", &RBIndex::gridY)
            .Add("gridZ", &RBIndex::gridZ)
            .Add("wedges", &RBIndex::wedges)
            .Add("pieceMass", &RBIndex::pieceMass)
            .Add("pieceDrag", &RBIndex::pieceDrag)
            .Add("pieceMaterial", &RBIndex::pieceMaterial);
    }

    void Awake() override;
    // Cuts the pieces now (once); done at creation when nothing is listed.
    void BuildPieces();

    // The pool builds no fractured models where debris is switched off.
    static bool PoolBuilds() { return Cosmetics::DebrisEnabled(); }
    void OnPooled(ObjectPool<RBIndex>* pool, int id);
    // The break has set the pieces loose (their despawners armed); the emptied model waits, switched
    // off, for them to come back, then returns to its pool. Without a pool it is destroyed.
    void Release();
    // Called by a piece's despawner when its time is up: the piece goes back into the model.
    void PieceDone(AutoDespawner& despawner);
    // A piece was destroyed while loose; the model can no longer be reused.
    void PieceLost();

private:
    struct Rest {
        Handle<GameObject> piece;
        Handle<GameObject> parent;
        Vec3 position{0, 0, 0};
        Quat rotation{1, 0, 0, 0};
        size_t children = 0;
    };
    void RecordRest();
    void ComeBack();
    std::vector<Rest> rest; // each piece's place in the model, as built
    ObjectPool<RBIndex>* pool = nullptr;
    int poolId = -1;
    int loose = 0; // pieces set loose and not yet back
    bool released = false;
    bool lost = false;
};
