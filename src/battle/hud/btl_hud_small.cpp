// The round banners, the common part and the small parts without behaviour.
#include "battle/hud/btl_hud_small.h"

#include "sound/calls/sound_calls.h"
#include "ui/anim/ui_anim_ctrl.h"

namespace {

constexpr std::int32_t kRoundStartSound = 83;
constexpr std::int32_t kRoundEndSound = 84;

}  // namespace

BtlHudRound::BtlHudRound(vantor::UINode* root)
    : BtlHud(root),
      m_roundStart(btl_hud::findAnim(root, "RoundStart/enter")),
      m_roundEnd(btl_hud::findAnim(root, "RoundEnd/enter")),
      m_yesNoEnter(btl_hud::findAnim(root, "YesNo/enter")),
      m_yesNoExit(btl_hud::findAnim(root, "YesNo/exit")) {}

// The kept controllers are used only while the root exists: once released, their layout may be
// gone. The sounds play either way.
vantor::UIAnimCtrl* BtlHudRound::live(vantor::UIAnimCtrl* anim) const {
    return root != nullptr ? anim : nullptr;
}

void BtlHudRound::playRoundStart() {
    playSe(kRoundStartSound);
    btl_hud::play(live(m_roundStart));
}

void BtlHudRound::playRoundEnd() {
    playSe(kRoundEndSound);
    btl_hud::play(live(m_roundEnd));
}

bool BtlHudRound::isRoundStartPlaying() const {
    const vantor::UIAnimCtrl* anim = live(m_roundStart);
    return anim != nullptr && anim->playing;
}

bool BtlHudRound::isRoundEndPlaying() const {
    const vantor::UIAnimCtrl* anim = live(m_roundEnd);
    return anim != nullptr && anim->playing;
}

void BtlHudRound::openYesNo() { btl_hud::play(live(m_yesNoEnter)); }
void BtlHudRound::closeYesNo() { btl_hud::play(live(m_yesNoExit)); }

BtlHudCommon::BtlHudCommon(vantor::UINode* root)
    : BtlHud(root), burstEnter(btl_hud::findAnim(root, "common_burst_enter")) {}
