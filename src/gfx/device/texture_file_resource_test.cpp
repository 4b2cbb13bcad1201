// Tests of texture sets built through the resource service: single textures, texture packs and
// the texture entries of archives, with the state words each kind sets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/device/device_resource_test_support.h"
#include "gfx/device/formats.h"
#include "gfx/device/graphics_device.h"
#include "system/files/resource_objects.h"
#include "system/files/resource_requests.h"
#include "system/files/resource_service_test_support.h"
#include "testing/resource_archive_writer.h"
#include "testing/v9t_writer.h"

namespace mgfx::testing {
namespace {

using vantor::VNResourceHandle;

// A texture file of two textures; the second one has two levels and a sampler of its own.
std::vector<std::uint8_t> v9tTwoTextureFile(std::uint32_t log2Size = 2) {
    z64test::V9tFile f;
    z64test::V9tTexture a;
    a.format = FORMAT_A8R8G8B8;
    a.log2Width = log2Size;
    a.log2Height = log2Size;
    a.levels = 2;
    // The fields are addressing 0x11, magnification 1, minification 1, mip filter 2 and anisotropy
    // 3; in the record the three filters become the word 0x211.
    a.sampler = 0x11 | 0x1 << 12 | 0x1 << 16 | 0x2 << 20 | 0x3 << 24;
    z64test::V9tTexture b = a;
    // With one level the loader leaves out the mip filter, so this texture's filter word is 0x011
    // instead of 0x211.
    b.levels = 1;
    b.log2Width = 1;
    f.textures = {a, b};
    return z64test::v9tFile(f);
}

// Runs the resource service with the real texture loader on the device of the base fixture. Each
// test writes a file, requests it as a certain kind, waits for the handle and looks at the texture
// set behind it. Registering the loader is what lets those kinds build a set at all.
class TextureResources : public mgfx::testing::DeviceResourceTest {
protected:
    void SetUp() override {
        DeviceResourceTest::SetUp();
        // A fatal failure in the base SetUp only returns from that method, so it has to be asked
        // for here before going on.
        if (HasFatalFailure()) return;
        registerTextureLoader();
    }
    // The registered loader is state outside the fixture and would stay set after the test, so it
    // is cleared again.
    void releaseServices() override { vantor::setTextureLoader(nullptr); }

    static CDX9TexContext* setOf(const VNResourceHandle* handle) {
        // Null for a null handle, for a handle without an object and for an object of another
        // class, so a test that gets a set has ruled out all three.
        return handle ? dynamic_cast<CDX9TexContext*>(handle->get()) : nullptr;
    }
};

TEST_F(TextureResources, SingleTextureLoadsWithItsSamplerUnchanged) {
    // Request blocks carry the registered device and its flag byte (0 on a plain device).
    EXPECT_EQ(vantor::currentGraphicsDevice(), device);
    EXPECT_EQ(vantor::currentDeviceFlag(), 0);
    writeResource("tex/one.v9t", v9tTwoTextureFile());
    VNResourceHandle* handle = vantor::requestTexture("tex/one.v9t", 1);
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(handle->wait(), vantor::RESOURCE_LOADED);
    CDX9TexContext* set = setOf(handle);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->m_count, 2u);
    const S_DX9_GD_TEXTURE& first = *set->m_textures[0];
    EXPECT_NE(first.texture, nullptr);
    EXPECT_EQ(first.width, 4);
    // 0x211 is mip filter 2, minification 1 and magnification 1, straight from the file: a single
    // texture gets no state word, so spare stays 0 as well.
    EXPECT_EQ(first.sampler.filter, 0x211);
    EXPECT_EQ(first.sampler.anisotropy, 3);
    EXPECT_EQ(first.sampler.spare, 0u);
    EXPECT_EQ(set->m_textures[1]->width, 2);
    EXPECT_EQ(handle->release(), 0);

