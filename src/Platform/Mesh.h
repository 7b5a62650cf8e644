#pragma once
// Triangle meshes made at run time: positions, normals, texture coordinates and triangle indices.
// Shared by the renderer and the mesh collider.
#include "Platform/Math.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Mesh {
public:
    std::string Name;
    std::vector<Vec3> Vertices;
    std::vector<Vec3> Normals;
    std::vector<Vec2> UVs;
    std::vector<uint32_t> Indices; // three per triangle, counter-clockwise seen from outside
    // Skinned meshes only: up to four joints per vertex and their weights (summing to 1).
    std::vector<std::array<uint8_t, 4>> Joints;
    std::vector<Vec4> Weights;

    // Bumped by every change so caches (GPU buffers, collision shapes) know to rebuild.
    uint32_t Version = 0;
    void Changed() { ++Version; }

    void RecalculateNormals();
    void Bounds(Vec3& min, Vec3& max) const;
    size_t TriangleCount() const { return Indices.size() / 3; }

    // Primitives, centred on the origin.
    static std::shared_ptr<Mesh> Box(const Vec3& size = {1, 1, 1});
    static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int slices = 24, int stacks = 16);
    static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 2.0f, int slices = 24);
    static std::shared_ptr<Mesh> Plane(const Vec2& size = {10, 10}); // in x/z, facing up
    static std::shared_ptr<Mesh> Quad(const Vec2& size = {1,
                                                          1}); // in x/y, facing -z (towards a camera at -z)
    // By name: "box", "sphere", "cylinder", "plane", "quad" (shared instances); null if unknown.
    static std::shared_ptr<const Mesh> Primitive(std::string_view name);
};
