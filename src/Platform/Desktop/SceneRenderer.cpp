/*
 * Draws the scene through its active cameras with OpenGL, into the framebuffer that is bound when
 * Render is called. Init must have succeeded before. Render first brings the shadow map up to
 * date, then lets DrawCamera handle the cameras in order of depth: it collects what the camera
 * sees and draws opaque meshes, sky, transparent meshes, ribbons with text, and particles. Above
 * low quality this lands in aaTarget and is smoothed into the target at the end. Mesh uploads are
 * cached between frames, and the passes share GL state, so each step sets or restores what the
 * next one counts on.
 */
#include "Platform/Desktop/SceneRenderer.h"

#include "Platform/Desktop/TextureCache.h"
#include "Platform/Engine.h"
#include "Platform/GameObject.h"
#include "Platform/Log.h"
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

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// Built with SKINNED 1 for skinned models: each vertex follows up to four joints, weighted. Joint
// numbers come in as floats (exact up to 255), which both dialects read without integer attributes.
const char* litVS = R"(
in vec3 aPosition;
in vec3 aNormal;
in vec2 aUV;
#if SKINNED
in vec4 aJoints;
in vec4 aWeights;
uniform mat4 uJoints[32];
#endif
uniform mat4 uModel;
uniform mat4 uNormalMatrix;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec4 uTexST;
out vec3 vNormal;
out vec2 vUV;
out vec4 vLight;
out vec3 vWorld;
void main() {
    vec4 local = vec4(aPosition, 1.0);
    vec3 normal = aNormal;
#if SKINNED
    mat4 skin = aWeights.x * uJoints[int(aJoints.x)] + aWeights.y * uJoints[int(aJoints.y)] +
                aWeights.z * uJoints[int(aJoints.z)] + aWeights.w * uJoints[int(aJoints.w)];
    local = skin * local;
    normal = mat3(skin) * normal;
#endif
    vec4 world = uModel * local;
    vWorld = world.xyz;
    vNormal = mat3(uNormalMatrix) * normal;
    vUV = aUV * uTexST.xy + uTexST.zw;
    vLight = uLightViewProj * world;
    gl_Position = uViewProj * world;
}
)";

// Built once per shadow kind (SHADOWS 0 none, 1 hard, 2 soft): a software renderer runs every branch
// of a shader, so shadow work the frame does not use must not be in the program at all. NORMALMAP 1
// is the variant for materials with a normal map: the surface's frame comes from how position and
// texture coordinates change across the pixel, so meshes need no tangents.
const char* litFS = R"(
in vec3 vNormal;
in vec2 vUV;
in vec4 vLight;
in vec3 vWorld;
uniform sampler2D uTex;
uniform sampler2DShadow uShadow;
uniform vec4 uColor;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uEmissive;
uniform float uSpecular;
uniform float uShininess;
uniform vec4 uFogColor;
uniform vec2 uFog; // start, 1 / (end - start); 0 for no fog
uniform float uShadowStrength;
uniform float uShadowTexel;
uniform float uShadowDistance;
uniform vec3 uCameraPos;
out vec4 fragColor;

#if NORMALMAP
uniform sampler2D uNormalMap;
vec3 Bumped(vec3 n) {
    vec3 dp1 = dFdx(vWorld), dp2 = dFdy(vWorld);
    vec2 duv1 = dFdx(vUV), duv2 = dFdy(vUV);
    vec3 dp2perp = cross(dp2, n), dp1perp = cross(n, dp1);
    vec3 t = dp2perp * duv1.x + dp1perp * duv2.x;
    vec3 b = dp2perp * duv1.y + dp1perp * duv2.y;
    float scale = inversesqrt(max(max(dot(t, t), dot(b, b)), 1e-20));
    vec3 m = texture(uNormalMap, vUV).xyz * 2.0 - 1.0;
    return normalize((t * m.x + b * m.y) * scale + n * m.z);
}
#endif

#if SHADOWS > 0
float Shadow(vec3 n) {
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
    // Surfaces turned away from the sun need more bias against acne.
    float slope = 1.0 - clamp(dot(n, -uLightDir), 0.0, 1.0);
    p.z -= uShadowTexel * (0.6 + 2.0 * slope);
#if SHADOWS == 1
    float s = texture(uShadow, p);
#else
    float s = 0.0;
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y) s += texture(uShadow, p + vec3(x, y, 0) * uShadowTexel);
    s /= 9.0;
#endif
    // Shadows fade out over the last tenth of their distance instead of ending at a line.
    float d = distance(vWorld, uCameraPos);
    return mix(1.0, s, clamp((uShadowDistance - d) / (0.1 * uShadowDistance), 0.0, 1.0));
}
#endif

void main() {
    vec4 base = uColor * texture(uTex, vUV);
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
#if NORMALMAP
    n = Bumped(n);
#endif
    float direct = max(dot(n, -uLightDir), 0.0);
#if SHADOWS > 0
    direct *= mix(1.0, Shadow(n), uShadowStrength);
#endif
    // Light from the sky above and the ground below, blended by where the surface faces.
    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    vec3 color = base.rgb * (ambient + uLightColor * direct) + uEmissive;
    // A highlight of the sun on smooth surfaces (metal, paint), where the sun reaches.
    if (uSpecular > 0.0) {
        vec3 h = normalize(normalize(uCameraPos - vWorld) - uLightDir);
        color += uLightColor * (uSpecular * pow(max(dot(n, h), 0.0), uShininess) * sign(direct));
    }
    float fog = clamp((distance(vWorld, uCameraPos) - uFog.x) * uFog.y, 0.0, 1.0) * uFogColor.a;
    fragColor = vec4(mix(color, uFogColor.rgb, fog), base.a);
}
)";

// Used for unlit meshes and for the geometry BuildDynamic makes. The latter brings a colour per
// vertex; meshes have that attribute array disabled and read the constant white DrawCamera sets,
// so one program serves both.
const char* unlitVS = R"(
in vec3 aPosition;
in vec2 aUV;
in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform vec4 uTexST;
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV * uTexST.xy + uTexST.zw;
    vColor = aColor;
    gl_Position = uViewProj * uModel * vec4(aPosition, 1.0);
}
)";

// Discarding matters in the opaque pass, which runs with blending off and depth writes on: the
// clear parts of a cut-out texture would otherwise paint over what is behind them and block it in
// the depth buffer.
const char* unlitFS = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
uniform vec4 uColor;
out vec4 fragColor;
void main() {
    fragColor = uColor * vColor * texture(uTex, vUV);
    if (fragColor.a <= 0.002) discard;
}
)";

// Places vertices as litVS does, but through the light's view and without normals or texture
// coordinates. The skinning sum has to stay the same as in litVS, or a figure's shadow would part
// from its body.
const char* depthVS = R"(
in vec3 aPosition;
#if SKINNED
in vec4 aJoints;
in vec4 aWeights;
uniform mat4 uJoints[32];
#endif
uniform mat4 uModel;
uniform mat4 uLightViewProj;
void main() {
    vec4 local = vec4(aPosition, 1.0);
#if SKINNED
    local = (aWeights.x * uJoints[int(aJoints.x)] + aWeights.y * uJoints[int(aJoints.y)] +
             aWeights.z * uJoints[int(aJoints.z)] + aWeights.w * uJoints[int(aJoints.w)]) * local;
#endif
    gl_Position = uLightViewProj * uModel * local;
}
)";

// Particles: one quad per instance, its corners made from the vertex number, facing the camera or,
// for streaks, stretched along the flight.
const char* particleVS = R"(
in vec3 iPosition;
in vec3 iVelocity;
in vec4 iColor;
in float iSize;
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform vec3 uCamRight;
uniform vec3 uCamUp;
uniform float uStretch;
out vec2 vUV;
out vec4 vColor;
void main() {
    int k = gl_VertexID;
    vec2 c = vec2((k == 1 || k == 2 || k == 4) ? 1.0 : -1.0, (k == 2 || k == 4 || k == 5) ? 1.0 : -1.0);
    vec3 along = iVelocity * uStretch;
    vec3 world;
    if (uStretch > 0.0 && dot(along, along) > 1e-8) {
        vec3 dir = normalize(along);
        vec3 side = cross(dir, normalize(uCameraPos - iPosition));
        if (dot(side, side) < 1e-8) side = uCamRight;
        world = iPosition + normalize(side) * (c.x * iSize * 0.5) + (along * 0.5 + dir * iSize * 0.5) * c.y;
    } else {
        world = iPosition + (uCamRight * c.x + uCamUp * c.y) * (iSize * 0.5);
    }
    vUV = c * 0.5 + 0.5;
    vColor = iColor;
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// With uSoft the square quad turns into a round, fading dot. The distance from the centre is 0 in
// the middle and 1 at the middle of a side: at 0.575 the smoothstep gives 0.5, which halves the
// alpha, and from 1 outwards, corners included, the pixel is discarded.
const char* particleFS = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
uniform float uSoft;
out vec4 fragColor;
void main() {
    vec4 c = vColor * texture(uTex, vUV);
    if (uSoft > 0.5) c.a *= 1.0 - smoothstep(0.15, 1.0, length(vUV * 2.0 - 1.0));
    if (c.a <= 0.003) discard;
    fragColor = c;
}
)";

