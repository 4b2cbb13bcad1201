// The animation library, empty for now.
#include "ui/anim/ui_anim_library.h"

namespace vantor {

bool UIAnimLibrary::loadFile(const char* /*path*/) { return false; }

void UIAnimLibrary::clear() {}

}  // namespace vantor
