// Collider components and the shapes they make in the simulation.
#include "Platform/Bullet/Convert.h"
#include "Platform/Bullet/WorldImpl.h"

#include "Platform/ComponentRegistry.h"
#include "Platform/Engine.h"
#include "Platform/Log.h"
#include "Platform/Mesh.h"
#include "Platform/Scene.h"

#include <algorithm>
#include <optional>

// Connects the collider components to the physics world. Enabling a component gives it a Body and
// hands that to the world; disabling takes it out and parks it for the next enable. A Body
// snapshots the fields its shape was built from, so FieldsChanged can tell when the component has
// moved on, and BuildShape bakes the object's scale into a new shape. Placement is separate:
// FrameInWorld gives position and rotation alone. GetBounds works from the component's fields and
// needs no Body.
KR_COMPONENT(BoxCollider);
KR_COMPONENT(SphereCollider);
KR_COMPONENT(MeshCollider);

namespace {
constexpr float MinimumSize = 1e-4f;   // shapes never collapse to nothing
constexpr float BoxMargin = 0.04f;     // the library's collision margin, kept inside the box
constexpr float BoxMarginShare = 0.2f; // ... but never more than this share of a thin side

// Empty for a collider that is none of the three shapes; OnEnable refuses such a component, other
// callers fall back to a box.
std::optional<ShapeKind> KindOf(const Collider& c) {
    if (dynamic_cast<const SphereCollider*>(&c)) return ShapeKind::Sphere;
    if (dynamic_cast<const BoxCollider*>(&c)) return ShapeKind::Box;
    if (dynamic_cast<const MeshCollider*>(&c)) return ShapeKind::Mesh;
    return std::nullopt;
}

float MaxAbs(const Vec3& v) {
    return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
}

std::unique_ptr<btBoxShape> MakeBox(const btVector3& half) {
    auto box = std::make_unique<btBoxShape>(half);
    // The share applies when the smallest half extent is below 0.2: a half extent of 0.05 gets a
    // margin of 0.01 instead of 0.04.
    box->setMargin(std::min(BoxMargin, BoxMarginShare * half[half.minAxis()]));
    return box;
}
} // namespace

// ---- the simulation's side ----

Collider::Body::Body(Collider* o, PhysicsWorld::Impl* w, uint32_t s) : owner(o), world(w), serial(s) {
    kind = KindOf(*o).value_or(ShapeKind::Box);
    applied = Read(*o, kind);
}

Collider::Body::~Body() = default;

// Links to the old world and rigid body are dropped, but an existing shape and the settings it was
// built from are kept, so enabling again need not build it anew.
void Collider::Body::Revive(PhysicsWorld::Impl* w, uint32_t s) {
    world = w;
    serial = s;
    attached = nullptr;
    own = Holder{};
    object.reset(); // a fresh object, as a new collider gets; the library hands the block back
    local = rel = btTransform::getIdentity();
    pending = inWorld = queued = false;
    if (!shape) shapeStale = true;
    nearestBody = nullptr;
    nearestEpoch = nearestChain = 0;
    seenVersion = 0;
    seenLayer = -1;
}

void Collider::Body::TransformChanged() {
    // The body this collider is part of being moved to its simulated pose: the collider moves with
    // it and its place in the body stays, so there is nothing to sync (the pull notes the version).
    if (world && attached && attached == world->writingPose) return;
    Queue();
}

void Collider::Body::LayerChanged() {
    if (world && filedLayer >= 0) {
        world->Unfile(this);
        world->File(this);
    }
    Queue();
}

void Collider::Body::Queue() {
    // The flag keeps a body from being listed twice, and one without a world has no list to join.
    if (queued || !world) return;
    queued = true;
    world->dirtyColliders.push_back(this);
}

// Copies the fields that matter to the simulation. The mesh is noted by address and version, so
// both a swapped mesh and one edited in place with a new version are noticed.
Collider::Body::Settings Collider::Body::Read(const Collider& c, ShapeKind kind) {
    Settings s;
    s.Trigger = c.IsTrigger;
    s.Center = c.Center;
    s.Friction = c.Friction;
    s.Bounciness = c.Bounciness;
    switch (kind) {
    case ShapeKind::Sphere:
        s.Dimensions = {static_cast<const SphereCollider&>(c).Radius, 0, 0};
        break;
    case ShapeKind::Box:
        s.Dimensions = static_cast<const BoxCollider&>(c).Size;
        break;
    case ShapeKind::Mesh: {
        const auto& m = static_cast<const MeshCollider&>(c).SharedMesh;
        s.MeshData = m.get();
        s.MeshVersion = m ? m->Version : 0;
        break;
    }
    }
    return s;
}

