// The portrait slots and their manager: kinds and the seen bit, broadcasts and the waits they
// leave, changeKind's commands, the slot commands, the drawing order and the cast reads.
#include "widgets/balloon/buc_manager.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "app/modes/core/event_query_result.h"
#include "save/image/system_data.h"
#include "widgets/balloon/buc_effect.h"
#include "widgets/widget_event_services.h"

namespace {

// The first word is the command code and the rest are its arguments, so a list of one word builds
// a command without arguments.
EventCommand bucMgrWords(std::initializer_list<std::int32_t> words) {
    EventCommand cmd;
    for (std::int32_t w : words) cmd.push_back(w);
    return cmd;
}

// The commands queued in a receiver, in order.
std::vector<std::vector<std::int32_t>> bucMgrQueued(EventExec& exec) {
    // The words are copied out, so the result stays as it was when the queue runs later. A
    // receiver with no command list gives the same empty result as one with nothing queued.
    std::vector<std::vector<std::int32_t>> out;
    const EventCommandList* list = exec.rootQueue().commands;
    if (list == nullptr) return out;
    for (const EventCommand& cmd : *list) out.emplace_back(cmd.begin(), cmd.end());
    return out;
}

// The seen bit lives in the system data record, which outlives a manager. Byte 0 is therefore
// saved and cleared before a test and put back afterwards; otherwise a test that sets kind 0 would
// make a later "not seen" check fail.
class BucManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedBuc = systemDataRecord().buc[0];
        systemDataRecord().buc[0] = 0;
    }
    void TearDown() override { systemDataRecord().buc[0] = savedBuc; }

    BucManager manager;
    std::uint8_t savedBuc = 0;
};

TEST_F(BucManagerTest, SlotsStartEmptyAndHidden) {
    for (int i = 0; i < BucManager::kSlotCount; ++i) {
        const Buc* buc = manager.getSlot(i);
        ASSERT_NE(buc, nullptr) << i;
        EXPECT_EQ(buc->slot(), i);
        EXPECT_EQ(buc->kind(), -1);
        EXPECT_EQ(buc->moveState(), -1);
        EXPECT_EQ(buc->fadeState(), -1);
        EXPECT_FALSE(buc->visible());
        EXPECT_FALSE(buc->isLayoutVisible());
        EXPECT_EQ(buc->icon(), nullptr);
        // With the move and fade states both at -1 a slot does not count as settled.
        EXPECT_FALSE(manager.isSlotSettled(i));
    }
    // The valid indices are 0 to 3, so -1 and 4 are the nearest ones outside, and they give null.
    for (int i : {-1, 4, 100}) EXPECT_EQ(manager.getSlot(i), nullptr) << i;
    ASSERT_NE(manager.effects(), nullptr);
    EXPECT_EQ(manager.effects()->owner(), &manager);
}

TEST_F(BucManagerTest, KindZeroIsMarkedSeenAndAnyOtherKindResetsTheSlot) {
    // The words are the code, the slot and the kind: slot 2 gets kind 0.
    ASSERT_TRUE(manager.acceptsCommand(bucMgrWords({0x75f00004, 2, 0})));
    EXPECT_TRUE(manager.execute(bucMgrWords({0x75f00004, 2, 0})));
    EXPECT_TRUE(isPortraitKindSeen(0));
    // Kind 0 is bit 0 of the first byte, so the cleared byte becomes exactly 1.
    EXPECT_EQ(systemDataRecord().buc[0], 1);
    EXPECT_EQ(manager.getSlot(2)->kind(), 0);
    for (int i : {0, 1, 3}) EXPECT_EQ(manager.getSlot(i)->kind(), -1) << i;

    // Another kind: a reset that keeps the kind, and the fade state goes back.
    Buc* slot = manager.getSlot(2);
    // The fade-in moves the fade state from -1 to 0, so that the reset below has something to
    // undo.
    slot->fadeIn(0.5f);
    ASSERT_EQ(slot->fadeState(), 0);
    EXPECT_TRUE(manager.execute(bucMgrWords({0x75f00004, 2, 1})));
    EXPECT_EQ(slot->kind(), 0);
    EXPECT_EQ(slot->fadeState(), -1);
    EXPECT_FALSE(slot->visible());
}

