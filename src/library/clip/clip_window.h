// The encyclopedia's bookmark (clip) window.
//
// Provisional: the least form of the window. It keeps the list of bookmarks it offers, the chosen
// entry and whether it has closed, and draws nothing; the encyclopedia's real window (layout,
// menus, opening and closing animations, sub-menu) replaces it.
//
// The player acts through the pad (decide picks the entry under the cursor, cancel closes) or,
// in tests, through choose() and cancel(), which the next handleInput applies. ClipWindowCallOther
// reports a choice and stays open (its caller requests the page and calls close() to forget the
// choice); ClipWindowInLibrary closes on a choice. The base window would list the clip list,
// which does not exist yet: it lists nothing.
//
// appendItemClipTargets lists the pages of one held item. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "library/clip/library_bookmark.h"

namespace vantor {
struct ItemInstance;
}

class ClipWindow {
public:
    ClipWindow() = default;
    virtual ~ClipWindow() = default;
    ClipWindow(const ClipWindow&) = delete;
    ClipWindow& operator=(const ClipWindow&) = delete;

    // Open again: closed := false, choice forgotten, list refreshed.
    void load();
    // Applies the frame's input (pad, or a scripted choice or cancel); true once closed.
    bool handleInput(float frameTime);
    // True.
    bool update(float frameTime);
    // Draws nothing (least form).
    void render() {}
    // The chosen entry; null when none is chosen.
    const LibraryBookmark* getSelectedEntry() const;
    // Ready for further use: closed := false, the choice forgotten, the list refreshed.
    void close();
    // The listed bookmarks, in display order.
    void refresh();

    bool isClosed() const { return m_closed; }
    const std::vector<LibraryBookmark>& entries() const { return m_entries; }
    std::int32_t cursor() const { return m_cursor; }
    // Cursor row (clamped to the list) for the next decide.
    void setCursor(std::int32_t row);

    // Test hooks: the player picks the entry at the row, or cancels; the next handleInput
    // acts on it.
    void choose(std::int32_t row);
    void cancel();

protected:
    // Fills the emptied entry list.
    virtual void fillEntries() {}
    // A decided row: selected := row, and the window stays open unless the variant closes.
    virtual void onDecided(std::int32_t row);

    std::vector<LibraryBookmark> m_entries;
    std::int32_t m_selected = -1;
    bool m_closed = false;

private:
    std::int32_t m_cursor = 0;
    std::int32_t m_scriptedChoice = -1;
    bool m_scriptedCancel = false;
};

// Lists a given set of bookmarks inside the book; a choice closes the window.
class ClipWindowInLibrary : public ClipWindow {
public:
    // Keeps a copy of the list and opens the window (load).
    void setEntries(const std::vector<LibraryBookmark>& targets);

protected:
    void fillEntries() override;
    void onDecided(std::int32_t row) override;

    std::vector<LibraryBookmark> m_targets;
};

// Lists a given set of bookmarks for a caller outside the book; a choice is reported and the
// window stays open.
class ClipWindowCallOther : public ClipWindowInLibrary {
protected:
    void onDecided(std::int32_t row) override;
};

// Appends the pages of a held item: its item page, then, unless the item is marked, a page per
// effect and per trait. Nothing for an empty record.
void appendItemClipTargets(std::vector<LibraryBookmark>& list, const vantor::ItemInstance& item);
