// The readers of effect message values and their conversions.
#include "gfx/effect/particle/effect_value.h"

#include <bit>
#include <cstring>

namespace mgfx {
namespace {

// Each reader first hands the request to fromGetter; only without a getter does it decode word 2
// itself, through storedInteger, storedFloat or storedPointer. The numeric readers branch on the
// type half of word 1, while the pointer, vector and matrix readers take word 2 as a pointer
// whatever the type says. effectValueAsFloat stands apart: it never asks the getter and leaves the
// record unchanged.
static_assert(std::endian::native == std::endian::little, "word 2's 32 bits are its low bytes");

// The 32 bits of word 2: an int, a float's bits, or the low half of a pointer.
std::uint32_t storedWord(const S_EFFECT_VALUE& value) {
    std::uint32_t word = 0;
    std::memcpy(&word, &value.value, sizeof word);
    return word;
}

// The size half is ignored, so a stored byte or short type (5, 6) counts as a float here.
bool storesInt(const S_EFFECT_VALUE& value) { return (value.format >> 16) == EFFECT_VALUE_INT; }

float storedFloat(const S_EFFECT_VALUE& value) { return std::bit_cast<float>(storedWord(value)); }

// Truncation toward zero. NaN and values outside the 32-bit range give 0x80000000, the answer
// of the processor's own conversion, instead of an undefined one.
std::int32_t truncateFloat(float f) {
    // Written as a negated range so that NaN, which fails both comparisons, lands here too. The
    // upper bound is exclusive because INT32_MAX has no exact float.
    if (!(f >= -2147483648.0f && f < 2147483648.0f)) return INT32_MIN;
    return static_cast<std::int32_t>(f);
}

// The stored number as an integer: the int itself, or the float truncated.
std::int32_t storedInteger(const S_EFFECT_VALUE& value) {
    return storesInt(value) ? static_cast<std::int32_t>(storedWord(value))
                            : truncateFloat(storedFloat(value));
}

const void* storedPointer(const S_EFFECT_VALUE& value) {
    const void* pointer = nullptr;
    std::memcpy(&pointer, &value.value, sizeof pointer);
    return pointer;
}

// Asks the getter for the format; false when there is none.
bool fromGetter(S_EFFECT_VALUE* value, std::uint32_t format, void* out, void** answer) {
    if (value->getter == nullptr) return false;
    // Has to precede the call, since the getter learns the wanted type from this field. The stored
    // type is lost afterwards.
    value->format = format;
    *answer = value->getter(value, out);
    return true;
}

}  // namespace

std::uint8_t effectColourByte(float x) {
    // No clamp: only the low 8 bits stay, so x = 2.0 gives 510 = 0x1FE and the byte 0xFE.
    return static_cast<std::uint8_t>(truncateFloat(x * 255.0f + 0.5f));
}

void* readEffectValueByte(S_EFFECT_VALUE* value, std::uint8_t* out) {
    void* answer = nullptr;
    if (fromGetter(value, kEffectValueByteFormat, out, &answer)) return answer;
    *out = static_cast<std::uint8_t>(storedInteger(*value));
    return out;
}

// An int is taken as a finished byte and only a float is scaled: int 1 gives 1, float 1.0 gives
// 255. The getter sees the same format as for a plain byte.
void* readEffectValueColourByte(S_EFFECT_VALUE* value, std::uint8_t* out) {
    void* answer = nullptr;
    if (fromGetter(value, kEffectValueByteFormat, out, &answer)) return answer;
    *out = storesInt(*value) ? static_cast<std::uint8_t>(storedWord(*value))
                             : effectColourByte(storedFloat(*value));
    return out;
}

void* readEffectValueShort(S_EFFECT_VALUE* value, std::int16_t* out) {
    void* answer = nullptr;
    if (fromGetter(value, kEffectValueShortFormat, out, &answer)) return answer;
    *out = static_cast<std::int16_t>(storedInteger(*value));
    return out;
}

// Narrows from the signed integer, so -1 gives 0xFFFF.
void* readEffectValueUShort(S_EFFECT_VALUE* value, std::uint16_t* out) {
    void* answer = nullptr;
    if (fromGetter(value, kEffectValueUShortFormat, out, &answer)) return answer;
    *out = static_cast<std::uint16_t>(storedInteger(*value));
    return out;
}

void* readEffectValueInt(S_EFFECT_VALUE* value, std::int32_t* out) {
    void* answer = nullptr;
    if (fromGetter(value, kEffectValueIntFormat, out, &answer)) return answer;
    *out = storedInteger(*value);
    return out;
}

// The signed cast makes the word 0xFFFFFFFF read as -1.0. Ints beyond 2^24 may round: 16777217
// gives 16777216.0.
void* readEffectValueFloat(S_EFFECT_VALUE* value, float* out) {
    void* answer = nullptr;
    if (fromGetter(value, kEffectValueFloatFormat, out, &answer)) return answer;
    *out = storesInt(*value) ? static_cast<float>(static_cast<std::int32_t>(storedWord(*value)))
                             : storedFloat(*value);
    return out;
}

void* readEffectValuePointer(S_EFFECT_VALUE* value, const void** out) {
    void* answer = nullptr;
    if (fromGetter(value, kEffectValuePointerFormat, out, &answer)) return answer;
    *out = storedPointer(*value);
    return out;
}

void* readEffectValueVector(S_EFFECT_VALUE* value, float* out4) {
    void* answer = nullptr;
    if (fromGetter(value, kEffectValueVectorFormat, out4, &answer)) return answer;
    // With a null pointer out4 keeps what the caller had in it, yet is still returned.
    if (const void* source = storedPointer(*value)) std::memcpy(out4, source, 4 * sizeof(float));
    return out4;
}

void* readEffectValueMatrix(S_EFFECT_VALUE* value, float* out16) {
    void* answer = nullptr;
    if (fromGetter(value, kEffectValueMatrixFormat, out16, &answer)) return answer;
    if (const void* source = storedPointer(*value)) std::memcpy(out16, source, 16 * sizeof(float));
    // Null here does not signal failure; it is the answer even after a successful copy.
    return nullptr;
}

// Types 2 to 7 give 0.0, where readEffectValueFloat would reinterpret their bits.
float effectValueAsFloat(const S_EFFECT_VALUE& value) {
    switch (value.format >> 16) {
        case EFFECT_VALUE_INT:
            return static_cast<float>(static_cast<std::int32_t>(storedWord(value)));
        case EFFECT_VALUE_FLOAT:
            return storedFloat(value);
        default:
            return 0.0f;
    }
}

}  // namespace mgfx
