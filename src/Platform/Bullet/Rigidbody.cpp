// The Rigidbody component: settings, velocities, forces and sleep, on top of the simulation's body.
#include "Platform/Bullet/Convert.h"
#include "Platform/Bullet/WorldImpl.h"

#include "Platform/ComponentRegistry.h"
#include "Platform/Engine.h"
#include "Platform/Scene.h"

#include <algorithm>

// Gives a component's plain fields a simulated counterpart and passes calls on to it. Enabling
// creates or revives a Body and registers it with the world; disabling unregisters it and parks it
// for the next enable. Calls that act on the simulated body go through Live, which first has the
// world take in changed fields. Moves and angular accelerations are only stored in the Body until
// the next step. While the component is disabled, setters change fields at most, and velocities
// read as zero.
KR_COMPONENT(Rigidbody);

namespace {
constexpr float MinimumMass = 1e-6f;
}

// ---- the simulation's side ----

Rigidbody::Body::Body(Rigidbody* o, PhysicsWorld::Impl* w) : owner(o) {
    holder.kind = Holder::Kind::Body;
    holder.body = this;
    holder.layerOwner = o->gameObject();
    solids.reserve(2); // a body's own collider or two, so placing them takes no new memory
    Revive(w);
}

// Runs for a new Body and for a parked one, so state added to Body must be reset here too, or it
// leaks from one enable into the next.
void Rigidbody::Body::Revive(PhysicsWorld::Impl* w) {
    world = w;
    serial = 0;
    // A fresh library body and compound, as a new component gets; the library hands their blocks
    // back, so this allocates nothing once warm.
    rb.reset();
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &empty, btVector3(1, 1, 1));
    rb = std::make_unique<btRigidBody>(info);
    // The library body is a new object each time, so the links in both directions have to be set
    // again.
    holder.object = rb.get();
    rb->setUserPointer(&holder);
    // Freed only after the old library body, which may have used it as its shape.
    compound.reset();
    solids.clear();
    shaped = 0;
    triggers.clear();
    compoundHasMesh = false;
    principal = principalInv = btTransform::getIdentity();
    unitInertia = btVector3(1, 1, 1);
    warnedCcd = false;
    inWorld = false;
    needsRebuild = isNew = true;
    applied = Read(*owner);
    dampingStep = 0;
    activeBefore = false;
    seenVersion = 0;
    seenLayer = -1;
    movePosition = moveRotation = moved = false;
    targetPosition = {0, 0, 0};
    targetRotation = Quat{1, 0, 0, 0};
    angularAcceleration.setZero();
    velocityBefore.setZero();
}

Rigidbody::Body::~Body() = default;

// Filled by position, so the order must match Settings. MaxAngularVelocity and DetectCollisions
// are not part of it, so comparing Settings does not reveal a change in them.
Rigidbody::Body::Settings Rigidbody::Body::Read(const Rigidbody& r) {
    return {r.Mass, r.Drag, r.AngularDrag, r.UseGravity, r.IsKinematic, r.Detection};
}

btTransform Rigidbody::Body::Pose() const {
    const Transform& t = owner->gameObject()->transform();
    return ToBt(t.Position(), t.Rotation());
}

// Uses the mass last applied, not the field: 2 stays 2, while 0 or a negative value gives 1e-6,
// since the library treats zero mass as immovable.
float Rigidbody::Body::Mass() const {
    return std::max(applied.Mass, MinimumMass);
}

// ---- the component ----

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
    // The world keeps plain pointers to bodies, so this one must leave before it is freed. A
    // parked body has already left.
    if (body && body->world) body->world->RemoveBody(body.get());
}

void Rigidbody::OnEnable() {
    Engine* engine = GetScene()->GetEngine();
    if (!engine) return;
    PhysicsWorld::Impl& w = engine->Physics().GetImpl();
    if (parked) {
        body = std::move(parked);
        body->Revive(&w);
    } else {
        body = std::make_unique<Body>(this, &w);
    }
    w.AddBody(body.get());
}

void Rigidbody::OnPrewarm() {
    Engine* engine = GetScene()->GetEngine();
    // Does nothing if a Body exists in either place. The parked one is not registered, and
    // OnEnable revives it, picking up fields changed in between.
    if (!engine || body || parked) return;
    parked = std::make_unique<Body>(this, &engine->Physics().GetImpl());
}

void Rigidbody::OnDisable() {
    if (!body) return;
    if (body->world) body->world->RemoveBody(body.get());
    parked = std::move(body);
}

void Rigidbody::Fields(FieldList<Rigidbody>& f) {
    f.Add("Mass", &Rigidbody::Mass)
        .Add("Drag", &Rigidbody::Drag)
        .Add("AngularDrag", &Rigidbody::AngularDrag)
        .Add("MaxAngularVelocity", &Rigidbody::MaxAngularVelocity)
        .Add("UseGravity", &Rigidbody::UseGravity)
        .Add("IsKinematic", &Rigidbody::IsKinematic)
        .Enum("Detection", &Rigidbody::Detection, {"Discrete", "Continuous"})
        .Add("DetectCollisions", &Rigidbody::DetectCollisions);
}

namespace {
// The simulated body with the component's current fields applied, or null while not simulated.
btRigidBody* Live(const std::unique_ptr<Rigidbody::Body>& body) {
    if (!body || !body->world) return nullptr;
    body->world->Refresh(body.get());
    return body->rb.get();
}
} // namespace

