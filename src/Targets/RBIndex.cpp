/*
 * Carries a fractured model through its cycle of waiting, breaking and being put together again.
 * Awake prepares the pieces and records their rest poses, and OnPooled tells the model its pool.
 * After a break has detached and armed the pieces, Release counts them; every piece that finishes
 * or is lost lowers the count, and the last one triggers ComeBack, which restores the model and
 * returns it to the pool or destroys it.
 */
#include "Targets/RBIndex.h"

#include "Platform/Audio/AudioSource.h"
#include "Platform/ComponentRegistry.h"
#include "Platform/Mesh.h"
#include "Platform/Physics.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Scene.h"
#include "Targets/AutoDespawner.h"
#include "Targets/FracturePool.h"

#include <string>

KR_COMPONENT(RBIndex);

void RBIndex::Awake() {
    if (bodies.empty()) BuildPieces();
    // Pieces wait in the pool; their countdown starts when the break sets them loose.
    for (auto& d : despawners)
        if (AutoDespawner* despawner = d.Get()) {
            despawner->WaitForOwner();
            despawner->recycler = this;
        }
    // The pieces of one model start packed together; they only meet other models' pieces.
    static int groups = 0;
    // Each model takes the next number, starting at 1, so no two models share a group.
    const int group = ++groups;
    for (auto& b : bodies)
        if (Rigidbody* body = b.Get()) {
            body->gameObject()->SetLayer(DebrisLayer);
            body->PassThroughGroup = group;
        }
    // Has to follow BuildPieces and come before any break, while the pieces are still in place.
    RecordRest();
}

// The child count is stored so that ComeBack can tell a piece's own children from those added
// during a break.
void RBIndex::RecordRest() {
    rest.clear();
    rest.reserve(bodies.size());
    for (auto& b : bodies) {
        Rigidbody* body = b.Get();
        if (!body) continue;
        Transform& t = body->gameObject()->transform();
        rest.push_back({body->gameObject(), t.Parent() ? t.Parent()->Owner() : nullptr, t.LocalPosition(),
                        t.LocalRotation(), t.Children().size()});
    }
}

void RBIndex::OnPooled(ObjectPool<RBIndex>* p, int id) {
    pool = p;
    poolId = id;
    Rigidbody* last = nullptr;
    for (auto& handle : bodies) // a piece may carry a fire trail away
        if (Rigidbody* body = handle.Get()) {
            body->transform()->ReserveChildren(1);
            last = body;
        }
    // The last piece plays the shatter (BallTarget::PlayShatter): its source is made now, not at
    // the first break.
    if (last && !last->GetComponent<AudioSource>())
        last->gameObject()->AddComponent<AudioSource>()->PlayOnAwake = false;
}

// Call after the pieces are armed, since only enabled despawners count as loose. With 10 of them,
// the tenth report brings the model back. With no pool or nothing to wait for, it is destroyed at
// once.
void RBIndex::Release() {
    released = true;
    loose = 0;
    for (auto& d : despawners)
        if (AutoDespawner* despawner = d.Get(); despawner && despawner->Enabled()) ++loose;
    if (!pool || loose == 0) {
        GetScene()->Destroy(gameObject());
        return;
    }
    gameObject()->SetActive(false);
}

// Before Release a report does not lower the count; the despawner is switched off here, so Release
// will not count it either.
void RBIndex::PieceDone(AutoDespawner& despawner) {
    despawner.SetEnabled(false);
    despawner.Rewind();
    GameObject* piece = despawner.gameObject();
    piece->SetActive(false);
    if (released && --loose <= 0) ComeBack();
}

// `lost` is not reset, so an incomplete model is destroyed once its remaining pieces are done.
void RBIndex::PieceLost() {
    lost = true;
    if (released && --loose <= 0) ComeBack();
}

