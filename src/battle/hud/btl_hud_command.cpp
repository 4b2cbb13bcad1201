// The command menu.
#include "battle/hud/btl_hud_command.h"

BtlHudCommand::BtlHudCommand(vantor::UINode* root, BtlContext* battle)
    : BtlHud(root), battle(battle) {}
void BtlHudCommand::close() {
    m_slotCommand = {-1, -1, -1, -1, -1};
    m_cursor = -1;
}
void BtlHudCommand::show(float) {}
void BtlHudCommand::hide(float) {}
std::int32_t BtlHudCommand::setupFor(BtlChara&) {
    m_slotCommand = {0, -1, -1, -1, -1};
    select(0);
    return 1;
}
void BtlHudCommand::select(std::int32_t slot) { m_cursor = slot; }
bool BtlHudCommand::isEnabled(std::int32_t slot) const { return slotCommand(slot) != -1; }
void BtlHudCommand::setStance(std::int32_t) {}
std::int32_t BtlHudCommand::currentCommand() const { return slotCommand(m_cursor); }
std::int32_t BtlHudCommand::slotCommand(std::int32_t slot) const {
    return slot >= 0 && slot < kSlots ? m_slotCommand[static_cast<std::size_t>(slot)] : -1;
}