// Reads the library body directly, without applying changed fields first.
Vec3 Rigidbody::Velocity() const {
    return body ? ToVec(body->rb->getLinearVelocity()) : Vec3{0, 0, 0};
}

void Rigidbody::SetVelocity(const Vec3& v) {
    btRigidBody* rb = Live(body);
    if (!rb) return;
    rb->setLinearVelocity(ToBt(v));
    // Setting zero does not wake a sleeping body, so stopping a body at rest leaves it asleep.
    if (v != Vec3{0, 0, 0}) rb->activate();
}

Vec3 Rigidbody::AngularVelocity() const {
    return body ? ToVec(body->rb->getAngularVelocity()) : Vec3{0, 0, 0};
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
    btRigidBody* rb = Live(body);
    if (!rb) return;
    rb->setAngularVelocity(ToBt(w));
    if (w != Vec3{0, 0, 0}) rb->activate();
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    btRigidBody* rb = Live(body);
    // Checked after Live, so an IsKinematic changed just before this call already counts.
    if (!rb || body->Kinematic()) return;
    const btVector3 f = ToBt(force);
    switch (mode) {
    case ForceMode::Force:
        rb->applyCentralForce(f);
        break;
    case ForceMode::Acceleration:
        // The step divides by mass again: an acceleration of 3 on mass 2 becomes a force of 6, and
        // so 3 whatever the mass.
        rb->applyCentralForce(f * body->Mass());
        break;
    case ForceMode::Impulse:
        // Changes velocity at once by impulse over mass: 6 on mass 2 adds 3.
        rb->applyCentralImpulse(f);
        break;
    case ForceMode::VelocityChange:
        rb->setLinearVelocity(rb->getLinearVelocity() + f);
        break;
    }
    // A sleeping body is not integrated, so the push would have no effect without this.
    rb->activate();
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
    btRigidBody* rb = Live(body);
    if (!rb || body->Kinematic()) return;
    const btVector3 t = ToBt(torque);
    switch (mode) {
    case ForceMode::Force:
        rb->applyTorque(t);
        break;
    case ForceMode::Acceleration:
        // Summed, so several calls before one step add up.
        body->angularAcceleration += t;
        break; // added at the step, whatever the inertia
    case ForceMode::Impulse:
        rb->applyTorqueImpulse(t);
        break;
    case ForceMode::VelocityChange:
        rb->setAngularVelocity(rb->getAngularVelocity() + t);
        break;
    }
    rb->activate();
}

void Rigidbody::AddForceAtPosition(const Vec3& force, const Vec3& position, ForceMode mode) {
    btRigidBody* rb = Live(body);
    if (!rb || body->Kinematic()) return;
    const btVector3 f = ToBt(force);
    // Measured from the centre of mass in world axes: centre (0, 1, 0) and position (0, 3, 0) give
    // (0, 2, 0). A push at the centre has no arm and causes no spin.
    const btVector3 arm = ToBt(position) - rb->getCenterOfMassPosition();
    switch (mode) {
    case ForceMode::Force:
        rb->applyForce(f, arm);
        break;
    case ForceMode::Acceleration:
        rb->applyForce(f * body->Mass(), arm);
        break;
    case ForceMode::Impulse:
        rb->applyImpulse(f, arm);
        break;
    case ForceMode::VelocityChange:
        // The mass cancels for the linear part only; the spin gained still depends on mass and
        // inertia.
        rb->applyImpulse(f * body->Mass(), arm);
        break;
    }
    rb->activate();
}

void Rigidbody::SetKinematic(bool kinematic) {
    IsKinematic = kinematic;
    // Called for its refresh alone, so the change reaches the simulation now instead of at the
    // next step.
    Live(body);
}

void Rigidbody::SetDrag(float drag) {
    Drag = drag;
    Live(body);
}

void Rigidbody::SetUseGravity(bool use) {
    UseGravity = use;
    Live(body);
}

void Rigidbody::SetDetection(CollisionDetection mode) {
    Detection = mode;
    Live(body);
}

void Rigidbody::SetDetectCollisions(bool on) {
    DetectCollisions = on; // the pair rules read it at every step
    // Forced, because a plain activate() skips kinematic bodies.
    if (btRigidBody* rb = Live(body); rb && on) rb->activate(true);
}

void Rigidbody::MovePosition(const Vec3& p) {
    if (!body) return;
    // Position and rotation have separate flags, so either can be moved alone. A second call
    // before the step replaces the first target.
    body->movePosition = true;
    body->targetPosition = p;
}

void Rigidbody::MoveRotation(const Quat& q) {
    if (!body) return;
    body->moveRotation = true;
    body->targetRotation = q;
}

bool Rigidbody::IsSleeping() const {
    return body && body->inWorld && body->rb->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::Sleep() {
    btRigidBody* rb = Live(body);
    if (!rb || !body->inWorld) return;
    // A dynamic body is stopped first, so it does not resume its old motion when woken.
    if (!body->Kinematic()) {
        rb->setLinearVelocity(btVector3(0, 0, 0));
        rb->setAngularVelocity(btVector3(0, 0, 0));
    }
    // The forced form also takes effect on a body whose deactivation is disabled, where
    // setActivationState would be ignored.
    rb->forceActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (btRigidBody* rb = Live(body)) rb->activate(true);
}
