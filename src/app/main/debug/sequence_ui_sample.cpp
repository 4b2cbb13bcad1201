// Development sequences of the UI framework: the message-log sample and the empty placeholder.
#include "app/main/debug/sequence_ui_sample.h"

#include <cstdio>
#include <string>

#include "app/main/debug/sequence_common.h"
#include "app/input/input.h"
#include "app/memory/text.h"
#include "ui/menu/ui_menu.h"
#include "ui/node/ui_node.h"
#include "ui/text/ui_text.h"

namespace {

// Runs a message-log menu inside a loaded layout, next to a placeholder that does nothing but wait
// for its exit button. In a frame, preUpdate turns pad buttons into menu changes, writes the
// menu's last result as text and then passes input to the layout; update animates and draw
// renders. The menu pointer is looked up once in the constructor and belongs to the layout. This
// counter is shared by all instances and is never reset here.
std::int32_t g_itemCounter = 0;

// Layouts hold code page 932 text; the formats are written here in UTF-8.
void setText(vantor::UINode* start, const char* path, const std::string& utf8) {
    // A path without a text node is skipped silently.
    if (vantor::UIText* text = vantor::UINode::findText(start, path))
        text->setText(vantor::utf8ToShiftJis(utf8.c_str()).c_str());
}

// The arguments go through C varargs, so their types must match the pattern. Longer results are
// cut at 127 bytes; the longest one here needs 39.
template <class... Args>
std::string format(const char* pattern, Args... args) {
    char text[128];
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

}  // namespace

SequenceUISample::SequenceUISample() {
    debug_sequence::setBackgroundColor(0);
    m_layout.load(kLayout);
    vantor::UINode* root = m_layout.getRoot();
    vantor::UINode* node = root != nullptr ? root->findNode("msg_log") : nullptr;
    // Without the layout or its menu this stays null, and the sequence still runs and can be left.
    m_menu = node != nullptr ? node->asMenu() : nullptr;
    // A decision keeps the sample's menu running.
    if (m_menu != nullptr) m_menu->setAutoOff(false);
}

std::int32_t SequenceUISample::nextItemNumber() { return g_itemCounter; }

void SequenceUISample::preUpdate(float frameTime) {
    if (debug_sequence::exitPressed(kEndButton, "#PAD_R3")) {
        // Nothing of this object is touched after the pop, hence the return straight after it.
        debug_sequence::popSelf(this);
        return;
    }
    if (vantor::isPadButton(kAddButton, vantor::PAD_QUERY_PRESSED, "#PAD_TRIANGLE")) {
        addLine();
    } else if (vantor::isPadButton(kRemoveButton, vantor::PAD_QUERY_PRESSED, "#PAD_CROSS")) {
        if (m_menu != nullptr) {
            // On an empty list there is no item at the cursor, so nothing is removed.
            if (vantor::UIMenuItem* item = m_menu->getItemAt(m_menu->getCursorIndex()))
                m_menu->removeItem(item);
        }
    } else if (vantor::isPadButton(kClearButton, vantor::PAD_QUERY_PRESSED, "#PAD_SQUARE")) {
        if (m_menu != nullptr) m_menu->clearItems();
    }
    if (m_menu != nullptr) {
        vantor::UINode* root = m_layout.getRoot();
        const std::int32_t cursor = m_menu->getCursorIndex();
        // The result is read before handleInputs runs below, so it is the one left by the previous
        // frame's input.
        switch (m_menu->getInputResult()) {
            case vantor::UI_MENU_RESULT_DECIDED:
                setText(root, "text_result", format("%d番目を選択しました\n", cursor));
                break;
            case vantor::UI_MENU_RESULT_MOVED:
                setText(root, "page_text",
                        format("%d/%d\n", cursor + 1, m_menu->getItemCount() + 1));
                break;
            default:
                break;
        }
    }
    m_layout.handleInputs(frameTime);
}

void SequenceUISample::addLine() {
    vantor::UINode* root = m_layout.getRoot();
    vantor::UINode* source = root != nullptr ? root->findNode("msg_template") : nullptr;
    if (m_menu == nullptr || source == nullptr) return;
    // The copy starts without a parent and gets its text before it joins the menu.
    vantor::UINode* line = m_layout.cloneTree(source, nullptr);
    if (line == nullptr) return;
    setText(line, "msg_text", format("追加項目%d", g_itemCounter));
    // A line that did not become an item would stay detached for the layout's life.
    if (m_menu->addItem(line) == nullptr) {
        m_layout.deleteNode(line);
        return;
    }
    // The number moves on only once the line is in the menu, so a failed add leaves no gap.
    ++g_itemCounter;
}

void SequenceUISample::update(float frameTime) { m_layout.animate(frameTime); }

void SequenceUISample::draw() { m_layout.render(false); }

void SequenceDLCTest::preUpdate(float) {
    if (debug_sequence::exitPressed(kEndButton, "#PAD_CROSS")) debug_sequence::popSelf(this);
}
