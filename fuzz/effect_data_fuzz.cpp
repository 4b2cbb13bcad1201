// Fuzz target of effect data files: arbitrary bytes go through the loader, then every container
// is loaded from the image (its particle effects created, their blocks checked) and played for
// a few frames; each effect is counted, sent one message of every class and the forces'
// transform source, cloned and released. A refused file keeps nothing; a read one keeps
// container records that fit it. The payload of a read file is a line per container: its
// effects made, whether all were, its start delay and duration. Every read file is also played
// as an effect object for a few frames, each drawn into a display list through a fixed camera;
// the built frame keeps its vertices, commands and texture sets inside the list's room. The
// object is then cloned, released, and its clone played a frame and released.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_decode.h"
#include "fuzz_device.h"
#include "gfx/device/graphics_device.h"
#include "gfx/effect/effect_container.h"
#include "gfx/effect/effect_data.h"
#include "gfx/effect/effect_display_list.h"
#include "gfx/effect/effect_system.h"
#include "gfx/effect/particle/effect_value.h"
#include "platform/d3d9/d3d9.h"
#include "system/mgfx/streams.h"
#include "testing/failing_allocator.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_effect_data {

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

// One graphics system, stand-in device, effect system (no particle pool) and display list for
// the whole run.
struct EffectDataFuzzDrawing {
    EffectDataFuzzDrawing() {
        const mgfx::S_EFFECT_SYSTEM_SETTINGS settings{0};
        system = mgfx::createEffectSystem(base.device, &settings, &heap);
        fuzzCheck(system != nullptr);
        list = system->createDisplayList(256, 64, 2, &heap, 0, 0);
        fuzzCheck(list != nullptr);
        // Far enough back to see most of what the corpus's emitters spread.
        const float eye[4] = {0.0f, 1.0f, -150.0f, 1.0f};
        const float target[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        const float up[4] = {0.0f, 1.0f, 0.0f, 0.0f};
        camera.setup(eye, target, up, 0.0f, 1.0f, 0.5f, 400.0f, 2.0f, 1.0f);
    }
    ~EffectDataFuzzDrawing() {
        mgfx::safeRelease(list);
        mgfx::safeRelease(system);
    }
    EffectDataFuzzDrawing(const EffectDataFuzzDrawing&) = delete;
    EffectDataFuzzDrawing& operator=(const EffectDataFuzzDrawing&) = delete;

    z64fuzz::FuzzDevice base{4u << 20};
    z64test::FailingAllocator heap;
    mgfx::CEffectSystem* system = nullptr;
    mgfx::CDX9EffectDisplayList* list = nullptr;
    mgfx::CCamera camera;
};

EffectDataFuzzDrawing& effectDataFuzzDrawing() {
    static EffectDataFuzzDrawing drawing;
    return drawing;
}

// Every command of the built frame inside the frame's vertices and texture sets.
void effectDataFuzzCheckFrame(const mgfx::CDX9EffectDisplayList& list) {
    const mgfx::CDX9EffectDisplayList::S_FRAME& f = list.frame(list.currentFrame());
    fuzzCheck(f.state.load() == mgfx::CDX9EffectDisplayList::FRAME_BUILT);
    fuzzCheck(f.vertexCount <= list.vertexCapacity());
    fuzzCheck(f.frontCount + f.backCount == f.commandCount && f.commandCount <= f.maxItems);
    fuzzCheck(f.specialCount <= f.backCount && f.textureCount <= f.maxItems);
    auto command = [&](const mgfx::S_EFFECT_COMMAND& c) {
        if (mgfx::isInstancedBlendIndex(c.blendIndex())) {
            fuzzCheck((c.words[2] & 0x3FFFFFu) + 2 <= f.vertexCount);
            fuzzCheck((c.words[0] & 0x0FFFFFFFu) < f.textureCount);
        } else {
            fuzzCheck(c.vertexCount() > 0 && c.firstVertex() + c.vertexCount() <= f.vertexCount);
            fuzzCheck(c.words[2] < f.textureCount);
        }
    };
    for (std::uint32_t i = 0; i < f.frontCount; ++i) command(f.commands[i]);
    for (std::uint32_t i = 0; i < f.backCount; ++i) command(f.commands[f.maxItems - 1 - i]);
}

// The data as an effect object: four frames of advance, collection, build and draw.
void effectDataFuzzDraw(const mgfx::CEffectData* data, mgfx::IMemoryAllocator* allocator) {
    EffectDataFuzzDrawing& d = effectDataFuzzDrawing();
    mgfx::CEffectObject* object = d.system->createEffectObject(data, nullptr, allocator);
    if (object == nullptr) return;
    mgfx::EffectTechniqueSet techniques;
    object->collectTechniques(techniques);
    fuzzCheck(object->countLiveParticles() >= 0);
    for (int frame = 0; frame < 4; ++frame) {
        for (std::uint32_t i = 0; i < object->getContainerCount(); ++i)
            object->getContainer(i)->advance(1.0f / 30.0f);
        fuzzCheck(d.system->beginDisplayList(d.list, &d.camera, nullptr, nullptr));
        d.list->collect(object);
        const std::uint32_t vertices = d.system->endDisplayList();
        effectDataFuzzCheckFrame(*d.list);
        fuzzCheck(vertices == d.list->frame(d.list->currentFrame()).vertexCount);
        d.system->drawDisplayList(d.list, nullptr, 0, 0, 0);
    }
    // A clone plays on its own once the object it was made from is gone.
    mgfx::CEffectObject* copy = d.system->cloneEffectObject(object, allocator);
    object->release();
    if (copy == nullptr) return;
    for (std::uint32_t i = 0; i < copy->getContainerCount(); ++i)
        copy->getContainer(i)->advance(1.0f / 30.0f);
    fuzzCheck(copy->countLiveParticles() >= 0);
    copy->release();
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
    effectDataFuzzDraw(effect, &allocator);
    effect->release();
    fuzzCheck(allocator.live() == 0);
    return true;
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(effect_data)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    effectDataFuzzLoad(data, size, nullptr);
    return 0;
}

bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    if (size > kMaxInput) return false;
    std::string text;
    if (!effectDataFuzzLoad(data, size, &text)) return false;
    out.assign(text.begin(), text.end());
    return true;
}

}  // namespace z64fuzz_effect_data
