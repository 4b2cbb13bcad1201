// The container transfer mode driven frame by frame through the manager, on the scripted
// widgets: which step follows the question, the discard step and its pay, the party-wipe notice,
// how the mode removes itself, and what leaves the basket.
#include "app/main/game_mode_factory_test_support.h"
#include "app/modes/container_transfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/framework/battle_request.h"
#include "app/modes/game_mode_test_support.h"
#include "camera/effect/effect_manager.h"
#include "camera/effect/ez_effect_player.h"
#include "data/items/item_box.h"
#include "data/items/item_data.h"
#include "save/state/save_item_services.h"
#include "save/state/user_data_knowledge.h"
#include "save/state/user_data_money.h"
#include "save/state/user_data_party.h"
#include "sound/calls/sound_calls.h"
#include "testing/fuzz_engine_folder.h"
#include "testing/known_answer.h"
#include "widgets/balloon/balloon.h"
#include "widgets/choice/balloon_select.h"
#include "widgets/choice/balloon_select_data.h"
#include "widgets/choice/balloon_select_test_support.h"
#include "widgets/items/item_info.h"
#include "widgets/items/item_select.h"

namespace modes_test {
namespace {

constexpr std::int32_t kThrowOre = 1;  // price 120 at quality 100
constexpr std::int32_t kThrowKey = 2;  // Important
// Two frames add up to exactly the intro's 0.5 s, and one more is dropped at its start, so the
// question opens on the third frame.
constexpr float kThrowFrame = 0.25f;
// The logical button of the cursor's right step.
constexpr std::uint32_t kThrowRight = 13;

// A field mode (tag m1) on layer 0; the transfer mode is built by the real factory.
class ThrowContainerTest : public ManagerTest {
protected:
    // The sample-data test brings its own graphics system and data folder.
    virtual bool withChoiceInput() const { return true; }

    void SetUp() override {
        ManagerTest::SetUp();
        if (withChoiceInput())
            choiceInput = std::make_unique<balloon_select_test::ScopedChoiceListInput>();
        // Requests with a spare of 0 or more build the fixture's test modes; the others, such as
        // the transfer mode's, go through the real factory.
        manager->setCreateHook([this](GameModeManager& m, const GAMEMODE_CREATE_DATA& data) {
            return data.spare >= 0 ? build(m, data) : m.createMode(data);
        });
        vantor::ItemData::destroy();
        vantor::ItemData::create();
        std::vector<vantor::ItemRecord>& items = vantor::itemData().items;
        // The ids used here are indices into this table, and entry 0 stays unnamed.
        items.resize(3);
        items[kThrowOre].ItemName = "Ore";
        items[kThrowOre].cost = 120;
        items[kThrowKey].ItemName = "Key";
        // The category is what sets the key apart from the ore and sends it to the Important
        // sub-box.
        items[kThrowKey].category_00 = 29;
        resetItemState();
        installSaveItemServices();
        resetMoney();
        // The mode reads its discard bonus from index 40, so a discard in these tests pays 110
        // percent.
        userDataPartyValues().bonus[40] = 10;
        clearBattleRequestFlag();
        field = add(0, 0, 1);
    }
    // The item state, the money, the bonus and the battle flag are global, so each is put back for
    // the next test.
    void TearDown() override {
        ManagerTest::TearDown();
        uninstallSaveItemServices();
        resetItemState();
        resetMoney();
        userDataPartyValues().bonus[40] = 0;
        clearBattleRequestFlag();
        vantor::ItemData::destroy();
        // Last: the tables above may sit on its heaps.
        choiceInput.reset();
    }

