// The item selection window: what the window shows: cells, side windows, scroll bar and drawing.
#include <algorithm>
#include <cstdio>

#include "data/items/item_box.h"
#include "data/items/item_data.h"
#include "data/party/friendship.h"
#include "data/party/party_member.h"
#include "save/state/user_data_friend.h"
#include "save/state/user_data_knowledge.h"
#include "save/state/user_data_party.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/database/ui_database.h"
#include "ui/image/ui_image.h"
#include "ui/kinds/ui_scroll_bar.h"
#include "ui/node/ui_node.h"
#include "ui/text/ui_text.h"
#include "widgets/balloon/balloon.h"
#include "widgets/choice/balloon_select.h"
#include "widgets/items/item_select.h"
#include "widgets/widget_event_services.h"

namespace isdraw {

// Colour words keep red in the lowest byte when setColourWord splits them, so kUnknownTint
// 0xFF58718B becomes r 0x8B, g 0x71, b 0x58, a 0xFF.
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kUnknownTint = 0xFF58718Bu;
constexpr std::uint32_t kPartlyMarked = 0xFFFFA500u;
// Category-point colours by the item's colour value 0..4.
constexpr std::uint32_t kElementColours[5] = {0xFF413CC8u, 0xFFC85F3Cu, 0xFF55A555u, 0xFF00AAB4u,
                                              0xFF969696u};
constexpr std::int32_t kCostumePicture = 16;
constexpr std::int32_t kPartyMembers = 9;
constexpr std::int32_t kBaseImportant = 7;
constexpr std::int32_t kBaseBook = 8;
constexpr std::int32_t kMaterialBoxKind = 4;

// Null passes through, so lookups can be chained from a missing layout or cell, and a layout that
// lacks a node loses only that part of the picture.
vantor::UINode* findIn(vantor::UINode* from, const char* path) {
    return from != nullptr ? from->findNode(path) : nullptr;
}

void show(vantor::UINode* from, const char* path, bool visible) {
    if (vantor::UINode* node = findIn(from, path)) node->setVisible(visible);
}

void setText(vantor::UINode* from, const char* path, const char* text) {
    if (vantor::UIText* node = from != nullptr ? vantor::UINode::findText(from, path) : nullptr)
        node->setText(text);
}

// The longest value, -2147483648, takes 11 characters and the terminator, so 16 bytes hold any
// 32-bit number.
void setNumber(vantor::UINode* from, const char* path, std::int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    setText(from, path, text);
}

void setTextColour(vantor::UINode* from, const char* path, std::uint32_t word) {
    if (vantor::UIText* node = from != nullptr ? vantor::UINode::findText(from, path) : nullptr)
        node->setTextColor(word);
}

// Does nothing when the path is missing or names a node that is not an image.
void setImageNo(vantor::UINode* from, const char* path, std::int32_t number) {
    vantor::UINode* node = findIn(from, path);
    if (vantor::UIImage* image = node != nullptr ? node->asImage() : nullptr)
        image->setImageNo(number, false);
}

void setColourWord(vantor::UINode* node, std::uint32_t word) {
    node->color.r = static_cast<std::uint8_t>(word);
    node->color.g = static_cast<std::uint8_t>(word >> 8);
    node->color.b = static_cast<std::uint8_t>(word >> 16);
    node->color.a = static_cast<std::uint8_t>(word >> 24);
}

// A marked item none of whose traits the player knows yet.
bool isUnknownMarked(const vantor::ItemInstance& item) {
    if (item.mark == 0) return false;
    // One known trait is enough to clear the tint. The range test comes before the lookup because
    // a trait slot may hold a negative or too large number, which is skipped. A marked item with
    // no usable trait therefore runs through the loop and counts as unknown.
    for (std::int16_t trait : item.traits) {
        if (trait >= 0 && trait < kKnowledgeTraits && userDataKnowledge().potential[trait] >= 1)
            return false;
    }
    return true;
}

// The picture of the first party member holding this very record in slots first..last; -1.
std::int32_t holderPicture(const vantor::ItemInstance* item, std::int32_t first,
                           std::int32_t last) {
    for (std::int32_t i = 0; i < kPartyMembers; ++i) {
        vantor::PartyMember* member = getPartyData(i);
        if (member == nullptr) continue;
        for (std::int32_t s = first; s <= last; ++s) {
            // Compares addresses, not item ids: an equal item lying in the basket is another
            // record and gets no holder.
            if (member->getItemSlot(s) != item) continue;
            const std::int32_t index = member->getIndex();
            // Only the member with index 0 has a second picture: 16 instead of 0 while another
            // costume is worn. The others use their own index, which is asked of the member rather
            // than taken from the loop counter.
            if (index == 0 && !widgetEventServices().isWearingDefaultCostume(0))
                return kCostumePicture;
            return index;
        }
    }
    return -1;
}

// A picture of -1 hides the node and leaves its old image number in place, so that number means
// something only while the node is visible.
void showHolder(vantor::UINode* cell, const char* path, std::int32_t picture) {
    show(cell, path, picture >= 0);
    if (picture >= 0) setImageNo(cell, path, picture);
}

bool isImportantOrBook(std::int32_t itemId) {
    const std::int32_t base = vantor::ItemData::getItemBase(itemId);
    return base == kBaseImportant || base == kBaseBook;
}

}  // namespace isdraw

