// Creation of the UIAnimCtrl node.
#include "ui/anim/ui_anim_ctrl.h"

namespace vantor {

UIAnimCtrl* UIAnimCtrl::create(UIDataBase* database) { return createNode<UIAnimCtrl>(database); }

}  // namespace vantor
