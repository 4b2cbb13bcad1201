// Private helpers of the expression evaluator's sections: word and field reads, context
// rebinding and the block select shared by the scalar, vector and matrix sections.
#pragma once

#include <cstdint>
#include <cstring>

#include "gfx/effect/particle/effect_program.h"

namespace mgfx::effect_program_detail {

inline std::uint32_t exprTakeWord(const std::uint32_t*& cursor) { return *cursor++; }

inline float exprWordFloat(std::uint32_t word) {
    float f;
    std::memcpy(&f, &word, sizeof f);
    return f;
}

inline float exprTakeFloat(const std::uint32_t*& cursor) {
    return exprWordFloat(exprTakeWord(cursor));
}

// True when 'bytes' bytes at 'offset' lie inside the context.
inline bool exprFieldInside(const S_EXPR_CONTEXT& context, std::uint32_t offset,
                            std::uint32_t bytes) {
    return context.base != nullptr &&
           std::uint64_t{offset} + std::uint64_t{bytes} <= std::uint64_t{context.size};
}

// The float field at 'offset', 0 outside the context.
inline float exprFieldFloat(const S_EXPR_CONTEXT& context, std::uint32_t offset) {
    if (!exprFieldInside(context, offset, 4)) return 0.0f;
    float f;
    std::memcpy(&f, context.base + offset, sizeof f);
    return f;
}

inline std::uint32_t exprFieldWord(const S_EXPR_CONTEXT& context, std::uint32_t offset) {
    if (!exprFieldInside(context, offset, 4)) return 0;
    std::uint32_t w;
    std::memcpy(&w, context.base + offset, sizeof w);
    return w;
}

// The address of a 'bytes'-byte field read in place: inside the context and 4-byte aligned.
inline const std::uint8_t* exprFieldAddress(const S_EXPR_CONTEXT& context, std::uint32_t offset,
                                            std::uint32_t bytes) {
    if (!exprFieldInside(context, offset, bytes)) return nullptr;
    const std::uint8_t* p = context.base + offset;
    return reinterpret_cast<std::uintptr_t>(p) % 4 == 0 ? p : nullptr;
}

// The context rebound through the self-relative offset held at 'offset': the target and the
// bytes left to the end of this context, or an empty context when the field or its target lies
// outside this one (or the target is not 4-byte aligned).
inline S_EXPR_CONTEXT exprRebindSelfRelative(const S_EXPR_CONTEXT& context, std::uint32_t offset) {
    if (!exprFieldInside(context, offset, 4)) return {};
    const auto relative = static_cast<std::int32_t>(exprFieldWord(context, offset));
    const std::int64_t target = std::int64_t{offset} + relative;
    if (target < 0 || target >= std::int64_t{context.size}) return {};
    const std::uint8_t* base = context.base + target;
    if (reinterpret_cast<std::uintptr_t>(base) % 4 != 0) return {};
    return {base, context.size - static_cast<std::uint32_t>(target), context.follow};
}

// The context behind the pointer slot at 'offset', as the context's owner answers it; empty
// without a follow function.
inline S_EXPR_CONTEXT exprRebindPointer(const S_EXPR_CONTEXT& context, std::uint32_t offset) {
    if (context.follow == nullptr || context.base == nullptr) return {};
    return context.follow(context, offset);
}

// Block select (scalar 28/29, vector 22/23, matrix 13/14): X, n, L, then L words of n entries
// (threshold, skip, branch) and a default branch. The outer cursor always ends past the block;
// the chosen branch is evaluated by 'branch' with a cursor of its own.
template <class Branch>
inline auto exprBlockSelect(const std::uint32_t*& cursor, const S_EXPR_CONTEXT& context,
                            bool nodeThresholds, Branch branch) {
    const float x = evalScalar(cursor, context);
    const std::uint32_t count = exprTakeWord(cursor);
    const std::uint32_t length = exprTakeWord(cursor);
    const std::uint32_t* entry = cursor;
    cursor += length;
    for (std::uint32_t k = 0; k < count; ++k) {
        const float threshold = nodeThresholds ? evalScalar(entry, context) : exprTakeFloat(entry);
        const std::uint32_t skip = exprTakeWord(entry);
        if (threshold > x) return branch(entry);
        entry += skip;
    }
    return branch(entry);
}

// Octave and wave-term counts past this add nothing a float can hold; larger counts are cut
// here so that a count from the data cannot keep the loop running.
constexpr std::int32_t kExprMaxTerms = 32;

}  // namespace mgfx::effect_program_detail