    // At quality 100 the price equals the record's cost, which keeps the expected pay easy to work
    // out.
    static vantor::ItemInstance item(std::int32_t id, std::int16_t count = 1) {
        vantor::ItemInstance record;
        record.itemId = static_cast<std::int16_t>(id);
        record.quality = 100.0f;
        record.count = count;
        return record;
    }
    // n single items of the id in the box.
    static void put(vantor::ItemBox& box, std::int32_t id, std::int32_t n) {
        // Added one by one, each single item takes a slot of its own, so n is also the number of
        // slots used.
        for (std::int32_t i = 0; i < n; ++i) ASSERT_GE(box.add(item(id), 1, false), 0);
    }
    // The container with exactly `free` free own slots.
    static void containerFree(std::int32_t free) {
        vantor::ItemContainer& container = vantor::itemContainer();
        // The capacity is computed from what is stored at this moment, so the container has to be
        // filled first. With 2 ores inside and 3 wanted free it becomes 5. The qualified call
        // leaves the Important sub-box out of the count.
        container.setCapacity(container.ItemBox::usedCount() + free);
    }

    // The request is carried out at once, so the mode is already initialized when it is returned,
    // but none of its steps has run yet.
    ThrowContainer* start(bool browseSends = true, bool endByType = false) {
        GAMEMODE_CREATE_DATA data(GAME_MODE_TYPE_INFO_THROW_CONTAINER, field);
        data.throwFlagA = browseSends;
        data.throwFlagB = endByType;
        manager->requestAdd(1, data);
        manager->processRequests();
        return throwMode();
    }
    std::unique_ptr<balloon_select_test::ScopedChoiceListInput> choiceInput;

    ThrowContainer* throwMode() const {
        return dynamic_cast<ThrowContainer*>(
            manager->findMode(GAME_MODE_TYPE_INFO_THROW_CONTAINER, 2));
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            // The sample-data fixture has no scripted input, hence the check.
            if (choiceInput) choiceInput->poll();
            manager->update(kThrowFrame);
        }
    }
    // A frame in which the player presses the button (the confirm or cancel command).
    void pressFrame(std::uint32_t button) {
        // Takes the place of the poll that frames makes, so the press is seen in just this frame.
        // It needs the scripted input and cannot be used where withChoiceInput is false.
        choiceInput->press(button);
        manager->update(kThrowFrame);
    }
    void decideFrame() { pressFrame(scripted_pad::kConfirm); }
    void cancelFrame() { pressFrame(scripted_pad::kCancel); }
    // Through the intro to the question.
    ThrowContainer* toQuestion() {
        ThrowContainer* mode = start();
        if (mode == nullptr) return nullptr;
        // The bound keeps a mode that never asks from looping forever; the check below then
        // reports it.
        for (int i = 0; i < 8 && mode->currentStep() != ThrowContainer::kStepAsk; ++i) frames(1);
        EXPECT_EQ(mode->currentStep(), ThrowContainer::kStepAsk);
        return mode;
    }
    // Closes the open balloon and runs a frame.
    void closeBalloon(ThrowContainer* mode) {
        ASSERT_NE(mode->balloon(), nullptr);
        // The state is set directly instead of playing the balloon's own closing, and the mode
        // notices it in the frame that follows.
        mode->balloon()->setState(Balloon::STATE_CLOSING);
        frames(1);
    }
    // Frames until the mode has gone (at most a few).
    bool runToEnd() {
        // Several frames are allowed because the send step waits for the list to fade out before
        // it ends.
        for (int i = 0; i < 6 && throwMode() != nullptr; ++i) frames(1);
        return throwMode() == nullptr;
    }
    // Counts what is still newer than the seen threshold in all three boxes; the mode's destructor
    // moves that threshold.
    static std::int32_t newItems() {
        std::vector<vantor::ItemRef> list;
        vantor::itemBasket().collectNew(list);
        vantor::itemContainer().collectNew(list);
        vantor::itemTempContainer().collectNew(list);
        return static_cast<std::int32_t>(list.size());
    }

