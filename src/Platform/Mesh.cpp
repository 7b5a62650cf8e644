/*
 * Builds simple meshes as parallel vertex, normal and UV arrays plus a triangle index list, and
 * derives normals and bounds from such data. Triangles are wound counter-clockwise seen from the
 * side their normals point to, which is also the direction RecalculateNormals computes. Vertices
 * are duplicated wherever neighbouring faces need different normals or UVs. Primitive hands out
 * shared read-only instances, while the shape functions return a new mesh on each call.
 */
#include "Platform/Mesh.h"

#include <map>

void Mesh::RecalculateNormals() {
    Normals.assign(Vertices.size(), Vec3{0, 0, 0});
    // Indices left over after the last full triple are ignored. Each index must be below the
    // vertex count, as nothing checks it here.
    for (size_t i = 0; i + 2 < Indices.size(); i += 3) {
        const Vec3& a = Vertices[Indices[i]];
        const Vec3& b = Vertices[Indices[i + 1]];
        const Vec3& c = Vertices[Indices[i + 2]];
        // The cross product is left unnormalized: its length is twice the triangle's area, so
        // larger triangles weigh more in a shared vertex's normal.
        Vec3 n = glm::cross(b - a, c - a);
        for (int k = 0; k < 3; ++k)
            Normals[Indices[i + k]] += n;
    }
    // A vertex used by no triangle keeps a zero normal, because Normalized leaves zero as it is.
    for (auto& n : Normals)
        n = Vectors::Normalized(n);
    Changed();
}

void Mesh::Bounds(Vec3& min, Vec3& max) const {
    if (Vertices.empty()) {
        min = max = Vec3{0, 0, 0};
        return;
    }
    // Starting from a real vertex keeps the origin out of the box when the mesh does not surround
    // it.
    min = max = Vertices[0];
    for (auto& v : Vertices) {
        min = glm::min(min, v);
        max = glm::max(max, v);
    }
}

