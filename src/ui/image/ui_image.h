// The image node. For now it answers its kind and cast, reads only the node attributes and has
// no size (0 by 0).
#pragma once

#include <cstdint>

#include "ui/node/ui_node.h"

namespace vantor {

class UIImage : public UINode {
public:
    // A new node for the database (engine heap, tag 45), registered and not linked; null when
    // memory fails.
    static UIImage* create(UIDataBase* database);

    explicit UIImage(UIDataBase* database) : UINode(database) {}
    ~UIImage() override = default;

    std::int32_t getKind() const override { return UI_KIND_IMAGE; }
    UIImage* asImage() override { return this; }

    float getWidth() const { return 0.0f; }
    float getHeight() const { return 0.0f; }
};

}  // namespace vantor
