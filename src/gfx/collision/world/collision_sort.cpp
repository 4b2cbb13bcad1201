// The float-key order and the recursion budget of the record sort.
#include "gfx/collision/world/collision_sort.h"

#include <bit>

namespace mgfx {

bool isFloatKeyBefore(float a, float b) {
    std::int32_t ia = std::bit_cast<std::int32_t>(a);
    std::int32_t ib = std::bit_cast<std::int32_t>(b);
    if (ia < 0 && ib < 0) {
        ia = ~ia;
        ib = ~ib;
    }
    return ia < ib;
}

float minFloatKey(float a, float b) { return isFloatKeyBefore(b, a) ? b : a; }

float maxFloatKey(float a, float b) { return isFloatKeyBefore(a, b) ? b : a; }

std::size_t nextIntrosortBudget(std::size_t budget) { return budget / 2 + budget / 4; }

}  // namespace mgfx
