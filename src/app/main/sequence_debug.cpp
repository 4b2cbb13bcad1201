// Debug: the item-container test sequence.
#include "app/main/sequence_debug.h"

#include "app/input/input.h"
#include "data/items/item_box.h"
#include "data/items/item_instance.h"
#include "platform/win32/win32.h"
#include "ui/pointer/ui_screen_pointer.h"
#include "widgets/items/container_select.h"
#include "widgets/screen/button_help.h"

// Stocks the item container with random items and runs one selection screen over it. preUpdate
// latches the end in m_done. The update that follows in the frame then asks for the pop and leaves
// the screen alone.
SequenceItemContainerTest::SequenceItemContainerTest() {
    for (std::int32_t n = 0; n < kItemCount; ++n) {
        // The remainder runs from 0 to 946 inclusive, and the same id can come up more than once.
        const vantor::ItemInstance item(win32::rand() % (kLastItemId + 1));
        vantor::itemContainer().add(item, 1, false);
    }
    m_select = new ContainerSelect();
    m_select->setPosition(kScreenX, kScreenY);
}

SequenceItemContainerTest::~SequenceItemContainerTest() { delete m_select; }

void SequenceItemContainerTest::preUpdate(float frameTime) {
    if (vantor::isPadButton(kEndButton, vantor::PAD_QUERY_PRESSED, nullptr)) m_done = 1;
    // The player left the screen's menu.
    if (m_select->isMenuDecided()) m_done = 1;
    // Input comes after the check, so a menu left here ends the sequence on the next frame.
    m_select->updateInput(frameTime);
}

void SequenceItemContainerTest::update(float frameTime) {
    if (m_done != 0) {
        setRequest(REQUEST_POP, nullptr);
        return;
    }
    m_select->update(frameTime);
    if (ButtonHelp* help = ButtonHelp::instance()) help->update(frameTime);
}

void SequenceItemContainerTest::draw() {
    m_select->draw();
    if (vantor::UIScreenPointer* pointer = vantor::UIScreenPointer::instance()) pointer->hide();
    if (ButtonHelp* help = ButtonHelp::instance()) help->drawOnce();
}
