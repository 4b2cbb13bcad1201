// The effect base: construction, head loading, reset, the base message operations and the
// creation of effects by kind.
#include "gfx/effect/particle/effect.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "gfx/effect/particle/particle_effect.h"
#include "system/mgfx/streams.h"
#include "testing/byte_writer.h"
#include "testing/failing_allocator.h"
#include "testing/owned_byte_stream.h"
#include "testing/particle_block_writer.h"
#include "testing/recording_effect.h"

namespace mgfx {
namespace effect_test {

using Bytes = std::vector<std::uint8_t>;

// A made-up non-null address with no object behind it. The tests compare the pointer and hand it
// on, so nothing reached with it may dereference it.
CEffectContainer* const kOwner = reinterpret_cast<CEffectContainer*>(std::uintptr_t{0x1000});

// Logs every operation the base message handling can reach; each answers its own number.
class ProbeEffect : public CEffect {
public:
    using CEffect::CEffect;
    std::string calls;
    // Kept at full pointer width, so a value cut to 32 bits on its way to a handler shows up as a
    // mismatch.
    std::uintptr_t lastValue = 0;
    float lastAmount = 0.0f;

    // Logs first, then runs the base reset, so a test sees both that the message arrived and what
    // the base did to the flags and the elapsed time.
    void reset() override {
        calls += "reset ";
        CEffect::reset();
    }
    std::int32_t onBaseMessage2(std::uintptr_t v) override { return note("op2 ", v, 102); }
    std::int32_t onBaseMessage3(std::uintptr_t v) override { return note("op3 ", v, 103); }
    // Has its own body instead of using note() because the argument arrives as a float; lastValue
    // stays untouched here.
    std::int32_t burst(float amount) override {
        lastAmount = amount;
        calls += "burst ";
        return 104;
    }
    std::int32_t onBaseMessage5(std::uintptr_t v) override { return note("message5 ", v, 105); }
    std::int32_t onBaseMessage6(std::uintptr_t v) override { return note("op6 ", v, 106); }
    void setMeshContainer(CEffectMeshContainer*) override {}
    bool isActive() override { return true; }
    CEffect* clone(CEffectContainer*, IMemoryAllocator*, S_PARTICLE_BLOCK*) override {
        return nullptr;
    }

private:
    // Each name ends in a space, so two calls for one message would give a longer string and fail
    // the exact comparison in the message table.
    std::int32_t note(const char* what, std::uintptr_t v, std::int32_t answer) {
        calls += what;
        lastValue = v;
        return answer;
    }
};

// The 80-byte head: matrix entries 0.5, 1.0, ... 8.0, timer {0.25, 0.5, 3.0, flags}.
Bytes effectHead(std::uint32_t flags = 2) {
    Bytes out;
    for (int i = 0; i < 16; ++i) z64test::appendFloat(out, 0.5f * static_cast<float>(i + 1));
    // The timer follows the 64 matrix bytes: elapsed at byte 64, start delay at 68, duration at 72
    // and flags at 76. All the floats used are exact in binary, which lets expectHead compare with
    // plain equality.
    z64test::appendFloat(out, 0.25f);
    z64test::appendFloat(out, 0.5f);
    z64test::appendFloat(out, 3.0f);
    z64test::appendWord(out, flags);
    return out;
}

void expectHead(const CEffect& e, std::uint32_t flags) {
    for (int i = 0; i < 16; ++i) EXPECT_EQ(e.localMatrix().m[i], 0.5f * static_cast<float>(i + 1));
    EXPECT_EQ(e.timer().elapsed, 0.25f);
    EXPECT_EQ(e.timer().startDelay, 0.5f);
    EXPECT_EQ(e.timer().duration, 3.0f);
    EXPECT_EQ(e.flags(), flags);
}

// kind word, head, kind block.
Bytes effectRecord(std::uint32_t kind, const Bytes& kindBlock) {
    Bytes out;
    z64test::appendWord(out, kind);
    const Bytes head = effectHead();
    out.insert(out.end(), head.begin(), head.end());
    out.insert(out.end(), kindBlock.begin(), kindBlock.end());
    return out;
}

using ByteStream = z64test::OwnedByteStream;
using z64test::cutBytes;

TEST(EffectBaseTest, ConstructionAndReset) {
    ProbeEffect e(7, kOwner);
    EXPECT_EQ(e.kind(), 7u);
    EXPECT_EQ(e.owner(), kOwner);
    EXPECT_EQ(e.container(), kOwner);
    EXPECT_EQ(e.allocator(), nullptr);
    EXPECT_EQ(e.timer().elapsed, 0.0f);
    EXPECT_EQ(e.timer().startDelay, 0.0f);
    // 0xBF800000 is the bit pattern of -1.0f, the duration a new effect starts with.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(e.timer().duration), 0xBF800000u);
    EXPECT_EQ(e.flags(), 1u);

    e.setFlags(3);
    e.timer().elapsed = 2.5f;
    e.timer().startDelay = 0.75f;
    // Reset puts the flags back to 1 and the elapsed time to 0 but keeps the start delay, so the
    // 0.75 set above must survive.
    e.reset();
    EXPECT_EQ(e.flags(), 1u);
    EXPECT_EQ(e.timer().elapsed, 0.0f);
    EXPECT_EQ(e.timer().startDelay, 0.75f);
    EXPECT_EQ(e.timer().duration, -1.0f);
}

TEST(EffectBaseTest, MessageCodes) {
    struct Case {
        std::uint32_t code;
        std::uintptr_t value;
        std::uint32_t flagsBefore;
        std::int32_t answer;
        std::uint32_t flagsAfter;
        const char* calls;
    };
    // Bit 40 lies above the low 32 bits, which needs a 64-bit uintptr_t. The op2 and message5 rows
    // fail if the value is narrowed.
    const std::uintptr_t wide = (std::uintptr_t{1} << 40) | 0x1234;
    // A float amount travels as its raw bits in the integer value, and burst must get 2.75 back,
    // not the bits converted as a number.
    const std::uintptr_t amount = std::bit_cast<std::uint32_t>(2.75f);
    // Code 0x8000 sets bit 0 of the flags for a non-zero value, clears it for zero, and answers
    // the new flags: 3 with value 0 gives 2, 2 with value 5 gives 3. Codes without a handler
    // answer their low 15 bits and change nothing, so 0x800A gives 10 and 0x7F00 gives itself. The
    // upper 16 bits of a code are ignored: 0xFFFF8001 resets just as 0x8001 does.
    const Case cases[] = {
        {0x8000, 0, 3, 2, 2, ""},
        {0x8000, 5, 2, 3, 3, ""},
        {0x8000, wide, 0, 1, 1, ""},
        {0x800A, 9, 3, 10, 3, ""},
        {0x80FF, 9, 3, 0xFF, 3, ""},
        {0x0001, 9, 3, 1, 3, ""},
        {0x7F00, 0, 3, 0x7F00, 3, ""},
        {0x8001, 9, 3, 0, 1, "reset "},
        {0xFFFF8001u, 9, 3, 0, 1, "reset "},
        {0x8002, wide, 3, 102, 3, "op2 "},
        {0x8003, 9, 3, 103, 3, "op3 "},
        {0x8004, amount, 3, 104, 3, "burst "},
        {0x8005, wide, 3, 105, 3, "message5 "},
        {0x8006, 9, 3, 106, 3, "op6 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.code << " value " << c.value);
        ProbeEffect e(1, kOwner);
        e.setFlags(c.flagsBefore);
        // A non-zero start makes a reset visible: only the reset rows may bring it to 0, the
        // others must leave 1.5.
        e.timer().elapsed = 1.5f;
        EXPECT_EQ(e.sendMessage(c.code, c.value, 77), c.answer);
        EXPECT_EQ(e.flags(), c.flagsAfter);
        EXPECT_EQ(e.calls, c.calls);
        EXPECT_EQ(e.timer().elapsed, e.calls == "reset " ? 0.0f : 1.5f);
        if (e.calls == "burst ") {
            EXPECT_EQ(e.lastAmount, 2.75f);
        } else if (!e.calls.empty() && e.calls != "reset ") {
            EXPECT_EQ(e.lastValue, c.value);
        }
    }
}

TEST(EffectBaseTest, LoadsTheHeadFromMemoryAndStream) {
    z64test::FailingAllocator allocator;
    const Bytes head = effectHead(6);
    {
        ProbeEffect e(1, kOwner);
        EXPECT_EQ(e.loadFromMemory(head.data(), &allocator, nullptr), head.data() + 80);
        EXPECT_EQ(e.allocator(), &allocator);
        expectHead(e, 6);
    }
    {
        ByteStream in(head);
        ProbeEffect e(1, kOwner);
        EXPECT_TRUE(e.loadFromStream(&in.stream, &allocator, nullptr));
        EXPECT_EQ(e.allocator(), &allocator);
        expectHead(e, 6);
        EXPECT_EQ(in.stream.getPosition(), 80u);
    }
    // The cuts are an empty stream, one byte short of the matrix, the matrix without a timer, and
    // one byte short of the whole head.
    for (std::size_t size : {0, 63, 64, 79}) {
        SCOPED_TRACE(size);
        ByteStream in(cutBytes(head, size));
        ProbeEffect e(1, kOwner);
        EXPECT_FALSE(e.loadFromStream(&in.stream, &allocator, nullptr));
    }
    // Loading a head stores the allocator but requests no memory from it, in the full loads as
    // well as the short ones.
    EXPECT_EQ(allocator.requests(), 0);
}

TEST(EffectBaseTest, TimerReaders) {
    const Bytes head = effectHead(9);
    S_EFFECT_TIMER t;
    EXPECT_EQ(readEffectTimer(head.data() + 64, t), head.data() + 80);
    EXPECT_EQ(t.duration, 3.0f);
    EXPECT_EQ(t.flags, 9u);

    const Bytes timer(head.begin() + 64, head.end());
    ByteStream whole(timer);
    S_EFFECT_TIMER s;
    EXPECT_TRUE(readEffectTimer(whole.stream, s));
    EXPECT_EQ(s.startDelay, 0.5f);
    EXPECT_EQ(s.flags, 9u);

    // The timer takes 16 bytes, so 15 cut into its last word, the flags.
    ByteStream part(cutBytes(timer, 15));
    S_EFFECT_TIMER p;
    EXPECT_FALSE(readEffectTimer(part.stream, p));
}

TEST(EffectCreationTest, OtherKindsGiveNoEffect) {
    const Bytes block = z64test::emptyParticleSystemBlock();
    // 0x101 has 1 as its low byte, so it would pass for kind 1 if only that byte were compared.
    for (std::uint32_t kind : {0u, 2u, 0x101u}) {
        SCOPED_TRACE(kind);
        z64test::FailingAllocator allocator;
        const Bytes record = effectRecord(kind, block);
        const std::uint8_t* cursor = record.data();
        EXPECT_EQ(createEffectByKind(&cursor, &allocator, kOwner, nullptr), nullptr);
        // For these kinds the cursor moves past the kind word alone; the head and block stay
        // unread, so a caller can't take the cursor as the end of the record.
        EXPECT_EQ(cursor, record.data() + 4);
        ByteStream in(record);
        EXPECT_EQ(createEffectByKind(&in.stream, &allocator, kOwner, nullptr), nullptr);
        EXPECT_EQ(allocator.requests(), 0);
    }
}

TEST(EffectCreationTest, ShortStreamsGiveNoEffect) {
    const Bytes record = effectRecord(1, z64test::emptyParticleSystemBlock());
    // Inside the kind word, the matrix, the timer and the block's size word.
    for (std::size_t size : {3, 40, 4 + 64 + 8, 4 + 79, 4 + 80 + 2}) {
        SCOPED_TRACE(size);
        z64test::FailingAllocator allocator;
        ByteStream in(cutBytes(record, size));
        EXPECT_EQ(createEffectByKind(&in.stream, &allocator, kOwner, nullptr), nullptr);
        // Checks live memory, not requests: a creation may allocate before it hits the short read,
        // but must give everything back.
        EXPECT_EQ(allocator.live(), 0);
    }
}

TEST(EffectCreationTest, KindOneGoesToTheInstalledCreators) {
    const Bytes record = effectRecord(1, z64test::emptyParticleSystemBlock());
    z64test::FailingAllocator allocator;
    // Creates one effect from memory and one from a stream; both paths must consume the record to
    // its last byte.
    auto createBoth = [&](std::vector<CEffect*>& made) {
        const std::uint8_t* cursor = record.data();
        made.push_back(createEffectByKind(&cursor, &allocator, kOwner, nullptr));
        EXPECT_EQ(cursor, record.data() + record.size());
        ByteStream in(record);
        made.push_back(createEffectByKind(&in.stream, &allocator, kOwner, nullptr));
        EXPECT_EQ(in.stream.getPosition(), record.size());
    };
    std::vector<CEffect*> recorded;
    {
        // The recording creators apply only while this object lives. The same call after the block
        // must yield CParticleEffect again, while the recorded effects outlive the scope and are
        // released later.
        z64test::ScopedRecordingEffects scope;
        createBoth(recorded);
        EXPECT_EQ(scope.log().created.size(), 2u);
    }
    std::vector<CEffect*> particles;
    createBoth(particles);
    for (CEffect* e : recorded) {
        auto* r = dynamic_cast<z64test::RecordingEffect*>(e);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->kindBlockBytes, 72u);
        EXPECT_EQ(r->owner(), kOwner);
        expectHead(*r, 2);
    }
    for (CEffect* e : particles) {
        ASSERT_NE(dynamic_cast<CParticleEffect*>(e), nullptr);
        expectHead(*e, 2);
    }
    // Two recorded and two particle effects, with one live allocation each; release() must return
    // them all.
    EXPECT_EQ(allocator.live(), 4);
    for (CEffect* e : recorded) e->release();
    for (CEffect* e : particles) e->release();
    EXPECT_EQ(allocator.live(), 0);
}

TEST(RecordingEffectTest, RecordsMessagesByTheirRecords) {
    z64test::FailingAllocator allocator;
    z64test::ScopedRecordingEffects scope;
    // The size word counts itself: 8 covers its own four bytes and the four that follow, which
    // puts the cursor at the record's end.
    const Bytes record = effectRecord(1, {8, 0, 0, 0, 0xAA, 0xBB, 0xCC, 0xDD});
    const std::uint8_t* cursor = record.data();
    CEffect* e = createEffectByKind(&cursor, &allocator, kOwner, nullptr);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(cursor, record.data() + record.size());

    S_EFFECT_VALUE value;
    value.id = 4;
    value.format = kEffectValueFloatFormat;
    value.value.f = 0.625f;
    int object = 0;
    S_EFFECT_SELECTOR_RECORD selector{0, &object};
    // For this code and the next, the value is the address of a record on the stack, which has to
    // stay valid during the call.
    e->sendMessage(0xFFFF9106u, reinterpret_cast<std::uintptr_t>(&value), 0);
    e->sendMessage(0xFFFF950Au, reinterpret_cast<std::uintptr_t>(&selector), 0);
    // Value 1 sets bit 0, turning 2 into 3.
    EXPECT_EQ(e->sendMessage(0xFFFF8000u, 1, 0), 3);  // the head's flags were 2

    const auto* r = static_cast<z64test::RecordingEffect*>(e);
    ASSERT_EQ(r->messages.size(), 3u);
    EXPECT_EQ(r->messages[0].code, 0xFFFF9106u);
    EXPECT_EQ(r->messages[0].id, 4u);
    EXPECT_EQ(r->messages[0].format, kEffectValueFloatFormat);
    EXPECT_EQ(r->messages[0].value(), 0.625f);
    EXPECT_EQ(r->messages[1].bits, 0u);
    EXPECT_EQ(r->messages[1].object, &object);
    EXPECT_EQ(r->messages[2].code, 0xFFFF8000u);
    EXPECT_EQ(r->messages[2].bits, 1u);
    EXPECT_EQ(r->flags(), 3u);  // the base operation ran

    // The clone starts with an empty message log although its source holds three entries.
    CEffect* copy = e->clone(kOwner, &allocator, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(static_cast<z64test::RecordingEffect*>(copy)->messages.empty());
    EXPECT_TRUE(copy->isActive());
    copy->stop();
    EXPECT_FALSE(copy->isActive());
    copy->release();
    e->release();
    // Both the source and the clone are logged on release, so they are released while the scope
    // holding the log is still alive.
    EXPECT_EQ(scope.log().released.size(), 2u);
    EXPECT_EQ(allocator.live(), 0);
}

}  // namespace effect_test
}  // namespace mgfx
