// The style library, empty for now.
#include "ui/style/ui_style_library.h"

namespace vantor {

bool UIStyleLibrary::loadFile(const char* /*path*/) { return false; }

void UIStyleLibrary::clear() {}

}  // namespace vantor
