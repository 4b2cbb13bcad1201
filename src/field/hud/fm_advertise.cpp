// The HUD element base: its own layout and the single-node switch.
#include "field/hud/fm_advertise.h"

#include "app/memory/memory_allocator.h"
#include "ui/database/ui_database.h"
#include "ui/node/ui_node.h"

FMAdvertise::~FMAdvertise() { releaseLayout(); }

void FMAdvertise::createLayout() {
    releaseLayout();
    layout = vantor::defaultHeapNew<vantor::UIDataBase>(m_layoutHeap);
    // After a failed allocation the element has no layout and m_ownsLayout is still false, so a
    // later release does nothing.
    if (layout == nullptr) return;
    m_ownsLayout = true;
    layout->clear(true);
}

bool FMAdvertise::drawLayout() {
    if (layout != nullptr) layout->render(false);
    return true;
}

void FMAdvertise::releaseLayout() {
    if (layout == nullptr) return;
    if (m_ownsLayout) {
        layout->unload();
        // Must run before m_layoutHeap is cleared below.
        vantor::defaultHeapDestroy(layout, m_layoutHeap);
    }
    layout = nullptr;
    m_ownsLayout = false;
    m_layoutHeap = nullptr;
}

void FMAdvertise::setEnabledOnNode(vantor::UINode* node, bool on, bool force) {
    // Tests the flag's old value: switching on from off without force sets just the flag and
    // leaves the node as it was.
    if ((enabled != 0 || force) && node != nullptr) node->setVisible(on);
    enabled = on ? 1 : 0;
}
