// The bookmark window's least form and the item's bookmark targets.
#include "library/clip/clip_window.h"

#include "app/input/input.h"
#include "data/items/item_instance.h"

namespace {

// Turns pad or scripted input into a chosen row or a closed window. handleInput settles the
// frame's action and passes a valid row to the virtual onDecided, where each variant decides
// whether to close. load, close and setEntries all end in refresh, which rebuilds the entries
// through the virtual fillEntries.
constexpr std::uint32_t kDecideCommand = 4;
constexpr std::uint32_t kCancelCommand = 5;

}  // namespace

void ClipWindow::load() {
    m_closed = false;
    m_selected = -1;
    m_scriptedChoice = -1;
    m_scriptedCancel = false;
    refresh();
}

void ClipWindow::refresh() {
    m_entries.clear();
    fillEntries();
    // Clamps again because the new list may be shorter: cursor 4 over two entries becomes 1.
    setCursor(m_cursor);
}

void ClipWindow::setCursor(std::int32_t row) {
    const auto count = static_cast<std::int32_t>(m_entries.size());
    m_cursor = row < 0 || count == 0 ? 0 : (row >= count ? count - 1 : row);
}

void ClipWindow::choose(std::int32_t row) { m_scriptedChoice = row; }

void ClipWindow::cancel() { m_scriptedCancel = true; }

bool ClipWindow::handleInput(float) {
    if (m_closed) return true;
    const bool cancelled = m_scriptedCancel ||
                           vantor::isPadCommand(kCancelCommand, vantor::PAD_QUERY_PRESSED, "Close");
    std::int32_t decided = m_scriptedChoice;
    // Both hooks are cleared before the cancel return, so a cancel also drops a choice queued for
    // the same frame instead of leaving it for a later one.
    m_scriptedCancel = false;
    m_scriptedChoice = -1;
    if (cancelled) {
        m_closed = true;
        return true;
    }
    // A scripted row takes precedence over the pad, even when it is out of range and gets ignored
    // below.
    if (decided < 0 && !m_entries.empty() &&
        vantor::isPadCommand(kDecideCommand, vantor::PAD_QUERY_PRESSED, "Select")) {
        decided = m_cursor;
    }
    if (decided >= 0 && decided < static_cast<std::int32_t>(m_entries.size())) {
        m_cursor = decided;
        onDecided(decided);
    }
    return m_closed;
}

bool ClipWindow::update(float) { return true; }

const LibraryBookmark* ClipWindow::getSelectedEntry() const {
    if (m_selected < 0 || m_selected >= static_cast<std::int32_t>(m_entries.size())) return nullptr;
    // Points into m_entries, so the next refresh, load or close invalidates it; copy the entry
    // first.
    return &m_entries[static_cast<std::size_t>(m_selected)];
}

void ClipWindow::close() {
    m_closed = false;
    m_selected = -1;
    refresh();
}

void ClipWindow::onDecided(std::int32_t row) { m_selected = row; }

void ClipWindowInLibrary::setEntries(const std::vector<LibraryBookmark>& targets) {
    m_targets = targets;
    load();
}

void ClipWindowInLibrary::fillEntries() { m_entries = m_targets; }

void ClipWindowInLibrary::onDecided(std::int32_t row) {
    m_selected = row;
    m_closed = true;
}

void ClipWindowCallOther::onDecided(std::int32_t row) { m_selected = row; }

void appendItemClipTargets(std::vector<LibraryBookmark>& list, const vantor::ItemInstance& item) {
    if (item.itemId == -1) return;
    list.push_back(makeItemBookmark(item.itemId));
    if (item.mark != 0) return;
    for (const std::int16_t effect : item.effects) {
        if (effect != -1) list.push_back(makeEffectBookmark(effect));
    }
    for (std::int32_t slot = 0; slot < 3; ++slot) {
        const std::int32_t trait = item.getTrait(slot);
        // Id 0 is a real trait: slots holding -2, 33 and 0 add pages for 33 and 0.
        if (trait != -1 && trait != -2) list.push_back(makeTraitBookmark(trait));
    }
}
