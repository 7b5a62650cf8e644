// Root canvases in drawing order: rising sort order, later-enabled on top among equals, nested
// canvases drawn with their root.
#include "Platform/Engine.h"
#include "Platform/Scene.h"
#include "Platform/UI/Canvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
TEST(CanvasOrder, RisingSortOrderAndEnableOrderAmongEquals) {
    Engine engine;
    Scene& scene = engine.ActiveScene();
    struct Made {
        const char* Name;
        int Order;
    } made[] = {{"a", 2}, {"b", 0}, {"c", 2}, {"d", -1}, {"e", 0}, {"f", 2}, {"g", 0}};
    std::vector<Canvas*> canvases;
    for (auto& m : made) {
        auto* c = scene.CreateObject(m.Name)->AddComponent<Canvas>();
        c->SortOrder = m.Order;
        canvases.push_back(c);
    }
    scene.CreateObject("nested", canvases[0]->transform())->AddComponent<Canvas>()->SortOrder = -5;
    auto names = [] {
        std::vector<Canvas*> order;
        Canvas::DrawOrder(order);
        std::string out;
        for (Canvas* c : order)
            out += c->gameObject()->Name();
        return out;
    };
    EXPECT_EQ(names(), "dbegacf");
    // Enabled again, a canvas goes on top of its equals.
    canvases[1]->SetEnabled(false);
    canvases[1]->SetEnabled(true);
    EXPECT_EQ(names(), "degbacf");
}
} // namespace
