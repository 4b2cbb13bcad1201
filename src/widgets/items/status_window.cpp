// The status window: its nodes, pages and the member's values.
#include "widgets/items/status_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/memory/memory_allocator.h"
#include "data/items/item_data.h"
#include "data/items/item_instance.h"
#include "data/party/friendship.h"
#include "data/party/growth.h"
#include "data/party/party_data.h"
#include "data/party/party_member.h"
#include "save/state/user_data_friend.h"
#include "save/state/user_data_party.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/database/ui_database.h"
#include "ui/image/ui_image.h"
#include "ui/node/ui_node.h"
#include "ui/text/ui_text.h"

namespace {

// Shows one party member's values in a layout with two pages, large (0) and small (1).
// buildNodeTable looks up the nodes of the current page once and keeps the pointers; refresh then
// writes the comparison and the member's values through them. A page change replaces that table
// but fills in no values, so a refresh has to follow it. Nodes the layout lacks stay null and are
// skipped when values are written.
constexpr const char* kStatusParamPaths[StatusWindow::kParamTexts] = {
    "lv/value", "hp/now",    "hp/max",  "mp/now",  "mp/max",    "lp/now",
    "lp/max",   "atk/value", "dmg/min", "dmg/max", "def/value", "spd/value",
};
// The parameter each text after the level shows.
constexpr std::int32_t kStatusParamNumbers[StatusWindow::kParamTexts] = {
    -1, 0, 73, 1, 74, 2, 75, 76, 79, 80, 77, 78,
};
// The index is the mark number that mark() takes, and it differs from the text order above: attack
// is mark 4 but text 7.
constexpr const char* kStatusMarkPaths[StatusWindow::kMarks] = {
    "lv", "hp", "mp", "lp", "atk", "def", "spd", "dmg/updown_min", "dmg/updown_max",
};
// Battle items sit in the member's slots 4..8.
constexpr std::int32_t kStatusFirstBattleSlot = 4;
// Displayed points stop here, and a limit at or above it never counts as capped.
constexpr float kStatusFriendshipTop = 100.0f;

// Passing a null start through lets lookups be nested without a check at each step.
vantor::UINode* statusFind(vantor::UINode* start, const char* path) {
    return start != nullptr ? start->findNode(path) : nullptr;
}

vantor::UIImage* statusFindImage(vantor::UINode* start, const char* path) {
    vantor::UINode* node = statusFind(start, path);
    return node != nullptr ? node->asImage() : nullptr;
}

void statusSetVisible(vantor::UINode* node, bool on) {
    if (node != nullptr) node->setVisible(on);
}

// Red is the lowest byte and alpha the highest: 0xFF8040C0 gives r 0xC0, g 0x40, b 0x80, a 0xFF.
void statusSetColorWord(vantor::UINode* node, std::uint32_t word) {
    if (node == nullptr) return;
    node->color.r = static_cast<std::uint8_t>(word & 0xFFu);
    node->color.g = static_cast<std::uint8_t>(word >> 8 & 0xFFu);
    node->color.b = static_cast<std::uint8_t>(word >> 16 & 0xFFu);
    node->color.a = static_cast<std::uint8_t>(word >> 24 & 0xFFu);
}

}  // namespace

// Takes a tree that is already built and creates no layout for it. update and draw work only
// through m_layout, so such a tree has to be animated and rendered by its owner.
StatusWindow::StatusWindow(vantor::UINode* root) : m_root(root) {
    m_gauge = vantor::defaultHeapNew<UIGauge>(m_gaugeHeap);
    if (m_root != nullptr) buildNodeTable();
}

StatusWindow::StatusWindow() {
    // The gauge has to exist before buildNodeTable runs, since that is where it is attached to the
    // page's image.
    m_gauge = vantor::defaultHeapNew<UIGauge>(m_gaugeHeap);
    m_layout = vantor::defaultHeapNew<vantor::UIDataBase>(m_layoutHeap);
    if (m_layout != nullptr) {
        m_layout->load(kLayoutPath);
        m_root = m_layout->getRoot();
    }
    if (m_root != nullptr) buildNodeTable();
}

