// The particle effect: creation from records in memory and streams, its one allocation, the
// block reset and its groups, messages and their routing, the step, fade-out, pre-roll and
// cloning.
#include "gfx/effect/particle/particle_effect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "gfx/effect/effect_container.h"
#include "gfx/effect/particle/effect_value.h"
#include "gfx/effect/particle/particle_emitter.h"
#include "gfx/effect/particle/particle_group.h"
#include "gfx/effect/particle/particle_pool.h"
#include "gfx/effect/particle/particle_spawner.h"
#include "gfx/effect/particle/particle_test_support.h"
#include "system/mgfx/streams.h"
#include "system/mgfx/system_test_support.h"
#include "testing/byte_writer.h"
#include "testing/effect_random_reset.h"
#include "testing/failing_allocator.h"
#include "testing/owned_byte_stream.h"
#include "testing/particle_block_writer.h"
#include "testing/particle_emitter_records.h"
#include "testing/particle_group_records.h"
#include "testing/particle_motion_records.h"

namespace mgfx {
namespace particle_effect_test {

using Bytes = std::vector<std::uint8_t>;

// Made-up addresses that stand for containers. The tests compare them as pointers and never read
// through them, so they fit only effects whose work needs nothing from the container. The two
// differ, so a clone given the second shows whether its owner was replaced.
CEffectContainer* const kOwner = reinterpret_cast<CEffectContainer*>(std::uintptr_t{0x2000});
CEffectContainer* const kOtherOwner = reinterpret_cast<CEffectContainer*>(std::uintptr_t{0x3000});

// Block header offsets.
constexpr std::size_t kState = 4, kFading = 40, kFadeMode = 42, kFadeDuration = 44,
                      kFadeElapsed = 48, kFadeLevel = 52, kOwnerWord = 56, kCloneWord = 60,
                      kPreroll = 64;

// These readers copy bytes out instead of casting the pointer, so an offset needs no alignment and
// the read breaks no aliasing rule. The value comes in the byte order of the machine.
std::uint32_t u32At(const std::uint8_t* p, std::size_t at) {
    std::uint32_t v = 0;
    std::memcpy(&v, p + at, 4);
    return v;
}
std::uint16_t u16At(const std::uint8_t* p, std::size_t at) {
    std::uint16_t v = 0;
    std::memcpy(&v, p + at, 2);
    return v;
}
float f32At(const std::uint8_t* p, std::size_t at) {
    float v = 0;
    std::memcpy(&v, p + at, 4);
    return v;
}

// Reads a whole pointer from offset 56. With 8-byte pointers that covers bytes 56 to 63, so the
// words at 56 and at 60 are both part of it.
const void* ownerAt(const std::uint8_t* block) {
    const void* p = nullptr;
    std::memcpy(&p, block + kOwnerWord, sizeof p);
    return p;
}

// An empty block with a fade-out and dirty fade state, owner and clone words, and extra bytes
// behind the header (the size word counts them).
Bytes fadeBlock(std::uint16_t mode, float duration, std::size_t extra = 0,
                std::uint32_t state = 0) {
    z64test::ParticleBlockWriter w;
    w.bytes() = z64test::emptyParticleSystemBlock();
    // The extra bytes count up from 0x40, so a copy that is shifted or cut short differs from the
    // source instead of matching by luck.
    for (std::size_t k = 0; k < extra; ++k)
        w.bytes().push_back(static_cast<std::uint8_t>(0x40 + k));
    // The size word is written after the extra bytes are appended. Written earlier it would still
    // say 72, and the bytes behind the header would not count as part of the block.
    w.putWord(0, static_cast<std::uint32_t>(w.size()));
    w.putWord(kState, state);
    // The block claims to be in the middle of a fade: fading 1, elapsed 5, level 0.25. A reset
    // that misses one of these fields leaves a value that expectFreshBlock notices.
    w.putHalf(kFading, 1);
    w.putHalf(kFadeMode, mode);
    w.putFloat(kFadeDuration, duration);
    w.putFloat(kFadeElapsed, 5.0f);
    w.putFloat(kFadeLevel, 0.25f);
    // Garbage where the effect later keeps a pointer to itself. Both words have to be overwritten
    // on a platform with 8-byte pointers, or ownerAt gives a wrong address.
    w.putWord(kOwnerWord, 0xCAFEF00Du);
    w.putWord(kCloneWord, 0xDEADBEEFu);
    // Pre-roll of 30 steps of 1/60 s. The reset leaves these two fields alone, so they are
    // compared with the record byte for byte.
    w.putWord(64, 30);
    w.putFloat(68, 1.0f / 60.0f);
    return w.bytes();
}

// Kind 1, the head (matrix entries 1..16, timer {0.25, 0.5, 3.0, 3}), the block.
Bytes recordOf(const Bytes& block) {
    Bytes out;
    // The kind word takes 4 bytes, the matrix 64 and the timer with its flags 16, so the block
    // starts at byte 84 of the record. Other tests count on that number when they cut or skew a
    // record. The last word, 3, comes back as the flags of the effect.
    z64test::appendWord(out, kEffectKindParticle);
    for (int i = 0; i < 16; ++i) z64test::appendFloat(out, static_cast<float>(i + 1));
    z64test::appendFloat(out, 0.25f);
    z64test::appendFloat(out, 0.5f);
    z64test::appendFloat(out, 3.0f);
    z64test::appendWord(out, 3);
    out.insert(out.end(), block.begin(), block.end());
    return out;
}

using ByteStream = z64test::OwnedByteStream;
using z64test::cutBytes;

enum class Form { Memory, Stream };

// The effect read from the record (past its kind word) in the given form, or null.
CParticleEffect* create(Form form, const Bytes& record, IMemoryAllocator* allocator) {
    if (form == Form::Memory) {
        // The create functions start behind the kind word, hence the skip of 4 bytes and the size
        // reduced by the same 4.
        const std::uint8_t* cursor = record.data() + 4;
        CParticleEffect* e = CParticleEffect::createFromMemory(&cursor, record.size() - 4,
                                                               allocator, kOwner, nullptr);
        if (e != nullptr) {
            // A successful read must leave the cursor exactly behind the record, since a container
            // finds its next effect there. After a failure the position is not checked.
            EXPECT_EQ(cursor, record.data() + record.size());
        }
        return e;
    }
    ByteStream in(record);
    // Same starting point as in the memory form: the position is moved past the kind word by hand.
    in.stream.setPosition(4);
    CParticleEffect* e = CParticleEffect::createFromStream(&in.stream, allocator, kOwner, nullptr);
    if (e != nullptr) {
        EXPECT_EQ(in.stream.getPosition(), record.size());
    }
    return e;
}

// The block as read: the reset sets state 1 from 0 and restarts the fade state; the rest is
// the record's.
void expectFreshBlock(const CParticleEffect& e, const Bytes& source, std::uint32_t state) {
    const std::uint8_t* b = e.block();
    // The sizes must agree before the comparisons below, which use the source size as their
    // length. A failed assertion here leaves this helper, not the test that called it.
    ASSERT_EQ(e.blockSize(), source.size());
    EXPECT_EQ(u32At(b, 0), source.size());
    EXPECT_EQ(u32At(b, kState), state);
    EXPECT_EQ(u16At(b, kFading), 0);
    EXPECT_EQ(f32At(b, kFadeElapsed), 0.0f);
    EXPECT_EQ(f32At(b, kFadeLevel), 1.0f);
    // Together the checks cover the whole block: size 0 to 3, state 4 to 7, this range 8 to 39,
    // fading 40 and 41, mode and duration 42 to 47, elapsed and level 48 to 55, the pointer 56 to
    // 63, and the rest from 64 on.
    EXPECT_EQ(std::memcmp(b + 8, source.data() + 8, kFading - 8), 0);
    EXPECT_EQ(std::memcmp(b + kFadeMode, source.data() + kFadeMode, 6), 0);
    EXPECT_EQ(ownerAt(b), &e);  // the whole pointer, over the word at 60 too
    EXPECT_EQ(std::memcmp(b + kPreroll, source.data() + kPreroll, source.size() - kPreroll), 0);
}

TEST(ParticleEffectTest, CreatesInOneAllocationFromMemoryAndStream) {
    struct Case {
        const char* what;
        Bytes block;
        std::uint32_t state;  // after the reset
    };
    // The state differs on purpose: a block that comes with 0 gets 1 from the reset, while the one
    // that comes with 5 keeps its 5.
    const Case cases[] = {
        {"empty lists", z64test::emptyParticleSystemBlock(), 1},
        {"bytes behind the header, state kept", fadeBlock(1, 2.0f, 24, 5), 5},
        {"dirty fade state", fadeBlock(2, 2.0f), 1},
    };
    for (const Case& c : cases) {
        for (Form form : {Form::Memory, Form::Stream}) {
            SCOPED_TRACE(::testing::Message()
                         << c.what << (form == Form::Memory ? " memory" : " stream"));
            // A fresh allocator for each round, so the counts of requests and live blocks belong
            // to one effect alone.
            z64test::FailingAllocator allocator;
            const Bytes record = recordOf(c.block);
            CParticleEffect* e = create(form, record, &allocator);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(allocator.live(), 1);
            // One request serves the object and its block. The tag count confirms the size: the
            // empty block of 72 bytes gives 72 + 128 = 200, the one with 24 extra bytes gives 224.
            EXPECT_EQ(allocator.requests(), 1);
            EXPECT_EQ(allocator.getTagUsedSize(9), c.block.size() + 128);
            // The block lies directly behind the first 128 bytes of the effect. It therefore
            // shares the effect's lifetime and is not freed on its own.
            EXPECT_EQ(e->block(), reinterpret_cast<const std::uint8_t*>(e) + 128);
            EXPECT_EQ(e->kind(), 1u);
            EXPECT_EQ(e->owner(), kOwner);
            EXPECT_EQ(e->container(), kOwner);
            EXPECT_EQ(e->allocator(), &allocator);
            for (int i = 0; i < 16; ++i)
                EXPECT_EQ(e->localMatrix().m[i], static_cast<float>(i + 1));
            EXPECT_EQ(e->timer().startDelay, 0.5f);
            EXPECT_EQ(e->timer().duration, 3.0f);
            EXPECT_EQ(e->flags(), 3u);
            expectFreshBlock(*e, c.block, c.state);
            // The active bit in the flags is set here, yet isActive is false: it asks for live
            // particles or emitting emitters, and these blocks have neither.
            EXPECT_FALSE(e->isActive());
            e->release();
            EXPECT_EQ(allocator.live(), 0);
        }
    }
}

TEST(ParticleEffectTest, ThroughCreateEffectByKindTheCursorPassesTheRecord) {
    z64test::FailingAllocator allocator;
    const Bytes record = recordOf(z64test::emptyParticleSystemBlock());
    const std::uint8_t* cursor = record.data();
    // Unlike create above, this entry point reads the kind word itself, so the cursor starts at
    // the beginning of the record.
    CEffect* e = createEffectByKind(&cursor, &allocator, kOwner, nullptr);
    // The cast yields null for a null effect as well as for one of another class, so this one
    // check covers both.
    ASSERT_NE(dynamic_cast<CParticleEffect*>(e), nullptr);
    // 84 bytes before the block plus the 72 of an empty block: the cursor moves by 156.
    EXPECT_EQ(cursor, record.data() + 84 + 72);
    e->release();
    EXPECT_EQ(allocator.live(), 0);
}

TEST(ParticleEffectTest, FailuresLeaveNothing) {
    const Bytes good = recordOf(fadeBlock(1, 2.0f, 8));
    // Overwrites the size word alone; the block still has its 72 bytes. What is tested is
    // therefore the refusal of the stated size, with 71 just one below the header size.
    auto withSize = [](std::uint32_t size) {
        Bytes block = z64test::emptyParticleSystemBlock();
        std::memcpy(block.data(), &size, 4);
        return recordOf(block);
    };
    struct Case {
        const char* what;
        Bytes record;
        // Index of the allocation that fails, counted from 0; with -1 none does.
        long failAt;
        bool memory;  // the memory form is asked too (its records fit)
    };
    // The good record has 84 + 72 + 8 = 164 bytes. Cut to 87 it holds three of the four bytes of
    // the size word, cut to 124 it holds 40 of the 72 header bytes, and cut to 163 it lacks its
    // last byte.
    const Case cases[] = {
        {"allocation fails", good, 0, true},
        {"block size 71", withSize(71), -1, true},
        {"block size 4", withSize(4), -1, true},
        {"block size 0", withSize(0), -1, true},
        {"stream ends inside the size word", cutBytes(good, 84 + 3), -1, false},
        {"stream ends inside the header", cutBytes(good, 84 + 40), -1, false},
        {"stream ends one byte short", cutBytes(good, good.size() - 1), -1, false},
    };
    for (const Case& c : cases) {
        for (Form form : {Form::Memory, Form::Stream}) {
            if (form == Form::Memory && !c.memory) continue;
            SCOPED_TRACE(::testing::Message()
                         << c.what << (form == Form::Memory ? " memory" : " stream"));
            z64test::FailingAllocator allocator(c.failAt);
            EXPECT_EQ(create(form, c.record, &allocator), nullptr);
            // Zero live blocks also covers failures that come after the memory was obtained, as
            // when a stream ends while the block is being read into it.
            EXPECT_EQ(allocator.live(), 0);
        }
    }
}

TEST(ParticleEffectTest, ResetAndMessages) {
    z64test::FailingAllocator allocator;
    const Bytes block = fadeBlock(1, 2.0f);
    CParticleEffect* e = create(Form::Memory, recordOf(block), &allocator);
    ASSERT_NE(e, nullptr);

    // Codes of every class but 0x80 are dropped, 0x0001 too (the base would answer 1).
    const Bytes before(e->block(), e->block() + e->blockSize());
    // The class is the second lowest byte of the code. These five carry 0x91, 0x95, 0x94, 0x00 and
    // 0x81, and the answer 0 comes with flags and block untouched.
    for (std::uint32_t code : {0xFFFF9106u, 0xFFFF950Au, 0xFFFF9401u, 0x0001u, 0x00FF8100u}) {
        EXPECT_EQ(e->sendMessage(code, 0, 0), 0) << std::hex << code;
        EXPECT_EQ(e->flags(), 3u);
        EXPECT_EQ(std::memcmp(e->block(), before.data(), before.size()), 0);
    }
    // Base message 0 sets or clears the active bit by its argument and returns the new flags: 3
    // becomes 2 with argument 0, then 3 again with 1. The second code has nothing in its upper
    // half and still reaches the base.
    EXPECT_EQ(e->sendMessage(0xFFFF8000u, 0, 0), 2);
    EXPECT_EQ(e->flags(), 2u);
    EXPECT_EQ(e->sendMessage(0x8000, 1, 0), 3);

    // Both the virtual reset and base message 1 reset the timer and the block.
    for (bool byMessage : {false, true}) {
        // The state is made dirty before each reset: the fade runs, its level is 0.75 and the
        // timer stands at 4. The assertion on the fading field makes sure that there is something
        // to undo.
        e->stop();
        e->advance(0.5f);
        e->timer().elapsed = 4.0f;
        ASSERT_EQ(u16At(e->block(), kFading), 1);
        if (byMessage)
            e->sendMessage(0xFFFF8001u, 0, 0);
        else
            e->reset();
        // The reset sets the flags to 1, so the second bit is lost as well as the timer and fade
        // state.
        EXPECT_EQ(e->flags(), 1u);
        EXPECT_EQ(e->timer().elapsed, 0.0f);
        expectFreshBlock(*e, block, 1);
        // Back to 3 for the second round. Otherwise the flags would already be 1 and a reset by
        // message that left them alone would pass.
        e->setFlags(3);
    }
    e->release();
}

TEST(ParticleEffectTest, LinearFadeOutEndsTheEffect) {
    z64test::FailingAllocator allocator;
    CParticleEffect* e = create(Form::Memory, recordOf(fadeBlock(1, 2.0f)), &allocator);
    ASSERT_NE(e, nullptr);
    // With a linear fade-out set, stop does not end the effect. It starts the fade at elapsed 0,
    // and the advance calls do the rest.
    e->stop();
    EXPECT_EQ(u16At(e->block(), kFading), 1);
    EXPECT_EQ(f32At(e->block(), kFadeElapsed), 0.0f);
    // Quarter seconds: (2 - t) / 2 exactly.
    for (int step = 1; step <= 8; ++step) {
        SCOPED_TRACE(step);
        // Quarters are exact in binary floating point, so elapsed time and level can be compared
        // for equality. After step 3, for example, elapsed is 0.75 and the level (2 - 0.75) / 2 =
        // 0.625.
        e->advance(0.25f);
        const float t = 0.25f * static_cast<float>(step);
        EXPECT_EQ(f32At(e->block(), kFadeElapsed), t);
        EXPECT_EQ(f32At(e->block(), kFadeLevel), (2.0f - t) / 2.0f);
        // The active bit and the fading field fall in the same step, the eighth, when elapsed
        // reaches the duration of 2 s and the level reaches 0.
        EXPECT_EQ(e->flags() & 1u, step < 8 ? 1u : 0u);
        EXPECT_EQ(u16At(e->block(), kFading), step < 8 ? 1 : 0);
        if (step == 4) {
            EXPECT_EQ(f32At(e->block(), kFadeLevel), 0.5f);
        }
    }
    EXPECT_FALSE(e->isActive());
    EXPECT_EQ(e->flags(), 2u);  // only the active bit went
    // One step past the end changes nothing, because elapsed time advances only while the fading
    // field is set.
    e->advance(0.25f);
    EXPECT_EQ(f32At(e->block(), kFadeElapsed), 2.0f);
    EXPECT_EQ(f32At(e->block(), kFadeLevel), 0.0f);
    e->release();
}

TEST(ParticleEffectTest, SetFadeAndRepeatedFadeOut) {
    z64test::FailingAllocator allocator;
    auto make = [&](std::uint16_t mode) {
        return create(Form::Memory, recordOf(fadeBlock(mode, 2.0f)), &allocator);
    };
    // A level set before the fade-out: the fade starts at elapsed 1 and continues from 0.5.
    CParticleEffect* before = make(1);
    // Before a fade-out runs, setFade changes the level alone and elapsed stays 0. The stop then
    // works elapsed out from the level: (1 - 0.5) x 2 s = 1 s. Starting at 0 instead would make
    // the level jump back up in the next step.
    before->setFade(0.5f);
    EXPECT_EQ(f32At(before->block(), kFadeLevel), 0.5f);
    EXPECT_EQ(f32At(before->block(), kFadeElapsed), 0.0f);
    before->stop();
    EXPECT_EQ(f32At(before->block(), kFadeElapsed), 1.0f);
    // Elapsed goes from 1 to 1.5, so the level is (2 - 1.5) / 2 = 0.25.
    before->advance(0.5f);
    EXPECT_EQ(f32At(before->block(), kFadeLevel), 0.25f);

    // A level set during a linear fade moves its elapsed time; a second stop changes nothing.
    CParticleEffect* during = make(1);
    during->stop();
    during->advance(0.5f);
    EXPECT_EQ(f32At(during->block(), kFadeLevel), 0.75f);
    // A linear fade derives its level from elapsed time, so a new level lasts only if elapsed
    // moves with it. Here it goes from 0.5 to 1, and the next half second ends at 0.25 and not at
    // 0.5.
    during->setFade(0.5f);
    EXPECT_EQ(f32At(during->block(), kFadeElapsed), 1.0f);
    during->advance(0.5f);
    EXPECT_EQ(f32At(during->block(), kFadeLevel), 0.25f);

    // Exponential: the fade restarts its elapsed time at 0, so a second stop would show.
    CParticleEffect* twice = make(2);
    twice->stop();
    twice->advance(0.125f);
    const Bytes fading(twice->block(), twice->block() + twice->blockSize());
    // The whole block is compared, so the repeated stop may touch neither the elapsed time of
    // 0.125 nor the level.
    twice->stop();
    EXPECT_EQ(std::memcmp(twice->block(), fading.data(), fading.size()), 0);
    // An exponential fade works from the level itself and not from elapsed time, so here setFade
    // leaves elapsed at 0.125.
    twice->setFade(0.5f);
    EXPECT_EQ(f32At(twice->block(), kFadeElapsed), 0.125f);

    // Without a fade mode stop does nothing and the level stays.
    CParticleEffect* none = make(0);
    // Mode 0 has no fade-out to run: the fading field stays 0, and even ten seconds later the
    // active bit is still set.
    none->stop();
    none->advance(10.0f);
    EXPECT_EQ(u16At(none->block(), kFading), 0);
    EXPECT_EQ(f32At(none->block(), kFadeLevel), 1.0f);
    EXPECT_EQ(none->flags(), 3u);

    // The four effects share one allocator, so the count can be checked only after the last of
    // them is released.
    for (CParticleEffect* e : {before, during, twice, none}) e->release();
    EXPECT_EQ(allocator.live(), 0);
}

TEST(ParticleEffectTest, ExponentialFadeOut) {
    z64test::FailingAllocator allocator;
    CParticleEffect* e = create(Form::Memory, recordOf(fadeBlock(2, 1.5f)), &allocator);
    ASSERT_NE(e, nullptr);
    e->stop();
    EXPECT_EQ(f32At(e->block(), kFadeElapsed), 0.0f);
    // Each step of 0.05 s multiplies the level by 1 - 3 x 0.05 / 1.5 = 0.9; it drops below
    // 1.1920929e-05 after ceil(ln(1.1920929e-05) / ln(0.9)) = 108 steps.
    int steps = 0;
    float level = 1.0f;
    // The bound of 200 ends the loop if the fade never does; the step count below then fails
    // instead of the test hanging.
    while ((e->flags() & 1u) != 0 && steps < 200) {
        e->advance(0.05f);
        ++steps;
        const float now = f32At(e->block(), kFadeLevel);
        // Compared with the level read back in the previous step, so rounding does not build up
        // over the 108 steps.
        EXPECT_FLOAT_EQ(now, level * 0.9f) << steps;
        // The exponential level approaches 0 without reaching it, so the fade needs a threshold to
        // end. The last level stays as it is and is not set to 0.
        EXPECT_GT(now, 0.0f);
        // The active bit must go in exactly the step that takes the level below the threshold.
        // After 107 steps the level is about 1.27e-05, after 108 about 1.14e-05.
        EXPECT_EQ(now < 1.1920929e-05f, (e->flags() & 1u) == 0) << steps;
        level = now;
    }
    EXPECT_EQ(steps, 108);
    EXPECT_EQ(u16At(e->block(), kFading), 0);
    e->release();

    // Without a duration the fade ends in its first step.
    CParticleEffect* at0 = create(Form::Memory, recordOf(fadeBlock(2, 0.0f)), &allocator);
    ASSERT_NE(at0, nullptr);
    // The step formula divides by the duration, so 0 is a case of its own: the level goes straight
    // to 0 and the effect ends, even with a step of no length.
    at0->stop();
    at0->advance(0.0f);
    EXPECT_EQ(f32At(at0->block(), kFadeLevel), 0.0f);
    EXPECT_EQ(at0->flags() & 1u, 0u);
    at0->release();
}

TEST(ParticleEffectTest, CloneSharesNothing) {
    z64test::FailingAllocator sourceHeap;
    const Bytes block = fadeBlock(1, 2.0f, 12);
    CParticleEffect* source = create(Form::Memory, recordOf(block), &sourceHeap);
    ASSERT_NE(source, nullptr);
    // The source is cloned in the middle of its fade and with a running timer. That separates what
    // a clone copies, the timer and flags, from what it resets, the fade state.
    source->stop();
    source->advance(0.5f);
    source->timer().elapsed = 1.25f;

    // With the first request failing, clone returns null and the given allocator holds nothing.
    // The source is cloned again below and must still be usable.
    z64test::FailingAllocator failing(0);
    EXPECT_EQ(source->clone(kOtherOwner, &failing, nullptr), nullptr);
    EXPECT_EQ(failing.live(), 0);

    z64test::FailingAllocator cloneHeap;
    auto* copy = dynamic_cast<CParticleEffect*>(source->clone(kOtherOwner, &cloneHeap, nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(cloneHeap.live(), 1);
    // The clone comes from the allocator it was given; the heap of the source still holds its one
    // block.
    EXPECT_EQ(sourceHeap.live(), 1);
    EXPECT_EQ(copy->owner(), kOtherOwner);
    EXPECT_EQ(copy->container(), kOtherOwner);
    EXPECT_EQ(copy->allocator(), &cloneHeap);
    EXPECT_EQ(copy->kind(), 1u);
    // The elapsed time of the effect's timer is carried over, unlike the elapsed time of the fade,
    // which starts at 0 again.
    EXPECT_EQ(copy->timer().elapsed, 1.25f);
    EXPECT_EQ(copy->flags(), 3u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(copy->localMatrix().m[i], static_cast<float>(i + 1));
    EXPECT_EQ(copy->block(), reinterpret_cast<const std::uint8_t*>(copy) + 128);
    // The pointer in the block must name the clone. A plain copy of the bytes would leave it
    // pointing at the source, which is released before the clone.
    EXPECT_EQ(ownerAt(copy->block()), copy);
    EXPECT_EQ(ownerAt(source->block()), source);
    EXPECT_EQ(u16At(copy->block(), kFading), 0);
    EXPECT_EQ(f32At(copy->block(), kFadeElapsed), 0.0f);
    EXPECT_EQ(f32At(copy->block(), kFadeLevel), 1.0f);
    // The bytes before the fading field match the source. Those from 64 on are compared with the
    // original record, while the fade state and the pointer between them were checked singly
    // above.
    EXPECT_EQ(std::memcmp(copy->block(), source->block(), kFading), 0);
    EXPECT_EQ(std::memcmp(copy->block() + 64, block.data() + 64, block.size() - 64), 0);

    // Running the source out leaves the clone as it was, also once the source is gone.
    const Bytes cloned(copy->block(), copy->block() + copy->blockSize());
    // The source already stood at 0.5 s, so this takes it past its 2 s and ends it.
    source->advance(2.0f);
    EXPECT_EQ(source->flags() & 1u, 0u);
    source->release();
    EXPECT_EQ(copy->flags(), 3u);
    EXPECT_EQ(std::memcmp(copy->block(), cloned.data(), cloned.size()), 0);
    // The clone then runs a whole fade-out of its own from the start: 1 s of 2 s leaves level 0.5,
    // with nothing left over from the 0.5 s of the source.
    copy->stop();
    copy->advance(1.0f);
    EXPECT_EQ(f32At(copy->block(), kFadeLevel), 0.5f);
    copy->release();
    EXPECT_EQ(cloneHeap.live(), 0);
}

// Blocks with particle groups.

z64test::ParticleGroupPlan spriteGroup(std::uint32_t kind = 0, std::uint32_t poolB = 8) {
    z64test::ParticleGroupPlan g;
    g.kind = kind;
    // The capacity of a group's own pool is poolA x poolB, so with 1 here it equals poolB. With
    // poolB 0 the group gets no block of its own.
    g.poolA = 1;
    g.poolB = poolB;
    if (kind == 10) g.particleSize = 76;
    if (kind == 11) g.particleSize = 100;
    // Each pair is a field number and its offset in the particle, with 3 for the age and 4 for the
    // lifetime. Kinds 10 and 11 get no such fields here, so their particles cannot be aged by
    // these tests.
    if (kind <= 1) g.fields = {{3, z64test::kSpriteAgeOffset}, {4, z64test::kSpriteLifetimeOffset}};
    if (kind == 2) {  // the frame state behind a 4x4 placement
        // The two floats at 152 and 156 fill the particle up to its last byte, 160.
        g.particleSize = 160;
        g.fields = {{3, 156}, {4, 152}};
    }
    return g;
}

// The storage pool takes its lock from the system.
class ParticleEffectGroupsTest : public SystemFixture {};

Bytes groupBlock(const std::vector<z64test::ParticleGroupPlan>& groups,
                 const z64test::ParticleSystemPlan& plan = {}) {
    return z64test::particleSystemBlock(plan, [&](z64test::ParticleBlockWriter& w) {
        std::vector<std::size_t> at;
        // Hands back the offset of each group record in the order of the list, so group i of the
        // effect is entry i of the vector.
        for (const auto& g : groups) at.push_back(z64test::placeParticleGroup(w, g).record);
        return at;
    });
}


std::int32_t liveCount(CParticleEffect* e) {
    // countParticles adds to the values it is given, so both have to start at 0.
    std::int32_t live = 0, capacity = 0;
    e->countParticles(&live, &capacity);
    return live;
}

TEST_F(ParticleEffectGroupsTest, CreationPreparesEveryGroupAndFailuresLeaveNothing) {
    // Capacities 8, 0 and 4: the group in the middle needs no block of its own and shows that such
    // a group causes no request.
    const Bytes block = groupBlock({spriteGroup(0, 8), spriteGroup(10, 0), spriteGroup(2, 4)});
    // A made-up address. Creation only hands it on to the groups as their heap, since their own
    // blocks come from the allocator.
    auto* pool = reinterpret_cast<S_PARTICLE_BLOCK*>(std::uintptr_t{0x4000});
    for (Form form : {Form::Memory, Form::Stream}) {
        SCOPED_TRACE(form == Form::Memory ? "memory" : "stream");
        z64test::FailingAllocator allocator;
        const Bytes record = recordOf(block);
        CParticleEffect* e = nullptr;
        if (form == Form::Memory) {
            const std::uint8_t* cursor = record.data() + 4;
            e = CParticleEffect::createFromMemory(&cursor, record.size() - 4, &allocator, kOwner,
                                                  pool);
            EXPECT_EQ(cursor, record.data() + record.size());
        } else {
            ByteStream in(record);
            in.stream.setPosition(4);
            e = CParticleEffect::createFromStream(&in.stream, &allocator, kOwner, pool);
        }
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(e->groupCount(), 3u);
        // The effect and its block, then one standalone block per group of a x b > 0.
        EXPECT_EQ(allocator.requests(), 3);
        EXPECT_EQ(allocator.live(), 3);
        EXPECT_EQ(ownerAt(e->block()), e);
        EXPECT_EQ(u32At(e->block(), kState), 1u);
        const std::uint32_t capacities[] = {8, 0, 4};
        for (std::uint32_t i = 0; i < 3; ++i) {
            CParticleGroup* g = e->group(i);
            EXPECT_EQ(g->heap(), pool);
            EXPECT_NE(g->flags() & PARTICLE_GROUP_PREPARED, 0u);  // the reset ran
            if (capacities[i] == 0) {
                EXPECT_EQ(g->firstBlock(), nullptr);
            } else {
                ASSERT_NE(g->firstBlock(), nullptr);
                EXPECT_EQ(g->firstBlock()->capacity, capacities[i]);
            }
        }
        EXPECT_EQ(e->group(3), nullptr);
        // Starts from 5 and 7 to show that the counts are added and not assigned: no live particle
        // leaves 5, and the capacity becomes 7 + 8 + 4 = 19.
        std::int32_t live = 5, capacity = 7;
        e->countParticles(&live, &capacity);
        EXPECT_EQ(live, 5);
        EXPECT_EQ(capacity, 7 + 8 + 4);
        e->release();
        EXPECT_EQ(allocator.live(), 0);

        // Any of the three requests failing gives no effect and leaves nothing.
        for (long failAt = 0; failAt < 3; ++failAt) {
            // At 1 and 2 the effect itself already exists, and at 2 the block of group 0 as well.
            // The failing creation has to give back all it got so far.
            SCOPED_TRACE(failAt);
            z64test::FailingAllocator failing(failAt);
            EXPECT_EQ(create(form, record, &failing), nullptr);
            EXPECT_EQ(failing.live(), 0);
        }
    }
    // A stream block that fails the check is read, refused and handed back.
    z64test::ParticleGroupPlan rowless = spriteGroup();
    rowless.kind = 12;
    z64test::FailingAllocator allocator;
    EXPECT_EQ(create(Form::Stream, recordOf(groupBlock({rowless})), &allocator), nullptr);
    // The stream form has to allocate before it can read the block, so the refusal comes after one
    // request. The memory form can check the block where it lies.
    EXPECT_EQ(allocator.requests(), 1);
    EXPECT_EQ(allocator.live(), 0);
}

TEST_F(ParticleEffectGroupsTest, FadeEndsOnceNoGroupHasLiveParticles) {
    z64test::FailingAllocator allocator;
    S_PARTICLE_BLOCK* pool = createParticlePool(&allocator, 1 << 14);
    ASSERT_NE(pool, nullptr);
    // Remembered so that the end of the test can tell whether each borrowed byte is back.
    const std::uint32_t poolFree = pool->freeBytes;
    z64test::ParticleSystemPlan plan;
    plan.fadeMode = 1;
    plan.fadeDuration = 2.0f;
    const Bytes record = recordOf(groupBlock({spriteGroup(0, 4), spriteGroup(1, 4)}, plan));
    const std::uint8_t* cursor = record.data() + 4;
    CParticleEffect* e =
        CParticleEffect::createFromMemory(&cursor, record.size() - 4, &allocator, kOwner, pool);
    ASSERT_NE(e, nullptr);
    CParticleGroup* groups[] = {e->group(0), e->group(1)};
    S_PARTICLE_BLOCK* own[] = {groups[0]->firstBlock(), groups[1]->firstBlock()};
    // One live particle in the second group is enough to keep the whole effect going.
    std::uint8_t* particle = takeRecord(own[1], nullptr);
    ASSERT_NE(particle, nullptr);
    EXPECT_TRUE(e->isActive());

    e->stop();
    for (int step = 1; step <= 10; ++step) {
        SCOPED_TRACE(step);
        e->advance(0.25f);
        const float t = 0.25f * static_cast<float>(step);
        // The level reaches 0 at step 8 and stays there for steps 9 and 10, while the fade is
        // still counted as running.
        EXPECT_EQ(f32At(e->block(), kFadeLevel), t < 2.0f ? (2.0f - t) / 2.0f : 0.0f);
        // At level 0 the live particle still holds the effect.
        EXPECT_EQ(e->flags() & 1u, 1u);
        EXPECT_EQ(u16At(e->block(), kFading), 1);
    }
    // The particle goes, and both groups borrow two empty blocks from the pool behind their own.
    releaseRecord(own[1], particle);
    // isActive follows the particles at once. The active bit in the flags stays set until the next
    // advance finds the fade finished.
    EXPECT_FALSE(e->isActive());
    for (int i = 0; i < 2; ++i) {
        for (int k = 0; k < 2; ++k) {
            // Room for 4 records of 112 bytes. The new block has to be set up by initRecords as an
            // empty one before it joins the chain.
            S_PARTICLE_BLOCK* borrowed = allocateFromPool(pool, 4 * 112);
            ASSERT_NE(borrowed, nullptr);
            ASSERT_TRUE(initRecords(borrowed, groups[i]->renderDescription(), 4));
            S_PARTICLE_BLOCK* last = own[i];
            while (last->next != nullptr) last = last->next;
            // Appended at the tail, because the group's own block must stay first. Both links are
            // set, since the chain runs in both directions.
            last->next = borrowed;
            borrowed->prev = last;
        }
    }
    // Proves that the pool really gave something away; without that the equality at the end would
    // say nothing.
    ASSERT_LT(pool->freeBytes, poolFree);
    e->advance(0.25f);
    // The end of the fade: every borrowed block back in the pool (an update alone frees at most
    // one a step), the groups' own blocks kept, the effect no longer visible.
    EXPECT_EQ(e->flags() & 1u, 0u);
    EXPECT_EQ(u16At(e->block(), kFading), 0);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(groups[i]->firstBlock(), own[i]);
        EXPECT_EQ(own[i]->next, nullptr);
    }
    EXPECT_EQ(pool->freeBytes, poolFree);
    // The effect goes before the pool its groups use, and the pool before the last check, because
    // its memory comes from the same allocator.
    e->release();
    destroyParticlePool(pool);
    EXPECT_EQ(allocator.live(), 0);
}

// Three groups with live particles of lifetimes 0.1, 0.25 and 1 s that age and die, and an
// exponential fade-out already running; 30 pre-roll steps of 1/60 s.
Bytes prerollRecord() {
    z64test::ParticleSystemPlan plan;
    plan.fadeMode = 2;
    plan.fadeDuration = 4.0f;
    plan.prerollSteps = 30;
    plan.prerollStep = 1.0f / 60.0f;
    std::vector<z64test::ParticleGroupPlan> groups;
    for (std::uint32_t kind : {0u, 1u, 2u}) {
        z64test::ParticleGroupPlan g = spriteGroup(kind, 4);
        // The groups must carry both flags from the record on, since the particles are to age and
        // to die of it during the steps.
        g.flags = PARTICLE_GROUP_UPDATES;
        g.drawFlags = CParticleGroup::DRAW_DIE_OF_AGE;
        groups.push_back(g);
    }
    return recordOf(groupBlock(groups, plan));
}

CParticleEffect* prerollEffect(const Bytes& record, IMemoryAllocator* allocator) {
    const std::uint8_t* cursor = record.data() + 4;
    CParticleEffect* e =
        CParticleEffect::createFromMemory(&cursor, record.size() - 4, allocator, kOwner, nullptr);
    if (e == nullptr) return nullptr;
    for (std::uint32_t i = 0; i < e->groupCount(); ++i) {
        for (float life : {0.1f, 0.25f, 1.0f}) {
            // Particles are put in after creation, because the reset during creation leaves the
            // groups empty. The pre-roll is still pending then, so it runs with them present.
            std::uint8_t* p = takeRecord(e->group(i)->firstBlock(), nullptr);
            // Gives back a partly filled effect instead of null, which the caller's count of live
            // particles would show.
            if (p == nullptr) return e;
            const float age = 0.0f;
            std::memcpy(p + e->group(i)->fieldOffset(PARTICLE_FIELD_LIFETIME), &life, 4);
            std::memcpy(p + e->group(i)->fieldOffset(PARTICLE_FIELD_AGE), &age, 4);
        }
    }
    // Starts the exponential fade, so the pre-roll also changes the fade level and not just the
    // particles.
    e->stop();
    return e;
}

// The block and the particles' bytes, leaving out what holds addresses.
Bytes groupState(CParticleEffect* e) {
    Bytes out(e->block(), e->block() + e->blockSize());
    // The pointer at 56 to 63 differs between any two effects and would make equal states look
    // different.
    std::memset(out.data() + kOwnerWord, 0, 8);
    for (std::uint32_t i = 0; i < e->groupCount(); ++i) {
        CParticleGroup* g = e->group(i);
        // The group records lie inside the block, so the place to blank out is found from the
        // distance between the two addresses.
        const std::size_t at = static_cast<std::size_t>(g->bytes() - e->block());
        std::memset(out.data() + at + CParticleGroup::HEAP, 0, 72);  // 352 .. 423
        for (std::uint8_t* p : liveParticlesOf(g)) {
            // The record header is left out and the flag byte is added by itself. The particle's
            // own data then follows in full, so two states are equal when the particles match in
            // order and content.
            out.insert(out.end(), p + kParticleRecordHeaderSize, p + g->particleSize());
            out.push_back(p[kParticleFlagByte]);
        }
    }
    return out;
}

TEST_F(ParticleEffectGroupsTest, PrerollRunsThirtyStepsOncePerStartOrReset) {
    z64test::FailingAllocator allocator;
    const Bytes record = prerollRecord();
    // Two effects from the same record with the same particles: one runs its pre-roll, the other
    // is advanced by hand. Equal states afterwards mean that the pre-roll is nothing but 30
    // ordinary steps.
    CParticleEffect* preroll = prerollEffect(record, &allocator);
    CParticleEffect* stepped = prerollEffect(record, &allocator);
    ASSERT_NE(preroll, nullptr);
    ASSERT_NE(stepped, nullptr);
    // Three particles in each of three groups. This also shows that prerollEffect found room for
    // all of them.
    ASSERT_EQ(liveCount(preroll), 9);
    const Bytes fresh = groupState(preroll);

    EXPECT_TRUE(preroll->prerollPending());
    preroll->runPendingSteps();
    EXPECT_FALSE(preroll->prerollPending());
    for (int i = 0; i < 30; ++i) stepped->advance(1.0f / 60.0f);
    const Bytes after = groupState(preroll);
    // Guards against a pre-roll that does nothing, since the state must differ from the one
    // before.
    EXPECT_NE(after, fresh);
    EXPECT_EQ(after, groupState(stepped));
    // 0.5 s: the particles of 0.1 and 0.25 s are gone.
    EXPECT_EQ(liveCount(preroll), 3);

    // Later updates do not run it again.
    for (int frame = 0; frame < 3; ++frame) preroll->runPendingSteps();
    EXPECT_EQ(groupState(preroll), after);

    // A reset (the virtual one or base message 1) starts over and runs it once more: the fade
    // level then falls by 30 steps again.
    for (bool byMessage : {false, true}) {
        SCOPED_TRACE(byMessage ? "message" : "reset");
        if (byMessage)
            preroll->sendMessage(0xFFFF8001u, 0, 0);
        else
            preroll->reset();
        EXPECT_EQ(liveCount(preroll), 0);
        EXPECT_TRUE(preroll->prerollPending());
        // The reset also ended the fade, so it has to be started again before the pre-roll can
        // lower the level.
        preroll->stop();
        preroll->runPendingSteps();
        float level = 1.0f;
        // Repeats the arithmetic of the effect in the same order, so the result can be compared
        // exactly. A step takes 3 x (1/60) / 4 = 1.25 % off the level, which leaves about 0.686
        // after 30.
        for (int i = 0; i < 30; ++i) level -= level * 3.0f * (1.0f / 60.0f) / 4.0f;
        EXPECT_EQ(f32At(preroll->block(), kFadeLevel), level);
        // The second call finds nothing pending. Run twice, the steps would bring the level to
        // about 0.47.
        preroll->runPendingSteps();
        EXPECT_EQ(f32At(preroll->block(), kFadeLevel), level);
    }
    preroll->release();
    stepped->release();
    EXPECT_EQ(allocator.live(), 0);
}

TEST_F(ParticleEffectGroupsTest, GroupMessagesReachTheAddressedGroups) {
    z64test::FailingAllocator allocator;
    const Bytes record = recordOf(groupBlock({spriteGroup(0), spriteGroup(2), spriteGroup(11, 0)}));
    // The message argument is the address of this value, so it has to live until the last message
    // is sent.
    S_EFFECT_VALUE on;
    on.format = kEffectValueIntFormat;
    on.value.i = 1;
    const auto value = reinterpret_cast<std::uintptr_t>(&on);
    // Operation 0 (updates on) with class and object index bytes.
    auto code = [](std::uint32_t target, std::uint32_t object) {
        // Object index in the top byte, 0xFF below it, then the class, and operation 0 in the
        // lowest byte. Class 0x95 for group 1 is 0x01FF9500.
        return (object << 24) | (0xFFu << 16) | (target << 8);
    };
    struct Case {
        const char* what;
        std::uint32_t code;
        bool reached[3];
    };
    // Index 0xFF stands for all groups. 254 is an ordinary index and, like 3, lies past the three
    // groups, so it reaches none.
    const Case cases[] = {
        {"0x93 to every group", code(0x93, 0xFF), {true, true, true}},
        {"0x95 to every group", code(0x95, 0xFF), {true, true, true}},
        {"0x93 to group 0", code(0x93, 0), {true, false, false}},
        {"0x95 to group 1", code(0x95, 1), {false, true, false}},
        {"0x95 to group 2", code(0x95, 2), {false, false, true}},
        {"0x93 to group 3, past the count", code(0x93, 3), {false, false, false}},
        {"0x95 to group 254", code(0x95, 254), {false, false, false}},
        {"class 0x90", code(0x90, 0xFF), {false, false, false}},
        {"class 0x91 (no emitters)", code(0x91, 0xFF), {false, false, false}},
        {"class 0x94 (no forces)", code(0x94, 0xFF), {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new effect for each case, because the updates flag stays set once a message has
        // reached a group. The groups start without it.
        CParticleEffect* e = create(Form::Memory, record, &allocator);
        ASSERT_NE(e, nullptr);
        const std::uint32_t flags = e->flags();
        e->sendMessage(c.code, value, 0);
        for (std::uint32_t i = 0; i < 3; ++i)
            EXPECT_EQ((e->group(i)->flags() & PARTICLE_GROUP_UPDATES) != 0, c.reached[i]) << i;
        // A message for groups must not change the flags of the effect itself.
        EXPECT_EQ(e->flags(), flags);
        e->release();
    }
    // Class 0x80 goes to the base: message 0 with 0 clears the active bit, and no group hears it.
    CParticleEffect* e = create(Form::Memory, record, &allocator);
    ASSERT_NE(e, nullptr);
    e->sendMessage(code(0x80, 0xFF), 0, 0);
    EXPECT_EQ(e->flags() & 1u, 0u);
    for (std::uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(e->group(i)->flags() & PARTICLE_GROUP_UPDATES, 0u);
    e->release();
    EXPECT_EQ(allocator.live(), 0);
}

TEST_F(ParticleEffectGroupsTest, CloneHasItsOwnResetGroups) {
    z64test::FailingAllocator sourceHeap;
    z64test::ParticleSystemPlan plan;
    plan.fadeMode = 1;
    plan.fadeDuration = 2.0f;
    // The first group updates and has a pool of 4; the second has no pool, so the effect makes two
    // requests in all.
    z64test::ParticleGroupPlan updating = spriteGroup(0, 4);
    updating.flags = PARTICLE_GROUP_UPDATES;
    const Bytes record = recordOf(groupBlock({updating, spriteGroup(10, 0)}, plan));
    CParticleEffect* source = create(Form::Memory, record, &sourceHeap);
    ASSERT_NE(source, nullptr);
    for (int i = 0; i < 2; ++i)
        ASSERT_NE(takeRecord(source->group(0)->firstBlock(), nullptr), nullptr);
    source->stop();
    source->advance(0.5f);
    // Uses up the pending pre-roll of the source, so a pending one in the clone can only come from
    // the clone's own reset.
    source->runPendingSteps();
    ASSERT_EQ(liveCount(source), 2);

    // A failing clone leaves nothing, whichever request fails.
    for (long failAt = 0; failAt < 2; ++failAt) {
        // Request 0 is the effect with its block, request 1 the pool of group 0. When the second
        // fails, the first has to be given back.
        z64test::FailingAllocator failing(failAt);
        EXPECT_EQ(source->clone(kOtherOwner, &failing, nullptr), nullptr);
        EXPECT_EQ(failing.live(), 0);
    }

    z64test::FailingAllocator cloneHeap;
    auto* pool = reinterpret_cast<S_PARTICLE_BLOCK*>(std::uintptr_t{0x5000});
    auto* copy = dynamic_cast<CParticleEffect*>(source->clone(kOtherOwner, &cloneHeap, pool));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(cloneHeap.live(), 2);
    EXPECT_EQ(ownerAt(copy->block()), copy);
    EXPECT_EQ(f32At(copy->block(), kFadeLevel), 1.0f);
    EXPECT_EQ(u16At(copy->block(), kFading), 0);
    EXPECT_TRUE(copy->prerollPending());
    // The groups were reset: no particle of the source, their own pools, the given heap.
    EXPECT_EQ(liveCount(copy), 0);
    for (std::uint32_t i = 0; i < 2; ++i) {
        CParticleGroup* g = copy->group(i);
        EXPECT_EQ(g->heap(), pool);
        EXPECT_NE(g->flags() & PARTICLE_GROUP_PREPARED, 0u);
    }
    ASSERT_NE(copy->group(0)->firstBlock(), nullptr);
    // The pools must be separate blocks. A copied pointer would let both effects use the source's
    // block, and it would dangle once the source is released.
    EXPECT_NE(copy->group(0)->firstBlock(), source->group(0)->firstBlock());
    EXPECT_EQ(copy->group(0)->firstBlock()->capacity, 4);

    // The source runs on and goes; the clone stays as it was.
    const Bytes cloned = groupState(copy);
    source->advance(0.25f);
    // Takes a record from the source after cloning. If the two shared a block, the new particle
    // would show up in the clone's state.
    ASSERT_NE(takeRecord(source->group(0)->firstBlock(), nullptr), nullptr);
    EXPECT_EQ(groupState(copy), cloned);
    source->release();
    EXPECT_EQ(sourceHeap.live(), 0);
    EXPECT_EQ(groupState(copy), cloned);
    // The clone still works on its own pool after the source is gone: a record can be taken from
    // it and survives a step.
    ASSERT_NE(takeRecord(copy->group(0)->firstBlock(), nullptr), nullptr);
    copy->advance(0.25f);
    EXPECT_EQ(liveCount(copy), 1);
    copy->release();
    EXPECT_EQ(cloneHeap.live(), 0);
}

// Blocks with emitters: every emitter links every spawner, spawner i targets group i.

z64test::ParticleBlockPlan emittingPlan(std::size_t emitters, std::size_t spawners,
                                        const z64test::ParticleEmitterPlan& emitter = {}) {
    z64test::ParticleBlockPlan plan;
    for (std::size_t i = 0; i < spawners; ++i) {
        z64test::ParticleGroupPlan g = spriteGroup(0, 32);
        g.flags = PARTICLE_GROUP_UPDATES;
        plan.groups.push_back(g);
        // Pairs a default spawner with the index of the group it feeds.
        plan.spawners.push_back({z64test::ParticleSpawnerPlan{}, i});
    }
    for (std::size_t k = 0; k < emitters; ++k) {
        plan.emitters.push_back(emitter);
        // The links of the template are dropped and rebuilt, so whatever the caller's emitter plan
        // held, each emitter ends up linked to spawners 0 to spawners - 1.
        plan.emitters.back().links.clear();
        for (std::size_t i = 0; i < spawners; ++i) plan.emitters.back().links.push_back(i);
    }
    return plan;
}

// Messages carry integers, so a float argument travels as its bit pattern and not as a converted
// number.
std::uint32_t floatBits(float f) {
    std::uint32_t v = 0;
    std::memcpy(&v, &f, 4);
    return v;
}

CParticleEffect* emittingEffect(const z64test::ParticleBlockPlan& plan, IMemoryAllocator* allocator,
                                CEffectContainer* owner = nullptr) {
    // The owner may be null here. The tests that need node sources or attachments pass a real
    // container.
    const Bytes record = recordOf(z64test::buildParticleBlock(plan).bytes);
    const std::uint8_t* cursor = record.data() + 4;
    return CParticleEffect::createFromMemory(&cursor, record.size() - 4, allocator, owner, nullptr);
}

TEST_F(ParticleEffectGroupsTest, BurstEmitsTheWholePartFromEveryEmitter) {
    z64test::FailingAllocator allocator;
    CParticleEffect* e = emittingEffect(emittingPlan(2, 1), &allocator);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->emitterCount(), 2u);
    // A carry of 0.6 would push 2.7 past 3 if the fraction counted. The burst emits 2 from each of
    // the two emitters, 4 in all, so the 0.7 is dropped and the carry kept.
    e->emitter(1)->carry = 0.6f;
    e->sendMessage(0xFFFF8004u, floatBits(2.7f), 0);
    EXPECT_EQ(liveCount(e), 4);
    EXPECT_EQ(e->emitter(0)->carry, 0.0f);
    EXPECT_NEAR(e->emitter(1)->carry, 0.6f, 1e-6f);

    // A carry of a whole particle shows whether the emitters were called at all.
    e->emitter(0)->carry = 1.25f;
    // Zero, negative and NaN counts are refused before any emitter is called; a call would have
    // emitted a particle from the carry of 1.25.
    for (const float count : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        e->burst(count);
        EXPECT_EQ(liveCount(e), 4);
        EXPECT_EQ(e->emitter(0)->carry, 1.25f);
    }
    // Positive, so the emitters are called with a whole part of 0. The first emits 1 from its
    // carry of 1.25 and keeps 0.25, the second has 0.6 and emits nothing, which makes 5 live
    // particles.
    e->burst(0.5f);  // the emitters emit 0 and their carry
    EXPECT_EQ(liveCount(e), 5);
    EXPECT_EQ(e->emitter(0)->carry, 0.25f);
    e->release();
    EXPECT_EQ(allocator.live(), 0);
}

TEST_F(ParticleEffectGroupsTest, BaseMessage5IsEverySpawnersMessage5) {
    z64test::FailingAllocator allocator;
    // No emitters, so the particles can come from the spawners alone.
    CParticleEffect* e = emittingEffect(emittingPlan(0, 2), &allocator);
    ASSERT_NE(e, nullptr);
    const float at[4] = {1, 2, 3, 1};
    S_EMIT_REQUEST q;
    // The count holds for each spawner and is not shared out: both groups end up with 2.
    q.count = 2;
    q.flags = EMIT_REQUEST_POSITION;
    q.first = at;
    e->sendMessage(0xFFFF8005u, reinterpret_cast<std::uintptr_t>(&q), 0);
    for (std::uint32_t g = 0; g < 2; ++g) {
        std::int32_t live = 0, capacity = 0;
        countGroupParticles(e->group(g), &live, &capacity);
        EXPECT_EQ(live, 2);
    }
    e->release();
    EXPECT_EQ(allocator.live(), 0);
}

TEST_F(ParticleEffectGroupsTest, EmitterAndSpawnerMessagesReachTheAddressedObjects) {
    z64test::FailingAllocator allocator;
    const Bytes block = z64test::buildParticleBlock(emittingPlan(3, 2)).bytes;
    // A container record of two effects of that block.
    Bytes container;
    // The container head is built by hand: an identity matrix, whose diagonal lies at each fifth
    // entry, three zero floats, a word 1 and the effect count 2. The effect records follow with
    // their kind words.
    for (int i = 0; i < 16; ++i) z64test::appendFloat(container, i % 5 == 0 ? 1.0f : 0.0f);
    for (int i = 0; i < 3; ++i) z64test::appendFloat(container, 0.0f);
    z64test::appendWord(container, 1);
    z64test::appendWord(container, 2);
    for (int k = 0; k < 2; ++k) {
        const Bytes record = recordOf(block);
        container.insert(container.end(), record.begin(), record.end());
    }
    {
        // The container lives in a scope of its own, so it and its effects are gone before the
        // allocator is checked.
        CEffectContainer c;
        ASSERT_EQ(c.loadFromMemory(container.data(), &allocator, nullptr),
                  container.data() + container.size());
        ASSERT_EQ(c.getEffectCount(), 2u);
        auto effect = [&](std::uint32_t i) {
            return static_cast<CParticleEffect*>(c.getEffect(i));
        };
        auto p1 = [&](std::uint32_t i, std::uint32_t k) {
            return effect(i)->emitter(k)->params[1];
        };

        // Container parameter 0 is type 4: p1 of every emitter of every effect.
        c.setFloatParameter(0, 3.0f);
        // The value 3 in all six emitters is also the baseline for the addressed messages below.
        for (std::uint32_t i = 0; i < 2; ++i)
            for (std::uint32_t k = 0; k < 3; ++k) EXPECT_EQ(p1(i, k), 3.0f);

        S_EFFECT_VALUE value;
        // The id names the parameter type, so these messages set the same p1 as the container
        // parameter did, but for one emitter of one effect.
        value.id = 4;
        value.format = kEffectValueFloatFormat;
        value.value.f = 5.0f;
        for (std::uint32_t i = 0; i < 2; ++i) {
            // Object 2, class 0x91, operation 6: this changes the third emitter alone, although
            // the answer is 0.
            EXPECT_EQ(
                effect(i)->sendMessage(0x02FF9106u, reinterpret_cast<std::uintptr_t>(&value), 0),
                0);
            // Two messages that must reach no emitter: index 3 is past the three emitters, and
            // class 0x94 addresses forces, of which there are none.
            effect(i)->sendMessage(0x03FF9106u, reinterpret_cast<std::uintptr_t>(&value), 0);
            effect(i)->sendMessage(0xFFFF9406u, reinterpret_cast<std::uintptr_t>(&value), 0);
        }
        for (std::uint32_t i = 0; i < 2; ++i) {
            EXPECT_EQ(p1(i, 0), 3.0f);
            EXPECT_EQ(p1(i, 1), 3.0f);
            EXPECT_EQ(p1(i, 2), 5.0f);
        }

        // Spawner message 6 of type 16 sets the base value: object 1, then every spawner.
        value.id = 16;
        value.format = kEffectValueIntFormat;
        value.value.i = 7;
        // The same layout with class 0x92 addresses spawners: first object 1 alone, then all of
        // them with 0xFF.
        effect(0)->sendMessage(0x01FF9206u, reinterpret_cast<std::uintptr_t>(&value), 0);
        EXPECT_EQ(effect(0)->spawner(0)->word(S_PARTICLE_SPAWNER::BASE_VALUE), 0u);
        EXPECT_EQ(effect(0)->spawner(1)->word(S_PARTICLE_SPAWNER::BASE_VALUE), 7u);
        value.value.i = 9;
        effect(1)->sendMessage(0xFFFF9206u, reinterpret_cast<std::uintptr_t>(&value), 0);
        EXPECT_EQ(effect(1)->spawner(0)->word(S_PARTICLE_SPAWNER::BASE_VALUE), 9u);
        EXPECT_EQ(effect(1)->spawner(1)->word(S_PARTICLE_SPAWNER::BASE_VALUE), 9u);
        // The message to the second effect leaves the first as it was, though both were built from
        // the same block.
        EXPECT_EQ(effect(0)->spawner(0)->word(S_PARTICLE_SPAWNER::BASE_VALUE), 0u);
    }
    EXPECT_EQ(allocator.live(), 0);
}

TEST_F(ParticleEffectGroupsTest, IsActiveWhileAnEmitterEmits) {
    z64test::FailingAllocator allocator;
    z64test::ParticleEmitterPlan emitter;
    emitter.initialRate = 30.0f;
    CParticleEffect* e = emittingEffect(emittingPlan(1, 1, emitter), &allocator);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->isActive());  // nothing alive yet, the emitter emits
    e->setFade(0.001f);          // below 0.0011920929 emitters count no more
    EXPECT_FALSE(e->isActive());
    e->setFade(1.0f);
    // 30 a second makes 0.5 a step, so the first step fills the carry and the second completes one
    // particle.
    e->advance(1.0f / 60.0f);
    e->advance(1.0f / 60.0f);
    ASSERT_EQ(liveCount(e), 1);
    // At level 0 the emitter no longer counts, so a true answer can come from the live particle
    // alone.
    e->setFade(0.0f);
    EXPECT_TRUE(e->isActive());  // a live particle, whatever the level

    // An emitter of rate 0 emits until its first update.
    z64test::ParticleEmitterPlan still;
    CParticleEffect* quiet = emittingEffect(emittingPlan(2, 1, still), &allocator);
    ASSERT_NE(quiet, nullptr);
    EXPECT_TRUE(quiet->isActive());
    // The same effect changes its answer after one step, so an isActive result is worth little
    // before the first advance.
    quiet->advance(1.0f / 60.0f);
    EXPECT_FALSE(quiet->isActive());
    e->release();
    quiet->release();
    EXPECT_EQ(allocator.live(), 0);
}

TEST_F(ParticleEffectGroupsTest, PrerollWithEmittersEqualsTheSameNumberOfAdvances) {
    z64test::FailingAllocator allocator;
    z64test::ParticleEmitterPlan emitter;
    emitter.flags |= z64test::kEmitterSubFrame;
    emitter.initialRate = 45.0f;
    emitter.shape = {.kind = 1};  // random points
    z64test::ParticleBlockPlan plan = emittingPlan(1, 1, emitter);
    // Adds a field for the position to the particle, so the random points end up in the bytes that
    // are compared.
    plan.groups[0].fields.push_back({6, z64test::kSpritePositionOffset});
    plan.commands = {std::vector<z64test::ParticleCommandPair>{{1, 0}}};
    plan.system.prerollSteps = 30;
    plan.system.prerollStep = 1.0f / 60.0f;
    CParticleEffect* preroll = emittingEffect(plan, &allocator);
    CParticleEffect* stepped = emittingEffect(plan, &allocator);
    ASSERT_NE(preroll, nullptr);
    ASSERT_NE(stepped, nullptr);
    // The random sequence is shared by all effects. It is reset to the same seed before each run,
    // and the runs must not be interleaved, or the two would draw different numbers.
    z64test::resetEffectRandom(11);
    preroll->runPendingSteps();
    z64test::resetEffectRandom(11);
    for (int i = 0; i < 30; ++i) stepped->advance(1.0f / 60.0f);
    // 45 x 0.5 s = 22.5: 22 particles are out and the remaining half is in the carry.
    EXPECT_EQ(liveCount(preroll), 22);  // 45 a second for half a second, within the carry
    EXPECT_EQ(groupState(preroll), groupState(stepped));
    const auto* a = reinterpret_cast<const std::uint8_t*>(preroll->emitter(0));
    const auto* b = reinterpret_cast<const std::uint8_t*>(stepped->emitter(0));
    EXPECT_EQ(Bytes(a, a + preroll->emitter(0)->size), Bytes(b, b + stepped->emitter(0)->size));
    preroll->release();
    stepped->release();
    EXPECT_EQ(allocator.live(), 0);
}

TEST_F(ParticleEffectGroupsTest, CloneResetsEmittersAndSpawnersAgainstItsOwnContainer) {
    z64test::FailingAllocator allocator;
    CEffectContainer first, second;
    // Each container puts itself into slot 0. A node source taken from slot 0 then tells which
    // container it was looked up in.
    first.setContext(0, &first);
    second.setContext(0, &second);
    z64test::ParticleEmitterPlan emitter;
    emitter.initialRate = 45.0f;
    emitter.initialParams[2] = 6.0f;
    emitter.attached = true;
    emitter.node.node.source1Slot = 0;
    CParticleEffect* source = emittingEffect(emittingPlan(1, 1, emitter), &allocator, &first);
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->emitter(0)->node.source1(), &first);
    // One step at 45 a second gives 0.75, which stays in the carry: no particle yet, but emitter
    // state for the clone to reset.
    source->advance(1.0f / 60.0f);
    // Changes the working values while the initial ones in the record stay. The clone must show 6,
    // 45 and 1 again, not the 1, 2 and 4 set here.
    source->emitter(0)->params[2] = 1.0f;
    source->emitter(0)->rate = 2.0f;
    source->spawner(0)->setReal(S_PARTICLE_SPAWNER::SPAWN_SCALE, 4.0f);
    ASSERT_NE(source->emitter(0)->carry, 0.0f);

    CEffect* cloned = source->clone(&second, &allocator, nullptr);
    ASSERT_NE(cloned, nullptr);
    auto* copy = static_cast<CParticleEffect*>(cloned);
    S_PARTICLE_EMITTER* em = copy->emitter(0);
    EXPECT_EQ(em->elapsed, 0.0f);
    EXPECT_EQ(em->carry, 0.0f);
    EXPECT_EQ(em->rate, 45.0f);
    EXPECT_EQ(em->params[2], 6.0f);
    // The attachment and the node source must be looked up anew in the clone's container. Copied
    // as they are, they would still lead to the first one.
    EXPECT_EQ(em->attachmentContainer(), &second);
    EXPECT_EQ(em->node.source1(), &second);
    EXPECT_EQ(copy->spawner(0)->real(S_PARTICLE_SPAWNER::SPAWN_SCALE), 1.0f);
    EXPECT_EQ(liveCount(copy), 0);

    // The two run apart.
    const Bytes before(reinterpret_cast<const std::uint8_t*>(em),
                       reinterpret_cast<const std::uint8_t*>(em) + em->size);
    for (int i = 0; i < 4; ++i) source->advance(1.0f / 60.0f);
    EXPECT_EQ(Bytes(reinterpret_cast<const std::uint8_t*>(em),
                    reinterpret_cast<const std::uint8_t*>(em) + em->size),
              before);
    EXPECT_EQ(liveCount(copy), 0);
    copy->release();
    source->release();
    EXPECT_EQ(allocator.live(), 0);
}

// A block read in place two bytes off a word boundary is checked where its records will lie: at
// their places in the block, not at their addresses in the file.
TEST(ParticleEffectTest, ABlockOffAWordBoundaryIsCheckedAsItWillBeHeld) {
    z64test::ParticleBlockPlan plan;
    plan.groups = {z64test::emittingCorpusPlan(8, false).groups[0]};
    plan.groups[0].motion = z64test::particleMotionRecord({});  // a static motion
    const z64test::BuiltParticleBlock built = z64test::buildParticleBlock(plan);
    // The same block with its motion moved two bytes past a word boundary of the block.
    Bytes moved = built.bytes;
    // Remembers where the motion lies in the built block, so that its copy can be put at a place
    // that breaks the alignment.
    const std::size_t motion = built.groups[0].motion;
    const std::size_t end = moved.size();
    moved.insert(moved.end(), 2, 0);
    moved.insert(moved.end(), moved.begin() + static_cast<long>(motion),
                 moved.begin() + static_cast<long>(motion) + 16);
    moved.insert(moved.end(), 2, 0);
    // The word at 516 in the group record leads to the motion. Its value counts from the word
    // itself, hence the subtraction of field when it is rewritten.
    const std::size_t field = built.groups[0].record + 516;
    const auto put = [&](std::size_t at, std::size_t v) {
        const auto w = static_cast<std::uint32_t>(v);
        std::memcpy(moved.data() + at, &w, 4);
    };
    put(field, end + 2 - field);
    // The block has grown, so its size word must follow, or the new place of the motion would lie
    // outside it.
    put(0, moved.size());
    // Two kinds of misalignment, combined: skew shifts the whole record in the buffer, off shifts
    // the motion inside the block.
    for (const std::size_t skew : {std::size_t{0}, std::size_t{2}}) {
        for (const bool off : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "skew " << skew << (off ? " moved" : ""));
            // The head in front of the block is all zeros, which is enough here since the test
            // looks at the block alone.
            Bytes record(84 + skew, 0);
            const Bytes& block = off ? moved : built.bytes;
            record.insert(record.end(), block.begin(), block.end());
            const std::uint8_t* cursor = record.data() + 4 + skew;
            z64test::FailingAllocator allocator;
            CParticleEffect* e = CParticleEffect::createFromMemory(
                &cursor, record.size() - 4 - skew, &allocator, nullptr, nullptr);
            // Only the place inside the block decides. A skewed record with a sound block is
            // accepted, and the moved motion is refused even when the skew happens to bring it to
            // a different address.
            EXPECT_EQ(e != nullptr, !off);
            if (e == nullptr) {
                // The memory form checks the block before it allocates, so a refusal costs no
                // request.
                EXPECT_EQ(allocator.requests(), 0);
                continue;
            }
            // A few steps make the effect work with the motion at its final place, and not merely
            // load it.
            for (int i = 0; i < 4; ++i) e->advance(1.0f / 60.0f);
            e->release();
            EXPECT_EQ(allocator.live(), 0);
        }
    }
}

}  // namespace particle_effect_test
}  // namespace mgfx
