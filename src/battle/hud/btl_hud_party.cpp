// The party status panels.
#include "battle/hud/btl_hud_party.h"

#include <cstdio>

#include "battle/btl_context.h"
#include "battle/chara/btl_chara.h"
#include "battle/chara/btl_chara_mgr.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/image/ui_image.h"
#include "ui/node/ui_node.h"
#include "ui/text/ui_text.h"

namespace party_panel_detail {

// m_phase starts at 2, rises by one per update and stops here. The cycle timer runs in this phase
// alone, so the fourth update is the first to count it down.
constexpr std::int32_t kLastPhase = 5;
constexpr vantor::UIColor kWhite{255, 255, 255, 255};
constexpr vantor::UIColor kOrange{255, 128, 0, 255};
constexpr vantor::UIColor kRed{255, 0, 0, 255};

// The lost share of a maximum; nothing lost without a maximum.
float lostFraction(std::int32_t value, std::int32_t max) {
    // 30 of 120 gives 90 / 120 = 0.75, the time set on a gauge's animation: 0 is full and 1 is
    // empty.
    return max > 0 ? static_cast<float>(max - value) / static_cast<float>(max) : 0.0f;
}

// Does nothing without a text, so a panel whose layout lacks one still works.
void setNumber(vantor::UIText* text, std::int32_t value) {
    if (text != nullptr) text->setNumber(value);
}

void setColour(vantor::UINode* node, const vantor::UIColor& colour) {
    if (node != nullptr) node->color = colour;
}

void setImage(vantor::UIImage* image, std::int32_t number) {
    if (image != nullptr) image->setImageNo(number, false);
}

}  // namespace party_panel_detail

// Looks up each panel's nodes once and keeps the pointers, so the layout has to outlive this
// object. Nothing is drawn yet; m_phase leaves the filling to the first update.
BtlHudParamPartyS::BtlHudParamPartyS(vantor::UINode* root, BtlContext* battle)
    : BtlHud(root), battle(battle) {
    for (int p = 0; p < kPanels; ++p) {
        Panel& panel = m_panels[static_cast<std::size_t>(p)];
        char name[32];
        std::snprintf(name, sizeof name, "party_status_%02d", p);
        panel.node = btl_hud::findNode(root, name);
        vantor::UINode* n = panel.node;
        panel.hpText = btl_hud::findText(n, "hp_text");
        panel.mpText = btl_hud::findText(n, "mp_text");
        panel.hpGauge = btl_hud::findAnim(n, "gauge_hp_move");
        panel.mpGauge = btl_hud::findAnim(n, "gauge_mp_move");
        panel.faceNormal = btl_hud::findImage(n, "face_normal");
        panel.faceDead = btl_hud::findImage(n, "face_dead");
        panel.hpGroup = btl_hud::findNode(n, "hp");
        panel.mpGroup = btl_hud::findNode(n, "mp");
        panel.supportMark = btl_hud::findImage(n, "support");
        panel.params.bind(n);
        panel.conditions.bind(n);
    }
}

BtlHudParamPartyS::~BtlHudParamPartyS() { btl_hud::setVisible(root, false); }

bool BtlHudParamPartyS::update(float dt) {
    if (root == nullptr) return false;
    // Phase 2 lasts for one update, so later members join through an outside call of refreshAll.
    if (m_phase == 2) refreshAll();
    const BtlCharaMgr* charas = battle != nullptr ? battle->parts().charas : nullptr;
    for (int p = 0; p < kPanels; ++p) {
        Panel& panel = m_panels[static_cast<std::size_t>(p)];
        // The kept id is looked up and the result compared by address, so a deleted character is
        // found out without reading through the old pointer.
        if (panel.chara == nullptr) continue;
        // A member deleted by the battle is not read again.
        if (charas == nullptr || charas->findById(panel.charaId) != panel.chara) {
            panel.chara = nullptr;
            continue;
        }
        // On the first update refreshAll has already drawn the panel; the numbers match its cache
        // and are not written again.
        refreshPanel(p, *panel.chara);
    }
    if (m_phase == party_panel_detail::kLastPhase) {
        m_cycleTimer -= dt;
        // Zero does not count as run out: 2.0 less 1.0 twice stays, and a further 0.5 cycles. The
        // timer restarts at the full 2.0, so the overshoot is dropped and a long frame cycles
        // once.
        if (m_cycleTimer < 0.0f) {
            m_cycleTimer = kCycleSeconds;
            for (Panel& panel : m_panels) {
                if (panel.chara == nullptr) continue;
                panel.params.cycle();
                panel.conditions.cycle();
            }
        }
    }
    if (m_phase < party_panel_detail::kLastPhase) ++m_phase;
    return true;
}

void BtlHudParamPartyS::open() { show(0.5f); }

void BtlHudParamPartyS::close() {
    releaseRequested = false;
    hide(0.5f);
}

// The time is ignored; the root appears at once.
void BtlHudParamPartyS::show(float) { btl_hud::setVisible(root, true); }

void BtlHudParamPartyS::hide(float) { btl_hud::setVisible(root, false); }

