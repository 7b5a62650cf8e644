// A renderer's own material copy is kept when it goes back to a shared material and written over
// by its next own copy, but never while someone else still holds it.
#include "Platform/Engine.h"
#include "Platform/Render/MeshRenderer.h"
#include "Platform/Scene.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
std::shared_ptr<Material> Tinted(const Color& c, const char* texture) {
    auto m = std::make_shared<Material>();
    m->SetColor(c);
    m->SetMainTexture(texture);
    return m;
}

TEST(MaterialSpare, TheNextOwnCopyIsOfTheNewSharedMaterialAndLeavesHeldCopiesAlone) {
    Engine engine;
    auto* r = engine.ActiveScene().CreateObject("Box")->AddComponent<MeshRenderer>();
    auto red = Tinted({1, 0, 0, 1}, "checker");
    auto blue = Tinted({0, 0, 1, 1}, "stripes");
    r->SetSharedMaterial(red);
    r->GetMaterial().SetColor("_TintColor", {0, 1, 0, 1});
    Material* first = &r->GetMaterial();

    // Back to a shared material and copied again: the spare holds the new material's state only.
    r->SetSharedMaterial(blue);
    EXPECT_FALSE(r->HasOwnMaterial());
    Material& second = r->GetMaterial();
    EXPECT_EQ(&second, first) << "the spare is written over";
    EXPECT_EQ(second.Color(), Color(0, 0, 1, 1));
    EXPECT_EQ(second.MainTexture(), "stripes");
    EXPECT_FALSE(second.HasProperty("_TintColor"));
    EXPECT_EQ(blue->Color(), Color(0, 0, 1, 1));
    EXPECT_EQ(red->Color(), Color(1, 0, 0, 1));

    // Someone holds the own copy (handed to another renderer): the next copy is a new one.
    auto* other = engine.ActiveScene().CreateObject("Other")->AddComponent<MeshRenderer>();
    other->SetSharedMaterial(r->SharedMaterial());
    r->SetSharedMaterial(red);
    Material& third = r->GetMaterial();
    EXPECT_NE(&third, first);
    EXPECT_EQ(third.Color(), Color(1, 0, 0, 1));
    EXPECT_EQ(other->SharedMaterial()->Color(), Color(0, 0, 1, 1));
    EXPECT_EQ(other->SharedMaterial()->MainTexture(), "stripes");

    // Given its own copy back as a shared material, it copies rather than edit the shared one.
    std::shared_ptr<Material> own = r->SharedMaterial();
    r->SetSharedMaterial(own);
    r->GetMaterial().SetColor({1, 1, 1, 1});
    EXPECT_EQ(own->Color(), Color(1, 0, 0, 1));
}
} // namespace
