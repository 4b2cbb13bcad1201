// The item pick-up states. The multi-item hand-over (type 18) serves the gathering points (kind 0)
// and the item gimmicks (3 breakable object, 4 message item, 5 water, 6 well, 7 item-use spot):
// the pick-up motion (kinds 0 and 5), the items through the get-item state, then the booking of
// what was placed (rumours, achievements, knowledge, the effect, the clock, the remark, the
// counter, the end motion, a voice), and the events and counters (a collect or item-get event,
// the gathering experience, the gather count, the gathered mark, the enemy respawn). The
// single pick-up (type 17) takes one loose item into the basket with a short motion, a message
// and the item's detail window; a basket that refuses it leaves the item on the field and says
// so with system message 565. Game thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/items/item_instance.h"
#include "field/data/fm_data_collect.h"
#include "field/state/fm_state_core.h"

namespace mgfx {
class IMemoryAllocator;
}
template <class T>
class UtilMode;
class Balloon;
class ItemInfo;
class FMICharacter;

class FMStateGimmickCollectMultiItem : public FMIState {
public:
    static constexpr std::int32_t kKindGather = 0;
    static constexpr std::int32_t kKindBreak = 3;
    static constexpr std::int32_t kKindMessageItem = 4;
    static constexpr std::int32_t kKindWater = 5;
    static constexpr std::int32_t kKindWell = 6;
    static constexpr std::int32_t kKindUni = 7;
    static constexpr std::int32_t kMotionPick = 60;  // MOTION_PICK
    static constexpr std::int32_t kGatherSound = 293;
    static constexpr std::int32_t kWaterSound = 295;
    static constexpr std::int32_t kGatherEffect = 422;
    static constexpr std::int32_t kGatherEffectSound = 296;
    static constexpr std::int32_t kVoiceChance = 30;
    static constexpr std::int32_t kVoiceFirst = 11896;
    static constexpr std::int32_t kVoiceLast = 11899;
    static constexpr std::int32_t kKnowledgeLevel = 5;
    static constexpr std::int32_t kGatheredState = 2;
    // A pick-up motion the model lacks never ends: each wait gives up after this much frame time.
    static constexpr float kPickWaitLimit = 5.0f;

    enum Step : std::int32_t { kStepPick, kStepItemGet, kStepBooking, kStepEvents };

    // collectPoint -1: none (noCollectPoint); counter may be null, else it must outlive the state
    // or its gimmick (a named gimmick that is gone meanwhile leaves the counter alone).
    FMStateGimmickCollectMultiItem(std::int32_t gimmickId, std::vector<TreasureItem> entries,
                                   std::int32_t collectPoint, std::int32_t kind,
                                   std::int32_t* counter);
    ~FMStateGimmickCollectMultiItem() override;
    FMStateGimmickCollectMultiItem(const FMStateGimmickCollectMultiItem&) = delete;
    FMStateGimmickCollectMultiItem& operator=(const FMStateGimmickCollectMultiItem&) = delete;

    void begin() override;
    bool update(float dt) override;
    bool draw() override;

    std::int32_t gimmickId() const { return m_gimmickId; }
    std::int32_t collectPoint() const { return m_collectPoint; }
    std::int32_t kind() const { return m_kind; }
    bool noCollectPoint() const { return m_noCollectPoint; }
    bool playEndMotion() const { return m_playEndMotion; }
    // The current step; -1 before begin.
    std::int32_t step() const;
    const std::vector<TreasureItem>& entries() const { return m_entries; }
    const std::vector<vantor::ItemInstance>& obtained() const { return obtainedItems; }

    // Written by the get-item state while it runs on top.
    std::vector<vantor::ItemInstance> obtainedItems;
    bool anyObtained = false;
    bool overflowShown = false;

private:
    void enterPick();
    std::int32_t updatePick(float dt);
    void enterItemGet();
    std::int32_t updateItemGet(float dt);
    void enterBooking();
    std::int32_t updateBooking(float dt);
    void enterEvents();
    std::int32_t updateEvents(float dt);
    void drawAll();
    bool withPickMotion() const { return m_kind == kKindGather || m_kind == kKindWater; }
    bool gimmickThere() const;

    mgfx::IMemoryAllocator* m_heap = nullptr;
    UtilMode<FMStateGimmickCollectMultiItem>* m_mode = nullptr;  // owned; default heap
    std::int32_t m_gimmickId;
    std::vector<TreasureItem> m_entries;
    std::int32_t m_collectPoint;
    std::int32_t m_kind;
    std::int32_t* m_counter;
    bool m_noCollectPoint;
    bool m_playEndMotion = true;
    bool m_begun = false;
    float m_waited = 0.0f;
};

class FMStateGimmickCollectItem : public FMIState {
public:
    static constexpr std::int32_t kMotionAct = 53;  // MOTION_ACT_00
    static constexpr std::int32_t kMotionBlendFrames = 30;
    static constexpr std::int32_t kNoRoomMessage = 565;
    static constexpr std::int32_t kTextLimit = 256;

    enum Step : std::int32_t { kStepWait, kStepShow, kStepEvents };

    FMStateGimmickCollectItem(std::int32_t gimmickId, const TreasureItem& entry);
    ~FMStateGimmickCollectItem() override;
    FMStateGimmickCollectItem(const FMStateGimmickCollectItem&) = delete;
    FMStateGimmickCollectItem& operator=(const FMStateGimmickCollectItem&) = delete;

    void begin() override;
    bool update(float dt) override;
    bool draw() override;

    std::int32_t gimmickId() const { return m_gimmickId; }
    const std::vector<TreasureItem>& entries() const { return m_entries; }
    // The item went into the basket.
    bool pickedUp() const { return m_pickedUp; }
    std::int32_t step() const;
    // Null before begin (or without memory).
    Balloon* balloon() const { return m_balloon; }
    ItemInfo* itemInfo() const { return m_itemInfo; }

    // "Obtained <CLEG>name<CLBR>." (cut to kTextLimit - 1 bytes).
    static std::string obtainedText(std::int32_t itemId);

private:
    std::int32_t updateWait(float dt);
    void enterShow();
    std::int32_t updateShow(float dt);
    void enterEvents();
    std::int32_t updateEvents(float dt);
    void drawAll();

    mgfx::IMemoryAllocator* m_heap = nullptr;
    UtilMode<FMStateGimmickCollectItem>* m_mode = nullptr;  // owned; default heap
    std::int32_t m_gimmickId;
    std::vector<TreasureItem> m_entries;
    Balloon* m_balloon = nullptr;    // owned
    ItemInfo* m_itemInfo = nullptr;  // owned
    bool m_pickedUp = false;
    bool m_begun = false;
};
