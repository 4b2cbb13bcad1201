// The bone-driven part switch.
#include "scene/chara/part_switch.h"

#include "gfx/model/model_object.h"
#include "scene/chara/chara_base.h"

namespace vantor {

namespace {
constexpr float kPartShownScale = 0.5f;
}  // namespace

void VNPartSwitch::init() {
    name.clear();
    state = 1;
    forced = 0;
    character = nullptr;
    bone = -1;
    part = -1;
}

std::int32_t VNPartSwitch::bind(VNCharacterBase* target, const char* partName) {
    character = target;
    part = target != nullptr ? target->findPartIndex(partName) : -1;
    return part;
}

bool VNPartSwitch::evaluate() {
    if (bone <= 0 || character == nullptr || character->model == nullptr) return state != 0;
    // The bone comes from data: one the main model has no matrix for keeps the state.
    if (character->model->getNodeMatrixPointer(static_cast<std::uint32_t>(bone)) == nullptr) {
        return state != 0;
    }
    const Matrix4* matrix = character->getBoneMatrixOfPart(bone);
    if (forced != 0) {
        state = 1;
    } else {
        state = matrix->m[0] >= kPartShownScale ? 1 : 0;
    }
    return state != 0;
}

void VNPartSwitch::apply() {
    if (part < 0 || character == nullptr) return;
    character->setPartVisibleByIndex(state != 0 || forced != 0, part);
}

}  // namespace vantor
