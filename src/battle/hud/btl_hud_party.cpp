// The party status panels.
#include "battle/hud/btl_hud_party.h"

struct BtlHudParamPartyS::Panel {};

BtlHudParamPartyS::BtlHudParamPartyS(vantor::UINode* root, BtlContext* battle)
    : BtlHud(root), battle(battle) {}
BtlHudParamPartyS::~BtlHudParamPartyS() = default;
bool BtlHudParamPartyS::update(float) { return root != nullptr; }
void BtlHudParamPartyS::open() { show(0.5f); }
void BtlHudParamPartyS::close() {
    releaseRequested = false;
    hide(0.5f);
}
void BtlHudParamPartyS::show(float) { btl_hud::setVisible(root, true); }
void BtlHudParamPartyS::hide(float) { btl_hud::setVisible(root, false); }
void BtlHudParamPartyS::refreshAll() {}
BtlChara* BtlHudParamPartyS::panelChara(int) const { return nullptr; }
void BtlHudParamPartyS::refreshPanel(int, BtlChara&) {}
