// The music registry's life, its pack list and its read of the target and pack files.
#include "extra/dlc_bgm.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "system/data/coded_file_test_support.h"
#include "testing/coded_file_writer.h"

TEST(DLCBgmTest, LivesFromCreateToDestroyAndKeepsValidPacksInOrder) {
    DLCBgm::destroy();
    EXPECT_EQ(DLCBgm::instance(), nullptr);
    DLCBgm& registry = DLCBgm::create();
    EXPECT_EQ(DLCBgm::instance(), &registry);
    EXPECT_EQ(&DLCBgm::create(), &registry);  // a second create keeps the registry

    EXPECT_TRUE(registry.addPack(3));
    EXPECT_TRUE(registry.addPack(0));
    EXPECT_TRUE(registry.addPack(31));
    EXPECT_FALSE(registry.addPack(3));
    EXPECT_FALSE(registry.addPack(-1));
    EXPECT_FALSE(registry.addPack(32));
    EXPECT_EQ(registry.packNumbers(), (std::vector<std::int32_t>{0, 3, 31}));
    EXPECT_EQ(registry.packCount(), 3);
    EXPECT_TRUE(registry.hasPack(3));
    EXPECT_FALSE(registry.hasPack(1));

    DLCBgm::destroy();
    EXPECT_EQ(DLCBgm::instance(), nullptr);
    EXPECT_EQ(DLCBgm::create().packCount(), 0);  // a new registry starts empty
    DLCBgm::destroy();
}

namespace {

class DLCBgmLoadTest : public z64test::RootFolderTest {
protected:
    void SetUp() override {
        z64test::RootFolderTest::SetUp();
        DLCBgm::destroy();
    }
    void TearDown() override {
        DLCBgm::destroy();
        z64test::RootFolderTest::TearDown();
    }
    void writeText(const std::string& name, const std::string& text) {
        z64test::writeHostFile(folder, name,
                               {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    }
    static bool dlcQuitAfterFirst() { return true; }
};

TEST_F(DLCBgmLoadTest, PacksAreReadOnlyWithTargetsAndEveryReadablePackCounts) {
    DLCBgm& registry = DLCBgm::create();
    registry.addPack(5);
    EXPECT_FALSE(registry.loadAll());  // no target file: no packs at all
    EXPECT_EQ(registry.packCount(), 0);

    writeText("DLC/bgm/pack00.xml", "<pack><package name=\"A\"/></pack>");
    writeText("DLC/bgm/pack03.xml", "<pack><bgm file=\"x\"/>");  // damaged: skipped
    writeText("DLC/bgm/pack31.xml", "<pack/>");
    writeText("DLC/bgm/target_a.xml", "<targets></targets>");
    EXPECT_TRUE(registry.loadAll());  // no targets: no packs
    EXPECT_EQ(registry.targetCount(), 0);
    EXPECT_EQ(registry.packCount(), 0);

    writeText("DLC/bgm/target_a.xml",
              "<targets><target title=\"a\"><file name=\"f\"/></target><other/>"
              "<target title=\"b\"/></targets>");
    EXPECT_TRUE(registry.loadAll());
    EXPECT_EQ(registry.targetCount(), 2);
    EXPECT_EQ(registry.packNumbers(), (std::vector<std::int32_t>{0, 31}));

    // Quitting stops after the pack just read.
    EXPECT_TRUE(registry.loadAll(&dlcQuitAfterFirst));
    EXPECT_EQ(registry.packNumbers(), (std::vector<std::int32_t>{0}));
}

}  // namespace
