// The encyclopedia's clip window for the field and the clip list's availability.
#include "library/clip/library_event_services.h"

#include <cstring>
#include <new>

#include "save/state/event_state.h"

namespace {

// The clip list opens once this event has run.
constexpr std::int32_t kLibraryClipEvent = 192;

// The instance libraryEventServices() hands out; any other LibraryEventServices object has its own
// window and closing flag.
LibraryEventServices g_libraryEventServices;

}  // namespace

LibraryEventServices::LibraryEventServices() = default;

LibraryEventServices::~LibraryEventServices() = default;

bool LibraryEventServices::isLibraryClipAvailable() { return isEventExecuted(kLibraryClipEvent); }

bool LibraryEventServices::openClipWindow() {
    // A window left from an earlier opening is reused. With nothrow, failing to allocate the
    // window object gives the false below instead of an exception.
    if (m_window == nullptr) m_window.reset(new (std::nothrow) ClipWindowCallOther());
    if (m_window == nullptr) return false;
    m_closing = false;
    m_window->load();
    return true;
}

bool LibraryEventServices::clipWindowInput(float dt) {
    if (m_window == nullptr || m_closing) return false;
    // The window answers true once it has closed.
    return !m_window->handleInput(dt);
}

void LibraryEventServices::updateClipWindow(float dt) {
    if (m_window != nullptr) static_cast<void>(m_window->update(dt));
}

void LibraryEventServices::drawClipWindow() {
    if (m_window != nullptr) m_window->render();
}

bool LibraryEventServices::clipWindowChoice(std::int32_t (&words)[4]) {
    const LibraryBookmark* chosen = m_window != nullptr ? m_window->getSelectedEntry() : nullptr;
    if (chosen == nullptr) return false;
    static_assert(sizeof(LibraryBookmark) == sizeof words);
    // The bytes are copied out because closeClipWindow refreshes the list the pointer refers into.
    // With nothing chosen, words keeps its old contents.
    std::memcpy(words, chosen, sizeof words);
    return true;
}

void LibraryEventServices::closeClipWindow() {
    if (m_window == nullptr) return;
    m_window->close();
    // ClipWindow::close() leaves the window itself open and ready, so this flag is what makes
    // clipWindowInput answer false. It holds until openClipWindow or releaseClipWindow clears it.
    m_closing = true;
}

void LibraryEventServices::releaseClipWindow() {
    m_window.reset();
    m_closing = false;
}

EventLibraryServices& libraryEventServices() { return g_libraryEventServices; }
