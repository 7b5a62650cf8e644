#include "Targets/RBIndex.h"

#include "Platform/ComponentRegistry.h"
#include "Platform/Mesh.h"
#include "Platform/Physics.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Scene.h"
#include "Targets/AutoDespawner.h"

#include <string>

KR_COMPONENT(RBIndex);

void RBIndex::Awake() {
    if (bodies.empty()) BuildPieces();
    // Pieces wait in the pool; their countdown starts when the break sets them loose.
    for (auto& d : despawners)
        if (AutoDespawner* despawner = d.Get()) despawner->WaitForOwner();
}

namespace {
// A wedge: half of a block cut along its x/y diagonal, as a mesh of its own so the break shows.
std::shared_ptr<Mesh> WedgeMesh(const Vec3& size, bool upper) {
    auto mesh = std::make_shared<Mesh>(*Mesh::Box(size));
    // Squash the vertices above (or below) the diagonal onto it; the box's faces then make a prism.
    const float hx = size.x * 0.5f, hy = size.y * 0.5f;
    for (Vec3& v : mesh->Vertices) {
        const float onDiagonal = -hy + (v.x + hx) / (2 * hx) * 2 * hy;
        if (upper ? v.y < onDiagonal : v.y > onDiagonal) v.y = onDiagonal;
    }
    mesh->RecalculateNormals();
    return mesh;
}
} // namespace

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
                    piece->transform().SetLocalPosition({-modelSize.x * 0.5f + cell.x * (x + 0.5f),
                                                         -modelSize.y * 0.5f + cell.y * (y + 0.5f),
                                                         -modelSize.z * 0.5f + cell.z * (z + 0.5f)});
                    auto* renderer = piece->AddComponent<MeshRenderer>();
                    renderer->SetMesh(wedges ? WedgeMesh(cell, w == 0) : Mesh::Box(cell));
                    if (pieceMaterial) renderer->SetSharedMaterial(pieceMaterial);
                    auto* box = piece->AddComponent<BoxCollider>();
                    box->Size = wedges ? Vec3{cell.x, cell.y * 0.5f, cell.z} : cell;
                    auto* body = piece->AddComponent<Rigidbody>();
                    body->Mass = pieceMass;
                    body->Drag = pieceDrag;
                    body->SetKinematic(true);
                    auto* despawner = piece->AddComponent<AutoDespawner>();
                    despawner->WaitForOwner();
                    bodies.emplace_back(body);
                    despawners.emplace_back(despawner);
                }
}