// Edge smoothing after the scene is drawn (a fast approximate anti-aliasing): four filtered reads
// half a pixel off each diagonal average the 2x2 blocks around the pixel; where their brightness
// differs (an edge), the pixel takes that much of their soft average. Five reads a pixel and no
// branch: a software renderer affords that where multisampling the whole scene it does not.
const char* fxaaFS = R"(
in vec2 vNdc;
uniform sampler2D uScene;
uniform vec2 uTexel;
out vec4 fragColor;
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
    vec2 vUV = vNdc * 0.5 + 0.5;
    vec3 m = texelFetch(uScene, ivec2(gl_FragCoord.xy), 0).rgb; // the pixel itself: no filtering
    vec3 nw = texture(uScene, vUV + vec2(-0.5, 0.5) * uTexel).rgb;
    vec3 ne = texture(uScene, vUV + vec2(0.5, 0.5) * uTexel).rgb;
    vec3 sw = texture(uScene, vUV + vec2(-0.5, -0.5) * uTexel).rgb;
    vec3 se = texture(uScene, vUV + vec2(0.5, -0.5) * uTexel).rgb;
    float lnw = Luma(nw), lne = Luma(ne), lsw = Luma(sw), lse = Luma(se);
    float contrast = max(max(lnw, lne), max(lsw, lse)) - min(min(lnw, lne), min(lsw, lse));
    // Flat areas keep their pixel; the stronger the edge, the more of the soft 3x3 average.
    float w = clamp((contrast - 0.05) * 4.0, 0.0, 0.8);
    fragColor = vec4(mix(m, 0.25 * (nw + ne + sw + se), w), 1.0);
}
)";

// One triangle over the whole screen, at the far plane (where the depth test passes only on the
// cleared depth), with each pixel's position in normalised device coordinates: the sky and the
// edge smoothing draw with it.
const char* screenVS = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The sky, coloured by how high the view direction through each pixel points. Drawn after the
// opaque meshes, so the depth test leaves it only the pixels nothing covers (indoors, next to none).

const char* skyFS = R"(
in vec2 vNdc;
uniform mat4 uInverseViewProj;
uniform vec3 uCameraPos;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
out vec4 fragColor;
void main() {
    vec4 far = uInverseViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uCameraPos);
    float up = clamp(dir.y, 0.0, 1.0);
    fragColor = vec4(mix(uSkyHorizon, uSkyTop, sqrt(up)), 1.0);
}
)";

// The shadow framebuffer has no colour attachment, and depth is written without the shader's help,
// so there is nothing to compute.
const char* depthFS = R"(
void main() {}
)";

Color Mul(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// A shader source with a #define line in front (after the dialect's header, which Build adds).
std::string Defined(const char* line, const char* source) {
    // Nothing is put between the two parts, so the line has to end with its own newline; without
    // it the shader's first line would become part of the #define.
    std::string s;
    s.reserve(std::strlen(line) + std::strlen(source));
    s.append(line);
    s.append(source);
    return s;
}

// A pose's fingerprint: a figure standing still keeps the shadow map it has.
uint64_t PoseHash(const std::vector<Mat4>& skin) {
    // Each float is folded in by xor and then multiplied, so the order of joints and elements
    // counts as well as their values. RenderShadows stores the result with each skinned caster and
    // compares it with the last drawn one.
    uint64_t h = 1469598103934665603ull;
    for (const Mat4& m : skin)
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) {
                // The raw bits are hashed, not the number. Values that compare equal but differ in
                // bits, such as 0.0 and -0.0, give another hash, which costs no more than a
                // redrawn shadow map.
                uint32_t bits;
                std::memcpy(&bits, &m[c][r], 4);
                h = (h ^ bits) * 1099511628211ull;
            }
    return h;
}

Color Tinted(const Color& c, const Color& base) {
    return {c.r * base.r, c.g * base.g, c.b * base.b, c.a * base.a};
}

// A search from position 0 backwards can only match at the start: "Unlit/Color" counts, "My Unlit"
// does not. Without a material the mesh is drawn lit.
bool IsUnlit(const Material* m) {
    return m && m->Shader.rfind("Unlit", 0) == 0;
}
// Decides the pass as well as the shadow: a transparent mesh is blended, writes no depth and casts
// nothing. The limit just under 1 keeps an alpha of 0.9995, off by rounding, among the opaque
// ones; a missing material is opaque too.
bool IsTransparent(const Material* m) {
    return m && (m->IsTransparent() || m->Color().a < 0.999f);
}

// Takes the six clip planes straight from the matrix. A visible point has -w <= x <= w in clip
// space, and x + w >= 0 is the fourth row plus the first, multiplied by the point; y and z work
// alike. GLM stores columns, so the transpose makes m[i] a row. The planes are not normalised:
// their sign tells inside from outside, but their values are not distances.
void PlanesOf(const Mat4& vp, Vec4 planes[6]) {
    Mat4 m = glm::transpose(vp);
    planes[0] = m[3] + m[0];
    planes[1] = m[3] - m[0];
    planes[2] = m[3] + m[1];
    planes[3] = m[3] - m[1];
    planes[4] = m[3] + m[2];
    planes[5] = m[3] - m[2];
}

// Next code point of UTF-8 text; malformed bytes read as '?'.
unsigned NextCodePoint(const char*& s, const char* end) {
    // The caller must make sure that s < end. At least one byte is consumed per call, which is
    // what ends the loops in AddText.
    auto c = static_cast<unsigned char>(*s++);
    if (c < 0x80) return c;
    // The lead byte tells how many bytes follow, and the shifted mask below strips its marker
    // bits. For C3 A9, extra is 1, the mask 0x1F leaves 3, and 3 << 6 | 0x29 gives 0xE9, an e with
    // an acute accent. A continuation byte in first place gives -1.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0) return '?';
    unsigned cp = c & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) {
        // The byte that breaks the sequence is not consumed, so the next call reads it as a
        // character of its own. A newline after a cut-off sequence still ends the line.
        if (s >= end || (static_cast<unsigned char>(*s) & 0xC0) != 0x80) return '?';
        cp = cp << 6 | (static_cast<unsigned char>(*s++) & 0x3F);
    }
    return cp;
}
} // namespace

// Rejects a box only when it lies wholly outside one plane. A box near a corner of the view can
// pass although nothing of it shows; that costs a needless draw but drops nothing visible.
bool SceneRenderer::Frustum::Sees(const Bounds& b) const {
    for (const Vec4& p : Planes) {
        // Picks the corner that lies farthest along the plane's normal. For a normal of (1, -1, 0)
        // that is Max.x, Min.y and Max.z; if even this corner is behind the plane, the other seven
        // are too.
        Vec3 v{p.x >= 0 ? b.Max.x : b.Min.x, p.y >= 0 ? b.Max.y : b.Min.y, p.z >= 0 ? b.Max.z : b.Min.z};
        if (p.x * v.x + p.y * v.y + p.z * v.z + p.w < 0) return false;
    }
    return true;
}

// The GL context must still be current here. An id of 0 stands for an object that was not created,
// as after an Init that stopped early.
SceneRenderer::~SceneRenderer() {
    for (auto& [m, g] : meshes) {
        gl::DeleteVertexArrays(1, &g.Vao);
        gl::DeleteBuffers(1, &g.Vbo);
        gl::DeleteBuffers(1, &g.Ebo);
    }
    if (dynVao) gl::DeleteVertexArrays(1, &dynVao);
    if (dynVbo) gl::DeleteBuffers(1, &dynVbo);
    if (skyVao) gl::DeleteVertexArrays(1, &skyVao);
    if (particleVao) gl::DeleteVertexArrays(1, &particleVao);
    if (particleVbo) gl::DeleteBuffers(1, &particleVbo);
    if (shadowTex) gl::DeleteTextures(1, &shadowTex);
    if (shadowFbo) gl::DeleteFramebuffers(1, &shadowFbo);
}

