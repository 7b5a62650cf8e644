#pragma once
// A text label on the screen UI: font size in canvas units, alignment inside the rectangle,
// optional outline for bold captions over the game. Lines break at "\n" and, with Wrap, at the
// rectangle's width; with MinFontSize the text shrinks to fit its rectangle.
#include "Platform/Render/TextAnchor.h"
#include "Platform/UI/Graphic.h"

#include <string>
#include <string_view>

class Text : public Graphic {
public:
    float FontSize = 24.0f;
    TextAnchor Alignment = TextAnchor::MiddleCenter;
    FontStyle Style = FontStyle::Normal;
    float LineSpacing = 1.0f;
    bool Wrap = true;
    ::Color OutlineColor = ::Color::Black();
    float OutlineWidth = 0.0f; // canvas units; 0 draws no outline
    // Above 0: the text shrinks, down to this size, until it fits its rectangle (on its own lines,
    // or wrapped with Wrap); a text that does not fit even then is broken into more lines.
    float MinFontSize = 0.0f;

    // Labels rarely should swallow touches meant for what lies under them.
    Text() { RaycastTarget = false; }

    const std::string& GetText() const { return text; }
    // Copied into the label's own string, which keeps its room for the next text.
    void SetText(std::string_view t) { text.assign(t); }
    // Room for texts up to this long, so a label that takes texts in turn does not grow while shown.
    void ReserveText(size_t length) { text.reserve(length); }

    static void Fields(FieldList<Text>& f);

private:
    std::string text;
};
