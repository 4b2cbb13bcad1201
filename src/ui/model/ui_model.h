// The model and model-node kinds. For now they answer their kinds and casts and read only the
// node attributes.
#pragma once

#include <cstdint>

#include "ui/node/ui_node.h"

namespace vantor {

class UIModel : public UINode {
public:
    // A new node for the database (engine heap, tag 45), registered and not linked; null when
    // memory fails.
    static UIModel* create(UIDataBase* database);

    explicit UIModel(UIDataBase* database) : UINode(database) {}
    ~UIModel() override = default;

    std::int32_t getKind() const override { return UI_KIND_MODEL; }
    UIModel* asModel() override { return this; }
};

class UIModelNode : public UINode {
public:
    // A new node for the database (engine heap, tag 45), registered and not linked; null when
    // memory fails.
    static UIModelNode* create(UIDataBase* database);

    explicit UIModelNode(UIDataBase* database) : UINode(database) {}
    ~UIModelNode() override = default;

    std::int32_t getKind() const override { return UI_KIND_MODEL_NODE; }
    UIModelNode* asModelNode() override { return this; }
};

}  // namespace vantor
