// The save-slot screen driven on a game-mode manager by a save-data manager, over a mounted
// save folder: the rows in each direction, the question and the notice, the outcomes the
// manager polls, the slot files a flow leaves, and how the screen closes itself.
#include "save/modes/std_save_load.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/framework/framework.h"
#include "app/framework/now_loading.h"
#include "app/input/scripted_pad_test_support.h"
#include "app/memory/byte_buffer.h"
#include "app/modes/game_mode_test_support.h"
#include "data/tables/system_messages.h"
#include "platform/win32/win32.h"
#include "platform/win32/win32_window.h"
#include "save/image/save_data_hooks.h"
#include "save/image/save_data_manager.h"
#include "save/image/save_image.h"
#include "save/image/save_slots.h"
#include "save/modes/slot_files_test_support.h"
#include "testing/engine_heaps.h"
#include "widgets/balloon/balloon.h"
#include "widgets/balloon/talk_message.h"
#include "widgets/choice/balloon_select.h"
#include "widgets/choice/balloon_select_data.h"
#include "widgets/choice/balloon_select_test_support.h"

namespace modes_test {
namespace {

using slot_test::Bytes;
using slot_test::SlotInfoTexts;

constexpr float kScreenFrame = 0.25f;
// The word the game holds outside a save. Finding 7 after a flow means that no slot was applied.
constexpr std::int32_t kScreenOldWord = 7;
constexpr std::int32_t kCallerId = 2;
// Layer 0 without the screen: the first (empty) group, the field's and the caller's.
constexpr const char* kScreenLayout = "[][m1][m2]";

// Fails every file write half way, or every read, while installed.
bool screenFailReads = false;
win32::DWORD screenFaultHook(bool write, win32::HANDLE, win32::DWORD bytes, win32::DWORD* allow) {
    // One flag picks the direction. With screenFailReads false, reads (write == false) match it
    // and succeed while writes fail; with it true, writes succeed and reads fail.
    if (write == screenFailReads) return win32::ERROR_SUCCESS;
    *allow = bytes / 2;
    return write ? win32::ERROR_DISK_FULL : win32::ERROR_READ_FAULT;
}

// The indicator the framework shows; it draws nothing.
class ScreenIndicator : public vantor::VNNowLoading {
public:
    void update(float) override {}
    void draw(mgfx::CDX9GraphicsDevice*) override {}
};

// Opens the save-slot screen on the owner's layer 0, as the application's hooks do.
class ScreenHooks : public SaveDataHooks {
public:
    std::int32_t openSaveSlotsForLoad(SaveImagePair& pair, GameModeManager* owner) override {
        // The result flags are global, so they are cleared before the screen is queued; otherwise
        // the manager could poll the outcome of an earlier flow.
        imageLoadedFlag = 0;
        loadCancelledFlag = 0;
        return queue(pair, owner, true);
    }
    std::int32_t openSaveSlotsForSave(SaveImagePair& pair, bool, GameModeManager* owner) override {
        saveWrittenFlag = 0;
        saveCancelledFlag = 0;
        return queue(pair, owner, false);
    }

private:
    // Only queues the request: the screen exists after the manager's next update, which is why
    // openSave and openLoad run a frame before looking for it. Without an owner nothing is queued
    // and the result is -1.
    static std::int32_t queue(SaveImagePair& pair, GameModeManager* owner, bool load) {
        if (owner == nullptr) return -1;
        GAMEMODE_CREATE_DATA data(GAME_MODE_TYPE_INFO_STDSAVELOAD);
        data.saveFlag = load;
        data.saveValueA = pair.user;
        // The third value, which the screen carries and does not use.
        data.saveValueB = reinterpret_cast<std::intptr_t>(&pair);
        owner->requestAdd(0, data);
        return 0;
    }
};

// The date and the play time are the same for every slot, so rows differ by place and row number
// alone.
SlotInfoTexts screenTexts(const char* place) {
    return SlotInfoTexts{"2015/07/29/ 09:05:03", "Play Time: 001:02:03", place};
}

// The row the screen shows for a slot with these texts (the place padded to 25).
std::string screenRow(int row, const SlotInfoTexts& texts) {
    // For rows 0 to 99 the text is 5 characters and a terminator, which fits in 8.
    char number[8];
    std::snprintf(number, sizeof number, "%02d : ", row);
    std::string text = number;
    text += texts.date;
    text += " : ";
    text += texts.playTime;
    text += " : ";
    text += texts.place;
    // "Slot Ten" has 8 characters and gets 17 spaces. The test keeps the unsigned subtraction from
    // wrapping when a place is longer than 25.
    if (texts.place.size() < 25) text.append(25 - texts.place.size(), ' ');
    return text;
}

class StdSaveLoadTest : public ManagerTest {
protected:
    StdSaveLoadTest() {
        // Installed before any graphics system exists, so no indicator thread starts.
        framework.setNowLoadingDrawer(indicator);
        clearSaveResultFlags();
        win32::clearMessageBoxRecords();
        // A pointer to a member of this fixture, so the destructor takes it out again before the
        // member goes.
        setSaveDataHooks(&hooks);
        // Dropped first so that instance() starts a new table, free of what an earlier test left.
        vantor::SystemMessageTables::destroy();
        std::vector<vantor::SystemMessage>& messages =
            vantor::SystemMessageTables::instance()->messages;
        // Messages are looked up by index. The highest used here is 914, so 920 entries cover all
        // three.
        messages.resize(920);
        for (const std::int32_t n :
             {StdSaveLoad::kMessageSaveQuestion, StdSaveLoad::kMessageLoadQuestion,
              StdSaveLoad::kMessageNoData}) {
            messages[static_cast<std::size_t>(n)].balloonMode = 3;
            messages[static_cast<std::size_t>(n)].text = "message " + std::to_string(n);
        }
    }
    // This body runs before the members are destroyed, so the global hooks and tables are reset
    // while the objects they refer to are still there.
    ~StdSaveLoadTest() override {
        win32::setFileFaultHook(nullptr);
        screenFailReads = false;
        setSaveDataHooks(nullptr);
        clearSaveResultFlags();
        vantor::SystemMessageTables::destroy();
        framework.setNowLoadingDrawer(nullptr);
    }
    void SetUp() override {
        // The base class comes first, since the manager used below is its member.
        ManagerTest::SetUp();
        ASSERT_TRUE(folder.ok());
        // The choice-list files take the fixture's heaps, so they are made here and released again
        // in TearDown.
        choiceFiles = std::make_unique<balloon_select_test::ScopedChoiceListFiles>(heaps);
        ASSERT_TRUE(choiceFiles->started);
        pad = std::make_unique<scripted_pad::ScopedScriptedPad>();
        // Data with a spare of 0 or more makes one of the fixture's test modes; the rest goes
        // through createMode. ScreenHooks leaves spare alone, so the screen under test is the real
        // StdSaveLoad.
        manager->setCreateHook([this](GameModeManager& m, const GAMEMODE_CREATE_DATA& data) {
            return data.spare >= 0 ? build(m, data) : m.createMode(data);
        });
        // A field below and the caller, each in its group; the screen comes in a group above.
        add(0, GAME_MODE_TYPE_INFO_FIELDMAP, 1);
        add(0, GAME_MODE_TYPE_INFO_SAVELOAD, kCallerId);
        // The tests compare against this layout before and after each flow, so it has to be right
        // from the start.
        ASSERT_EQ(layout(0), kScreenLayout);
        saver = std::make_unique<SaveDataManager>(manager.get(), kinds(kScreenOldWord),
                                                  UserDataKindList{});
    }
    void TearDown() override {
        // The saver was given the manager's pointer, so it goes before the base class tears down.
        saver.reset();
        ManagerTest::TearDown();
        pad.reset();
        choiceFiles.reset();
    }

