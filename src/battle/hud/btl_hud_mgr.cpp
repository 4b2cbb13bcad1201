// The battle HUD manager: its layouts, its fourteen parts and their three update passes.
#include "battle/hud/btl_hud_mgr.h"

#include "battle/btl_context.h"
#include "battle/damage/btl_damage_mgr.h"
#include "battle/hud/btl_hud.h"
#include "battle/hud/btl_hud_burst.h"
#include "battle/hud/btl_hud_command.h"
#include "battle/hud/btl_hud_damage.h"
#include "battle/hud/btl_hud_message.h"
#include "battle/hud/btl_hud_monster.h"
#include "battle/hud/btl_hud_party.h"
#include "battle/hud/btl_hud_skill.h"
#include "battle/hud/btl_hud_small.h"
#include "battle/hud/btl_hud_turn.h"
#include "ui/node/ui_node.h"

const char* const BtlHudMgr::kLayoutFiles[kLayouts] = {
    "Saves\\ui\\z64_battle\\uil_z64_battle_main.xml",
    "Saves\\ui\\z64_battle\\uil_z64_battle_timeline.xml",
    "Saves\\ui\\z64_battle\\uil_z64_battle_front.xml",
    "Saves\\ui\\z64_battle\\uil_z64_battle_cutin.xml",
    "Saves\\ui\\z64_battle\\uil_z64_battle_result.xml",
};

namespace {

const char* const kLayoutNames[BtlHudMgr::kLayouts] = {"main", "timeline", "front", "cutin",
                                                       "result"};

}  // namespace

BtlHudMgr::BtlHudMgr(BtlContext* battle) : battle(battle) {}

BtlHudMgr::~BtlHudMgr() { destroy(); }

void BtlHudMgr::create() {
    for (int i = kMain; i <= kFront; ++i) {
        noteHudCall(std::string("load ") + kLayoutNames[i]);
        m_layouts[static_cast<std::size_t>(i)].load(kLayoutFiles[i]);
    }
    createParts();
}

void BtlHudMgr::createParts() {
    for (BtlHud*& part : m_parts) {
        delete part;
        part = nullptr;
    }
    const auto node = [this](int layoutIndex, const char* name) -> vantor::UINode* {
        vantor::UINode* top = m_layouts[static_cast<std::size_t>(layoutIndex)].getRoot();
        return top != nullptr ? top->findNode(name) : nullptr;
    };
    vantor::UIDataBase* main = &m_layouts[kMain];
    m_parts[kTurn] = new BtlHudTurn(node(kTimeline, "timeline"), battle);
    m_parts[kRound] = new BtlHudRound(node(kFront, "round"));
    m_parts[kParty] = new BtlHudParamPartyS(node(kMain, "party"), battle);
    m_parts[kMonster] = new BtlHudParamMonster(node(kMain, "monster"), battle);
    m_parts[kHelp] = new BtlHudHelp(node(kMain, "party"));
    m_parts[kCommand] = new BtlHudCommand(node(kMain, "command"), battle);
    m_parts[kResultPart] = new BtlHudResult(battle);
    m_parts[kCommon] = new BtlHudCommon(node(kMain, "common"));
    m_parts[kDamage] = new BtlHudDamage(node(kMain, "damage"), main, battle);
    m_parts[kSkill] = new BtlHudSkill(node(kMain, "skill"));
    m_parts[kMessage] = new BtlHudMessage(node(kMain, "actname"));
    m_parts[kBurst] = new BtlHudBurst(node(kTimeline, "chainlink"), battle);
    m_parts[kChain] = new BtlHudChain(node(kMain, "chain"));
    m_parts[kCutinPart] = new BtlHudCutin(battle);
    for (int i = 0; i < kParts; ++i)
        noteHudCall("create " + std::to_string(i) +
                    (m_parts[static_cast<std::size_t>(i)]->root != nullptr ? " root" : " none"));
    if (battle != nullptr && battle->parts().damage != nullptr)
        battle->parts().damage->hud = damage();
}