// A solid collider belonging to a rigid body is represented by that body's holder and collision
// object; any other collider uses its own. CollisionObject makes the same choice, so the two have
// to stay in step.
const Holder& Collider::Body::HolderRef() const {
    return IsSolidOfBody() ? attached->holder : own;
}

btCollisionObject* Collider::Body::CollisionObject() const {
    return IsSolidOfBody() ? static_cast<btCollisionObject*>(attached->rb.get()) : object.get();
}

// The collision object may be the rigid body's, so local adds the collider's place within it.
btTransform Collider::Body::WorldTransform() const {
    return CollisionObject()->getWorldTransform() * local;
}

btTransform Collider::Body::FrameInWorld() const {
    const Transform& t = *owner->transform();
    // The offset is added before TransformPoint so that it gets the object's scale and rotation
    // like Center: an offset of 1 under scale 3 lands 3 units away. The result carries no scale,
    // as the shape already has it.
    return ToBt(t.TransformPoint(applied.Center + frameOffset), t.Rotation());
}

// Replaces the shape with one for the current fields and scale. False means there is no shape, and
// the collider takes part in no contact. The stale mark is cleared even then, so a useless mesh is
// not marked for another attempt by this call. With asBox, a mesh is replaced by its bounding box.
bool Collider::Body::BuildShape(bool asBox) {
    applied = Read(*owner, kind);
    builtScale = owner->transform()->LossyScale();
    shapeStale = false;
    // The shape goes first because a mesh shape points to meshArray, which in turn points into the
    // vertex and index vectors.
    shape.reset();
    meshArray.reset();
    meshVertices.clear();
    meshIndices.clear();
    meshAsBox = false;
    frameOffset = {0, 0, 0};
    const Vec3 scale = glm::abs(builtScale);
    switch (kind) {
    case ShapeKind::Sphere:
        // A sphere cannot be stretched, so the largest axis counts: radius 0.5 under scale (1, -3,
        // 2) becomes 1.5.
        radius = std::max(std::fabs(applied.Dimensions.x) * MaxAbs(scale), MinimumSize);
        shape = std::make_unique<btSphereShape>(radius);
        return true;
    case ShapeKind::Box:
        // Half the scaled size, with signs dropped: size 2 under scale -3 gives 3. A flat side is
        // raised to MinimumSize.
        halfExtents = ToBt(glm::max(glm::abs(applied.Dimensions) * scale * 0.5f, Vec3(MinimumSize)));
        shape = MakeBox(halfExtents);
        return true;
    case ShapeKind::Mesh:
        break;
    }
    const Mesh* mesh = applied.MeshData;
    if (!mesh || mesh->Indices.size() < 3) {
        Log::Warning("MeshCollider on '{}' has no mesh with triangles; it collides with nothing",
                     owner->gameObject()->Path());
        return false;
    }
    if (asBox) {
        Vec3 mn, mx;
        mesh->Bounds(mn, mx);
        // The middle of the bounds stays unscaled because FrameInWorld scales it, while the half
        // extents are scaled here. Bounds from -1 to 3 under scale 2 give an offset of 1 and a
        // half extent of 4.
        frameOffset = (mn + mx) * 0.5f;
        halfExtents = ToBt(glm::max(glm::abs((mx - mn) * scale) * 0.5f, Vec3(MinimumSize)));
        shape = MakeBox(halfExtents);
        meshAsBox = true;
        return true;
    }
    meshVertices.reserve(mesh->Vertices.size() * 3);
    for (const Vec3& v : mesh->Vertices) {
        // The signed scale is used here, so a mirrored object gets a mirrored mesh.
        const Vec3 p = v * builtScale;
        meshVertices.insert(meshVertices.end(), {p.x, p.y, p.z});
    }
    const size_t vertexCount = mesh->Vertices.size();
    // Indices left over after the last full triple are ignored: 8 indices make 2 triangles.
    for (size_t i = 0; i + 2 < mesh->Indices.size(); i += 3) {
        const uint32_t a = mesh->Indices[i], b = mesh->Indices[i + 1], c = mesh->Indices[i + 2];
        // An index past the vertices would make the library read outside the array; that triangle
        // alone is dropped.
        if (a >= vertexCount || b >= vertexCount || c >= vertexCount) continue;
        meshIndices.insert(meshIndices.end(),
                           {static_cast<int>(a), static_cast<int>(b), static_cast<int>(c)});
    }
    if (meshIndices.empty()) {
        Log::Warning("MeshCollider on '{}': mesh '{}' has no valid triangles; it collides with nothing",
                     owner->gameObject()->Path(), mesh->Name);
        return false;
    }
    // The library keeps pointers to both vectors and copies nothing, so they must not be resized
    // or freed while the shape exists. Strides are in bytes.
    meshArray = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(meshIndices.size() / 3), meshIndices.data(), static_cast<int>(3 * sizeof(int)),
        static_cast<int>(vertexCount), meshVertices.data(), static_cast<int>(3 * sizeof(btScalar)));
    shape = std::make_unique<btBvhTriangleMeshShape>(meshArray.get(), true);
    return true;
}

