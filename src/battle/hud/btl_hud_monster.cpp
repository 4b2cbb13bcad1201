// The monster status panel.
#include "battle/hud/btl_hud_monster.h"

#include <algorithm>
#include <cmath>

#include "app/framework/safe_area.h"
#include "battle/btl_context.h"
#include "battle/chara/btl_chara.h"
#include "battle/chara/btl_chara_mgr.h"
#include "camera/camera/camera.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/node/ui_node.h"
#include "ui/text/ui_text.h"

namespace monster_panel_detail {

// The panel's corner against the projected point, and the room it needs inside the safe area.
constexpr int kOffsetX = 20;
// Taken off after clamping, as is kOffsetX, so the root can lie outside the safe area by up to
// kOffsetX on the left.
constexpr int kOffsetY = 137;
constexpr int kWidth = 420;
constexpr int kAbove = 240;
constexpr int kBelow = 100;

void setNumber(vantor::UIText* text, std::int32_t value) {
    if (text != nullptr) text->setNumber(value);
}

// Truncated towards zero; a value outside the int range (or not a number) saturates first.
int toInt(float v) {
    // Needs its own test, because clamp lets a NaN through and converting it to int is undefined.
    if (std::isnan(v)) return 0;
    // The bounds fit in an int, so the cast is defined: 3.9 gives 3, -3.9 gives -3 and 5e12 gives
    // 1000000000.
    return static_cast<int>(std::clamp(v, -1.0e9f, 1.0e9f));
}

}  // namespace monster_panel_detail

BtlHudParamMonster::BtlHudParamMonster(vantor::UINode* root, BtlContext* battle)
    : BtlHud(root), battle(battle) {
    // root may be null here, as the manager passes null when the node is missing.
    m_params.bind(root);
    m_conditions.bind(root);
    m_name = btl_hud::findText(root, "name");
    m_level = btl_hud::findText(root, "lv_text");
    m_hp = btl_hud::findText(root, "hp_text");
    m_hpGauge = btl_hud::findAnim(root, "gauge_hp_move");
    m_enter = btl_hud::findAnim(root, "enter");
    m_exit = btl_hud::findAnim(root, "exit");
}

bool BtlHudParamMonster::update(float dt) {
    if (root == nullptr) return false;
    Vector4 screen{0.0f, 0.0f, 0.0f, 0.0f};
    Camera* camera = battle != nullptr ? battle->hudCamera() : nullptr;
    // Without a camera the point stays 0,0 and is then clamped like any other.
    if (camera != nullptr) screen = projectToScreen(*camera, m_anchor);
    // With a safe area of 0 to 1280, a projected x of 1000 is held to 1280 - 420 = 860, and the
    // root lands at 840. The outer max makes the left edge win if the area is narrower than the
    // panel.
    const int x = std::max(vantor::getSafeAreaMinX(),
                           std::min(vantor::getSafeAreaMaxX() - monster_panel_detail::kWidth,
                                    monster_panel_detail::toInt(screen.x)));
    // With a safe area of 0 to 720, y is kept within 240 to 620: a projected 50 becomes 240 and
    // the root lands at 103.
    const int y = std::max(vantor::getSafeAreaMinY() + monster_panel_detail::kAbove,
                           std::min(vantor::getSafeAreaMaxY() - monster_panel_detail::kBelow,
                                    monster_panel_detail::toInt(screen.y)));
    root->position = {static_cast<float>(x - monster_panel_detail::kOffsetX),
                      static_cast<float>(y - monster_panel_detail::kOffsetY), screen.z, screen.w};
    // A monster that left the battle (an escape deletes it) is not read again.
    const BtlCharaMgr* charas = battle != nullptr ? battle->parts().charas : nullptr;
    // Compares the pointer without dereferencing it, so a deleted monster is not touched, and a
    // different object under the same id is rejected too.
    if (m_chara != nullptr && (charas == nullptr || charas->findById(m_charaId) != m_chara))
        m_chara = nullptr;
    if (m_chara == nullptr) return true;
    m_params.refresh(*m_chara);
    m_conditions.refresh(*m_chara);
    m_cycleTimer -= dt;
    if (m_cycleTimer > 0.0f) return true;
    // Restarts the full interval; any overshoot of dt is dropped.
    m_cycleTimer = kCycleSeconds;
    m_params.cycle();
    m_conditions.cycle();
    return true;
}

void BtlHudParamMonster::open() { btl_hud::swapAnim(m_exit, m_enter); }

void BtlHudParamMonster::close() { btl_hud::swapAnim(m_enter, m_exit); }

void BtlHudParamMonster::setChara(BtlChara* chara) {
    // Null or a non-monster hides the panel and leaves the stored monster and texts as they were.
    if (chara == nullptr || chara->getKind() != kBtlCharaMonster) {
        btl_hud::setVisible(root, false);
        return;
    }
    btl_hud::setVisible(root, true);
    if (m_name != nullptr) m_name->setText(chara->name.c_str());
    const std::int32_t hp = chara->getBattleParam(BtlChara::kHp);
    const std::int32_t maxHp = chara->getBattleParam(BtlChara::kMaxHp);
    // The gauge runs on the share of HP lost: 30 of 120 gives 90 / 120 = 0.75, and full HP gives
    // 0. A maximum of 0 also gives 0 and avoids the division.
    btl_hud::setAnimTime(
        m_hpGauge, maxHp > 0 ? static_cast<float>(maxHp - hp) / static_cast<float>(maxHp) : 0.0f);
    monster_panel_detail::setNumber(m_hp, hp);
    monster_panel_detail::setNumber(m_level, chara->getBattleParam(BtlChara::kLevel));
    // Sampled once per call; update projects this stored point instead of asking the monster
    // again.
    m_anchor = chara->getReferencePoint(kAnchorPoint);
    m_chara = chara;
    // Kept beside the pointer so that update can look the monster up without reading it.
    m_charaId = chara->id;
}

void BtlHudParamMonster::setRootVisible(bool on) { btl_hud::setVisible(root, on); }
