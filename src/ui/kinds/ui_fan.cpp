// Creation of the UIFan node.
#include "ui/kinds/ui_fan.h"

namespace vantor {

UIFan* UIFan::create(UIDataBase* database) { return createNode<UIFan>(database); }

}  // namespace vantor
