// Sizes of the decorated shader's allocation.
#include "gfx/shader/shader_decorator.h"

namespace mgfx::shader_detail {

std::size_t decoratedOwnBytes(const SShaderParamTable* table, std::uint32_t extraSlots) {
    if (!table && extraSlots == 0) return 0;
    // Zero also stands for refusal: createDecoratedShader gives up when a table or slots were
    // asked for and this returns 0, so too many slots end there.
    if (extraSlots > kMaxShaderParamSlots) return 0;
    const std::size_t base =
        table ? CShaderParameterBlock::bytesFor(table) : sizeof(CShaderParameterBlock);
    if (base == 0) return 0;
    return base + std::size_t{extraSlots} * sizeof(SShaderParamSlot);
}

}  // namespace mgfx::shader_detail
