/*
 * Splits an announcement line into an optional colour and its text, then hands it to the game,
 * which shows it while the script carries on.
 */
#include "Logic/Commands/Announce.h"

#include "Core/Util.h"
#include "Logic/IStageContext.h"

#include <stdexcept>

namespace {
// Returns -1 for a non-digit, so that it can't be confused with the valid digit 0.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
} // namespace

Announce::Announce(ASeqenceElement* parent, ::Stage* stage, IStageContext* gmgr,
                   std::vector<std::string_view>& lines, int& pos, int)
    : ASeqenceElement(parent, stage, gmgr) {
    int indent = 0;
    const std::string_view rest = Util::FindIndents(lines[pos], indent).substr(9); // after "Announce "
    if (!rest.starts_with('#')) {
        Text = std::string(rest);
        ++pos;
        return;
    }
    // "#RRGGBB", one separator character, then the text.
    const std::string_view hex = rest.substr(1, 6);
    // A short colour makes both digits -1 and throws in the first round. "FF8000" gives 255, 128
    // and 0, stored as 1, about 0.5 and 0; alpha keeps its default of 1.
    for (int channel = 0; channel < 3; ++channel) {
        const int high = hex.size() == 6 ? HexDigit(hex[2 * channel]) : -1;
        const int low = hex.size() == 6 ? HexDigit(hex[2 * channel + 1]) : -1;
        if (high < 0 || low < 0)
            throw std::runtime_error("Colour '#" + std::string(hex) + "' is not six hexadecimal digits.");
        Color[channel] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    if (rest.size() < 8)
        throw std::runtime_error("Announcement in colour '#" + std::string(hex) + "' has no text after it.");
    // Index 8 skips the '#', six digits and the separator, whatever character that is.
    Text = std::string(rest.substr(8));
    ++pos;
}

void Announce::InternalStart() {
    // A stock announcement is passed by name alone, so a colour parsed from the line and
    // DisplayLength have no effect on it.
    if (Text.starts_with('$'))
        Game().AnnounceStock(std::string_view(Text).substr(1));
    else
        Game().Announce(Text, Color, DisplayLength);
}

void Announce::ReportFields(IFieldSink& sink) const {
    sink.Text("Text", Text);
    sink.Color("Color", Color);
}
