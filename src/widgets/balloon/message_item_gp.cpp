// The item-received window: its commands, the item picture and drawing.
#include "widgets/balloon/message_item_gp.h"

#include <cstdint>

#include "app/memory/memory_allocator.h"
#include "data/items/item_data.h"
#include "ui/database/ui_database.h"
#include "ui/image/ui_image.h"
#include "ui/node/ui_node.h"

namespace {

// Word n of the command, or the default when the command is shorter.
std::int32_t itemWindowWord(const EventCommand& cmd, std::size_t n, std::int32_t fallback) {
    return cmd.size() > n ? cmd[n] : fallback;
}

}  // namespace

// The members passed to defaultHeapNew here go to defaultHeapDestroy in the destructor, so the two
// calls must stay paired. If the allocation fails, m_layout stays null, which the other methods
// check for.
MessageItemGp::MessageItemGp(std::int32_t id) : m_id(id) {
    m_layout = vantor::defaultHeapNew<vantor::UIDataBase>(m_layoutHeap);
    if (m_layout != nullptr) m_layout->load(kLayoutPath);
}

MessageItemGp::~MessageItemGp() {
    vantor::defaultHeapDestroy(m_layout, m_layoutHeap);
    m_layout = nullptr;
}

void MessageItemGp::update(float dt) {
    // Animation goes on while the window is hidden; only draw looks at the shown flag.
    if (m_layout != nullptr) m_layout->animate(dt);
}

void MessageItemGp::draw() {
    if (m_shown != 0 && m_layout != nullptr) m_layout->render(false);
}

bool MessageItemGp::acceptsCommand(const EventCommand& cmd) {
    if (cmd.empty()) return false;
    if (cmd[0] != kCmdPosition && cmd[0] != kCmdItem && cmd[0] != kCmdShow) return false;
    // A command without an id counts as id -1, so only a window created with id -1 takes it.
    return itemWindowWord(cmd, 1, -1) == m_id;
}

// The id is not compared again here, so the caller must have asked acceptsCommand first.
bool MessageItemGp::execute(const EventCommand& cmd) {
    if (cmd.empty()) return true;
    switch (cmd[0]) {
        case kCmdPosition: {
            vantor::UINode* root = m_layout != nullptr ? m_layout->getRoot() : nullptr;
            if (root == nullptr) break;
            // The position is zeroed first, so a command with fewer than five words (code, id, x,
            // y, z) moves the window to the origin instead of leaving it in place. With all five,
            // 64000 becomes 640.0.
            root->position = {0, 0, 0, 0};
            if (cmd.size() >= 5) {
                root->position = {static_cast<float>(cmd[2]) / 100.0f,
                                  static_cast<float>(cmd[3]) / 100.0f,
                                  static_cast<float>(cmd[4]) / 100.0f, 0.0f};
            }
            break;
        }
        case kCmdItem:
            showItemPicture(cmd);
            break;
        case kCmdShow:
            setShown(itemWindowWord(cmd, 2, 0) != 0);
            break;
        default:
            break;
    }
    return true;
}

void MessageItemGp::showItemPicture(const EventCommand& cmd) {
    // Computed wide so that no item and group overflow into a valid number.
    const std::int64_t number = static_cast<std::int64_t>(itemWindowWord(cmd, 2, -1)) +
                                kItemGroupSize * itemWindowWord(cmd, 3, 0);
    // This check must come before the narrowing cast below. Item 3 of group 1 gives 3 + 384 = 387
    // and passes; item -123 of group 11184811 gives 4294967301, which would wrap to 5.
    if (number < 0 || number > INT32_MAX) return;
    const vantor::ItemRecord* item = vantor::ItemData::getItem(static_cast<std::int32_t>(number));
    if (item == nullptr || m_layout == nullptr || m_layout->getRoot() == nullptr) return;
    vantor::UINode* node = m_layout->getRoot()->findNode("item_image");
    // A node that is missing or is not an image leaves the picture unchanged.
    vantor::UIImage* image = node != nullptr ? node->asImage() : nullptr;
    if (image != nullptr) image->setImageNo(item->ImageNo, false);
}
