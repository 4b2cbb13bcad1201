// The monster status panel.
#include "battle/hud/btl_hud_monster.h"

BtlHudParamMonster::BtlHudParamMonster(vantor::UINode* root, BtlContext* battle)
    : BtlHud(root), battle(battle) {}
bool BtlHudParamMonster::update(float) { return root != nullptr; }
void BtlHudParamMonster::open() {}
void BtlHudParamMonster::close() {}
void BtlHudParamMonster::setChara(BtlChara* chara) { m_chara = chara; }
void BtlHudParamMonster::setRootVisible(bool on) { btl_hud::setVisible(root, on); }
