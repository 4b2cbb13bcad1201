// Provisional: the least field state stack. The top state gets input, update and draw; a pushed
// state's first update comes the next frame; a state leaves by its finished or abandoned flag.
// The core keeps the own-event and arrival flags, runs the field triggers while the top state is
// of type 0, and records every request (the count and the last arguments of each kind, so a
// request made every frame cannot grow memory). The states that exist: the default state (0),
// the event state (8), the map change (1) of requestEnterField, requestChangeFieldMap and
// requestGimmickWarp, the encounter (7) of requestEncount, the talk (41) of requestTalk, and the
// gimmick states: the envelope (21), the treasure box (26) and the multi-item hand-over (18).
//
// Made and deleted by the field mode (create / destroy); null outside a field. Game thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/items/item_instance.h"
#include "field/data/fm_data_collect.h"
#include "field/world/fm_entry_record.h"
#include "widgets/balloon/balloon_message.h"

struct FMUseItemRecord;

// A field state. The core owns it from its push until it leaves the stack.
class FMIState {
public:
    explicit FMIState(std::int32_t type) : m_type(type) {}
    virtual ~FMIState() = default;
    FMIState(const FMIState&) = delete;
    FMIState& operator=(const FMIState&) = delete;

    std::int32_t type() const { return m_type; }
    // Called once, before the first input, update or draw the state gets on top.
    virtual void begin() {}
    virtual void input(float /*dt*/) {}
    virtual void update(float /*dt*/) {}
    virtual void draw() {}

    bool started = false;
    bool finished = false;
    bool abandoned = false;

private:
    std::int32_t m_type;
};

class FMStateCore {
public:
    // The type of the state kinds that exist.
    static constexpr std::int32_t kTypeNormal = 0;
    static constexpr std::int32_t kTypeChangeFieldMap = 1;
    static constexpr std::int32_t kTypeEncount = 7;
    static constexpr std::int32_t kTypeEvent = 8;
    static constexpr std::int32_t kTypeGimmickCollectMultiItem = 18;
    static constexpr std::int32_t kTypeGimmickExec = 21;
    static constexpr std::int32_t kTypeGimmickTreasure = 26;
    static constexpr std::int32_t kTypeTalk = 41;

    // The core, or null when none exists.
    static FMStateCore* instance();
    // Makes the core unless one exists; answers it (null without memory).
    static FMStateCore* create();
    static void destroy();

    FMStateCore(const FMStateCore&) = delete;
    FMStateCore& operator=(const FMStateCore&) = delete;

    // Pushes the default state.
    void initialize();
    // The top state's input; its update (after FMWorld::checkFieldTriggers while the top state
    // is of type 0), removing an abandoned state before it and a finished one after it; its
    // draw. A state is begun before the first of them it gets on top.
    void input(float dt);
    void update(float dt);
    void draw();

    // The top state's type; -1 with an empty stack (or the value tests set).
    std::int32_t getCurrentStateType() const;
    void setCurrentStateType(std::int32_t type) { m_typeOverride = type; }
    // Takes ownership; the state's first update comes with the next update of the core.
    void push(FMIState* state);
    // Removes the top state now (the field mode ends the event state so).
    void finishTop();
    std::size_t depth() const { return m_stack.size(); }
    // The top state; null with an empty stack.
    FMIState* top() const { return m_stack.empty() ? nullptr : m_stack.back().get(); }
    bool hasStateOfType(std::int32_t type) const;

    bool ownEvent = false;  // an event a field state started itself
    // Set by map entry and whenever a state leaves the stack: the default state skips its pad
    // handling once and clears it.
    bool arrival = false;
    // The talk camera is moving back to the player: the default state reads no pad meanwhile.
    // Raised and lowered by the talk camera.
    bool talkCameraReturning = false;

