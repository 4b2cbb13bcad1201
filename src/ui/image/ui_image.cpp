// Creation of the UIImage node.
#include "ui/image/ui_image.h"

namespace vantor {

UIImage* UIImage::create(UIDataBase* database) { return createNode<UIImage>(database); }

}  // namespace vantor
