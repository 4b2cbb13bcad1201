// The field state stack. Everything the player does on a field map runs as a field state; the
// states live on one stack whose front is the top. Only the top state gets input, update and
// draw; a state leaves by raising its own finished flag (deleted right after its update) or
// abandoned flag (deleted before its next update, without running it). The one exception is the
// event state, which the field mode pops when all events have ended. The default state sits at
// the bottom for the whole visit.
//
// States are pushed only through the request operations, one per state kind: construct, store
// the parameters, begin, push. The kinds whose states come with later work record their
// arguments (the count and the last arguments of each kind) and push nothing.
//
// Made and deleted by the field mode (create / destroy); null outside a field. Game thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "app/memory/singleton.h"
#include "data/items/item_instance.h"
#include "field/data/fm_data_collect.h"
#include "field/world/fm_entry_record.h"
#include "widgets/balloon/balloon_message.h"

struct FMUseItemRecord;
struct FieldNpcMessage;

// The base of every field state. States and everything they allocate with plain new come from
// the default heap with the object tag (45); a failed allocation gives null.
class FMIState {
public:
    // className: the state's class name, for the trace.
    explicit FMIState(const char* className) : m_className(className) {}
    virtual ~FMIState() = default;
    FMIState(const FMIState&) = delete;
    FMIState& operator=(const FMIState&) = delete;

    virtual bool input(float /*dt*/) { return true; }
    virtual bool update(float /*dt*/) { return true; }
    virtual bool draw() { return true; }
    // Run once by the request operation, before the push; writes stateType.
    virtual void begin() {}

    // Keeps the event the state requested: -1 does nothing; otherwise the state is abandoned
    // when the event's check record ends it (its fourth word non-zero), unless keepGoing.
    void setEvent(std::int32_t event, bool keepGoing);

    std::int32_t type() const { return stateType; }
    const char* className() const { return m_className; }

    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* memory) noexcept;

    std::int32_t eventId = -1;
    std::int32_t stateType = 0;
    bool finished = false;
    bool abandoned = false;

private:
    const char* m_className;
};

class FMStateCore : public vantor::VNSingleton<FMStateCore> {
public:
    // The state-type ids the top state reports.
    static constexpr std::int32_t kTypeNormal = 0;  // also present, present return, town map,
                                                    // tent and the recipe-idea process
    static constexpr std::int32_t kTypeChangeFieldMap = 1;
    static constexpr std::int32_t kTypeChangeWorldMap = 2;
    static constexpr std::int32_t kTypeCollapse = 3;
    static constexpr std::int32_t kTypeNpcDelivery = 6;
    static constexpr std::int32_t kTypeEncount = 7;
    static constexpr std::int32_t kTypeEvent = 8;
    static constexpr std::int32_t kTypeGimmickBarrels = 15;
    static constexpr std::int32_t kTypeGimmickBreakObj = 16;
    static constexpr std::int32_t kTypeGimmickCollectItem = 17;
    static constexpr std::int32_t kTypeGimmickCollectMultiItem = 18;
    static constexpr std::int32_t kTypeGimmickContainer = 20;
    static constexpr std::int32_t kTypeGimmickExec = 21;
    static constexpr std::int32_t kTypeGimmickForceEncount = 22;
    static constexpr std::int32_t kTypeGimmickMessage = 24;  // the item and the flag message
    static constexpr std::int32_t kTypeGimmickTreasure = 26;
    static constexpr std::int32_t kTypeGimmickUni = 27;
    static constexpr std::int32_t kTypeGimmickWarp = 28;
    static constexpr std::int32_t kTypeGimmickWater = 29;
    static constexpr std::int32_t kTypeGimmickWell = 30;
    static constexpr std::int32_t kTypeMenuMain = 32;
    static constexpr std::int32_t kTypeMessage = 33;
    static constexpr std::int32_t kTypeMix = 34;
    static constexpr std::int32_t kTypeQuest = 35;
    static constexpr std::int32_t kTypeReadBook = 36;
    static constexpr std::int32_t kTypeSaveLoad = 37;
    static constexpr std::int32_t kTypeShop = 38;
    static constexpr std::int32_t kTypeShortcut = 39;
    static constexpr std::int32_t kTypeTalk = 41;
    static constexpr std::int32_t kTypeGetItem = 42;
    // Shop replenishment, discard and the recipe-idea state.
    static constexpr std::int32_t kTypeContainerOrIdea = 43;
    static constexpr std::int32_t kTypeTrain = 44;
    static constexpr std::int32_t kTypeCalendar = 45;
    static constexpr std::int32_t kTypeDollmake = 46;
    static constexpr std::int32_t kTypeUseItemReturn = 50;
    static constexpr std::int32_t kTypeUseItemUprate = 51;
    static constexpr std::int32_t kTypeUseItemClearDrop = 52;
    static constexpr std::int32_t kTypeUseItemAliveCart = 53;
    static constexpr std::int32_t kTypeClip = 54;