    // The list is built by push_back because its entries are owning pointers made one at a time.
    static UserDataKindList kinds(std::uint32_t word) {
        UserDataKindList list;
        list.push_back(slot_test::slotWordKind(word));
        return list;
    }
    std::uint32_t word() const { return slot_test::slotWordOf(saver->userKinds()); }

    // Starts a save (the image holds the word) or a load and runs the frame that lists.
    StdSaveLoad* openSave(std::uint32_t savedWord = 41) {
        // A failure there ends only ensureCaller; it is recorded, and this function runs on.
        ensureCaller();
        static_cast<slot_test::SlotWordKind*>(saver->userKinds()[0].get())->value = savedWord;
        EXPECT_EQ(saver->save(false), 0);
        frames(1);
        // Put back after the frame, so from here the saved word exists in the image but not in the
        // game. A word read later can then be told from one that was never saved.
        static_cast<slot_test::SlotWordKind*>(saver->userKinds()[0].get())->value = kScreenOldWord;
        return screen();
    }
    StdSaveLoad* openLoad() {
        ensureCaller();
        EXPECT_EQ(saver->loadUser(), 0);
        frames(1);
        return screen();
    }
    // The groups below the screen are there before it opens.
    void ensureCaller() { ASSERT_EQ(layout(0), kScreenLayout); }
    StdSaveLoad* screen() const {
        // Null when the screen is not on layer 0, which is how the tests see that it has closed.
        return dynamic_cast<StdSaveLoad*>(manager->findMode(GAME_MODE_TYPE_INFO_STDSAVELOAD, 0));
    }
    // Frames; the button of pressNext, if any, is pressed in the first frame in which the
    // screen's open list takes input.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            StdSaveLoad* s = screen();
            // While the question is up its list is the one that takes input, even though the slot
            // list still exists under it.
            BalloonSelect* list = s == nullptr         ? nullptr
                                  : s->isConfirmOpen() ? s->confirmList()
                                                       : s->slotList();
            // The press waits until the list is active and has not already decided, so a test may
            // ask for it early without losing it.
            if (nextPress >= 0 && list != nullptr && list->isActive() &&
                list->getState() != BalloonSelect::STATE_DECIDED) {
                pad->poll();
                pad->press(static_cast<std::uint32_t>(nextPress));
                // Used up, so one request gives one press however many frames follow.
                nextPress = -1;
            } else {
                pad->poll();
            }
            // Each frame polls the pad exactly once, in one branch or the other, before the
            // manager runs.
            manager->update(kScreenFrame);
        }
    }
    // The player answers the open list in the next frame: decide (0) or cancel (1).
    void pressNext(std::int32_t result) {
        // Anything other than RESULT_CANCELLED becomes the confirm button.
        nextPress = static_cast<std::int32_t>(result == BalloonSelect::RESULT_CANCELLED
                                                  ? scripted_pad::kCancel
                                                  : scripted_pad::kConfirm);
    }
    // Chooses a row of the slot list in the next frame, which opens the question.
    void chooseRow(StdSaveLoad& s, std::int32_t row) {
        s.slotList()->setCursor(row);
        pressNext(BalloonSelect::RESULT_DECIDED);
    }
    void answer(StdSaveLoad& s, std::int32_t result, std::int32_t choice) {
        // The question has to be open already: opening it sets the cursor to No and would undo
        // this choice.
        s.confirmList()->setCursor(choice);
        pressNext(result);
    }
    // Frames until the screen has gone (at most a few); the manager's poll code after.
    std::int32_t runToEnd() {
        // Stops as soon as the screen is gone. A screen still there after four frames fails the
        // check below instead of looping on.
        for (int i = 0; i < 4 && screen() != nullptr; ++i) frames(1);
        EXPECT_EQ(screen(), nullptr);
        EXPECT_EQ(layout(0), kScreenLayout);
        // Polled last, once the screen has left the layer.
        return saver->poll();
    }
    // A full slot image with the word and the texts, written as the slot's file.
    Bytes putSlot(std::int32_t slot, std::uint32_t word, const char* place = "Harbour") {
        const SlotInfoTexts texts = screenTexts(place);
        Bytes image = slot_test::slotImage(&texts, word);
        // slotImage returns an empty vector on failure, so the size check catches an image that
        // could not be made.
        EXPECT_EQ(image.size(), kUserImageSize);
        folder.write(slot, image);
        return image;
    }
    static bool lastBoxIs(const char* caption) {
        // The count is tested first, so record 0 is read only when there is one.
        return win32::messageBoxRecordCount() > 0 && win32::messageBoxRecord(0).caption == caption;
    }

