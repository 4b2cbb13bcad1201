// Tests of the particle groups' messages: colour and field values on the template and the live
// particles, the parameter table, parameter blocks and the control operations.
#include "gfx/effect/particle/particle_messages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "gfx/effect/particle/effect_value.h"
#include "gfx/effect/particle/particle_group.h"
#include "gfx/effect/particle/particle_group_kinds.h"
#include "gfx/effect/particle/particle_pool.h"
#include "system/mgfx/resource.h"
#include "testing/failing_allocator.h"
#include "testing/particle_block_writer.h"
#include "testing/particle_group_records.h"

namespace mgfx {
namespace particle_messages_test {

// Particle records of 160 bytes: the colour word at 48 (draw header 32 + 16), the texture slot
// at 44, two sets of colour floats, a lifetime and two more float fields.
constexpr std::uint32_t kSize = 160;
// Each set is four consecutive floats, ending at 128 and 144, so channel c lies at base + 4 * c.
// The offsets do not overlap, which lets a test tell a stray write from the intended one.
constexpr std::int32_t kFirstFloats = 112;   // red, green, blue, alpha
constexpr std::int32_t kSecondFloats = 128;  // red, green, blue, alpha
constexpr std::int32_t kLifetime = 144;
constexpr std::int32_t kField9 = 148;
constexpr std::int32_t kField7 = 152;
constexpr std::uint32_t kColour = 48;
constexpr std::uint32_t kSlot = 44;
// Byte of each channel (red, green, blue, alpha) within the colour word.
constexpr std::uint32_t kChannelAt[4] = {2, 1, 0, 3};

// The low byte is the operation and the next byte the target: 0x95 stands for an ordinary target
// and 0x93 for the template alone. The upper half is not examined by the handlers.
constexpr std::uint32_t kSet95 = 0xFFFF9506u;
constexpr std::uint32_t kSet93 = 0xFFFF9306u;
constexpr std::uint32_t kPack = 0xFFFF950Cu;
constexpr std::uint32_t kUnpack = 0xFFFF950Du;

using FieldList = std::vector<std::pair<std::uint32_t, std::int32_t>>;

// Pairs a field number with its byte offset in the record. For c = 2 that is field 38 at 120 and
// field 53 at 136. Fields left out of the list are absent from the group, which several tests
// depend on.
FieldList bothColourSets() {
    FieldList f{{PARTICLE_FIELD_LIFETIME, kLifetime}};
    for (std::uint32_t c = 0; c < 4; ++c) {
        f.push_back({36 + c, kFirstFloats + 4 * static_cast<std::int32_t>(c)});
        f.push_back({51 + c, kSecondFloats + 4 * static_cast<std::int32_t>(c)});
    }
    return f;
}

// The accessors copy bytes, so they work at any offset of a record, header or block.
float floatAt(const std::uint8_t* p, std::uint32_t at) {
    float v;
    std::memcpy(&v, p + at, 4);
    return v;
}
void putFloatAt(std::uint8_t* p, std::uint32_t at, float v) { std::memcpy(p + at, &v, 4); }
std::uint32_t wordAt(const std::uint8_t* p, std::uint32_t at) {
    std::uint32_t v;
    std::memcpy(&v, p + at, 4);
    return v;
}
void putWordAt(std::uint8_t* p, std::uint32_t at, std::uint32_t v) { std::memcpy(p + at, &v, 4); }
std::uint16_t halfAt(const std::uint8_t* p, std::uint32_t at) {
    std::uint16_t v;
    std::memcpy(&v, p + at, 2);
    return v;
}
void putHalfAt(std::uint8_t* p, std::uint32_t at, std::uint16_t v) { std::memcpy(p + at, &v, 2); }

// The three builders differ in the format and in the member of the value they fill; the format
// tells the readers how to take it.
S_EFFECT_VALUE floatValue(std::uint32_t id, float f) {
    S_EFFECT_VALUE v;
    v.id = id;
    v.format = kEffectValueFloatFormat;
    v.value.f = f;
    return v;
}
S_EFFECT_VALUE intValue(std::uint32_t id, std::int32_t i) {
    S_EFFECT_VALUE v;
    v.id = id;
    v.format = kEffectValueIntFormat;
    v.value.i = i;
    return v;
}
S_EFFECT_VALUE pointerValue(std::uint32_t id, const void* p) {
    S_EFFECT_VALUE v;
    v.id = id;
    v.format = kEffectValuePointerFormat;
    v.value.pointer = p;
    return v;
}
// The low half of the getter slot holds a plain word (never called).
void putGetterWord(S_EFFECT_VALUE& v, std::uint32_t word) { std::memcpy(&v.getter, &word, 4); }

// A kind-'kind' group inside a block, with 'live' particles taken from two blocks of two records
// each (the second block keeps one record free when live is 3).
class MessageGroup {
public:
    // With live 0 the group has no blocks at all, which suits tests that look only at the template
    // or the group's own words. Otherwise two blocks of two records are chained and filled from
    // the front, so live 3 spans both blocks and leaves one free record.
    explicit MessageGroup(std::uint32_t kind = 0, FieldList fields = bothColourSets(),
                          int live = 3) {
        z64test::ParticleBlockWriter w;
        w.place(z64test::emptyParticleSystemBlock());
        z64test::ParticleGroupPlan plan;
        plan.kind = kind;
        plan.particleSize = kSize;
        plan.fields = std::move(fields);
        m_placed = z64test::placeParticleGroup(w, plan);
        m_bytes = w.bytes();
        // The group pointer leads into m_bytes, so that vector must not grow or be replaced after
        // this line.
        group = CParticleGroup::at(m_bytes.data() + m_placed.record);
        templ = group->renderDescription();
        // Leaves first, second and freeRecord null and particles empty; snapshot then returns only
        // the placed bytes.
        if (live == 0) return;
        first = createStandaloneBlock(&allocator, templ, 2);
        second = createStandaloneBlock(&allocator, templ, 2);
        // Behind the copied template head every record starts out zero.
        for (S_PARTICLE_BLOCK* b : {first, second}) {
            for (std::uint32_t i = 0; i < 2; ++i) {
                std::uint8_t* r = particleBlockRecords(b) + i * kSize;
                std::memset(r + kParticleRecordTemplateSize, 0,
                            kSize - kParticleRecordTemplateSize);
            }
        }
        // Linked by hand in both directions before the group sees the chain, so that taking
        // records can move on from the full first block to the second.
        first->next = second;
        second->prev = first;
        group->setFirstBlock(first);
        for (int i = 0; i < live; ++i) particles.push_back(takeRecord(first, nullptr));
        // With three records taken this is the one left over. Tests put a value into it to show
        // that messages pass over records not in use.
        freeRecord = second->freeList;
    }
    // Frees through the group's own pointer, the chain being one list. The allocator is a member
    // and is destroyed only after this body has run, so it still exists when the blocks go back.
    ~MessageGroup() {
        if (group->firstBlock() != nullptr) freeBlockChain(group->firstBlock());
    }
    // A copy would hold pointers into the other object's bytes, and both destructors would free
    // the same chain.
    MessageGroup(const MessageGroup&) = delete;
    MessageGroup& operator=(const MessageGroup&) = delete;

