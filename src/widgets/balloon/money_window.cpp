// The money window: the player's money as text.
#include "widgets/balloon/money_window.h"

#include <algorithm>
#include <cstdio>

#include "app/memory/memory_allocator.h"
#include "save/state/user_data_money.h"
#include "ui/database/ui_database.h"
#include "ui/node/ui_node.h"
#include "ui/text/ui_text.h"

// As the allocation can fail, the other methods check m_layout for null before using it. The heap
// member filled in here is needed again by the destructor.
MoneyWindow::MoneyWindow() {
    m_layout = vantor::defaultHeapNew<vantor::UIDataBase>(m_layoutHeap);
    if (m_layout != nullptr) m_layout->load(kLayoutPath);
}

MoneyWindow::~MoneyWindow() {
    vantor::defaultHeapDestroy(m_layout, m_layoutHeap);
    m_layout = nullptr;
}

void MoneyWindow::update(float dt) {
    const std::int32_t money = getMoney();
    if (money != m_shownMoney) {
        vantor::UINode* root = m_layout != nullptr ? m_layout->getRoot() : nullptr;
        vantor::UIText* text =
            root != nullptr ? vantor::UINode::findText(root, "PocketMoneyValueText") : nullptr;
        if (text != nullptr) {
            char digits[16];
            // 1000000 is written as 999999 and -1 as 0, so at most six digits and the terminator
            // go into the buffer.
            std::snprintf(digits, sizeof digits, "%d", std::clamp(money, 0, kShownMax));
            text->setText(digits);
        }
        // The unclamped amount is kept, and it is kept even when there is no text node, so the
        // lookup is not repeated in each frame while the money stays the same.
        m_shownMoney = money;
    }
    if (m_layout != nullptr) m_layout->animate(dt);
}

void MoneyWindow::draw() {
    if (m_layout != nullptr) m_layout->render(false);
}

void MoneyWindow::setVisible(bool visible) {
    // Visibility is held by the root node alone; without a root this does nothing and isVisible
    // gives false.
    vantor::UINode* root = m_layout != nullptr ? m_layout->getRoot() : nullptr;
    if (root != nullptr) root->setVisible(visible);
}

bool MoneyWindow::isVisible() const {
    const vantor::UINode* root = m_layout != nullptr ? m_layout->getRoot() : nullptr;
    return root != nullptr && root->isVisible();
}