// Compiles the programs first and creates buffers only when they all succeeded. On failure it
// returns false with the message passed to Build, and Render must not be called.
bool SceneRenderer::Init(std::string& error) {
    const std::string plainVS = Defined("#define SKINNED 0\n", litVS);
    const std::string skinnedVS = Defined("#define SKINNED 1\n", litVS);
    // The loop number is both the SHADOWS value compiled in and the array index, so shadowKind
    // picks a program directly. Skinned programs exist only without normal mapping, which is why
    // DrawModel leaves normal maps off for skinned models.
    for (int k = 0; k < 3; ++k) {
        const std::string shadows = "#define SHADOWS " + std::to_string(k) + "\n";
        const std::string fs = Defined((shadows + "#define NORMALMAP 0\n").c_str(), litFS);
        const std::string bumpFs = Defined((shadows + "#define NORMALMAP 1\n").c_str(), litFS);
        if (!lit[k].Build("lit", plainVS.c_str(), fs.c_str(), error) ||
            !litSkinned[k].Build("lit skinned", skinnedVS.c_str(), fs.c_str(), error) ||
            !litBump[k].Build("lit normal-mapped", plainVS.c_str(), bumpFs.c_str(), error))
            return false;
    }
    const std::string depthPlain = Defined("#define SKINNED 0\n", depthVS);
    const std::string depthSkin = Defined("#define SKINNED 1\n", depthVS);
    if (!unlit.Build("unlit", unlitVS, unlitFS, error) ||
        !depth.Build("shadow", depthPlain.c_str(), depthFS, error) ||
        !depthSkinned.Build("shadow skinned", depthSkin.c_str(), depthFS, error) ||
        !sky.Build("sky", screenVS, skyFS, error) ||
        !particle.Build("particles", particleVS, particleFS, error) ||
        !fxaa.Build("edge smoothing", screenVS, fxaaFS, error))
        return false;
    // Stays without attributes: screenVS makes its corners from gl_VertexID, but a core profile
    // still wants a vertex array bound for a draw. The sky and the edge smoothing share it.
    gl::GenVertexArrays(1, &skyVao);
    gl::GenVertexArrays(1, &particleVao);
    gl::GenBuffers(1, &particleVbo);
    gl::BindVertexArray(particleVao);
    gl::BindBuffer(GL_ARRAY_BUFFER, particleVbo);
    const GLsizei pstride = sizeof(ParticleInstance);
    const auto at = [](size_t offset) { return reinterpret_cast<void*>(offset); };
    // Numbers 6 to 9 carry a particle's position, velocity, tint and size, and must agree with the
    // locations of the shader's inputs. DrawParticles points the same four at a new offset for
    // each system, so a change here has to be made there too.
    gl::EnableVertexAttribArray(6);
    gl::VertexAttribPointer(6, 3, GL_FLOAT, GL_FALSE, pstride, at(offsetof(ParticleInstance, Position)));
    gl::EnableVertexAttribArray(7);
    gl::VertexAttribPointer(7, 3, GL_FLOAT, GL_FALSE, pstride, at(offsetof(ParticleInstance, Velocity)));
    gl::EnableVertexAttribArray(8);
    gl::VertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, pstride, at(offsetof(ParticleInstance, Tint)));
    gl::EnableVertexAttribArray(9);
    gl::VertexAttribPointer(9, 1, GL_FLOAT, GL_FALSE, pstride, at(offsetof(ParticleInstance, Size)));
    // Advances the attributes once per instance, so that the six corners of a quad read the same
    // particle.
    for (GLuint a = 6; a <= 9; ++a)
        gl::VertexAttribDivisor(a, 1);
    gl::BindVertexArray(0);
    particleInstances.reserve(1024);
    gl::GenVertexArrays(1, &dynVao);
    gl::GenBuffers(1, &dynVbo);
    gl::BindVertexArray(dynVao);
    gl::BindBuffer(GL_ARRAY_BUFFER, dynVbo);
    // Attribute 1, the normal of uploaded meshes, is left out because the unlit program does not
    // read it. Position, texture coordinates and colour keep the numbers 0, 2 and 3.
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(DynVertex),
                            reinterpret_cast<void*>(offsetof(DynVertex, Position)));
    gl::EnableVertexAttribArray(2);
    gl::VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(DynVertex),
                            reinterpret_cast<void*>(offsetof(DynVertex, UV)));
    gl::EnableVertexAttribArray(3);
    gl::VertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(DynVertex),
                            reinterpret_cast<void*>(offsetof(DynVertex, Tint)));
    gl::BindVertexArray(0);
    // Only the name is made here. RenderShadows attaches the depth texture once it knows the map's
    // size.
    gl::GenFramebuffers(1, &shadowFbo);
    dyn.reserve(4096);
    dynDraws.reserve(64);
    return true;
}

// The fonts and the atlas stay the caller's: the renderer keeps plain pointers and an id and
// deletes none of them, so they must live as long as text is drawn. Both fonts must have their
// glyphs in this one atlas, as a text draw binds no other texture.
void SceneRenderer::SetFonts(const ImFont* regular, const ImFont* bold, GLuint atlas) {
    fontRegular = regular;
    fontBold = bold;
    fontAtlas = atlas;
}

// Returns the mesh's GL buffers, uploading them when needed, or null for a missing mesh or one
// without indices, which callers skip. The cache is keyed by address, holds the mesh weakly and
// owns the buffers.
SceneRenderer::GpuMesh* SceneRenderer::MeshFor(const std::shared_ptr<const Mesh>& mesh) {
    if (!mesh || mesh->Indices.empty()) return nullptr;
    GpuMesh& g = meshes[mesh.get()];
    // The address alone proves nothing, since the allocator may hand it out again; locking the
    // weak pointer shows whether the same mesh still lives there. Code that edits a mesh in place
    // must change its Version, or the old shape stays on screen.
    if (g.Vao && g.Source.lock() == mesh && g.Version == mesh->Version) return &g;
    // New, changed, or a new mesh where a freed one lived: upload again.
    if (!g.Vao) {
        gl::GenVertexArrays(1, &g.Vao);
        gl::GenBuffers(1, &g.Vbo);
        gl::GenBuffers(1, &g.Ebo);
    }
    // Skinned vertices carry four joint numbers and four weights after the usual eight floats.
    const bool skinned =
        mesh->Joints.size() == mesh->Vertices.size() && mesh->Weights.size() == mesh->Vertices.size();
    // A vertex has 3 + 3 + 2 floats for position, normal and UV, and 8 more when skinned, which
    // makes a stride of 32 or 64 bytes. Joints and weights count only if both are as long as the
    // vertex list.
    const size_t width = skinned ? 16 : 8;
    std::vector<float> v;
    v.reserve(mesh->Vertices.size() * width);
    for (size_t i = 0; i < mesh->Vertices.size(); ++i) {
        const Vec3& p = mesh->Vertices[i];
        // Normals or UVs may be missing or shorter than the vertex list: the remaining vertices
        // get an upward normal and the texture's origin instead of a read past the end.
        Vec3 n = i < mesh->Normals.size() ? mesh->Normals[i] : Vec3{0, 1, 0};
        Vec2 uv = i < mesh->UVs.size() ? mesh->UVs[i] : Vec2{0, 0};
        v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
        if (skinned) {
            const auto& j = mesh->Joints[i];
            const Vec4& w = mesh->Weights[i];
            v.insert(v.end(), {float(j[0]), float(j[1]), float(j[2]), float(j[3]), w.x, w.y, w.z, w.w});
        }
    }
    gl::BindVertexArray(g.Vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, g.Vbo);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
                   GL_STATIC_DRAW);
    // The vertex array records this binding, unlike that of GL_ARRAY_BUFFER, so it has to happen
    // while g.Vao is bound. Drawing then needs no more than the vertex array.
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.Ebo);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->Indices.size() * sizeof(uint32_t)),
                   mesh->Indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = static_cast<GLsizei>(width * sizeof(float));
    // The byte offsets are 0 for position, 12 for the normal, 24 for UV, 32 for joints and 48 for
    // weights. Attribute 3, the vertex colour, stays disabled so that the constant white set by
    // DrawCamera applies.
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    gl::EnableVertexAttribArray(2);
    gl::VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    if (skinned) {
        gl::EnableVertexAttribArray(4);
        gl::VertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8 * sizeof(float)));
        gl::EnableVertexAttribArray(5);
        gl::VertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, stride,
                                reinterpret_cast<void*>(12 * sizeof(float)));
    }
    gl::BindVertexArray(0);
    // Recorded after the upload, these are what the next call compares against. Source is weak, so
    // the cache does not keep a mesh alive that the game has dropped.
    g.Source = mesh;
    g.Version = mesh->Version;
    g.IndexCount = static_cast<GLsizei>(mesh->Indices.size());
    return &g;
}

// Frees the buffers of meshes that no longer exist. The weak pointer cannot delete anything by
// itself, so without this walk the GL memory would stay taken until the renderer goes. Erasing
// returns the next entry, hence no step forward in that branch.
void SceneRenderer::Prune() {
    for (auto it = meshes.begin(); it != meshes.end();) {
        if (it->second.Source.expired()) {
            gl::DeleteVertexArrays(1, &it->second.Vao);
            gl::DeleteBuffers(1, &it->second.Vbo);
            gl::DeleteBuffers(1, &it->second.Ebo);
            it = meshes.erase(it);
        } else {
            ++it;
        }
    }
}

