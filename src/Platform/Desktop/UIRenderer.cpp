/*
 * Turns the collected UI elements into ImGui vertices. Draw gathers the elements and sends each
 * visible one to DrawImage or DrawText by the type of its source. Both write vertices in the
 * element's local units, remember where theirs begin, and let Place move them to the screen
 * afterwards, so rotation and scale apply to images and text alike. Draw must store the screen
 * height first, because Place flips y with it. SetFonts must have supplied a regular font for
 * regular text to appear.
 */
#include "Platform/Desktop/UIRenderer.h"

#include "Platform/Desktop/TextureCache.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Text.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {
ImU32 ToImColor(const Color& c) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, std::clamp(c.a, 0.0f, 1.0f)));
}
ImTextureID TextureId(GLuint id) {
    return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(id));
}
Color Mul(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}
} // namespace

void UIRenderer::SetFonts(ImFont* regular, ImFont* bold) {
    fontRegular = regular;
    fontBold = bold;
}

void UIRenderer::Draw(ImDrawList* list, float screenHeight) {
    height = screenHeight;
    walker.Collect(elements);
    for (const UIElement& e : elements) {
        if (e.Alpha <= 0) continue;
        if (auto* image = dynamic_cast<const Image*>(e.Source))
            DrawImage(list, e, *image);
        else if (auto* text = dynamic_cast<const Text*>(e.Source))
            DrawText(list, e, *text);
        // A plain Graphic draws nothing: it only catches touches.
    }
}

void UIRenderer::Place(ImDrawList* list, int first, const UIMatrix& m, bool flipLocalY) const {
    // Touches only the vertices from `first` to the end, so each must be placed exactly once,
    // before the next element adds its own.
    for (int i = first; i < list->VtxBuffer.Size; ++i) {
        ImVec2& p = list->VtxBuffer[i].pos;
        // Text is written with y running down and is turned back up here. The matrix result has y
        // up as well, and the next line flips it to ImGui's downward y: with a height of 600, y
        // 100 becomes 500.
        glm::vec3 s = m * glm::vec3(p.x, flipLocalY ? -p.y : p.y, 1.0f);
        p = ImVec2(s.x, height - s.y);
    }
}