// The layout goes last because the marks, the skill icons and the gauge refer to nodes of its
// tree. Each object is released with the heap variable it was created with.
StatusWindow::~StatusWindow() {
    deleteMarks();
    vantor::defaultHeapDestroy(m_skillIcons, m_skillIconsHeap);
    vantor::defaultHeapDestroy(m_gauge, m_gaugeHeap);
    vantor::defaultHeapDestroy(m_layout, m_layoutHeap);
}

void StatusWindow::update(float dt) {
    if (m_layout != nullptr) m_layout->animate(dt);
}

void StatusWindow::draw() {
    if (m_layout != nullptr) m_layout->render(false);
}

// A slot without a member record leaves the previous member's values on the window, because
// fillMember returns before writing.
void StatusWindow::setMember(std::int32_t slot) {
    m_memberSlot = slot;
    refresh();
}

// Keeps the pointer, not a copy: the item has to stay alive until another one, or null, is set, as
// every refresh fills the comparison again.
void StatusWindow::setComparison(vantor::ItemInstance* item, std::int32_t itemSlot) {
    m_compareItem = item;
    m_compareSlot = itemSlot;
    fillComparison();
}

void StatusWindow::refresh() {
    if (m_root == nullptr) return;
    fillComparison();
    fillMember();
}

void StatusWindow::setPage(std::int32_t page) {
    // Setting the current page again keeps the table, so marks obtained earlier stay valid.
    if (page == m_page) return;
    m_page = page;
    buildNodeTable();
}

vantor::UINode* StatusWindow::getLayout() { return m_root; }

// Null for an index out of range or a mark that could not be allocated. The pointer lasts only
// until the next page change, which deletes and recreates the marks.
const StatusWindow::ChangeMark* StatusWindow::mark(std::int32_t i) const {
    return i >= 0 && i < kMarks ? m_marks[i] : nullptr;
}

void StatusWindow::deleteMarks() {
    for (std::int32_t i = 0; i < kMarks; ++i) {
        vantor::defaultHeapDestroy(m_marks[i], m_markHeaps[i]);
        m_marks[i] = nullptr;
        m_markHeaps[i] = nullptr;
    }
}

void StatusWindow::buildNodeTable() {
    vantor::UINode* large = statusFind(m_root, "large");
    vantor::UINode* small = statusFind(m_root, "small");
    statusSetVisible(large, m_page == 0);
    statusSetVisible(small, m_page == 1);
    // Every page but 1 takes its nodes from large, while visibility is tested against exactly 0
    // and 1. Any other page number would therefore hide both.
    vantor::UINode* pageNode = m_page == 1 ? small : large;

    m_nameText = vantor::UINode::findText(pageNode, "chara_name");

    vantor::defaultHeapDestroy(m_skillIcons, m_skillIconsHeap);
    m_skillIcons = vantor::defaultHeapNew<SkillIcons>(m_skillIconsHeap);
    if (m_skillIcons != nullptr) {
        m_skillIcons->res = statusFind(pageNode, "res");
        vantor::UINode* row = statusFind(m_skillIcons->res, "icon");
        for (std::int32_t i = 0; i < kSkillIcons; ++i) {
            // The row's children are taken in reverse: icon 0 is the last of the kSkillIcons
            // children and the last icon is child 0.
            m_skillIcons->icons[i] =
                row != nullptr ? row->getChildAt(kSkillIcons - 1 - i) : nullptr;
        }
    }

    vantor::UINode* params = statusFind(pageNode, "parameter");
    for (std::int32_t i = 0; i < kParamTexts; ++i) {
        m_paramTexts[i] = vantor::UINode::findText(params, kStatusParamPaths[i]);
    }
    deleteMarks();
    for (std::int32_t i = 0; i < kMarks; ++i) {
        ChangeMark* mark = vantor::defaultHeapNew<ChangeMark>(m_markHeaps[i]);
        m_marks[i] = mark;
        if (mark == nullptr) continue;
        vantor::UINode* updown = statusFind(statusFind(params, kStatusMarkPaths[i]), "updown_node");
        mark->up = statusFind(updown, "up");
        mark->down = statusFind(updown, "down");
        mark->upValue = vantor::UINode::findText(mark->up, "value");
        mark->downValue = vantor::UINode::findText(mark->down, "value");
        mark->hide();
    }

    // Each branch below fills only its own page's nodes. Without this reset, pointers to the nodes
    // of the page just left would remain.
    m_friendNode = nullptr;
    m_expNext = m_expAdv = nullptr;
    m_expValue = nullptr;
    for (vantor::UINode*& item : m_items) item = nullptr;
    if (m_page == 1) {
        m_friendNode = statusFind(pageNode, "friend");
        vantor::UINode* exp = statusFind(pageNode, "exp");
        m_expNext = statusFindImage(exp, "label/next");
        m_expAdv = statusFindImage(exp, "label/adv");
        m_expValue = vantor::UINode::findText(exp, "value");
        if (m_gauge != nullptr) m_gauge->attach(statusFindImage(exp, "gauge"));
    } else {
        // This page takes no gauge image, so the gauge lets go of the one on the small page.
        if (m_gauge != nullptr) m_gauge->attach(nullptr);
        vantor::UINode* items = statusFind(pageNode, "item");
        for (std::int32_t i = 0; i < kItemNodes; ++i) {
            m_items[i] = items != nullptr ? items->getChildAt(i) : nullptr;
        }
    }
}