    TestMode* field = nullptr;
};

TEST_F(ThrowContainerTest, TheAnswerAndTheFreeSlotsChooseTheNextStep) {
    // Four ores wait in each case, so 4 free slots are just enough and 3 are one short. A shortage
    // shows up as the message step, not the discard step, because the discard step pushes its
    // message while being entered. "Yes" leads to browsing without a look at the free slots, which
    // is why 3 do no harm there.
    const struct Case {
        const char* name;
        bool decide;
        std::int32_t cursor;
        std::int32_t free;
        std::int32_t step;
    } cases[] = {
        {"cancel, room for 4", false, 1, 4, ThrowContainer::kStepSend},
        {"no, room for 4", true, 1, 4, ThrowContainer::kStepSend},
        {"cancel, room for 3", false, 1, 3, ThrowContainer::kStepMessage},
        {"no, room for 3", true, 1, 3, ThrowContainer::kStepMessage},
        {"yes", true, 0, 3, ThrowContainer::kStepLook},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture, so the boxes are emptied before each.
        resetItemState();
        put(vantor::itemBasket(), kThrowOre, 3);
        put(vantor::itemBasket(), kThrowKey, 1);
        put(vantor::itemTempContainer(), kThrowOre, 1);
        containerFree(c.free);
        ThrowContainer* mode = toQuestion();
        ASSERT_NE(mode, nullptr);
        EXPECT_EQ(mode->message(), ThrowContainer::kAskText);
        ASSERT_NE(mode->choice(), nullptr);
        EXPECT_EQ(mode->choice()->options(), (std::vector<std::string>{"Yes", "No"}));
        EXPECT_EQ(mode->choice()->helpLabel(), "Select");
        EXPECT_EQ(mode->choice()->getCursor(), 1);
        EXPECT_FALSE(mode->balloon()->inputEnabled());
        mode->choice()->setCursor(c.cursor);
        if (c.decide) {
            decideFrame();
        } else {
            cancelFrame();
        }
        // One frame is enough: the step chosen by the answer is entered in the same run, which
        // also sets the message checked below.
        EXPECT_EQ(mode->currentStep(), c.step);
        EXPECT_EQ(mode->choice(), nullptr);
        if (c.step == ThrowContainer::kStepMessage) {
            // The Important item is not counted.
            EXPECT_EQ(mode->waitingCount(), 4);
            EXPECT_EQ(mode->message(), "Not enough space in Container, must discard 4.");
        }
        if (c.step == ThrowContainer::kStepSend) {
            EXPECT_EQ(mode->message(), ThrowContainer::kSentText);
        }
        // Every listed item was registered as brought home.
        EXPECT_EQ(getItemKnowledge(kThrowOre), 10);
        EXPECT_EQ(getItemKnowledge(kThrowKey), 10);
        // Takes the mode away in whatever step it has reached, so the next case starts with a new
        // one.
        manager->requestClearLayer(1);
        manager->processRequests();
    }
}

TEST_F(ThrowContainerTest, TheDetailWindowFadesInWithTheListAndShowsTheCursorItem) {
    // The key goes in first on purpose: the list shows the basket's own slots before the Important
    // sub-box, so the ore still has to come out on top.
    put(vantor::itemBasket(), kThrowKey, 1);
    put(vantor::itemBasket(), kThrowOre, 2);
    ThrowContainer* mode = start();
    ASSERT_NE(mode, nullptr);
    ItemInfo* info = mode->itemInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->enabled);
    // The window exists from the start but stays hidden until the intro fades it in together with
    // the list.
    EXPECT_FALSE(info->isShown());
    for (int i = 0; i < 8 && mode->currentStep() != ThrowContainer::kStepAsk; ++i) frames(1);
    ASSERT_EQ(mode->currentStep(), ThrowContainer::kStepAsk);
    EXPECT_TRUE(info->isShown());
    // The list starts on the basket's own first stack.
    ASSERT_FALSE(mode->itemSelect()->entries().empty());
    EXPECT_EQ(info->item().itemId, mode->itemSelect()->entries()[0].item->itemId);
    EXPECT_EQ(info->item().itemId, kThrowOre);
    EXPECT_FALSE(info->isDirty());
}