void UIRenderer::DrawImage(ImDrawList* list, const UIElement& e, const Image& image) {
    Color c = Mul(image.Color, e.Tint);
    c.a *= e.Alpha;
    if (c.a <= 0.0f) return;
    GLuint tex = textures.Get(image.Sprite);
    UIRect r = e.Rect;
    if (image.PreserveAspect && !image.Sprite.empty()) {
        int tw = 1, th = 1;
        textures.Size(image.Sprite, tw, th);
        float aspect = static_cast<float>(tw) / std::max(1, th);
        Vec2 size = r.Size;
        // Shrinks the side that is too long and keeps the centre: a square sprite in a 200 x 100
        // rectangle becomes 100 x 100 with 50 free on each side.
        if (size.x / std::max(1e-6f, size.y) > aspect)
            size.x = size.y * aspect;
        else
            size.y = size.x / aspect;
        r = {r.Center() - size * 0.5f, size};
    }
    if (r.Size.x <= 0 || r.Size.y <= 0) return;
    float fill = image.Fill();
    if (fill <= 0) return;
    ImU32 col = ToImColor(c);
    list->PushTextureID(TextureId(tex));
    int first = list->VtxBuffer.Size;
    // Everything is drawn in local units (y up) and placed on the screen afterwards.
    auto uvOf = [&](const Vec2& p) { return ImVec2((p.x - r.Min.x) / r.Size.x, (p.y - r.Min.y) / r.Size.y); };
    auto quad = [&](Vec2 mn, Vec2 mx) {
        list->PrimReserve(6, 4);
        // Read after PrimReserve, which may start a new vertex offset and restart the index count.
        // `first` is a position in the whole buffer and is not affected.
        ImDrawIdx base = static_cast<ImDrawIdx>(list->_VtxCurrentIdx);
        const Vec2 pts[4] = {mn, {mn.x, mx.y}, mx, {mx.x, mn.y}};
        for (const Vec2& p : pts)
            list->PrimWriteVtx(ImVec2(p.x, p.y), uvOf(p), col);
        const ImDrawIdx idx[6] = {0, 1, 2, 0, 2, 3};
        for (ImDrawIdx i : idx)
            list->PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
    };
    // Everything but a partly filled radial image is one quad, cut short along one axis if needed.
    if (image.Type == ImageType::Simple || fill >= 1.0f || image.Method != FillMethod::Radial360) {
        Vec2 mn = r.Min, mx = r.Max();
        if (image.Type == ImageType::Filled && fill < 1.0f) {
            int axis = image.Method == FillMethod::Vertical ? 1 : 0;
            float length = r.Size[axis] * fill;
            // Origin 1 keeps the far end. A width of 200 filled to 0.25 leaves the right 50 units,
            // with u from 0.75 to 1; any other origin leaves the left 50.
            if (image.FillOrigin == 1)
                mn[axis] = mx[axis] - length;
            else
                mx[axis] = mn[axis] + length;
        }
        quad(mn, mx);
    } else {
        // A clock: a fan from the centre over `fill` of the turn, clipped to the rectangle.
        const float startAngles[4] = {-90, 0, 90, 180}; // bottom, right, top, left
        float a0 = startAngles[std::clamp(image.FillOrigin, 0, 3)];
        // Angles grow anticlockwise with y up, so clockwise is negative. From the top (90) a
        // clockwise fill of 0.25 sweeps -90 degrees and ends at the right.
        float sweep = 360.0f * fill * (image.FillClockwise ? -1.0f : 1.0f);
        Vec2 centre = r.Center(), half = r.Size * 0.5f;
        auto edge = [&](float deg) {
            float a = deg * Mathf::Deg2Rad;
            Vec2 d{std::cos(a), std::sin(a)};
            // The distance along the ray to the nearer side of the rectangle. With half sizes 50
            // and 20, 45 degrees meets the top at (20, 20) from the centre. FLT_MAX stands in for
            // sides the ray runs parallel to.
            float t = std::min(std::fabs(d.x) > 1e-6f ? half.x / std::fabs(d.x) : FLT_MAX,
                               std::fabs(d.y) > 1e-6f ? half.y / std::fabs(d.y) : FLT_MAX);
            return centre + d * t;
        };
        fan.clear();
        // One step for each 4 degrees begun, and at least two: a sweep of 90 gives 23 triangles,
        // so 69 indices and 25 vertices with the centre.
        int steps = std::max(2, static_cast<int>(std::ceil(std::fabs(sweep) / 4.0f)));
        for (int i = 0; i <= steps; ++i)
            fan.push_back(edge(a0 + sweep * i / steps));
        list->PrimReserve(steps * 3, steps + 2);
        ImDrawIdx base = static_cast<ImDrawIdx>(list->_VtxCurrentIdx);
        list->PrimWriteVtx(ImVec2(centre.x, centre.y), uvOf(centre), col);
        for (const Vec2& p : fan)
            list->PrimWriteVtx(ImVec2(p.x, p.y), uvOf(p), col);
        for (int i = 0; i < steps; ++i) {
            list->PrimWriteIdx(base);
            list->PrimWriteIdx(static_cast<ImDrawIdx>(base + 1 + i));
            list->PrimWriteIdx(static_cast<ImDrawIdx>(base + 2 + i));
        }
    }
    Place(list, first, e.ToScreen, false);
    list->PopTextureID();
}

