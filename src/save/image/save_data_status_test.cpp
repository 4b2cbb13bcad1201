// The save-data status at title set-up: any slot file among the hundred sets anySaveExists, none
// clears it, and systemReady is set either way.
#include "save/image/save_data_status.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "save/image/save_slots.h"
#include "testing/mounted_folder.h"

namespace {

class SaveStatusTest : public ::testing::Test {
protected:
    void SetUp() override {
        anySaveExists = 0;
        systemReady = 0;
        mounted = std::make_unique<z64test::MountedFolder>("SAVEDATA:", 8);
        ASSERT_TRUE(mounted->ok());
        dir = mounted->folder() / "SAVEDATA";
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        mounted.reset();
        anySaveExists = 0;
        systemReady = 0;
    }
    void placeFiles(const std::vector<const char*>& names) const {
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            std::filesystem::remove_all(entry.path());
        for (const char* name : names) std::ofstream(dir / name, std::ios::binary) << "x";
    }

    std::unique_ptr<z64test::MountedFolder> mounted;
    std::filesystem::path dir;
};

TEST_F(SaveStatusTest, AnySlotFileAmongTheHundredCounts) {
    struct Case {
        std::vector<const char*> files;
        bool expected;
    };
    const Case cases[] = {
        {{}, false},
        {{"GAMEDATA57"}, true},
        {{"GAMEDATA00"}, true},
        {{"GAMEDATA99"}, true},
        {{"GAMEDATA03", "GAMEDATA80"}, true},
        // Names outside the slot pattern are no slots.
        {{"GAMEDATA5", "GAMEDATA100", "GAMEDATA57.tmp", "SYSTEM.DAT"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files.empty() ? std::string("none") : std::string(c.files[0]));
        placeFiles(c.files);
        EXPECT_EQ(anySaveSlotExists(), c.expected);
    }
}

TEST_F(SaveStatusTest, InitRecordsTheSlotsAndMarksTheSystemReady) {
    placeFiles({"GAMEDATA57"});
    EXPECT_EQ(initSaveDataStatus(), 0);
    EXPECT_EQ(anySaveExists, 1);
    EXPECT_EQ(systemReady, 1);

    // A later set-up with the slot gone clears the old answer; systemReady stays.
    placeFiles({});
    EXPECT_EQ(initSaveDataStatus(), 0);
    EXPECT_EQ(anySaveExists, 0);
    EXPECT_EQ(systemReady, 1);
}

}  // namespace
