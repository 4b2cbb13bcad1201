// The status indicator's slots, refresh and cycling.
#include "battle/hud/btl_hud_status.h"

#include "battle/chara/btl_chara.h"
#include "ui/image/ui_image.h"
#include "ui/node/ui_node.h"

namespace status_indicator_detail {

// The battle parameter each parameter slot follows; -1 for the slots nothing fills.
constexpr std::int32_t kSlotParams[BtlHudStatusIndicator::kParamSlots] = {
    BtlChara::kAttack, -1, BtlChara::kDefence, -1, BtlChara::kSpeed, -1, -1, -1,
    BtlChara::kLevel,  -1};
// The status kind of each condition slot.
constexpr std::int32_t kSlotConditions[BtlHudStatusIndicator::kConditionSlots] = {
    17, 18, 19, 20, 21, 22, 23, 24, 1};

void setIcon(vantor::UIImage* icon, std::int32_t image) {
    // The icons are null until bind has run, so a refresh before that only updates the slot data.
    if (icon != nullptr) icon->setImageNo(image, false);
}

}  // namespace status_indicator_detail

BtlHudStatusIndicator::BtlHudStatusIndicator(bool parameters) : parameters(parameters) { reset(); }

void BtlHudStatusIndicator::reset() {
    // Clears the slot data only. The bound nodes and their visibility stay, and with shown at -1
    // the next refresh draws from scratch.
    slots = {};
    activeCount = 0;
    shown = -1;
}

void BtlHudStatusIndicator::bind(vantor::UINode* panel) {
    const char* prevName = parameters ? "param_change_prev" : "condition_prev";
    const char* nowName = parameters ? "param_change_now" : "condition_now";
    prev = btl_hud::findNode(panel, prevName);
    now = btl_hud::findNode(panel, nowName);
    prevIcon = btl_hud::findImage(prev, "icon");
    nowIcon = btl_hud::findImage(now, "icon");
    outAnim = btl_hud::findAnim(prev, parameters ? "param_change_out" : "condition_out");
    inAnim = btl_hud::findAnim(now, parameters ? "param_change_in" : "condition_in");
}

std::int32_t BtlHudStatusIndicator::iconImage(std::int32_t slot) const {
    if (slot < 0 || slot >= slotCount()) return -1;
    const Slot& s = slots[static_cast<std::size_t>(slot)];
    // Parameter images come in pairs: slot 4 gives 4 when raised and 5 when lowered. Conditions
    // never set increased, so without the parameters test each of their images would be one too
    // high.
    return parameters && !s.increased ? s.image + 1 : s.image;
}

void BtlHudStatusIndicator::refresh(const BtlChara& chara) {
    activeCount = 0;
    std::int32_t firstActive = -1;
    bool flipped = false;
    for (std::int32_t i = 0; i < slotCount(); ++i) {
        Slot& slot = slots[static_cast<std::size_t>(i)];
        bool active = false;
        bool increased = false;
        if (parameters) {
            const std::int32_t param = status_indicator_detail::kSlotParams[i];
            // The -1 entries must not reach getParamModifier; they count as no change.
            const std::int32_t change = param >= 0 ? chara.getParamModifier(param) : 0;
            active = change != 0;
            increased = change > 0;
        } else {
            active = chara.hasStatusKind(status_indicator_detail::kSlotConditions[i]);
        }
        if (active) {
            // The old direction has to be compared here, before the slot is overwritten below. The
            // first active slot is enough, since flipped matters only when it is the sole one.
            if (firstActive < 0) {
                firstActive = i;
                flipped = parameters && slot.increased != increased;
            }
            ++activeCount;
            slot = {true, increased, i};
        } else {
            // slot.active still holds the previous refresh's state here, so this catches the shown
            // slot ending and forces a redraw.
            if (slot.active && shown == i) shown = -1;
            slot.active = false;
        }
    }
    // A single change that turned round is drawn again at once.
    if (parameters && activeCount == 1 && shown == firstActive && flipped) shown = -1;
    // The shown slot is still active, so its icon stays, even if its direction changed beside
    // other changes.
    if (shown >= 0) return;
    btl_hud::setVisible(prev, false);
    if (activeCount < 1) {
        btl_hud::setVisible(now, false);
        return;
    }
    shown = firstActive;
    btl_hud::setVisible(now, true);
    status_indicator_detail::setIcon(nowIcon, iconImage(shown));
}

void BtlHudStatusIndicator::cycle() {
    if (activeCount <= 1) return;
    btl_hud::setVisible(prev, true);
    // The image is worked out anew from the slot, so it can differ from what nowIcon last showed.
    if (shown >= 0) status_indicator_detail::setIcon(prevIcon, iconImage(shown));
    btl_hud::play(outAnim);
    const std::int32_t count = slotCount();
    // With nothing shown, starting from the last slot makes the first step land on slot 0.
    const std::int32_t from = shown < 0 ? count - 1 : shown;
    for (std::int32_t step = 1; step <= count; ++step) {
        // Wraps round: with 9 slots and slot 8 shown, step 1 gives (8 + 1) % 9 = 0.
        const std::int32_t i = (from + step) % count;
        if (slots[static_cast<std::size_t>(i)].active) {
            shown = i;
            break;
        }
    }
    status_indicator_detail::setIcon(nowIcon, iconImage(shown));
    if (!parameters) btl_hud::setVisible(now, true);
    btl_hud::play(inAnim);
}

// shown is kept, so a later refresh leaves both nodes hidden while that slot stays active; reset
// makes it draw again.
void BtlHudStatusIndicator::hideIcons() {
    btl_hud::setVisible(prev, false);
    btl_hud::setVisible(now, false);
}
