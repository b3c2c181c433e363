/*
 * Checks when renderers share a material and when they get their own copy, and how a material
 * stores its values. Reading a renderer's material() gives it a private copy that replaces the
 * shared one from then on, while sharedMaterial() hands out the current one without copying. Tests
 * that must not trigger a copy therefore look through the shared accessor. Assigning a material
 * starts the sharing again.
 */
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

using namespace engine;

namespace {

// Two renderers hold the same material, so a change made through one can be looked for in the
// other.
class RendererMaterials : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        shared = std::make_shared<Material>();
        shared->name = "Skin";
        // Colour and queue differ from the defaults, white and 2000, so a copy that lost them
        // would be noticed.
        shared->SetColor(Color::green);
        shared->SetFloat("_Glow", 0.25f);
        shared->SetRenderQueue(2450);
        a = GameObject::Create("A")->AddComponent<MeshRenderer>();
        b = GameObject::Create("B")->AddComponent<MeshRenderer>();
        a->SetSharedMaterial(shared);
        b->SetSharedMaterial(shared);
    }
    std::shared_ptr<Material> shared;
    MeshRenderer* a = nullptr;
    MeshRenderer* b = nullptr;
};

}  // namespace

TEST_F(RendererMaterials, ChangeThroughOneRendererLeavesTheSharedOneAndOthersAlone) {
    // This call alone makes the copy, before anything is changed. From here on a and b no longer
    // point to the same material.
    std::shared_ptr<Material> own = a->material();
    own->SetColor(Color::red);
    own->SetVector("_Offset", Vector4(1, 2, 3, 4));
    own->SetFloat("_Glow", 0.9f);

    EXPECT_EQ(shared->color(), Color::green);
    EXPECT_FLOAT_EQ(shared->GetFloat("_Glow"), 0.25f);
    EXPECT_FALSE(shared->HasProperty("_Offset"));
    // Read through sharedMaterial(), since material() would give b a copy of its own and spoil the
    // check.
    EXPECT_EQ(b->sharedMaterial(), shared);
    EXPECT_EQ(b->sharedMaterial()->color(), Color::green);

    // The copy starts as the shared one was and becomes the renderer's material for good.
    EXPECT_NE(own, shared);
    EXPECT_EQ(own->name, "Skin (Instance)");
    EXPECT_EQ(own->renderQueue(), 2450);
    EXPECT_EQ(a->sharedMaterial(), own);
    // A second call returns the same copy; otherwise changes made through the first would be lost.
    EXPECT_EQ(a->material(), own);
    EXPECT_EQ(a->material()->color(), Color::red);
}

TEST_F(RendererMaterials, AssigningAMaterialSharesItUntilTheNextChange) {
    auto transparent = std::make_shared<Material>();
    transparent->SetColor(Color(1, 1, 1, 0.5f));
    a->material()->SetColor(Color::blue);  // a has its own copy now
    a->SetMaterial(transparent);           // swapping in another material replaces it
    EXPECT_EQ(a->sharedMaterial(), transparent);
    // The newly assigned material is shared again, so this access has to copy once more before
    // yellow is set. The half-transparent original keeps its colour.
    a->material()->SetColor(Color::yellow);
    EXPECT_EQ(transparent->color(), Color(1, 1, 1, 0.5f));
}

TEST_F(RendererMaterials, MaterialsListCopiesEveryEntryOnce) {
    auto second = std::make_shared<Material>();
    a->SetSharedMaterials({shared, second});
    auto owns = a->materials();
    ASSERT_EQ(owns.size(), 2u);
    EXPECT_NE(owns[0], shared);
    EXPECT_NE(owns[1], second);
    // Comparing the lists compares pointers, so equality means the very same materials and not
    // just equal values.
    EXPECT_EQ(a->materials(), owns);  // no second copy
    EXPECT_EQ(a->sharedMaterials(), owns);
}

TEST_F(RendererMaterials, RenderersStartWithTheDefaultMaterialAndNeverChangeIt) {
    auto* c = GameObject::Create("C")->AddComponent<MeshRenderer>();
    // Every renderer without a material of its own points to this one object, so colouring it by
    // mistake would recolour them all.
    EXPECT_EQ(c->sharedMaterial(), Material::defaultMaterial());
    c->material()->SetColor(Color::red);
    EXPECT_EQ(Material::defaultMaterial()->color(), Color::white);
}

TEST(MaterialValues, NamesAndIdsReachTheSameValues) {
    Material m;
    const int id = Shader::PropertyToID("_FoliageShake");
    // Asking twice for one name must give the same id, because code may look an id up once and
    // keep it.
    EXPECT_EQ(id, Shader::PropertyToID("_FoliageShake"));
    EXPECT_NE(id, Shader::PropertyToID("_FoliageRotation"));
    EXPECT_EQ(Shader::IDToName(id), "_FoliageShake");
    // Written by id and read by name, so both must lead to one entry.
    m.SetVector(id, Vector4(1, 2, 3, 4));
    EXPECT_EQ(m.GetVector("_FoliageShake"), Vector4(1, 2, 3, 4));
    // Colours and vectors are one table.
    m.SetColor("_Tint", Color(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(m.GetVector("_Tint"), Vector4(0.1f, 0.2f, 0.3f, 0.4f));
    // Unset values read as zero; a new material is white.
    EXPECT_FLOAT_EQ(m.GetFloat("_Missing"), 0.0f);
    EXPECT_EQ(m.GetVector("_Missing"), Vector4::zero);
    EXPECT_EQ(m.color(), Color::white);
    EXPECT_EQ(m.renderQueue(), 2000);
    // Main texture and its offset.
    auto tex = std::make_shared<Texture2D>(2, 2);
    m.SetMainTexture(tex);
    m.SetMainTextureOffset(Vector2(0.5f, 0.25f));
    // The main texture is kept under the name "_MainTex", so the special setters and the general
    // getters meet in one slot.
    EXPECT_EQ(m.GetTexture("_MainTex"), tex);
    EXPECT_EQ(m.GetTextureOffset("_MainTex"), Vector2(0.5f, 0.25f));
    // Setting the offset leaves the scale at its default of one.
    EXPECT_EQ(m.mainTextureScale(), Vector2::one);
}