    // Every byte the messages may touch: the block, and each record of both pool blocks.
    std::vector<std::uint8_t> snapshot() const {
        // Takes both records of each block, 320 bytes, whether used or free, so comparing two
        // snapshots also reveals writes to a free record.
        std::vector<std::uint8_t> s = m_bytes;
        for (S_PARTICLE_BLOCK* b = first; b != nullptr; b = b->next) {
            const std::uint8_t* r = particleBlockRecords(b);
            s.insert(s.end(), r, r + 2 * kSize);
        }
        return s;
    }
    std::uint8_t* colour(std::uint8_t* record) const { return record + kColour; }

    z64test::FailingAllocator allocator;
    CParticleGroup* group = nullptr;
    std::uint8_t* templ = nullptr;
    S_PARTICLE_BLOCK* first = nullptr;
    S_PARTICLE_BLOCK* second = nullptr;
    std::vector<std::uint8_t*> particles;
    std::uint8_t* freeRecord = nullptr;

private:
    std::vector<std::uint8_t> m_bytes;
    z64test::PlacedParticleGroup m_placed;
};

// The expected numbers are written out again here, so a slip in the table does not go unnoticed by
// being compared with itself.
TEST(ParticleMessagesTest, ParameterTableMapsIdsAndIgnoresIdsPastItsEnd) {
    const std::int32_t expected[34] = {9,  7,  -1, -1, 4,  28, 29, 30, 10, 31, 32, 36,
                                       37, 38, 39, -1, -1, -1, -1, -1, -1, -1, -1, 4,
                                       43, 44, 45, 21, 46, 47, 51, 52, 53, 54};
    for (std::uint32_t id = 0; id < 34; ++id) {
        EXPECT_EQ(particleParameterField(id), expected[id]) << "id " << id;
    }
    // 34 is the first id past the table; the largest value would index wildly if the bound were
    // checked as a signed number.
    for (const std::uint32_t id : {34u, 35u, 255u, 0xFFFFFFFFu}) {
        EXPECT_EQ(particleParameterField(id), -1) << "id " << id;
    }
}

// A template byte of zero offers no ratio, so the particles' own 77, 0.3 and 0.7 must be replaced
// and not scaled.
TEST(ParticleMessagesTest, RedFromZeroSetsEveryLiveParticleAndItsFloats) {
    MessageGroup g;
    g.colour(g.templ)[2] = 0;
    for (std::uint8_t* p : g.particles) {
        g.colour(p)[2] = 77;
        putFloatAt(p, kFirstFloats, 0.3f);
        putFloatAt(p, kSecondFloats, 0.7f);
        // The neighbouring channel's float acts as a guard and has to come through unchanged.
        putFloatAt(p, kFirstFloats + 4, 0.9f);  // green float
    }
    // A free record with a recognisable byte, to show that only used lists are walked.
    g.colour(g.freeRecord)[2] = 9;
    S_EFFECT_VALUE v = floatValue(PARTICLE_PARAMETER_RED, 0.5f);
    handleSpriteMessage(g.group, kSet95, &v, 0);

    // 0.5 × 255 + 0.5 = 128; g = trunc((128 × 4096 + 254) / 255) / 4096 = 2057 / 4096.
    EXPECT_EQ(g.colour(g.templ)[2], 128);
    // Without this check an empty particle list would let the loop below pass with nothing tested.
    ASSERT_EQ(g.particles.size(), 3u);
    for (std::uint8_t* p : g.particles) {
        EXPECT_EQ(g.colour(p)[2], 128);
        EXPECT_EQ(floatAt(p, kFirstFloats), 2057.0f / 4096.0f);
        EXPECT_EQ(floatAt(p, kSecondFloats), 2057.0f / 4096.0f);
        EXPECT_EQ(floatAt(p, kFirstFloats + 4), 0.9f);
    }
    EXPECT_EQ(g.colour(g.freeRecord)[2], 9);
}

TEST(ParticleMessagesTest, RedFromHundredToFiftyHalvesBytesAndFloats) {
    MessageGroup g;
    g.colour(g.templ)[2] = 100;
    // One particle equal to the template, one odd byte that shows truncation (61 * 50 / 100 =
    // 30.5, stored as 30) and one at the top of the range.
    const std::uint8_t bytes[3] = {100, 61, 255};
    for (std::size_t i = 0; i < 3; ++i) {
        g.colour(g.particles[i])[2] = bytes[i];
        putFloatAt(g.particles[i], kFirstFloats, 0.8f);
        putFloatAt(g.particles[i], kSecondFloats, 0.25f);
    }
    S_EFFECT_VALUE v = intValue(PARTICLE_PARAMETER_RED, 50);
    handleSpriteMessage(g.group, kSet95, &v, 0);

    EXPECT_EQ(g.colour(g.templ)[2], 50);
    const std::uint8_t halved[3] = {50, 30, 127};  // trunc(b × 50 / 100)
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(g.colour(g.particles[i])[2], halved[i]);
        // Exact comparison is sound here: the ratio is 0.5, and halving a float of this size loses
        // no bits.
        EXPECT_EQ(floatAt(g.particles[i], kFirstFloats), 0.4f);
        EXPECT_EQ(floatAt(g.particles[i], kSecondFloats), 0.125f);
    }
}

// The ratio is 25 / 100 = 0.25, which a float holds exactly. The other three channels start from
// the same numbers, so a mix-up of byte or field positions shows at once.
TEST(ParticleMessagesTest, EachChannelRescalesOnlyItsByteAndFloats) {
    for (std::uint32_t c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        MessageGroup g;
        putWordAt(g.templ, kColour, 0x64646464u);  // 100 in every channel
        for (std::uint8_t* p : g.particles) {
            putWordAt(p, kColour, 0x50505050u);  // 80
            for (std::uint32_t k = 0; k < 4; ++k) {
                putFloatAt(p, kFirstFloats + 4 * k, 0.5f);
                putFloatAt(p, kSecondFloats + 4 * k, 1.0f);
            }
        }
        S_EFFECT_VALUE v = intValue(PARTICLE_PARAMETER_RED + c, 25);
        handleSpriteMessage(g.group, kSet95, &v, 0);
        for (std::uint32_t k = 0; k < 4; ++k) {
            EXPECT_EQ(g.colour(g.templ)[kChannelAt[k]], k == c ? 25 : 100);
        }
        for (std::uint8_t* p : g.particles) {
            for (std::uint32_t k = 0; k < 4; ++k) {
                EXPECT_EQ(g.colour(p)[kChannelAt[k]], k == c ? 20 : 80);  // 80 × 25 / 100
                EXPECT_EQ(floatAt(p, kFirstFloats + 4 * k), k == c ? 0.125f : 0.5f);
                EXPECT_EQ(floatAt(p, kSecondFloats + 4 * k), k == c ? 0.25f : 1.0f);
            }
        }
    }
}

TEST(ParticleMessagesTest, WholeColourWordRescalesEachChannelWithItsOwnBytes) {
    MessageGroup g;
    // Blue starts at zero on purpose: one message then goes through the scaling path for three
    // channels and the setting path for the fourth.
    putWordAt(g.templ, kColour, 0x80402000u);  // alpha 128, red 64, green 32, blue 0
    for (std::uint8_t* p : g.particles) {
        putWordAt(p, kColour, 0xFF201008u);
        putFloatAt(p, kFirstFloats + 0, 0.25f);  // red
        putFloatAt(p, kFirstFloats + 4, 0.5f);   // green
        putFloatAt(p, kFirstFloats + 8, 0.75f);  // blue
        putFloatAt(p, kFirstFloats + 12, 1.0f);  // alpha
    }
    // The colour travels as the numeric value of a pointer that is never followed. 0x40804010 is
    // alpha 64, red 128, green 64, blue 16.
    S_EFFECT_VALUE v = pointerValue(PARTICLE_PARAMETER_COLOUR,
                                    reinterpret_cast<const void*>(std::uintptr_t{0x40804010u}));
    handleSpriteMessage(g.group, kSet95, &v, 0);

    EXPECT_EQ(wordAt(g.templ, kColour), 0x40804010u);
    // Red 32 × 128 / 64 = 64, green 16 × 64 / 32 = 32, blue from 0: 16, alpha 255 × 64 / 128 =
    // 127; blue's floats become trunc((16 × 4096 + 254) / 255) / 4096 = 258 / 4096.
    for (std::uint8_t* p : g.particles) {
        EXPECT_EQ(wordAt(p, kColour), 0x7F402010u);
        EXPECT_EQ(floatAt(p, kFirstFloats + 0), 0.5f);
        EXPECT_EQ(floatAt(p, kFirstFloats + 4), 1.0f);
        EXPECT_EQ(floatAt(p, kFirstFloats + 8), 258.0f / 4096.0f);
        EXPECT_EQ(floatAt(p, kFirstFloats + 12), 0.5f);
    }
}

// Doubling takes 200 to 400, which must stop at 255; kept in eight bits it would have wrapped to
// 144. The particle at 50 shows that ordinary doubling to 100 still works.
TEST(ParticleMessagesTest, ChannelRaisedPastFullStaysFull) {
    MessageGroup g;
    g.colour(g.templ)[2] = 100;
    g.colour(g.particles[0])[2] = 200;
    g.colour(g.particles[1])[2] = 50;
    S_EFFECT_VALUE v = intValue(PARTICLE_PARAMETER_RED, 200);
    handleSpriteMessage(g.group, kSet95, &v, 0);
    EXPECT_EQ(g.colour(g.particles[0])[2], 255);
    EXPECT_EQ(g.colour(g.particles[1])[2], 100);
}

// The group has only the second red float. Both starting bytes are tried because setting from zero
// and scaling from 100 are separate branches.
TEST(ParticleMessagesTest, SecondFloatIsLeftAloneWithoutTheFirst) {
    for (const std::uint8_t oldByte : {std::uint8_t{0}, std::uint8_t{100}}) {
        SCOPED_TRACE(int{oldByte});
        MessageGroup g(0, FieldList{{PARTICLE_FIELD_RED2, kSecondFloats}});
        g.colour(g.templ)[2] = oldByte;
        for (std::uint8_t* p : g.particles) putFloatAt(p, kSecondFloats, 0.75f);
        S_EFFECT_VALUE v = intValue(PARTICLE_PARAMETER_RED, 50);
        handleSpriteMessage(g.group, kSet95, &v, 0);
        for (std::uint8_t* p : g.particles) {
            // From zero the byte is set to 50; from 100 it is scaled, and 0 * 50 / 100 stays 0.
            EXPECT_EQ(g.colour(p)[2], oldByte == 0 ? 50 : 0);  // bytes were 0
            EXPECT_EQ(floatAt(p, kSecondFloats), 0.75f);
        }
    }
}

// Runs each colour id, the whole word and the texture slot through target 0x93, then checks that
// no other template byte and no particle changed.
TEST(ParticleMessagesTest, TemplateClassChangesOnlyTheTemplate) {
    struct Case {
        std::uint32_t id;
        S_EFFECT_VALUE value;
        std::uint32_t at;     // template bytes to compare
        std::uint32_t bytes;  // 1, 2 or 4
        std::uint32_t expected;
    };
    const Case cases[] = {
        // The plain byte reader truncates a float; an int gives its low byte.
        {11, intValue(11, 128), kColour + 2, 1, 128},
        {12, floatValue(12, 77.9f), kColour + 1, 1, 77},
        {13, intValue(13, 0x1FF), kColour + 0, 1, 0xFF},
        {14, intValue(14, 3), kColour + 3, 1, 3},
        {15, pointerValue(15, reinterpret_cast<const void*>(std::uintptr_t{0x11223344u})), kColour,
         4, 0x11223344u},
        {16, intValue(16, 5), kSlot, 2, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        MessageGroup g;
        putWordAt(g.templ, kColour, 0xA0A0A0A0u);
        putHalfAt(g.templ, kSlot, 3);
        for (std::uint8_t* p : g.particles) {
            putWordAt(p, kColour, 0x60606060u);
            putHalfAt(p, kSlot, 3);
        }
        // Copied after the seeding and before the message, so differences from it come from the
        // message.
        std::vector<std::uint8_t> templBefore(g.templ, g.templ + kSize);
        S_EFFECT_VALUE v = c.value;
        handleSpriteMessage(g.group, kSet93, &v, 0);
        // Starts at zero because only 1, 2 or 4 bytes are copied in; the rest must be zero for the
        // comparison with a whole word.
        std::uint32_t got = 0;
        std::memcpy(&got, g.templ + c.at, c.bytes);
        EXPECT_EQ(got, c.expected);
        for (std::uint32_t i = 0; i < kSize; ++i) {
            // Leaves out the bytes that are meant to change and compares the remaining ones.
            if (i >= c.at && i < c.at + c.bytes) continue;
            ASSERT_EQ(g.templ[i], templBefore[i]) << i;
        }
        for (std::uint8_t* p : g.particles) {
            EXPECT_EQ(wordAt(p, kColour), 0x60606060u);
            EXPECT_EQ(halfAt(p, kSlot), 3);
        }
    }
}

TEST(ParticleMessagesTest, TextureSlotShiftsEveryLiveParticle) {
    MessageGroup g;
    putHalfAt(g.templ, kSlot, 3);
    // The template goes from 3 to 5, a delta of 2. The particles sit on different slots to show
    // that the delta is added instead of the new slot being copied.
    const std::uint16_t slots[3] = {3, 10, 0xFFFF};
    for (std::size_t i = 0; i < 3; ++i) putHalfAt(g.particles[i], kSlot, slots[i]);
    putHalfAt(g.freeRecord, kSlot, 3);
    S_EFFECT_VALUE v = intValue(PARTICLE_PARAMETER_TEXTURE_SLOT, 5);
    handleSpriteMessage(g.group, kSet95, &v, 0);
    EXPECT_EQ(halfAt(g.templ, kSlot), 5);
    EXPECT_EQ(halfAt(g.particles[0], kSlot), 5);
    EXPECT_EQ(halfAt(g.particles[1], kSlot), 12);
    EXPECT_EQ(halfAt(g.particles[2], kSlot), 1);  // 0xFFFF + 2 wraps in 16 bits
    EXPECT_EQ(halfAt(g.freeRecord, kSlot), 3);

    // Down again: the delta is taken modulo 2^16.
    v = intValue(PARTICLE_PARAMETER_TEXTURE_SLOT, 1);
    handleSpriteMessage(g.group, kSet95, &v, 0);
    // From 5 to 1 the delta is 0xFFFC; 12 + 0xFFFC is 0x10008, whose low 16 bits are 8.
    EXPECT_EQ(halfAt(g.particles[1], kSlot), 8);
}

TEST(ParticleMessagesTest, FieldIdsWriteEveryLiveParticleOrNothing) {
    // Fields 4 (lifetime), 9 and 7 exist; ids whose field exists write it into every live
    // particle, the rest change no byte anywhere.
    FieldList fields = bothColourSets();
    fields.push_back({9, kField9});
    fields.push_back({7, kField7});
    struct Case {
        std::uint32_t id;
        std::int32_t writes;  // offset, or -1
    };
    // The ids without a write cover three reasons: 2, 3, 17 and 22 map to -1, 8 maps to field 10,
    // which this group lacks, and the last three lie past the table.
    const Case cases[] = {{4, kLifetime}, {23, kLifetime}, {0, kField9}, {1, kField7},
                          {2, -1},        {3, -1},         {8, -1},      {17, -1},
                          {22, -1},       {34, -1},        {35, -1},     {0xFFFFFFFFu, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        MessageGroup g(0, fields);
        for (const std::int32_t at : {kLifetime, kField9, kField7}) {
            // The template gets 9.0 and the particles 1.0, so a write of 2.5 in the wrong place
            // can be told from either.
            putFloatAt(g.templ, static_cast<std::uint32_t>(at), 9.0f);
            for (std::uint8_t* p : g.particles) putFloatAt(p, static_cast<std::uint32_t>(at), 1.0f);
            putFloatAt(g.freeRecord, static_cast<std::uint32_t>(at), 1.0f);
        }
        std::vector<std::uint8_t> expected = g.snapshot();
        S_EFFECT_VALUE v = floatValue(c.id, 2.5f);
        handleSpriteMessage(g.group, kSet95, &v, 0);
        if (c.writes < 0) {
            EXPECT_EQ(g.snapshot(), expected);
            continue;
        }
        const auto at = static_cast<std::uint32_t>(c.writes);
        for (std::uint8_t* p : g.particles) EXPECT_EQ(floatAt(p, at), 2.5f);
        EXPECT_EQ(floatAt(g.templ, at), 9.0f);
        EXPECT_EQ(floatAt(g.freeRecord, at), 1.0f);
        // Puts the old value back into the written field, so the snapshot comparison proves that
        // no other byte moved.
        for (std::uint8_t* p : g.particles) putFloatAt(p, at, 1.0f);
        EXPECT_EQ(g.snapshot(), expected);  // and nothing else
    }
    // An int value is written as its float.
    MessageGroup g;
    S_EFFECT_VALUE v = intValue(4, 3);
    handleSpriteMessage(g.group, kSet95, &v, 0);
    // The integer 3 must be converted to 3.0; copying its bits would give a tiny denormal number.
    for (std::uint8_t* p : g.particles) EXPECT_EQ(floatAt(p, kLifetime), 3.0f);
}

// Tries both sides of each range's limits. 0x0192 and 0x01A5 count through their low bytes 146 and
// 165, whereas 0x0117 and 0x0130 have low bytes 23 and 48, ranges that apply to the full value
// only.
TEST(ParticleMessagesTest, SteppedRenderTypes) {
    const std::pair<std::uint16_t, bool> cases[] = {
        {22, false},  {23, true},     {25, true},     {26, false},     {47, false},
        {48, true},   {57, true},     {58, false},    {145, false},    {146, true},
        {149, true},  {150, false},   {157, false},   {158, true},     {165, true},
        {166, false}, {0x0192, true}, {0x01A5, true}, {0x0117, false}, {0x0130, false},
    };
    for (const auto& [type, stepped] : cases) EXPECT_EQ(isSteppedRenderType(type), stepped) << type;
}

TEST(ParticleMessagesTest, PackingAStepTable) {
    const std::uint8_t steps[21] = {0,   12,  25,  38,  51,  64,  76,  89,  102, 115, 128,
                                    140, 153, 166, 179, 192, 204, 217, 230, 243, 255};
    for (std::uint32_t i = 0; i < 21; ++i) EXPECT_EQ(kParticleBlendSteps[i], steps[i]);

    struct Case {
        float stepped;
        std::uint8_t expected;
    };
    // 2.5 and 1e30 stop at the last step, 1.95 and 0.15 truncate to steps 19 and 1, and negatives
    // and NaN fall to step 0.
    const Case cases[] = {
        {1.0f, 128},  {2.5f, 255},
        {2.0f, 255},  {1.95f, 243},
        {0.0f, 0},    {0.15f, 12},
        {-3.0f, 0},   {-0.05f, 0},
        {1e30f, 255}, {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stepped);
        std::uint8_t header[32] = {};
        putHalfAt(header, PARTICLE_DRAW_RENDER_TYPE, 24);
        std::uint8_t block[32] = {};
        putFloatAt(block, PARTICLE_BLOCK_STEPPED, c.stepped);
        // If this integer were used by mistake, the byte would come out as 1 + 16 = 17, a result
        // that no case expects.
        putWordAt(block, PARTICLE_BLOCK_BLEND, 1);  // not read for a stepped type
        packParameterBlock(header, block, 3);
        EXPECT_EQ(header[PARTICLE_DRAW_BLEND], c.expected);
    }
}

TEST(ParticleMessagesTest, UnpackingAStep) {
    struct Case {
        std::uint8_t byte;
        float expected;
    };
    // 100 is in no step and reads back as 0.0, the same answer as a true 0. The others are the
    // step's index divided by ten.
    const Case cases[] = {{128, 1.0f}, {100, 0.0f}, {0, 0.0f},
                          {12, 0.1f},  {255, 2.0f}, {243, 1.9f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.byte});
        std::uint8_t header[32] = {};
        putHalfAt(header, PARTICLE_DRAW_RENDER_TYPE, 50);
        header[PARTICLE_DRAW_BLEND] = c.byte;
        std::uint8_t block[32] = {};
        unpackParameterBlock(block, header, 3);
        EXPECT_EQ(floatAt(block, PARTICLE_BLOCK_STEPPED), c.expected);
        EXPECT_EQ(wordAt(block, PARTICLE_BLOCK_BLEND), 0x7FFFFFFFu);
    }
}

TEST(ParticleMessagesTest, NonSteppedByteIsBlendPlusSixteen) {
    // The sum is kept modulo 256: 240 + 16 wraps to 0, -17 + 16 becomes 0xFF, and 0x7FFFFFFF + 16
    // is 0x8000000F, whose low byte is 0x0F.
    const std::pair<std::int32_t, std::uint8_t> packs[] = {
        {40, 56}, {-16, 0}, {240, 0}, {0x7FFFFFFF, 0x0F}, {-17, 0xFF}};
    for (const auto& [blendValue, byte] : packs) {
        std::uint8_t header[32] = {};
        putHalfAt(header, PARTICLE_DRAW_RENDER_TYPE, 5);
        std::uint8_t block[32] = {};
        putWordAt(block, PARTICLE_BLOCK_BLEND, static_cast<std::uint32_t>(blendValue));
        // For a stepped type 1.0 would give 128, which none of these cases expects, so reading the
        // wrong field would show.
        putFloatAt(block, PARTICLE_BLOCK_STEPPED, 1.0f);  // not read
        packParameterBlock(header, block, 3);
        EXPECT_EQ(header[PARTICLE_DRAW_BLEND], byte) << blendValue;
    }
    // Unpacking answers only -16 to 239, so a blend of 240 packs to 0 and would come back as -16.
    for (const auto& [byte, blendValue] :
         {std::pair<std::uint8_t, std::int32_t>{56, 40}, {5, -11}, {255, 239}}) {
        std::uint8_t header[32] = {};
        putHalfAt(header, PARTICLE_DRAW_RENDER_TYPE, 5);
        header[PARTICLE_DRAW_BLEND] = byte;
        std::uint8_t block[32] = {};
        unpackParameterBlock(block, header, 3);
        EXPECT_EQ(static_cast<std::int32_t>(wordAt(block, PARTICLE_BLOCK_BLEND)), blendValue);
        EXPECT_EQ(floatAt(block, PARTICLE_BLOCK_STEPPED), -1.0f);
    }
}

using Handler = std::int32_t (*)(CParticleGroup*, std::uint32_t, S_EFFECT_VALUE*, std::uintptr_t);

// Sends a block through each drawn kind's handler and back. Different fill patterns in the header
// and the block make the fourth word show whether it was copied or left alone.
TEST(ParticleMessagesTest, KindWordsOfEachDrawnKindBothWays) {
    struct Case {
        std::uint32_t kind;
        Handler handler;
        std::uint32_t words;
    };
    const Case cases[] = {
        {0, handleSpriteMessage, 3}, {1, handleSpriteMessage1, 3}, {2, handleSpriteMessage, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // No particles are needed, because operations 12 and 13 move data between the block and
        // the template only.
        MessageGroup g(c.kind, bothColourSets(), 0);
        std::uint8_t* header = g.templ + 32;
        putHalfAt(header, PARTICLE_DRAW_RENDER_TYPE, 5);
        for (std::uint32_t i = 0; i < 4; ++i) putWordAt(header, 16 + 4 * i, 0xAAAA0000u + i);

        std::uint8_t block[32];
        std::memset(block, 0x55, sizeof block);
        putWordAt(block, PARTICLE_BLOCK_BLEND, 20);
        putHalfAt(block, PARTICLE_BLOCK_QUEUE, 6);
        putHalfAt(block, PARTICLE_BLOCK_TEXTURE, 9);
        for (std::uint32_t i = 0; i < 4; ++i) putWordAt(block, 16 + 4 * i, 0xB0B00000u + i);
        S_EFFECT_VALUE v = pointerValue(0, block);
        c.handler(g.group, kPack, &v, 0);
        EXPECT_EQ(header[PARTICLE_DRAW_BLEND], 36);
        EXPECT_EQ(halfAt(header, PARTICLE_DRAW_QUEUE), 6);
        EXPECT_EQ(halfAt(header, PARTICLE_DRAW_TEXTURE_SLOT), 9);
        // The render type is an input to packing, so it must still be the 5 stored above.
        EXPECT_EQ(halfAt(header, PARTICLE_DRAW_RENDER_TYPE), 5);
        for (std::uint32_t i = 0; i < 4; ++i) {
            // With three words, index 3 is the only one not copied, hence the single old value
            // 0xAAAA0003.
            EXPECT_EQ(wordAt(header, 16 + 4 * i), i < c.words ? 0xB0B00000u + i : 0xAAAA0003u);
        }

        // Fresh words in the header, so that the unpacked ones cannot be mistaken for what was
        // packed before.
        for (std::uint32_t i = 0; i < 4; ++i) putWordAt(header, 16 + 4 * i, 0xC0C00000u + i);
        std::memset(block, 0x55, sizeof block);
        c.handler(g.group, kUnpack, &v, 0);
        EXPECT_EQ(wordAt(block, PARTICLE_BLOCK_BLEND), 20u);
        EXPECT_EQ(floatAt(block, PARTICLE_BLOCK_STEPPED), -1.0f);
        EXPECT_EQ(halfAt(block, PARTICLE_BLOCK_QUEUE), 6);
        EXPECT_EQ(halfAt(block, PARTICLE_BLOCK_TEXTURE), 9);
        EXPECT_EQ(halfAt(block, 10), 0x5555);  // between the two halves: untouched
        for (std::uint32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(wordAt(block, 16 + 4 * i), i < c.words ? 0xC0C00000u + i : 0x55555555u);
        }
    }
}

// The plain kinds place their words differently, so each case names one block word, the template
// byte it pairs with, and one block word that a get sets to zero.
TEST(ParticleMessagesTest, PlainKindsMoveTheirOwnWordsAndPassTheRestToControl) {
    struct Case {
        std::uint32_t kind;
        Handler handler;
        std::uint32_t blockWord;  // a block word and the template byte it moves to
        std::uint32_t templateByte;
        std::uint32_t zeroedByte;  // written 0 by a get
    };
    const Case cases[] = {{10, handlePlainMessage10, 0, 48, 12},
                          {11, handlePlainMessage11, 44, 76, 28}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        MessageGroup g(c.kind, FieldList{}, 0);
        // Larger than the 32-byte block of the drawn kinds; the fill of 0x33 makes the word that a
        // get zeroes distinguishable from an untouched one.
        std::uint8_t block[56];
        std::memset(block, 0x33, sizeof block);
        putWordAt(block, c.blockWord, 0x12345678u);
        S_EFFECT_VALUE v = pointerValue(0, block);
        c.handler(g.group, kPack, &v, 0);
        EXPECT_EQ(wordAt(g.templ, c.templateByte), 0x12345678u);

        // Replaced before the get, so the value read back must come from the template and not from
        // the earlier pack.
        putWordAt(g.templ, c.templateByte, 0x0BADF00Du);
        c.handler(g.group, kUnpack, &v, 0);
        EXPECT_EQ(wordAt(block, c.blockWord), 0x0BADF00Du);
        EXPECT_EQ(wordAt(block, c.zeroedByte), 0u);

        // Operation 0 reaches the control operations.
        c.handler(g.group, 0xFFFF9500u, &v, 0);
        EXPECT_NE(g.group->flags() & PARTICLE_GROUP_UPDATES, 0u);
        c.handler(g.group, 0xFFFF9500u, nullptr, 0);
        EXPECT_EQ(g.group->flags() & PARTICLE_GROUP_UPDATES, 0u);
    }
}

TEST(ParticleMessagesTest, ControlZeroSwitchesUpdatesByTheValueArgument) {
    MessageGroup g(0, bothColourSets(), 0);
    // Two unrelated flags are set first, to show that switching updates on and off disturbs
    // neither.
    g.group->setFlags(PARTICLE_GROUP_PREPARED | PARTICLE_GROUP_GROW_HEAP);
    S_EFFECT_VALUE v = intValue(0, 0);  // a record: the argument is not null
    runManagerControl(g.group, 0, &v, 0);
    EXPECT_EQ(g.group->flags(),
              PARTICLE_GROUP_PREPARED | PARTICLE_GROUP_GROW_HEAP | PARTICLE_GROUP_UPDATES);
    runManagerControl(g.group, 0, nullptr, 0);
    EXPECT_EQ(g.group->flags(), PARTICLE_GROUP_PREPARED | PARTICLE_GROUP_GROW_HEAP);
}

TEST(ParticleMessagesTest, ControlOneReinitialisesTheGroup) {
    MessageGroup g(0, bothColourSets(), 2);
    // With the flags cleared, the prepared bit checked below can only have been set by the
    // reinitialisation.
    g.group->setFlags(0);
    g.group->setWord(CParticleGroup::RUNTIME_376, 7);
    runManagerControl(g.group, 1, nullptr, 0);
    EXPECT_NE(g.group->flags() & PARTICLE_GROUP_PREPARED, 0u);
    EXPECT_EQ(g.group->word(CParticleGroup::RUNTIME_376), 0u);
    // The standalone blocks are kept and emptied.
    EXPECT_EQ(g.group->firstBlock(), g.first);
    // The particles in the first block are gone, although the block itself still belongs to the
    // group.
    EXPECT_EQ(g.first->live, 0);
}

// Does nothing when called; the test is interested in its address.
void messagesTestCallback(CParticleGroup*, std::uint8_t*, float) {}

TEST(ParticleMessagesTest, ControlEightStoresTheSourceTarget) {
    MessageGroup g(0, bothColourSets(), 0);
    S_EFFECT_VALUE v;
    v.id = 0x1234;
    ParticleSourceTarget callback = messagesTestCallback;
    std::memcpy(&v.value, &callback, sizeof callback);
    putGetterWord(v, 0xCAFEu);
    // Offset 400 lies directly after the last stored word at 396, so it would catch a store that
    // ran on.
    const std::uint32_t before400 = g.group->word(400);
    runManagerControl(g.group, 8, &v, 0);
    ParticleSourceTarget stored;
    std::memcpy(&stored, g.group->bytes() + CParticleGroup::SOURCE_TARGET, sizeof stored);
    EXPECT_EQ(stored, callback);
    EXPECT_EQ(g.group->word(CParticleGroup::SOURCE_TARGET_WORD1), 0x1234u);
    EXPECT_EQ(g.group->word(CParticleGroup::SOURCE_TARGET_WORD2), 0xCAFEu);
    EXPECT_EQ(g.group->word(400), before400);
}

TEST(ParticleMessagesTest, ControlNineStoresThreeWords) {
    MessageGroup g(0, bothColourSets(), 0);
    // The word at 404 lies between those that operation 9 writes, and it has to keep this value.
    g.group->setWord(404, 0x44444444u);
    S_EFFECT_VALUE v;
    v.id = 0xA1;
    v.value.bits = 0xB2;
    putGetterWord(v, 0xC3);
    runManagerControl(g.group, 9, &v, 0);
    EXPECT_EQ(g.group->word(400), 0xA1u);
    EXPECT_EQ(g.group->word(404), 0x44444444u);
    EXPECT_EQ(g.group->word(408), 0xB2u);
    EXPECT_EQ(g.group->word(412), 0xC3u);
}

// Counts final releases and does not delete itself, which allows the object to live on the stack
// and still be inspected afterwards.
class MessagesTestCollision final : public CResource {
public:
    void onFinalRelease() override { ++finalReleases; }
    int finalReleases = 0;
};

TEST(ParticleMessagesTest, ControlTenSelectsCollisionObjectGroupOrMask) {
    MessageGroup g(0, bothColourSets(), 0);
    auto send = [&](std::uint32_t selector, void* object) {
        S_EFFECT_SELECTOR_RECORD record{selector, object};
        runManagerControl(g.group, 10, reinterpret_cast<S_EFFECT_VALUE*>(&record), 0);
    };
    // A negative number sent as a pointer: the handler keeps the low 32 bits and reads them as
    // signed, which gives -5 back.
    send(1, reinterpret_cast<void*>(static_cast<std::intptr_t>(-5)));
    EXPECT_EQ(g.group->signedWord(CParticleGroup::COLLISION_GROUP), -5);
    send(2, reinterpret_cast<void*>(std::uintptr_t{0xFF}));
    EXPECT_EQ(g.group->signedWord(CParticleGroup::COLLISION_MASK), 0xFF);

    MessagesTestCollision object;
    // The test's own reference, so the group's reference brings the count to 2 and its release
    // leaves 1 without a final release.
    object.addRef();
    send(0, &object);
    EXPECT_EQ(g.group->pointer<CResource>(CParticleGroup::COLLISION_OBJECT), &object);
    EXPECT_EQ(object.getRefCount(), 2);
    // An unknown selector must leave the object, group and mask from the earlier messages in
    // place.
    send(3, nullptr);  // no such selector
    EXPECT_EQ(g.group->pointer<CResource>(CParticleGroup::COLLISION_OBJECT), &object);
    EXPECT_EQ(g.group->signedWord(CParticleGroup::COLLISION_GROUP), -5);
    EXPECT_EQ(g.group->signedWord(CParticleGroup::COLLISION_MASK), 0xFF);
    // A null object clears the slot and gives up the group's reference.
    send(0, nullptr);
    EXPECT_EQ(g.group->pointer<CResource>(CParticleGroup::COLLISION_OBJECT), nullptr);
    EXPECT_EQ(object.getRefCount(), 1);
    EXPECT_EQ(object.finalReleases, 0);
}

TEST(ParticleMessagesTest, OtherOperationsAndMissingValuesDoNothing) {
    MessageGroup g;
    for (std::uint8_t* p : g.particles) putWordAt(p, kColour, 0x10203040u);
    const std::vector<std::uint8_t> before = g.snapshot();
    S_EFFECT_VALUE v = intValue(PARTICLE_PARAMETER_RED, 99);
    // Operations 0, 1, 8, 9 and 10 are missing from the list because the control code acts on
    // them; 0 and 1 do so even with a null value.
    for (const std::uint32_t op : {2u, 3u, 4u, 5u, 6u, 7u, 11u, 12u, 13u, 14u, 200u, 255u}) {
        SCOPED_TRACE(op);
        // With a record these three do act: 6 would recolour the particles, and 12 and 13 would
        // take the integer 99 for the address of a block. They are tried only with a null value.
        if (op != 6 && op != 12 && op != 13) {
            runManagerControl(g.group, op, &v, 0);
            EXPECT_EQ(g.snapshot(), before);
            handleSpriteMessage(g.group, 0xFFFF9500u | op, &v, 0);
            EXPECT_EQ(g.snapshot(), before);
        }
        // Without a value record nothing is read.
        handleSpriteMessage(g.group, 0xFFFF9500u | op, nullptr, 0);
        EXPECT_EQ(g.snapshot(), before);
    }
    // A parameter block operation with no block pointer.
    S_EFFECT_VALUE empty = pointerValue(0, nullptr);
    // Here the record exists but its pointer is null, a separate check from the missing record
    // above.
    handleSpriteMessage(g.group, kPack, &empty, 0);
    handleSpriteMessage(g.group, kUnpack, &empty, 0);
    EXPECT_EQ(g.snapshot(), before);
}

}  // namespace particle_messages_test
}  // namespace mgfx