    // Declared first among these members, so the heaps outlive the widgets' files, the folder and
    // the saver. 32u << 20 is 33,554,432.
    z64test::ScopedEngineHeaps heaps{32u << 20};
    vantor::VNFramework framework;
    ScreenIndicator* indicator = new ScreenIndicator;
    slot_test::SlotFolder folder;
    std::unique_ptr<balloon_select_test::ScopedChoiceListFiles> choiceFiles;
    std::unique_ptr<scripted_pad::ScopedScriptedPad> pad;
    // A button waiting to be pressed; -1 means none.
    std::int32_t nextPress = -1;
    ScreenHooks hooks;
    std::unique_ptr<SaveDataManager> saver;
};

TEST_F(StdSaveLoadTest, RowsRunFromTheHighestUsedSlotWithTheNewRowFirstWhenSaving) {
    putSlot(3, 1, "Slot Three");
    putSlot(10, 2, "Slot Ten");
    {
        StdSaveLoad* s = openSave();
        ASSERT_NE(s, nullptr);
        ASSERT_NE(s->slotList(), nullptr);
        EXPECT_EQ(s->slotList()->placement(), 0);
        EXPECT_EQ(s->slotList()->options(),
                  (std::vector<std::string>{"[NEW] GAMEDATA", screenRow(0, screenTexts("Slot Ten")),
                                            screenRow(1, screenTexts("Slot Three"))}));
        // Index 0 is the new row with slot 0, the lowest free one. The used slots follow from the
        // highest down, so slot 10 is at index 1 but is labelled "00".
        EXPECT_EQ(s->slotNumbers(), (std::vector<std::int32_t>{0, 10, 3}));
        pressNext(BalloonSelect::RESULT_CANCELLED);
        // The save flow must be over before the load opens, since openLoad expects the layer
        // without the screen.
        EXPECT_EQ(runToEnd(), kSavePollSaveCancelled);
    }
    {
        StdSaveLoad* s = openLoad();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->slotList()->options(),
                  (std::vector<std::string>{screenRow(0, screenTexts("Slot Ten")),
                                            screenRow(1, screenTexts("Slot Three"))}));
        EXPECT_EQ(s->slotNumbers(), (std::vector<std::int32_t>{10, 3}));
        pressNext(BalloonSelect::RESULT_CANCELLED);
        EXPECT_EQ(runToEnd(), kSavePollLoadCancelled);
    }
}

