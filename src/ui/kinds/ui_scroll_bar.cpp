// Creation of the UIScrollBar node.
#include "ui/kinds/ui_scroll_bar.h"

namespace vantor {

UIScrollBar* UIScrollBar::create(UIDataBase* database) { return createNode<UIScrollBar>(database); }

}  // namespace vantor
