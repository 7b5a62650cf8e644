#pragma once
// Draws the screen UI with Dear ImGui's draw lists: images (with their fills), texts (with outlines)
// in the UI's draw order, laid out and turned as the headless state says. No ImGui windows.
#include "Platform/UI/UIWalker.h"

#include <vector>

class TextureCache;
class Image;
class Text;
struct ImDrawList;
struct ImFont;

class UIRenderer {
public:
    explicit UIRenderer(TextureCache& textures) : textures(textures) {}
    void SetFonts(ImFont* regular, ImFont* bold);
    // `screenHeight` flips our bottom-left pixels into ImGui's top-left ones.
    void Draw(ImDrawList* list, float screenHeight);
    int LastElementCount() const { return static_cast<int>(elements.size()); }

private:
    void DrawImage(ImDrawList* list, const UIElement& e, const Image& image);
    void DrawText(ImDrawList* list, const UIElement& e, const Text& text);
    // Moves the vertices written since `first` from the element's local space to the screen.
    void Place(ImDrawList* list, int first, const UIMatrix& toScreen, bool flipLocalY) const;

    TextureCache& textures;
    UIWalker walker;
    std::vector<UIElement> elements;
    std::vector<std::pair<const char*, const char*>> lines;
    std::vector<Vec2> fan;
    ImFont* fontRegular = nullptr;
    ImFont* fontBold = nullptr;
    float height = 0;
};
