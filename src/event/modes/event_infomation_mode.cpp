// The event flag overlay: its code-built layout and the line that follows the running event.
#include "event/modes/event_infomation_mode.h"

#include <cstdio>

#include "app/input/input.h"
#include "app/modes/core/object_heap.h"
#include "event/script/event.h"
#include "event/script/event_index_tables.h"
#include "event/script/event_runner.h"
#include "ui/database/ui_database.h"
#include "ui/node/ui_node.h"
#include "ui/text/ui_text.h"

// Keeps one line of text in step with the running event and draws it on demand. Each update reads
// the toggle button, asks the runner for its current event and, when that event's index differs
// from the last one shown, has showEvent build a new text node; draw then renders the layout only
// while the visible flag is set. The constructor prepares just the layout and the node the text
// hangs under. It may stop early when something cannot be made, so the other methods test the
// layout for null before they use it.
EventInfomationMode::EventInfomationMode(GameModeManager* manager)
    : GameModeBase(manager, GAME_MODE_TYPE_INFO_DEBUG_EVENT_FLAG) {
    m_layout = vantor::newObject<vantor::UIDataBase>();
    if (m_layout == nullptr) return;
    m_layout->clear(true);
    vantor::UINode* root = m_layout->getRoot();
    if (root == nullptr) return;
    if (vantor::UINode* parent = vantor::UINode::create(m_layout)) {
        parent->attachTo(root, true);
        parent->setName(kParentNode);
    }
}

EventInfomationMode::~EventInfomationMode() {
    // The layout made the text node and must delete it, so this comes before the layout itself is
    // destroyed.
    if (m_layout != nullptr && m_textNode != nullptr) m_layout->deleteNode(m_textNode);
    m_textNode = nullptr;
    vantor::deleteObject(m_layout);
}

bool EventInfomationMode::preUpdate(float) { return true; }

// The manager skips the pre-update of layer 0 while events run, so the input is read here.
bool EventInfomationMode::update(float dt) {
    if (vantor::isPadButton(kToggleButton, vantor::PAD_QUERY_PRESSED, nullptr))
        m_visible = !m_visible;
    EventRunner* runner = getEventRunner();
    const Event* event = runner != nullptr ? runner->currentEvent() : nullptr;
    // The line is followed while hidden too, so it is current when it becomes visible. Only the
    // index is compared: event 12 started with variant 3 and then with variant 7 keeps "CondNo:3".
    // Index -1 leaves the last line standing.
    if (event != nullptr && event->eventIndex() != -1 && event->eventIndex() != m_shownIndex)
        showEvent(event->eventIndex(), event->variant());
    if (m_layout != nullptr) m_layout->animate(dt);
    return true;
}

bool EventInfomationMode::postUpdate(float) { return true; }

bool EventInfomationMode::draw() {
    if (m_visible && m_layout != nullptr) m_layout->render(false);
    return true;
}

void EventInfomationMode::showEvent(std::int32_t index, std::int32_t variant) {
    if (m_layout == nullptr) return;
    // The old node goes first, so the parent never holds two lines. The pointer is cleared at once
    // because the creation below can fail, and the destructor would otherwise delete the same node
    // again.
    if (m_textNode != nullptr) m_layout->deleteNode(m_textNode);
    m_textNode = nullptr;

    const char* name = getEventIdName(index);
    // Large enough for any 32-bit number with its sign and terminator. The variant prints signed,
    // so -4 ends the line with " CondNo:-4".
    char condition[32];
    std::snprintf(condition, sizeof condition, "%d", variant);
    m_text = std::string(name != nullptr ? name : "") + " CondNo:" + condition;

    vantor::UINode* root = m_layout->getRoot();
    vantor::UINode* parent = root != nullptr ? root->findNode(kParentNode) : nullptr;
    if (parent != nullptr) {
        m_textNode = vantor::UIText::create(m_layout);
        if (m_textNode != nullptr) {
            m_textNode->attachTo(parent, true);
            m_textNode->setText(m_text.c_str());
            // Each cast keeps only the low byte of the shifted word: 0xFF80F0FF gives alpha 0xFF,
            // red 0x80, green 0xF0 and blue 0xFF.
            m_textNode->color.a = static_cast<std::uint8_t>(kTextColor >> 24);
            m_textNode->color.r = static_cast<std::uint8_t>(kTextColor >> 16);
            m_textNode->color.g = static_cast<std::uint8_t>(kTextColor >> 8);
            m_textNode->color.b = static_cast<std::uint8_t>(kTextColor);
            m_textNode->position.x = kTextX;
            m_textNode->position.y = kTextY;
        }
    }
    // Stored even if no text node could be made, so the same index is not tried again every frame.
    m_shownIndex = index;
}
