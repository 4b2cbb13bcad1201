// Fuzz target of particle-system blocks: arbitrary bytes are one effect record's kind block,
// created from memory with a storage pool, then stepped, pre-rolled, counted, messaged, faded,
// cloned and released. A refused block allocates nothing; everything made is given back. The
// payload of a created block: its size, group count and particle capacity (the records of every
// group's pool, nested groups' children included).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_decode.h"
#include "gfx/effect/particle/effect_value.h"
#include "gfx/effect/particle/particle_effect.h"
#include "gfx/effect/particle/particle_pool.h"
#include "testing/failing_allocator.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_particle_block {

namespace {

constexpr std::size_t kMaxInput = 1 << 16;
// Pre-rolls longer than this are not run (each step walks every group).
constexpr std::uint32_t kParticleBlockFuzzSteps = 600;

using z64test::fuzzCheck;

// One message of every class, the groups' with the shared control and parameter operations,
// and the forces' transform source.
void particleBlockFuzzMessages(mgfx::CEffect* effect) {
    mgfx::S_EFFECT_VALUE value;
    value.id = 16;
    value.format = mgfx::kEffectValueIntFormat;
    value.value.i = 3;
    const auto arg = reinterpret_cast<std::uintptr_t>(&value);
    for (const std::uint32_t code :
         {0xFFFF8000u, 0xFFFF9106u, 0xFFFF9205u, 0xFFFF9306u, 0xFFFF9401u, 0xFFFF9506u, 0x00FF9500u,
          0x07FF9306u, 0xFFFF9001u}) {
        effect->sendMessage(code, arg, 0);
    }
    // The forces' transform source (value 17: the first source slot).
    mgfx::S_EFFECT_VALUE source;
    source.id = 17;
    source.format = mgfx::kEffectValueIntFormat;
    source.value.i = 2;
    effect->sendMessage(0xFFFF9406u, reinterpret_cast<std::uintptr_t>(&source), 0);
}

bool particleBlockFuzzRun(const std::uint8_t* data, std::size_t size, std::string* out) {
    z64test::BareSystem bare;
    z64test::FailingAllocator allocator;
    mgfx::S_PARTICLE_BLOCK* pool = mgfx::createParticlePool(&allocator, 1 << 14);
    fuzzCheck(pool != nullptr);
    const long poolRequests = allocator.requests();
    std::vector<std::uint8_t> record(mgfx::kEffectHeadBytes, 0);
    record.insert(record.end(), data, data + size);
    const std::uint8_t* cursor = record.data();
    mgfx::CParticleEffect* effect =
        mgfx::CParticleEffect::createFromMemory(&cursor, record.size(), &allocator, nullptr, pool);
    if (effect == nullptr) {
        mgfx::destroyParticlePool(pool);
        fuzzCheck(allocator.live() == 0);
        return false;
    }
    fuzzCheck(allocator.requests() > poolRequests);
    fuzzCheck(cursor == record.data() + mgfx::kEffectHeadBytes + effect->blockSize());
    std::int32_t live = 0, capacity = 0;
    effect->countParticles(&live, &capacity);
    if (out != nullptr) {
        char line[96];
        std::snprintf(line, sizeof line, "block %u groups %u capacity %d\n", effect->blockSize(),
                      effect->groupCount(), capacity);
        *out = line;
    }
    std::uint32_t steps = 0;
    std::memcpy(&steps, effect->block() + 64, sizeof steps);
    if (steps <= kParticleBlockFuzzSteps) effect->runPendingSteps();
    for (int frame = 0; frame < 3; ++frame) effect->advance(1.0f / 60.0f);
    particleBlockFuzzMessages(effect);
    effect->isActive();
    effect->stop();
    effect->setFade(0.5f);
    effect->advance(0.5f);
    mgfx::CEffect* copy = effect->clone(nullptr, &allocator, pool);
    effect->reset();
    effect->release();
    if (copy != nullptr) {
        copy->advance(1.0f / 60.0f);
        live = 0;
        copy->countParticles(&live, &capacity);
        copy->release();
    }
    mgfx::destroyParticlePool(pool);
    fuzzCheck(allocator.live() == 0);
    return true;
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(particle_block)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    particleBlockFuzzRun(data, size, nullptr);
    return 0;
}

bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    if (size > kMaxInput) return false;
    std::string text;
    if (!particleBlockFuzzRun(data, size, &text)) return false;
    out.assign(text.begin(), text.end());
    return true;
}

}  // namespace z64fuzz_particle_block
