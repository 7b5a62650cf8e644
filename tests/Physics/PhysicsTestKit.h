/*
 * Gives each test its own running world and a way to look at what the physics reported. The
 * fixture holds the engine and its scene, its helpers build objects with colliders and bodies, and
 * the Run methods move time on in steps of 0.02 seconds. A ContactLog on an object turns its enter
 * hooks into entries, which the test counts and compares afterwards. Logs go on before the run,
 * since a touch is reported when it begins.
 */
#pragma once
// A small world per test: an engine, helpers that build bodies and colliders in code, and a
// component that records contact reports.
#include "Platform/Engine.h"
#include "Platform/Mesh.h"
#include "Platform/Physics.h"
#include "Platform/Scene.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Records every contact report its object receives; optional actions run inside the report.
class ContactLog : public Component {
public:
    struct Entry {
        bool Trigger = false;
        std::string This, Other; // collider object names
        int Points = 0;
        Vec3 Normal{0, 0, 0}; // the first point's
        Vec3 RelativeVelocity{0, 0, 0};
        // These pointers are kept as reported and do not follow the object's lifetime: compare
        // them, but do not read through them once the other object may be destroyed.
        Rigidbody* OtherBody = nullptr;
        GameObject* OtherObject = nullptr;
    };
    std::vector<Entry> Entries;
    std::function<void()> OnReport;

    void OnCollisionEnter(const Collision& c) override {
        Entry e;
        e.This = c.ThisCollider->gameObject()->Name();
        e.Other = c.OtherCollider->gameObject()->Name();
        e.Points = static_cast<int>(c.Contacts.size());
        if (!c.Contacts.empty()) e.Normal = c.Contacts[0].Normal;
        e.RelativeVelocity = c.RelativeVelocity;
        e.OtherBody = c.OtherRigidbody;
        e.OtherObject = c.OtherObject;
        // Stored before OnReport runs, so the touch is counted even if the action destroys or
        // switches off this object.
        Entries.push_back(e);
        if (OnReport) OnReport();
    }
    // The hook is given just the other collider, so This stays empty and Points, Normal and the
    // velocity keep their defaults.
    void OnTriggerEnter(Collider& other) override {
        Entry e;
        e.Trigger = true;
        e.Other = other.gameObject()->Name();
        Entries.push_back(e);
        if (OnReport) OnReport();
    }
    int Collisions() const { return Count(false); }
    int Triggers() const { return Count(true); }

private:
    int Count(bool trigger) const {
        int n = 0;
        for (auto& e : Entries)
            n += e.Trigger == trigger;
        return n;
    }
};

class PhysicsTest : public ::testing::Test {
protected:
    static constexpr float Step = 0.02f;

    Engine engine;
    // Must stay declared after engine, because members are initialised in that order and this one
    // is taken from it.
    Scene& scene = engine.ActiveScene();

    // One frame of one physics step each.
    void RunSteps(int steps) { engine.RunFrames(steps, Step); }
    // Adding a half rounds to the nearest step: 3 seconds give 150, where a quotient of 149.99
    // would otherwise be cut to 149.
    void RunSeconds(float seconds) { RunSteps(static_cast<int>(seconds / Step + 0.5f)); }

    GameObject* Make(const std::string& name, const Vec3& position, Transform* parent = nullptr) {
        GameObject* o = scene.CreateObject(name, parent);
        if (parent)
            o->transform().SetLocalPosition(position);
        else
            o->transform().SetPosition(position);
        return o;
    }
    BoxCollider* AddBox(GameObject* o, const Vec3& size, const Vec3& center = {0, 0, 0}) {
        auto* box = o->AddComponent<BoxCollider>();
        box->Size = size;
        box->Center = center;
        return box;
    }
    SphereCollider* AddSphere(GameObject* o, float radius) {
        auto* sphere = o->AddComponent<SphereCollider>();
        sphere->Radius = radius;
        return sphere;
    }
    Rigidbody* AddBody(GameObject* o, float mass = 1) {
        auto* rb = o->AddComponent<Rigidbody>();
        rb->Mass = mass;
        return rb;
    }
    // A static box whose top face is at y = top.
    GameObject* Floor(float top = 0, const Vec3& size = {40, 1, 40}) {
        // The position is the box's centre, half its height below the top: with top 0 and height 1
        // it is y = -0.5.
        GameObject* o = Make("Floor", {0, top - size.y * 0.5f, 0});
        AddBox(o, size);
        return o;
    }
    GameObject* Ball(const std::string& name, const Vec3& position, float radius = 0.5f, float mass = 1) {
        GameObject* o = Make(name, position);
        AddSphere(o, radius);
        AddBody(o, mass);
        return o;
    }
    GameObject* StaticBox(const std::string& name, const Vec3& position, const Vec3& size = {1, 1, 1},
                          int layer = 0) {
        GameObject* o = Make(name, position);
        o->SetLayer(layer);
        AddBox(o, size);
        return o;
    }
    static Rigidbody* BodyOf(GameObject* o) { return o->GetComponent<Rigidbody>(); }
    // World height of the object's origin, so a ball of radius 0.5 resting on a floor at 0 reads
    // 0.5.
    static float Height(GameObject* o) { return o->transform().Position().y; }
};

inline void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance,
                       const std::string& what = "") {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}