void RBIndex::ComeBack() {
    released = false;
    ObjectPool<RBIndex>* home = pool;
    // The pool may have been replaced while the pieces were loose, so the stored pointer is
    // compared with the current instance before it is used.
    if (lost || !home || home != FracturePool::Instance()) {
        GetScene()->Destroy(gameObject());
        return;
    }
    for (Rest& r : rest) {
        GameObject* piece = r.piece.Get();
        if (!piece) {
            GetScene()->Destroy(gameObject());
            return;
        }
        // Added children follow the recorded ones, so the loop removes those from index r.children
        // upward, starting at the end.
        Transform& t = piece->transform();
        // Anything the break hung on a piece (a fire trail) goes with this use.
        for (size_t i = t.Children().size(); i > r.children; --i)
            GetScene()->Destroy(t.Children()[i - 1]->Owner());
        // If the recorded parent is gone, the piece hangs on the model itself. Its local pose is
        // written next, so the old world pose need not be kept.
        t.SetParent(r.parent.Get() ? &r.parent->transform() : transform(), false);
        t.SetLocalPose(r.position, r.rotation);
        if (Rigidbody* body = piece->GetComponent<Rigidbody>()) {
            body->SetVelocity({0, 0, 0});
            body->SetAngularVelocity({0, 0, 0});
            body->SetKinematic(true);
        }
        piece->SetActive(true);
    }
    home->Return(poolId, this);
}

namespace {
// A wedge: half of a block cut along its x/y diagonal, as a mesh of its own so the break shows.
std::shared_ptr<Mesh> WedgeMesh(const Vec3& size, bool upper) {
    // Works on a copy, because the vertices are changed below.
    auto mesh = std::make_shared<Mesh>(*Mesh::Box(size));
    // Squash the vertices above (or below) the diagonal onto it; the box's faces then make a prism.
    const float hx = size.x * 0.5f, hy = size.y * 0.5f;
    for (Vec3& v : mesh->Vertices) {
        // Height of the diagonal at this x: for a 2 by 2 block it is -1 at x = -1, 0 in the middle
        // and 1 at x = 1. The upper wedge thus lifts the corner (1, -1) to (1, 1).
        const float onDiagonal = -hy + (v.x + hx) / (2 * hx) * 2 * hy;
        if (upper ? v.y < onDiagonal : v.y > onDiagonal) v.y = onDiagonal;
    }
    mesh->RecalculateNormals();
    return mesh;
}
} // namespace

// Does nothing if pieces exist or a grid count is not positive. A 2 x 1 x 2 grid makes 4 pieces,
// or 8 with wedges.
void RBIndex::BuildPieces() {
    if (!bodies.empty() || gridX <= 0 || gridZ <= 0 || gridY <= 0) return;
    Scene* scene = GetScene();
    const Vec3 cell{modelSize.x / gridX, modelSize.y / gridY, modelSize.z / gridZ};
    const int cuts = wedges ? 2 : 1;
    int n = 0;
    for (int x = 0; x < gridX; ++x)
        for (int y = 0; y < gridY; ++y)
            for (int z = 0; z < gridZ; ++z)
                for (int w = 0; w < cuts; ++w) {
                    GameObject* piece = scene->CreateObject("Piece" + std::to_string(n++), transform());
                    piece->SetLayer(gameObject()->Layer());
                    // Cell centres around the model's origin: a size of 1 split in 2 gives -0.25
                    // and 0.25.
                    piece->transform().SetLocalPosition({-modelSize.x * 0.5f + cell.x * (x + 0.5f),
                                                         -modelSize.y * 0.5f + cell.y * (y + 0.5f),
                                                         -modelSize.z * 0.5f + cell.z * (z + 0.5f)});
                    auto* renderer = piece->AddComponent<MeshRenderer>();
                    renderer->SetMesh(wedges ? WedgeMesh(cell, w == 0) : Mesh::Box(cell));
                    if (pieceMaterial) renderer->SetSharedMaterial(pieceMaterial);
                    auto* box = piece->AddComponent<BoxCollider>();
                    // Both wedges of a cell share one centre, so their half-height boxes overlap;
                    // the group set in Awake lets them pass through each other.
                    box->Size = wedges ? Vec3{cell.x, cell.y * 0.5f, cell.z} : cell;
                    auto* body = piece->AddComponent<Rigidbody>();
                    body->Mass = pieceMass;
                    body->Drag = pieceDrag;
                    body->SetKinematic(true);
                    auto* despawner = piece->AddComponent<AutoDespawner>();
                    despawner->WaitForOwner();
                    // Both lists grow together, which keeps the index pairing that
                    // BallTarget::CollideWithBall uses.
                    bodies.emplace_back(body);
                    despawners.emplace_back(despawner);
                }
}