    // ---- Requests (recorded; those with a state push it) ----------------------------------
    void requestEnterField(const FMEntryRecord& entry, bool entryFlag, bool battleKindOne,
                           std::int32_t flag);
    void requestChangeFieldMap(std::int32_t gimmickId, std::int32_t location,
                               const FMEntryRecord& target, std::int32_t entry, std::int32_t a,
                               std::int32_t b, std::int32_t flag1, std::int32_t flag2,
                               std::int32_t flag3);
    void requestEvent(std::int32_t eventId, std::int32_t flag, std::int32_t parameter);
    void requestEncount(std::int32_t eventCharaId, std::int32_t charaId, std::int32_t symbolId,
                        std::int32_t encounterRow, std::int32_t firstStrike, std::int32_t kind);
    void requestReadBook(std::int32_t value);
    void requestUseItemUprate(const FMUseItemRecord& record);
    void requestUseItemTent(const FMUseItemRecord& record);
    void requestUseItemReturn(const FMUseItemRecord& record);
    void requestUseItemAliveCart(const FMUseItemRecord& record);
    void requestUseItemClearDrop(const FMUseItemRecord& record);
    void requestPresentReturn(std::int32_t person, std::int32_t value);
    // A talk with the person of the character id (recorded). Nothing more for an id no person
    // has, a person without its people record or one that cannot be talked to. By the record's
    // talk kind: 0..6 the shop (the talk camera begun before it and ended after it, as no shop
    // state exists yet), 7 the quest counter, 8 doll making, any other the talk state.
    void requestTalk(std::int32_t charaId);
    // A present for the person (recorded; the present state comes later).
    void requestPresent(std::int32_t charaId);
    // The quest counter of the person and doll making (recorded; their states come later).
    void requestQuest(std::int32_t charaId);
    void requestDollmake();
    void requestRecipeIdeaProcess();
    void requestRecipeIdea();
    void requestCalendarWithTime(std::int32_t kind, std::int32_t hours, std::int32_t minutes);
    void requestShopAutoRep();
    void requestThrowContainer();
    void requestMenuMain(std::int32_t value);
    void requestTownMap();
    void requestClipList();
    void requestGimmickForceEncount(std::int32_t gimmickId, std::int32_t charaId,
                                    std::int32_t symbolId, std::int32_t encounter,
                                    std::int32_t flag);
    void requestCollapse();

    // ---- Gimmick requests. Exec (type 21), treasure (26) and the multi-item pickup (18) push
    // their states; the others are recorded. Map changes and warps go to the map change.
    void requestGimmickExec(std::int32_t gimmickId);
    void requestGimmickTreasure(std::int32_t gimmickId, std::int32_t word,
                                const std::vector<vantor::ItemInstance>& items);
    // False, nothing pushed, when the roll of the gathering tables yields no item.
    bool requestGimmickTreasureFromCollect(std::int32_t gimmickId, std::int32_t word,
                                           std::int32_t collectPoint, std::int32_t param);
    void requestGimmickCollectItem(std::int32_t gimmickId, const TreasureItem& pickup);
    void requestGimmickCollectMultiItem(std::int32_t gimmickId,
                                        const std::vector<TreasureItem>& pickups,
                                        std::int32_t collectPoint, std::int32_t kind,
                                        std::int32_t* counter);
    void requestGimmickBarrels(std::int32_t gimmickId, std::int32_t messageId);
    void requestGimmickContainer(std::int32_t gimmickId);
    void requestGimmickWarp(std::int32_t gimmickId, std::int32_t location,
                            const FMEntryRecord& target);
    void requestGimmickWell(std::int32_t gimmickId, const std::vector<TreasureItem>& pickups,
                            bool flag);
    void requestGimmickWater(std::int32_t gimmickId, const std::vector<TreasureItem>& pickups);
    void requestGimmickUni(std::int32_t gimmickId, const std::vector<TreasureItem>& pickups);
    void requestGimmickBreakObj(std::int32_t gimmickId, const std::vector<TreasureItem>& pickups);
    void requestGimmickMessageItem(std::int32_t gimmickId, std::int32_t messageId,
                                   std::int32_t itemTemplate);
    void requestGimmickMessageFlag(std::int32_t gimmickId, std::int32_t messageId,
                                   std::int32_t eventIndex);
    void requestChangeWorldMap(std::int32_t map, std::int32_t location, std::int32_t entry,
                               std::int32_t a, std::int32_t b, std::int32_t flag);
    void requestMessage(const std::vector<BalloonMessage>& pages, std::int32_t flag);
    void requestCalendar(std::int32_t gimmickId);
    void requestMix();
    void requestSaveLoad();
    void requestTrain();
    void requestShop(std::int32_t charaId);
    // The pages of the last requestMessage.
    const std::vector<BalloonMessage>& lastMessagePages() const { return m_lastPages; }
    // The items that did not fit the basket at the last get-item step.
    std::vector<vantor::ItemInstance> droppedItems;
    // An event state for the event the field mode's runner runs, unless the top state is one
    // (nothing without a current event).
    void requestPendingModeEvent();

    // The record of one request kind (its name, as "requestEvent"): how many were made and the
    // arguments of the last one as 32-bit words (floats by their bits).
    struct Request {
        std::int32_t count = 0;
        std::vector<std::int32_t> args;
    };
    // Null when none of the kind was made.
    const Request* lastRequest(const std::string& kind) const;
    std::int32_t requestCount(const std::string& kind) const;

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
    FMStateCore() = default;
    ~FMStateCore();
    void record(const std::string& kind, std::vector<std::int32_t> args);
    // Deletes the top state and traces its leaving.
    void popBack();
    // The top state, begun when it was not yet (the stack is not empty).
    FMIState* startedTop();

    std::vector<std::unique_ptr<FMIState>> m_stack;
    std::int32_t m_typeOverride = -1;
    std::map<std::string, Request> m_requests;
    std::int32_t m_forceEncountCount = 0;
    ForceEncountRequest m_lastForceEncount;
    std::vector<BalloonMessage> m_lastPages;
};
