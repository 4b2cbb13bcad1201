// The effect timeline player, in the small form the container transfer mode keeps for its
// backdrop.
//
// Provisional: an inert object that remembers what it was asked (the attached effect manager,
// the timeline path, the time advanced) and plays nothing yet. Game thread only.
#pragma once

#include <cstdint>
#include <string>

class Camera;
class EffectManager;

class EzEffectPlayer {
public:
    EzEffectPlayer() = default;
    EzEffectPlayer(const EzEffectPlayer&) = delete;
    EzEffectPlayer& operator=(const EzEffectPlayer&) = delete;

    // Not owned; null detaches.
    void attachEffectManager(EffectManager* manager) { m_manager = manager; }
    // Remembers the timeline path; nothing is read yet, so it always succeeds.
    bool load(const std::string& path);
    void update(float dt);
    void draw(const Camera* camera);
    // Drops the running instances (there are none to drop yet).
    void clearInstances() { m_instances = 0; }

    EffectManager* effectManager() const { return m_manager; }
    const std::string& loadedPath() const { return m_path; }
    float elapsed() const { return m_elapsed; }
    std::int32_t instanceCount() const { return m_instances; }

private:
    EffectManager* m_manager = nullptr;
    std::string m_path;
    float m_elapsed = 0.0f;
    std::int32_t m_instances = 0;
};
