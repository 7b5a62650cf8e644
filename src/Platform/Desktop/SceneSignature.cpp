/*
 * Boils down what a frame would draw to 64-bit hashes, and finds the part of the picture that
 * idling figures cover. SceneSignature feeds the settings, cameras, main light and enabled
 * renderers into one Hash in a fixed order, and sends the drawn poses of idling figures to a
 * second one. IdleArea picks its figures with the same Idles test, so its rectangle belongs to the
 * poses behind the second hash. DrawDataSignature hashes the UI on its own. Object addresses go
 * into the hashes, so values can be compared only within one run of the program.
 */
#include "Platform/Desktop/SceneSignature.h"

#include "Platform/Engine.h"
#include "Platform/GameObject.h"
#include "Platform/Mesh.h"
#include "Platform/Render/Camera.h"
#include "Platform/Render/Light.h"
#include "Platform/Render/LineRenderer.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Render/ParticleSystem.h"
#include "Platform/Render/Shadows.h"
#include "Platform/Render/TextMesh.h"
#include "Platform/Render/TrailRenderer.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>

namespace {
// Eight bytes a step, each step mixed (FNV-style): a few hundred renderers and the UI's vertices
// take some microseconds a frame.
struct Hash {
    // Also the result when nothing is added: Idle has this value while no figure idles, and so
    // does the UI hash without draw data.
    uint64_t h = 1469598103934665603ull;
    void Word(uint64_t w) {
        // Xor before multiply makes the result depend on the order of the words, so the same
        // values must be fed in the same order each frame.
        h = (h ^ w) * 1099511628211ull;
        // A multiplication carries changes only towards the high bits; the shift brings them back
        // down to the low ones.
        h ^= h >> 29;
    }
    void Bytes(const void* p, size_t n) {
        auto* b = static_cast<const unsigned char*>(p);
        for (; n >= 8; n -= 8, b += 8) {
            // Copied rather than read through a cast pointer, because the bytes need not be
            // aligned for a 64-bit read.
            uint64_t w;
            std::memcpy(&w, b, 8);
            Word(w);
        }
        // At most 7 bytes are left here, so the length stays in the bits above them. With n = 10
        // one whole word is mixed, then 2, b[0] and b[1] are packed as 2 << 16 | b[0] << 8 | b[1].
        uint64_t tail = n; // the length too, so "ab" and "ab\0" differ
        for (size_t i = 0; i < n; ++i)
            tail = tail << 8 | b[i];
        Word(tail);
    }
    // Hashes the value's own bytes. A pointer therefore adds its address and nothing of what it
    // points to, which is why the helpers below add the pointed-to values as well.
    template <class T> void Add(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        Bytes(&v, sizeof v);
    }
    void Add(const std::string& s) {
        // The size keeps neighbouring strings apart: "ab" then "c" must not hash like "a" then
        // "bc".
        Add(s.size());
        Bytes(s.data(), s.size());
    }
    // Elements that can be copied as bytes go in as one block; others, such as strings, go through
    // their own Add one by one.
    template <class T> void Add(const std::vector<T>& v) {
        Add(v.size());
        if constexpr (std::is_trivially_copyable_v<T>)
            Bytes(v.data(), v.size() * sizeof(T));
        else
            for (const T& x : v)
                Add(x);
    }
};

void AddMaterial(Hash& h, const Material* m) {
    // The address notices a swapped material, the values below notice one edited in place. A null
    // material still adds its null address, so losing a material changes the hash too.
    h.Add(m);
    if (!m) return;
    h.Add(m->Shader);
    for (const Material::ColorProperty& c : m->Colors()) {
        h.Add(c.Name);
        h.Add(c.Value);
    }
    for (const Material::FloatProperty& f : m->Floats()) {
        h.Add(f.Name);
        h.Add(f.Value);
    }
    for (const Material::TextureProperty& t : m->Textures()) {
        h.Add(t.Name);
        h.Add(t.Texture);
        h.Add(t.Offset);
        h.Add(t.Scale);
        h.Add(t.Scroll);
        // A scrolling texture (the harbour's water) moves with game time: still only while paused.
        if (t.Scroll != Vec2{0, 0})
            if (Engine* e = Engine::CurrentOrNull()) h.Add(e->GetTime().Time);
    }
}

// Vertices are not read here: changed geometry shows only through a new Version or a different
// mesh object.
void AddMesh(Hash& h, const std::shared_ptr<const Mesh>& mesh) {
    h.Add(mesh.get());
    if (mesh) h.Add(mesh->Version);
}

void AddMeshRenderer(Hash& h, const MeshRenderer& r) {
    AddMesh(h, r.SharedMesh());
    const auto& model = r.GetModel();
    h.Add(model.get());
    if (model)
        for (const ModelPart& part : model->Parts) {
            AddMesh(h, part.Geometry);
            h.Add(part.MaterialIndex);
        }
    for (const ModelMaterial& m : r.PartMaterials()) {
        h.Add(m.BaseColor);
        h.Add(m.Emissive);
        h.Add(m.Roughness);
        h.Add(m.Metallic);
        h.Add(m.Texture);
        h.Add(m.NormalMap);
        h.Add(m.Transparent);
    }
    // Only the shadow pose is added here. The caller adds the drawn pose, since it decides which
    // of the two hashes that belongs to.
    h.Add(r.ShadowSkin());
}

// A figure that only idles: its animator keeps a shadow pose apart from the drawn one.
bool Idles(const MeshRenderer& r) {
    // The poses must be separate objects and differ in content. While both are equal the figure
    // does not count as idling, and its drawn pose goes into the scene hash.
    return !r.Skin().empty() && &r.ShadowSkin() != &r.Skin() && r.ShadowSkin() != r.Skin();
}

// The world box around a skinned figure in its pose: its vertices skinned as the shader skins them.
// A part without joints falls back to every joint's move of its box, which holds any blend of them.
Bounds PosedBounds(const MeshRenderer& r) {
    const std::vector<Mat4>& skin = r.Skin();
    // Joint numbers past the end use the last matrix. The skin must not be empty, or size() - 1
    // would wrap around; Idles has checked that before IdleArea calls this.
    const auto joint = [&](uint8_t j) -> const Mat4& { return skin[std::min<size_t>(j, skin.size() - 1)]; };
    Bounds posed;
    bool first = true;
    const auto add = [&](const Bounds& b) {
        // The first box replaces the default one, so that the default's own corners do not stretch
        // the result.
        if (first)
            posed = b;
        else
            posed.Encapsulate(b);
        first = false;
    };
    const auto& model = r.GetModel();
    if (model)
        for (const ModelPart& part : model->Parts) {
            const Mesh& m = *part.Geometry;
            if (m.Vertices.empty()) continue;
            if (m.Joints.size() != m.Vertices.size() || m.Weights.size() != m.Vertices.size()) {
                Vec3 lo, hi;
                m.Bounds(lo, hi);
                for (const Mat4& j : skin)
                    add(Bounds{lo, hi}.Transformed(j));
                continue;
            }
            for (size_t i = 0; i < m.Vertices.size(); ++i) {
                const Vec4 v(m.Vertices[i], 1.0f);
                const Vec4& w = m.Weights[i];
                const auto& js = m.Joints[i];
                // Each joint moves the vertex by itself and the results are blended: weights 0.75
                // and 0.25 put the point a quarter of the way from the first joint's result to the
                // second's.
                const Vec3 p = Vec3(w.x * (joint(js[0]) * v) + w.y * (joint(js[1]) * v) +
                                    w.z * (joint(js[2]) * v) + w.w * (joint(js[3]) * v));
                add(Bounds{p, p});
            }
        }
    // No vertex was found, so the renderer's own bounds serve. They are returned as they are,
    // while the posed box is still in the figure's space and needs the transform below.
    if (first) return r.GetBounds();
    return posed.Transformed(r.transform()->LocalToWorld());
}

// The pixels a world box covers in a camera's picture; the whole picture when it reaches behind
// the camera.
PixelRect ScreenArea(const Bounds& b, const Mat4& viewProj, int width, int height) {
    float x0 = 1, y0 = 1, x1 = -1, y1 = -1;
    // The three low bits of i choose Max or Min for x, y and z, which gives all eight corners: i =
    // 5 (binary 101) is Max.x, Min.y, Max.z.
    for (int i = 0; i < 8; ++i) {
        const Vec4 p = viewProj * Vec4(i & 1 ? b.Max.x : b.Min.x, i & 2 ? b.Max.y : b.Min.y,
                                       i & 4 ? b.Max.z : b.Min.z, 1.0f);
        // At or behind the camera plane the division by w would blow up or mirror the point, so no
        // smaller rectangle can be trusted.
        if (p.w <= 1e-4f) return {0, 0, width, height};
        x0 = std::min(x0, p.x / p.w);
        x1 = std::max(x1, p.x / p.w);
        y0 = std::min(y0, p.y / p.w);
        y1 = std::max(y1, p.y / p.w);
    }
    // Two pixels more each way: edge smoothing reads a pixel's neighbours.
    const auto px = [](float ndc, int size) { return (ndc * 0.5f + 0.5f) * static_cast<float>(size); };
    const int left = static_cast<int>(std::floor(px(x0, width))) - 2;
    const int bottom = static_cast<int>(std::floor(px(y0, height))) - 2;
    const int right = static_cast<int>(std::ceil(px(x1, width))) + 2;
    const int top = static_cast<int>(std::ceil(px(y1, height))) + 2;
    // Joining with an empty rectangle only clips to the picture.
    return Union({left, bottom, right - left, top - bottom}, {}, width, height);
}

void AddParticles(Hash& h, const ParticleSystem& ps) {
    h.Add(ps.Size);
    h.Add(ps.StartColor);
    h.Add(ps.EndColor);
    h.Add(ps.Additive);
    h.Add(ps.Stretch);
    h.Add(ps.Soft);
    h.Add(ps.Particles());
}

void AddLine(Hash& h, const LineRenderer& l) {
    h.Add(l.Positions);
    h.Add(l.UseWorldSpace);
    h.Add(l.Loop);
    h.Add(l.StartWidth);
    h.Add(l.EndWidth);
    h.Add(l.StartColor);
    h.Add(l.EndColor);
    h.Add(l.TextureMode);
}

void AddTrail(Hash& h, const TrailRenderer& t) {
    h.Add(t.StartWidth);
    h.Add(t.EndWidth);
    h.Add(t.StartColor);
    h.Add(t.EndColor);
    h.Add(t.Time);
    // Each point's age goes in beside its place, so a trail whose points stay put still changes
    // the hash as they age.
    t.ForEachVertex([&](const Vec3& p, float age) {
        h.Add(p);
        h.Add(age);
    });
}

void AddText(Hash& h, const TextMesh& t) {
    h.Add(t.GetText());
    h.Add(t.CharacterSize);
    h.Add(t.LineSpacing);
    h.Add(t.Color);
    h.Add(t.Anchor);
    h.Add(t.Alignment);
    h.Add(t.Style);
}

void AddCamera(Hash& h, const Camera& c) {
    h.Add(&c);
    h.Add(c.transform()->LocalToWorld());
    h.Add(c.ProjectionMatrix());
    h.Add(c.Near);
    h.Add(c.Far);
    h.Add(c.ClearFlags);
    h.Add(c.ClearColor);
    h.Add(c.Depth);
    h.Add(c.Orthographic);
    h.Add(c.CullingMask);
}

void AddLight(Hash& h, const Light* l) {
    // Without a main light the null address is still added, so switching the light off or on
    // changes the hash.
    h.Add(l);
    if (!l) return;
    h.Add(l->transform()->LocalToWorld());
    h.Add(l->Color);
    h.Add(l->Intensity);
    h.Add(l->ShadowType);
    h.Add(l->ShadowStrength);
    h.Add(l->SkyAmbientOrDefault());
    h.Add(l->GroundAmbientOrDefault());
    h.Add(l->EmissiveScale);
    h.Add(l->FogColor);
    h.Add(l->FogStart);
    h.Add(l->FogEnd);
    h.Add(l->SkyTop);
    h.Add(l->SkyHorizon);
}

void AddDrawData(Hash& h, const ImDrawData& d) {
    h.Add(d.DisplayPos);
    h.Add(d.DisplaySize);
    h.Add(d.FramebufferScale);
    for (int i = 0; i < d.CmdListsCount; ++i) {
        const ImDrawList& list = *d.CmdLists[i];
        h.Bytes(list.VtxBuffer.Data, static_cast<size_t>(list.VtxBuffer.Size) * sizeof(ImDrawVert));
        h.Bytes(list.IdxBuffer.Data, static_cast<size_t>(list.IdxBuffer.Size) * sizeof(ImDrawIdx));
        for (const ImDrawCmd& c : list.CmdBuffer) {
            h.Add(c.ClipRect);
            h.Add(c.TextureId);
            h.Add(c.VtxOffset);
            h.Add(c.IdxOffset);
            h.Add(c.ElemCount);
            // Only the presence of a callback counts, not which function it is.
            h.Add(c.UserCallback != nullptr);
        }
    }
}

// Never reset, so each use adds a number not used before and the scene hash does not settle while
// such a renderer is enabled.
uint64_t unknownKinds = 0; // bumped by each renderer of a kind this file does not know
} // namespace

