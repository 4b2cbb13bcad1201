// Filling a scene's named slots from the shader list: autoload entries at their ids, the later
// of two with one id, entries without autoload or resource, ids outside the slots, one entry.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "gfx/device/device_resource_test_support.h"
#include "gfx/scene/scene.h"
#include "gfx/shader/shader_state_manager.h"
#include "scene/shader_list/shader_list.h"
#include "system/files/resource_requests.h"
#include "system/mgfx/string_hash.h"
#include "testing/shader_list_writer.h"
#include "testing/test_shader.h"

namespace vantor {
namespace {

// The creation step is a plain function pointer and takes no fixture argument, so it reaches the
// device and the state manager through this struct.
struct ListSceneContext {
    mgfx::CDX9GraphicsDevice* device = nullptr;
    mgfx::CShaderStateManager* manager = nullptr;
};
// Set in SetUp and cleared in releaseServices. The creation step dereferences it unchecked, so no
// load may run outside that span.
ListSceneContext* g_listSceneContext = nullptr;

// Every listed file becomes a scripted shader.
mgfx::CResource* listSceneCreateShader(mgfx::IInputStream*, VNResourceHandle*, std::uint32_t,
                                       const void*) {
    // The stream is ignored, so the file text written by load() has no influence on the shader;
    // the file only has to exist.
    return z64test::TestShader::create(g_listSceneContext->device, g_listSceneContext->manager,
                                       nullptr, nullptr);
}

class ShaderListSceneTest : public mgfx::testing::DeviceResourceTest {
protected:
    void SetUp() override {
        DeviceResourceTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only, so the failure has to
        // be tested again before the device is used.
        if (HasFatalFailure()) return;
        context.device = device;
        context.manager = mgfx::CShaderStateManager::getInstance(device, nullptr);
        ASSERT_NE(context.manager, nullptr);
        g_listSceneContext = &context;
        setShaderCreateCallback(SHADER_KIND_ENGINE_BASE, &listSceneCreateShader);
        initShaderList();
        scene = mgfx::createScene(device, nullptr);
        ASSERT_NE(scene, nullptr);
    }
    void TearDown() override {
        if (scene) {
            // The scene goes before the list, which gives up the references held by its slots. A
            // result of 0 shows that the test owned the last reference to the scene.
            EXPECT_EQ(scene->release(), 0);
        }
        releaseShaderList();
        DeviceResourceTest::TearDown();
    }
    void releaseServices() override {
        setShaderCreateCallback(SHADER_KIND_ENGINE_BASE, nullptr);
        if (context.manager) {
            // A reference to the manager that is still held anywhere at this point fails the test.
            EXPECT_EQ(context.manager->release(), 0);
        }
        g_listSceneContext = nullptr;
    }

    // Entries 0..7 load as the engine base class; an entry without a file has no resource.
    void load(const std::vector<z64test::ShaderListWriterEntry>& entries) {
        // Files go to disk before the list is loaded, because loading requests them. An entry
        // without a file is skipped here and later shows the case of a null resource.
        for (const z64test::ShaderListWriterEntry& e : entries)
            if (e.file) writeResource("Shader/" + *e.file, "shader");
        writeHost("Saves/shader/list.xml", files_test::bytesOf(z64test::shaderListXml(entries)));
        ASSERT_TRUE(loadShaderList("Saves/shader/list.xml", kGameShaderClassRanges));
        ASSERT_EQ(getShaderListSize(), entries.size());
    }
    // An empty autoload leaves the value unset, which differs from an explicit 0 in the input but
    // must have the same effect.
    static z64test::ShaderListWriterEntry listed(std::int32_t id, const char* name,
                                                 std::optional<std::int32_t> autoload,
                                                 bool withFile = true) {
        z64test::ShaderListWriterEntry e;
        e.id = id;
        e.drawOpBit = 0;
        e.name = name;
        e.autoload = autoload;
        if (withFile) e.file = std::string(name) + ".zsb";
        return e;
    }
    // Has to give the same key that the scene stores for a name, since the tests compare it with
    // shaderKey().
    static std::uint32_t key(const char* name) { return mgfx::hashString31(name, 33); }