// Draws one frame and leaves the framebuffer bound that was bound on entry. With kept set, the
// shadow map may not be an outdated one, because the picture will be shown for longer than a
// frame. The optional rectangle limits the drawing and is in GL's window coordinates, counted from
// the bottom left.
void SceneRenderer::Render(int width, int height, bool kept, const PixelRect* only) {
    ++frame;
    keptPicture = kept;
    stats = {};
    textures.SetTrilinear(Shadows::TrilinearTextures());
    normalMaps = Shadows::NormalMaps();
    if (Engine* e = Engine::CurrentOrNull()) scrollTime = e->GetTime().Time;
    // Must be read before RenderShadows and aaTarget.Resize, which both bind framebuffers of their
    // own.
    GLint target = 0;
    gl::GetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
    gl::Enable(GL_DEPTH_TEST);
    // Equality has to pass: the sky is drawn at depth 1.0, exactly the value a cleared depth
    // buffer holds.
    gl::DepthFunc(GL_LEQUAL);
    // Our view mirrors z, so faces turned to the camera wind clockwise on screen.
    gl::FrontFace(GL_CW);
    gl::CullFace(GL_BACK);

    cameras.clear();
    for (Camera* c : Camera::AllCameras())
        if (c->IsActiveAndEnabled()) cameras.push_back(c);
    // Cameras with a higher Depth draw later and so on top. The stable sort keeps equal ones in
    // the order of AllCameras, so that they do not swap from frame to frame.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->Depth < b->Depth; });

    Light* light = Light::Main();
    Camera* main = Camera::Main();
    // Settles shadows for the frame, and RenderShadows may still switch them off. The one map is
    // fitted to the main camera, but the other cameras read from it as well.
    shadowsOn = light && main && light->ShadowType != LightShadows::None && Shadows::Distance() > 0;
    if (shadowsOn) RenderShadows(*main, *light);

    // Medium and high quality draw the scene into a picture of their own and smooth its edges
    // into the target; low draws straight into the target.
    stats.AntiAliased = false;
    if (Shadows::Quality() != GraphicsQuality::Low && width > 0 && height > 0) {
        // Compared before Resize, which overwrites the old size. Wrap modes belong to the texture
        // object, so they need setting only when a new one was made.
        const bool resized = aaTarget.Width() != width || aaTarget.Height() != height;
        aaReady = aaTarget.Resize(width, height);
        if (aaReady && resized) {
            // The smoothing reads half a pixel to each side. With GL's default of repeating,
            // pixels on the border would mix in colour from the opposite edge of the screen.
            gl::BindTexture(GL_TEXTURE_2D, aaTarget.ColorTexture());
            gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
        stats.AntiAliased = aaReady;
    }
    gl::BindFramebuffer(GL_FRAMEBUFFER, stats.AntiAliased ? 0 : static_cast<GLuint>(target));
    if (stats.AntiAliased) aaTarget.Bind();
    gl::Viewport(0, 0, width, height);
    if (only) { // clears, the passes and the smoothing alike
        // Switched on only after RenderShadows, whose clear and draws must cover the whole map,
        // and off again at the end of the frame.
        gl::Enable(GL_SCISSOR_TEST);
        gl::Scissor(only->X, only->Y, only->Width, only->Height);
    }
    // A window's picture is undefined after a swap: the first camera starts from a cleared one.
    if (cameras.empty() || cameras.front()->ClearFlags != CameraClear::SolidColor) {
        gl::ClearColor(0.08f, 0.08f, 0.1f, 1);
        gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // Each camera draws over the result of the ones before it. What is kept from them depends on
    // its ClearFlags.
    for (Camera* c : cameras)
        DrawCamera(*c, width, height, light);
    if (stats.AntiAliased) ResolveAntiAliasing(static_cast<GLuint>(target), width, height);
    if (only) gl::Disable(GL_SCISSOR_TEST);
    // Once in 300 frames is enough, as an expired mesh is not drawn any more and only holds
    // memory.
    if (frame % 300 == 0) Prune();
}

// Writes the smoothed colour of aaTarget into the target, whose depth stays untouched. Both must
// have the same size and start at the same origin, because the shader fetches the middle pixel by
// gl_FragCoord. The scissor rectangle, if set, is still in force.
void SceneRenderer::ResolveAntiAliasing(GLuint target, int width, int height) {
    gl::BindFramebuffer(GL_FRAMEBUFFER, target);
    gl::Viewport(0, 0, width, height);
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_BLEND);
    // The screen triangle winds counter-clockwise, while Render declares clockwise faces to be the
    // front; with back faces culled it would vanish.
    gl::Disable(GL_CULL_FACE);
    gl::DepthMask(GL_FALSE);
    fxaa.Use();
    fxaa.Set("uScene", 0);
    // The size of one pixel in texture coordinates: for a picture of 1280 by 720 that is 0.00078
    // by 0.00139.
    fxaa.Set("uTexel", Vec2(1.0f / static_cast<float>(width), 1.0f / static_cast<float>(height)));
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindTexture(GL_TEXTURE_2D, aaTarget.ColorTexture());
    gl::BindVertexArray(skyVao);
    gl::DrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.DrawCalls;
    gl::BindVertexArray(0);
    // The screen UI draws over this with depth off; later scene draws expect depth on.
    gl::DepthMask(GL_TRUE);
    gl::Enable(GL_DEPTH_TEST);
}

// Fits an orthographic light view around the near part of the main camera's view, lists the
// casters in it and draws their depth, unless the map from an earlier frame will do. Sets
// lightViewProj in either case, which SetLighting hands to the lit programs. Render restores the
// framebuffer and viewport this changes.
void SceneRenderer::RenderShadows(const Camera& main, const Light& light) {
    int size = Shadows::MapPixels();
    if (size != shadowSize) {
        if (shadowTex) gl::DeleteTextures(1, &shadowTex);
        gl::GenTextures(1, &shadowTex);
        gl::BindTexture(GL_TEXTURE_2D, shadowTex);
#ifdef __EMSCRIPTEN__
        // WebGL2 takes a 24-bit depth texture only as unsigned integers.
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                       GL_UNSIGNED_INT, nullptr);
#else
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                       nullptr);
#endif
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
#ifdef __EMSCRIPTEN__
        // WebGL2 has no border colour; the shader already counts points off the map as lit.
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
#else
        // Outside the map the depth reads as 1, the farthest, so the comparison says lit. The nine
        // reads of the soft filter reach one texel over the edge and would otherwise wrap round to
        // the other side.
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
        const float border[4] = {1, 1, 1, 1};
        gl::TexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
#endif
        // The shader's sampler2DShadow needs comparison switched on. A read gives 1 where the
        // point is no farther from the light than the stored depth, hence lit, and with linear
        // filtering the results of neighbouring texels are blended.
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        gl::BindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
#ifndef __EMSCRIPTEN__ // WebGL2 draws a depth-only framebuffer as it is
        // There is no colour attachment, and desktop drivers may call the framebuffer incomplete
        // while it still names one to draw to or read from.
        gl::DrawBuffer(GL_NONE);
        gl::ReadBuffer(GL_NONE);
#endif
        if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            Log::Error("The shadow map of {} texels cannot be drawn; shadows are off", size);
            shadowsOn = false;
            return;
        }
        shadowSize = size;
        // The new texture holds nothing yet, so the shortcut further down must not take it for a
        // drawn map.
        shadowFresh = false;
    }

    // A sphere around the part of the main camera's view that gets shadows.
    float reach = std::min(Shadows::Distance(), main.Far);
    Vec3 corners[8];
    int k = 0;
    for (float d : {main.Near, reach})
        for (float x : {0.0f, 1.0f})
            for (float y : {0.0f, 1.0f})
                corners[k++] = main.ViewportToWorldPoint({x, y, d});
    Vec3 center{0, 0, 0};
    for (const Vec3& c : corners)
        center += c / 8.0f;
    // The farthest corner sets the radius. Unlike a tight box, a sphere keeps its size when the
    // camera turns, so a texel covers the same stretch of the world from frame to frame, which the
    // snapping below depends on.
    float radius = 0;
    for (const Vec3& c : corners)
        radius = std::max(radius, glm::distance(c, center));
    // The lower limit keeps the texel size and the projection's width above zero when the view is
    // tiny.
    radius = std::max(radius, 0.5f);

    Vec3 dir = Vectors::Normalized(light.Direction());
    // A direction without length cannot be normalised; the light then shines straight down.
    if (glm::length(dir) < 0.5f) dir = Vectors::Down;
    // LookRotation needs an up vector that is not parallel to the direction. For a light from
    // overhead, with dir (0, -1, 0), Up would be parallel, so Forward takes its place.
    Quat rot = Rotations::LookRotation(dir, std::fabs(dir.y) > 0.99f ? Vectors::Forward : Vectors::Up);
    // Keep the map on whole texels as the camera moves, so shadow edges do not crawl.
    float texel = 2 * radius / size;
    // Snapping happens in the light's own axes, where x and y run along the map. With a radius of
    // 32 and 2048 texels, a texel is 0.03125 wide, and an x of 1.05 goes to 33 texels, or 1.03125.
    // Depth along z moves no texel and stays as it is.
    Vec3 local = Rotations::Inverse(rot) * center;
    local.x = std::floor(local.x / texel) * texel;
    local.y = std::floor(local.y / texel) * texel;
    center = rot * local;
    const float behind = 60.0f; // casters between the sun and the sphere still cast
    // For a radius of 20 the eye stands 80 before the centre, so the sphere lies at depths 60 to
    // 100. The far plane below, 2 * 20 + 60, ends exactly at its back.
    Vec3 eye = center - dir * (radius + behind);
    // A pose looks along +z, while glm::ortho expects the view to look along -z, so z is mirrored
    // after the inverse.
    Mat4 view = glm::scale(Mat4(1.0f), Vec3(1, 1, -1)) * glm::inverse(PoseMatrix(eye, rot, Vectors::One));
    Mat4 proj = glm::ortho(-radius, radius, -radius, radius, 0.1f, 2 * radius + behind);
    lightViewProj = proj * view;
    Frustum f;
    PlanesOf(lightViewProj, f.Planes);

    // The casters this map would show. When neither they nor the light's view changed since the
    // map was drawn, it still holds: a still scene draws no shadow map, and the main pass does not
    // wait for one.
    casters.clear();
    for (const Renderer* r : Renderer::All()) {
        // Only opaque mesh renderers cast; lines, trails, text and particles fail the cast and are
        // left out.
        auto* mr = dynamic_cast<const MeshRenderer*>(r);
        if (!mr || !mr->CastShadows || !mr->IsActiveAndEnabled() || IsTransparent(mr->SharedMaterial().get()))
            continue;
        // Tested against the light's view, not the camera's, so that a tree behind the viewer
        // still throws its shadow into the picture.
        if (!f.Sees(mr->GetBounds())) continue;
        if (const auto& model = mr->GetModel()) {
            // Each part casts; a skinned one in its pose.
            const bool skinned = model->Skinned() && !mr->Skin().empty();
            // A figure can move its limbs while its transform stands still. The hash brings that
            // into the comparison with the last drawn casters; rigid models store 0.
            const uint64_t pose = skinned ? PoseHash(mr->ShadowSkin()) : 0;
            // The parts share the model's matrix, but each has its own geometry and Version.
            // Geometry must not be null here, since its Version is read.
            for (const ModelPart& part : model->Parts)
                casters.push_back({part.Geometry, part.Geometry->Version, mr->transform()->LocalToWorld(),
                                   skinned ? mr : nullptr, pose});
            continue;
        }
        const std::shared_ptr<const Mesh>& mesh = mr->SharedMesh();
        if (!mesh || mesh->Indices.empty()) continue;
        casters.push_back({mesh, mesh->Version, mr->transform()->LocalToWorld(), nullptr, 0});
    }
    stats.ShadowCasters = static_cast<int>(casters.size());
    // Both the light's snapped view and the full caster list must match, in the same order.
    // Snapping helps here: a camera move too small to reach the next texel can leave the matrix as
    // it was.
    const bool unchanged = lightViewProj == drawnLightViewProj && casters == drawnCasters;
    // Lower qualities may show a map drawn a frame or so ago, with the view it was drawn for.
    const bool recent = frame - drawnFrame < static_cast<uint64_t>(Shadows::MapRedrawInterval());
    if (shadowFresh && (unchanged || (recent && !keptPicture))) {
        // The map must be read through the view it was drawn with. Using the matrix just computed
        // would shift the shadows against their casters.
        lightViewProj = drawnLightViewProj;
        return;
    }

    gl::BindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    gl::Viewport(0, 0, size, size);
    gl::Clear(GL_DEPTH_BUFFER_BIT);
    // Both faces go into the map, so that open meshes such as single quads cast from either side.
    gl::Disable(GL_CULL_FACE);
    gl::Enable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depths slightly away from the light, more on slanted faces, so that
    // surfaces do not shade themselves. The shader's own bias comes on top.
    gl::PolygonOffset(1.5f, 3.0f);
    // Uniforms belong to a program, so both need the matrix. The plain one comes second and stays
    // in use, which is what skinnedBound = false assumes.
    depthSkinned.Use();
    depthSkinned.Set("uLightViewProj", lightViewProj);
    depth.Use();
    depth.Set("uLightViewProj", lightViewProj);
    bool skinnedBound = false;
    for (const Caster& c : casters) {
        GpuMesh* g = MeshFor(c.Source);
        if (!g) continue;
        // Switches programs only when the kind of caster changes, which spares a switch between
        // neighbours of the same kind.
        if ((c.Skinned != nullptr) != skinnedBound) {
            skinnedBound = c.Skinned != nullptr;
            (skinnedBound ? depthSkinned : depth).Use();
        }
        ShaderProgram& dp = skinnedBound ? depthSkinned : depth;
        // Uses ShadowSkin, the same pose that was hashed above, so the drawn map and the stored
        // fingerprint belong together.
        if (c.Skinned)
            dp.Set("uJoints", c.Skinned->ShadowSkin().data(),
                   static_cast<int>(c.Skinned->ShadowSkin().size()));
        dp.Set("uModel", c.Model);
        gl::BindVertexArray(g->Vao);
        gl::DrawElements(GL_TRIANGLES, g->IndexCount, GL_UNSIGNED_INT, nullptr);
        ++stats.DrawCalls;
    }
    gl::Disable(GL_POLYGON_OFFSET_FILL);
    stats.ShadowMapDrawn = true;
    // Swapping keeps the memory of both lists for reuse. What is now in casters is outdated and is
    // cleared at the next call.
    std::swap(casters, drawnCasters);
    drawnLightViewProj = lightViewProj;
    drawnFrame = frame;
    shadowFresh = true;
}