TEST_F(StdSaveLoadTest, ASlotWithoutSummaryListsEmptyTexts) {
    // Without an "Info" block the slot is still used and still gets a row; its texts are blanks of
    // 12, 8 and 25.
    folder.write(5, slot_test::slotImage(nullptr, 3));
    StdSaveLoad* s = openLoad();
    ASSERT_NE(s, nullptr);
    const std::string empty =
        "00 : " + std::string(12, ' ') + " : " + std::string(8, ' ') + " : " + std::string(25, ' ');
    EXPECT_EQ(s->slotList()->options(), std::vector<std::string>{empty});
}

TEST_F(StdSaveLoadTest, WithEverySlotUsedEveryRowOverwrites) {
    // Any file counts as used, whatever it holds.
    for (std::int32_t slot = 0; slot < kSaveSlotCount; ++slot) folder.write(slot, Bytes{});
    StdSaveLoad* s = openSave(55);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->slotNumbers().size(), 100u);
    // With no new row in front, index 0 is slot 99 and index 99 is slot 0.
    EXPECT_EQ(s->slotNumbers().front(), 99);
    EXPECT_EQ(s->slotNumbers().back(), 0);
    EXPECT_EQ(s->slotList()->options().front().substr(0, 5), "00 : ");
    for (const std::string& row : s->slotList()->options())
        EXPECT_EQ(row.find("[NEW]"), std::string::npos);
    // The last row is slot 0.
    chooseRow(*s, 99);
    frames(1);
    answer(*s, BalloonSelect::RESULT_DECIDED, StdSaveLoad::kChoiceYes);
    EXPECT_EQ(runToEnd(), kSavePollWritten);
    // The file must hold the manager's image byte for byte, although the slot was an empty file
    // before.
    EXPECT_EQ(folder.read(0),
              Bytes(saver->userImage().getData(), saver->userImage().getData() + kUserImageSize));
    // The neighbouring slot was created empty and has to stay so.
    EXPECT_TRUE(folder.read(1).empty());
}