TEST_F(ThrowContainerTest, SendMovesImportantItemsToTheSubBoxAndMarksAllSeen) {
    put(vantor::itemBasket(), kThrowOre, 3);
    put(vantor::itemBasket(), kThrowKey, 1);
    put(vantor::itemTempContainer(), kThrowOre, 1);
    // Four own slots are enough for five items, since the key goes to the sub-box and is not
    // counted.
    containerFree(4);
    // Makes sure there is something new beforehand; otherwise the zero at the end would prove
    // nothing.
    EXPECT_GT(newItems(), 0);
    ThrowContainer* mode = toQuestion();
    ASSERT_NE(mode, nullptr);
    cancelFrame();
    ASSERT_EQ(mode->currentStep(), ThrowContainer::kStepSend);
    // The list stops taking input; it fades out once the balloon has closed.
    EXPECT_FALSE(mode->itemSelect()->isActive());
    EXPECT_TRUE(mode->itemSelect()->isFadedIn());
    // The field keeps running and is drawn under the balloon.
    field->updateDts.clear();
    log.take();
    manager->draw();
    const Calls drawn = log.take();
    // Once by the manager on its own layer, once by the transfer mode.
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "m1.draw"), 2);
    // The closing frame drops the balloon and starts the fades, so the detail window already
    // counts as not shown.
    closeBalloon(mode);
    EXPECT_EQ(mode->balloon(), nullptr);
    EXPECT_FALSE(mode->itemInfo()->isShown());
    ASSERT_TRUE(runToEnd());
    EXPECT_FALSE(field->updateDts.empty());

    vantor::ItemContainer& container = vantor::itemContainer();
    EXPECT_EQ(container.ItemBox::usedCount(), 4);
    EXPECT_EQ(container.important.usedCount(), 1);
    EXPECT_EQ(container.important.slots()[0].itemId, kThrowKey);
    EXPECT_EQ(vantor::itemBasket().ItemBox::usedCount(), 0);
    EXPECT_EQ(vantor::itemBasket().important.usedCount(), 0);
    EXPECT_EQ(vantor::itemTempContainer().usedCount(), 0);
    // The items are still held, now in the container, but the mode's destructor has marked them as
    // seen.
    EXPECT_EQ(newItems(), 0);
}

TEST_F(ThrowContainerTest, RefusedPiecesStayInTheBasket) {
    // The container's Important sub-box is full, and a stack of three finds two free slots.
    vantor::itemContainer().important.setCapacity(0);
    put(vantor::itemBasket(), kThrowKey, 1);
    ASSERT_GE(vantor::itemBasket().add(item(kThrowOre), 1, false), 0);
    // The count is raised in the slot itself to get one stack of three. The capacity check sees
    // one used slot against two free ones and goes on to send, although the container then takes
    // one piece per slot.
    vantor::itemBasket().slots()[0].count = 3;
    containerFree(2);
    ThrowContainer* mode = toQuestion();
    ASSERT_NE(mode, nullptr);
    cancelFrame();
    ASSERT_EQ(mode->currentStep(), ThrowContainer::kStepSend);
    // The exact text also shows that running out of slots does not add the overflow sentence.
    EXPECT_EQ(mode->message(), ThrowContainer::kSentText);
    closeBalloon(mode);
    ASSERT_TRUE(runToEnd());

    EXPECT_EQ(vantor::itemContainer().ItemBox::usedCount(), 2);
    EXPECT_EQ(vantor::itemContainer().important.usedCount(), 0);
    vantor::ItemBasket& basket = vantor::itemBasket();
    ASSERT_EQ(basket.ItemBox::usedCount(), 1);
    EXPECT_EQ(basket.slots()[0].itemId, kThrowOre);
    // Two of the three pieces were stored, so only those two were taken out of the stack.
    EXPECT_EQ(basket.slots()[0].count, 1);
    ASSERT_EQ(basket.important.usedCount(), 1);
    EXPECT_EQ(basket.important.slots()[0].itemId, kThrowKey);
}