// Sorts what the camera can see into the lists that DrawCamera's passes work through. The lists
// hold plain pointers and are refilled for every camera.
void SceneRenderer::Collect(const Camera& cam, const Frustum& f) {
    opaque.clear();
    transparent.clear();
    ribbons.clear();
    particleSystems.clear();
    for (const Renderer* r : Renderer::All()) {
        if (!r->IsActiveAndEnabled()) continue;
        // Each layer is one bit of the mask: for layer 3 and a mask of 8, 8 >> 3 leaves 1 and the
        // object is drawn.
        if (!((cam.CullingMask >> r->gameObject()->Layer()) & 1)) continue;
        if (!f.Sees(r->GetBounds())) continue;
        if (auto* mr = dynamic_cast<const MeshRenderer*>(r)) {
            if (!mr->SharedMesh()) continue;
            (IsTransparent(mr->SharedMaterial().get()) ? transparent : opaque).push_back(r);
        } else if (auto* ps = dynamic_cast<const ParticleSystem*>(r)) {
            // A system without living particles would only cost buffer work and an empty draw.
            if (ps->Alive() > 0) particleSystems.push_back(ps);
        } else {
            // Whatever is neither mesh nor particles ends up here. BuildDynamic tells lines,
            // trails and text apart and passes over other kinds.
            ribbons.push_back(r);
        }
    }
}

// Gives scale in x and y and offset in z and w, matching aUV * uTexST.xy + uTexST.zw in the
// shaders. A scroll of 0.25 after 10 seconds comes to 2.5, wrapped to 0.5; on a repeating texture
// the two whole turns dropped make no difference.
Vec4 SceneRenderer::TextureST(const Material& m) const {
    const Vec2 sc = m.GetTextureScale("_MainTex"), scroll = m.GetTextureScroll("_MainTex");
    Vec2 o = m.GetTextureOffset("_MainTex");
    // Scrolling water slides with game time, wrapped so the offset keeps its precision.
    if (scroll != Vec2{0, 0})
        o += Vec2(static_cast<float>(std::fmod(scroll.x * scrollTime, 1.0)),
                  static_cast<float>(std::fmod(scroll.y * scrollTime, 1.0)));
    return {sc.x, sc.y, o.x, o.y};
}

// Tells a normal-mapped program by its address, so p must refer to the array element itself.
// Growing litBump means changing the upper bound here.
bool SceneRenderer::IsBump(const ShaderProgram& p) const {
    return &p >= &litBump[0] && &p <= &litBump[2];
}

// Sets colour, texture and texture transform for the next draw. The program p must already be in
// use, because glUniform writes to the current one.
void SceneRenderer::SetMaterial(ShaderProgram& p, const Material* m, Color extra, GLuint* textureOut) {
    Color c = extra;
    GLuint tex;
    Vec4 st{1, 1, 0, 0};
    if (m) {
        // The factors multiply: an extra of white leaves the material's colour times its
        // _TintColor.
        c = Mul(Mul(c, m->Color()), m->GetColor("_TintColor"));
        tex = textures.Get(m->MainTexture());
        st = TextureST(*m);
    } else {
        tex = textures.Get("");
    }
    if (textureOut) *textureOut = tex;
    // Unit 2 is where DrawCamera points uNormalMap. The active unit goes back to 0 below, as later
    // texture binds count on it.
    if (m && IsBump(p)) {
        gl::ActiveTexture(GL_TEXTURE2);
        gl::BindTexture(GL_TEXTURE_2D, textures.Get(m->NormalMap()));
    }
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindTexture(GL_TEXTURE_2D, tex);
    p.Set("uColor", c);
    gl::Uniform4f(p.Location("uTexST"), st.x, st.y, st.z, st.w);
}

// Picks the program for a mesh drawn through DrawMesh. There is no skinned choice here, since lit
// models go to DrawModel instead.
ShaderProgram& SceneRenderer::ProgramFor(const MeshRenderer& r, const Material* m) {
    if (IsUnlit(m)) return unlit;
    // A renderer that receives no shadows gets the program compiled without them and so pays
    // nothing for the map.
    const int kind = r.ReceiveShadows ? shadowKind : 0;
    // Normal maps only where the quality draws them; below, the plain program (one texture read).
    if (normalMaps && m && !m->NormalMap().empty()) return litBump[kind];
    return lit[kind];
}

// Draws a model part by part with the parts' own materials. The caller must have checked that
// GetModel is not null, and SetLighting must have run on the lit programs for this camera.
void SceneRenderer::DrawModel(const MeshRenderer& r, const Material* m) {
    const Model& model = *r.GetModel();
    const bool skinned = model.Skinned() && !r.Skin().empty();
    const int kind = r.ReceiveShadows ? shadowKind : 0;
    const Mat4& world = r.transform()->LocalToWorld();
    // The inverse transpose keeps normals at right angles to their surface under uneven scale:
    // where x is stretched by 2, the normal's x is halved. It is worked out once per model instead
    // of per vertex.
    const Mat4 normalMatrix = glm::transpose(glm::inverse(world));
    // The renderer's material tints every part and lends its texture to parts without one.
    Color tint = m ? Mul(m->Color(), m->GetColor("_TintColor")) : Color::White();
    // The conditional yields a temporary string, and binding it to a const reference keeps it
    // alive to the end of the function.
    const std::string& fallbackTexture = m ? m->MainTexture() : std::string();
    const Vec4 st = m ? TextureST(*m) : Vec4{1, 1, 0, 0};
    // Parts with a normal map (static models, at medium and high quality) take the normal-mapped
    // program; the others the plain one. Each is set up once for this model.
    ShaderProgram* bound = nullptr;
    bool plainUsed = false, bumpUsed = false;
    // Changes the program only when a part needs another one, and then sends the model's uniforms,
    // since the other program has its own set. It also notes which kinds were used, for the
    // clean-up at the end.
    auto use = [&](ShaderProgram& q) {
        if (bound == &q) return;
        bound = &q;
        q.Use();
        q.Set("uModel", world);
        q.Set("uNormalMatrix", normalMatrix);
        if (skinned) q.Set("uJoints", r.Skin().data(), static_cast<int>(r.Skin().size()));
        gl::Uniform4f(q.Location("uTexST"), st.x, st.y, st.z, st.w);
        (IsBump(q) ? bumpUsed : plainUsed) = true;
    };
    ShaderProgram& plain = skinned ? litSkinned[kind] : lit[kind];
    const float emissiveScale = currentLight ? currentLight->EmissiveScale : 1.0f;
    const std::vector<ModelMaterial>& mats = r.PartMaterials();
    for (const ModelPart& part : model.Parts) {
        GpuMesh* g = MeshFor(part.Geometry);
        if (!g) continue;
        // A negative or too large index means no material: the part takes the tint and the
        // fallback texture, does not glow and gets no highlight.
        const ModelMaterial* mat =
            part.MaterialIndex >= 0 && static_cast<size_t>(part.MaterialIndex) < mats.size()
                ? &mats[static_cast<size_t>(part.MaterialIndex)]
                : nullptr;
        const bool bump = normalMaps && !skinned && mat && !mat->NormalMap.empty();
        use(bump ? litBump[kind] : plain);
        ShaderProgram& p = *bound;
        p.Set("uColor", mat ? Tinted(tint, mat->BaseColor) : tint);
        p.Set("uEmissive", mat ? mat->Emissive * emissiveScale : Vec3(0, 0, 0));
        // Smooth and metal surfaces catch the sun; matte ones do not (and skip the work).
        const float smooth = mat ? 1.0f - mat->Roughness : 0.0f;
        // With a roughness of 0.2 and full metal, smooth is 0.8, the strength 0.8 * 0.75 = 0.6 and
        // the exponent 8 + 56 * 0.8 = 52.8. From a roughness of 0.95 the strength is 0, and the
        // shader passes over the highlight.
        p.Set("uSpecular", smooth > 0.05f ? smooth * (0.35f + 0.4f * mat->Metallic) : 0.0f);
        p.Set("uShininess", 8.0f + 56.0f * smooth);
        if (bump) {
            gl::ActiveTexture(GL_TEXTURE2);
            gl::BindTexture(GL_TEXTURE_2D, textures.Get(mat->NormalMap));
        }
        gl::ActiveTexture(GL_TEXTURE0);
        gl::BindTexture(GL_TEXTURE_2D,
                        textures.Get(mat && !mat->Texture.empty() ? mat->Texture : fallbackTexture));
        gl::BindVertexArray(g->Vao);
        gl::DrawElements(GL_TRIANGLES, g->IndexCount, GL_UNSIGNED_INT, nullptr);
        ++stats.DrawCalls;
        stats.Triangles += g->IndexCount / 3;
    }
    // Uniforms keep their values from draw to draw, and DrawMesh sets neither of these two.
    // Without the reset, the next plain mesh would glow or shine like this model's last part. Only
    // programs that were used need it.
    for (ShaderProgram* q : {&plain, &litBump[kind]}) {
        if (!(IsBump(*q) ? bumpUsed : plainUsed)) continue;
        if (bound != q) q->Use();
        bound = q;
        q->Set("uEmissive", Vec3(0, 0, 0));
        q->Set("uSpecular", 0.0f);
    }
}

