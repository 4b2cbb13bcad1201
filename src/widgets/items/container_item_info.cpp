// The container screen's detail panel.
#include "widgets/items/container_item_info.h"

#include <string>

#include "app/memory/memory_allocator.h"
#include "app/memory/text.h"
#include "data/items/item_data.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/database/ui_database.h"
#include "ui/image/ui_image.h"
#include "ui/node/ui_node.h"
#include "ui/text/ui_text.h"

// Loads a layout and writes an item type's picture and name into its nodes, then animates and
// renders it while an item id is set. Both the constructor and setItem go through showItem, and an
// id of -1 is the state that stops update and draw. The fade runs on an animation belonging to the
// layout, guarded by a shown flag that is separate from the item id and from the visibility of the
// "top" node.
ContainerItemInfo::ContainerItemInfo(const vantor::ItemInstance* item) {
    m_layout = vantor::defaultHeapNew<vantor::UIDataBase>(m_layoutHeap);
    if (m_layout != nullptr) {
        m_layout->load(kLayoutPath);
        m_fade = m_layout->findAnimCtrl("fade_in");
    }
    if (item != nullptr) showItem(item->itemId);
}

ContainerItemInfo::~ContainerItemInfo() {
    // The layout goes back with the heap pointer filled in when it was made. The fade control was
    // found in the layout and is not released separately.
    vantor::defaultHeapDestroy(m_layout, m_layoutHeap);
    m_layout = nullptr;
}

bool ContainerItemInfo::update(float dt) {
    if (m_itemId != -1 && m_layout != nullptr) m_layout->animate(dt);
    return true;
}

void ContainerItemInfo::setItem(const vantor::ItemInstance* item) {
    if (item == nullptr) {
        // Only the id changes, so the nodes keep the last picture and name.
        m_itemId = -1;
        return;
    }
    showItem(item->itemId);
}

void ContainerItemInfo::showItem(std::int32_t itemId) {
    // Stored before the layout is checked, so itemId() answers correctly even for a panel without
    // nodes.
    m_itemId = itemId;
    if (itemId == -1 || m_layout == nullptr) return;
    vantor::UINode* root = m_layout->getRoot();
    if (root == nullptr) return;
    const vantor::ItemRecord* record = vantor::ItemData::getItem(itemId);
    if (vantor::UINode* node = root->findNode("item_image")) {
        // An id without a record falls back to picture 0.
        if (vantor::UIImage* image = node->asImage())
            image->setImageNo(record != nullptr ? record->ImageNo : 0, true);
    }
    if (vantor::UIText* text = vantor::UINode::findText(root, "item_text")) {
        // The item tables hold UTF-8; texts take code page 932. An unknown id shows no name.
        const char* name = vantor::ItemData::getItemName(itemId);
        text->setText(vantor::utf8ToShiftJis(name != nullptr ? name : "").c_str());
    }
}

bool ContainerItemInfo::draw() {
    if (m_itemId != -1 && m_layout != nullptr) m_layout->render(false);
    return true;
}

void ContainerItemInfo::setVisible(bool visible) {
    vantor::UINode* root = m_layout != nullptr ? m_layout->getRoot() : nullptr;
    vantor::UINode* top = root != nullptr ? root->findNode("top") : nullptr;
    if (top != nullptr) top->setVisible(visible);
}

void ContainerItemInfo::startFade(bool backwards) {
    // Recorded before the animation is checked, so isShown() follows the calls even when the
    // layout has no "fade_in".
    m_shown = !backwards;
    if (m_fade == nullptr) return;
    m_fade->reverse = backwards;
    m_fade->rewind();
    m_fade->play(true);
}

void ContainerItemInfo::fadeIn() {
    if (!m_shown) startFade(false);
}

void ContainerItemInfo::fadeOut() {
    // A new panel counts as not shown, so a fade-out before any fade-in does nothing.
    if (m_shown) startFade(true);
}