    // A file that is no texture file leaves the handle loaded without an object.
    writeResource("tex/bad.v9t", std::string("GT9V0600 not a header"));
    handle = vantor::requestTexture("tex/bad.v9t", 1);
    ASSERT_EQ(handle->wait(), vantor::RESOURCE_LOADED);
    EXPECT_EQ(handle->get(), nullptr);
    EXPECT_EQ(handle->release(), 0);

    // Without a loader the kind cannot be built.
    vantor::setTextureLoader(nullptr);
    writeResource("tex/two.v9t", v9tTwoTextureFile());
    handle = vantor::requestTexture("tex/two.v9t", 1);
    // Failed differs from the case above: there the loader ran and returned nothing, here there is
    // none to call.
    EXPECT_EQ(handle->wait(), vantor::RESOURCE_FAILED);
    EXPECT_EQ(handle->release(), 0);
}

TEST_F(TextureResources, ModelArchiveTexturesGetTheirStateWordAndTextureBytes) {
    // The model texture byte drops one level.
    vantor::setModelTextureByte(1);
    std::vector<z64test::ResourceItem> items = {{"mdl_model", {1, 2, 3}},
                                                {"mdl_tex", v9tTwoTextureFile(3)},
                                                {"mdl_oid", {1, 'a', 255}},
                                                {"mdl_shape", {4}}};
    writeResource("chr/mdl_MODEL.vantor", z64test::resourceArchive(items));
    VNResourceHandle* archive = vantor::requestModelArchive("chr/mdl_MODEL.vantor", 1);
    // The byte is put back before the wait, so the test relies on the request having taken its
    // value already. Left at 1, it would drop a level in later model requests.
    vantor::setModelTextureByte(0);
    ASSERT_NE(archive, nullptr);
    ASSERT_EQ(archive->wait(), vantor::RESOURCE_LOADED);
    ASSERT_EQ(archive->subHandles().size(), 4u);
    // Sub-handles follow the order of the archive's items, so mdl_tex, the second item, is index
    // 1.
    CDX9TexContext* set = setOf(archive->subHandles()[1]);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(archive->subHandles()[1]->state(), vantor::RESOURCE_LOADED);
    for (std::uint32_t i = 0; i < set->m_count; ++i) {
        EXPECT_EQ(set->m_textures[i]->sampler.spare, 0xC0000000u) << i;
    }
    EXPECT_EQ(set->m_textures[0]->width, 4);  // 8 x 8 with one level dropped
    // Two levels in the file less the dropped one.
    EXPECT_EQ(set->m_textures[0]->levelCount(), 1u);
    EXPECT_EQ(archive->release(), 0);
}

TEST_F(TextureResources, StagePackageTexturesAndTexturePacks) {
    std::vector<z64test::ResourceItem> items;
    for (int i = 0; i < 8; ++i) items.push_back({"stg" + std::to_string(i), {std::uint8_t(i)}});
    // Entries 2, 3 and 7 hold the same file, so a difference between their samplers afterwards
    // comes from the entry's position alone.
    items[2].data = v9tTwoTextureFile();
    items[3].data = v9tTwoTextureFile();
    items[7].data = v9tTwoTextureFile();
    writeResource("stage/s.vantor", z64test::resourceArchive(items, 2));
    VNResourceHandle* package = vantor::requestPackage("stage/s.vantor", 1);
    ASSERT_EQ(package->wait(), vantor::RESOURCE_LOADED);
    ASSERT_EQ(package->subHandles().size(), 8u);
    CDX9TexContext* changed = setOf(package->subHandles()[2]);
    ASSERT_NE(changed, nullptr);
    for (std::uint32_t i = 0; i < changed->m_count; ++i) {
        // 0x211 and 0x011 keep their bits of 0xF222 (none) and get 0x0222.
        EXPECT_EQ(changed->m_textures[i]->sampler.filter, 0x0222) << i;
        EXPECT_EQ(changed->m_textures[i]->sampler.anisotropy, 2) << i;
    }
    for (int entry : {3, 7}) {
        CDX9TexContext* plain = setOf(package->subHandles()[entry]);
        ASSERT_NE(plain, nullptr) << entry;
        EXPECT_EQ(plain->m_textures[0]->sampler.filter, 0x211);
        EXPECT_EQ(plain->m_textures[0]->sampler.anisotropy, 3);
    }
    EXPECT_EQ(package->release(), 0);

    // A pack: every entry a texture set; a broken one has no object and the next still loads.
    std::vector<z64test::ResourceItem> pack = {
        {"pk0", v9tTwoTextureFile()}, {"pk1", {'G', 'T', '9', 'V'}}, {"pk2", v9tTwoTextureFile(1)}};
    writeResource("tex/pack.vantor", z64test::resourceArchive(pack));
    VNResourceHandle* textures = vantor::requestTexturePack("tex/pack.vantor", 1);
    ASSERT_EQ(textures->wait(), vantor::RESOURCE_LOADED);
    ASSERT_EQ(textures->subHandles().size(), 3u);
    EXPECT_NE(setOf(textures->subHandles()[0]), nullptr);
    // Its four bytes are the start of a header and no more; the handle is still there, but has no
    // set.
    EXPECT_EQ(textures->subHandles()[1]->get(), nullptr);
    ASSERT_NE(setOf(textures->subHandles()[2]), nullptr);
    // 1 << 1 texels wide, where pk0 is 4 wide: the third entry was read from its own bytes.
    EXPECT_EQ(setOf(textures->subHandles()[2])->m_textures[0]->width, 2);
    EXPECT_EQ(textures->release(), 0);
}

// Three more archive kinds, each with texture files at certain positions: 1 and 3 for model data,
// 1 for an effect pack, 5 for package groups. The other items are single bytes that only fill
// their places, so moving an item changes what the test asks for.
TEST_F(TextureResources, OtherArchiveKindsCarryTextureSets) {
    std::vector<z64test::ResourceItem> pairs = {{"pair0", {1}},
                                                {"pair1", v9tTwoTextureFile()},
                                                {"pair2", {2}},
                                                {"pair3", v9tTwoTextureFile()}};
    writeResource("mdl/pairs.vantor", z64test::resourceArchive(pairs));
    VNResourceHandle* handle = vantor::requestModelData("mdl/pairs.vantor", 1);
    ASSERT_EQ(handle->wait(), vantor::RESOURCE_LOADED);
    EXPECT_NE(setOf(handle->subHandles()[1]), nullptr);
    EXPECT_NE(setOf(handle->subHandles()[3]), nullptr);
    EXPECT_EQ(handle->release(), 0);

    std::vector<z64test::ResourceItem> effects = {
        {"fx0", {1}}, {"fx_tex", v9tTwoTextureFile()}, {"fx_mesh", {2}}};
    writeResource("fx/pack.vantor", z64test::resourceArchive(effects));
    handle = vantor::requestEffectPack("fx/pack.vantor", 1);
    ASSERT_EQ(handle->wait(), vantor::RESOURCE_LOADED);
    EXPECT_NE(setOf(handle->subHandles()[1]), nullptr);
    EXPECT_EQ(handle->release(), 0);

    std::vector<z64test::ResourceItem> groups;
    for (int i = 0; i < 6; ++i) groups.push_back({"grp" + std::to_string(i), {std::uint8_t(i)}});
    // Only the last of the six items becomes a texture file; the index has to match the sub-handle
    // checked below.
    groups[5].data = v9tTwoTextureFile();
    writeResource("mdl/groups.vantor", z64test::resourceArchive(groups));
    handle = vantor::requestPackageGroups("mdl/groups.vantor", 1);
    ASSERT_EQ(handle->wait(), vantor::RESOURCE_LOADED);
    EXPECT_NE(setOf(handle->subHandles()[5]), nullptr);
    EXPECT_EQ(handle->release(), 0);
}

}  // namespace
}  // namespace mgfx::testing
