// The typed value record that travels with an effect message, and its readers.
//
// A sender stores an int, a float, a pointer or a pointer to a vector or matrix in word 2 with
// its size and type in word 1, or leaves word 2 alone and gives a getter that produces the
// value on demand. A reader asks for one type and converts from the stored one: type 0 is an
// int, every other stored type is read as a float by the numeric readers. With a getter, the
// reader writes the requested size-and-type word into word 1, calls the getter and answers
// what it answers; word 2 is never read then. The record belongs to the sender and is read only
// during the call. Pure functions, any thread.
#pragma once

#include <cstdint>

namespace mgfx {

struct S_EFFECT_VALUE;

// Writes a value of the requested type (word 1 of the record) to out; the answer is handed back
// to the reader's caller.
using EffectValueGetter = void* (*)(S_EFFECT_VALUE* value, void* out);

// Stored types (the high half of word 1).
enum : std::uint16_t {
    EFFECT_VALUE_INT = 0,
    EFFECT_VALUE_FLOAT = 1,
    EFFECT_VALUE_POINTER = 2,
    EFFECT_VALUE_VECTOR = 3,
    EFFECT_VALUE_MATRIX = 4,
    EFFECT_VALUE_BYTE = 5,
    EFFECT_VALUE_SHORT = 6,
    EFFECT_VALUE_USHORT = 7,
};

// Word 1 of each type: type in the high half, size in bytes in the low half.
constexpr std::uint32_t effectValueFormat(std::uint16_t type, std::uint16_t size) {
    return (static_cast<std::uint32_t>(type) << 16) | size;
}
constexpr std::uint32_t kEffectValueIntFormat = effectValueFormat(EFFECT_VALUE_INT, 4);
constexpr std::uint32_t kEffectValueFloatFormat = effectValueFormat(EFFECT_VALUE_FLOAT, 4);
constexpr std::uint32_t kEffectValuePointerFormat = effectValueFormat(EFFECT_VALUE_POINTER, 4);
constexpr std::uint32_t kEffectValueVectorFormat = effectValueFormat(EFFECT_VALUE_VECTOR, 16);
constexpr std::uint32_t kEffectValueMatrixFormat = effectValueFormat(EFFECT_VALUE_MATRIX, 64);
constexpr std::uint32_t kEffectValueByteFormat = effectValueFormat(EFFECT_VALUE_BYTE, 1);
constexpr std::uint32_t kEffectValueShortFormat = effectValueFormat(EFFECT_VALUE_SHORT, 2);
constexpr std::uint32_t kEffectValueUShortFormat = effectValueFormat(EFFECT_VALUE_USHORT, 2);

// Four words on the original's 32-bit layout; on 64 bits word 2 (the value) and word 3 (the
// getter) widen to pointers. Word 2 holds an int, a float's bits, or a pointer.
struct S_EFFECT_VALUE {
    std::uint32_t id = 0;      // the receiving element's parameter id
    std::uint32_t format = 0;  // size and type
    union {
        std::int32_t i;
        float f;
        std::uint32_t bits;
        const void* pointer;
    } value{};
    EffectValueGetter getter = nullptr;
};

// The two-word record of a selector message (the container's collision object: selector 0):
// on 64 bits the object widens to a pointer.
struct S_EFFECT_SELECTOR_RECORD {
    std::uint32_t selector = 0;
    void* object = nullptr;
};

// Each reader answers the getter's result, or out without a getter (the matrix reader: null).
void* readEffectValueByte(S_EFFECT_VALUE* value, std::uint8_t* out);
void* readEffectValueColourByte(S_EFFECT_VALUE* value, std::uint8_t* out);
void* readEffectValueShort(S_EFFECT_VALUE* value, std::int16_t* out);
void* readEffectValueUShort(S_EFFECT_VALUE* value, std::uint16_t* out);
void* readEffectValueInt(S_EFFECT_VALUE* value, std::int32_t* out);
void* readEffectValueFloat(S_EFFECT_VALUE* value, float* out);
// Word 2 as it stands (the pointer itself).
void* readEffectValuePointer(S_EFFECT_VALUE* value, const void** out);
// The 16 or 64 bytes word 2 points to.
void* readEffectValueVector(S_EFFECT_VALUE* value, float* out4);
void* readEffectValueMatrix(S_EFFECT_VALUE* value, float* out16);
// Without getter support: type 0 the int as float, type 1 the float, any other 0.0.
float effectValueAsFloat(const S_EFFECT_VALUE& value);

// x in 0..1 as the integer part of x * 255 + 0.5 (1.0 gives 255, 0.5 gives 128).
std::uint8_t effectColourByte(float x);

}  // namespace mgfx
