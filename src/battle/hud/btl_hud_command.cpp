// The command menu: which slots the acting character may choose, how each icon looks, the name
// under the cursor and the stance marks.
#include "battle/hud/btl_hud_command.h"

#include "battle/btl_globals.h"
#include "battle/chara/btl_chara.h"
#include "save/state/event_state.h"
#include "ui/image/ui_image.h"
#include "ui/node/ui_node.h"
#include "ui/text/ui_text.h"

namespace {

// Turns a character's state and the battle's restriction words into five slots, each holding a
// command id or -1. setupFor makes a fixed run of offers, and each one claims its slot, greys its
// icon or does nothing, so the result depends on their order. The cursor is kept apart from the
// slots: select moves it without asking whether the slot is enabled, and currentCommand joins the
// two by reading the slot under it. close resets both.
constexpr const char* kIconNodes[BtlHudCommand::kSlots] = {
    "cmd_icon_atk", "cmd_icon_item", "cmd_icon_def", "cmd_icon_skill", "cmd_icon_esc"};
constexpr const char* kSlotNames[BtlHudCommand::kSlots] = {"Attack", "Item", "Defend", "Skill",
                                                           "Run"};

// Unselect-icon pictures.
constexpr std::int32_t kLookEnabled = 0;
constexpr std::int32_t kLookDisabled = 2;

// Battle words of the command restrictions.
constexpr int kWordOnlyCommand = 0;
constexpr int kWordExcludedCommand = 2;
constexpr int kWordBattleKind = 5;
constexpr int kNoRunBattleKind = 4;

// Defending is taught by this story event.
constexpr std::int32_t kDefendEvent = 16;
// Characters numbered 0..8 are party members, who carry items.
constexpr std::int32_t kPartyNumbers = 9;
constexpr std::int32_t kSealStatus = 24;

// A negative first word lifts the "only" rule; otherwise just that id passes. The exclusion is
// tested as well, so with both words at 4 no id passes.
bool permitted(std::int32_t id) {
    const std::int32_t only = battleScriptVars[kWordOnlyCommand];
    return (only < 0 || only == id) && battleScriptVars[kWordExcludedCommand] != id;
}

}  // namespace

BtlHudCommand::BtlHudCommand(vantor::UINode* root, BtlContext* battle)
    : BtlHud(root), battle(battle) {
    m_enter = btl_hud::findAnim(root, "enter");
    m_exit = btl_hud::findAnim(root, "exit");
    for (int s = 0; s < kSlots; ++s) {
        vantor::UINode* icon = btl_hud::findNode(root, kIconNodes[s]);
        // The two picture names repeat under each icon, so the search has to start from the slot's
        // own icon node and not from the root.
        m_unselect[static_cast<std::size_t>(s)] = btl_hud::findImage(icon, "cmd_icon_unselect");
        m_select[static_cast<std::size_t>(s)] = btl_hud::findImage(icon, "cmd_icon_select");
    }
    m_name = btl_hud::findText(root, "cmd_name_text");
    m_stanceAttack = btl_hud::findNode(root, "stance_attack_1");
    m_stanceDefence = btl_hud::findNode(root, "stance_defence_1");
}

void BtlHudCommand::close() {
    m_slotCommand = {-1, -1, -1, -1, -1};
    // select stores whatever slot it is given, so the cursor can lie outside the array and must be
    // tested before it is used as an index.
    if (m_cursor >= 0 && m_cursor < kSlots)
        btl_hud::setVisible(m_select[static_cast<std::size_t>(m_cursor)], false);
    m_cursor = -1;
}

void BtlHudCommand::show(float) { btl_hud::swapAnim(m_exit, m_enter); }

void BtlHudCommand::hide(float) { btl_hud::swapAnim(m_enter, m_exit); }

void BtlHudCommand::setLook(std::int32_t slot, bool enabled) {
    if (vantor::UIImage* icon = m_unselect[static_cast<std::size_t>(slot)])
        icon->setImageNo(enabled ? kLookEnabled : kLookDisabled, false);
}

bool BtlHudCommand::offer(std::int32_t slot, std::int32_t id, bool ok) {
    // The first id to claim a slot keeps it, so a later grey offer cannot dim an enabled icon. An
    // id that is not permitted leaves the icon alone too, and it goes on showing its earlier
    // picture.
    if (m_slotCommand[static_cast<std::size_t>(slot)] != -1 || !permitted(id)) return false;
    if (ok) m_slotCommand[static_cast<std::size_t>(slot)] = id;
    setLook(slot, ok);
    return true;
}

std::int32_t BtlHudCommand::setupFor(BtlChara& chara) {
    m_slotCommand = {-1, -1, -1, -1, -1};
    // Ids that never take a slot only grey it.
    const auto grey = [this](std::int32_t slot, std::int32_t id) { offer(slot, id, false); };
    if (chara.getStateFlag(kBtlFlagAlive)) {
        const bool blocked = chara.hasStatusKind(kSealStatus);
        offer(0, 0, true);
        const bool itemOk = chara.charaNo() >= 0 && chara.charaNo() < kPartyNumbers && !blocked;
        offer(1, 1, itemOk);
        // These matter when id 1 did not claim the slot. With the only-word at 2, the offer of 1
        // is refused before it reaches the icon, and this call is what greys it.
        grey(1, 2);
        grey(1, 3);
        // Only the party kind needs a usable skill; other kinds pass with a count of 0. The seal
        // status blocks both.
        const bool skillOk =
            (chara.getKind() != kBtlCharaParty || chara.countUsableSkills() > 0) && !blocked;
        offer(3, 4, skillOk);
        grey(0, 5);
        offer(2, 6, isEventExecuted(kDefendEvent));
        grey(0, 7);
        const bool runOk = battleScriptVars[kBattleWordScripted] == 0 &&
                           battleScriptVars[kWordBattleKind] != kNoRunBattleKind;
        offer(4, 8, runOk);
    } else {
        grey(0, 0);
        grey(1, 1);
        grey(1, 2);
        grey(1, 3);
        grey(3, 4);
        grey(0, 5);
        // Replaces the grey look set just above, and the later grey(0, 7) then finds the slot
        // taken. Slot 2 gets no offer in this branch, so its icon keeps its earlier look.
        offer(0, 9, true);
        grey(0, 7);
        grey(4, 8);
    }
    btl_hud::setVisible(m_select[0], true);
    m_cursor = 0;
    select(0);
    std::int32_t enabled = 0;
    for (const std::int32_t id : m_slotCommand)
        if (id != -1) ++enabled;
    return enabled;
}

void BtlHudCommand::select(std::int32_t slot) {
    for (int s = 0; s < kSlots; ++s)
        btl_hud::setVisible(m_select[static_cast<std::size_t>(s)], s == slot);
    m_cursor = slot;
    if (m_name != nullptr) m_name->setText(slot >= 0 && slot < kSlots ? kSlotNames[slot] : "");
}

bool BtlHudCommand::isEnabled(std::int32_t slot) const { return slotCommand(slot) != -1; }

void BtlHudCommand::setStance(std::int32_t stance) {
    btl_hud::setVisible(m_stanceAttack, stance == 0);
    btl_hud::setVisible(m_stanceDefence, stance == 1);
}

std::int32_t BtlHudCommand::currentCommand() const { return slotCommand(m_cursor); }

// The range test here lets isEnabled and currentCommand take any slot number, including the
// cursor's -1 after close.
std::int32_t BtlHudCommand::slotCommand(std::int32_t slot) const {
    return slot >= 0 && slot < kSlots ? m_slotCommand[static_cast<std::size_t>(slot)] : -1;
}
