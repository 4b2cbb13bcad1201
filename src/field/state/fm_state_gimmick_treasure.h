// The treasure chest state (type 26). A plain chest brings its items with the request; a
// gathering chest brings the entries its roll gave, and its items are theirs. begin pauses the
// characters, puts the player at rest in the event brain, stops voice slot 1 and marks the items
// (unforced: only items above the mark threshold). Step 0: the box-opening motion, the chest to
// state 1 (opening) with force and sound 270; after exactly kOpenDelay seconds of frame time the
// chest goes to state 2 (opened). Step 1: the items through the get-item state. Step 2: the
// item-get events of the entries (plain chests have none), the chest emptied, faded out unless
// its placement keeps its state, the recipe ideas evaluated; the state finishes. Leaving, a
// begun state sets the chest's respawn day (a gathering chest of action 39 by its parameter word
// 3), lets the characters run and gives the player control back. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "data/items/item_instance.h"
#include "field/data/fm_data_collect.h"
#include "field/state/fm_state_core.h"

namespace mgfx {
class IMemoryAllocator;
}
template <class T>
class UtilMode;

class FMStateGimmickTreasure : public FMIState {
public:
    static constexpr float kOpenDelay = 1.0f;
    static constexpr std::int32_t kMotionBox = 61;  // MOTION_BOX
    static constexpr std::int32_t kOpenSound = 270;
    static constexpr std::int32_t kVoiceSlot = 1;
    static constexpr std::int32_t kStateOpening = 1;
    static constexpr std::int32_t kStateOpened = 2;

    enum Step : std::int32_t { kStepOpening, kStepItemGet, kStepEvents };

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
    // The current step; -1 before begin.
    std::int32_t step() const;
    const std::vector<vantor::ItemInstance>& items() const { return m_items; }
    const std::vector<TreasureItem>& entries() const { return m_entries; }
    const std::vector<vantor::ItemInstance>& obtained() const { return obtainedItems; }
    float openTimer() const { return m_openTimer; }

    // Written by the get-item state while it runs on top.
    std::vector<vantor::ItemInstance> obtainedItems;
    bool anyObtained = false;
    bool overflowShown = false;

private:
    void enterOpening();
    std::int32_t updateOpening(float dt);
    void enterItemGet();
    std::int32_t updateItemGet(float dt);
    void enterEvents();
    std::int32_t updateEvents(float dt);
    void drawWorld();

    mgfx::IMemoryAllocator* m_heap = nullptr;
    UtilMode<FMStateGimmickTreasure>* m_mode = nullptr;  // owned; default heap
    std::int32_t m_gimmickId;
    std::int32_t m_word;
    std::vector<vantor::ItemInstance> m_items;
    std::vector<TreasureItem> m_entries;
    float m_openTimer = 0.0f;
    bool m_begun = false;
};
