// The round banners, the common part and the small parts without behaviour.
#include "battle/hud/btl_hud_small.h"

#include "ui/anim/ui_anim_ctrl.h"

BtlHudRound::BtlHudRound(vantor::UINode* root) : BtlHud(root) {}
bool BtlHudRound::update(float /*dt*/) { return true; }
void BtlHudRound::playRoundStart() {}
void BtlHudRound::playRoundEnd() {}
bool BtlHudRound::isRoundStartPlaying() const { return false; }
bool BtlHudRound::isRoundEndPlaying() const { return false; }
void BtlHudRound::openYesNo() {}
void BtlHudRound::closeYesNo() {}

BtlHudCommon::BtlHudCommon(vantor::UINode* root)
    : BtlHud(root), burstEnter(btl_hud::findAnim(root, "common_burst_enter")) {}