TEST_F(ThrowContainerTest, DiscardPaysWithTheBonusThenSendsTheRest) {
    put(vantor::itemContainer(), kThrowOre, 2);
    put(vantor::itemBasket(), kThrowOre, 3);
    put(vantor::itemTempContainer(), kThrowOre, 1);
    // Four stacks wait for three slots, which leads to the discard step. All four have to be
    // marked there, not just the one that does not fit.
    containerFree(3);
    ThrowContainer* mode = toQuestion();
    ASSERT_NE(mode, nullptr);
    cancelFrame();
    ASSERT_EQ(mode->currentStep(), ThrowContainer::kStepMessage);
    ItemSelect* list = mode->itemSelect();
    EXPECT_EQ(list->selectMode(), 1);
    EXPECT_EQ(list->maximum(), 4);
    // Two from the container, three from the basket and one from the temporary container, in that
    // order, as the first and last box kinds confirm.
    ASSERT_EQ(list->entries().size(), 6u);
    EXPECT_EQ(list->entries()[0].boxKind, 1);
    EXPECT_EQ(list->entries()[5].boxKind, 10);
    // The message closes and the list comes back.
    closeBalloon(mode);
    EXPECT_EQ(mode->currentStep(), ThrowContainer::kStepDiscard);
    // The closing frame only ends the message. The discard step's own update, one frame later,
    // turns the list on again and becomes the last step.
    frames(1);
    EXPECT_FALSE(list->isHidden());
    EXPECT_EQ(mode->lastStep(), ThrowContainer::kStepDiscard);
    log.take();
    manager->draw();
    const Calls drawn = log.take();
    // Just the manager's own draw of the field: the transfer mode leaves its caller out while the
    // discard list is up.
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "m1.draw"), 1);

    // The player marks four stacks (the fourth fills the selection and confirms), and the
    // decision pays 4 x 120 x 110 / 100.
    ASSERT_EQ(vantor::itemBasket().slots()[0].price(), 120);
    const std::int32_t before = getMoney();
    for (int n = 0; n < 4; ++n) {
        // The cursor starts on the first stack, so the first mark needs no move. The four marks
        // fall on both container stacks and the first two basket stacks.
        if (n > 0) pressFrame(kThrowRight);
        decideFrame();
    }
    EXPECT_EQ(list->selectedEntryCount(), 4);
    ASSERT_TRUE(list->isConfirmMode());
    // This press confirms the filled selection; the four before it only set marks.
    decideFrame();
    frames(1);
    // 4 x 120 is 480, and the 10 percent bonus raises it to 528.
    EXPECT_EQ(getMoney() - before, 528);
    ASSERT_EQ(mode->currentStep(), ThrowContainer::kStepSend);
    closeBalloon(mode);
    ASSERT_TRUE(runToEnd());
    // The last basket stack and the temporary container's went to the container.
    EXPECT_EQ(vantor::itemContainer().ItemBox::usedCount(), 2);
    EXPECT_EQ(vantor::itemBasket().ItemBox::usedCount(), 0);
    EXPECT_EQ(vantor::itemTempContainer().usedCount(), 0);
}

TEST_F(ThrowContainerTest, DiscardingEverythingEndsWithItsMessage) {
    put(vantor::itemBasket(), kThrowOre, 1);
    // With no free slot, a single waiting ore is enough to require a discard.
    containerFree(0);
    ThrowContainer* mode = toQuestion();
    ASSERT_NE(mode, nullptr);
    cancelFrame();
    closeBalloon(mode);
    ASSERT_EQ(mode->itemSelect()->entries().size(), 1u);
    // One mark fills the selection of one; the decision discards it.
    decideFrame();
    ASSERT_TRUE(mode->itemSelect()->isConfirmMode());
    decideFrame();
    frames(1);
    EXPECT_EQ(mode->currentStep(), ThrowContainer::kStepMessage);
    EXPECT_EQ(mode->message(), ThrowContainer::kAllDiscardedText);
    EXPECT_EQ(vantor::itemBasket().usedCount(), 0);
    closeBalloon(mode);
    // Closing this message ends the mode within the same frame, as there is no list fade to wait
    // for and no step below.
    EXPECT_EQ(throwMode(), nullptr);
}

