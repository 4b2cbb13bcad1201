// The screen pointer: one shared object that the renderers tell about every feed node they
// draw. Created and deleted by its owner (the application); null before and after.
//
// This form only takes the reports: it has no layout yet and ignores every node. Game thread
// only.
#pragma once

#include "app/memory/singleton.h"

namespace vantor {

class UIFeed;

class UIScreenPointer : public VNSingleton<UIScreenPointer> {
public:
    UIScreenPointer() : VNSingleton<UIScreenPointer>(this) {}
    ~UIScreenPointer() override = default;

    // A feed node drawn this frame; null (a node that is no feed) changes nothing.
    void pointAt(UIFeed* node);
};

}  // namespace vantor
