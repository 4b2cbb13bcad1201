// The encyclopedia's answers to the field: whether the clip list may open, and the clip window
// the field's clip state shows (installed by the program's entry). The window is the bookmark
// window for a caller outside the book; it lists nothing until the clip list fills it, closes on
// cancel, and reports a chosen bookmark, which the caller turns into a page request and then
// closes the window. Game thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "event/services/event_area_services.h"
#include "library/clip/clip_window.h"

class LibraryEventServices : public EventLibraryServices {
public:
    LibraryEventServices();
    ~LibraryEventServices() override;

    // Event 192 has been executed (the encyclopedia's opening has no open mode yet, so it is
    // never 1).
    bool isLibraryClipAvailable() override;
    // Made when missing, then loaded (open, nothing chosen).
    bool openClipWindow() override;
    // The window's input; false once it has closed or been closed, and without a window.
    bool clipWindowInput(float dt) override;
    void updateClipWindow(float dt) override;
    void drawClipWindow() override;
    // The chosen bookmark's 16 bytes as four words.
    bool clipWindowChoice(std::int32_t (&words)[4]) override;
    // The choice forgotten; the window reports closed at its next input.
    void closeClipWindow() override;
    void releaseClipWindow() override;

    // The open window, or null (tests list bookmarks in it and choose).
    ClipWindowCallOther* window() { return m_window.get(); }

private:
    std::unique_ptr<ClipWindowCallOther> m_window;
    bool m_closing = false;
};

// Lives for the whole run.
EventLibraryServices& libraryEventServices();
