// The animation controller node. For now it answers its kind and cast and reads only the node
// attributes.
#pragma once

#include <cstdint>

#include "ui/node/ui_node.h"

namespace vantor {

class UIAnimCtrl : public UINode {
public:
    // A new node for the database (engine heap, tag 45), registered and not linked; null when
    // memory fails.
    static UIAnimCtrl* create(UIDataBase* database);

    explicit UIAnimCtrl(UIDataBase* database) : UINode(database) {}
    ~UIAnimCtrl() override = default;

    std::int32_t getKind() const override { return UI_KIND_ANIM_CTRL; }
    UIAnimCtrl* asAnimCtrl() override { return this; }
};

}  // namespace vantor
