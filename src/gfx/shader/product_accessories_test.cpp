// The product texture accessories on decorated shaders: which kinds they take, the texture
// reference they hold, what each commit writes into the stage bindings, and registration.
#include "gfx/shader/product_accessories.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"
#include "gfx/shader/shader_decorator.h"
#include "gfx/shader/shader_fixture_test_support.h"
#include "testing/code_blob_writer.h"

namespace product_accessories_test {

// Stages of the technique: kind 131 at 3, kind 132 at 5, kind 130 at 9 (each when routed).
z64test::ShaderFilePlan productPlan(const std::vector<std::string>& names, bool routed = true) {
    // Each name becomes an accessory of one plan, while the sampler bindings are added apart from
    // them. A test can therefore name an accessory without a stage for it, or route a kind that no
    // accessory serves.
    z64test::ShaderFilePlan plan = z64test::plainShaderPlan("product");
    for (const std::string& name : names) plan.accessories.push_back({name, 2, {}});
    std::vector<z64test::ShaderSamplerBinding> bindings = {{0, 0, 0, 0, "sColor"}};
    if (routed) {
        bindings.push_back({131, 0, 3, 1, "sHighLight"});
        bindings.push_back({132, 0, 5, 1, "sMaskConstant"});
        bindings.push_back({130, 0, 9, 1, "sDoubleMask"});
    }
    z64test::fillShaderTechniques(plan, bindings);
    return plan;
}

// Registers the creators before a test decorates its shaders, and owns the textures the tests
// make.
class ProductAccessoryTest : public mgfx::testing::ShaderFixture {
protected:
    void SetUp() override {
        ShaderFixture::SetUp();
        mgfx::registerProductAccessories();
    }
    void releaseExtras() override {
        // The test's own reference must be the last one, so an accessory that failed to release
        // its texture shows up here as a count above 0. This holds only once the shaders have let
        // their textures go.
        for (mgfx::CDX9Texture* t : textures) EXPECT_EQ(t->release(), 0);
        textures.clear();
    }
    mgfx::CDX9Texture* texture() {
        // A failed creation is not recorded, so the tests check the returned pointer themselves.
        mgfx::CDX9Texture* t = device->createTexture(4, 4, 1, 1, 0, 0);
        if (t) textures.push_back(t);
        return t;
    }
    mgfx::CShader* make(const z64test::ShaderFilePlan& plan) { return makeDecoratedShader(plan); }
    // Copies the pointer of each stage, so two snapshots can be compared as a whole.
    std::vector<const mgfx::S_DX9_GD_TEXTURE*> slotsOf(const mgfx::CShader* s) const {
        std::vector<const mgfx::S_DX9_GD_TEXTURE*> out;
        for (std::uint32_t i = 0; i < mgfx::CShader::kTextureSlots; ++i)
            out.push_back(s->textureSlot(i));
        return out;
    }
    std::vector<mgfx::CDX9Texture*> textures;
};

// Both shaders route all three kinds, so a difference between them can come only from the
// accessories named.
TEST_F(ProductAccessoryTest, EachKindBindsOnlyWhenItsAccessoryIsNamed) {
    mgfx::CShader* high = make(productPlan({"cvHighLight"}));
    mgfx::CShader* both = make(productPlan({"cvHighLight", "cvMaskConstant"}));
    ASSERT_TRUE(high && both);
    ASSERT_NE(dynamic_cast<mgfx::CShaderDecorator<mgfx::CShader>*>(high), nullptr);
    mgfx::CDX9Texture* light = texture();
    mgfx::CDX9Texture* mask = texture();
    ASSERT_TRUE(light && mask);
    for (mgfx::CShader* s : {high, both}) {
        SCOPED_TRACE(s == high ? "high light only" : "both");
        ASSERT_TRUE(s->activate());
        s->notifySetParameter(131, &light->m_record, light);
        s->notifySetParameter(132, &mask->m_record, mask);
        // Stage 5 starts from the marker, so in the shader without the mask accessory the check
        // after the commit shows that nobody wrote there.
        s->setTextureSlot(5, mgfx::CShader::unmanaged());
        EXPECT_NE(s->textureSlot(3), &light->m_record) << "bound only at the commit";
        EXPECT_TRUE(s->commit());
        EXPECT_EQ(s->textureSlot(3), &light->m_record);
        EXPECT_EQ(s->textureSlot(5), s == both ? &mask->m_record : mgfx::CShader::unmanaged());
        EXPECT_EQ(s->textureSlot(9), mgfx::CShader::unmanaged()) << "no double mask named";
    }
}

// Follows one texture's reference count through setting, setting again, clearing and destruction
// of the shader.
TEST_F(ProductAccessoryTest, HoldsOneReferenceAndWritesNoneWithoutATexture) {
    mgfx::CShader* s = make(productPlan({"cvDoubleMask"}));
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->activate());
    // Without a texture the commit writes none over whatever the stage held.
    mgfx::CDX9Texture* other = texture();
    mgfx::CDX9Texture* mask = texture();
    ASSERT_TRUE(other && mask);
    // A real texture is put on the stage first, so the null read after the commit must have been
    // written by the accessory.
    s->setTextureSlot(9, &other->m_record);
    EXPECT_TRUE(s->commit());
    EXPECT_EQ(s->textureSlot(9), nullptr);