    // The core, or null when none exists.
    static FMStateCore* instance() { return VNSingleton::instance(); }
    // Makes the core unless one exists; answers it (null without memory).
    static FMStateCore* create();
    // Deletes the core: every state from the top down, each destructor running.
    static void destroy();

    FMStateCore() : VNSingleton(this) {}
    ~FMStateCore() override;

    // False with an empty stack; otherwise the top state's input, then true.
    bool input(float dt);
    // The frame: the position events while the top state is of type 0, an abandoned top removed
    // (at most one a frame), the top's update, the state then on top removed when finished.
    // False only with an empty stack.
    bool update(float dt);
    bool draw();

    // Pushes the default state (begun).
    void pushNormal();
    // Deletes the top state (the field mode ends the event state so).
    void popTop();

    // The top state's type; -1 with an empty stack, or the value tests set.
    std::int32_t getCurrentStateType() const;
    void setCurrentStateType(std::int32_t type) { m_typeOverride = type; }
    // Begins the state, then pushes it; the core owns it (null does nothing).
    void push(FMIState* state);
    // Pushes a state already begun.
    void pushBegun(FMIState* state);
    std::size_t depth() const { return m_states.size(); }
    // The top state; null with an empty stack.
    FMIState* top() const { return m_states.empty() ? nullptr : m_states.front(); }
    // The state at depth 0 (the top) .. depth() - 1; null outside.
    FMIState* at(std::size_t depth) const {
        return depth < m_states.size() ? m_states[depth] : nullptr;
    }
    bool hasStateOfType(std::int32_t type) const;

    // A state started an event itself and runs its end in its own steps: the field mode does not
    // resume the field world when the events end.
    bool eventHandledByState = false;
    // The default state skips its pad handling once (set when a state leaves the stack and when
    // the field world has entered a map).
    bool skipNormalInput = false;
    // The talk camera is moving back to the player: the default state reads no pad meanwhile.
    bool talkCameraReturning = false;

    // ---- Requests ------------------------------------------------------------------------------
    // The field mode's first map of a visit (the map change, type 1).
    void requestEnterField(const FMEntryRecord& entry, bool entryFlag, bool battleKindOne,
                           std::int32_t flag);
    // A map change; sets the last location (0, location, 0).
    void requestChangeFieldMap(std::int32_t gimmickId, std::int32_t location,
                               const FMEntryRecord& target, std::int32_t entry, std::int32_t a,
                               std::int32_t b, std::int32_t flag1, std::int32_t flag2,
                               std::int32_t flag3);
    // A world-map change; sets the last location (0, first word, second word).
    void requestChangeWorldMap(std::int32_t map, std::int32_t location, std::int32_t entry,
                               std::int32_t a, std::int32_t b, std::int32_t flag);
    // An event state; with startIt its begin starts the event. Activates the now-loading
    // indicator.
    void requestEvent(std::int32_t eventId, std::int32_t startIt, std::int32_t parameter);
    // An event state for the event the field mode's runner runs, unless the top state is one;
    // nothing without a current event.
    void requestPendingModeEvent();
    void requestMessage(const std::vector<BalloonMessage>& pages, std::int32_t flag);

    void requestMenuMain(std::int32_t value);
    void requestTownMap();
    void requestMix();
    void requestTrain();
    void requestSaveLoad();
    void requestDollmake();
    void requestRecipeIdea();

    void requestGimmickExec(std::int32_t gimmickId);
    void requestGimmickBarrels(std::int32_t gimmickId, std::int32_t messageId);
    void requestGimmickContainer(std::int32_t gimmickId);
    void requestThrowContainer();

    void requestEncount(std::int32_t eventCharaId, std::int32_t charaId, std::int32_t symbolId,
                        std::int32_t encounterRow, std::int32_t firstStrike, std::int32_t kind);
    // A talk with the person of the character id. Nothing for an id no person has, a person
    // without its people record, one that cannot be talked to or one running its commands. By
    // the record's talk kind: 0..6 the shop, 7 the quest counter, 8 doll making, any other the
    // talk state.
    void requestTalk(std::int32_t charaId);
    // The shop (type 38) and the quest counter (type 35) of the person, begun and pushed (the
    // shop gimmick asks for the shop directly).
    void requestShop(std::int32_t charaId);
    void requestQuest(std::int32_t charaId);
    void requestGimmickTreasure(std::int32_t gimmickId, std::int32_t word,
                                const std::vector<vantor::ItemInstance>& items);
    // False, nothing pushed, when the roll of the gathering tables yields no item.
    bool requestGimmickTreasureFromCollect(std::int32_t gimmickId, std::int32_t word,
                                           std::int32_t collectPoint, std::int32_t param);
    void requestGimmickCollectMultiItem(std::int32_t gimmickId,
                                        const std::vector<TreasureItem>& pickups,
                                        std::int32_t collectPoint, std::int32_t kind,
                                        std::int32_t* counter);
    // The get-item state (type 42) over a copy of items. obtained receives a copy of every item
    // kept; anyObtained is set when an item goes to the player; overflowShown when the choice
    // of what to leave behind opens. Each may be null; the caller keeps them alive until the
    // state has gone.
    void requestGetItem(const std::vector<vantor::ItemInstance>& items,
                        std::vector<vantor::ItemInstance>* obtained, bool* anyObtained,
                        bool* overflowShown);
    // The warp (type 28) to the target; sets the last location (0, location, 0).
    void requestGimmickWarp(std::int32_t gimmickId, std::int32_t location,
                            const FMEntryRecord& target);