TEST_F(StdSaveLoadTest, SavingIntoTheNewRowWritesTheLowestFreeSlot) {
    putSlot(0, 1);
    putSlot(2, 2);
    StdSaveLoad* s = openSave(99);
    ASSERT_NE(s, nullptr);
    // Slots 0 and 2 are used, so the new row stands for slot 1 and the used ones follow as 2, 0.
    EXPECT_EQ(s->slotNumbers(), (std::vector<std::int32_t>{1, 2, 0}));
    chooseRow(*s, 0);
    frames(1);
    answer(*s, BalloonSelect::RESULT_DECIDED, StdSaveLoad::kChoiceYes);
    EXPECT_EQ(runToEnd(), kSavePollWritten);
    EXPECT_EQ(folder.files(), (std::vector<std::string>{"GAMEDATA00", "GAMEDATA01", "GAMEDATA02"}));

    // The slot loads back into a new game.
    SaveDataManager loader(manager.get(), kinds(0), UserDataKindList{});
    ensureCaller();
    ASSERT_EQ(loader.loadUser(), 0);
    frames(1);
    StdSaveLoad* l = screen();
    ASSERT_NE(l, nullptr);
    // Slot 1 is now used and sits between the others, so it is chosen as row 1.
    EXPECT_EQ(l->slotNumbers(), (std::vector<std::int32_t>{2, 1, 0}));
    chooseRow(*l, 1);
    frames(1);
    answer(*l, BalloonSelect::RESULT_DECIDED, StdSaveLoad::kChoiceYes);
    // runToEnd polls the fixture's saver; this flow belongs to the loader, so its frames are run
    // and its result polled by hand.
    for (int i = 0; i < 4 && screen() != nullptr; ++i) frames(1);
    EXPECT_EQ(loader.poll(), kSavePollUserLoaded);
    EXPECT_EQ(slot_test::slotWordOf(loader.userKinds()), 99u);
}