// The list goes first so that the overlays land on top of it. Both halves test the drawn flag
// themselves, since they can also be called separately.
void ItemSelect::draw() {
    drawList();
    drawOverlays();
}

void ItemSelect::drawList() {
    if (!drawn || m_layout == nullptr) return;
    // Tab visibility is settled here and not in redraw, so a change of tab mode shows at the next
    // draw even if no cell was refreshed.
    if (m_tabTop != nullptr) m_tabTop->setVisible(m_tabMode);
    m_layout->render(false);
}

void ItemSelect::drawOverlays() {
    if (!drawn) return;
    // The order is the stacking order: whatever renders later covers what came before, and the
    // clip window ends up on top.
    if (m_submenuList) m_submenuList->draw();
    if (m_sortList) m_sortList->draw();
    if (m_filterLayout != nullptr) m_filterLayout->render(false);
    if (m_balloon) m_balloon->draw();
    if (m_confirmList) m_confirmList->draw();
    if (m_clipWindow) m_clipWindow->render();
}

// Brings the layout nodes in line with the window's state without drawing anything. The dirty flag
// is cleared first, so a change flagged during the updates would not be lost. m_layoutMoved is
// raised last, so updateCells sees the value it had before this redraw.
void ItemSelect::redraw() {
    m_dirty = false;
    updateCells();
    updateWindows();
    updateScrollBar();
    m_layoutMoved = true;
}

