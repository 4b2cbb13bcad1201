// Texture references over the resource service: counting through copies and clears, the
// index rule, readiness and names.
#include "ui/image/ui_texture_ref.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "gfx/device/device_resource_test_support.h"
#include "gfx/device/device_resources.h"
#include "gfx/device/formats.h"
#include "gfx/device/graphics_device.h"
#include "system/files/resource_objects.h"
#include "system/files/resource_requests.h"
#include "system/files/resource_service.h"
#include "testing/v9t_writer.h"

namespace vantor {
namespace {

// The two textures differ in size, so a width alone tells which one a reference resolved to: 32
// for texture 0, 256 for texture 1.
class UITextureRefTest : public mgfx::testing::DeviceResourceTest {
protected:
    void SetUp() override {
        DeviceResourceTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so the failure has
        // to be checked before going on.
        if (HasFatalFailure()) return;
        mgfx::registerTextureLoader();
        z64test::V9tFile file;
        z64test::V9tTexture a;
        a.format = mgfx::FORMAT_A8R8G8B8;
        a.log2Width = 5;
        a.log2Height = 5;
        z64test::V9tTexture b = a;
        // Sizes are given as powers of two, so 8 and 2 make a 256 x 4 texture.
        b.log2Width = 8;
        b.log2Height = 2;
        file.textures = {a, b};
        writeResource("ui/two.v9t", z64test::v9tFile(file));
    }
    // Takes back the loader registered in SetUp, so it does not stay set after the test.
    void releaseServices() override { setTextureLoader(nullptr); }
};

TEST_F(UITextureRefTest, CopiesAndClearsCountReferences) {
    VNResourceHandle* handle = requestTexture("ui/two.v9t", 2);
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(handle->wait(), RESOURCE_LOADED);
    // Later counts are measured against this one, so the test does not depend on how many
    // references loading itself holds.
    const int base = handle->references();
    {
        // The inner block ends before the count is read again, so the destructors of first and
        // third are tested too.
        UITextureRef first(handle, 1);
        EXPECT_EQ(handle->references(), base + 1);
        EXPECT_TRUE(first.isReady());
        EXPECT_EQ(first.getWidth(), 256u);
        EXPECT_EQ(first.getHeight(), 4u);
        EXPECT_EQ(first.getName(), "ui/two.v9t");
        UITextureRef second(first);
        EXPECT_EQ(handle->references(), base + 2);
        EXPECT_EQ(second.getTexture(), first.getTexture());
        UITextureRef third;
        third = second;
        const UITextureRef& alias = third;
        third = alias;  // self-assignment keeps the count
        EXPECT_EQ(handle->references(), base + 3);
        second.clear();
        EXPECT_EQ(handle->references(), base + 2);
        EXPECT_FALSE(second.isReady());
        EXPECT_EQ(second.getName(), "none");
        EXPECT_EQ(second.getWidth(), 0u);
        // second was cleared above, so once third takes an empty reference only first still
        // counts.
        third = UITextureRef();
        EXPECT_EQ(handle->references(), base + 1);
    }
    EXPECT_EQ(handle->references(), base);
    // An index at or past the count means texture 0; so does a negative one.
    for (std::int32_t index : {2, 99, -1}) {
        UITextureRef ref(handle, index);
        EXPECT_EQ(ref.getIndex(), 0) << index;
        EXPECT_EQ(ref.getWidth(), 32u) << index;
    }
    handle->release();
}

TEST_F(UITextureRefTest, LoadTakesLoadedFilesAndFailsCleanly) {
    UITextureRef ref;
    ASSERT_TRUE(ref.load("ui/two.v9t", 1));
    EXPECT_EQ(ref.getWidth(), 256u);
    VNResourceHandle* held = ref.getHandle();
    ASSERT_NE(held, nullptr);
    const int count = held->references();
    UITextureRef again;
    ASSERT_TRUE(again.load("UI\\TWO.v9t", 0));  // the same file, found among the loaded
    EXPECT_EQ(again.getHandle(), held);
    EXPECT_EQ(held->references(), count + 1);
    EXPECT_EQ(again.getWidth(), 32u);

    EXPECT_FALSE(ref.load("ui/missing.v9t"));
    EXPECT_EQ(ref.getHandle(), nullptr);
    EXPECT_FALSE(ref.isReady());
    // The count was count + 1 with again included, and ref's failed load took one off. again still
    // holds the file, so held may be read here.
    EXPECT_EQ(held->references(), count);  // what it held was dropped
    EXPECT_FALSE(ref.load(nullptr));
    EXPECT_FALSE(ref.load(""));

    // A direct texture needs no handle.
    mgfx::S_DX9_GD_TEXTURE* texture = again.getTexture();
    // Built from the bare texture pointer, so the size is known but no file name is. again stays
    // alive and keeps the texture loaded.
    UITextureRef direct(texture);
    EXPECT_TRUE(direct.isReady());
    EXPECT_EQ(direct.getWidth(), 32u);
    EXPECT_EQ(direct.getName(), "none");
    EXPECT_FALSE(UITextureRef(nullptr).isReady());
}

}  // namespace
}  // namespace vantor
