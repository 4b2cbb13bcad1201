// The fog parameter sets: the scattering and simple forms of the fog block, what each setter
// stores, and colours kept as hue, saturation and value.
#include "scene/light/light_registry.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using vantor::VNLightParam;
using vantor::VNLightRegistry;

// The block as the engine reads it: 22 words, kind at word 4.
struct FogWords {
    float f[22];
    std::int32_t kind() const {
        std::int32_t k;
        // Copies the bits, since reading a float object through an integer pointer would break the
        // aliasing rules.
        std::memcpy(&k, &f[4], sizeof(k));
        return k;
    }
};

FogWords fogWordsOf(const VNLightRegistry& registry) {
    FogWords words;
    // Stops the build if the record's size departs from 22 floats, which would make the copy below
    // overrun or leave words unset.
    static_assert(sizeof(words) == sizeof(mgfx::SFogRecord));
    std::memcpy(&words, &registry.fogBlock(), sizeof(words));
    return words;
}

void expectVector(const Vector4& v, float x, float y, float z, float w) {
    // Exact comparison is fine here: the setters copy these stored values without doing arithmetic
    // on them.
    EXPECT_EQ(v.x, x);
    EXPECT_EQ(v.y, y);
    EXPECT_EQ(v.z, z);
    EXPECT_EQ(v.w, w);
}

VNLightParam distinctParam() {
    VNLightParam p;
    // Differs from the 4 that the scattering form writes, so a test can tell the stored kind from
    // the block's type.
    p.kind = 2;
    p.start = 1000.0f;
    p.end = 3000.0f;
    p.ambient = 0.75f;
    p.mieG = 0.5f;
    p.rayleighPow = 10.0f;
    p.mieColor = {0.1f, 0.2f, 0.3f, 0.4f};
    p.rayleighColor = {0.5f, 0.6f, 0.7f, 0.8f};
    // Appears in none of the other fields, so it would stand out if a full setter copied it into
    // the block's colour.
    p.vector = {9.0f, 8.0f, 7.0f, 6.0f};
    return p;
}

TEST(LightRegistry, ScatteringFormFillsTheBlockAndKeepsItsVector) {
    VNLightRegistry registry;
    // Puts a known vector into the block under another id. The next call must replace kind 1 and
    // the values 2 and 3 but leave this vector in place.
    registry.setLightVector(5, 1, 2.0f, 3.0f, {0.25f, 0.5f, 0.75f, 1.0f});
    registry.setLight(0, distinctParam());

    const FogWords w = fogWordsOf(registry);
    EXPECT_EQ(w.kind(), 4);  // whatever the record's own kind
    const float expected[22] = {
        0.25f,   0.5f,    0.75f, 1.0f,               // vector of the earlier simple form, unchanged
        0.0f,                                        // kind (checked above)
        1000.0f, 3000.0f, 0.75f,                     // start, end, ambient
        0.5f,    0.6f,    0.7f,  10.0f,              // rayleigh colour, rayleighPow
        0.1f,    0.2f,    0.3f,  0.5f,               // mie colour, mieG
        0.0f,    0.0f,    0.0f,  0.0f,  0.0f, 0.0f,  // never written
    };
    for (int i = 0; i < 22; ++i) {
        // Word 4 holds the integer 4, whose bits read as a float give a tiny denormal rather than
        // the 0.0f in the table.
        if (i == 4) continue;
        EXPECT_EQ(w.f[i], expected[i]) << "word " << i;
    }
    const VNLightParam* stored = registry.findLight(0);
    // ASSERT ends the test here on null, before the lines below dereference the pointer.
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->kind, 2);
    expectVector(stored->vector, 9.0f, 8.0f, 7.0f, 6.0f);
}

