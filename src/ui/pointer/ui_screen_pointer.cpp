// The screen pointer's report entry.
#include "ui/pointer/ui_screen_pointer.h"

namespace vantor {

void UIScreenPointer::pointAt(UIFeed* node) {
    if (!node) return;
    // Without a pointer node every report is ignored.
}

}  // namespace vantor
