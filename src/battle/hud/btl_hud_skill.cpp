// The skill menu: the listed columns, their lines with name and cost, which lines can be
// chosen, the description and the list's button help.
#include "battle/hud/btl_hud_skill.h"

#include <algorithm>

#include "app/memory/text.h"
#include "battle/btl_globals.h"
#include "battle/chara/btl_chara.h"
#include "data/tables/skill_data.h"
#include "ui/database/ui_database.h"
#include "ui/menu/ui_menu.h"
#include "ui/node/ui_node.h"
#include "ui/text/ui_text.h"

namespace {

// The battle word holding the only skill column allowed (-1 none).
constexpr int kWordOnlySkillSlot = 1;
// Party columns never listed: the plain attack and the columns 14..29.
constexpr std::int32_t kPartyHiddenFirst = 14;
constexpr std::int32_t kPartyHiddenLast = 29;
constexpr std::int32_t kMaxWait = 1000;
// Pad buttons of the list's help.
constexpr std::uint32_t kButtonConfirm = 1;
constexpr std::uint32_t kButtonReturn = 2;
constexpr std::uint32_t kButtonThird = 3;
// The cell bit that lets a line be chosen.
constexpr std::uint8_t kCellChoosable = vantor::PAD_CELL_CONFIRMABLE;

// A restriction (only >= 0) replaces the usability test but not the other two: with only = 2 an
// unusable column 2 is still listed, while a plain column 2, or column 14 for a party member,
// leaves the list empty.
bool listed(const BtlChara& chara, std::int32_t col, std::int32_t only) {
    if (chara.isPlainSkill(col)) return false;
    if (only < 0 && !chara.isSkillUsable(col)) return false;
    if (chara.getKind() == kBtlCharaParty &&
        (col == 0 || (col >= kPartyHiddenFirst && col <= kPartyHiddenLast)))
        return false;
    return only < 0 || col == only;
}

// Data texts are UTF-8; text nodes take code page 932.
void setUtf8(vantor::UIText* text, const char* utf8) {
    // A null text is shown as an empty one, so the conversion never receives null. The converted
    // string is a temporary that lives until setText returns.
    if (text != nullptr) text->setText(vantor::utf8ToShiftJis(utf8 != nullptr ? utf8 : "").c_str());
}

}  // namespace

BtlHudSkill::BtlHudSkill(vantor::UINode* root) : BtlHud(root) {
    vantor::UINode* menu = btl_hud::findNode(root, "menu");
    m_menu = menu != nullptr ? menu->asMenu() : nullptr;
    m_lineFormat = btl_hud::findNode(root, "line_format");
    m_message = btl_hud::findText(root, "message");
    m_enter = btl_hud::findAnim(root, "enter");
    m_exit = btl_hud::findAnim(root, "exit");
}

void BtlHudSkill::open() { btl_hud::swapAnim(m_exit, m_enter); }

void BtlHudSkill::close() { btl_hud::swapAnim(m_enter, m_exit); }

// Keeps a pointer to the character, which waitOf and showDescription read later, so the character
// has to outlive those calls or be replaced by another set-up. A line number is an index into
// m_slots, which stays fixed until the next call.
std::int32_t BtlHudSkill::setupFor(BtlChara& chara) {
    m_chara = &chara;
    m_slots.clear();
    // The restriction is read once here; changing the word later has no effect on the list until
    // the next set-up.
    const std::int32_t only = battleScriptVars[kWordOnlySkillSlot];
    const std::int32_t count = chara.getSkillCount();
    for (std::int32_t col = 0; col < count; ++col)
        if (listed(chara, col, only)) m_slots.push_back(col);
    if (m_menu != nullptr) fillMenu(chara);
    // With nothing listed there is no first skill to describe, and the message keeps its former
    // text.
    if (!m_slots.empty())
        setUtf8(m_message, vantor::skillDescription(chara.getSkillId(m_slots[0])));
    return static_cast<std::int32_t>(m_slots.size());
}

void BtlHudSkill::fillMenu(BtlChara& chara) {
    m_menu->clearItems();
    m_menu->setActive(true);
    vantor::VNPadController& pad = m_menu->getPadController();
    pad.setButtonEnabled(kButtonConfirm, true, "Confirm");
    pad.setButtonEnabled(kButtonReturn, true, "Return");
    pad.setButtonEnabled(kButtonThird, false, nullptr);
    vantor::UIDataBase* db = m_menu->getDatabase();
    for (const std::int32_t col : m_slots) {
        vantor::UINode* line = db != nullptr && m_lineFormat != nullptr
                                   ? db->cloneTree(m_lineFormat, nullptr)
                                   : nullptr;
        if (line == nullptr) continue;
        // The clone is shown explicitly, because the template it is copied from can be hidden in
        // the layout.
        line->setVisible(true);
        const std::string name = chara.getSkillName(col);
        setUtf8(btl_hud::findText(line, "name"), name.c_str());
        if (vantor::UIText* cost = btl_hud::findText(line, "count"))
            cost->setNumber(chara.getSkillMpCost(col));
        m_menu->addItem(line);
    }
    // Cells are marked in a second pass, once the items have been added. The cost is compared with
    // the MP held at this moment, so a later MP change needs another set-up to show.
    const std::int32_t mp = chara.getParam(BtlChara::kMp);
    for (std::size_t j = 0; j < m_slots.size(); ++j) {
        const std::size_t cell = j * static_cast<std::size_t>(std::max(pad.m_columns, 1));
        if (static_cast<std::int32_t>(j) >= pad.m_rows || cell >= pad.m_cells.size()) break;
        // A cost equal to the MP is still affordable: with 10 MP a cost of 10 can be chosen and 11
        // cannot. Just the one bit is set or cleared, so the cell's other bits survive.
        if (mp >= chara.getSkillMpCost(m_slots[j]))
            pad.m_cells[cell] |= kCellChoosable;
        else
            pad.m_cells[cell] &= static_cast<std::uint8_t>(~kCellChoosable);
    }
}

std::int32_t BtlHudSkill::slotAt(std::int32_t line) const {
    return line >= 0 && static_cast<std::size_t>(line) < m_slots.size()
               ? m_slots[static_cast<std::size_t>(line)]
               : -1;
}

// Goes from line to column to skill record. A table value of 1500 gives 1000 and a negative one
// gives 0, so a result of 0 can also mean a missing record or no set-up yet.
std::int32_t BtlHudSkill::waitOf(std::int32_t line) const {
    const std::int32_t col = slotAt(line);
    if (m_chara == nullptr || col < 0) return 0;
    const vantor::SkillRecord* record = m_chara->getSkillRecord(col);
    return record != nullptr ? std::clamp(record->waitTime, 0, kMaxWait) : 0;
}

void BtlHudSkill::showDescription(std::int32_t line) {
    const std::int32_t col = slotAt(line);
    if (m_chara == nullptr || col < 0) return;
    setUtf8(m_message, vantor::skillDescription(m_chara->getSkillId(col)));
}

void BtlHudSkill::setMenuActive(bool on) {
    // m_menu keeps its value after a release, so the root is what tells whether the menu may still
    // be touched.
    if (root != nullptr && m_menu != nullptr) m_menu->setActive(on);
}