TEST_F(StdSaveLoadTest, TheQuestionOpensOnNoAndNoOrCancelGoBackToTheList) {
    putSlot(4, 1);
    putSlot(8, 2);
    struct Case {
        bool load;
        std::int32_t result;
        std::int32_t message;
    };
    const Case cases[] = {
        {false, BalloonSelect::RESULT_DECIDED, StdSaveLoad::kMessageSaveQuestion},
        {false, BalloonSelect::RESULT_CANCELLED, StdSaveLoad::kMessageSaveQuestion},
        {true, BalloonSelect::RESULT_DECIDED, StdSaveLoad::kMessageLoadQuestion},
        {true, BalloonSelect::RESULT_CANCELLED, StdSaveLoad::kMessageLoadQuestion},
    };
    const Bytes slot4 = folder.read(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.load << " " << c.result);
        StdSaveLoad* s = c.load ? openLoad() : openSave();
        ASSERT_NE(s, nullptr);
        // Copied while the screen is open, to be compared once the flow has been cancelled.
        const Bytes image(saver->userImage().getData(),
                          saver->userImage().getData() + saver->userImage().getLength());
        // Row 1 is slot 8 when saving, behind the new row, and slot 4 when loading.
        chooseRow(*s, 1);
        frames(1);
        ASSERT_TRUE(s->isConfirmOpen());
        EXPECT_EQ(s->confirmList()->placement(), 2);
        EXPECT_EQ(s->confirmList()->options().size(), 2u);
        EXPECT_EQ(s->confirmList()->getCursor(), StdSaveLoad::kChoiceNo);
        EXPECT_EQ(s->message()->messageNumber(), c.message);
        EXPECT_FALSE(s->message()->balloon().inputEnabled());

        // The cursor is left where the question opened, so a decision here means No.
        pressNext(c.result);
        frames(1);
        EXPECT_FALSE(s->isConfirmOpen());
        // Going back keeps the player's row instead of starting at the top again.
        EXPECT_EQ(s->slotList()->getCursor(), 1);
        EXPECT_TRUE(s->slotList()->isActive());
        EXPECT_EQ(s->slotList()->getState(), BalloonSelect::STATE_ACTIVE);
        // A No is not an outcome: no flag is set, so the manager goes on waiting.
        EXPECT_EQ(saver->poll(), kSavePollIdle);
        frames(2);
        EXPECT_EQ(screen(), s);
        EXPECT_FALSE(s->isConfirmOpen());

        // The list takes a choice again.
        chooseRow(*s, 0);
        frames(1);
        EXPECT_TRUE(s->isConfirmOpen());
        EXPECT_EQ(s->confirmList()->getCursor(), StdSaveLoad::kChoiceNo);
        // Two cancels are needed: the first closes the question, the second leaves the list and
        // ends the flow.
        pressNext(BalloonSelect::RESULT_CANCELLED);
        frames(1);
        pressNext(BalloonSelect::RESULT_CANCELLED);
        EXPECT_EQ(runToEnd(), c.load ? kSavePollLoadCancelled : kSavePollSaveCancelled);
        EXPECT_EQ(Bytes(saver->userImage().getData(),
                        saver->userImage().getData() + saver->userImage().getLength()),
                  image);
        EXPECT_EQ(folder.read(4), slot4);
        EXPECT_EQ(folder.files(), (std::vector<std::string>{"GAMEDATA04", "GAMEDATA08"}));
    }
}

TEST_F(StdSaveLoadTest, CancellingASaveLeavesTheImageAndTheSlotsUntouched) {
    putSlot(1, 1);
    StdSaveLoad* s = openSave(12);
    ASSERT_NE(s, nullptr);
    const Bytes image(saver->userImage().getData(),
                      saver->userImage().getData() + saver->userImage().getLength());
    ASSERT_EQ(image.size(), kUserImageSize);
    const Bytes slot1 = folder.read(1);
    pressNext(BalloonSelect::RESULT_CANCELLED);
    frames(1);
    // The flags are checked before runToEnd polls the manager, while they are still as the screen
    // set them.
    EXPECT_EQ(saveCancelledFlag, 1);
    EXPECT_EQ(saveWrittenFlag, 0);
    EXPECT_EQ(runToEnd(), kSavePollSaveCancelled);
    EXPECT_EQ(Bytes(saver->userImage().getData(),
                    saver->userImage().getData() + saver->userImage().getLength()),
              image);
    EXPECT_EQ(folder.read(1), slot1);
    EXPECT_EQ(folder.files(), std::vector<std::string>{"GAMEDATA01"});
    // The background is taken off only after a load, so a cancelled save leaves the indicator as
    // it was.
    EXPECT_FALSE(indicator->isWithoutBackground());
}

