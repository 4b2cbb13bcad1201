// Creation of the UIMenu node.
#include "ui/menu/ui_menu.h"

namespace vantor {

UIMenu* UIMenu::create(UIDataBase* database) { return createNode<UIMenu>(database); }

}  // namespace vantor