TEST(LightRegistry, SimpleFormWritesOnlyVectorKindAndTwoValues) {
    VNLightRegistry registry;
    registry.setLight(0, distinctParam());
    // Uses id 0 again, so one call shows both the partial write to the block and the partial
    // update of a stored set. Kind, start, end and vector all differ from what setLight left
    // there.
    registry.setLightVector(0, 0, 0.0f, 1.0f, {1.0f, 1.0f, 1.0f, 1.0f});

    const mgfx::SFogRecord& fog = registry.fogBlock();
    EXPECT_EQ(fog.type, 0);
    EXPECT_EQ(fog.start, 0.0f);
    EXPECT_EQ(fog.end, 1.0f);
    for (float c : fog.color) EXPECT_EQ(c, 1.0f);
    EXPECT_EQ(fog.sunIntensity, 0.75f);  // the scattering terms stay
    EXPECT_EQ(fog.mieG, 0.5f);
    EXPECT_EQ(fog.distanceScale, 10.0f);

    // The stored set changes only kind, start, end and vector.
    const VNLightParam* stored = registry.findLight(0);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->kind, 0);
    EXPECT_EQ(stored->start, 0.0f);
    EXPECT_EQ(stored->end, 1.0f);
    EXPECT_EQ(stored->ambient, 0.75f);
    // The colours given to setLight survive, because setLightVector assigns four fields of the
    // existing set rather than replacing it.
    expectVector(stored->mieColor, 0.1f, 0.2f, 0.3f, 0.4f);
    expectVector(stored->vector, 1.0f, 1.0f, 1.0f, 1.0f);
}

TEST(LightRegistry, FieldSettersInsertDefaultsOrKeepKindAndVector) {
    VNLightRegistry registry;
    EXPECT_EQ(registry.findLight(3), nullptr);
    // Id 3 is new here, so kind and vector must come from the member defaults of VNLightParam.
    registry.setLightFields(3, 10.0f, 20.0f, {1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 1.0f},
                            0.25f, 4.0f, 0.5f);
    const VNLightParam* fresh = registry.findLight(3);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->kind, 0);
    expectVector(fresh->vector, 0.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(fresh->start, 10.0f);
    EXPECT_EQ(fresh->mieG, 0.25f);
    EXPECT_EQ(fresh->rayleighPow, 4.0f);
    EXPECT_EQ(fresh->ambient, 0.5f);

    // Gives the set a kind and vector unlike the defaults; otherwise keeping them and resetting
    // them would look the same after the next call.
    registry.setLightVector(3, 7, 1.0f, 2.0f, {1.0f, 2.0f, 3.0f, 4.0f});
    registry.setLightFields(3, 30.0f, 40.0f, {0.0f, 0.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 0.0f, 1.0f},
                            0.75f, 8.0f, 2.0f);
    const VNLightParam* kept = registry.findLight(3);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->kind, 7);
    expectVector(kept->vector, 1.0f, 2.0f, 3.0f, 4.0f);
    EXPECT_EQ(kept->start, 30.0f);
    EXPECT_EQ(kept->end, 40.0f);
    expectVector(kept->mieColor, 0.0f, 0.0f, 1.0f, 1.0f);
    expectVector(kept->rayleighColor, 1.0f, 1.0f, 0.0f, 1.0f);

    const mgfx::SFogRecord& fog = registry.fogBlock();
    // The block and the stored set now differ on purpose: type is 4 here while the set under id 3
    // still has kind 7.
    EXPECT_EQ(fog.type, 4);
    EXPECT_EQ(fog.color[1], 2.0f);  // the simple form's vector stays in the block
    EXPECT_EQ(fog.start, 30.0f);
    EXPECT_EQ(fog.end, 40.0f);
    // Ambient arrives under another name: the last argument, 2.0, ends up in sunIntensity.
    EXPECT_EQ(fog.sunIntensity, 2.0f);
    EXPECT_EQ(fog.mie[2], 1.0f);
    EXPECT_EQ(fog.rayleigh[0], 1.0f);
    EXPECT_EQ(fog.rayleigh[2], 0.0f);
}

