// The status indicator of the party and monster panels: one icon for the parameter changes or
// for the conditions of a character, cycling through them when several are active, with an
// out animation on the outgoing icon and an in animation on the new one.
//
// Parameter slots 0, 2, 4 and 8 follow the changes of attack, defence, speed and parameter 0
// (icon image = slot, plus 1 when decreased); condition slots 0..8 the status kinds 17..24 and 1
// (icon image = slot). The other parameter slots are never active. Game thread only.
#pragma once

#include <array>
#include <cstdint>

#include "battle/hud/btl_hud.h"

class BtlChara;

class BtlHudStatusIndicator {
public:
    static constexpr int kMaxSlots = 10;
    static constexpr int kParamSlots = 10;
    static constexpr int kConditionSlots = 9;
    struct Slot {
        bool active = false;
        bool increased = false;
        std::int32_t image = -1;
    };

    // Parameter changes (10 slots) or conditions (9 slots).
    explicit BtlHudStatusIndicator(bool parameters);
    // Every slot inactive with image -1, nothing shown.
    void reset();
    // Finds the "prev" and "now" nodes, their "icon" images and the out and in animations under
    // `panel` (names "param_change_*" or "condition_*").
    void bind(vantor::UINode* panel);
    // The slots from the character, and the shown icon when it changed.
    void refresh(const BtlChara& chara);
    // With more than one active slot: the next active one, with the out and in animations.
    void cycle();
    // Hides both icon nodes.
    void hideIcons();

    int slotCount() const { return parameters ? kParamSlots : kConditionSlots; }
    // The icon image of a slot; -1 outside the slots.
    std::int32_t iconImage(std::int32_t slot) const;

    bool parameters;
    std::array<Slot, kMaxSlots> slots{};
    std::int32_t activeCount = 0;
    std::int32_t shown = -1;
    vantor::UINode* prev = nullptr;
    vantor::UINode* now = nullptr;
    vantor::UIImage* prevIcon = nullptr;
    vantor::UIImage* nowIcon = nullptr;
    vantor::UIAnimCtrl* outAnim = nullptr;
    vantor::UIAnimCtrl* inAnim = nullptr;
};