void UIRenderer::DrawText(ImDrawList* list, const UIElement& e, const Text& text) {
    // Bold text falls back to the regular font when no bold one is set.
    ImFont* font = text.Style == FontStyle::Bold && fontBold ? fontBold : fontRegular;
    const std::string& s = text.GetText();
    if (!font || s.empty() || text.FontSize <= 0) return;
    Color c = Mul(text.Color, e.Tint);
    c.a *= e.Alpha;
    if (c.a <= 0.0f) return;
    const UIRect& r = e.Rect;

    // 1. visual lines: paragraphs split at "\n", wrapped at the rectangle's width when asked
    auto breakLines = [&](float fontSize, bool wrap) {
        const float scale = fontSize / font->FontSize;
        lines.clear();
        const char* p = s.data();
        const char* end = s.data() + s.size();
        // `<=` lets a final "\n" yield an empty last line, and the do loop below gives an empty
        // paragraph its one line: "a\n" makes two lines.
        while (p <= end) {
            const char* nl = std::find(p, end, '\n');
            const char* q = p;
            do {
                const char* cut = nl;
                if (wrap && r.Size.x > 0) cut = font->CalcWordWrapPositionA(scale, q, nl, r.Size.x);
                if (cut == q && q < nl) ++cut; // a word wider than the box still moves on
                lines.emplace_back(q, cut);
                q = cut;
                // Spaces at a break are dropped, so a wrapped line does not start indented.
                while (q < nl && *q == ' ')
                    ++q;
            } while (q < nl);
            p = nl + 1;
        }
    };
    float size = text.FontSize;
    if (text.MinFontSize > 0 && text.MinFontSize < text.FontSize && r.Size.x > 0) {
        // Shrink-to-fit: the largest size, down to the minimum, at which the text fits the rectangle
        // (outline included) on its own lines, or wrapped when it wraps; below that, the minimum
        // size with lines broken at the width.
        auto fits = [&](float fontSize) {
            // Leaves its result in `lines`, so when a size fits, the lines drawn later are the
            // ones measured here.
            breakLines(fontSize, text.Wrap);
            float widest = 0;
            for (auto [a, b] : lines)
                widest = std::max(widest, font->CalcTextSizeA(fontSize, FLT_MAX, 0, a, b).x);
            // The first line counts its full size and the others the spacing: three lines at size
            // 20 with spacing 1.2 are 20 * 3.4 = 68 high.
            const float height = fontSize * (1 + (static_cast<float>(lines.size()) - 1) * text.LineSpacing);
            return widest + 2 * text.OutlineWidth <= r.Size.x && height <= r.Size.y + 0.5f;
        };
        size = text.MinFontSize;
        // Tries 40, 37.6, 35.3 and so on. The minimum itself is not tested; it is what remains
        // when nothing larger fits.
        for (float tried = text.FontSize; tried > text.MinFontSize; tried *= 0.94f)
            if (fits(tried)) {
                size = tried;
                break;
            }
        // The lines left by the last failed try were broken for a larger size, so they are made
        // again, wrapped even if the text does not ask for it.
        if (size == text.MinFontSize) breakLines(size, true);
    } else {
        breakLines(size, text.Wrap);
    }

    // 2. place the block inside the rectangle by the alignment (local units, y up)
    float lineHeight = size * text.LineSpacing;
    float blockHeight = size + (static_cast<float>(lines.size()) - 1) * lineHeight;
    float h = TextAnchors::Horizontal(text.Alignment), v = TextAnchors::Vertical(text.Alignment);
    // v = 1 puts the block at the top edge and v = 0 at the bottom. A block 40 high in a rectangle
    // of 100 with v = 0.5 starts 30 below the top.
    float top = r.Max().y - (r.Size.y - blockHeight) * (1 - v);
    const ImVec4 noClip(-FLT_MAX, -FLT_MAX, FLT_MAX, FLT_MAX); // placed after drawing: clip nothing here

    // 3. outline copies first, then the text; ImGui's text frame runs downwards, so local y is negated
    list->PushTextureID(font->ContainerAtlas->TexID);
    int first = list->VtxBuffer.Size;
    auto pass = [&](Vec2 offset, ImU32 col) {
        for (size_t i = 0; i < lines.size(); ++i) {
            auto [a, b] = lines[i];
            float width = font->CalcTextSizeA(size, FLT_MAX, 0, a, b).x;
            float x = r.Min.x + (r.Size.x - width) * h + offset.x;
            float y = top - static_cast<float>(i) * lineHeight + offset.y;
            font->RenderText(list, size, ImVec2(x, -y), col, noClip, a, b, 0, false);
        }
    };
    if (text.OutlineWidth > 0 && text.OutlineColor.a > 0) {
        Color oc = text.OutlineColor;
        // The outline fades with the text's own alpha, so it does not stay behind when the text
        // turns transparent.
        oc.a *= e.Alpha * text.Color.a;
        ImU32 ocol = ToImColor(oc);
        // 0.7071 puts the diagonal copies at the same distance as the straight ones: for a width
        // of 2 they move 1.41 each way.
        float w = text.OutlineWidth, d = w * 0.7071f;
        const Vec2 offsets[8] = {{w, 0}, {-w, 0}, {0, w}, {0, -w}, {d, d}, {-d, d}, {d, -d}, {-d, -d}};
        for (const Vec2& o : offsets)
            pass(o, ocol);
    }
    pass({0, 0}, ToImColor(c));
    Place(list, first, e.ToScreen, true);
    list->PopTextureID();
}