TEST_F(BucManagerTest, SetKindOutsideTheSlotsOrWithoutAKindWord) {
    // A slot index that names no slot still makes execute return true, but the kind is not marked
    // seen, so a command that reached no slot leaves no trace in the saved data.
    for (std::int32_t slot : {-1, 4, 1000}) {
        SCOPED_TRACE(slot);
        EXPECT_TRUE(manager.execute(bucMgrWords({0x75f00004, slot, 0})));
        EXPECT_FALSE(isPortraitKindSeen(0));
    }
    // A missing kind counts as 0; a missing slot names none.
    EXPECT_TRUE(manager.execute(bucMgrWords({0x75f00004})));
    EXPECT_FALSE(isPortraitKindSeen(0));
    // Slot 3 is named and the kind word is missing: the kind goes from -1 to 0 and is marked seen,
    // just as if the 0 had been given.
    EXPECT_TRUE(manager.execute(bucMgrWords({0x75f00004, 3})));
    EXPECT_EQ(manager.getSlot(3)->kind(), 0);
    EXPECT_TRUE(isPortraitKindSeen(0));
}

// Setting a kind other than 0 must neither read back as seen nor touch the byte that holds the bit
// of kind 0.
TEST_F(BucManagerTest, TheSeenSetHoldsOneBit) {
    for (std::int32_t kind : {-1, 1, 8}) {
        setPortraitKindSeen(kind);
        EXPECT_FALSE(isPortraitKindSeen(kind)) << kind;
    }
    EXPECT_EQ(systemDataRecord().buc[0], 0);
    setPortraitKindSeen(0);
    EXPECT_TRUE(isPortraitKindSeen(0));
}

TEST_F(BucManagerTest, TheCommandsItTakes) {
    struct Case {
        std::int32_t code;
        bool accepted;
    };
    // Two code ranges are probed at both ends and one step past them: 0x74200008 to 0x7420000d,
    // the broadcasts, and 0x75f00001 to 0x75f00005, which include the set-kind command.
    const Case cases[] = {{0x74200007, false}, {0x74200008, true},  {0x7420000d, true},
                          {0x7420000e, false}, {0x75f00000, false}, {0x75f00001, true},
                          {0x75f00005, true},  {0x75f00006, false}, {0x7600000c, false}};
    for (const Case& c : cases)
        EXPECT_EQ(manager.acceptsCommand(bucMgrWords({c.code, 0})), c.accepted)
            << std::hex << c.code;
    // An empty command has no code word to compare, so it is refused.
    EXPECT_FALSE(manager.acceptsCommand(EventCommand{}));
    // The existence query belongs to the slots, which answer it for their own index; the manager
    // does not.
    EXPECT_FALSE(manager.answersQuery(bucMgrWords({0x7600000c, 0})));
}

TEST_F(BucManagerTest, TheWaitHoldsOnceABroadcastLeftCommandsInTheSlots) {
    // These three codes give true while the slots' queues are empty. The same codes give false
    // below, once the broadcast has put a command in the queues.
    for (std::int32_t code : {0x7420000e, 0x74200018, 0x75000014})
        EXPECT_TRUE(manager.waitsOnCommand(bucMgrWords({code}))) << std::hex << code;
    // 0x75000013 with an index is a wait that the slot itself takes, so the manager gives false
    // even for the valid index 0.
    EXPECT_FALSE(manager.waitsOnCommand(bucMgrWords({0x75000013, 0})));
    EXPECT_FALSE(manager.waitsOnCommand(bucMgrWords({0x7420000f})));

    // 0x7420000c is the broadcast reset. It only queues a 0x74200006 in the slots; their queues
    // are not run here, so the commands are still there to be read.
    EXPECT_TRUE(manager.execute(bucMgrWords({0x7420000c})));
    for (std::int32_t code : {0x7420000e, 0x74200018, 0x75000014})
        EXPECT_FALSE(manager.waitsOnCommand(bucMgrWords({code}))) << std::hex << code;
    // Each slot got its reset with its own index, and nothing ran it.
    for (int i = 0; i < BucManager::kSlotCount; ++i) {
        EXPECT_EQ(bucMgrQueued(*manager.getSlot(i)),
                  (std::vector<std::vector<std::int32_t>>{{0x74200006, i}}))
            << i;
    }
}