    // The delivery screen for the person's delivery entry (its linked people message, whose
    // quest group is not -1); null pushes nothing.
    void requestNpcDelivery(const FieldNpcMessage* deliveryEntry);
    // The clip list over the field (type 54) and the shop's replenishment (type 43).
    void requestClip();
    void requestShopAutoRep();

    // A present for the friend (type 0) and her return present from the collect tag (type 0);
    // book reading at home (type 36) and the recipe-idea announcement (type 0); the calendar
    // from its gimmick, asking first (type 45), or at once with the time to wait.
    void requestPresent(std::int32_t charaId);
    void requestPresentReturn(std::int32_t collectTag, std::int32_t friendIndex);
    void requestReadBook(std::int32_t value);
    void requestRecipeIdeaProcess();
    void requestCalendar(std::int32_t gimmickId);
    void requestCalendarWithTime(std::int32_t kind, std::int32_t hours, std::int32_t minutes);
    // The party collapse (type 3); sets the last location (0, map in use, entry parameter),
    // which is also the return destination's value.
    void requestCollapse();
    // The travel gate (type 39) from the map, direct when flag is not 0; the use-item states,
    // each over a copy of the record (the return item from the current map).
    void requestShortcut(std::int32_t map, std::int32_t flag);
    void requestUseItemUprate(const FMUseItemRecord& record);
    void requestUseItemTent(const FMUseItemRecord& record);
    void requestUseItemReturn(const FMUseItemRecord& record);
    void requestUseItemAliveCart(const FMUseItemRecord& record);
    void requestUseItemClearDrop(const FMUseItemRecord& record);
    // The forced encounter (type 22) with the enemy of the chara tag (charaId) and symbol id, the
    // encounter row and the first-strike word. Refused (nothing recorded as made, nothing
    // pushed) unless the top state is of type 0 or 21 and no state of type 22 is on the stack.
    void requestGimmickForceEncount(std::int32_t gimmickId, std::int32_t charaId,
                                    std::int32_t symbolId, std::int32_t encounter,
                                    std::int32_t flag);
    // The loose item's state (type 17), pushed.
    void requestGimmickCollectItem(std::int32_t gimmickId, const TreasureItem& pickup);
    void requestGimmickWell(std::int32_t gimmickId, const std::vector<TreasureItem>& pickups,
                            bool flag);
    void requestGimmickWater(std::int32_t gimmickId, const std::vector<TreasureItem>& pickups);
    void requestGimmickUni(std::int32_t gimmickId, const std::vector<TreasureItem>& pickups);
    void requestGimmickBreakObj(std::int32_t gimmickId, const std::vector<TreasureItem>& pickups);
    // False, nothing pushed, when the item template group gives no item.
    bool requestGimmickMessageItem(std::int32_t gimmickId, std::int32_t messageId,
                                   std::int32_t itemTemplate);
    void requestGimmickMessageFlag(std::int32_t gimmickId, std::int32_t messageId,
                                   std::int32_t eventIndex);

    // The pages of the last requestMessage.
    const std::vector<BalloonMessage>& lastMessagePages() const { return m_lastPages; }
    // The items that did not fit the basket at the last get-item step.
    std::vector<vantor::ItemInstance> droppedItems;

    // The record of one request kind (its name, as "requestEvent"): how many were made and the
    // arguments of the last one as 32-bit words (floats by their bits).
    struct Request {
        std::int32_t count = 0;
        std::vector<std::int32_t> args;
    };
    // Null when none of the kind was made.
    const Request* lastRequest(const std::string& kind) const;
    std::int32_t requestCount(const std::string& kind) const;
    void record(const std::string& kind, std::vector<std::int32_t> args);

    // The forced-encounter record the script bindings read.
    struct ForceEncountRequest {
        std::int32_t gimmickId = 0;
        std::int32_t charaId = 0;
        std::int32_t symbolId = 0;
        std::int32_t encounter = 0;
        std::int32_t flag = 0;
    };
    std::int32_t forceEncountRequestCount() const { return m_forceEncountCount; }
    const ForceEncountRequest& lastForceEncountRequest() const { return m_lastForceEncount; }

private:
    // Removes and deletes the top state; how: the trace's word for it.
    void removeTop(const char* how);

    std::deque<FMIState*> m_states;
    std::int32_t m_typeOverride = -1;
    std::map<std::string, Request> m_requests;
    std::int32_t m_forceEncountCount = 0;
    ForceEncountRequest m_lastForceEncount;
    std::vector<BalloonMessage> m_lastPages;
};

// The trace line of a state's push or leaving: "field state push FMStateEvent 8".
void fieldStateTrace(const char* what, const FMIState& state);
