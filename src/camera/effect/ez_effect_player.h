// The 2D effect timeline player: screen-space effects fired from XML timelines ("grp" groups of
// "eff" entries) through an attached effect manager, drawn with a camera of its own whose plane
// z = 0 is a 1280 x 720 screen (file y runs downwards and becomes 720 - y).
//
// The player owns its groups, running instances and camera; the attached manager belongs to the
// screen and must outlive the player's use of it. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/model/camera.h"
#include "gfx/model/gfx_math.h"

class EffectManager;

namespace mgfx {
class CDX9GraphicsDevice;
}

struct EzEffectEntry {
    float timing = 0.0f;
    std::int32_t effectNumber = -1;  // negative: no effect (the sound still plays)
    float startX = 0.0f;
    float startY = 0.0f;
    float moveTime = 0.0f;  // <= 0: no move
    float endX = 0.0f;
    float endY = 0.0f;
    float endZ = 0.0f;
    float endW = 0.0f;
    std::int32_t scaleX = 100;  // percent
    std::int32_t scaleY = 100;
    std::int32_t scaleZ = 100;
    float rotX = 0.0f;  // degrees
    float rotY = 0.0f;
    float rotZ = 0.0f;
    float rotW = 0.0f;
    float emitLife = 0.0f;
    float particleLife = -1.0f;  // negative: the effect's own
    std::int32_t red = 128;
    std::int32_t green = 128;
    std::int32_t blue = 128;
    std::int32_t alpha = 255;
    std::int32_t seNumber = -1;  // negative: none
    float pitch = 0.0f;
    float volume = 1.0f;
};

struct EzEffectGroup {
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    std::vector<EzEffectEntry> entries;
};

// One running play of a group.
struct EzEffectInstance {
    std::int32_t id = 0;
    float time = 0.0f;
    std::size_t group = 0;
    Vector4 position{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 groupOffset{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 endOffset{0.0f, 0.0f, 0.0f, 0.0f};
    float lifeFactor = 1.0f;
};

class EzEffectPlayer {
public:
    static constexpr float kScreenHeight = 720.0f;

    EzEffectPlayer();
    ~EzEffectPlayer();
    EzEffectPlayer(const EzEffectPlayer&) = delete;
    EzEffectPlayer& operator=(const EzEffectPlayer&) = delete;

    // A non-null manager is kept and claims a spare draw group; null detaches.
    void attachEffectManager(EffectManager* manager);
    // Reads the timeline under "ROOT:"; a file that cannot be read leaves no groups. Running
    // instances go either way (effects already started keep playing in the manager).
    void load(const std::string& name);
    void reload();

    // Starts group n at the position: the id, or -1 for a group outside the loaded ones. A
    // positive time offset delays the group; the end offset moves every entry's end point.
    std::int32_t play(std::int32_t group, const Vector4& position, float lifeFactor = 1.0f,
                      float timeOffset = 0.0f, const Vector4& endOffset = {0, 0, 0, 0});
    // Nothing without a manager: the manager's update with the player's camera, then every
    // instance fires its entries due in this frame and goes once all are past their life.
    void update(float dt);
    // Nothing without a manager or when the manager holds no effect.
    void draw(mgfx::CDX9GraphicsDevice* device);

    // True when the instance is past every entry's timing + emission life, or is not running.
    bool isFinished(std::int32_t id) const;
    void clear();
    void clearInstances() { m_instances.clear(); }
    void removeInstance(std::int32_t id);
    // The first instance with the id and its index, or null.
    EzEffectInstance* findInstance(std::int32_t id, std::size_t* index = nullptr);

    // State, for tests and tools.
    EffectManager* effectManager() const { return m_manager; }
    const std::string& fileName() const { return m_fileName; }
    const std::vector<EzEffectGroup>& groups() const { return m_groups; }
    const std::vector<EzEffectInstance>& instances() const { return m_instances; }
    const Vector4& lastPlayPosition(std::size_t group) const { return m_lastPositions[group]; }
    const mgfx::CCamera& camera() const { return m_camera; }

private:
    std::int32_t nextInstanceId() const;
    void advanceInstance(EzEffectInstance& instance, float dt);
    void startEntry(const EzEffectEntry& entry, const Vector4& base, float lifeFactor,
                    const Vector4& endOffset);
    bool isPast(const EzEffectInstance& instance) const;

    std::vector<EzEffectGroup> m_groups;
    std::vector<Vector4> m_lastPositions;
    std::vector<EzEffectInstance> m_instances;
    std::string m_fileName;
    mgfx::CCamera m_camera;
    EffectManager* m_manager = nullptr;
};