bool BtlHudMgr::update(float dt) {
    for (BtlHud* part : m_parts)
        if (part != nullptr && part->releaseRequested) part->release();
    for (BtlHud* part : m_parts)
        if (part != nullptr) part->update(dt);
    for (vantor::UIDataBase& layout : m_layouts) layout.animate(dt);
    return true;
}

bool BtlHudMgr::draw() {
    for (int i = 0; i < kLayouts; ++i) {
        vantor::UIDataBase& layout = m_layouts[static_cast<std::size_t>(i)];
        if (layout.getRoot() == nullptr) continue;
        if (i == kTimeline)
            layout.renderDepthSorted();
        else
            layout.render(false);
    }
    return true;
}

bool BtlHudMgr::updateTransforms() {
    for (vantor::UIDataBase& layout : m_layouts) layout.updateTransforms();
    return true;
}

void BtlHudMgr::showAll(float seconds) {
    for (int i = 0; i < kParts; ++i)
        if (i != kCommand && m_parts[static_cast<std::size_t>(i)] != nullptr)
            m_parts[static_cast<std::size_t>(i)]->show(seconds);
}

void BtlHudMgr::hideAll(float seconds) {
    for (BtlHud* part : m_parts)
        if (part != nullptr) part->hide(seconds);
}

void BtlHudMgr::releaseForResult() {
    for (int i = 0; i < kParts; ++i)
        if (i != kResultPart && m_parts[static_cast<std::size_t>(i)] != nullptr)
            m_parts[static_cast<std::size_t>(i)]->release();
    for (int i = kFront; i >= kMain; --i) {
        noteHudCall(std::string("unload ") + kLayoutNames[i]);
        m_layouts[static_cast<std::size_t>(i)].unload();
    }
}

void BtlHudMgr::destroy() {
    for (BtlHud*& part : m_parts) {
        delete part;
        part = nullptr;
    }
    for (vantor::UIDataBase& layout : m_layouts) layout.unload();
}

BtlHud* BtlHudMgr::part(int index) const {
    return index >= 0 && index < kParts ? m_parts[static_cast<std::size_t>(index)] : nullptr;
}

// The parts are made in createParts with these kinds at these indices.
BtlHudTurn* BtlHudMgr::turn() const { return static_cast<BtlHudTurn*>(m_parts[kTurn]); }
BtlHudRound* BtlHudMgr::round() const { return static_cast<BtlHudRound*>(m_parts[kRound]); }
BtlHudParamPartyS* BtlHudMgr::party() const {
    return static_cast<BtlHudParamPartyS*>(m_parts[kParty]);
}
BtlHudParamMonster* BtlHudMgr::monster() const {
    return static_cast<BtlHudParamMonster*>(m_parts[kMonster]);
}
BtlHudHelp* BtlHudMgr::help() const { return static_cast<BtlHudHelp*>(m_parts[kHelp]); }
BtlHudCommand* BtlHudMgr::command() const {
    return static_cast<BtlHudCommand*>(m_parts[kCommand]);
}
BtlHudResult* BtlHudMgr::result() const {
    return static_cast<BtlHudResult*>(m_parts[kResultPart]);
}
BtlHudCommon* BtlHudMgr::common() const { return static_cast<BtlHudCommon*>(m_parts[kCommon]); }
BtlHudDamage* BtlHudMgr::damage() const { return static_cast<BtlHudDamage*>(m_parts[kDamage]); }
BtlHudSkill* BtlHudMgr::skill() const { return static_cast<BtlHudSkill*>(m_parts[kSkill]); }
BtlHudMessage* BtlHudMgr::message() const {
    return static_cast<BtlHudMessage*>(m_parts[kMessage]);
}
BtlHudBurst* BtlHudMgr::burst() const { return static_cast<BtlHudBurst*>(m_parts[kBurst]); }
BtlHudChain* BtlHudMgr::chain() const { return static_cast<BtlHudChain*>(m_parts[kChain]); }
BtlHudCutin* BtlHudMgr::cutin() const { return static_cast<BtlHudCutin*>(m_parts[kCutinPart]); }
