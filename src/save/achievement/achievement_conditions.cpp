// The condition factory and the event kind of each condition type.
#include "save/achievement/achievement_conditions.h"

#include "app/memory/memory_allocator.h"
#include "save/achievement/achievement_base.h"

namespace {
// The event kind of condition types 0..99.
constexpr std::int32_t kConditionEventKinds[kAchievementConditionTypes] = {
    0, 0, 1, 1, 1, 1, 1, 1, 1, 2,  // 0..9
    2, 2, 2, 3, 3, 3, 3, 3, 3, 3,  // 10..19
    3, 4, 5, 7, 6, 8, 8, 8, 3, 9,  // 20..29
    9, 10, 10, 10, 10, 30, 30, 11, 11, 11,  // 30..39
    11, 11, 11, 11, 11, 11, 11, 12, 12, 11,  // 40..49
    13, 13, 17, 14, 14, 14, 15, 16, 15, 22,  // 50..59
    22, 15, 15, 18, 19, 23, 23, 20, 21, 25,  // 60..69
    26, 26, 26, 26, 35, 27, 27, 27, 27, 27,  // 70..79
    28, 28, 28, 28, 29, 29, 29, 29, 34, 34,  // 80..89
    34, 34, 35, 32, 32, 33, 33, 37, 31, 31,  // 90..99
};

template <class T, class... Args>
AchievementBase* newCondition(Args&&... args) {
    mgfx::IMemoryAllocator* heap = nullptr;
    T* object = vantor::defaultHeapNew<T>(heap, static_cast<Args&&>(args)...);
    if (object != nullptr) object->setHeap(heap);
    return object;
}
}  // namespace

std::int32_t eventKindOfCondition(std::int32_t type) {
    if (type < 0 || type >= kAchievementConditionTypes) return -1;
    return kConditionEventKinds[type];
}

// TODO(conditions): the classes of the type table.
AchievementBase* createAchievementCondition(std::int32_t) {
    return newCondition<AchievementNormalCount>();
}

void deleteAchievementCondition(AchievementBase* achievement) {
    if (achievement == nullptr) return;
    mgfx::IMemoryAllocator* heap = achievement->heap();
    vantor::defaultHeapDestroy(achievement, heap);
}
