// The status window's change marks: trying on an item and previewing a growth step.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "data/items/item_instance.h"
#include "data/party/growth.h"
#include "data/party/party_member.h"
#include "ui/node/ui_node.h"
#include "ui/text/ui_text.h"
#include "widgets/items/status_window.h"

namespace {

// The final parameters the marks after the level compare: HP, MP, LP maximum, attack, defence,
// speed, minimum and maximum damage.
constexpr std::int32_t kCompareFirstFinal = 73;
// Parameters 73 to 107 are read, but only the first eight of them feed marks.
constexpr std::int32_t kCompareFinalCount = 35;
constexpr std::int32_t kCompareMarkedFinals = 8;
constexpr std::int32_t kGrowKindParam = 0;
constexpr std::int32_t kGrowKindAll = 1;
constexpr std::int32_t kGrowKindEvent = 5;
// These are the attack, defence and speed bonuses. A param entry reaches the same numbers with
// prm1 6, 7 and 8, since 35 + 6 = 41.
constexpr std::int32_t kGrowAllParams[] = {41, 42, 43};
constexpr std::int32_t kGrowParamBase = 35;

// Takes the values by copy, index p holding parameter 73 + p, so the result stays as it was when
// the member's items change afterwards.
std::vector<std::int32_t> compareFinals(const vantor::PartyMember& member) {
    std::vector<std::int32_t> out;
    out.reserve(kCompareFinalCount);
    for (std::int32_t p = 0; p < kCompareFinalCount; ++p) {
        out.push_back(member.getParam(kCompareFirstFinal + p));
    }
    return out;
}

// Sorted by id, so the icons keep one order whatever order the member collects its skills in, and
// the first five are the five lowest ids.
std::vector<std::int32_t> compareSkills(const vantor::PartyMember& member) {
    std::vector<std::int32_t> skills;
    member.collectSkills(skills);
    std::sort(skills.begin(), skills.end());
    return skills;
}

// For each of the first five skills: whether it is missing from before.
std::vector<bool> compareFresh(const std::vector<std::int32_t>& skills,
                               const std::vector<std::int32_t>& before) {
    std::vector<bool> fresh;
    for (std::size_t i = 0; i < skills.size() && i < StatusWindow::kSkillIcons; ++i) {
        fresh.push_back(std::find(before.begin(), before.end(), skills[i]) == before.end());
    }
    return fresh;
}

}  // namespace

void StatusWindow::ChangeMark::hide() {
    if (up != nullptr) up->setVisible(false);
    if (down != nullptr) down->setVisible(false);
}

void StatusWindow::ChangeMark::show(std::int32_t d) {
    // Both halves go first: a mark that changes from +3 to -2 would otherwise show "up" and "down"
    // together.
    hide();
    if (d > 0) {
        if (up != nullptr) up->setVisible(true);
        if (upValue != nullptr) upValue->setNumber(d);
    } else if (d < 0) {
        if (down != nullptr) down->setVisible(true);
        // Negating the lowest int would overflow; it shows the highest.
        if (downValue != nullptr) downValue->setNumber(d == INT32_MIN ? INT32_MAX : -d);
    }
}

void StatusWindow::hideAllMarks() {
    for (ChangeMark* m : m_marks) {
        if (m != nullptr) m->hide();
    }
}

