// Creation of the UIMenuItem node.
#include "ui/menu/ui_menu_item.h"

namespace vantor {

UIMenuItem* UIMenuItem::create(UIDataBase* database) { return createNode<UIMenuItem>(database); }

}  // namespace vantor
