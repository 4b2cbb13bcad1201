// The present states (both of type 0). FMStatePresent: the player gives a friend an item from the
// workshop container. Its begin collects what may be given, turns the friend's brain into the
// event brain and picks the small or the large turn; then the friend refuses when its last
// present is too recent, or asks, the player picks an item and confirms ("No" first), the
// present is recorded in the friend block, the friendship rises by the item's value, the friend
// reacts and the item leaves its box. Nothing to give shows system message 700 and ends without
// a turn. The destructor gives a friend in the event brain its restore commands; the player is
// left as it is.
//
// FMStatePresentReturn: a friend's return visit on the home map. Event 916 runs with the friend
// (index + 1) as its parameter; when it answers in work flag 10, one item rolled from the
// friend's collect tag goes into the workshop container and its page is shown, the friend's
// presented byte is cleared and store achievement 26 unlocked; a container with no room keeps
// the byte and shows "No space in destination." instead. Then flag 10 is reset and the return
// date stamped. A roll without items ends the state after the event, leaving all of that.
//
// Traces "field present <friend> ..." for the turn, the steps' messages, each friend-block write
// (item bit, first date, last date and time, presented byte, points) and the restore, and
// "field present return <friend> ..." for the visit, the item, the byte, the flag and the date.
// Game thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/items/item_instance.h"
#include "field/state/fm_state_core.h"

namespace mgfx {
class IMemoryAllocator;
}
template <class T>
class UtilMode;
class Balloon;
class BalloonSelect;
class FMNpc;
class ItemInfo;
class ItemSelect;
class TalkMessage;
struct FieldNpcData;

class FMStatePresent : public FMIState {
public:
    enum Step : std::int32_t {
        kStepNothing = 0,
        kStepSmallTurn = 1,
        kStepLargeTurn = 2,
        kStepRefuse = 3,
        kStepAsk = 4,
        kStepPick = 5,
        kStepConfirm = 6,
        kStepReaction = 7,
        kStepEnd = 8,
    };

    // System messages.
    static constexpr std::int32_t kNothingMessage = 700;
    static constexpr std::int32_t kAskMessage = 771;     // + friend index
    static constexpr std::int32_t kRefuseMessage = 813;  // + friend index
    static constexpr std::int32_t kConfirmMessage = 542;
    // The largest yaw of the small turn and the pitch limit (radians, 35 degrees).
    static constexpr float kTurnLimit = 0.61086524f;
    // Minutes within which a present of today or yesterday is too recent.
    static constexpr std::int32_t kWaitMinutes = 8 * 60;
    static constexpr std::int32_t kListX = 50;
    static constexpr std::int32_t kListY = 200;
    static constexpr std::int32_t kInfoX = 480;
    static constexpr std::int32_t kInfoY = 70;
    static constexpr std::int32_t kListKind = 3;
    // The explore equipment's present bonus (action 337) and the kind of points presents give.
    static constexpr std::int32_t kBonusAction = 337;
    static constexpr std::int32_t kPointKind = 3;

    // npcId: the friend's character id; personData: its data record (not owned); friendIndex:
    // its friendship word.
    FMStatePresent(std::int32_t npcId, const FieldNpcData* personData, std::int32_t friendIndex);
    ~FMStatePresent() override;
    FMStatePresent(const FMStatePresent&) = delete;
    FMStatePresent& operator=(const FMStatePresent&) = delete;

    void begin() override;
    bool input(float) override { return true; }
    // The field world's frame, then the sequencer.
    bool update(float dt) override;
    // The sequencer's drawing, then the screen pointer hidden.
    bool draw() override;

    std::int32_t npcId() const { return m_npcId; }
    std::int32_t friendIndex() const { return m_friendIndex; }
    // The step last run (-1 before the first update) and the step that runs next.
    std::int32_t step() const;
    std::int32_t pendingStep() const;
    float turnYaw() const { return m_turnYaw; }
    float turnPitch() const { return m_turnPitch; }
    const std::vector<vantor::ItemRef>& giftList() const { return m_giftList; }
    // The item picked in the list (null before; it names a box slot until the item is given).
    const vantor::ItemInstance* chosenItem() const { return m_chosen; }
    Balloon* balloon() const { return m_balloon; }
    BalloonSelect* choice() const { return m_choice; }
    ItemSelect* select() const { return m_select; }
    ItemInfo* info() const { return m_info; }
    TalkMessage* talk() const { return m_talk; }

