// The encyclopedia front: its life.
#include "library/front/library_front.h"

#include "app/memory/lazy_object.h"

namespace {
// Keeps the one front that instance, existing and destroy share.
vantor::LazyObject<LibraryFront> g_libraryFront;
}  // namespace

LibraryFront* LibraryFront::instance() { return g_libraryFront.get(); }
LibraryFront* LibraryFront::existing() { return g_libraryFront.existing(); }

void LibraryFront::destroy() {
    // destroyRoot needs the front alive, so it runs first; existing() avoids making one just to
    // destroy it.
    if (LibraryFront* front = g_libraryFront.existing()) front->destroyRoot();
    g_libraryFront.destroy();
}
