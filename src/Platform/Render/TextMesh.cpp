/*
 * Estimates the size of a text block from its characters, without font metrics, and places it
 * around the object's origin by the anchor. GetBounds turns that flat block into a world box;
 * Alignment does not affect it.
 */
#include "Platform/Render/TextMesh.h"

#include "Platform/ComponentRegistry.h"

#include <algorithm>

KR_COMPONENT(TextMesh);

void TextMesh::Fields(FieldList<TextMesh>& f) {
    f.Add("Text", &TextMesh::text)
        .Add("CharacterSize", &TextMesh::CharacterSize)
        .Add("LineSpacing", &TextMesh::LineSpacing)
        .Add("Color", &TextMesh::Color)
        .Enum("Anchor", &TextMesh::Anchor, TextAnchors::Names())
        .Enum("Alignment", &TextMesh::Alignment, TextAnchors::Names())
        .Enum("Style", &TextMesh::Style, {"Normal", "Bold"});
    BaseFields(f);
}

// Empty text counts as one line, and a trailing newline adds another.
int TextMesh::LineCount() const {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
}

void TextMesh::LocalBlock(Vec2& min, Vec2& max) const {
    size_t longest = 0, run = 0;
    for (char ch : text) {
        // Count code points, not bytes, so "×" is one glyph wide.
        if (ch == '\n') {
            run = 0;
        } else if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) {
            longest = std::max(longest, ++run);
        }
    }
    float w = static_cast<float>(longest) * AverageAdvance * CharacterSize;
    // LineSpacing scales the steps after the first line. "ab\ncde" at the default sizes is 3 * 0.6
    // = 1.8 wide and 1 + 1 = 2 high; centred, it runs from (-0.9, -1) to (0.9, 1).
    float h = CharacterSize * (1.0f + (LineCount() - 1) * LineSpacing);
    min = {-w * TextAnchors::Horizontal(Anchor), -h * TextAnchors::Vertical(Anchor)};
    max = min + Vec2{w, h};
}

Bounds TextMesh::GetBounds() const {
    Vec2 mn, mx;
    LocalBlock(mn, mx);
    Bounds local{{mn.x, mn.y, 0}, {mx.x, mx.y, 0}};
    return local.Transformed(transform()->LocalToWorld());
}
