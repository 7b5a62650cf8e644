#pragma once
// A small screen UI built in code for the UI tests: a canvas of 800 x 600 pixels.
#include "Platform/Engine.h"
#include "Platform/InputSystem.h"
#include "Platform/Scene.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/CanvasGroup.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/RectTransform.h"

#include <gtest/gtest.h>

class UIScene : public ::testing::Test {
protected:
    void SetUp() override {
        engine.GetInput().SetScreenSize(800, 600);
        canvasObject = engine.ActiveScene().CreateObject("Canvas");
        canvas = canvasObject->AddComponent<Canvas>();
    }
    // An element under `parent` (the canvas when null), placed by anchors, pivot, position, size.
    RectTransform* Element(const std::string& name, GameObject* parent, Vec2 anchorMin, Vec2 anchorMax,
                           Vec2 pivot, Vec2 position, Vec2 sizeDelta) {
        GameObject* o =
            engine.ActiveScene().CreateObject(name, &(parent ? parent : canvasObject)->transform());
        auto* rt = o->AddComponent<RectTransform>();
        rt->AnchorMin = anchorMin;
        rt->AnchorMax = anchorMax;
        rt->Pivot = pivot;
        rt->AnchoredPosition = position;
        rt->SizeDelta = sizeDelta;
        return rt;
    }
    // A centred box of the given size at a pixel position from the bottom left.
    RectTransform* Box(const std::string& name, GameObject* parent, Vec2 centre, Vec2 size) {
        return Element(name, parent, {0, 0}, {0, 0}, {0.5f, 0.5f}, centre, size);
    }
    void Frame() { engine.Step(1.0f / 60.0f); }

    Engine engine;
    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
};

inline void ExpectRect(const ScreenRect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.X, x, 1e-3f);
    EXPECT_NEAR(r.Y, y, 1e-3f);
    EXPECT_NEAR(r.Width, w, 1e-3f);
    EXPECT_NEAR(r.Height, h, 1e-3f);
}
