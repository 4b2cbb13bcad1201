// The collision scene's inner record, shared by its source files.
#pragma once

#include <vector>

#include "gfx/collision/space/collision_character.h"
#include "gfx/collision/space/collision_space.h"
#include "gfx/collision/world/collision_proxy.h"
#include "scene/collision/collision_scene.h"

namespace vantor {

struct VNCollisionScene::Inner {
    mgfx::CCollisionSpace* space = nullptr;
    std::vector<VNCollisionObject*> objects;
    bool changed = false;

    // The object whose proxy or character body is proxy; null when none.
    VNCollisionObject* owner(const mgfx::CCollisionProxy* proxy) const {
        if (proxy == nullptr) return nullptr;
        for (VNCollisionObject* object : objects) {
            if (object->proxy() == proxy ||
                (object->character() != nullptr && object->character()->proxy() == proxy)) {
                return object;
            }
        }
        return nullptr;
    }
};

}  // namespace vantor