// Draws a single mesh with one material. The caller has to put p in use first, as uniforms go to
// the current program.
void SceneRenderer::DrawMesh(ShaderProgram& p, const MeshRenderer& r, const Material* m) {
    GpuMesh* g = MeshFor(r.SharedMesh());
    if (!g) return;
    const Mat4& model = r.transform()->LocalToWorld();
    p.Set("uModel", model);
    // The unlit program has no normals, so it is spared the matrix inversion.
    if (&p != &unlit) p.Set("uNormalMatrix", glm::transpose(glm::inverse(model)));
    SetMaterial(p, m, Color::White());
    gl::BindVertexArray(g->Vao);
    gl::DrawElements(GL_TRIANGLES, g->IndexCount, GL_UNSIGNED_INT, nullptr);
    ++stats.DrawCalls;
    stats.Triangles += g->IndexCount / 3;
}

// Sets what stays the same for a whole camera. It has to run for each lit program that may be
// drawn with, because programs do not share uniforms. Texture unit 0 is for the surface and 1 for
// the shadow map.
void SceneRenderer::SetLighting(ShaderProgram& p, const Mat4& vp, const Vec3& eye, const Light* light) {
    p.Use();
    p.Set("uViewProj", vp);
    p.Set("uLightViewProj", lightViewProj);
    p.Set("uTex", 0);
    p.Set("uShadow", 1);
    p.Set("uCameraPos", eye);
    // Glow and highlight are off unless a model's part turns them on; DrawModel puts these values
    // back afterwards.
    p.Set("uEmissive", Vec3(0, 0, 0));
    p.Set("uSpecular", 0.0f);
    p.Set("uShininess", 32.0f);
    auto rgb = [](const Color& c) { return Vec3(c.r, c.g, c.b); };
    if (light) {
        p.Set("uLightDir", Vectors::Normalized(light->Direction()));
        p.Set("uLightColor", rgb(light->Color) * light->Intensity);
        p.Set("uSkyAmbient", rgb(light->SkyAmbientOrDefault()));
        p.Set("uGroundAmbient", rgb(light->GroundAmbientOrDefault()));
        p.Set("uShadowStrength", Mathf::Clamp01(light->ShadowStrength));
        // Fog needs an end that lies beyond its start and in front of the camera, which also rules
        // out a division by zero. From 20 to 100 the factor is 0.0125, so at distance 60 the fog
        // is at 40 * 0.0125 = 0.5. Otherwise the colour's alpha of 0 cancels it.
        const bool fog = light->FogEnd > light->FogStart && light->FogEnd > 0;
        p.Set("uFogColor", fog ? light->FogColor : Color::Clear());
        p.Set("uFog", fog ? Vec2(light->FogStart, 1.0f / (light->FogEnd - light->FogStart)) : Vec2(0, 0));
    } else {
        // Without a light everything gets the same grey of 0.8 from all sides, so the scene stays
        // visible but flat.
        p.Set("uLightDir", Vec3(0, -1, 0));
        p.Set("uLightColor", Vec3(0, 0, 0));
        p.Set("uSkyAmbient", Vec3(0.8f, 0.8f, 0.8f));
        p.Set("uGroundAmbient", Vec3(0.8f, 0.8f, 0.8f));
        p.Set("uFogColor", Color::Clear());
        p.Set("uFog", Vec2(0, 0));
    }
    // One texel in the map's 0 to 1 coordinates, used by the shader for its filter steps and its
    // bias. Before a map exists the size is 0 and must not be divided by.
    p.Set("uShadowTexel", shadowSize > 0 ? 1.0f / shadowSize : 0.0f);
    p.Set("uShadowDistance", Shadows::Distance());
}

void SceneRenderer::DrawSky(const Camera& cam, const Light& light) {
    sky.Use();
    // Takes points of the far plane back into the world, from which the shader gets the view
    // direction of each pixel.
    sky.Set("uInverseViewProj", glm::inverse(cam.ViewProjectionMatrix()));
    sky.Set("uCameraPos", cam.transform()->Position());
    sky.Set("uSkyTop", Vec3(light.SkyTop.r, light.SkyTop.g, light.SkyTop.b));
    // A horizon colour with alpha 0 counts as not set, and the sky is then one even colour.
    const Color h = light.SkyHorizon.a > 0 ? light.SkyHorizon : light.SkyTop;
    sky.Set("uSkyHorizon", Vec3(h.r, h.g, h.b));
    gl::Enable(GL_DEPTH_TEST); // at the far plane: passes where the cleared depth still stands
    gl::DepthMask(GL_FALSE);
    // The triangle winds counter-clockwise and would be culled as a back face. Culling stays off
    // on return, so the caller turns it on again if it needs it.
    gl::Disable(GL_CULL_FACE);
    gl::Disable(GL_BLEND);
    gl::BindVertexArray(skyVao);
    gl::DrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.DrawCalls;
    gl::BindVertexArray(0);
    gl::DepthMask(GL_TRUE);
}

