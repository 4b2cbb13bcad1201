// Particle effects of the conversation portraits: two layers, each an effect manager on the
// default draw groups with a camera of its own, filled and emptied by the event commands
// 0x74200017 (create under an id) and 0x7420001a (delete by id). The layers advance in the
// cameras' time (time-scale channel 2). Game thread only.
#pragma once

#include <cstdint>
#include <map>

#include "app/modes/core/event_exec.h"
#include "gfx/model/camera.h"
#include "gfx/model/gfx_math.h"

namespace mgfx {
class IMemoryAllocator;
}

class BucManager;
class EffectManager;
struct EffectCreateParams;

class BucEffectLayer {
public:
    // The manager claims the default draw groups; the camera looks from (0, 200, 600) at
    // (0, 100, 0) with a 22.5 degree field of view, near 8, far 5500, aspect 16:9.
    BucEffectLayer();
    ~BucEffectLayer();
    BucEffectLayer(const BucEffectLayer&) = delete;
    BucEffectLayer& operator=(const BucEffectLayer&) = delete;

    // Creates the effect; when it gets a handle, places and scales it and files it under the id
    // (an effect filed there before keeps playing, unfiled).
    void create(std::int32_t id, int effectNumber, const EffectCreateParams& params,
                const Vector4& position, const Vector4& scale);
    // Deletes the effect filed under the id; an unknown id does nothing.
    void remove(std::int32_t id);
    void update(float dt);
    // Builds the draw list with the layer camera and draws it.
    void draw();

    EffectManager* effects() const { return m_effects; }
    const mgfx::CCamera& camera() const { return m_camera; }
    // The handle filed under the id, or -1.
    std::int32_t handleOf(std::int32_t id) const;
    std::size_t idCount() const { return m_ids.size(); }

private:
    std::map<std::int32_t, std::int32_t> m_ids;  // effect id -> handle
    EffectManager* m_effects = nullptr;          // owned
    mgfx::IMemoryAllocator* m_effectsHeap = nullptr;
    mgfx::CCamera m_camera;
};

class BucEffectManager : public EventExec {
public:
    static constexpr std::int32_t kCmdCreate = 0x74200017;
    static constexpr std::int32_t kCmdDelete = 0x7420001a;
    static constexpr int kLayerCount = 2;
    // The effect a create command plays when it names none.
    static constexpr int kDefaultEffect = 251;

    explicit BucEffectManager(BucManager* owner);
    ~BucEffectManager() override;

    bool acceptsCommand(const EventCommand& cmd) override;
    bool execute(const EventCommand& cmd) override;
    // Each layer advances by dt times the cameras' time scale.
    void update(float dt);

    BucManager* owner() const { return m_owner; }
    // Layer 0 or 1; null otherwise.
    BucEffectLayer* layer(int index) const;

private:
    void executeCreate(const EventCommand& cmd);
    void executeDelete(const EventCommand& cmd);

    BucManager* m_owner;
    BucEffectLayer* m_layers[kLayerCount] = {};  // owned
    mgfx::IMemoryAllocator* m_layerHeaps[kLayerCount] = {};
};
