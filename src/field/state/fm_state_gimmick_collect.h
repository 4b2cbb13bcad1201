// Provisional: the least multi-item hand-over (type 18), built for the gathering points (kind 0).
// Step 0 (kind 0 only): the player, in the event brain, plays the pick-up motion's first part
// with the gathering sound and, once it has ended (at most kPickWaitLimit seconds of frame time;
// at once for a player without an engine character), its looping second part. Step 1, a frame
// later: the gimmick is hidden, disabled and made inactive, the entries' items go through the
// least get-item step, the counter gets the number of entries, the gathering point is marked
// gathered (2) on the current map, outside area kinds 19..21 the gathering level gets its one
// point, and the character manager's single enemy spawn is asked for; the state finishes.
// Leaving, a begun kind-0 state gives the player the default brain back. Other kinds start at
// step 1. No booking beyond this yet (rumors, knowledge, achievements, clock, remarks,
// events). Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "data/items/item_instance.h"
#include "field/data/fm_data_collect.h"
#include "field/state/fm_state_core.h"

class FMStateGimmickCollectMultiItem : public FMIState {
public:
    static constexpr std::int32_t kMotionPick = 60;
    static constexpr std::int32_t kGatherSound = 293;
    static constexpr float kPickWaitLimit = 5.0f;
    static constexpr std::int32_t kGatheredState = 2;

    // kind 0: a gathering point; counter may be null (it must outlive the state).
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
    std::int32_t step() const { return m_step; }
    const std::vector<TreasureItem>& entries() const { return m_entries; }
    const std::vector<vantor::ItemInstance>& obtained() const { return m_obtained; }

private:
    bool m_begun = false;  // begin has run
    void handOver();

    std::int32_t m_gimmickId;
    std::vector<TreasureItem> m_entries;
    std::int32_t m_collectPoint;
    std::int32_t m_kind;
    std::int32_t* m_counter;
    std::vector<vantor::ItemInstance> m_obtained;
    std::int32_t m_step = 0;
    bool m_entered = false;
    float m_waited = 0.0f;
};