std::shared_ptr<Mesh> Mesh::Box(const Vec3& size) {
    auto m = std::make_shared<Mesh>();
    m->Name = "box";
    Vec3 h = size * 0.5f;
    // One quad per face so every face has its own flat normal.
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& n : normals) {
        // u must not be parallel to n, or the cross product below would be zero; the top and
        // bottom faces therefore use x instead of y.
        Vec3 u = std::fabs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
        Vec3 v = glm::cross(n, u);
        uint32_t base = static_cast<uint32_t>(m->Vertices.size());
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (auto& c : corners) {
            Vec3 p = n + u * c[0] + v * c[1];
            // p is a corner of a cube from -1 to 1, scaled per axis. For size (2, 4, 6), the first
            // corner of the +x face is (1, -1, -1) * (1, 2, 3) = (1, -2, -3).
            m->Vertices.push_back(p * h);
            m->Normals.push_back(n);
            m->UVs.push_back({(c[0] + 1) * 0.5f, (c[1] + 1) * 0.5f});
        }
        // Wind so the face is counter-clockwise seen from outside (along n).
        bool ccw = glm::dot(glm::cross(u, v), n) > 0;
        if (ccw)
            m->Indices.insert(m->Indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        else
            m->Indices.insert(m->Indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    }
    return m;
}

std::shared_ptr<Mesh> Mesh::Sphere(float radius, int slices, int stacks) {
    auto m = std::make_shared<Mesh>();
    m->Name = "sphere";
    for (int i = 0; i <= stacks; ++i) {
        float v = static_cast<float>(i) / stacks;
        float phi = v * Mathf::PI;
        // Runs to slices inclusive: the last column repeats the first position with u = 1, so the
        // texture does not run backwards across the seam. Both counts must be at least 1, since
        // they are divisors.
        for (int j = 0; j <= slices; ++j) {
            float u = static_cast<float>(j) / slices;
            float theta = u * 2 * Mathf::PI;
            Vec3 n{std::sin(phi) * std::sin(theta), std::cos(phi), std::sin(phi) * std::cos(theta)};
            m->Vertices.push_back(n * radius);
            m->Normals.push_back(n);
            m->UVs.push_back({u, 1 - v});
        }
    }
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            // Each row holds slices + 1 vertices, and b lies directly below a. With 4 slices, i =
            // 1 and j = 2 give a = 7 and b = 12. At the poles one triangle of each pair has no
            // area.
            uint32_t a = i * (slices + 1) + j, b = a + slices + 1;
            m->Indices.insert(m->Indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    return m;
}

std::shared_ptr<Mesh> Mesh::Cylinder(float radius, float height, int slices) {
    auto m = std::make_shared<Mesh>();
    m->Name = "cylinder";
    float h = height * 0.5f;
    for (int j = 0; j <= slices; ++j) {
        float t = 2 * Mathf::PI * j / slices;
        Vec3 n{std::sin(t), 0, std::cos(t)};
        m->Vertices.push_back(n * radius + Vec3{0, -h, 0});
        m->Vertices.push_back(n * radius + Vec3{0, h, 0});
        m->Normals.push_back(n);
        m->Normals.push_back(n);
        float u = static_cast<float>(j) / slices;
        m->UVs.push_back({u, 0});
        m->UVs.push_back({u, 1});
    }
    for (int j = 0; j < slices; ++j) {
        // Side vertices come in pairs, even at the bottom and odd at the top, so column j starts
        // at 2 * j.
        uint32_t a = j * 2;
        m->Indices.insert(m->Indices.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
    }
    // The caps get their own rim vertices, because the side's normals point outwards and a cap's
    // point along y.
    for (int cap = 0; cap < 2; ++cap) {
        float y = cap ? h : -h;
        Vec3 n{0, cap ? 1.0f : -1.0f, 0};
        uint32_t centre = static_cast<uint32_t>(m->Vertices.size());
        m->Vertices.push_back({0, y, 0});
        m->Normals.push_back(n);
        m->UVs.push_back({0.5f, 0.5f});
        for (int j = 0; j <= slices; ++j) {
            float t = 2 * Mathf::PI * j / slices;
            m->Vertices.push_back({std::sin(t) * radius, y, std::cos(t) * radius});
            m->Normals.push_back(n);
            m->UVs.push_back({0.5f + std::sin(t) * 0.5f, 0.5f + std::cos(t) * 0.5f});
        }
        for (int j = 0; j < slices; ++j) {
            uint32_t a = centre + 1 + j;
            // The rim runs the same way round for both caps, so the bottom one swaps two indices
            // to face down.
            if (cap)
                m->Indices.insert(m->Indices.end(), {centre, a, a + 1});
            else
                m->Indices.insert(m->Indices.end(), {centre, a + 1, a});
        }
    }
    return m;
}

std::shared_ptr<Mesh> Mesh::Plane(const Vec2& size) {
    auto m = std::make_shared<Mesh>();
    m->Name = "plane";
    Vec2 h = size * 0.5f;
    m->Vertices = {{-h.x, 0, -h.y}, {h.x, 0, -h.y}, {h.x, 0, h.y}, {-h.x, 0, h.y}};
    m->Normals.assign(4, Vec3{0, 1, 0});
    m->UVs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // This order faces +y; 0, 1, 2 would face down, against the normals.
    m->Indices = {0, 2, 1, 0, 3, 2};
    return m;
}

std::shared_ptr<Mesh> Mesh::Quad(const Vec2& size) {
    auto m = std::make_shared<Mesh>();
    m->Name = "quad";
    Vec2 h = size * 0.5f;
    m->Vertices = {{-h.x, -h.y, 0}, {h.x, -h.y, 0}, {h.x, h.y, 0}, {-h.x, h.y, 0}};
    // The quad faces -z, towards a viewer who looks along forward.
    m->Normals.assign(4, Vec3{0, 0, -1});
    m->UVs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    m->Indices = {0, 2, 1, 0, 3, 2};
    return m;
}

std::shared_ptr<const Mesh> Mesh::Primitive(std::string_view name) {
    // Built once, on the first call, and then shared by every caller, hence the const meshes. The
    // transparent comparator allows a lookup by string_view without making a string.
    static const std::map<std::string, std::shared_ptr<const Mesh>, std::less<>> shared = {
        {"box", Box()}, {"sphere", Sphere()}, {"cylinder", Cylinder()}, {"plane", Plane()}, {"quad", Quad()}};
    auto it = shared.find(name);
    return it == shared.end() ? nullptr : it->second;
}
