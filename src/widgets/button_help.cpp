// The button-help bar in its small form.
#include "widgets/button_help.h"

#include "ui/database/ui_database.h"

namespace {
// Set and cleared by create and release without a lock, so both must be ordered against other
// threads that use the bar.
ButtonHelp* g_buttonHelp = nullptr;
}

ButtonHelp* ButtonHelp::create() {
    // A repeated create hands back the same object with its counts, positions and layout
    // untouched.
    if (!g_buttonHelp) g_buttonHelp = new ButtonHelp();
    return g_buttonHelp;
}

void ButtonHelp::release() {
    delete g_buttonHelp;
    g_buttonHelp = nullptr;
}

ButtonHelp* ButtonHelp::get() { return g_buttonHelp; }

ButtonHelp::~ButtonHelp() { delete m_shade; }

bool ButtonHelp::load() {
    if (m_shade == nullptr) m_shade = new vantor::UIDataBase();
    m_shade->clear(true);
    if (!m_shade->load(kShadeLayout)) {
        // Dropping the database keeps isLoaded, a plain null test, in step with the last load;
        // pointers taken from shadeLayout end here.
        delete m_shade;
        m_shade = nullptr;
        return false;
    }
    if (vantor::UINode* root = m_shade->getRoot()) root->setVisible(true);
    return true;
}

void ButtonHelp::update(float dt) {
    ++updates;
    // Only the top is limited: 0.25 becomes 0.1, while 0.016 passes unchanged.
    lastDt = dt > 0.1f ? 0.1f : dt;
    m_drawnThisFrame = false;
}

void ButtonHelp::drawOnce() {
    if (m_drawnThisFrame) return;
    m_drawnThisFrame = true;
    ++draws;
}

void ButtonHelp::resetEntryPositions() {
    for (EntryPosition& entry : m_entries) entry = EntryPosition{};
}

const ButtonHelp::EntryPosition& ButtonHelp::entryPosition(int entry) const {
    return entry >= 0 && entry < kEntryCount ? m_entries[entry] : m_entries[0];
}

void ButtonHelp::setEntryPosition(int entry, float x, float y) {
    if (entry < 0 || entry >= kEntryCount) return;
    m_entries[entry].x = x;
    m_entries[entry].y = y;
}