void StatusWindow::setTextFloat(std::int32_t index, float value) {
    if (index < 0 || index >= kParamTexts || m_paramTexts[index] == nullptr) return;
    // Room for any finite float: the largest has 39 digits before the point, which with sign,
    // point, six decimals and terminator makes 48 characters.
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    m_paramTexts[index]->setText(text);
}

void StatusWindow::setTextInt(std::int32_t index, std::int32_t value) {
    if (index < 0 || index >= kParamTexts || m_paramTexts[index] == nullptr) return;
    // The longest value, -2147483648, needs 12 characters with its terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    m_paramTexts[index]->setText(text);
}

vantor::PartyMember* StatusWindow::memberRecord() const { return getPartyData(m_memberSlot); }

void StatusWindow::fillMember() {
    vantor::PartyMember* member = memberRecord();
    if (member == nullptr) return;
    if (m_nameText != nullptr) {
        m_nameText->setText(vantor::PartyDataManager::partyDisplayName(m_memberSlot));
    }
    setTextInt(0, member->level);
    // Starts at 1 because text 0 is the level, whose table entry of -1 is no parameter number.
    // Text 8, dmg/min, for example, shows parameter 79.
    for (std::int32_t i = 1; i < kParamTexts; ++i) {
        setTextInt(i, member->getParam(kStatusParamNumbers[i]));
    }

    if (m_page == 1 && m_friendNode != nullptr) {
        if (m_memberSlot == 0) {
            m_friendNode->setVisible(false);
        } else {
            // Needed because an earlier fill for slot 0 may have hidden the node.
            m_friendNode->setVisible(true);
            const std::int32_t f = vantor::charaToFriendIndex8(member->getIndex());
            const float points = getFriendshipPoint(f);
            const float limit = vantor::friendshipLimit(f);
            // Fractions are dropped, not rounded: 87.9 shows 87, 130 shows 100 and -3 shows 0.
            const float shown = std::clamp(std::trunc(points), 0.0f, kStatusFriendshipTop);
            vantor::UIText* value = vantor::UINode::findText(m_friendNode, "value");
            if (value != nullptr) {
                value->setNumber(static_cast<std::int32_t>(shown));
                // Compares the raw points, not the shown number. With a limit of 60, points of 60
                // take the capped color and 59.9 does not; with a limit of 100 the normal color
                // stays even at 100.
                const bool capped = limit < kStatusFriendshipTop && points >= limit;
                statusSetColorWord(value, capped ? kFriendCappedColor : kFriendColor);
            }
        }
    }

    if (m_page == 0) {
        for (std::int32_t i = 0; i < kItemNodes; ++i) {
            if (m_items[i] == nullptr) continue;
            const vantor::ItemInstance* item = member->getItemSlot(i + kStatusFirstBattleSlot);
            // A slot counts as empty both without an item and with a negative item id.
            if (item == nullptr || item->itemId < 0) {
                m_items[i]->setVisible(false);
                continue;
            }
            m_items[i]->setVisible(true);
            const vantor::ItemRecord* record = vantor::ItemData::getItem(item->itemId);
            vantor::UIImage* image = statusFindImage(m_items[i], "item_s");
            if (image != nullptr && record != nullptr) image->setImageNo(record->ImageNo, false);
        }
    }

    std::vector<std::int32_t> skills;
    member->collectSkills(skills);
    // Icons are filled by position, so sorting puts the lowest skill number on icon 0.
    std::sort(skills.begin(), skills.end());
    // The empty list marks no skill as new, so every icon animation is put at its end.
    showSkills(skills, {});

    if (m_page == 1) {
        if (member->atLevelCap()) {
            statusSetVisible(m_expNext, false);
            statusSetVisible(m_expAdv, true);
            const std::int32_t growth = vantor::growthValueAt(m_memberSlot);
            // At the level cap the text counts down what is left of the growth span while the
            // gauge fills up: at a quarter of the span the text shows three quarters of it.
            if (m_expValue != nullptr) m_expValue->setNumber(kGrowthExpSpan - growth);
            if (m_gauge != nullptr) m_gauge->setRange(growth, 0, kGrowthExpSpan);
        } else {
            statusSetVisible(m_expNext, true);
            statusSetVisible(m_expAdv, false);
            if (m_expValue != nullptr) m_expValue->setNumber(member->expToNext());
            if (m_gauge != nullptr) {
                // The range begins at this level's own threshold, not at 0. With thresholds of 100
                // and 200, experience of 180 is placed within 100 to 200.
                m_gauge->setRange(member->exp, vantor::PartyMember::expForLevel(member->level),
                                  vantor::PartyMember::expForLevel(member->level + 1));
            }
        }
    }
}

