// The music registry's life, its pack list, its read of the target and pack files, and the music
// look-ups over the targets and tracks added to it.
#include "extra/dlc_bgm.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "system/files/data/coded_file_test_support.h"
#include "testing/coded_file_writer.h"

// Checks the registry in three steps: its life and pack order, the look-ups over targets and
// tracks added by hand, and the load from real files in a test folder. The registry is one object
// shared by the whole process, so the tests destroy it before they start and again when they end;
// otherwise create would hand back the packs of an earlier test.
TEST(DLCBgmTest, LivesFromCreateToDestroyAndKeepsValidPacksInOrder) {
    DLCBgm::destroy();
    EXPECT_EQ(DLCBgm::instance(), nullptr);
    DLCBgm& registry = DLCBgm::create();
    EXPECT_EQ(DLCBgm::instance(), &registry);
    EXPECT_EQ(&DLCBgm::create(), &registry);  // a second create keeps the registry

    // Added out of order on purpose: 0 has to move in front of 3. The two ends of the range, 0 and
    // 31, are accepted, and their neighbours -1 and 32 are refused.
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

// Four of the five texts are built from the file name, so a copy that mixes up fields or tracks
// shows in the comparison. The prefix is the same for all.
DownloadableTrackInfo trackNamed(const std::string& file) {
    return DownloadableTrackInfo{"cat_" + file, file, "DLC:", "prod_" + file, "title_" + file};
}

// Gives each look-up test an empty registry. The destroy in SetUp matters because create keeps an
// existing registry as it is.
class DLCBgmLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        DLCBgm::destroy();
        registry = &DLCBgm::create();
    }
    void TearDown() override { DLCBgm::destroy(); }
    DLCBgm* registry = nullptr;
};