TEST_F(StdSaveLoadTest, ALoadWithoutAnyUsedSlotShowsTheNoticeUntilItIsClosed) {
    StdSaveLoad* s = openLoad();
    ASSERT_NE(s, nullptr);
    // The first frame lists the slots; after one more the notice must be up.
    frames(1);
    ASSERT_TRUE(s->isConfirmOpen());
    EXPECT_EQ(s->message()->messageNumber(), StdSaveLoad::kMessageNoData);
    // There is no choice to make, so the balloon itself takes the button, unlike under a question.
    EXPECT_TRUE(s->message()->balloon().inputEnabled());
    EXPECT_TRUE(s->slotList()->options().empty());
    // The notice does not close by itself: without a press the screen stays and no flag is raised.
    frames(3);
    EXPECT_EQ(screen(), s);
    EXPECT_EQ(loadCancelledFlag, 0);

    // The player closes the balloon.
    ASSERT_TRUE(s->message()->balloon().isWaitingForButton());
    pad->poll();
    // pressNext serves only the two lists, so the button that closes the balloon is pressed on the
    // pad directly.
    pad->press();
    manager->update(kScreenFrame);
    EXPECT_EQ(runToEnd(), kSavePollLoadCancelled);
    EXPECT_EQ(word(), static_cast<std::uint32_t>(kScreenOldWord));
    EXPECT_FALSE(indicator->isWithoutBackground());
    EXPECT_TRUE(folder.files().empty());
}

TEST_F(StdSaveLoadTest, ALoadAppliesTheSlotAndClosesWithTheIndicatorBare) {
    const Bytes slot6 = putSlot(6, 1234);
    // A longer file is read up to the image's size.
    Bytes longer = slot_test::slotImage(nullptr, 4321);
    // The 5,000 extra bytes must neither cause a refusal nor reach the image.
    longer.resize(kUserImageSize + 5000, 0xAB);
    folder.write(9, longer);
    struct Case {
        std::int32_t row;
        std::uint32_t word;
        bool withIndicator;
    };
    // Rows run from the highest slot, so row 0 is slot 9 with word 4321 and row 1 is slot 6 with
    // word 1234. The case without an indicator comes last because the drawer is not installed
    // again.
    for (const Case c : {Case{1, 1234, true}, Case{0, 4321, true}, Case{1, 1234, false}}) {
        SCOPED_TRACE(c.row);
        if (!c.withIndicator) framework.setNowLoadingDrawer(nullptr);
        if (c.withIndicator) indicator->setWithoutBackground(false);
        // Reset for each case, so the word found afterwards comes from this load and not from the
        // one before.
        static_cast<slot_test::SlotWordKind*>(saver->userKinds()[0].get())->value = 0;
        StdSaveLoad* s = openLoad();
        ASSERT_NE(s, nullptr);
        chooseRow(*s, c.row);
        frames(1);
        answer(*s, BalloonSelect::RESULT_DECIDED, StdSaveLoad::kChoiceYes);
        // A single frame takes the answer, reads the slot, ends the step and pops the screen's
        // group.
        frames(1);
        // The step has ended: the indicator is bare and the screen's group is gone.
        EXPECT_EQ(imageLoadedFlag, 1);
        if (c.withIndicator) {
            EXPECT_TRUE(indicator->isWithoutBackground());
        }
        EXPECT_EQ(screen(), nullptr);
        EXPECT_EQ(runToEnd(), kSavePollUserLoaded);
        EXPECT_EQ(word(), c.word);
    }
    EXPECT_EQ(folder.read(6), slot6);
    EXPECT_EQ(folder.read(9), longer);
    EXPECT_EQ(folder.files(), (std::vector<std::string>{"GAMEDATA06", "GAMEDATA09"}));
}

