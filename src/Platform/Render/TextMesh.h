#pragma once
// Text in the 3D world (score popups, prices, level numbers). The letters lie in the object's local
// x/y plane, reading along +x with +y up, so a camera looking along the object's +z reads them;
// turn the object to face the camera.
#include "Platform/Render/Renderer.h"
#include "Platform/Render/TextAnchor.h"

#include <string>

class TextMesh : public Renderer {
public:
    float CharacterSize = 1.0f; // world height of one line before the object's scale
    float LineSpacing = 1.0f;
    ::Color Color = ::Color::White();
    TextAnchor Anchor = TextAnchor::MiddleCenter;
    TextAnchor Alignment =
        TextAnchor::MiddleCenter; // only the horizontal part counts: lines within the block
    FontStyle Style = FontStyle::Bold;

    TextMesh() {
        CastShadows = false;
        ReceiveShadows = false;
    }

    const std::string& GetText() const { return text; }
    void SetText(std::string t) { text = std::move(t); }

    int LineCount() const;
    // Width of a glyph as a share of the line height; the same estimate headless and on screen,
    // so bounds never depend on the front end.
    static constexpr float AverageAdvance = 0.6f;
    // The block's corners in local space (before the object's transform).
    void LocalBlock(Vec2& min, Vec2& max) const;

    Bounds GetBounds() const override;
    // The text is a field, so a copy handed out again by the scene's pool gets the template's back.
    bool Reusable() const override { return true; }
    static void Fields(FieldList<TextMesh>& f);

private:
    std::string text;
};
