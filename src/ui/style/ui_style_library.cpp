// The style library (being built: loads nothing yet).
#include "ui/style/ui_style_library.h"

namespace vantor {

UIStyleLibrary::UIStyleLibrary() = default;
UIStyleLibrary::~UIStyleLibrary() { clear(); }
bool UIStyleLibrary::loadFile(const char* /*path*/) { return false; }
void UIStyleLibrary::clear() {}

}  // namespace vantor