// An empty rectangle is left out, so its corner at 0, 0 does not pull the result there. {10, 10,
// 20, 20} and {50, 0, 10, 10} span x 10 to 60 and y 0 to 30, giving {10, 0, 50, 30} if the picture
// is large enough.
PixelRect Union(const PixelRect& a, const PixelRect& b, int width, int height) {
    if (a.Empty() && b.Empty()) return {};
    const PixelRect& first = a.Empty() ? b : a;
    const PixelRect& second = b.Empty() ? first : b;
    const int x0 = std::max(0, std::min(first.X, second.X));
    const int y0 = std::max(0, std::min(first.Y, second.Y));
    const int x1 = std::min(width, std::max(first.X + first.Width, second.X + second.Width));
    const int y1 = std::min(height, std::max(first.Y + first.Height, second.Y + second.Height));
    // Nothing remains inside the picture after clipping.
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

SceneFingerprint SceneSignature(int width, int height) {
    SceneFingerprint out;
    Hash h, idle;
    h.Add(width);
    h.Add(height);
    h.Add(Shadows::Quality());
    h.Add(Shadows::Distance());
    h.Add(Shadows::MapPixels());
    h.Add(Shadows::SoftEdges());
    h.Add(Shadows::TrilinearTextures());
    if (Camera* main = Camera::Main()) h.Add(main);
    for (const Camera* c : Camera::AllCameras())
        if (c->IsActiveAndEnabled()) AddCamera(h, *c);
    AddLight(h, Light::Main());
    for (const Renderer* r : Renderer::All()) {
        if (!r->IsActiveAndEnabled()) continue;
        h.Add(r);
        h.Add(r->gameObject()->Layer());
        h.Add(r->CastShadows);
        h.Add(r->ReceiveShadows);
        h.Add(r->SortingOrder);
        h.Add(r->transform()->LocalToWorld());
        AddMaterial(h, r->SharedMaterial().get());
        if (auto* mr = dynamic_cast<const MeshRenderer*>(r)) {
            AddMeshRenderer(h, *mr);
            // A pose goes into exactly one of the hashes. For an idling figure the renderer's
            // address goes in with it, which ties the pose to its figure.
            if (!Idles(*mr)) {
                h.Add(mr->Skin());
                continue;
            }
            idle.Add(mr);
            idle.Add(mr->Skin());
        } else if (auto* ps = dynamic_cast<const ParticleSystem*>(r))
            AddParticles(h, *ps);
        else if (auto* line = dynamic_cast<const LineRenderer*>(r))
            AddLine(h, *line);
        else if (auto* trail = dynamic_cast<const TrailRenderer*>(r))
            AddTrail(h, *trail);
        else if (auto* text = dynamic_cast<const TextMesh*>(r))
            AddText(h, *text);
        else
            h.Add(++unknownKinds);
    }
    out.Scene = h.h;
    out.Idle = idle.h;
    return out;
}

// Covers the present poses only; the area of earlier poses is not remembered here.
PixelRect IdleArea(int width, int height) {
    PixelRect area;
    for (const Renderer* r : Renderer::All()) {
        auto* mr = dynamic_cast<const MeshRenderer*>(r);
        if (!mr || !mr->IsActiveAndEnabled() || !Idles(*mr)) continue;
        const Bounds posed = PosedBounds(*mr);
        // A camera counts only if its mask has the bit of the figure's layer: layer 3 needs bit 3,
        // the value 8.
        for (const Camera* c : Camera::AllCameras())
            if (c->IsActiveAndEnabled() && ((c->CullingMask >> r->gameObject()->Layer()) & 1))
                area =
                    Union(area, ScreenArea(posed, c->ViewProjectionMatrix(), width, height), width, height);
    }
    return area;
}

uint64_t DrawDataSignature(const ImDrawData* drawData) {
    Hash h;
    // Valid draw data without any lists still adds its display size and position, so it differs
    // from null.
    if (drawData && drawData->Valid) AddDrawData(h, *drawData);
    return h.h;
}
