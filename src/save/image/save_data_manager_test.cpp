// The save-data manager: the poll table, the header test with its message box, the stop rules of
// the kind reads, and each operation from its request to its poll code.
#include "save/image/save_data_manager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/memory/byte_buffer.h"
#include "platform/win32/win32_window.h"
#include "save/achievement/achievement_bridge.h"
#include "save/image/save_data_hooks.h"
#include "save/image/save_image.h"
#include "save/image/system_data.h"
#include "save/image/user_data_base.h"
#include "save/image/user_data_kinds.h"
#include "save/options/system_options.h"
#include "save/state/unlock_sets.h"
#include "sound/bgm/bgm_channel_set.h"
#include "testing/engine_heaps.h"

namespace {

// A kind with a chosen key that writes one word and records its reads.
class SaveMgrTestKind : public UserDataBase {
public:
    // Kinds are made without arguments, so key, value and read result are filled in afterwards by
    // saveMgrKind.
    SaveMgrTestKind() = default;
    // The pointer leads into `key`, so it holds only while the kind lives and its key is not
    // changed.
    const char* keyName() const override { return key.c_str(); }
    void write() override { writeRaw(&value, sizeof(value), sizeof(value)); }
    // The call is counted before anything can fail, so `reads` at 0 proves that the manager never
    // reached this kind. The word is read even when failure is chosen, but `value` then keeps its
    // old content.
    bool read() override {
        ++reads;
        std::uint32_t v = 0;
        readRaw(&v, sizeof(v), sizeof(v));
        if (!readSucceeds) return false;
        value = v;
        return true;
    }

    std::string key;
    std::uint32_t value = 0;
    bool readSucceeds = true;
    int reads = 0;
};

UserDataKindPtr saveMgrKind(const char* key, std::uint32_t value, bool readSucceeds = true) {
    UserDataKindPtr kind = makeUserDataKind<SaveMgrTestKind>();
    auto* k = static_cast<SaveMgrTestKind*>(kind.get());
    k->key = key;
    k->value = value;
    k->readSucceeds = readSucceeds;
    return kind;
}

// The cast is unchecked: use it only on lists filled by saveMgrKind, not on the default lists of
// the real kinds.
SaveMgrTestKind& saveMgrKindAt(const UserDataKindList& list, std::size_t i) {
    return *static_cast<SaveMgrTestKind*>(list[i].get());
}

// The save-slot screen's and the system file's part, played in memory.
class SaveMgrRecordingHooks : public SaveDataHooks {
public:
    // Plays a read that finishes at once: the image gets its full size, the stored file is copied
    // in, and the result flag is set for the next poll.
    std::int32_t readSystemFile(SaveImagePair& pair) override {
        ++systemReads;
        if (pair.system == nullptr || !pair.system->setLength(kSystemImageSize, 0)) return -1;
        // Zeroed first because the stored file may be empty. The image then starts with header
        // word 0, which the header test rejects.
        std::memset(pair.system->getData(), 0, kSystemImageSize);
        if (!systemFile.empty())
            std::memcpy(pair.system->getData(), systemFile.data(), systemFile.size());
        systemLoadedFlag = 1;
        return readFails ? -1 : 0;
    }
    // A refused write returns before `systemFile` is touched, so the earlier file stays. The hook
    // does not set saveWrittenFlag; that is left to the manager's saveSystem.
    std::int32_t writeSystemFile(SaveImagePair& pair) override {
        if (writeFails || pair.system == nullptr) return -1;
        systemFile.assign(pair.system->getData(),
                          pair.system->getData() + pair.system->getLength());
        return 0;
    }
    std::int32_t openSaveSlotsForLoad(SaveImagePair& pair, GameModeManager*) override {
        // Results left from an earlier request are dropped when the screen opens; otherwise the
        // next poll would report them as the answer to this one.
        imageLoadedFlag = 0;
        loadCancelledFlag = 0;
        // The tests fill or copy the image through this pointer, just as the screen would.
        openedUser = pair.user;
        ++loadScreens;
        return screenFails ? -1 : 0;
    }
    std::int32_t openSaveSlotsForSave(SaveImagePair& pair, bool, GameModeManager*) override {
        saveWrittenFlag = 0;
        saveCancelledFlag = 0;
        openedUser = pair.user;
        ++saveScreens;
        return screenFails ? -1 : 0;
    }
    void resetPlayerCharaList() override { calls.push_back("resetPlayerCharaList"); }

