/*
 * Registers the label and lists its fields, those shared by graphics first; the private string
 * goes under the name "Text", so it is reachable there without SetText.
 */
#include "Platform/UI/Text.h"

#include "Platform/ComponentRegistry.h"

KR_COMPONENT(Text);

void Text::Fields(FieldList<Text>& f) {
    BaseFields(f);
    f.Add("Text", &Text::text)
        .Add("FontSize", &Text::FontSize)
        .Enum("Alignment", &Text::Alignment, TextAnchors::Names())
        .Enum("Style", &Text::Style, {"Normal", "Bold"})
        .Add("LineSpacing", &Text::LineSpacing)
        .Add("Wrap", &Text::Wrap)
        .Add("OutlineColor", &Text::OutlineColor)
        .Add("OutlineWidth", &Text::OutlineWidth)
        .Add("MinFontSize", &Text::MinFontSize);
}