void StatusWindow::fillComparison() {
    if (m_compareItem == nullptr) {
        hideAllMarks();
        fillMember();
        return;
    }
    vantor::PartyMember* member = memberRecord();
    if (member == nullptr) return;
    const vantor::ItemInstance* slot = member->getItemSlot(m_compareSlot);
    // A slot the member does not have cannot take the item.
    if (slot == nullptr) return;

    const std::vector<std::int32_t> oldFinals = compareFinals(*member);
    const std::vector<std::int32_t> oldSkills = compareSkills(*member);
    // The current HP, MP and LP are noted apart from the finals, since changing an item slot may
    // alter them.
    const std::int32_t hp = member->getParam(0);
    const std::int32_t mp = member->getParam(1);
    const std::int32_t lp = member->getParam(2);
    // Copied by value, because the slot is about to hold another item and the pointer would no
    // longer lead to the old one.
    const vantor::ItemInstance noted = *slot;

    // The item is tried on the live member, not on a copy. Between here and the last setParam
    // there must be no early return, or the member would keep the tried item.
    member->setItemSlot(m_compareSlot, m_compareItem);
    const std::vector<std::int32_t> newFinals = compareFinals(*member);
    const std::vector<std::int32_t> newSkills = compareSkills(*member);
    member->setItemSlot(m_compareSlot, &noted);
    // The current values are written back after the slot, so whatever either slot change did to
    // them is undone.
    member->setParam(0, hp);
    member->setParam(1, mp);
    member->setParam(2, lp);

    for (std::int32_t k = 0; k < kCompareMarkedFinals; ++k) {
        // Mark 0 is the level's, so final k belongs to mark k + 1: attack is 73 + 3 = 76 and goes
        // to mark 4.
        ChangeMark* m = m_marks[k + 1];
        const auto n = static_cast<std::size_t>(k);
        if (m != nullptr) m->show(newFinals[n] - oldFinals[n]);
    }
    showSkills(newSkills, compareFresh(newSkills, oldSkills));
}

void StatusWindow::showGrowthPreview(const vantor::GrowEntry* entry) {
    // The plain view is set up first, so each early return below leaves the member's own values
    // with no marks.
    hideAllMarks();
    fillMember();
    if (entry == nullptr) return;
    if (vantor::growthPointsAt(entry->position) >= entry->maxLevel) return;
    vantor::PartyMember* member = memberRecord();
    if (member == nullptr) return;

    vantor::PartyMember copy(*member);
    std::vector<std::int32_t> copySkills;
    bool skillsTaken = false;
    switch (entry->kind) {
        case kGrowKindParam: {
            // Summed in 64 bits, since a prm1 near the top of the int range would overflow before
            // the range check could reject it.
            const std::int64_t param = std::int64_t{kGrowParamBase} + entry->prm1;
            if (param >= 0 && param < vantor::kPartyParams) {
                copy.addParam(static_cast<std::int32_t>(param), entry->prm2);
            }
            copy.recalcParams();
            break;
        }
        case kGrowKindAll:
            for (const std::int32_t p : kGrowAllParams) copy.addBonusParam(p, entry->prm1);
            copy.recalcParams();
            break;
        case kGrowKindEvent:
            break;
        default:
            // The skill kinds act through the growth state: the copy is measured while the
            // entry is taken, and the state is given back at once.
            if (vantor::growthApply(*entry)) {
                // The copy's parameters and skills have to be read between growthApply and
                // growthUndo; after the undo the entry's effect on the skills is gone.
                copy.recalcParams();
                copySkills = compareSkills(copy);
                skillsTaken = true;
                vantor::growthUndo(*entry);
            } else {
                copy.recalcParams();
            }
            break;
    }
    // Reading the skills again after an applied entry would replace the previewed list with the
    // one from the restored state.
    if (!skillsTaken) copySkills = compareSkills(copy);

    ChangeMark* levelMark = m_marks[0];
    if (levelMark != nullptr) levelMark->show(copy.level - member->level);
    for (std::int32_t k = 0; k < kCompareMarkedFinals; ++k) {
        ChangeMark* m = m_marks[k + 1];
        if (m != nullptr) {
            m->show(copy.getParam(kCompareFirstFinal + k) -
                    member->getParam(kCompareFirstFinal + k));
        }
    }
    // The member's own skills are collected here, after any undo, so a skill the entry opens
    // counts as fresh.
    showSkills(copySkills, compareFresh(copySkills, compareSkills(*member)));
}
