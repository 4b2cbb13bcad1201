// Provisional: the least treasure-box state (type 26). Its begin puts the player at rest and in
// the event brain and marks the items. Step 0: the player plays the box-opening motion, the box
// goes to state 1 (opening) with force and the opening sound plays; after kOpenDelay seconds of
// frame time the box goes to state 2 (opened) with force. Step 1: the items go through the least
// get-item step. Step 2: a box whose placement keeps no state fades out; the state finishes.
// Leaving, a begun state sets the box's respawn day and gives the player the default brain back.
// A box rolled from the gathering tables brings its entries; the items are then theirs. There
// are no item-get events and no item-get window yet. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "data/items/item_instance.h"
#include "field/data/fm_data_collect.h"
#include "field/state/fm_state_core.h"

class FMStateGimmickTreasure : public FMIState {
public:
    static constexpr float kOpenDelay = 1.0f;
    static constexpr std::int32_t kMotionBox = 61;
    static constexpr std::int32_t kOpenSound = 270;

    // Without items the items are the entries' items (taken at begin).
    FMStateGimmickTreasure(std::int32_t gimmickId, std::int32_t word,
                           std::vector<vantor::ItemInstance> items,
                           std::vector<TreasureItem> entries = {});
    ~FMStateGimmickTreasure() override;
    FMStateGimmickTreasure(const FMStateGimmickTreasure&) = delete;
    FMStateGimmickTreasure& operator=(const FMStateGimmickTreasure&) = delete;

    void begin() override;
    bool update(float dt) override;
    bool draw() override;

    std::int32_t gimmickId() const { return m_gimmickId; }
    std::int32_t word() const { return m_word; }
    std::int32_t step() const { return m_step; }
    const std::vector<vantor::ItemInstance>& items() const { return m_items; }
    const std::vector<TreasureItem>& entries() const { return m_entries; }
    // The items the get-item step stored.
    const std::vector<vantor::ItemInstance>& obtained() const { return m_obtained; }

private:
    bool m_begun = false;  // begin has run
    void enterOpening();

    std::int32_t m_gimmickId;
    std::int32_t m_word;
    std::vector<vantor::ItemInstance> m_items;
    std::vector<TreasureItem> m_entries;
    std::vector<vantor::ItemInstance> m_obtained;
    std::int32_t m_step = 0;
    bool m_entered = false;
    float m_openTimer = 0.0f;
};