// Exact for spheres and boxes: half extents 1, 2, 3 give 48. A triangle mesh counts as its
// bounding box, which may be larger than the mesh, and needs a built shape.
float Collider::Body::Volume() const {
    if (kind == ShapeKind::Sphere) return 4.0f / 3.0f * Mathf::PI * radius * radius * radius;
    if (kind == ShapeKind::Box || meshAsBox)
        return 8.0f * halfExtents.x() * halfExtents.y() * halfExtents.z();
    btVector3 mn, mx;
    shape->getAabb(btTransform::getIdentity(), mn, mx);
    const btVector3 d = mx - mn;
    return d.x() * d.y() * d.z();
}

// The largest ball that fits inside, centred: half extents 1, 2, 3 give 1. A triangle mesh is a
// surface without an inside, so it gives 0.
float Collider::Body::InscribedRadius() const {
    if (kind == ShapeKind::Sphere) return radius;
    if (kind == ShapeKind::Box || meshAsBox) return halfExtents[halfExtents.minAxis()];
    return 0;
}

// ---- the components ----

Collider::Collider() = default;

Collider::~Collider() {
    // The world holds a plain pointer to the body, so it has to let go before the body is freed. A
    // parked body has already been removed.
    if (body && body->world) body->world->RemoveCollider(body.get());
}

void Collider::OnEnable() {
    Engine* engine = GetScene()->GetEngine();
    if (!engine) return;
    if (!KindOf(*this)) {
        Log::Error("Collider on '{}' has no shape; use a BoxCollider, SphereCollider or MeshCollider",
                   gameObject()->Path());
        return;
    }
    PhysicsWorld::Impl& w = engine->Physics().GetImpl();
    // A parked body is reused with a new serial, as if the collider had just been made.
    if (parked) {
        body = std::move(parked);
        body->Revive(&w, w.nextSerial++);
    } else {
        body = std::make_unique<Body>(this, &w, w.nextSerial++);
    }
    w.AddCollider(body.get());
}

void Collider::OnPrewarm() {
    Engine* engine = GetScene()->GetEngine();
    if (!engine || body || parked || !KindOf(*this)) return;
    parked = std::make_unique<Body>(this, &engine->Physics().GetImpl(), 0);
}

void Collider::OnDisable() {
    if (!body) return;
    if (body->world) body->world->RemoveCollider(body.get());
    parked = std::move(body);
}

Rigidbody* Collider::AttachedRigidbody() const {
    if (!body || !body->world) return nullptr;
    // While the body is pending, its attachment may not be settled yet, so the nearest rigid body
    // is looked up instead.
    Rigidbody::Body* b = body->pending ? body->world->NearestBody(*this) : body->attached;
    return b ? b->owner : nullptr;
}

