// The field sound core: the placed sounds of a field map (looping sounds at points or on named
// map parts) and its line sounds (a sound that follows a polyline, placed each frame at the point
// the listener hears nearest), and the 3D listener at the field camera. The rows come from the
// field sound tables, which hold metres: positions and distances are played x 100 (scene units).
//
// Made and deleted by the field mode; null outside a field. loadMapSounds leaves the core
// disabled; setEnabled(true) marks it running. Voice handles are kept as playSeAt answers them
// (-1 included: the sound layer ignores handles outside 0..31). Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/memory/singleton.h"
#include "field/world/fm_call_log.h"
#include "gfx/model/gfx_math.h"

class FMSoundTable;

class FMSoundCore : public vantor::VNSingleton<FMSoundCore> {
public:
    // Groups 0..4 of one sound form its lines; a line takes at most 10 segments.
    static constexpr std::int32_t kLineGroups = 5;
    static constexpr std::size_t kLineSegments = 10;
    // Table metres to scene units.
    static constexpr float kTableScale = 100.0f;

    struct LineVoice {
        std::int32_t handle = -1;
        std::int32_t group = 0;
        std::int32_t id = -1;
        // Where the voice was last placed (the voice's moves are not reported as calls).
        Vector4 position{0.0f, 0.0f, 0.0f, 1.0f};
    };
    // What the listener was last given.
    struct Listener {
        bool set = false;
        Vector4 position{0.0f, 0.0f, 0.0f, 0.0f};
        Vector4 front{0.0f, 0.0f, 1.0f, 0.0f};
        Vector4 top{0.0f, 1.0f, 0.0f, 0.0f};
    };

    FMSoundCore();
    ~FMSoundCore() override;

    void initialize();
    // Starts the map's placed and line sounds (nothing when enabled on that map already).
    void loadMapSounds(std::int32_t map);
    // True: the stored map's sounds, then enabled. False: every voice and plain sound stopped,
    // the lists emptied, the device told at once, then disabled.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    // Disabled, flags cleared, the stored map 0.
    void release();
    // With the game camera on the field controller: the listener, then the line voices.
    void update(float dt);

    // The table, made on first use; null only when out of memory.
    static FMSoundTable* getSoundTables();

    std::int32_t map() const { return m_map; }
    const std::vector<std::int32_t>& placedVoices() const { return m_placed; }
    const std::vector<std::int32_t>& plainSounds() const { return m_plain; }
    const std::vector<LineVoice>& lineVoices() const { return m_lines; }
    const Listener& lastListener() const { return m_listener; }

    // Set when the environment changes; the world reads and clears it.
    bool environmentChange = false;
    // The calls made on the core from outside, for the tests and the trace.
    FMCallLog calls;

private:
    void load(std::int32_t map);
    void enable(bool enabled);
    void loadLineSounds(std::int32_t map);
    void updateLineSounds();

    bool m_enabled = false;
    std::int32_t m_map = 0;
    std::vector<std::int32_t> m_placed;
    std::vector<std::int32_t> m_plain;
    std::vector<LineVoice> m_lines;
    Listener m_listener;
};
