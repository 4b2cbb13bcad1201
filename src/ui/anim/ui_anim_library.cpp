// The animation library (being built: loads nothing yet).
#include "ui/anim/ui_anim_library.h"

namespace vantor {

UIAnimLibrary::UIAnimLibrary() = default;
UIAnimLibrary::~UIAnimLibrary() { clear(); }
bool UIAnimLibrary::loadFile(const char* /*path*/) { return false; }
void UIAnimLibrary::clear() {}

}  // namespace vantor