    ListSceneContext context;
    mgfx::CScene* scene = nullptr;
};

TEST_F(ShaderListSceneTest, AutoloadEntriesFillTheirSlots) {
    // The trailing numbers are positions in the list, as getShaderByNumber takes them; the first
    // argument is the slot id. Slot 5 therefore belongs to entry 0.
    load({
        listed(5, "FIVE", 1),                // 0
        listed(6, "NO_AUTOLOAD", 0),         // 1
        listed(7, "ABSENT_AUTOLOAD", {}),    // 2
        listed(8, "NO_RESOURCE", 1, false),  // 3
        listed(9, "FIRST_NINE", 1),          // 4
        listed(9, "SECOND_NINE", 2),         // 5
        listed(256, "TOO_HIGH", 1),          // 6
        listed(-1, "NEGATIVE", 1),           // 7
    });
    // Each slot starts with a key of its own, so an untouched slot can be told from one that was
    // written: slot 6 must still read 0xFFFF0006 afterwards.
    for (std::uint32_t n = 0; n < mgfx::CScene::kShaderSlots; ++n)
        scene->setShaderKey(n, 0xFFFF0000u + n);
    registerShaderListWithScene(*scene);

    struct Case {
        std::uint32_t slot;
        std::uint32_t key;
        mgfx::CShader* shader;
    };
    // Slot 9 is filled by entry 4 and then again by entry 5, whose autoload of 2 counts like 1.
    // Slots 0 and 255 are the two ends, which would show an id of -1 or 256 being clamped into
    // range.
    const Case cases[] = {
        {5, key("FIVE"), getShaderByNumber(0)},
        {6, 0xFFFF0006u, nullptr},
        {7, 0xFFFF0007u, nullptr},
        {8, 0xFFFF0008u, nullptr},
        {9, key("SECOND_NINE"), getShaderByNumber(5)},
        {0, 0xFFFF0000u, nullptr},
        {255, 0xFFFF00FFu, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        EXPECT_EQ(scene->shaderKey(c.slot), c.key);
        EXPECT_EQ(scene->shader(c.slot), c.shader);
    }
    // Without these two checks the comparisons above could pass with two null shaders, or with one
    // shader shared by both entries of slot 9.
    ASSERT_NE(getShaderByNumber(0), nullptr);
    ASSERT_NE(getShaderByNumber(5), getShaderByNumber(4));
    EXPECT_EQ(scene->findShaderSlot(key("FIRST_NINE")), -1);
    EXPECT_EQ(scene->findShaderSlot(key("TOO_HIGH")), -1);
    EXPECT_EQ(scene->findShaderSlot(key("NEGATIVE")), -1);
    // The slot holds its own reference: the list's one plus the scene's.
    EXPECT_EQ(getShaderByNumber(0)->getRefCount(), 2);
    // Entry 4 was pushed out of slot 9 by entry 5, so the scene's reference to it is gone and only
    // the list's remains.
    EXPECT_EQ(getShaderByNumber(4)->getRefCount(), 1);
    // Every slot but 5 and 9 still holds nothing.
    std::uint32_t filled = 0;
    for (std::uint32_t n = 0; n < mgfx::CScene::kShaderSlots; ++n)
        filled += scene->shader(n) != nullptr;
    EXPECT_EQ(filled, 2u);
}

TEST_F(ShaderListSceneTest, OneEntryIgnoresAutoloadButNeedsAResource) {
    load({listed(3, "MANUAL", 0), listed(4, "BARE", 1, false), listed(300, "FAR", 0)});
    // Nothing qualifies here: entries 0 and 2 have autoload 0, and entry 1 has no resource.
    registerShaderListWithScene(*scene);
    EXPECT_EQ(scene->shader(3), nullptr);
    registerShaderListEntryWithScene(*scene, 0);
    EXPECT_EQ(scene->shaderKey(3), key("MANUAL"));
    EXPECT_EQ(scene->shader(3), getShaderByNumber(0));
    registerShaderListEntryWithScene(*scene, 1);
    // This test sets no keys beforehand, so 0 means the name was not written either. The resource
    // is checked before both the name and the shader.
    EXPECT_EQ(scene->shaderKey(4), 0u);
    registerShaderListEntryWithScene(*scene, 2);  // id past the slots
    EXPECT_EQ(scene->findShaderSlot(key("FAR")), -1);
    registerShaderListEntryWithScene(*scene, 3);  // past the list
    registerShaderListEntryWithScene(*scene, -1);
    EXPECT_EQ(scene->findShaderSlot(key("MANUAL")), 3);
}

TEST_F(ShaderListSceneTest, AnEmptyListFillsNothing) {
    // Removes the list made by SetUp, so both calls run with no list at all. TearDown then
    // releases a second time, which has to be harmless.
    releaseShaderList();
    registerShaderListWithScene(*scene);
    registerShaderListEntryWithScene(*scene, 0);
    for (std::uint32_t n = 0; n < mgfx::CScene::kShaderSlots; ++n) {
        ASSERT_EQ(scene->shader(n), nullptr);
        ASSERT_EQ(scene->shaderKey(n), 0u);
    }
}

}  // namespace
}  // namespace vantor