TEST_F(DLCBgmLookupTest, FindTargetsForListsEveryTargetWhoseFragmentThePathContains) {
    registry->addTarget({"town_a"});            // 0
    registry->addTarget({"nothing"});           // 1
    registry->addTarget({"field", "cave"});     // 2: either fragment, counted once
    registry->addTarget({});                    // 3: no fragment, no match
    registry->addTarget({"Cave"});              // 4: case matters
    registry->addTarget({"dungeon", "cave_"});  // 5
    struct Case {
        const char* path;
        std::vector<std::int32_t> targets;
    };
    // The first path contains "cave" (target 2) and "cave_" (target 5) but not "Cave" (target 4).
    // In the second, "cave" is followed by a dot, so "cave_" misses, and target 2 appears once
    // although both its fragments match.
    const Case cases[] = {
        {"DISC:Sound/BGM/cave_01.zvs", {2, 5}},
        {"DISC:Sound/BGM/field_cave.zvs", {2}},
        {"DISC:Sound/BGM/town_a.zvs", {0}},
        {"DISC:Sound/BGM/town_b.zvs", {}},
        {"DISC:Sound/BGM/dungeon_town_a.zvs", {0, 5}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::vector<std::int32_t> found{99, 98};  // cleared first
        EXPECT_EQ(registry->findTargetsFor(c.path, &found),
                  static_cast<std::int32_t>(c.targets.size()));
        EXPECT_EQ(found, c.targets);
    }
    std::vector<std::int32_t> found{99};
    EXPECT_EQ(registry->findTargetsFor(nullptr, &found), 0);
    EXPECT_TRUE(found.empty());
    // Target 2 would match this path, but without a list to fill the answer is 0.
    EXPECT_EQ(registry->findTargetsFor("cave", nullptr), 0);
}

TEST_F(DLCBgmLookupTest, GetPackTrackCopiesOnlyTracksThePackHolds) {
    ASSERT_TRUE(registry->addPack(3));
    // Seven tracks make 6 the last valid index of pack 3 and 7 the first refused one.
    const char* const files[] = {"t0", "t1", "t2", "t3", "t4", "t5", "t6"};
    for (const char* file : files) ASSERT_TRUE(registry->addTrack(3, trackNamed(file)));
    // A pack inserted in front keeps the tracks with their own pack.
    ASSERT_TRUE(registry->addPack(0));
    // Pack 0 now holds index 0 of both vectors and pack 3 has moved to index 1. Had only the
    // numbers moved, this track would join the seven of pack 3.
    ASSERT_TRUE(registry->addTrack(0, trackNamed("first")));
    EXPECT_FALSE(registry->addTrack(1, trackNamed("nowhere")));

    struct Case {
        std::int32_t pack;
        std::int32_t track;
        const char* file;  // null: refused
    };
    // Track 1 is refused for pack 0, which holds one track, although pack 3 has more. Packs 1 and
    // -1 are missing, yet the search lands on an existing neighbour, 3 and 0, so these rows fail
    // if the equality test is lost.
    const Case cases[] = {
        {3, 0, "t0"},     {3, 6, "t6"},    {0, 0, "first"}, {3, 7, nullptr},
        {3, -1, nullptr}, {0, 1, nullptr}, {1, 0, nullptr}, {-1, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pack " << c.pack << " track " << c.track);
        // Filled beforehand, so that a refusal which still wrote to the output would be noticed.
        DownloadableTrackInfo out = trackNamed("kept");
        const bool found = registry->getPackTrack(c.pack, c.track, &out);
        if (c.file == nullptr) {
            EXPECT_FALSE(found);
            EXPECT_EQ(out.file, "kept");  // a refusal leaves the output as it was
            EXPECT_EQ(out.title, "title_kept");
        } else {
            ASSERT_TRUE(found);
            const DownloadableTrackInfo expected = trackNamed(c.file);
            EXPECT_EQ(out.category, expected.category);
            EXPECT_EQ(out.file, expected.file);
            EXPECT_EQ(out.devicePrefix, expected.devicePrefix);
            EXPECT_EQ(out.product, expected.product);
            EXPECT_EQ(out.title, expected.title);
        }
    }
    // The pack and the track exist here, so the null output alone causes the refusal.
    EXPECT_FALSE(registry->getPackTrack(3, 0, nullptr));
}

// Runs the loads against files written into the base fixture's folder. The base is set up first
// and torn down last, so the folder outlasts the registry in each test.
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
    // Passes on the characters of the text without a terminating zero, which size() does not
    // count.
    void writeText(const std::string& name, const std::string& text) {
        z64test::writeHostFile(folder, name,
                               {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    }
    // Answers true at once. Since loadAll asks only after adding a pack, the first readable pack
    // is still kept.
    static bool dlcQuitAfterFirst() { return true; }
};

TEST_F(DLCBgmLoadTest, PacksAreReadOnlyWithTargetsAndEveryReadablePackCounts) {
    DLCBgm& registry = DLCBgm::create();
    // Added by hand to show that even a failed load empties the pack list.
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

    // Only "target" children of the root are counted, so the "other" element between them is
    // stepped over and the count is 2.
    writeText("DLC/bgm/target_a.xml",
              "<targets><target title=\"a\"><file name=\"f\"/></target><other/>"
              "<target title=\"b\"/></targets>");
    EXPECT_TRUE(registry.loadAll());
    EXPECT_EQ(registry.targetCount(), 2);
    EXPECT_EQ(registry.packNumbers(), (std::vector<std::int32_t>{0, 31}));

    // A load replaces the targets and tracks added before it.
    registry.addTarget({"f"});
    ASSERT_TRUE(registry.addTrack(0, DownloadableTrackInfo{"", "x", "DISC:", "", ""}));
    EXPECT_TRUE(registry.loadAll());
    std::vector<std::int32_t> found;
    EXPECT_EQ(registry.findTargetsFor("f", &found), 0);
    DownloadableTrackInfo out;
    // Pack 0 is back after the second load, but with a new, empty track slot, so its track 0 is
    // refused.
    EXPECT_FALSE(registry.getPackTrack(0, 0, &out));

    // Quitting stops after the pack just read.
    EXPECT_TRUE(registry.loadAll(&dlcQuitAfterFirst));
    // The file of pack 31 still reads; the loop ended before reaching it.
    EXPECT_EQ(registry.packNumbers(), (std::vector<std::int32_t>{0}));
}

}  // namespace
