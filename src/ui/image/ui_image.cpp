// The image node (being built: no style, texture or primitive yet).
#include "ui/image/ui_image.h"

namespace vantor {

UIImage* UIImage::create(UIDataBase* database) { return createNode<UIImage>(database); }

UIImage::UIImage(UIDataBase* database) : UINode(database) {}
UIImage::~UIImage() = default;
void UIImage::copyFrom(const UINode* source) { UINode::copyFrom(source); }
void UIImage::update(float /*dt*/) {}
void UIImage::draw(UIRendererBase* /*renderer*/) {}
void UIImage::updatePrimitive() {}
void UIImage::applyTemplate(const UINode* source) { UINode::applyTemplate(source); }
void UIImage::updateLocalMatrix() { UINode::updateLocalMatrix(); }
bool UIImage::readXml(UIDataBase* database, const tinyxml2::XMLElement* element) {
    return UINode::readXml(database, element);
}
float UIImage::getWidth() const { return 0.0f; }
float UIImage::getHeight() const { return 0.0f; }

}  // namespace vantor