TEST_F(BucManagerTest, BroadcastsCarryTheSlotWordThenTheArguments) {
    struct Case {
        std::vector<std::int32_t> command;
        std::vector<std::int32_t> slotCommand;  // slot word 0 stands for each index
    };
    // In these rows the slot code is the broadcast code minus 6, and the index is put in before
    // the arguments. For slot 2, {0x7420000d, 1, 2, 3} becomes {0x74200007, 2, 1, 2, 3}.
    const Case cases[] = {
        {{0x74200008, 7}, {0x74200002, 0, 7}},
        {{0x74200009, -3}, {0x74200003, 0, -3}},
        {{0x7420000a, 5}, {0x74200004, 0, 5}},
        {{0x7420000b}, {0x74200005, 0}},
        {{0x7420000d, 1, 2, 3}, {0x74200007, 0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command[0]);
        // Nothing runs the queues, so a manager shared between the rows would still hold the
        // commands of the earlier ones.
        BucManager fresh;
        EventCommand cmd;
        for (std::int32_t w : c.command) cmd.push_back(w);
        EXPECT_TRUE(fresh.execute(cmd));
        for (int i = 0; i < BucManager::kSlotCount; ++i) {
            std::vector<std::int32_t> expected = c.slotCommand;
            expected[1] = i;
            EXPECT_EQ(bucMgrQueued(*fresh.getSlot(i)),
                      (std::vector<std::vector<std::int32_t>>{expected}));
        }
    }
}

TEST_F(BucManagerTest, ChangeKindDispatchesItsThreeCommandsInOrder) {
    // The three commands go into the manager's own queue, not the slots'. The slot therefore keeps
    // kind -1 until the queue runs.
    manager.changeKind(1, 0);
    EXPECT_EQ(bucMgrQueued(manager), (std::vector<std::vector<std::int32_t>>{
                                         {0x75f00004, 1, 0}, {0x75f00002, 1}, {0x75f00005, 1}}));
    EXPECT_EQ(manager.getSlot(1)->kind(), -1);  // queued, not run
    // One run of a single frame is enough to finish all three commands and empty the queue.
    manager.runQueue(1.0f / 60.0f);
    EXPECT_TRUE(manager.rootQueue().isEmpty());
    EXPECT_EQ(manager.getSlot(1)->kind(), 0);
    EXPECT_TRUE(isPortraitKindSeen(0));

    // An index outside the slots queues nothing at all, unlike the set-kind command, which is
    // taken and then has no effect.
    for (int slot : {-1, 4}) {
        manager.changeKind(slot, 0);
        EXPECT_TRUE(manager.rootQueue().isEmpty()) << slot;
    }
}

TEST_F(BucManagerTest, SlotCommandsNeedTheirSlotIndex) {
    Buc& slot = *manager.getSlot(1);
    EXPECT_TRUE(slot.acceptsCommand(bucMgrWords({0x74200001, 1, 0})));
    // Word 1 must equal the slot's own index. A wrong index and a missing one are both refused, so
    // a command meant for slot 2 cannot act on slot 1.
    EXPECT_FALSE(slot.acceptsCommand(bucMgrWords({0x74200001, 2, 0})));
    EXPECT_FALSE(slot.acceptsCommand(bucMgrWords({0x74200001})));
    // The accepted codes are not one unbroken run: 0x74200010 and 0x74200016 are taken, while
    // 0x74200011 between them is not.
    for (std::int32_t code : {0x74200010, 0x74200016})
        EXPECT_TRUE(slot.acceptsCommand(bucMgrWords({code, 1}))) << std::hex << code;
    for (std::int32_t code : {0x74200008, 0x74200011, 0x74200017})
        EXPECT_FALSE(slot.acceptsCommand(bucMgrWords({code, 1}))) << std::hex << code;
    EXPECT_TRUE(slot.waitsOnCommand(bucMgrWords({0x75000013, 1})));
    EXPECT_FALSE(slot.waitsOnCommand(bucMgrWords({0x75000013, 0})));

    // The existence query is answered for its own slot only, with nothing written.
    EventQueryResult result;
    EXPECT_TRUE(slot.queryValue(bucMgrWords({0x7600000c, 1}), &result));
    EXPECT_FALSE(result.answered());
    EXPECT_FALSE(slot.queryValue(bucMgrWords({0x7600000c, 3}), &result));
}

TEST_F(BucManagerTest, SlotFadesAndResets) {
    Buc& slot = *manager.getSlot(0);
    EXPECT_TRUE(slot.execute(bucMgrWords({0x74200014, 0, 50})));
    EXPECT_EQ(slot.fadeState(), 0);
    // The time word is in hundredths, so 50 leaves 0.5 remaining, and the scale heads for 1.
    EXPECT_FLOAT_EQ(slot.scaleTween().remaining, 0.5f);
    EXPECT_FLOAT_EQ(slot.scaleTween().target.x, 1.0f);
    EXPECT_FLOAT_EQ(slot.scaleTween().target.y, 1.0f);
    EXPECT_FALSE(slot.isFading());  // hidden slots never fade
    // A second fade-in changes nothing.
    EXPECT_TRUE(slot.execute(bucMgrWords({0x74200014, 0, 200})));
    // Had the second command restarted the fade, 200 would have left 2.0 here.
    EXPECT_FLOAT_EQ(slot.scaleTween().remaining, 0.5f);
    // A fade-out of a hidden slot does nothing.
    EXPECT_TRUE(slot.execute(bucMgrWords({0x74200015, 0, 50})));
    EXPECT_EQ(slot.fadeState(), 0);
    // Reset clears the fade; a kind survives it.
    slot.setKind(0);
    EXPECT_TRUE(slot.execute(bucMgrWords({0x74200006, 0})));
    EXPECT_EQ(slot.fadeState(), -1);
    EXPECT_FLOAT_EQ(slot.scaleTween().remaining, 0.0f);
    EXPECT_EQ(slot.kind(), 0);
    // A fade-in without a time is at once.
    EXPECT_TRUE(slot.execute(bucMgrWords({0x74200014, 0})));
    // The current scale is already 1 although nothing has updated the slot since the command.
    EXPECT_FLOAT_EQ(slot.scaleTween().current.x, 1.0f);
    for (std::int32_t code : {0x74200001, 0x74200005, 0x74200016})
        EXPECT_TRUE(slot.isFinished(0.0f, bucMgrWords({code, 0})));
}

TEST_F(BucManagerTest, TheDrawingOrderPutsKindZeroFirst) {
    // With no kind set the priorities are equal, and the order is 0, 2, 1, 3 rather than by index.
    manager.draw();
    // The pointer is taken once and read again after the second draw, so drawOrder must point at
    // storage that draw rewrites in place.
    const int* order = manager.drawOrder();
    EXPECT_EQ((std::vector<int>(order, order + 4)), (std::vector<int>{0, 2, 1, 3}));
    // Kind 0 has priority 100 against -1 for the others, so slot 3 moves to the front while 0, 2,
    // 1 keep their order among themselves.
    manager.getSlot(3)->setKind(0);
    manager.draw();
    EXPECT_EQ((std::vector<int>(order, order + 4)), (std::vector<int>{3, 0, 2, 1}));
    EXPECT_EQ(portraitKindPriority(0), 100);
    for (std::int32_t kind : {-1, 1, 2}) EXPECT_EQ(portraitKindPriority(kind), -1) << kind;
}

// The cast answers the event side gives.
class BucCastServices : public WidgetEventServices {
public:
    // One pair is assigned, cast 10030 and character 7; any other id maps to itself. castFindId is
    // the way back and gives -1 for other characters.
    std::int32_t castMappedId(std::int32_t id) override { return id == 10030 ? 7 : id; }
    std::int32_t castFindId(std::int32_t characterId) override {
        return characterId == 7 ? 10030 : -1;
    }
    void castValue(std::int32_t castId, float out[4]) override {
        // The four components are 1, 2, 3, 4 for cast 10030, so a component read from the wrong
        // place shows up.
        for (int i = 0; i < 4; ++i) out[i] = castId == 10030 ? static_cast<float>(i + 1) : 0.0f;
        ++valueReads;
    }
    // Counts the calls that reach the services, which tells a refused id from one that was
    // answered with zeros.
    int valueReads = 0;
};

TEST(BucCast, IdsIndicesAndTheServicesAnswers) {
    EXPECT_FALSE(BucManager::isCastId(10025));
    EXPECT_TRUE(BucManager::isCastId(10026));
    EXPECT_TRUE(BucManager::isCastId(10078));
    EXPECT_FALSE(BucManager::isCastId(10079));
    EXPECT_EQ(BucManager::castIdOfIndex(0), 10026);
    // The range 10026 to 10078 holds 53 ids, so 52 is the last index and 53 gives -1.
    EXPECT_EQ(BucManager::castIdOfIndex(52), 10078);
    EXPECT_EQ(BucManager::castIdOfIndex(53), -1);
    EXPECT_EQ(BucManager::castIdOfIndex(-1), -1);

    // The neutral services: nothing assigned.
    EXPECT_EQ(BucManager::mappedCastId(10026), 10026);
    EXPECT_EQ(BucManager::findCastId(7), -1);

    // Declared before the scope object, so the services outlive the scope that points to them.
    BucCastServices services;
    ScopedWidgetEventServices scoped(&services);
    EXPECT_EQ(BucManager::mappedCastId(10030), 7);
    EXPECT_EQ(BucManager::mappedCastId(500), 500);
    EXPECT_EQ(BucManager::findCastId(7), 10030);
    EXPECT_EQ(BucManager::castValue(10030).w, 4.0f);
    // Outside the range the services are not asked.
    EXPECT_EQ(BucManager::castValue(500).x, 0.0f);
    // The read of 10030 is the one counted; 500 got its zeros without a call.
    EXPECT_EQ(services.valueReads, 1);
}

}  // namespace
