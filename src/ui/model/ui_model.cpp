// Creation of the model and model-node kinds.
#include "ui/model/ui_model.h"

namespace vantor {

UIModel* UIModel::create(UIDataBase* database) { return createNode<UIModel>(database); }

UIModelNode* UIModelNode::create(UIDataBase* database) { return createNode<UIModelNode>(database); }

}  // namespace vantor
