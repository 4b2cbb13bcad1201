// The battle scene context's answers.
#include "battle/btl_scene_context.h"

// Answers the camera's questions from lists and side entries that are filled from outside. The
// count and the lookup of an actor both go through group(), so the numbers are matched to lists in
// one place. An unknown side, group number or index gives null or 0 instead of an error.
CameraChara* BtlSceneContext::firstActor(std::int32_t side) const {
    return side == 0 || side == 1 ? firstActors[static_cast<std::size_t>(side)] : nullptr;
}

vantor::Vector<CameraChara*>* BtlSceneContext::group(std::int32_t number) {
    switch (number) {
        case 5:
            return &group5;
        case 6:
            return &group6;
        case 7:
            return &group7;
        case 20:
            return &group20;
        default:
            return nullptr;
    }
}

const vantor::Vector<CameraChara*>* BtlSceneContext::group(std::int32_t number) const {
    // The other overload only takes a member's address, so casting const away changes nothing.
    return const_cast<BtlSceneContext*>(this)->group(number);
}

std::int32_t BtlSceneContext::groupSize(std::int32_t number) const {
    const vantor::Vector<CameraChara*>* list = group(number);
    return list != nullptr ? static_cast<std::int32_t>(list->size()) : 0;
}

CameraChara* BtlSceneContext::groupActor(std::int32_t number, std::int32_t index) const {
    const vantor::Vector<CameraChara*>* list = group(number);
    // The negative check must come before the cast, which would turn -1 into a huge index.
    if (list == nullptr || index < 0 || static_cast<std::size_t>(index) >= list->size()) {
        return nullptr;
    }
    return (*list)[static_cast<std::size_t>(index)];
}

std::int32_t BtlSceneContext::sideGroup(std::int32_t side) const {
    return side == 0 || side == 1 ? chosenGroups[static_cast<std::size_t>(side)] : 0;
}
