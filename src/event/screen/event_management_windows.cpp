// The ledger's windows: binding to the layout, the menus' input, the in-animations, the group
// and entry lists, and the info panel with its achievement rows.
#include "event/screen/event_management_windows.h"

#include <string>

#include "app/input/input.h"
#include "event/screen/event_management_data.h"
#include "event/services/event_area_services.h"
#include "save/achievement/achievement_manager.h"
#include "save/achievement/achievement_records.h"
#include "save/achievement/achievement_table.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/database/ui_database.h"
#include "ui/image/ui_image.h"
#include "ui/menu/ui_menu.h"
#include "ui/node/ui_node.h"
#include "ui/text/ui_text.h"

namespace em_windows {

// Ties the ledger's three windows to nodes of one layout and turns lists of groups and entries
// into cloned menu items and achievement rows. bind comes first, because the other methods work on
// the node pointers it caches; the helpers here accept null, so a missing node leaves a gap on
// screen and the rest still works. In a menu window, input runs the menu for the frame, then
// inputResult and cursor are read and clearInputResult drops the answer. The group and info
// windows open and close by one animation played forwards or backwards, while the entry window
// just switches its visibility.
constexpr const char* kItemTemplate = "clone_targets/node_menu_item";
constexpr const char* kItemText = "line_text";
// The pad command that confirms.
constexpr std::uint32_t kConfirmCommand = 4;
constexpr std::int32_t kAchieved = 2;

// A direct child of the name, else the first one found below the node.
vantor::UINode* child(vantor::UINode* parent, const char* name) {
    // Accepting a null parent lets lookups be chained: if "progress" is missing from a row, the
    // search for "now" below it gives null too.
    if (parent == nullptr) return nullptr;
    // Direct children are tried first because names repeat at different depths: the info panel,
    // its target rows and its caution box are each asked for a "desc", and the nearest one has to
    // win.
    for (vantor::UINode* c = parent->getFirstChild(); c != nullptr; c = c->getNextSibling())
        if (c->getName() == name) return c;
    return parent->findNode(name);
}
vantor::UIText* text(vantor::UINode* parent, const char* name) {
    vantor::UINode* node = child(parent, name);
    return node != nullptr ? node->asText() : nullptr;
}
vantor::UINode* root(vantor::UIDataBase* layout) {
    return layout != nullptr ? layout->getRoot() : nullptr;
}
vantor::UINode* find(vantor::UIDataBase* layout, const char* path) {
    vantor::UINode* r = root(layout);
    return r != nullptr ? r->findNode(path) : nullptr;
}
vantor::UIAnimCtrl* animation(vantor::UIDataBase* layout, const char* name) {
    vantor::UINode* node = find(layout, name);
    return node != nullptr ? node->asAnimCtrl() : nullptr;
}
void show(vantor::UINode* node, bool on) {
    if (node != nullptr) node->setVisible(on);
}
void setText(vantor::UIText* node, const std::string& value) {
    if (node != nullptr) node->setText(value.c_str());
}

// Rewinds the animation and plays it forwards or backwards.
void playFrom(vantor::UIAnimCtrl* anim, bool backwards) {
    if (anim == nullptr) return;
    anim->reverse = backwards;
    anim->rewind();
    anim->play(true);
}
// The window starts hidden: its in-animation played backwards and taken to its end.
void startHidden(vantor::UIAnimCtrl* anim) {
    // The end of a backwards run is the same picture that close() leaves behind, so it agrees with
    // the initial open_ of 0 and a later open() starts from the hidden state.
    if (anim == nullptr) return;
    playFrom(anim, true);
    anim->skipToEnd();
}
// The animation has come to an end since it was last started.
bool finished(const vantor::UIAnimCtrl* anim) {
    // A missing animation counts as finished, otherwise a window without one could never report
    // itself closed. A stopped animation whose loopCount is still 0 does not count.
    return anim == nullptr || (!anim->playing && anim->loopCount > 0);
}

}  // namespace em_windows

