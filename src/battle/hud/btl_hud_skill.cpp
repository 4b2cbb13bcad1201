// The skill menu.
#include "battle/hud/btl_hud_skill.h"

BtlHudSkill::BtlHudSkill(vantor::UINode* root) : BtlHud(root) {}
void BtlHudSkill::open() {}
void BtlHudSkill::close() {}
std::int32_t BtlHudSkill::setupFor(BtlChara& chara) {
    m_chara = &chara;
    m_slots.clear();
    return 0;
}
std::int32_t BtlHudSkill::slotAt(std::int32_t line) const {
    return line >= 0 && static_cast<std::size_t>(line) < m_slots.size()
               ? m_slots[static_cast<std::size_t>(line)]
               : -1;
}
std::int32_t BtlHudSkill::waitOf(std::int32_t) const { return 0; }
void BtlHudSkill::showDescription(std::int32_t) {}
void BtlHudSkill::setMenuActive(bool) {}