TEST(LightRegistry, LastSetterDecidesTheBlock) {
    VNLightRegistry registry;
    VNLightParam one = distinctParam();
    VNLightParam two = distinctParam();
    // The two sets differ only in start, so that one field tells which of them wrote the block
    // last.
    two.start = 5.0f;
    registry.setLight(1, one);
    registry.setLight(2, two);
    EXPECT_EQ(registry.fogBlock().start, 5.0f);
    // Storing an unchanged set still rewrites the block, as the setters do not compare with the
    // old value: start goes from 5 back to 1000.
    registry.setLight(1, one);
    EXPECT_EQ(registry.fogBlock().start, 1000.0f);
    // Set 2 keeps its own start although the block no longer shows it.
    EXPECT_EQ(registry.findLight(2)->start, 5.0f);
}

// Colours given as hue, saturation and value: red (0, 1, 1) and cyan (0.5, 1, 1).
TEST(LightRegistry, HsvSetsReadBackAsHsvAndApplyConverted) {
    // The alpha of 0.5 differs from the other components, so the check on the stored colour also
    // shows that alpha is kept.
    const Vector4 redHsv{0.0f, 1.0f, 1.0f, 0.5f};
    const Vector4 cyanHsv{0.5f, 1.0f, 1.0f, 1.0f};
    struct HsvSetter {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing; both
        // setters then go through the same checks.
        void (*set)(VNLightRegistry&, const Vector4& mie, const Vector4& rayleigh);
    };
    const HsvSetter setters[] = {
        {"fields",
         [](VNLightRegistry& r, const Vector4& mie, const Vector4& rayleigh) {
             r.setLightFieldsHsv(4, 1.0f, 2.0f, mie, rayleigh, 0.5f, 3.0f, 1.0f);
         }},
        {"record",
         [](VNLightRegistry& r, const Vector4& mie, const Vector4& rayleigh) {
             // Kind is left at 0, so the type of 4 checked below cannot have come from the record.
             VNLightParam p;
             p.start = 1.0f;
             p.end = 2.0f;
             p.mieColor = mie;
             p.rayleighColor = rayleigh;
             r.setLightHsv(4, p);
         }},
    };
    for (const HsvSetter& setter : setters) {
        // Adds "fields" or "record" to a failure message, as both passes fail on the same lines.
        SCOPED_TRACE(setter.what);
        // A new registry for each pass keeps the second setter from passing on values left by the
        // first.
        VNLightRegistry registry;
        setter.set(registry, redHsv, cyanHsv);
        const VNLightParam* stored = registry.findLight(4);
        ASSERT_NE(stored, nullptr);
        // Still hue 0, saturation 1, value 1: the conversion must not reach the stored set.
        expectVector(stored->mieColor, 0.0f, 1.0f, 1.0f, 0.5f);
        expectVector(stored->rayleighColor, 0.5f, 1.0f, 1.0f, 1.0f);
        const mgfx::SFogRecord& fog = registry.fogBlock();
        EXPECT_EQ(fog.type, 4);
        // Red (0, 1, 1) becomes (1, 0, 0). Unconverted, this element would be 0 and the next two
        // would be 1.
        EXPECT_EQ(fog.mie[0], 1.0f);
        EXPECT_EQ(fog.mie[1], 0.0f);
        EXPECT_EQ(fog.mie[2], 0.0f);
        // Cyan (0.5, 1, 1) becomes (0, 1, 1). Only this element can reveal a skipped conversion,
        // as it would then be 0.5 while the other two are 1 either way.
        EXPECT_EQ(fog.rayleigh[0], 0.0f);
        EXPECT_EQ(fog.rayleigh[1], 1.0f);
        EXPECT_EQ(fog.rayleigh[2], 1.0f);
        EXPECT_EQ(fog.start, 1.0f);
        EXPECT_EQ(fog.end, 2.0f);
    }
}

}  // namespace
