// Creation of the UISelector node.
#include "ui/kinds/ui_selector.h"

namespace vantor {

UISelector* UISelector::create(UIDataBase* database) { return createNode<UISelector>(database); }

}  // namespace vantor