    // Kept in the fixture's hooks and not in a manager, so one manager can save the file and a
    // later one can load it.
    std::vector<std::uint8_t> systemFile;
    bool readFails = false;
    bool writeFails = false;
    bool screenFails = false;
    int systemReads = 0;
    int loadScreens = 0;
    int saveScreens = 0;
    // Points into the manager that opened the screen, so it may be used only while that manager
    // lives.
    ByteBuffer* openedUser = nullptr;
    std::vector<std::string_view> calls;  // the hooks called, in order
};

class SaveDataManagerTest : public ::testing::Test {
protected:
    // Result flags and message box records are global. Clearing them here keeps an earlier test's
    // leftovers out of the first poll and the box counts.
    SaveDataManagerTest() {
        clearSaveResultFlags();
        win32::clearMessageBoxRecords();
        setSaveDataHooks(&hooks);
    }
    ~SaveDataManagerTest() override {
        setSaveDataHooks(nullptr);
        clearSaveResultFlags();
    }

    // A user image in the manager's buffer: the given kinds' blocks under the header word.
    static void putUserImage(SaveDataManager& manager, const UserDataKindList& kinds,
                             std::uint32_t headerWord) {
        // A failed ASSERT leaves only this helper, not the test that called it, which would then
        // go on with an image that was not built.
        ASSERT_TRUE(writeSaveImage(kinds, manager.userImage(), kUserImageSize));
        std::uint8_t* d = manager.userImage().getData();
        // Overwrites the header with the most significant byte first: 20150729 is 0x013379C9 and
        // is stored as 01 33 79 C9. The blocks behind it stay as written.
        d[0] = static_cast<std::uint8_t>(headerWord >> 24);
        d[1] = static_cast<std::uint8_t>(headerWord >> 16);
        d[2] = static_cast<std::uint8_t>(headerWord >> 8);
        d[3] = static_cast<std::uint8_t>(headerWord);
    }

    // Values are base + 1, + 2 and + 3, so a source with base 10 and a target with base 0 show
    // which kinds were applied: 13 in "money" means loaded, 3 means untouched. The order matters
    // to the stop tests, which expect "PlayGo" before "party" and "money" last.
    static UserDataKindList threeKinds(std::uint32_t base, bool partyReads = true,
                                       bool playGoReads = true) {
        UserDataKindList list;
        list.push_back(saveMgrKind("PlayGo", base + 1, playGoReads));
        list.push_back(saveMgrKind("party", base + 2, partyReads));
        list.push_back(saveMgrKind("money", base + 3));
        return list;
    }

