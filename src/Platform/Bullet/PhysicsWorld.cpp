// Placeholder until the Bullet world lands: no simulation, no hits.
#include "Platform/Physics.h"
struct PhysicsWorld::Impl {};
struct Collider::Body {};
struct Rigidbody::Body {};
PhysicsWorld::PhysicsWorld() : impl(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;
void PhysicsWorld::Step(float) {}
int PhysicsWorld::BodyCount() const { return 0; }
Collider::~Collider() = default;
Rigidbody::~Rigidbody() = default;
void Collider::OnEnable() {}
void Collider::OnDisable() {}
void Rigidbody::OnEnable() {}
void Rigidbody::OnDisable() {}
void Rigidbody::SetKinematic(bool k) { IsKinematic = k; }
