// The readers of effect message values: conversions between stored and requested types, the
// getter path and the colour byte.
#include "gfx/effect/particle/effect_value.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

namespace mgfx {
namespace effect_value_test {

// Checks the readers against tables of stored words and the results worked out for them. valueOf
// builds a record without a getter, which the conversion tests feed to the readers; the getter
// test attaches a getter that records the format it was asked for and returns a recognisable
// address. The getter's globals are shared state, so that test resets the call count before each
// read. The last test checks the colour conversion on its own.
S_EFFECT_VALUE valueOf(std::uint16_t type, std::uint32_t word) {
    S_EFFECT_VALUE v;
    v.id = 33;
    v.format = effectValueFormat(type, 4);
    v.value.bits = word;
    return v;
}

std::uint32_t bitsOf(float f) { return std::bit_cast<std::uint32_t>(f); }

// Runs all six numeric readers on one record. This works because reading without a getter changes
// nothing in the record, so the order of the reads does not matter.
TEST(EffectValueTest, NumericReadersWithoutGetter) {
    struct Case {
        std::vector<std::uint16_t> types;
        std::uint32_t word;
        std::uint8_t byte, colour;
        std::int16_t s;
        std::uint16_t us;
        std::int32_t i;
        float f;
    };
    // Integer rows show plain narrowing: 70000 is 0x11170, so the byte is 0x70 and both 16-bit
    // results are 0x1170 = 4464. The colour column equals the byte column for type 0 and departs
    // from it for floats, which are scaled first.
    const Case cases[] = {
        {{0}, 7, 7, 7, 7, 7, 7, 7.0f},
        {{0}, 70000, 0x70, 0x70, 4464, 4464, 70000, 70000.0f},
        {{0}, 0xFFFFFFFFu, 0xFF, 0xFF, -1, 0xFFFF, -1, -1.0f},
        // 2.75 x 255 + 0.5 = 701.75: 701 = 0x2BD.
        {{1}, bitsOf(2.75f), 2, 0xBD, 2, 2, 2, 2.75f},
        // 300.75 x 255 + 0.5 = 76691.75: 76691 = 0x12B93; 300 = 0x12C.
        {{1}, bitsOf(300.75f), 0x2C, 0x93, 300, 300, 300, 300.75f},
        // Every type but 0 holds a float for these readers. -2.75 x 255 + 0.5 = -700.75:
        // -700 = 0x...FD44.
        {{2, 3, 4, 5, 6, 7}, bitsOf(-2.75f), 0xFE, 0x44, -2, 0xFFFE, -2, -2.75f},
        // Out of the 32-bit range: 0x80000000, whose low bytes are 0.
        {{1}, bitsOf(1e10f), 0, 0, 0, 0, INT32_MIN, 1e10f},
    };
    for (const Case& c : cases) {
        for (std::uint16_t type : c.types) {
            // One row can cover six types, so a failure has to name the type as well as the word.
            // The type is streamed before std::hex and therefore prints in decimal.
            SCOPED_TRACE(::testing::Message() << "type " << type << " word " << std::hex << c.word);
            S_EFFECT_VALUE v = valueOf(type, c.word);
            // Fresh outputs for each type, so a reader that wrote nothing could not pass on the
            // result of the run before.
            std::uint8_t byte = 0, colour = 0;
            std::int16_t s = 0;
            std::uint16_t us = 0;
            std::int32_t i = 0;
            float f = 0.0f;
            EXPECT_EQ(readEffectValueByte(&v, &byte), &byte);
            EXPECT_EQ(readEffectValueColourByte(&v, &colour), &colour);
            EXPECT_EQ(readEffectValueShort(&v, &s), &s);
            EXPECT_EQ(readEffectValueUShort(&v, &us), &us);
            EXPECT_EQ(readEffectValueInt(&v, &i), &i);
            EXPECT_EQ(readEffectValueFloat(&v, &f), &f);
            EXPECT_EQ(byte, c.byte);
            EXPECT_EQ(colour, c.colour);
            EXPECT_EQ(s, c.s);
            EXPECT_EQ(us, c.us);
            EXPECT_EQ(i, c.i);
            EXPECT_EQ(f, c.f);
            EXPECT_EQ(v.format, effectValueFormat(type, 4));  // untouched without a getter
        }
    }
}

TEST(EffectValueTest, PointerVectorMatrixAndPlainFloat) {
    float source[16];
    // Steps of a quarter from -1.0 to 2.75 are exact in binary and all different, so exact
    // comparison works and a shifted copy would show.
    for (int k = 0; k < 16; ++k) source[k] = 0.25f * static_cast<float>(k) - 1.0f;
    S_EFFECT_VALUE v;
    // The record stays marked as a matrix for all three reads below, which shows that the pointer
    // and vector readers do not look at the stored type.
    v.format = kEffectValueMatrixFormat;
    v.value.pointer = source;

    const void* p = nullptr;
    // The answer is the address of the output variable, not the pointer that was read; that one
    // arrives in p.
    EXPECT_EQ(readEffectValuePointer(&v, &p), static_cast<void*>(&p));
    EXPECT_EQ(p, source);
    float vec[4] = {};
    EXPECT_EQ(readEffectValueVector(&v, vec), vec);
    float mat[16] = {};
    EXPECT_EQ(readEffectValueMatrix(&v, mat), nullptr);
    for (int k = 0; k < 16; ++k) {
        if (k < 4) {
            EXPECT_EQ(vec[k], source[k]);
        }
        EXPECT_EQ(mat[k], source[k]);
    }

    // A float read from a pointer reinterprets the word: its low 32 bits on 64 bits.
    S_EFFECT_VALUE q;
    q.format = kEffectValuePointerFormat;
    // 0x3F800000 is the bit pattern of 1.0f. The 0x1234 above it must be dropped by the reader.
    // The shift by 32 needs a 64-bit uintptr_t, and the made-up pointer is never followed.
    q.value.pointer = reinterpret_cast<const void*>((std::uintptr_t{0x1234} << 32) | 0x3F800000u);
    float f = 0.0f;
    readEffectValueFloat(&q, &f);
    EXPECT_EQ(f, 1.0f);

    // The -9 travels as an unsigned word and must come back with its sign.
    EXPECT_EQ(effectValueAsFloat(valueOf(EFFECT_VALUE_INT, static_cast<std::uint32_t>(-9))), -9.0f);
    EXPECT_EQ(effectValueAsFloat(valueOf(EFFECT_VALUE_FLOAT, bitsOf(0.375f))), 0.375f);
    // The bits are those of 0.375 each time, so a 0.0 can only come from the type check.
    for (std::uint16_t type : {2, 3, 4, 5, 6, 7})
        EXPECT_EQ(effectValueAsFloat(valueOf(type, bitsOf(0.375f))), 0.0f) << type;
}

// The getter answers per requested format and notes the format it was asked for.
std::uint32_t g_askedFormat = 0;
// Shows that a reader calls the getter exactly once, neither skipping it nor asking twice.
int g_getterCalls = 0;
// Only its address matters: no reader could return it unless it passed on the getter's own answer.
char g_answer = 0;
// The vector request copies the first four floats (16 bytes), the matrix request all sixteen (64
// bytes).
const float kGetterVector[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, -1, -2, -3, -4, -5, -6};

// Chooses what to write from value->format, so it works only if the reader stored its request
// before the call. An unknown format writes nothing, and the check on the output then fails.
void* getter(S_EFFECT_VALUE* value, void* out) {
    ++g_getterCalls;
    g_askedFormat = value->format;
    switch (value->format) {
        case kEffectValueByteFormat:
            *static_cast<std::uint8_t*>(out) = 0x5A;
            break;
        case kEffectValueShortFormat:
            *static_cast<std::int16_t*>(out) = -7;
            break;
        case kEffectValueUShortFormat:
            *static_cast<std::uint16_t*>(out) = 0xBEEF;
            break;
        case kEffectValueIntFormat:
            *static_cast<std::int32_t*>(out) = 41;
            break;
        case kEffectValueFloatFormat:
            *static_cast<float*>(out) = 4.5f;
            break;
        case kEffectValuePointerFormat:
            *static_cast<const void**>(out) = &g_askedFormat;
            break;
        case kEffectValueVectorFormat:
            std::memcpy(out, kGetterVector, 16);
            break;
        case kEffectValueMatrixFormat:
            std::memcpy(out, kGetterVector, 64);
            break;
        default:
            break;
    }
    return &g_answer;
}

// Crosses every reader with every stored type, because the stored type must have no influence once
// a getter is set.
TEST(EffectValueTest, GetterIsAskedForTheRequestedFormatAndWordTwoIsNeverRead) {
    struct Out {
        std::uint8_t byte = 0, colour = 0;
        std::int16_t s = 0;
        std::uint16_t us = 0;
        std::int32_t i = 0;
        float f = 0.0f;
        const void* p = nullptr;
        float vec[4] = {};
        float mat[16] = {};
    };
    using Read = void* (*)(S_EFFECT_VALUE*, Out&);
    using Check = bool (*)(const Out&);
    struct Case {
        const char* what;
        Read read;
        std::uint32_t format;
        Check wrote;  // the getter's value reached the caller
    };
    // The colour row expects the byte format and an unscaled 0x5A: the getter's byte is final and
    // does not go through effectColourByte.
    const Case cases[] = {
        {"byte", [](S_EFFECT_VALUE* v, Out& o) { return readEffectValueByte(v, &o.byte); },
         kEffectValueByteFormat, [](const Out& o) { return o.byte == 0x5A; }},
        {"colour",
         [](S_EFFECT_VALUE* v, Out& o) { return readEffectValueColourByte(v, &o.colour); },
         kEffectValueByteFormat, [](const Out& o) { return o.colour == 0x5A; }},
        {"short", [](S_EFFECT_VALUE* v, Out& o) { return readEffectValueShort(v, &o.s); },
         kEffectValueShortFormat, [](const Out& o) { return o.s == -7; }},
        {"ushort", [](S_EFFECT_VALUE* v, Out& o) { return readEffectValueUShort(v, &o.us); },
         kEffectValueUShortFormat, [](const Out& o) { return o.us == 0xBEEF; }},
        {"int", [](S_EFFECT_VALUE* v, Out& o) { return readEffectValueInt(v, &o.i); },
         kEffectValueIntFormat, [](const Out& o) { return o.i == 41; }},
        {"float", [](S_EFFECT_VALUE* v, Out& o) { return readEffectValueFloat(v, &o.f); },
         kEffectValueFloatFormat, [](const Out& o) { return o.f == 4.5f; }},
        {"pointer", [](S_EFFECT_VALUE* v, Out& o) { return readEffectValuePointer(v, &o.p); },
         kEffectValuePointerFormat,
         [](const Out& o) { return o.p == static_cast<const void*>(&g_askedFormat); }},
        {"vector", [](S_EFFECT_VALUE* v, Out& o) { return readEffectValueVector(v, o.vec); },
         kEffectValueVectorFormat,
         [](const Out& o) { return std::memcmp(o.vec, kGetterVector, 16) == 0; }},
        {"matrix", [](S_EFFECT_VALUE* v, Out& o) { return readEffectValueMatrix(v, o.mat); },
         kEffectValueMatrixFormat,
         [](const Out& o) { return std::memcmp(o.mat, kGetterVector, 64) == 0; }},
    };
    const void* const poisoned = reinterpret_cast<const void*>(std::uintptr_t{0x10});
    for (const Case& c : cases) {
        // For some pairs, such as the float reader on stored type 1, the format is already the
        // requested one; the other stored types prove that it is really rewritten.
        for (std::uint16_t stored = 0; stored <= 7; ++stored) {
            SCOPED_TRACE(::testing::Message() << c.what << " from stored type " << stored);
            S_EFFECT_VALUE v;
            v.id = 12;
            v.format = effectValueFormat(stored, 4);
            v.value.pointer = poisoned;  // any read of word 2 as a pointer would fault
            v.getter = &getter;
            g_getterCalls = 0;
            // Starts zeroed, and none of the expected results is all zero, so a passing check
            // means that the getter's write arrived.
            Out o;
            EXPECT_EQ(c.read(&v, o), &g_answer);
            EXPECT_EQ(g_getterCalls, 1);
            EXPECT_EQ(g_askedFormat, c.format);
            // The request stays in the record after the call; the reader does not restore the
            // stored format.
            EXPECT_EQ(v.format, c.format);
            EXPECT_EQ(v.id, 12u);
            EXPECT_EQ(v.value.pointer, poisoned);
            EXPECT_TRUE(c.wrote(o));
        }
    }
}

TEST(EffectValueTest, ColourByte) {
    // Both ends of the range are covered: 1.0 gives 255.5 and so 255, without spilling over to
    // 256, and 0.001 gives 0.755 and so 0.
    struct Case {
        float x;
        std::uint8_t byte;
    };
    // 254.99 (from 0.998 x 255 + 0.5) is truncated, not rounded up.
    const Case cases[] = {{0.0f, 0}, {0.5f, 128}, {1.0f, 255}, {0.998f, 254}, {0.001f, 0}};
    for (const Case& c : cases) EXPECT_EQ(effectColourByte(c.x), c.byte) << c.x;
}

}  // namespace effect_value_test
}  // namespace mgfx