void BtlHudParamPartyS::refreshAll() {
    for (Panel& panel : m_panels) {
        panel.chara = nullptr;
        // -1 makes the next refreshPanel see a change and redraw numbers, colours and faces.
        // panel.support is left alone, so an unchanged mark is not redrawn.
        panel.maxHp = panel.hp = panel.mp = -1;
        panel.params.reset();
        panel.conditions.reset();
    }
    const BtlCharaMgr* charas = battle != nullptr ? battle->parts().charas : nullptr;
    if (charas != nullptr) {
        for (std::size_t i = 0; i < charas->count(); ++i) {
            BtlChara* chara = charas->at(i);
            if (chara == nullptr || chara->getKind() != kBtlCharaParty) continue;
            // slotNo indexes m_panels, so it is checked first. If two members share a slot, the
            // later one in the manager's list takes the panel.
            if (chara->slotNo < 0 || chara->slotNo >= kPanels) continue;
            Panel& panel = m_panels[static_cast<std::size_t>(chara->slotNo)];
            panel.chara = chara;
            panel.charaId = chara->id;
        }
    }
    for (int p = 0; p < kPanels; ++p) {
        Panel& panel = m_panels[static_cast<std::size_t>(p)];
        BtlChara* chara = panel.chara;
        if (chara == nullptr) {
            btl_hud::setVisible(panel.node, false);
            continue;
        }
        panel.params.reset();
        panel.conditions.reset();
        panel.params.hideIcons();
        panel.conditions.hideIcons();
        btl_hud::setVisible(panel.node, true);
        // kindId picks the picture of both faces; refreshPanel decides which one is seen.
        party_panel_detail::setImage(panel.faceNormal, chara->kindId);
        party_panel_detail::setImage(panel.faceDead, chara->kindId);
        writeNumbers(panel, chara->getBattleParam(BtlChara::kHp),
                     chara->getBattleParam(BtlChara::kMaxHp), chara->getBattleParam(BtlChara::kMp),
                     chara->getBattleParam(BtlChara::kMaxMp));
        refreshPanel(p, *chara);
    }
}

BtlChara* BtlHudParamPartyS::panelChara(int panel) const {
    return panel >= 0 && panel < kPanels ? m_panels[static_cast<std::size_t>(panel)].chara
                                         : nullptr;
}

// Takes 0..3 without a check, unlike panelChara, which answers null outside that range.
const BtlHudStatusIndicator& BtlHudParamPartyS::paramIndicator(int panel) const {
    return m_panels[static_cast<std::size_t>(panel)].params;
}

const BtlHudStatusIndicator& BtlHudParamPartyS::conditionIndicator(int panel) const {
    return m_panels[static_cast<std::size_t>(panel)].conditions;
}

// Leaves the cached values alone; refreshPanel compares and stores them.
void BtlHudParamPartyS::writeNumbers(Panel& panel, std::int32_t hp, std::int32_t maxHp,
                                     std::int32_t mp, std::int32_t maxMp) {
    party_panel_detail::setNumber(panel.hpText, hp);
    party_panel_detail::setNumber(panel.mpText, mp);
    btl_hud::setAnimTime(panel.hpGauge, party_panel_detail::lostFraction(hp, maxHp));
    btl_hud::setAnimTime(panel.mpGauge, party_panel_detail::lostFraction(mp, maxMp));
}

void BtlHudParamPartyS::refreshPanel(int p, BtlChara& chara) {
    Panel& panel = m_panels[static_cast<std::size_t>(p)];
    const std::int32_t maxHp = chara.getBattleParam(BtlChara::kMaxHp);
    const std::int32_t maxMp = chara.getBattleParam(BtlChara::kMaxMp);
    const std::int32_t hp = chara.getBattleParam(BtlChara::kHp);
    const std::int32_t mp = chara.getBattleParam(BtlChara::kMp);
    // The maximum MP alone redraws nothing.
    if (maxHp != panel.maxHp || hp != panel.hp || mp != panel.mp) {
        panel.maxHp = maxHp;
        panel.hp = hp;
        panel.mp = mp;
        writeNumbers(panel, hp, maxHp, mp, maxMp);
        // Red stands when HP is 0 or less; the pinch flag is asked only for a living member.
        vantor::UIColor colour = party_panel_detail::kRed;
        if (hp > 0) {
            colour = chara.getStateFlag(kBtlFlagPinch) ? party_panel_detail::kOrange
                                                       : party_panel_detail::kWhite;
            btl_hud::setVisible(panel.faceNormal, true);
            btl_hud::setVisible(panel.faceDead, false);
        } else {
            btl_hud::setVisible(panel.faceNormal, false);
            btl_hud::setVisible(panel.faceDead, true);
        }
        party_panel_detail::setColour(panel.hpGroup, colour);
        party_panel_detail::setColour(panel.mpGroup, colour);
    }
    // Outside the comparison above, since a condition or parameter can change while HP and MP stay
    // the same.
    panel.params.refresh(chara);
    panel.conditions.refresh(chara);
    const std::int32_t support = chara.supportMark();
    // The cache starts at -1, so a member without a mark leaves the image as the layout had it.
    // Any negative value hides it; 0 and up is the picture number.
    if (support != panel.support) {
        panel.support = support;
        if (support < 0) {
            btl_hud::setVisible(panel.supportMark, false);
        } else {
            btl_hud::setVisible(panel.supportMark, true);
            party_panel_detail::setImage(panel.supportMark, support);
        }
    }
}