TEST_F(ThrowContainerTest, LeavingTheBrowsedListChecksTheCapacity) {
    // The same cancel is tried with both settings. Two ores and two free slots mean that the
    // capacity check, when it is made, leads to the send step.
    for (bool browseSends : {true, false}) {
        SCOPED_TRACE(browseSends);
        resetItemState();
        put(vantor::itemBasket(), kThrowOre, 2);
        containerFree(2);
        ThrowContainer* mode = start(browseSends);
        ASSERT_NE(mode, nullptr);
        // One dropped frame and two of 0.25 s make up the intro.
        frames(3);
        ASSERT_EQ(mode->currentStep(), ThrowContainer::kStepAsk);
        mode->choice()->setCursor(0);
        decideFrame();
        ASSERT_EQ(mode->currentStep(), ThrowContainer::kStepLook);
        // Confirm is locked while browsing, so the cancel below is the way out that is being
        // tested.
        EXPECT_TRUE(mode->itemSelect()->decideLocked());
        EXPECT_FALSE(mode->itemSelect()->isHidden());
        frames(1);
        cancelFrame();
        frames(1);
        EXPECT_EQ(mode->currentStep(),
                  browseSends ? ThrowContainer::kStepSend : ThrowContainer::kStepLook);
        manager->requestClearLayer(1);
        manager->processRequests();
    }
}

TEST_F(ThrowContainerTest, PartyWipeNoticeComesFirstAndClearsTheFlag) {
    put(vantor::itemBasket(), kThrowOre, 1);
    // Has to be set before the start, because initialize reads the flag to choose the first step.
    setBattleRequestFlag(true);
    ThrowContainer* mode = start();
    ASSERT_NE(mode, nullptr);
    // The step is already chosen before any frame has run, but it is entered, and the flag
    // cleared, only in the first frame.
    EXPECT_EQ(mode->currentStep(), ThrowContainer::kStepPartyWipe);
    frames(1);
    EXPECT_FALSE(getBattleRequestFlag());
    EXPECT_EQ(mode->message(), ThrowContainer::kPartyWipeText);
    closeBalloon(mode);
    // The notice leads into the normal course from its beginning, so the question still follows.
    EXPECT_EQ(mode->currentStep(), ThrowContainer::kStepIntro);
    frames(3);
    EXPECT_EQ(mode->currentStep(), ThrowContainer::kStepAsk);
}

TEST_F(ThrowContainerTest, NothingToMoveEndsOnTheFirstUpdateByGroupOrByType) {
    // The boxes are empty here, so initialize finishes the mode without building a widget and its
    // first update asks for the removal.
    for (bool endByType : {false, true}) {
        SCOPED_TRACE(endByType);
        // A second mode in the transfer mode's group tells the two removals apart.
        manager->requestAdd(1, request(5, 2));
        manager->processRequests();
        GAMEMODE_CREATE_DATA data(GAME_MODE_TYPE_INFO_THROW_CONTAINER, field);
        data.throwFlagB = endByType;
        manager->requestPushGroup(1, data);
        manager->processRequests();
        ThrowContainer* mode = throwMode();
        ASSERT_NE(mode, nullptr);
        EXPECT_TRUE(mode->finished());
        EXPECT_EQ(mode->itemSelect(), nullptr);
        frames(1);
        EXPECT_EQ(throwMode(), nullptr);
        // Popping the group takes mode 2 away as well, while removal by type leaves it, so its
        // presence has to match endByType.
        EXPECT_EQ(this->mode(2) != nullptr, endByType);
        manager->requestClearLayer(1);
        manager->processRequests();
    }
}

