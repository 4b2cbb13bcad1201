// The nested groups' emitters.
#include "gfx/effect/particle/nested_emitter.h"

namespace mgfx {

void setNestedEmitterOwner(std::uint8_t*, std::uint8_t*) {}
void restartNestedEmitter(std::uint8_t*) {}
void emitFromOwner(std::uint8_t*, float) {}
bool checkNestedEmitter(const std::uint8_t*, const std::uint8_t*, const std::uint8_t*,
                        const std::uint8_t* const*, std::uint32_t, S_BLOCK_SPANS*) {
    return false;
}

}  // namespace mgfx