    z64test::ScopedEngineHeaps heaps{8u << 20};
    SaveMgrRecordingHooks hooks;
};

TEST_F(SaveDataManagerTest, PollTurnsEachFlagIntoItsCodeInOrder) {
    SaveDataManager manager(nullptr, UserDataKindList{}, UserDataKindList{});
    EXPECT_EQ(manager.poll(), 999);
    EXPECT_EQ(manager.poll(), 999);

    // Two flags are up at once: the cancel wins, and the poll also drops the written flag, so the
    // following poll is idle and does not report a second result.
    saveCancelledFlag = 1;
    saveWrittenFlag = 1;
    EXPECT_EQ(manager.poll(), 5);
    EXPECT_EQ(saveWrittenFlag, 0);
    EXPECT_EQ(manager.poll(), 999);

    saveWrittenFlag = 1;
    EXPECT_EQ(manager.poll(), 2);

    loadCancelledFlag = 1;
    imageLoadedFlag = 1;
    systemLoadedFlag = 1;
    // The load cancel outranks both finished loads, and their flags are cleared with it, so
    // neither image is applied later.
    EXPECT_EQ(manager.poll(), 4);
    EXPECT_EQ(imageLoadedFlag + systemLoadedFlag, 0);
    EXPECT_EQ(manager.poll(), 999);
}

TEST_F(SaveDataManagerTest, TheHeaderTestAcceptsTheVersionRangeAndRejectsWithTheLoadBox) {
    struct Case {
        std::uint32_t word;
        std::int32_t poll;
    };
    // Both ends of the range are accepted, 20130722 and 21000000, and the values one outside them
    // are rejected. Word 0 is what an all-zero image carries.
    const Case cases[] = {{20150729, 1},  {20130722, 1},  {21000000, 1},
                          {20130721, -3}, {21000001, -3}, {0, -3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // The count is compared with exactly 0 or 1, so boxes from earlier rows must go first.
        win32::clearMessageBoxRecords();
        UserDataKindList source = threeKinds(10);
        SaveDataManager manager(nullptr, threeKinds(0), UserDataKindList{});
        // Has to come before putUserImage: the request empties the user image and would throw away
        // one already filled.
        ASSERT_EQ(manager.loadUser(), 0);
        putUserImage(manager, source, c.word);
        // Stands for the screen reporting that the slot has been read; without it the poll would
        // stay at 999.
        imageLoadedFlag = 1;
        EXPECT_EQ(manager.poll(), c.poll);
        if (c.poll == 1) {
            EXPECT_EQ(saveMgrKindAt(manager.userKinds(), 2).value, 13u);
            EXPECT_EQ(win32::messageBoxRecordCount(), 0u);
        } else {
            // The header is tested before any kind is read, so even the first kind has no reads.
            EXPECT_EQ(saveMgrKindAt(manager.userKinds(), 0).reads, 0);
            ASSERT_EQ(win32::messageBoxRecordCount(), 1u);
            const win32::MessageBoxRecord box = win32::messageBoxRecord(0);
            EXPECT_EQ(box.caption, "load");
            EXPECT_EQ(box.type, win32::MB_TOPMOST | win32::MB_OK);
            // A reverse search limited to position 0 can match only at the very start, so this
            // tests for a prefix.
            EXPECT_EQ(box.text.rfind("user \x83\x8d", 0), 0u);
            EXPECT_NE(box.text.find(" err: -3\n"), std::string::npos);
        }
    }
}

TEST_F(SaveDataManagerTest, AFailingPartyOrPlayGoReadStopsTheLoad) {
    {
        // The failure is set on the manager's own kinds, since those do the reading. The source
        // list only writes its blocks, so the image itself is complete.
        SaveDataManager manager(nullptr, threeKinds(0, false), UserDataKindList{});
        ASSERT_EQ(manager.prepareLoad(), 0);
        UserDataKindList source = threeKinds(10);
        putUserImage(manager, source, kSaveImageVersion);
        imageLoadedFlag = 1;
        // The same code as for a rejected header, but here the reads have begun: "PlayGo" is
        // already applied and is not rolled back.
        EXPECT_EQ(manager.poll(), -3);
        EXPECT_EQ(saveMgrKindAt(manager.userKinds(), 0).value, 11u);  // before: applied
        EXPECT_EQ(saveMgrKindAt(manager.userKinds(), 2).reads, 0);    // after: untouched
        EXPECT_EQ(saveMgrKindAt(manager.userKinds(), 2).value, 3u);
        // The character list is reset only after a successful load, so a stopped one must not ask
        // for it.
        EXPECT_TRUE(hooks.calls.empty());
    }
    {
        SaveDataManager manager(nullptr, threeKinds(0, true, false), UserDataKindList{});
        ASSERT_EQ(manager.prepareLoad(), 0);
        UserDataKindList source = threeKinds(10);
        putUserImage(manager, source, kSaveImageVersion);
        imageLoadedFlag = 1;
        EXPECT_EQ(manager.poll(), -4);
        // "PlayGo" comes first in the list, so its failure stops the load before "party" is tried.
        EXPECT_EQ(saveMgrKindAt(manager.userKinds(), 1).reads, 0);
        EXPECT_NE(win32::messageBoxRecord(0).text.find(" err: -4\n"), std::string::npos);
    }
    {
        // Any other failing kind is passed over; a missing block is no failure.
        UserDataKindList kinds = threeKinds(0);
        saveMgrKindAt(kinds, 2).readSucceeds = false;
        // This key has no block in the source image, so the kind is skipped without its read being
        // called.
        kinds.push_back(saveMgrKind("absent", 7));
        SaveDataManager manager(nullptr, std::move(kinds), UserDataKindList{});
        ASSERT_EQ(manager.prepareLoad(), 0);
        UserDataKindList source = threeKinds(10);
        putUserImage(manager, source, kSaveImageVersion);
        // Called directly, without a flag or a poll, to see the bare result of the reads.
        EXPECT_EQ(manager.deserialize(false), 0);
        EXPECT_EQ(saveMgrKindAt(manager.userKinds(), 3).reads, 0);
        EXPECT_EQ(manager.loadKind(false, "party"), 0);
        // One read came from deserialize and one from loadKind. "PlayGo" stays at 1, which shows
        // that loadKind reads the named kind alone.
        EXPECT_EQ(saveMgrKindAt(manager.userKinds(), 1).reads, 2);
        EXPECT_EQ(saveMgrKindAt(manager.userKinds(), 0).reads, 1);
        EXPECT_EQ(manager.loadKind(false, "none"), 0);
    }
}

TEST_F(SaveDataManagerTest, AnEmptyUserImageIsNoLoad) {
    SaveDataManager manager(nullptr, threeKinds(0), UserDataKindList{});
    ASSERT_EQ(manager.loadUser(), 0);
    // The bare result for an empty image is 100, but the poll below answers -1: applying turns it
    // into a failure, so a positive value is not taken for success.
    EXPECT_EQ(manager.deserialize(false), 100);
    imageLoadedFlag = 1;
    EXPECT_EQ(manager.poll(), -1);
    EXPECT_EQ(saveMgrKindAt(manager.userKinds(), 0).reads, 0);
    EXPECT_TRUE(hooks.calls.empty());
    ASSERT_EQ(win32::messageBoxRecordCount(), 1u);
    EXPECT_EQ(win32::messageBoxRecord(0).caption, "load");
}

TEST_F(SaveDataManagerTest, SaveAndLoadRunFromRequestToPollCode) {
    std::vector<std::uint8_t> slotFile;
    {
        SaveDataManager saver(nullptr, threeKinds(100), threeKinds(200));
        // Stale results are planted to show that the request clears them; otherwise the poll
        // before the slot is written would not be idle.
        saveWrittenFlag = 1;
        saveCancelledFlag = 1;
        ASSERT_EQ(saver.save(false), 0);
        EXPECT_EQ(hooks.saveScreens, 1);
        EXPECT_EQ(saveWrittenFlag + saveCancelledFlag, 0);
        ASSERT_EQ(hooks.openedUser, &saver.userImage());
        // Without the system data the pair carries no system image, so the screen has only the
        // user image to write.
        EXPECT_EQ(saver.imagePair().system, nullptr);
        EXPECT_EQ(saver.userImage().getLength(), kUserImageSize);
        EXPECT_EQ(saver.poll(), 999);
        // The screen writes the slot.
        slotFile.assign(hooks.openedUser->getData(),
                        hooks.openedUser->getData() + hooks.openedUser->getLength());
        // Plays the end of the slot write. Only now may the poll report the save.
        saveWrittenFlag = 1;
        EXPECT_EQ(saver.poll(), 2);
    }
    EXPECT_TRUE(hooks.calls.empty());
    {
        SaveDataManager loader(nullptr, threeKinds(0), UserDataKindList{});
        // The same stale-flag check for the load direction.
        imageLoadedFlag = 1;
        loadCancelledFlag = 1;
        ASSERT_EQ(loader.loadUser(), 0);
        EXPECT_EQ(imageLoadedFlag + loadCancelledFlag, 0);
        ASSERT_EQ(hooks.openedUser, &loader.userImage());
        EXPECT_EQ(loader.poll(), 999);
        // The screen reads the slot.
        ASSERT_TRUE(hooks.openedUser->setLength(static_cast<std::uint32_t>(slotFile.size()), 0));
        std::memcpy(hooks.openedUser->getData(), slotFile.data(), slotFile.size());
        imageLoadedFlag = 1;
        // The counter is static and keeps counting over the tests, so only the difference across
        // the poll is compared.
        const int clearsBefore = AchievementBridge::clearUnlockRequestsCalls();
        EXPECT_EQ(loader.poll(), 1);
        EXPECT_EQ(AchievementBridge::clearUnlockRequestsCalls(), clearsBefore + 1);
        // 101 is the saver's base 100 plus 1, so the value came through the slot file and not from
        // the loader's own 1.
        EXPECT_EQ(saveMgrKindAt(loader.userKinds(), 0).value, 101u);
        EXPECT_EQ(saveMgrKindAt(loader.userKinds(), 2).value, 103u);
        EXPECT_EQ(hooks.calls, std::vector<std::string_view>{"resetPlayerCharaList"});
    }
    {
        // A save with the system data merges the unlocks and points both images.
        SaveDataManager saver(nullptr, threeKinds(100), threeKinds(200));
        hooks.calls.clear();
        // A known system record comes first, so the 0x10 found after the save can only have come
        // from the unlock set changed on the next line.
        setSystemDataDefaults();
        unlockSetsBlock().ipu[3] = 0x10;
        ASSERT_EQ(saver.save(true), 0);
        EXPECT_TRUE(hooks.calls.empty());
        EXPECT_EQ(systemDataRecord().ipu[3], 0x10);
        EXPECT_EQ(saver.imagePair().system, &saver.systemImage());
        EXPECT_EQ(saver.systemImage().getLength(), kSystemImageSize);
        // The unlock sets and the system record outlive the test, so both are put back for the
        // tests that follow.
        resetUnlockSets();
        setSystemDataDefaults();
    }
}

TEST_F(SaveDataManagerTest, ScreensThatCannotBeRequestedGiveMinusTen) {
    hooks.screenFails = true;
    SaveDataManager manager(nullptr, threeKinds(0), UserDataKindList{});
    EXPECT_EQ(manager.save(false), -10);
    EXPECT_EQ(manager.loadUser(), -10);
    setSaveDataHooks(nullptr);  // the neutral hooks refuse every request
    EXPECT_EQ(manager.save(false), -10);
    EXPECT_EQ(manager.loadUser(), -10);
    EXPECT_EQ(manager.saveSystem(), -10);
    EXPECT_EQ(manager.loadSystem(), -10);
    EXPECT_EQ(saveWrittenFlag, 0);
}

TEST_F(SaveDataManagerTest, SystemSaveAndLoadRoundTripAndAFailedWriteIsNoSave) {
    {
        SaveDataManager saver(nullptr, UserDataKindList{}, threeKinds(300));
        ASSERT_EQ(saver.saveSystem(), 0);
        // A system save has no screen to wait for: it is finished when the call returns, and the
        // next poll already reports it.
        EXPECT_EQ(saveWrittenFlag, 1);
        EXPECT_EQ(hooks.systemFile.size(), kSystemImageSize);
        EXPECT_EQ(saver.poll(), 2);

        hooks.writeFails = true;
        // The flag is raised beforehand, so the check for 0 shows that a failed write clears it
        // and does not merely leave it unset. Otherwise the poll would announce an older save as
        // this one.
        saveWrittenFlag = 1;
        EXPECT_EQ(saver.saveSystem(), -10);
        EXPECT_EQ(saveWrittenFlag, 0);
        EXPECT_EQ(saver.poll(), 999);
        hooks.writeFails = false;
    }
    {
        // The applied system data puts the volume options into effect again.
        SaveDataManager loader(nullptr, UserDataKindList{}, threeKinds(0));
        // The test kinds carry no options, so 37 stays in memory through the load. With the
        // channel level forced to 0, the 0.37 found after the poll proves that the volume was put
        // into effect again.
        setOptionValue(kOptionMusicVolume, 37);
        getBgmChannelSet().setMasterLevel(0.0f);
        ASSERT_EQ(loader.loadSystem(), 0);
        EXPECT_EQ(hooks.systemReads, 1);
        EXPECT_EQ(loader.poll(), 3);
        EXPECT_EQ(saveMgrKindAt(loader.systemKinds(), 1).value, 302u);
        EXPECT_FLOAT_EQ(getBgmChannelSet().channel(0)->masterLevel, 0.37f);
        EXPECT_TRUE(hooks.calls.empty());
    }
    {
        // No system file: an all-zero image, rejected; the defaults stay and no box is shown.
        hooks.systemFile.clear();
        hooks.calls.clear();
        // The music option is still 37 from the block above, so a level that stays at 0 shows that
        // a rejected image does not reach the volume step.
        getBgmChannelSet().setMasterLevel(0.0f);
        SaveDataManager loader(nullptr, UserDataKindList{}, threeKinds(0));
        ASSERT_EQ(loader.loadSystem(), 0);
        EXPECT_EQ(loader.poll(), -1);
        EXPECT_EQ(saveMgrKindAt(loader.systemKinds(), 0).reads, 0);
        EXPECT_EQ(saveMgrKindAt(loader.systemKinds(), 1).value, 2u);
        EXPECT_FLOAT_EQ(getBgmChannelSet().channel(0)->masterLevel, 0.0f);
        // Undoes the music volume of 37, which would otherwise remain for later tests.
        setSystemOptionDefaults();
        EXPECT_EQ(win32::messageBoxRecordCount(), 0u);

        hooks.readFails = true;
        EXPECT_EQ(loader.loadSystem(), -10);
    }
}

TEST_F(SaveDataManagerTest, TheDefaultListsAreTheUserAndSystemKinds) {
    SaveDataManager manager(nullptr);
    EXPECT_EQ(manager.userKinds().size(), kUserKindCount);
    EXPECT_EQ(manager.systemKinds().size(), kSystemKindCount);
    EXPECT_STREQ(manager.userKinds().front()->keyName(), "PlayGo");
    // The real kinds are written here, which shows that their blocks fit into the user image.
    EXPECT_EQ(manager.prepareUserSave(), 0);
    EXPECT_EQ(manager.imagePair().user, &manager.userImage());
}

}  // namespace