TEST_F(ThrowContainerTest, TheRequestDefaultsBrowseAndPopTheGroup) {
    put(vantor::itemBasket(), kThrowOre, 1);
    // Neither flag is set, so the values checked below are the request's own defaults.
    GAMEMODE_CREATE_DATA data(GAME_MODE_TYPE_INFO_THROW_CONTAINER, field);
    manager->requestAdd(1, data);
    manager->processRequests();
    ThrowContainer* mode = throwMode();
    ASSERT_NE(mode, nullptr);
    EXPECT_TRUE(mode->browseSends());
    EXPECT_FALSE(mode->endByType());
    EXPECT_EQ(mode->caller.get(), field);
    EXPECT_EQ(mode->itemInfo()->layoutPath(), ThrowContainer::kItemInfoLayout);
    EXPECT_EQ(mode->itemSelect()->x(), 45.0f);
    EXPECT_EQ(mode->itemSelect()->y(), 180.0f);
}

// The sound calls the mode makes, as the call hook reports them.
std::vector<std::string>* g_throwSoundCalls = nullptr;
void keepThrowSoundCall(const char* line) {
    if (g_throwSoundCalls != nullptr) g_throwSoundCalls->emplace_back(line);
}

// The data folder outlives the mode, whose effect manager holds a lock of its graphics system.
class ThrowContainerSampleTest : public ThrowContainerTest {
protected:
    bool withChoiceInput() const override { return false; }
    void SetUp() override {
        // The base setup runs before the hook is installed, so its sound calls are not recorded.
        ThrowContainerTest::SetUp();
        g_throwSoundCalls = &soundCalls;
        setSoundCallHook(&keepThrowSoundCall);
    }
    void TearDown() override {
        // Unhooked before the base teardown, so nothing is recorded while the mode is being taken
        // down.
        setSoundCallHook(nullptr);
        g_throwSoundCalls = nullptr;
        ThrowContainerTest::TearDown();
    }
    // As a member it lives until the fixture is destroyed, which is after TearDown has run.
    std::unique_ptr<z64test::FuzzEngineFolder> root;
    std::vector<std::string> soundCalls;
};

TEST_F(ThrowContainerSampleTest, PlaysItsTimelineFromACopyOfSampleData) {
    // The folder has to be filled before the mode starts, because initialize loads the timeline.
    root = std::make_unique<z64test::FuzzEngineFolder>("throw-container", 4u << 20);
    std::error_code error;
    std::filesystem::create_directories(root->folder() / "Saves", error);
    std::filesystem::copy(z64test::sourceRoot() / "sample-data" / "Saves" / "ez_eff_player",
                          root->folder() / "Saves" / "ez_eff_player",
                          std::filesystem::copy_options::recursive, error);
    // The copy reuses the error code, so this reports the copy; a folder that could not be created
    // shows up as a failed copy.
    ASSERT_FALSE(error) << error.message();
    put(vantor::itemBasket(), kThrowOre, 1);
    ThrowContainer* mode = start();
    ASSERT_NE(mode, nullptr);
    EzEffectPlayer* player = mode->effectPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->fileName(), "Saves/ez_eff_player/throwcontaier_effect.xml");
    ASSERT_EQ(player->groups().size(), 2u);
    ASSERT_NE(player->effectManager(), nullptr);
    EXPECT_EQ(player->effectManager()->drawMode(), EffectManager::kDrawSpare);
    // Loading alone must not start an effect; the mode clears the instances right after it.
    EXPECT_TRUE(player->instances().empty());

    // The mode's frames run the player: the burst's sound plays and the play finishes.
    soundCalls.clear();
    const std::int32_t id = player->play(0, {640, 360, 0, 0});
    ASSERT_EQ(id, 0);
    // No direct update of the player is made here: the sound is heard only if the mode's own
    // update passes the frame on.
    frames(1);
    EXPECT_NE(std::find(soundCalls.begin(), soundCalls.end(), "playSe 260"), soundCalls.end());
    EXPECT_FALSE(player->isFinished(id));
    // After three frames, 0.75 s in all, the play is over.
    frames(2);
    EXPECT_TRUE(player->isFinished(id));
}

}  // namespace
}  // namespace modes_test
