// Creation of the UIText node.
#include "ui/text/ui_text.h"

namespace vantor {

UIText* UIText::create(UIDataBase* database) { return createNode<UIText>(database); }

}  // namespace vantor
