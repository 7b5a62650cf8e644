#pragma once
// Draws the 3D scene with OpenGL 3.3: every enabled camera in depth order; the first light with a
// shadow map around the main camera (Shadows::Distance, Shadows::MapPixels), drawn again only when
// its casters or view change; opaque meshes near ones first, then transparent ones back to front,
// then lines, trails and world text as camera-facing ribbons and quads. Into whatever framebuffer
// is bound.
#include "Platform/Desktop/GL.h"
#include "Platform/Desktop/RenderTarget.h"
#include "Platform/Desktop/SceneSignature.h"
#include "Platform/Desktop/ShaderProgram.h"
#include "Platform/Math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class Camera;
class Light;
class Mesh;
class Material;
class Renderer;
class MeshRenderer;
class TextureCache;
struct ImFont;

class SceneRenderer {
public:
    explicit SceneRenderer(TextureCache& textures) : textures(textures) {}
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    bool Init(std::string& error);
    // World text uses the UI's fonts and their atlas texture.
    void SetFonts(const ImFont* regular, const ImFont* bold, GLuint atlas);
    // `kept`: the picture is kept to be shown again while the scene stays still, so it must not
    // show a shadow map that a lower quality lets lag behind its casters. `only`: just these
    // pixels are drawn again (over a kept picture where nothing else changed).
    void Render(int width, int height, bool kept = false, const PixelRect* only = nullptr);

    struct Stats {
        bool AntiAliased = false; // smoothed edges (medium and high quality)
        int DrawCalls = 0;
        int Triangles = 0;
        int ShadowCasters = 0;
        int ShadowMapPixels = 0;     // 0 when no shadow map was drawn
        int ShadowKind = 0;          // receivers: 0 unshadowed, 1 hard, 2 soft
        bool ShadowMapDrawn = false; // false when the last map still held
    };
    const Stats& LastFrame() const { return stats; }

private:
    struct GpuMesh {
        std::weak_ptr<const Mesh> Source;
        uint32_t Version = 0;
        GLuint Vao = 0, Vbo = 0, Ebo = 0;
        GLsizei IndexCount = 0;
    };
    struct DynVertex {
        Vec3 Position;
        Vec2 UV;
        Color Tint;
    };
    struct DynDraw {
        GLint First;
        GLsizei Count;
        GLuint Texture;
        Color Tint;
        Vec4 TexST;
    };
    struct Caster {
        std::shared_ptr<const Mesh> Source;
        uint32_t Version;
        Mat4 Model;
        const MeshRenderer* Skinned; // its pose, for a skinned model's part; else null
        uint64_t PoseHash;           // of that pose, so a still figure keeps the map
        bool operator==(const Caster&) const = default;
    };
    struct Frustum {
        Vec4 Planes[6];
        bool Sees(const struct Bounds& b) const;
    };

    GpuMesh* MeshFor(const std::shared_ptr<const Mesh>& mesh);
    void Collect(const Camera& cam, const Frustum& f);
    void RenderShadows(const Camera& main, const Light& light);
    void DrawCamera(Camera& cam, int width, int height, const Light* light);
    ShaderProgram& ProgramFor(const MeshRenderer& r, const Material* m);
    void DrawMesh(ShaderProgram& p, const MeshRenderer& r, const Material* m);
    void DrawModel(const MeshRenderer& r, const Material* m);
    void DrawSky(const Camera& cam, const Light& light);
    void DrawParticles(const Camera& cam);
    void ResolveAntiAliasing(GLuint target, int width, int height);
    void SetLighting(ShaderProgram& p, const Mat4& vp, const Vec3& eye, const Light* light);
    void BuildDynamic(const Camera& cam);
    void AddRibbon(const Vec3* points, const float* widths, const Color* colors, const float* us, int n,
                   const Vec3& eye, bool perspective, const Vec3& viewForward);
    void AddText(const class TextMesh& t);
    void SetMaterial(ShaderProgram& p, const Material* m, Color extra, GLuint* textureOut = nullptr);
    Vec4 TextureST(const Material& m) const; // scale and offset of the main texture, scrolled
    bool IsBump(const ShaderProgram& p) const;
    void Prune();

    TextureCache& textures;
    ShaderProgram lit[3], unlit, depth; // lit by shadow kind: none, hard, soft
    ShaderProgram litSkinned[3], depthSkinned, sky, particle, fxaa;
    ShaderProgram litBump[3]; // lit with a normal map, by shadow kind
    bool normalMaps = false;  // this frame's quality draws them
    double scrollTime = 0;    // game seconds, for scrolling textures
    // At medium and high quality the scene is drawn here, then smoothed into the real target.
    RenderTarget aaTarget;
    bool aaReady = false;
    GLuint skyVao = 0;
    struct ParticleInstance {
        Vec3 Position;
        Vec3 Velocity;
        Color Tint;
        float Size;
    };
    GLuint particleVao = 0, particleVbo = 0;
    size_t particleCapacity = 0;
    std::vector<ParticleInstance> particleInstances;
    std::vector<const class ParticleSystem*> particleSystems;
    int shadowKind = 0; // of this frame's light, for receivers
    const Light* currentLight = nullptr;
    std::unordered_map<const Mesh*, GpuMesh> meshes;
    GLuint shadowFbo = 0, shadowTex = 0;
    int shadowSize = 0;
    Mat4 lightViewProj{1.0f};
    Mat4 drawnLightViewProj{1.0f};
    std::vector<Caster> casters, drawnCasters; // of this frame, and of the map as drawn
    bool shadowFresh = false;                  // the map holds drawnCasters
    uint64_t drawnFrame = 0;
    bool shadowsOn = false;
    bool keptPicture = false; // this frame's picture is kept (Render's `kept`)
    GLuint dynVao = 0, dynVbo = 0;
    size_t dynCapacity = 0;
    std::vector<DynVertex> dyn;
    std::vector<DynDraw> dynDraws;
    std::vector<const Renderer*> opaque, transparent, ribbons;
    std::vector<std::pair<float, const Renderer*>> nearFirst;
    std::vector<Camera*> cameras;
    std::vector<Vec3> scratchPoints;
    std::vector<float> scratchWidths, scratchUs;
    std::vector<Color> scratchColors;
    const ImFont* fontRegular = nullptr;
    const ImFont* fontBold = nullptr;
    GLuint fontAtlas = 0;
    uint64_t frame = 0;
    Stats stats;
};