void ItemSelect::updateCells() {
    vantor::UINode* sheet =
        m_layout != nullptr ? isdraw::findIn(m_layout->getRoot(), "sheet") : nullptr;
    if (sheet == nullptr) return;
    const std::int32_t top = m_grid.m_scrollTop;
    // The cursor's place on the visible page. With 5 columns, scroll top 2 and the cursor at row
    // 6, column 0, this is (6 - 2) * 5 + 0 = cell 20.
    const std::int32_t cursorCell = (m_grid.m_cursorRow - top) * kColumns + m_grid.m_cursorColumn;
    const bool active = m_active && currentStep() != STEP_DETAIL;
    const std::int32_t shown = static_cast<std::int32_t>(m_shown.size());

    for (std::int32_t c = 0; c < kCells; ++c) {
        vantor::UINode* cell = sheet->getChildAt(c);
        if (cell == nullptr) continue;
        // Two steps lead from a cell to its entry: the position in m_shown, then the index stored
        // there into m_entries. With scroll top 2, cell 20 is position 30. Either number out of
        // range leaves the entry null, and the cell is hidden.
        const std::int32_t index = top * kColumns + c;
        const std::int32_t entryIndex =
            index >= 0 && index < shown ? m_shown[static_cast<std::size_t>(index)] : -1;
        vantor::ItemRef* entry =
            entryIndex >= 0 && entryIndex < static_cast<std::int32_t>(m_entries.size())
                ? &m_entries[static_cast<std::size_t>(entryIndex)]
                : nullptr;
        // Hidden cells are skipped before their parts are updated, so those keep old values until
        // an entry fills the cell again.
        if (entry == nullptr || entry->item == nullptr || entry->item->itemId < 0) {
            cell->setVisible(false);
            continue;
        }
        cell->setVisible(true);
        const vantor::ItemInstance& item = *entry->item;

        // In confirm mode the highlight belongs to the confirm window, so no cell has one.
        const bool highlighted = c == cursorCell && !m_confirmMode && cursorHighlight;
        isdraw::show(cell, "highlight", highlighted);
        if (highlighted) {
            // Image 0 is the highlight of a window that has the input, image 1 the one shown while
            // it is inactive or the detail step runs.
            isdraw::setImageNo(cell, "highlight", active ? 0 : 1);
            isdraw::show(cell, "screen_pointer_feed", active);
            vantor::UINode* ctrlNode = isdraw::findIn(cell, "anim_ctrl");
            if (vantor::UIAnimCtrl* ctrl = ctrlNode != nullptr ? ctrlNode->asAnimCtrl() : nullptr) {
                if (active) {
                    // Redraws can come while the animation runs, so play is called only when it
                    // has stopped.
                    if (!ctrl->isPlaying()) ctrl->play(true);
                } else {
                    ctrl->playing = false;
                    ctrl->rewind();
                }
            }
            if (active && m_layoutMoved) m_layout->updateTransforms();
        }

        if (vantor::UINode* picture = isdraw::findIn(cell, "item_image")) {
            const vantor::ItemRecord* record = vantor::ItemData::getItem(item.itemId);
            if (vantor::UIImage* image = picture->asImage())
                image->setImageNo(record != nullptr ? record->ImageNo : 0, false);
            isdraw::setColourWord(
                picture, isdraw::isUnknownMarked(item) ? isdraw::kUnknownTint : isdraw::kWhite);
        }

        // With newMarks off the node is not touched at all and keeps the visibility it had. The
        // two holder icons below follow the same rule with their own flags.
        if (newMarks) isdraw::show(cell, "new", item.newSign != 0);

        // The test of likedBy must stay ahead of the lookup, because -1 stands for nobody and is
        // no valid friend number.
        const bool liked = likeMarks && likedBy >= 0 && isItemPresented(likedBy, item.itemId);
        isdraw::show(cell, "like", liked);
        if (liked) {
            const std::int32_t reaction =
                vantor::FriendshipManager().presentReaction(likedBy, item.itemId);
            isdraw::setImageNo(cell, "like", reaction);
        }

        // A locked entry shows the check as well as the lock, even when it is not selected.
        isdraw::show(cell, "check", entry->selected != 0 || entry->valid == 0);
        isdraw::show(cell, "lock_image", entry->valid == 0);

        const std::int32_t count = entry->selectedCount;
        char text[16];
        if (count > 99)
            std::snprintf(text, sizeof text, "%d+", 99);
        else
            std::snprintf(text, sizeof text, "%d", count);
        isdraw::setText(cell, "number_yellow", text);
        // The colour compares the real count, not the clipped text: 120 of 150 and 150 of 150 both
        // read "99+", but the first is orange and the second white.
        isdraw::setTextColour(cell, "number_yellow",
                              count == item.count ? isdraw::kWhite : isdraw::kPartlyMarked);
        // A single item normally needs no number. Stacks from the material box show even a 1,
        // unless the item is an important one or a book.
        isdraw::show(cell, "number_yellow",
                     (entry->boxKind == isdraw::kMaterialBoxKind &&
                      !isdraw::isImportantOrBook(item.itemId)) ||
                         item.count >= 2);

        // A negative categoryPoints means no category is chosen, and the cell shows remaining
        // uses. From 0 up, it shows the item's points in that category instead, so the two numbers
        // never appear together.
        if (categoryPoints < 0) {
            const std::int32_t useType = vantor::ItemData::getItemUseType(item.itemId);
            const bool uses = useType != 2 && useType != 6 && useType != 8 && useType != 9;
            isdraw::show(cell, "number_green", uses);
            if (uses) isdraw::setNumber(cell, "number_green", item.uses);
            isdraw::show(cell, "category_point", false);
        } else {
            isdraw::show(cell, "number_green", false);
            isdraw::show(cell, "category_point", true);
            isdraw::setNumber(cell, "category_point", item.categoryValue(categoryPoints));
            const std::int32_t colour = item.getColor();
            // The guard keeps the table read in bounds. A colour outside 0..4 leaves the text in
            // the colour it already had.
            if (colour >= 0 && colour < 5)
                isdraw::setTextColour(cell, "category_point", isdraw::kElementColours[colour]);
        }

        if (equipmentIcons)
            isdraw::showHolder(cell, "icon", isdraw::holderPicture(entry->item, 0, 3));
        if (battleItemIcons)
            isdraw::showHolder(cell, "icon_use_item", isdraw::holderPicture(entry->item, 4, 8));
    }
}

