// The status indicator's slots, refresh and cycling.
#include "battle/hud/btl_hud_status.h"

BtlHudStatusIndicator::BtlHudStatusIndicator(bool parameters) : parameters(parameters) {}
void BtlHudStatusIndicator::reset() {
    slots = {};
    activeCount = 0;
    shown = -1;
}
void BtlHudStatusIndicator::bind(vantor::UINode*) {}
void BtlHudStatusIndicator::refresh(const BtlChara&) {}
void BtlHudStatusIndicator::cycle() {}
void BtlHudStatusIndicator::hideIcons() {}