// The two lists are matched by position. Skills beyond the last icon are not shown, and fresh may
// be shorter than skills: the missing entries count as not new.
void StatusWindow::showSkills(const std::vector<std::int32_t>& skills,
                              const std::vector<bool>& fresh) {
    if (m_skillIcons == nullptr) return;
    for (std::int32_t i = 0; i < kSkillIcons; ++i) {
        vantor::UINode* icon = m_skillIcons->icons[i];
        if (icon == nullptr) continue;
        const auto n = static_cast<std::size_t>(i);
        if (n < skills.size()) {
            icon->setVisible(true);
            if (vantor::UIImage* image = icon->asImage()) image->setImageNo(skills[n], true);
        } else {
            icon->setVisible(false);
        }
        // The animation is looked for only in the icon's first child, and it is set for hidden
        // icons too.
        vantor::UINode* first = icon->getFirstChild();
        vantor::UIAnimCtrl* anim = first != nullptr ? first->asAnimCtrl() : nullptr;
        if (anim == nullptr) continue;
        if (n < fresh.size() && fresh[n]) {
            // Rewinding first makes the animation start over even if an earlier call left it
            // partway or at its end.
            anim->rewind();
            anim->play(true);
        } else {
            // Stopped at its end.
            anim->skipToEnd();
            anim->playing = false;
            // A reversed animation ends at minus its delay, a forward one at its length.
            anim->time = anim->reverse ? -anim->delay : anim->getLength();
            anim->applyCurrentTime();
        }
    }
}

// Reveals the node and sets its picture even when it has no blink animation. Without blink the
// animation rests at its start, unlike the skill icons, which rest at their end.
void StatusWindow::showAttribute(vantor::UINode* node, std::int32_t imageNo, bool blink) {
    if (node == nullptr) return;
    node->setVisible(true);
    if (vantor::UIImage* image = statusFindImage(node, "att_image"))
        image->setImageNo(imageNo, true);
    vantor::UINode* found = node->findNode("blink_anim");
    vantor::UIAnimCtrl* anim = found != nullptr ? found->asAnimCtrl() : nullptr;
    if (anim == nullptr) return;
    if (blink) {
        anim->play(true);
    } else {
        anim->playing = false;
        anim->rewind();
        // Applied after the rewind, so that the node takes on the starting state while the
        // animation is stopped.
        anim->applyCurrentTime();
    }
}