    const std::int32_t count = mask->getRefCount();
    s->notifySetParameter(130, &mask->m_record, mask);
    // The second call takes a reference and drops the one from the first call, which leaves the
    // count at one more than before and not two.
    s->notifySetParameter(130, &mask->m_record, mask);
    EXPECT_EQ(mask->getRefCount(), count + 1);
    auto* accessory =
        static_cast<mgfx::CCorvellTextureAccessory*>(s->findAccessory("cvDoubleMask"));
    ASSERT_NE(accessory, nullptr);
    EXPECT_EQ(accessory->texture(), mask);
    EXPECT_TRUE(s->commit());
    EXPECT_EQ(s->textureSlot(9), &mask->m_record);
    s->notifySetParameter(130, nullptr, nullptr);
    EXPECT_EQ(mask->getRefCount(), count);
    // Set once more so that the accessory's destructor has a reference to drop.
    s->notifySetParameter(130, &mask->m_record, mask);
    EXPECT_EQ(s->release(), 0);  // the accessory lets its texture go
    // The shader is already gone after the release to 0, so its pointer must not stay in the
    // fixture's list.
    shaders.clear();
    EXPECT_EQ(mask->getRefCount(), count);
}

// With no route, the kinds resolve to kNoSampler, and writing to that stage must leave the
// ordinary slots as they were.
TEST_F(ProductAccessoryTest, ATechniqueWithoutTheSlotChangesNoStage) {
    mgfx::CShader* s = make(productPlan({"cvHighLight", "cvMaskConstant", "cvDoubleMask"}, false));
    ASSERT_NE(s, nullptr);
    mgfx::CDX9Texture* light = texture();
    ASSERT_NE(light, nullptr);
    ASSERT_TRUE(s->activate());
    for (std::uint32_t kind : {130u, 131u, 132u}) {
        EXPECT_EQ(s->stageOfKind(kind), mgfx::CShader::kNoSampler);
        s->notifySetParameter(kind, &light->m_record, light);
    }
    // Taken after the parameters are set, so the comparison covers the commit alone.
    const auto before = slotsOf(s);
    EXPECT_TRUE(s->commit());
    EXPECT_EQ(slotsOf(s), before);
}

// Walks the list of creators and counts by name. A count of 1 also holds when an earlier test in
// the same process has registered them.
TEST(ProductAccessoryRegistry, ASecondRegistrationRegistersNothing) {
    mgfx::registerProductAccessories();
    mgfx::registerProductAccessories();
    mgfx::CCorvellHighLightAccessoryCreator::registerCreator();
    for (const char* name : {"cvMaskConstant", "cvHighLight", "cvDoubleMask"}) {
        int found = 0;
        for (mgfx::CShaderAccessoryCreator* c = mgfx::accessoryCreatorHead(); c; c = c->next())
            found += std::string(c->name()) == name;
        EXPECT_EQ(found, 1) << name;
    }
}

}  // namespace product_accessories_test
