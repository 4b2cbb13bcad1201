// The get-item state (type 42): hands a list of items found on the field to the player.
//
// Step 0 stores the items one by one in the basket (on maps of area kinds 19 to 21 in the
// workshop container, and in the basket when the container refuses). A refused item stops the
// pass: step 1 stops voice slot 1, puts the player at rest and shows system message 565 ("no
// room"); step 2 lists the items not stored, marked "new", with the basket's stacks (important
// items left out) and lets the player mark as many to leave behind as there are new items.
// Deciding deletes the marked basket stacks and puts the unmarked new items into the basket;
// cancelling drops every item not stored and logs none. Step 3 hands every item of the
// caller's obtained vector to the item-get log; step 4 finishes.
//
// The request stores the items and the three out-parameters after begin: obtained receives a
// copy of every item kept, anyObtained is set when an item goes to the player, overflowShown
// when the choice opens (each may be null). The choice stages the new items in the ghost box,
// which it clears first and leaves filled. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "data/items/item_instance.h"
#include "field/state/fm_state_core.h"

namespace mgfx {
class IMemoryAllocator;
}
template <class T>
class UtilMode;
class ItemInfo;
class ItemSelect;
class TalkMessage;

class FMStateGetItem : public FMIState {
public:
    enum Step : std::int32_t {
        kStepStore = 0,
        kStepFull = 1,
        kStepChoose = 2,
        kStepLog = 3,
        kStepEnd = 4
    };

    static constexpr std::int32_t kFullMessage = 565;
    static constexpr std::int32_t kVoiceSlot = 1;
    static constexpr std::int32_t kRestMotion = 47;
    static constexpr float kRestBlend = 0.5f;
    static constexpr std::int32_t kListX = 50;
    static constexpr std::int32_t kListY = 200;
    static constexpr std::int32_t kInfoX = 480;
    static constexpr std::int32_t kInfoY = 70;
    static constexpr std::int32_t kListKind = 4;
    static constexpr std::int32_t kMarkMode = 1;
    // Important items: never listed, so never left behind.
    static constexpr std::int32_t kImportantCategory = 29;
    static constexpr std::int32_t kGhostBoxKind = 7;
    static constexpr std::int32_t kBasketBoxKind = 0;

    FMStateGetItem();
    ~FMStateGetItem() override;
    FMStateGetItem(const FMStateGetItem&) = delete;
    FMStateGetItem& operator=(const FMStateGetItem&) = delete;

    // Empties items, places the list and the detail window, step 0; type 42.
    void begin() override;
    bool update(float dt) override;
    bool draw() override;

    // Stored by the request after begin.
    std::vector<vantor::ItemInstance> items;
    std::vector<vantor::ItemInstance>* obtained = nullptr;
    bool* anyObtained = nullptr;
    bool* overflowShown = nullptr;

    // Items placed by step 0.
    std::int32_t stored() const { return m_stored; }
    // The step last run; -1 before the first update.
    std::int32_t step() const;
    ItemSelect* select() const { return m_select; }
    ItemInfo* info() const { return m_info; }
    TalkMessage* talk() const { return m_talk; }

private:
    std::int32_t updateStore(float dt);
    void enterFull();
    std::int32_t updateFull(float dt);
    void enterChoose();
    std::int32_t updateChoose(float dt);
    void enterLog();
    std::int32_t updateLog(float dt);
    std::int32_t updateEnd(float dt);
    void drawAll();

    // Keeps a copy of an item that went to the player.
    void keep(const vantor::ItemInstance& item);
    // The decided choice: marked basket stacks out, unmarked new items in.
    void settleChoice();

    mgfx::IMemoryAllocator* m_heap = nullptr;
    UtilMode<FMStateGetItem>* m_mode = nullptr;  // owned; default heap, object tag
    ItemSelect* m_select = nullptr;              // owned
    ItemInfo* m_info = nullptr;                  // owned
    TalkMessage* m_talk = nullptr;               // owned
    std::int32_t m_stored = 0;
};

// Provisional, for the gimmick states that do not push the get-item state yet: every item, in
// order, once into the basket, each stored one appended to obtained. The state core's
// droppedItems (when a core exists) is emptied first and then holds the items that did not fit.
// True when at least one item was stored.
bool fmGetItemStep(const std::vector<vantor::ItemInstance>& items,
                   std::vector<vantor::ItemInstance>& obtained);