// Draws everything one camera sees. It expects depth writes to be on when it starts, since glClear
// leaves the depth buffer alone otherwise, and leaves them on at the end.
void SceneRenderer::DrawCamera(Camera& cam, int width, int height, const Light* light) {
    (void)width;
    (void)height;
    Mat4 vp = cam.ViewProjectionMatrix();
    if (cam.ClearFlags == CameraClear::SolidColor) {
        gl::ClearColor(cam.ClearColor.r, cam.ClearColor.g, cam.ClearColor.b, cam.ClearColor.a);
        gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (cam.ClearFlags == CameraClear::DepthOnly) {
        // Keeps the colours of the cameras before but forgets their depth, so this camera's
        // objects appear on top of them however far away they are.
        gl::Clear(GL_DEPTH_BUFFER_BIT);
    }
    Frustum f;
    PlanesOf(vp, f.Planes);
    Collect(cam, f);
    Vec3 eye = cam.transform()->Position();

    // 1. opaque meshes, lit or unlit
    // The quality setting decides whether soft shadows are filtered soft.
    shadowKind = 0;
    // Gives the index into the program arrays: 0 without shadows, 1 for hard and 2 for soft ones.
    // A soft light falls back to 1 when the quality setting has no soft edges.
    if (light && shadowsOn && light->ShadowType != LightShadows::None)
        shadowKind = light->ShadowType == LightShadows::Soft && Shadows::SoftEdges() ? 2 : 1;
    stats.ShadowKind = std::max(stats.ShadowKind, shadowKind);
    if (shadowsOn) stats.ShadowMapPixels = shadowSize;
    // DrawModel reads its emissive scale from here.
    currentLight = light;
    // All lit programs are prepared up front, so the draws below can change between them without
    // thinking of lights or matrices.
    for (ShaderProgram& p : lit)
        SetLighting(p, vp, eye, light);
    for (ShaderProgram& p : litSkinned)
        SetLighting(p, vp, eye, light);
    // With normal maps off, neither ProgramFor nor DrawModel picks one of these, so the uniforms
    // can be spared.
    if (normalMaps)
        for (ShaderProgram& p : litBump) {
            SetLighting(p, vp, eye, light);
            p.Set("uNormalMap", 2);
        }
    // The shadow map stays on unit 1 for the whole camera. Material textures go to units 0 and 2
    // and do not disturb it.
    gl::ActiveTexture(GL_TEXTURE1);
    gl::BindTexture(GL_TEXTURE_2D, shadowTex);

    unlit.Use();
    unlit.Set("uViewProj", vp);
    unlit.Set("uTex", 0);
    gl::VertexAttrib4f(3, 1, 1, 1, 1); // meshes carry no vertex colours

    gl::Enable(GL_CULL_FACE);
    gl::Disable(GL_BLEND);
    gl::DepthMask(GL_TRUE);
    // Near ones first: hidden pixels then fail the depth test before any shading, and shading is
    // most of a frame's cost on a software renderer.
    nearFirst.clear();
    // The distance is stored next to the renderer, so it is computed once for each and not again
    // at every comparison of the sort.
    for (const Renderer* r : opaque)
        nearFirst.push_back({glm::distance(r->GetBounds().Center(), eye), r});
    std::stable_sort(nearFirst.begin(), nearFirst.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [d, r] : nearFirst) {
        // Collect puts only mesh renderers into this list and the transparent one, which is what
        // allows a static cast.
        auto* mr = static_cast<const MeshRenderer*>(r);
        const Material* m = mr->SharedMaterial().get();
        // An unlit material on a model skips the parts and their materials: DrawMesh then draws
        // the renderer's SharedMesh.
        if (mr->GetModel() && !IsUnlit(m)) {
            DrawModel(*mr, m);
            continue;
        }
        ShaderProgram& p = ProgramFor(*mr, m);
        p.Use();
        DrawMesh(p, *mr, m);
    }

    // The sky where no opaque mesh stands, before anything see-through blends over it.
    if (cam.ClearFlags == CameraClear::SolidColor && light && light->SkyTop.a > 0 && !cam.Orthographic) {
        DrawSky(cam, *light);
        gl::Enable(GL_CULL_FACE);
    }

    // 2. transparent meshes, far ones first, both faces (see-through quads such as icons and
    // decals turn their backs to the camera as they spin)
    gl::Disable(GL_CULL_FACE);
    gl::Enable(GL_BLEND);
    // Colour is blended as usual, but alpha has its own factors. Half-clear over opaque gives 0.5
    // + 1 * 0.5 = 1, so the target stays opaque; with the colour factors it would be 0.25 + 0.5 =
    // 0.75.
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // See-through surfaces are still hidden by opaque ones but leave no depth themselves, or a
    // near pane would cut out the things drawn behind it later.
    gl::DepthMask(GL_FALSE);
    auto farFirst = [&](const Renderer* a, const Renderer* b) {
        // SortingOrder wins over distance: a lower value is drawn first and ends up underneath,
        // even if it is nearer.
        if (a->SortingOrder != b->SortingOrder) return a->SortingOrder < b->SortingOrder;
        return glm::distance(a->GetBounds().Center(), eye) > glm::distance(b->GetBounds().Center(), eye);
    };
    std::sort(transparent.begin(), transparent.end(), farFirst);
    for (const Renderer* r : transparent) {
        auto* mr = static_cast<const MeshRenderer*>(r);
        const Material* m = mr->SharedMaterial().get();
        if (mr->GetModel() && !IsUnlit(m)) {
            DrawModel(*mr, m);
            continue;
        }
        ShaderProgram& p = ProgramFor(*mr, m);
        p.Use();
        DrawMesh(p, *mr, m);
    }

    // 3. lines, trails and world text: built on the CPU facing this camera
    std::sort(ribbons.begin(), ribbons.end(), farFirst);
    // Keeps the sorted order: each ribbon's triangles and draw are appended in turn, and the draws
    // below run in that sequence.
    BuildDynamic(cam);
    if (!dynDraws.empty()) {
        gl::BindBuffer(GL_ARRAY_BUFFER, dynVbo);
        size_t bytes = dyn.size() * sizeof(DynVertex);
        // The buffer at least doubles when it is too small, so a growing trail does not force a
        // new one every frame: with room for 1000 bytes, 1200 lead to 2000 and 5000 to 5000. It
        // does not shrink again.
        if (bytes > dynCapacity) {
            dynCapacity = std::max(bytes, dynCapacity * 2);
            gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(dynCapacity), nullptr, GL_DYNAMIC_DRAW);
        }
        gl::BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), dyn.data());
        gl::Disable(GL_CULL_FACE);
        unlit.Use();
        // The vertices were built in world space already, so the model matrix has nothing left to
        // do.
        unlit.Set("uModel", Mat4(1.0f));
        gl::BindVertexArray(dynVao);
        gl::ActiveTexture(GL_TEXTURE0);
        for (const DynDraw& d : dynDraws) {
            gl::BindTexture(GL_TEXTURE_2D, d.Texture);
            unlit.Set("uColor", d.Tint);
            gl::Uniform4f(unlit.Location("uTexST"), d.TexST.x, d.TexST.y, d.TexST.z, d.TexST.w);
            gl::DrawArrays(GL_TRIANGLES, d.First, d.Count);
            ++stats.DrawCalls;
            stats.Triangles += d.Count / 3;
        }
    }
    // 4. particles, far systems first, one instanced draw each
    if (!particleSystems.empty()) DrawParticles(cam);
    gl::BindVertexArray(0);
    // The next camera's clear needs depth writes, and its opaque pass starts from blending off.
    gl::DepthMask(GL_TRUE);
    gl::Disable(GL_BLEND);
}

// Draws the systems Collect found, with all their particles in one buffer. Sorting is by whole
// systems; within a system the particles keep their own order.
void SceneRenderer::DrawParticles(const Camera& cam) {
    const Vec3 eye = cam.transform()->Position();
    std::sort(particleSystems.begin(), particleSystems.end(),
              [&](const ParticleSystem* a, const ParticleSystem* b) {
                  if (a->SortingOrder != b->SortingOrder) return a->SortingOrder < b->SortingOrder;
                  return glm::distance(a->GetBounds().Center(), eye) >
                         glm::distance(b->GetBounds().Center(), eye);
              });
    // One buffer for every system of the frame, then a draw per system from its stretch.
    particleInstances.clear();
    for (const ParticleSystem* ps : particleSystems)
        for (const ParticleSystem::Particle& p : ps->Particles()) {
            // The share of its life a particle has behind it drives colour and size. At age 1 of 4
            // it is 0.25, and a size going from 2 to 4 stands at 2.5.
            const float t = Mathf::Clamp01(p.Age / p.Life);
            const Color c = Mul(Color::Lerp(ps->StartColor, ps->EndColor, t), p.Tint);
            particleInstances.push_back({p.Position, p.Velocity, c, Mathf::Lerp(ps->Size.x, ps->Size.y, t)});
        }
    gl::BindBuffer(GL_ARRAY_BUFFER, particleVbo);
    const size_t bytes = particleInstances.size() * sizeof(ParticleInstance);
    // Grows like the ribbon buffer, at least doubling.
    if (bytes > particleCapacity) {
        particleCapacity = std::max(bytes, particleCapacity * 2);
        gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleCapacity), nullptr, GL_DYNAMIC_DRAW);
    }
    gl::BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), particleInstances.data());
    particle.Use();
    particle.Set("uViewProj", cam.ViewProjectionMatrix());
    particle.Set("uCameraPos", eye);
    particle.Set("uCamRight", cam.transform()->Right());
    particle.Set("uCamUp", cam.transform()->Up());
    particle.Set("uTex", 0);
    gl::Disable(GL_CULL_FACE);
    gl::Enable(GL_BLEND);
    gl::DepthMask(GL_FALSE);
    gl::BindVertexArray(particleVao);
    gl::ActiveTexture(GL_TEXTURE0);
    GLint first = 0;
    for (const ParticleSystem* ps : particleSystems) {
        const GLsizei n = static_cast<GLsizei>(ps->Particles().size());
        // Additive particles add their colour to what is there, and the factors 0 and 1 leave the
        // target's alpha unchanged.
        if (ps->Additive)
            gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else
            gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        const Material* m = ps->SharedMaterial().get();
        gl::BindTexture(GL_TEXTURE_2D, textures.Get(m ? m->MainTexture() : ""));
        particle.Set("uSoft", ps->Soft ? 1.0f : 0.0f);
        particle.Set("uStretch", ps->Stretch);
        // The instance attributes start at this system's first particle.
        const auto at = [&](size_t offset) {
            return reinterpret_cast<void*>(static_cast<size_t>(first) * sizeof(ParticleInstance) + offset);
        };
        const GLsizei pstride = sizeof(ParticleInstance);
        // An instanced draw starts at instance 0, so the pointers move instead. Each call takes
        // the buffer bound to GL_ARRAY_BUFFER, which must still be particleVbo at this point.
        gl::VertexAttribPointer(6, 3, GL_FLOAT, GL_FALSE, pstride, at(offsetof(ParticleInstance, Position)));
        gl::VertexAttribPointer(7, 3, GL_FLOAT, GL_FALSE, pstride, at(offsetof(ParticleInstance, Velocity)));
        gl::VertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, pstride, at(offsetof(ParticleInstance, Tint)));
        gl::VertexAttribPointer(9, 1, GL_FLOAT, GL_FALSE, pstride, at(offsetof(ParticleInstance, Size)));
        // Six vertices make the two triangles of a quad; the shader tells the corners apart by
        // gl_VertexID alone.
        gl::DrawArraysInstanced(GL_TRIANGLES, 0, 6, n);
        ++stats.DrawCalls;
        stats.Triangles += 2 * n;
        // Relies on the buffer having been filled in the same order of systems as this loop.
        first += n;
    }
    // The last system may have been additive; the usual blending is put back for what follows.
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

