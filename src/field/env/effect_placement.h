// A map's placed weather effects: the placements read from the map's effect placement file,
// started on an effect manager (one effect each) and stopped again, written back in the same
// form, and a placement dropped onto the ground.
//
// File: "ROOT:Saves/FieldMap/sky/effect/<map name>.xml"; the root (any name) holds one `effect`
// element per placement with `eff_no`, and `pos`, `rot`, `scale` as "x,y,z". Positions are in
// metres (x 100 when placed), rotations in degrees. A missing file leaves the set empty; a file
// that does not parse leaves it empty and is named on standard error once. A save goes to a
// temporary file that replaces the old one only once whole, so a failed save keeps the old file.
//
// The set owns the handles it started: load leaves them alone, startAll stops them first.
// Game thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/model/gfx_math.h"

class EffectManager;

struct EffectPlacement {
    std::int32_t effectNumber = -1;
    Vector4 position{0.0f, 0.0f, 0.0f, 0.0f};  // metres, w 0
    Vector4 rotation{0.0f, 0.0f, 0.0f, 0.0f};  // degrees
    Vector4 scale{0.0f, 0.0f, 0.0f, 0.0f};
};

class EffectPlacementSet {
public:
    // The number a placement dropped by addAtGround plays.
    static constexpr std::int32_t kGroundEffectNumber = 559;
    // The effect pack the weather effects live in.
    static constexpr int kWeatherPack = 10;

    // "Saves/FieldMap/sky/effect/<map name>.xml"; empty without the map table or for no map.
    static std::string filePath(std::int32_t mapIndex);

    // Empties the placements, then appends one per `effect` element of the map's file. True
    // when the file was read (or is absent); false when the map has no name or the file does
    // not parse.
    bool load(std::int32_t mapIndex);
    // Writes the placements to the map's file; true when the file was replaced whole.
    bool save(std::int32_t mapIndex) const;

    // stopAll, then one effect per placement in order; every handle is kept, -1 included.
    void startAll(EffectManager& effects);
    // startAll / stopAll on the field effect core's manager; nothing outside a field.
    void startAllInField();
    // Stops the emission of every kept handle and forgets them.
    void stopAll(EffectManager& effects);
    void stopAllInField();
    // Places every kept handle again from its placement.
    void refreshTransforms(EffectManager& effects);

    // A ground effect under the point (scene units): on the field's collision ground below,
    // standing on its normal with a random yaw in 10-degree steps; at the point when nothing is
    // below. Appended in every case.
    void addAtGround(const Vector4& point);

    void acquireWeatherResources();
    void releaseWeatherResources();

    std::vector<EffectPlacement> placements;
    const std::vector<std::int32_t>& handles() const { return m_handles; }

private:
    void place(EffectManager& effects, std::int32_t handle, const EffectPlacement& p) const;

    std::vector<std::int32_t> m_handles;
};
