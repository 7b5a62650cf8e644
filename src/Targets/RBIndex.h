#pragma once
// The pieces of one fractured target model: their bodies and, in the same order, their despawners.
// A model can list its pieces by hand (scene data) or be broken procedurally: with no pieces listed
// and a grid given, it cuts a box of `modelSize` into gridX x gridY x gridZ blocks, each block split
// into two wedges when `wedges` is on, every piece with its own box collider, body and despawner.
#include "Platform/Component.h"
#include "Platform/Fields.h"
#include "Platform/Physics.h"
#include "Platform/Render/Material.h"
#include "Targets/AutoDespawner.h"

#include <memory>
#include <vector>

class AutoDespawner;
class Rigidbody;

class RBIndex : public Component {
public:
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
};