// Turns lines, trails and text into triangles in dyn, with one entry in dynDraws for each renderer
// that produced any. It runs per camera because ribbons turn their width towards the eye.
void SceneRenderer::BuildDynamic(const Camera& cam) {
    dyn.clear();
    dynDraws.clear();
    Vec3 eye = cam.transform()->Position();
    Vec3 forward = cam.transform()->Forward();
    for (const Renderer* r : ribbons) {
        GLint first = static_cast<GLint>(dyn.size());
        const Material* m = r->SharedMaterial().get();
        scratchPoints.clear();
        scratchWidths.clear();
        scratchColors.clear();
        scratchUs.clear();
        if (auto* line = dynamic_cast<const LineRenderer*>(r)) {
            int n = line->PositionCount();
            if (n < 2) continue;
            // A closed line visits its first point once more at the end. With 4 points, total is 5
            // and the last index, 4 % 4, is point 0 again.
            int total = n + (line->Loop ? 1 : 0);
            float length = 0;
            for (int i = 0; i < total; ++i) {
                Vec3 p = line->WorldPosition(i % n);
                if (i > 0) length += glm::distance(p, scratchPoints.back());
                scratchPoints.push_back(p);
                scratchUs.push_back(length);
            }
            for (int i = 0; i < total; ++i) {
                // Widths and colours follow the distance along the line, not the point number.
                // Points at 0, 1 and 4 give 0, 0.25 and 1. If all points coincide, the length is 0
                // and t stays 0.
                float t = length > 0 ? scratchUs[static_cast<size_t>(i)] / length : 0.0f;
                scratchWidths.push_back(line->WidthAt(t));
                scratchColors.push_back(line->ColorAt(t));
                // Stretching lays the texture once over the whole line. In other modes the
                // coordinate remains the distance, so the texture repeats once per unit of length.
                if (line->TextureMode == LineTextureMode::Stretch) scratchUs[static_cast<size_t>(i)] = t;
            }
        } else if (auto* trail = dynamic_cast<const TrailRenderer*>(r)) {
            // The lower limit avoids a division by zero for a trail with no lifetime.
            float life = std::max(1e-4f, trail->Time);
            trail->ForEachVertex([&](const Vec3& p, float age) {
                float t = Mathf::Clamp01(age / life);
                scratchPoints.push_back(p);
                scratchWidths.push_back(trail->StartWidth + (trail->EndWidth - trail->StartWidth) * t);
                scratchColors.push_back(Color::Lerp(trail->StartColor, trail->EndColor, t));
                scratchUs.push_back(t);
            });
            if (scratchPoints.size() < 2) continue;
        } else if (auto* text = dynamic_cast<const TextMesh*>(r)) {
            AddText(*text);
            // White as the tint, since the text's colour is already in its vertices. Text that
            // produced no glyphs adds no draw.
            if (static_cast<GLint>(dyn.size()) > first)
                dynDraws.push_back({first,
                                    static_cast<GLsizei>(dyn.size()) - first,
                                    fontAtlas,
                                    Color::White(),
                                    {1, 1, 0, 0}});
            continue;
        } else {
            continue;
        }
        // The scratch lists run in parallel, with one entry per point in each, and are cleared for
        // every renderer.
        AddRibbon(scratchPoints.data(), scratchWidths.data(), scratchColors.data(), scratchUs.data(),
                  static_cast<int>(scratchPoints.size()), eye, !cam.Orthographic, forward);
        if (static_cast<GLint>(dyn.size()) == first) continue;
        DynDraw d{first, static_cast<GLsizei>(dyn.size()) - first, 0, Color::White(), {1, 1, 0, 0}};
        if (m) {
            d.Tint = Mul(m->Color(), m->GetColor("_TintColor"));
            Vec2 s = m->GetTextureScale("_MainTex"), o = m->GetTextureOffset("_MainTex");
            d.TexST = {s.x, s.y, o.x, o.y};
        }
        d.Texture = textures.Get(m ? m->MainTexture() : "");
        dynDraws.push_back(d);
    }
}

// Builds a flat band along the points, turned to face the viewer, and appends two triangles per
// segment to dyn: three points make 12 vertices. It needs at least two points, since the first
// tangent reads p[1].
void SceneRenderer::AddRibbon(const Vec3* p, const float* widths, const Color* colors, const float* us, int n,
                              const Vec3& eye, bool perspective, const Vec3& viewForward) {
    Vec3 lastSide{0, 0, 0};
    Vec3 left = {}, right = {};
    for (int i = 0; i < n; ++i) {
        // Inner points take the direction between their two neighbours, so both segments meet in
        // one shared edge; the ends have only one segment to go by.
        Vec3 tangent = i == 0 ? p[1] - p[0] : i == n - 1 ? p[n - 1] - p[n - 2] : p[i + 1] - p[i - 1];
        // With perspective each point looks towards the eye itself; in an orthographic view the
        // direction is the same everywhere.
        Vec3 toEye = perspective ? eye - p[i] : -viewForward;
        // The cross product is at right angles to both the path and the line of sight, which shows
        // the band at its full width. Its length drops to 0 when the two are parallel.
        Vec3 side = glm::cross(tangent, toEye);
        float len = glm::length(side);
        side = len > 1e-6f ? side / len : lastSide; // along the view: keep the previous side
        lastSide = side;
        Vec3 half = side * (widths[i] * 0.5f);
        Vec3 l = p[i] - half, rr = p[i] + half;
        if (i > 0) {
            const Color& c0 = colors[i - 1];
            const Color& c1 = colors[i];
            float u0 = us[i - 1], u1 = us[i];
            // U runs along the band and V across it, from 0 on the left edge to 1 on the right.
            // The first point has no segment behind it and only sets the edges.
            dyn.push_back({left, {u0, 0}, c0});
            dyn.push_back({right, {u0, 1}, c0});
            dyn.push_back({l, {u1, 0}, c1});
            dyn.push_back({right, {u0, 1}, c0});
            dyn.push_back({rr, {u1, 1}, c1});
            dyn.push_back({l, {u1, 0}, c1});
        }
        left = l;
        right = rr;
    }
}

// Lays the text out in two passes: the first measures the lines, the second appends a quad per
// visible glyph, in the plane of the object's transform. Both must decode and step alike, or lines
// and widths would no longer match.
void SceneRenderer::AddText(const TextMesh& t) {
    // Bold text falls back to the regular font if there is no bold one.
    const ImFont* font = t.Style == FontStyle::Bold && fontBold ? fontBold : fontRegular;
    const std::string& s = t.GetText();
    if (!font || s.empty()) return;
    // Converts font units into those of the scene: a CharacterSize of 0.5 with a font of 32 gives
    // 0.015625.
    float scale = t.CharacterSize / font->FontSize;
    float lineHeight = t.CharacterSize * t.LineSpacing;
    // Measure the lines first: the anchor and alignment need the widths.
    float widths[64];
    // Widths are recorded for the first 64 lines. Lines after that still count for the block's
    // size, and the second pass aligns them by the width of the last recorded one.
    int lines = 0;
    float w = 0, blockWidth = 0;
    const char* end = s.data() + s.size();
    for (const char* c = s.data(); c < end;) {
        unsigned cp = NextCodePoint(c, end);
        if (cp == '\n') {
            if (lines < 64) widths[lines] = w;
            ++lines;
            blockWidth = std::max(blockWidth, w);
            w = 0;
            continue;
        }
        if (const ImFontGlyph* g = font->FindGlyph(static_cast<ImWchar>(cp))) w += g->AdvanceX * scale;
    }
    // The last line has no newline to close it, so it is stored here. This makes lines at least 1
    // and sets widths[0] for the second pass.
    if (lines < 64) widths[lines] = w;
    ++lines;
    blockWidth = std::max(blockWidth, w);
    // The first line takes a character's height and each further one a line's: size 1, spacing 1.2
    // and three lines make 1 + 2 * 1.2 = 3.4.
    float blockHeight = t.CharacterSize + (lines - 1) * lineHeight;
    // The anchor's fractions shift the block against the origin: a width of 4 with 0.5 starts at
    // -2. Vertically, 1 puts the top edge at the origin and 0 the bottom edge.
    float left = -blockWidth * TextAnchors::Horizontal(t.Anchor);
    float top = blockHeight * (1 - TextAnchors::Vertical(t.Anchor));
    float align = TextAnchors::Horizontal(t.Alignment);

    const Mat4& m = t.transform()->LocalToWorld();
    auto at = [&](float x, float y) { return Vec3(m * Vec4(x, y, 0, 1)); };
    int line = 0;
    float x = left + (blockWidth - widths[0]) * align;
    float y = top;
    for (const char* c = s.data(); c < end;) {
        unsigned cp = NextCodePoint(c, end);
        if (cp == '\n') {
            ++line;
            x = left + (blockWidth - widths[std::min(line, 63)]) * align;
            y -= lineHeight;
            continue;
        }
        const ImFontGlyph* g = font->FindGlyph(static_cast<ImWchar>(cp));
        if (!g) continue;
        // A glyph without a picture, such as a space, draws nothing but still moves x forward
        // below.
        if (g->Visible) {
            // Glyph offsets run downwards from the top of the line.
            Vec3 a = at(x + g->X0 * scale, y - g->Y0 * scale), b = at(x + g->X1 * scale, y - g->Y0 * scale);
            Vec3 cc = at(x + g->X1 * scale, y - g->Y1 * scale), d = at(x + g->X0 * scale, y - g->Y1 * scale);
            // The corners go round from the top left, a, b, cc, d, and make the triangles a-b-cc
            // and a-cc-d. Culling is off for this pass, so the text shows from behind as well,
            // mirrored.
            dyn.push_back({a, {g->U0, g->V0}, t.Color});
            dyn.push_back({b, {g->U1, g->V0}, t.Color});
            dyn.push_back({cc, {g->U1, g->V1}, t.Color});
            dyn.push_back({a, {g->U0, g->V0}, t.Color});
            dyn.push_back({cc, {g->U1, g->V1}, t.Color});
            dyn.push_back({d, {g->U0, g->V1}, t.Color});
        }
        x += g->AdvanceX * scale;
    }
}