void Collider::GetBounds(Vec3& min, Vec3& max) const {
    const Transform& t = *transform();
    const Vec3 scale = glm::abs(t.LossyScale());
    const glm::mat3 rotation = glm::mat3_cast(t.Rotation());
    Vec3 centre = t.TransformPoint(Center);
    Vec3 half{0, 0, 0};
    switch (KindOf(*this).value_or(ShapeKind::Box)) {
    case ShapeKind::Sphere:
        half = Vec3(std::fabs(static_cast<const SphereCollider*>(this)->Radius) * MaxAbs(scale));
        min = centre - half;
        max = centre + half;
        return;
    case ShapeKind::Box:
        // Box is also the fallback for a collider without a shape, so the cast is checked; such a
        // collider gets bounds of zero size at its centre.
        if (auto* box = dynamic_cast<const BoxCollider*>(this)) half = glm::abs(box->Size) * scale * 0.5f;
        break;
    case ShapeKind::Mesh:
        if (auto& mesh = static_cast<const MeshCollider*>(this)->SharedMesh) {
            Vec3 mn, mx;
            mesh->Bounds(mn, mx);
            centre = t.TransformPoint(Center + (mn + mx) * 0.5f);
            half = glm::abs(mx - mn) * scale * 0.5f;
        }
        break;
    }
    // Extent of the turned box along each world axis.
    Vec3 extent{0, 0, 0};
    // Column k of the rotation is the box's own axis k in world space. Half extents (2, 1, 1)
    // turned 45 degrees about z reach 0.707 * 2 + 0.707 * 1 = 2.12 along x.
    for (int axis = 0; axis < 3; ++axis)
        for (int k = 0; k < 3; ++k)
            extent[axis] += std::fabs(rotation[k][axis]) * half[k];
    min = centre - extent;
    max = centre + extent;
}

void Collider::Fields(FieldList<Collider>& f) {
    f.Add("IsTrigger", &Collider::IsTrigger)
        .Add("Center", &Collider::Center)
        .Add("Bounciness", &Collider::Bounciness)
        .Add("Friction", &Collider::Friction);
}

namespace {
// The shape classes list the base's fields first, from its one table.
template <class T> void AddColliderFields(FieldList<T>& f) {
    FieldList<Collider> base;
    Collider::Fields(base);
    for (auto& info : base.Infos())
        f.Infos().push_back(std::move(info));
}
} // namespace

void BoxCollider::Fields(FieldList<BoxCollider>& f) {
    AddColliderFields(f);
    f.Add("Size", &BoxCollider::Size);
}

void SphereCollider::Fields(FieldList<SphereCollider>& f) {
    AddColliderFields(f);
    f.Add("Radius", &SphereCollider::Radius);
}

void MeshCollider::SetMesh(std::shared_ptr<const Mesh> mesh) {
    // Only a shared primitive can be written back by name.
    MeshName = mesh && Mesh::Primitive(mesh->Name) == mesh ? mesh->Name : "";
    SharedMesh = std::move(mesh);
    // A collider already in the world is synced at once; otherwise the new mesh waits for
    // OnEnable.
    if (body && body->world) body->world->SyncCollider(body.get());
}

void MeshCollider::Fields(FieldList<MeshCollider>& f) {
    AddColliderFields(f);
    FieldInfo mesh;
    mesh.Name = "Mesh";
    mesh.Read = [](void* o, const Json& j, LoadContext& ctx) {
        auto* self = static_cast<MeshCollider*>(o);
        if (j.is_null()) {
            self->SharedMesh.reset();
            self->MeshName.clear();
            return;
        }
        std::string name = FieldCodecs::Text(j, ctx);
        auto primitive = Mesh::Primitive(name);
        if (!primitive)
            ctx.Fail("unknown mesh '" + name + "' (expected box, sphere, cylinder, plane or quad)");
        self->SharedMesh = std::move(primitive);
        self->MeshName = std::move(name);
    };
    mesh.Write = [](const void* o, SaveContext&) -> Json {
        auto* self = static_cast<const MeshCollider*>(o);
        // A mesh set from code that is no shared primitive has an empty name and is saved as null.
        if (!self->SharedMesh || self->MeshName.empty()) return nullptr;
        return self->MeshName;
    };
    mesh.Copy = [](void* d, const void* s, CopyContext&) {
        auto* dst = static_cast<MeshCollider*>(d);
        auto* src = static_cast<const MeshCollider*>(s);
        // The copy shares the mesh itself, including one that has no name to save.
        dst->SharedMesh = src->SharedMesh;
        dst->MeshName = src->MeshName;
    };
    f.Infos().push_back(std::move(mesh));
}