namespace nspEM {

// ---- Tabs and achievement rows ---------------------------------------------------------------

void EMTabButton::bind(vantor::UINode* tabNode, std::int32_t tabIndex) {
    node = tabNode;
    normal = em_windows::child(tabNode, "normal");
    select = em_windows::child(tabNode, "select");
    index = tabIndex;
}

void EMTabButton::showSelected(bool selected) const {
    em_windows::show(normal, !selected);
    em_windows::show(select, selected);
}

void EMInfoTargetRow::bind(vantor::UINode* rowNode) {
    node = rowNode;
    // The two counters are searched below "progress", so hiding that one node hides both of them.
    progress = em_windows::child(rowNode, "progress");
    now = em_windows::text(progress, "now");
    max = em_windows::text(progress, "max");
    desc = em_windows::text(rowNode, "desc");
    checkOn = em_windows::child(rowNode, "checkframe_on");
    checkOff = em_windows::child(rowNode, "checkframe_off");
}

void EMInfoTargetRow::show(std::int32_t achievementIndex) {
    achievement = achievementIndex;
    // The row keeps its old texts when hidden; they are filled in again before they matter, on the
    // next call with a real index.
    if (achievementIndex == -1) {
        em_windows::show(node, false);
        return;
    }
    em_windows::show(node, true);
    const AchievementTable* table = AchievementTable::instance();
    // Without the table the text is emptied, so the name of the previous entry does not stay in
    // the row.
    em_windows::setText(desc, table != nullptr ? table->row(achievementIndex).name : "");
    std::int32_t current = 0;
    std::int32_t maximum = 0;
    // This state is the fallback. When the manager has an object for the achievement, its own
    // state replaces it and its progress fills the two counters, which otherwise stay 0.
    std::int32_t state = getAchievementState(achievementIndex);
    if (const AchievementBase* a = AchievementManager::instance().achievement(achievementIndex)) {
        a->progress(current, maximum);
        state = a->getState();
    }
    if (state == em_windows::kAchieved) {
        em_windows::show(checkOn, true);
        em_windows::show(checkOff, false);
        return;
    }
    em_windows::show(checkOn, false);
    em_windows::show(checkOff, true);
    // A maximum of 10 with 3 done shows "3" and "10". A maximum of 1 says no more than the check
    // frame does, and 0 means no progress was obtained, so both hide the counter.
    if (maximum > 1) {
        em_windows::show(progress, true);
        em_windows::setText(now, std::to_string(current));
        em_windows::setText(max, std::to_string(maximum));
    } else {
        em_windows::show(progress, false);
    }
}

// ---- Menu windows -----------------------------------------------------------------------------

void EMWinMenuBase::input(float dt) {
    // Cleared before the early return, so an empty list's answer lasts until the next input call
    // even if the window has become inactive by then.
    m_emptyDecided = false;
    if (!isActive() || m_menu == nullptr) return;
    // The menu has to handle the frame first: the test below relies on its fresh result, and a
    // cancel from this same frame must not be turned into a confirm.
    m_menu->handleInput(dt, dt);
    // The menu's controller confirms only on an item; an empty list still answers the press.
    if (m_menu->getItemCount() == 0 && m_menu->isActive() &&
        m_menu->getInputResult() == vantor::UI_MENU_RESULT_NONE &&
        m_menu->getPadController().isButtonEnabled(vantor::UI_MENU_BUTTON_CONFIRM) &&
        vantor::isPadCommand(em_windows::kConfirmCommand, vantor::PAD_QUERY_PRESSED, nullptr))
        m_emptyDecided = true;
}

void EMWinMenuBase::setActive(bool flag) {
    if (m_menu != nullptr) m_menu->setActive(flag);
    // An unread answer is dropped here, so it cannot surface while the window is inactive.
    if (!flag) m_emptyDecided = false;
    EMWinBase::setActive(flag);
}

std::int32_t EMWinMenuBase::cursor() const {
    // Without a menu this gives 0, which looks the same as a cursor on the first item, so the
    // value alone does not prove that an item exists.
    return m_menu != nullptr ? m_menu->getCursorIndex() : 0;
}

std::int32_t EMWinMenuBase::inputResult() const {
    // This hides no other answer, since input sets the flag only when the menu itself had no
    // result.
    if (m_emptyDecided) return vantor::UI_MENU_RESULT_DECIDED;
    return m_menu != nullptr ? m_menu->getInputResult() : vantor::UI_MENU_RESULT_NONE;
}

void EMWinMenuBase::clearInputResult() {
    // Both sources are cleared; with the flag left set, inputResult would go on reporting a
    // decision after the menu was cleared.
    m_emptyDecided = false;
    if (m_menu != nullptr) m_menu->clearInputResult();
}

void EMWinMenuBase::fill(vantor::UIDataBase* layout, const std::vector<const char*>& texts) {
    if (m_menu == nullptr) return;
    // Old items go before the layout and template are checked, so a failed refill leaves an empty
    // menu and not a stale list.
    m_menu->clearItems();
    if (layout != nullptr && m_itemTemplate != nullptr) {
        for (const char* value : texts) {
            vantor::UINode* item = layout->cloneTree(m_itemTemplate, nullptr);
            // A failed clone is skipped and later items move up one place, so a cursor index
            // matches the index in texts only when no item was lost.
            if (item == nullptr) continue;
            if (vantor::UIText* line = vantor::UINode::findText(item, em_windows::kItemText))
                line->setText(value);
            // Set explicitly so that a hidden template still gives visible items.
            item->setVisible(true);
            // An item the menu did not take would stay detached for the layout's life.
            if (m_menu->addItem(item) == nullptr) layout->deleteNode(item);
        }
    }
    // Runs even when nothing was added, so the count also follows a menu that has just been
    // emptied.
    m_menu->syncItemCount(m_menu->getHelpLabel());
}

// ---- Group window -----------------------------------------------------------------------------

void EMWinEventGroupMenu::bind(vantor::UIDataBase* layout) {
    // Kept because fill clones items from it and deletes refused ones through it; the layout must
    // outlive its use by this window.
    m_layout = layout;
    vantor::UINode* group = em_windows::find(layout, "event_group");
    vantor::UINode* menuNode = em_windows::find(layout, "event_group/menu");
    m_menu = menuNode != nullptr ? menuNode->asMenu() : nullptr;
    m_itemTemplate = em_windows::find(layout, em_windows::kItemTemplate);
    m_inAnim = em_windows::animation(layout, "get_in_group");
    for (std::int32_t i = 0; i < kTabs; ++i) {
        const std::string name = "tab" + std::to_string(i);
        m_tabs[i].bind(em_windows::child(group, name.c_str()), i);
        m_tabs[i].showSelected(false);
    }
    // Shown from the stored index and not from 0, so binding again keeps the tab that was
    // selected.
    m_tabs[m_selectedTab].showSelected(true);
    em_windows::startHidden(m_inAnim);
}

void EMWinEventGroupMenu::open() {
    // A repeated open would otherwise rewind the animation and make the window come in again.
    if (isOpen()) return;
    em_windows::playFrom(m_inAnim, false);
    open_ = 1;
}

void EMWinEventGroupMenu::close() {
    if (!isOpen()) return;
    em_windows::playFrom(m_inAnim, true);
    open_ = 0;
}

// While the closing animation runs, isOpen and isClosed are both false; wait for isClosed before
// treating the window as gone.
bool EMWinEventGroupMenu::isClosed() const { return !isOpen() && em_windows::finished(m_inAnim); }

void EMWinEventGroupMenu::setGroups(const std::vector<std::int32_t>& groups) {
    const EventManagementData& data = getEventManagementData();
    std::vector<const char*> titles;
    for (const std::int32_t g : groups) {
        const std::string* title = data.groupTitle(g);
        // The list holds pointers into the data's strings, which must stay alive until fill
        // returns. An unknown group still gets a blank item, so cursor positions keep matching the
        // groups passed in.
        titles.push_back(title != nullptr ? title->c_str() : "");
    }
    fill(m_layout, titles);
}

void EMWinEventGroupMenu::setTab(std::int32_t index) {
    if (index < 0 || index >= kTabs) return;
    // The old tab is switched off before the new one is switched on. In the reverse order,
    // choosing the tab already selected would leave it looking unselected.
    m_tabs[m_selectedTab].showSelected(false);
    m_tabs[index].showSelected(true);
    m_selectedTab = index;
}

// ---- Entry window -----------------------------------------------------------------------------

void EMWinEventMenu::bind(vantor::UIDataBase* layout) {
    // Switching off confirm below also stops input from reporting a press on an empty entry list
    // as decided, because it checks that same button.
    m_layout = layout;
    m_node = em_windows::find(layout, "event");
    vantor::UINode* menuNode = em_windows::child(m_node, "menu");
    m_menu = menuNode != nullptr ? menuNode->asMenu() : nullptr;
    m_itemTemplate = em_windows::find(layout, em_windows::kItemTemplate);
    // Entries are only browsed.
    if (m_menu != nullptr)
        m_menu->getPadController().setButtonEnabled(vantor::UI_MENU_BUTTON_CONFIRM, false, nullptr);
}

void EMWinEventMenu::open() {
    em_windows::show(m_node, true);
    open_ = 1;
}

void EMWinEventMenu::close() {
    em_windows::show(m_node, false);
    open_ = 0;
}

// There is no animation to wait for, so the window counts as closed as soon as close() returns.
bool EMWinEventMenu::isClosed() const { return !isOpen(); }

void EMWinEventMenu::setEntries(const std::vector<const EventManagementEntry*>& entries) {
    std::vector<const char*> titles;
    for (const EventManagementEntry* entry : entries)
        titles.push_back(entry != nullptr ? entry->title.c_str() : "");
    fill(m_layout, titles);
}

// ---- Info window ------------------------------------------------------------------------------

void EMWinInfo::bind(vantor::UIDataBase* layout) {
    m_node = em_windows::find(layout, "info");
    m_inAnim = em_windows::animation(layout, "get_in_info");
    m_title = em_windows::text(m_node, "title");
    m_desc = em_windows::text(m_node, "desc");
    vantor::UINode* icon = em_windows::child(m_node, "title_icon");
    m_titleIcon = icon != nullptr ? icon->asImage() : nullptr;
    m_failed = em_windows::child(m_node, "failed");
    for (std::int32_t i = 0; i < kTargetRows; ++i) {
        // Builds "target0" to "target2", so the layout's numbering fixes which target of an entry
        // lands in which row.
        const std::string name = "target" + std::to_string(i);
        m_rows[i].bind(em_windows::child(m_node, name.c_str()));
    }
    m_caution = em_windows::child(m_node, "caution");
    // Searched below the caution node, because the same name below the panel gives the entry's
    // description.
    m_cautionDesc = em_windows::text(m_caution, "desc");
    em_windows::startHidden(m_inAnim);
    em_windows::show(m_failed, false);
    em_windows::show(m_caution, false);
}

void EMWinInfo::open() {
    if (isOpen()) return;
    em_windows::playFrom(m_inAnim, false);
    open_ = 1;
}

void EMWinInfo::close() {
    if (!isOpen()) return;
    em_windows::playFrom(m_inAnim, true);
    open_ = 0;
}

bool EMWinInfo::isClosed() const { return !isOpen() && em_windows::finished(m_inAnim); }

void EMWinInfo::showEntry(const EventManagementEntry* entry) {
    if (entry == nullptr) return;
    em_windows::setText(m_title, entry->title);
    if (m_titleIcon != nullptr) m_titleIcon->setImageNo(titleIconOf(entry->group), false);
    em_windows::setText(m_desc, entry->desc);
    // An entry must supply at least kTargetRows targets; an unused one carries -1, which hides its
    // row.
    for (std::int32_t i = 0; i < kTargetRows; ++i) m_rows[i].show(entry->targets[i].achievement);
}

std::int32_t EMWinInfo::titleIconOf(std::int32_t group) {
    // Group 0 is the one whose picture depends on the costume, asked for at this moment, so a
    // costume change appears only at the next showEntry.
    if (group == 0) return eventDollMakeServices().isWearingDefaultCostume(0) ? 0 : 16;
    // Groups 2 to 11 use their own number, so 7 gives 7. After that the numbers part: 12 gives 13
    // and 13 gives 19, while 1 and anything outside the ranges fall through to 0.
    if (group >= 2 && group <= 11) return group;
    if (group == 12) return 13;
    if (group == 13) return 19;
    return 0;
}

}  // namespace nspEM
