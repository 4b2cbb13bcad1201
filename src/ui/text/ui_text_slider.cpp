// Creation of the text slider and feed kinds.
#include "ui/text/ui_text_slider.h"

namespace vantor {

UITextSlider* UITextSlider::create(UIDataBase* database) {
    return createNode<UITextSlider>(database);
}

UIFeed* UIFeed::create(UIDataBase* database) { return createNode<UIFeed>(database); }

}  // namespace vantor
