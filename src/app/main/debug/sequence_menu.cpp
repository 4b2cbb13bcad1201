// Development sequence: a layout test of code-built list menus.
#include "app/main/debug/sequence_menu.h"

#include <string>

#include "app/main/debug/sequence_common.h"
#include "app/input/pad_controller.h"
#include "app/memory/text.h"
#include "app/modes/core/object_heap.h"
#include "ui/menu/simple_menu.h"
#include "ui/menu/ui_menu_item.h"
#include "ui/node/ui_node.h"
#include "ui/text/jtext.h"

namespace {

// Builds one list menu per style name, fills it with copies of one line and takes the confirm flag
// from two of its rows. The frame methods then run over the menus built, and the destructor
// deletes them.
constexpr const char* kMenuStyles[] = {"default_menu"};
constexpr std::int32_t kUnconfirmableRows[] = {3, 5};

}  // namespace

SequenceMenuTest::SequenceMenuTest() {
    debug_sequence::setBackgroundColor(0);
    // Layouts hold code page 932 text.
    const std::string line = vantor::utf8ToShiftJis("あいうえお12345");
    std::int32_t index = 0;
    for (const char* style : kMenuStyles) {
        auto* menu = vantor::newObject<vantor::SimpleMenu>();
        // Stops at the first failed creation and keeps the menus made so far, so m_menus holds no
        // null and its loops need no check.
        if (menu == nullptr) break;
        menu->load(10, 0.0f, false, style);
        for (std::int32_t n = 0; n < kItemsPerMenu; ++n) {
            vantor::UIMenuItem* item = menu->addItem(line.c_str());
            if (vantor::JText* count = vantor::UINode::findJText(item, "item_count"))
                count->setText("123");
        }
        // Menus stand side by side: the first at x 0, a second would be at 400.
        menu->setPosition(kMenuSpacing * static_cast<float>(index), 0.0f, 0.0f, 0.0f);
        m_menus.push_back(menu);
        if (vantor::VNPadController* pad = menu->getPadController()) {
            for (const std::int32_t row : kUnconfirmableRows) {
                // Cells lie row after row, so this is the row's first column: with 2 columns, rows
                // 3 and 5 give cells 6 and 10.
                const std::size_t cell =
                    static_cast<std::size_t>(row) * static_cast<std::size_t>(pad->m_columns);
                if (row < pad->m_rows && cell < pad->m_cells.size())
                    pad->m_cells[cell] &= static_cast<std::uint8_t>(~vantor::PAD_CELL_CONFIRMABLE);
            }
        }
        ++index;
    }
}

SequenceMenuTest::~SequenceMenuTest() {
    for (vantor::SimpleMenu* menu : m_menus) vantor::deleteObject(menu);
}

void SequenceMenuTest::preUpdate(float frameTime) {
    for (vantor::SimpleMenu* menu : m_menus) menu->handleInputs(frameTime);
    if (debug_sequence::exitPressed(kEndButton, "")) debug_sequence::popSelf(this);
}

void SequenceMenuTest::update(float frameTime) {
    for (vantor::SimpleMenu* menu : m_menus) menu->animate(frameTime);
}

void SequenceMenuTest::draw() {
    for (vantor::SimpleMenu* menu : m_menus) menu->render();
}