    // The workshop container's items of base kinds 0..13 except 7, 8 and 13, without category
    // 29, appended kind by kind (the basket is never read).
    static void collectGifts(std::vector<vantor::ItemRef>& out);
    // Whether the friend's last present forbids another now: it was given one, on today or
    // yesterday, at most eight hours ago by the clock (day and clock as the save data keeps
    // them).
    static bool isTooRecent(std::int32_t friendIndex);
    // The item's present value to the friend, with the explore equipment's bonus when positive.
    static float giftValue(std::int32_t friendIndex, std::int32_t itemId);
    // The large turn's commands to the friend (npc) toward the player; seated keeps it sitting.
    static std::vector<std::int32_t> largeTurnCommands(std::int32_t npc, std::int32_t player,
                                                       bool seated);

private:
    void enterNothing();
    std::int32_t updateNothing(float dt);
    void enterSmallTurn();
    void enterLargeTurn();
    std::int32_t updateTurn(float dt);
    void enterRefuse();
    void enterAsk();
    std::int32_t updateAsk(float dt);
    std::int32_t updateSpeechToEnd(float dt);
    void enterPick();
    std::int32_t updatePick(float dt);
    void enterConfirm();
    std::int32_t updateConfirm(float dt);
    void enterReaction();
    std::int32_t updateEnd(float dt);
    void drawStep();

    void changeStep(std::int32_t id);
    // The friend, looked up again by id (null when gone).
    FMNpc* findFriend() const;
    // The friend's page of the system message in the balloon.
    void showFriendPage(std::int32_t message);
    // The balloon has closed its page (or has none).
    bool speechDone(float dt);
    void recordPresent(std::int32_t itemId);
    void trace(const std::string& what) const;

    UtilMode<FMStatePresent>* m_mode = nullptr;  // owned; default heap, object tag
    mgfx::IMemoryAllocator* m_modeHeap = nullptr;
    float m_turnYaw = 0.0f;
    float m_turnPitch = 0.0f;
    Balloon* m_balloon = nullptr;       // owned
    BalloonSelect* m_choice = nullptr;  // owned
    ItemSelect* m_select = nullptr;     // owned
    ItemInfo* m_info = nullptr;         // owned
    vantor::ItemInstance* m_chosen = nullptr;
    TalkMessage* m_talk = nullptr;  // owned
    std::vector<vantor::ItemRef> m_giftList;
    std::int32_t m_npcId;
    std::int32_t m_friendIndex;
    const FieldNpcData* m_personData;  // not owned
};

class FMStatePresentReturn : public FMIState {
public:
    enum Step : std::int32_t {
        kStepVisit = 0,
        kStepPresent = 1,
        kStepStamp = 2,
    };

    static constexpr std::int32_t kVisitEvent = 916;
    static constexpr std::int32_t kAnswerFlag = 10;
    static constexpr std::int32_t kAchievement = 26;

    FMStatePresentReturn();
    ~FMStatePresentReturn() override;
    FMStatePresentReturn(const FMStatePresentReturn&) = delete;
    FMStatePresentReturn& operator=(const FMStatePresentReturn&) = delete;

    // The player in its waiting motion, step 0 (the parameters are stored after it).
    void begin() override;
    bool input(float) override { return true; }
    bool update(float dt) override;
    bool draw() override;

    // Stored by the request after begin.
    std::int32_t collectTag = -1;
    std::int32_t friendIndex = -1;

    std::int32_t step() const;
    TalkMessage* talk() const { return m_talk; }
    // The item rolled by step 1 (id -1 before, or when none) and whether the container took it.
    const vantor::ItemInstance& item() const { return m_item; }
    bool stored() const { return m_stored; }

private:
    void enterVisit();
    std::int32_t updateVisit(float dt);
    void enterPresent();
    std::int32_t updatePresent(float dt);
    void enterStamp();
    std::int32_t updateStamp(float dt);
    void drawStep();
    void trace(const std::string& what) const;

    UtilMode<FMStatePresentReturn>* m_mode = nullptr;  // owned; default heap, object tag
    mgfx::IMemoryAllocator* m_modeHeap = nullptr;
    TalkMessage* m_talk = nullptr;  // owned
    vantor::ItemInstance m_item;
    bool m_stored = false;
};