TEST_F(StdSaveLoadTest, ASlotThatCannotBeReadWholeIsRefusedWithTheLoadBox) {
    Bytes image = putSlot(2, 1234);
    // One byte short of an image is enough for a refusal.
    const Bytes shortFile(image.begin(), image.end() - 1);
    enum Fault { shortened, unreadable, missing };
    for (const Fault fault : {shortened, unreadable, missing}) {
        SCOPED_TRACE(static_cast<int>(fault));
        // Written anew in each round, because the last fault may have left the slot short or gone.
        folder.write(2, fault == shortened ? shortFile : image);
        win32::clearMessageBoxRecords();
        StdSaveLoad* s = openLoad();
        ASSERT_NE(s, nullptr);
        // Even the short file is listed, since a slot counts as used by its existence alone.
        ASSERT_EQ(s->slotNumbers(), std::vector<std::int32_t>{2});
        chooseRow(*s, 0);
        frames(1);
        // The faults come after the list is built and the question is open, so they hit the read
        // of the image and not the listing.
        if (fault == unreadable) {
            screenFailReads = true;
            win32::setFileFaultHook(&screenFaultHook);
        }
        if (fault == missing) std::filesystem::remove(folder.dir / "GAMEDATA02");
        answer(*s, BalloonSelect::RESULT_DECIDED, StdSaveLoad::kChoiceYes);
        frames(1);
        win32::setFileFaultHook(nullptr);
        screenFailReads = false;
        // The flow ends with the manager's refusal and not as a cancel, because the screen reports
        // the image as loaded even when the read failed.
        EXPECT_EQ(runToEnd(), kSaveResultHeaderOrParty);
        EXPECT_TRUE(lastBoxIs("load"));
        // A refused image changes nothing in the game.
        EXPECT_EQ(word(), static_cast<std::uint32_t>(kScreenOldWord));
        if (fault == shortened) {
            EXPECT_EQ(folder.read(2), shortFile);
        }
        if (fault == unreadable) {
            EXPECT_EQ(folder.read(2), image);
        }
        if (fault == missing) {
            // A failed load must not create the file it did not find.
            EXPECT_FALSE(folder.exists(2));
        }
    }
}

TEST_F(StdSaveLoadTest, ASaveReplacesTheSlotWholeOrLeavesItAsItWas) {
    const Bytes old = putSlot(3, 1);
    // A write that fails part way: the old slot stays, the flow ends as not written.
    {
        StdSaveLoad* s = openSave(77);
        ASSERT_NE(s, nullptr);
        // Row 0 is the new row for slot 0, so row 1 is slot 3, the only used one.
        chooseRow(*s, 1);
        frames(1);
        answer(*s, BalloonSelect::RESULT_DECIDED, StdSaveLoad::kChoiceYes);
        // screenFailReads is false here, so this fails writes and lets reads through. It is
        // installed for the one frame that writes the slot.
        win32::setFileFaultHook(&screenFaultHook);
        frames(1);
        win32::setFileFaultHook(nullptr);
        EXPECT_EQ(saveWrittenFlag, 0);
        EXPECT_EQ(saveCancelledFlag, 1);
        EXPECT_TRUE(lastBoxIs("save"));
        // rfind with position 0 returns 0 only if the text begins with "User ".
        EXPECT_EQ(win32::messageBoxRecord(0).text.rfind("User ", 0), 0u);
        // The minus sign shows that the box carries the negative result of the write.
        EXPECT_NE(win32::messageBoxRecord(0).text.find("err: -"), std::string::npos);
        EXPECT_EQ(runToEnd(), kSavePollSaveCancelled);
        EXPECT_EQ(folder.read(3), old);
        // Neither a temporary file nor a new slot may be left behind.
        EXPECT_EQ(folder.files(), std::vector<std::string>{"GAMEDATA03"});
    }
    // The same save without a fault replaces it.
    {
        // Cleared so that the count below speaks for this save alone; the failed one left a box.
        win32::clearMessageBoxRecords();
        StdSaveLoad* s = openSave(77);
        ASSERT_NE(s, nullptr);
        chooseRow(*s, 1);
        frames(1);
        answer(*s, BalloonSelect::RESULT_DECIDED, StdSaveLoad::kChoiceYes);
        frames(1);
        EXPECT_EQ(saveWrittenFlag, 1);
        EXPECT_EQ(runToEnd(), kSavePollWritten);
        EXPECT_EQ(win32::messageBoxRecordCount(), 0u);
        const Bytes now = folder.read(3);
        EXPECT_EQ(now, Bytes(saver->userImage().getData(),
                             saver->userImage().getData() + kUserImageSize));
        // The old slot held word 1 and this save writes 77, so equal bytes would mean that nothing
        // was replaced.
        EXPECT_NE(now, old);
        EXPECT_EQ(folder.files(), std::vector<std::string>{"GAMEDATA03"});
    }
}

}  // namespace
}  // namespace modes_test