void ItemSelect::updateWindows() {
    // The category-value variant leaves both windows below exactly as they were.
    if (m_categoryValueVariant || m_layout == nullptr) return;
    vantor::UINode* root = m_layout->getRoot();

    if (vantor::UINode* confirm = isdraw::findIn(root, "under_confirm_window")) {
        // Select mode 1 also waits for a full selection: with one entry marked, a maximum of 2
        // keeps the window hidden and a maximum of 1 shows it. The other non-zero modes need just
        // one marked entry.
        const bool visible = m_selectMode != 0 && selectedEntryCount() > 0 && m_active &&
                             (m_selectMode != 1 || isSelectionFull());
        confirm->setVisible(visible);
        if (visible) {
            isdraw::show(confirm, "confirm_highlight", m_confirmMode);
            isdraw::show(confirm, "ok_button", !m_confirmMode);
        }
    }

    vantor::UINode* count = isdraw::findIn(root, "under_count_window");
    if (count == nullptr) return;
    // Three cases share this window, and their order matters. Source 8 on a tab other than kind 8
    // must be caught here, since the next branch takes source 8 without looking at the tab.
    if (m_listKind == 4 || (m_sourceKind == 8 && m_tabBar.currentKind != 8)) {
        const bool visible = m_selectMode == 1;
        count->setVisible(visible);
        if (!visible) return;
        isdraw::show(count, "slash", true);
        // With a capacity set, the window weighs the selected total against it; otherwise it
        // counts marked entries against the maximum. One marked stack of 4 reads 4 of 10 in the
        // first case and 1 of 3 in the second.
        const bool byCapacity = m_capacity > 0;
        isdraw::setNumber(count, "now_total_number",
                          byCapacity ? selectedTotal() : selectedCount());
        isdraw::setNumber(count, "max_total_number", byCapacity ? m_capacity : m_maximum);
    } else if (m_listKind == 0 || m_sourceKind == 8) {
        count->setVisible(true);
        isdraw::setText(count, "now_total_number", "Empty");
        isdraw::show(count, "slash", false);
        // Both arms are cast to the shared base so that the conditional has one type and binds a
        // reference without copying a box.
        const vantor::ItemBox& box =
            m_sourceKind == 1 ? static_cast<const vantor::ItemBox&>(vantor::itemContainer())
                              : static_cast<const vantor::ItemBox&>(vantor::itemBasket());
        isdraw::setNumber(count, "max_total_number", box.freeSlots());
    } else {
        count->setVisible(false);
    }
}

void ItemSelect::updateScrollBar() {
    vantor::UINode* node =
        m_layout != nullptr ? isdraw::findIn(m_layout->getRoot(), "scroll_bar") : nullptr;
    vantor::UIScrollBar* bar = node != nullptr ? node->asScrollBar() : nullptr;
    if (bar == nullptr) return;
    // Works on a copy, so settings not assigned below keep their values and the bar receives the
    // four new ones in a single call.
    vantor::UIScrollBarSettings settings = bar->getSettings();
    // Rounds up to whole rows: 31 entries give (31 + 4) / 5 = 7. An empty list gives 0, which the
    // maximum below lifts to the visible row count, so the total is never less than a page.
    const std::int32_t rows = (static_cast<std::int32_t>(m_shown.size()) + kColumns - 1) / kColumns;
    settings.displayedLines = kVisibleRows;
    settings.totalLines = std::max(rows, kVisibleRows);
    settings.selectedLine = m_grid.m_cursorRow;
    settings.pageHead = m_grid.m_scrollTop;
    bar->setSettings(settings);
}
