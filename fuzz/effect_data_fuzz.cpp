// Fuzz target of effect data files: arbitrary bytes go through the loader, then every container
// is loaded from the image (its particle effects created, their blocks checked) and played for
// a few frames; each effect is counted, sent one message of every class and the forces'
// transform source, cloned and released. A refused file keeps nothing; a read one keeps
// container records that fit it. The payload of a read file is a line per container: its
// effects made, whether all were, its start delay and duration.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_decode.h"
#include "gfx/effect/effect_container.h"
#include "gfx/effect/effect_data.h"
#include "gfx/effect/particle/effect_value.h"
#include "system/mgfx/streams.h"
#include "testing/failing_allocator.h"
#include "testing/fuzz_support.h"

namespace {

constexpr std::size_t kMaxInput = 1 << 16;

using z64test::fuzzCheck;

// Counting, one message of every class and a clone of each effect of the container.
void effectDataFuzzEffects(mgfx::CEffectContainer& container, mgfx::IMemoryAllocator* allocator) {
    mgfx::S_EFFECT_VALUE value;
    value.id = 11;
    value.format = mgfx::kEffectValueFloatFormat;
    value.value.f = 0.5f;
    const auto arg = reinterpret_cast<std::uintptr_t>(&value);
    for (std::uint32_t i = 0; i < container.getEffectCount(); ++i) {
        mgfx::CEffect* effect = container.getEffect(i);
        std::int32_t live = 0, capacity = 0;
        effect->countParticles(&live, &capacity);
        fuzzCheck(live >= 0 && capacity >= 0);
        for (const std::uint32_t code : {0xFFFF8000u, 0xFFFF9106u, 0xFFFF9205u, 0xFFFF9306u,
                                         0xFFFF9401u, 0xFFFF9506u, 0x01FF9500u, 0xFFFF9001u}) {
            effect->sendMessage(code, arg, 0);
        }
        effect->sendMessage(0xFFFF8000u, 1, 0);
        // The forces' transform source: the container's first source slot.
        mgfx::S_EFFECT_VALUE source;
        source.id = 17;
        source.format = mgfx::kEffectValueIntFormat;
        source.value.i = 0;
        effect->sendMessage(0xFFFF9406u, reinterpret_cast<std::uintptr_t>(&source), 0);
        mgfx::CEffect* copy = effect->clone(&container, allocator, nullptr);
        if (copy != nullptr) {
            copy->advance(1.0f / 60.0f);
            copy->release();
        }
    }
}

bool effectDataFuzzLoad(const std::uint8_t* data, std::size_t size, std::string* out) {
    z64test::FailingAllocator allocator;
    mgfx::CByteArrayInputStream stream;
    stream.setBuffer(data, 0, static_cast<std::uint32_t>(size));
    mgfx::CEffectData* effect = mgfx::loadEffectData(&stream, &allocator);
    if (effect == nullptr) {
        fuzzCheck(allocator.live() == 0);
        return false;
    }
    fuzzCheck(effect->getTotalSize() <= size && effect->getObjectFlags() < 16);
    const std::uint32_t count = effect->getContainerCount();
    if (out != nullptr) *out = "containers " + std::to_string(count) + "\n";
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* record = effect->getContainerRecord(i);
        fuzzCheck(record != nullptr && record >= effect->getImage() &&
                  record + mgfx::CEffectContainer::kRecordHeadBytes <=
                      effect->getImage() + effect->getTotalSize());
        mgfx::CEffectContainer container;
        const bool whole = container.loadFromMemory(record, &allocator, nullptr) != nullptr;
        for (int frame = 0; frame < 4; ++frame) {
            container.advance(1.0f / 60.0f);
            container.isFinished();
        }
        effectDataFuzzEffects(container, &allocator);
        container.setFloatParameter(i % 13, 1.0f);
        container.haltEmission();
        container.stop();
        if (out != nullptr) {
            char line[160];
            std::snprintf(line, sizeof line, "container %u effects %u %s delay %g duration %g\n", i,
                          container.getEffectCount(), whole ? "whole" : "cut",
                          static_cast<double>(container.timer.startDelay),
                          static_cast<double>(container.timer.duration));
            *out += line;
        }
    }
    effect->release();
    fuzzCheck(allocator.live() == 0);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    effectDataFuzzLoad(data, size, nullptr);
    return 0;
}

bool z64fuzz::decodeForReplay(const std::uint8_t* data, std::size_t size,
                              std::vector<std::uint8_t>& out) {
    if (size > kMaxInput) return false;
    std::string text;
    if (!effectDataFuzzLoad(data, size, &text)) return false;
    out.assign(text.begin(), text.end());
    return true;
}
