// The objects placed on a map and the named points among them. The field stage builds a part
// set from the map's placement data: each instance of an object group becomes a field object (a
// character with a collision object, an optional touch box and the fields the field code
// drives), indexed by its combined name (instance name plus the map tags of its model's render
// flags); each instance of an effect group becomes a locator with the group's effect number.
// Game thread only.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "gfx/collision/shape/collision_shape.h"
#include "gfx/model/gfx_math.h"
#include "scene/chara/chara_base.h"

namespace mgfx {
class IMemoryAllocator;
}

namespace vantor {

class VNCollisionData;
class VNCollisionObject;
class VNCollisionScene;
class VNResourceHandle;
class VNResourceOpl2;
class VNSceneManager;

class VNFieldObject : public VNCharacterBase {
public:
    VNFieldObject() = default;
    // Drops the collision data reference and forgets the collision object (the collision scene
    // owns it).
    ~VNFieldObject() override;

    // Sets visible and adds the collision object to the scene (true) or takes it out (false).
    void setVisible(bool value, VNCollisionScene* collisionScene);
    // Keeps data as the collision data (one reference of its own), makes the collision object
    // from it (group 4) and places it at the part's position. Nothing without data or scene.
    void attachCollision(VNResourceHandle* data, VNCollisionScene* collisionScene);
    void buildTouchBox();
    void offsetPosition(const Vector4& offset);
    void setSelectValue(std::int32_t value) { selectValue = value; }
    // Takes over the caller's reference on handle (released with the part's resources).
    void setLightMap(VNResourceHandle* handle, std::int32_t value);
    void setShaderNumber(std::int16_t value) { shaderNumber = value; }

    VNResourceHandle* collisionData = nullptr;  // one reference, or null
    VNCollisionObject* collisionObject = nullptr;
    mgfx::SCollisionBox touchBox;
    std::int32_t state = 1;
    float animationStart = -1.0f;
    float animationEnd = -1.0f;
    float animationSpeed = 1.0f;
    bool animationFlag = false;
    bool animated = false;
    bool hasTouchBox = false;
    bool ready = true;
    std::int32_t selectValue = 0;
};

struct VNLocator {
    std::uint8_t present = 1;
    std::int32_t effectNumber = -1;
    Vector4 position{0, 0, 0, 0};
    Vector4 rotation{0, 0, 0, 0};
    Vector4 scale{0, 0, 0, 0};
    std::string name;
};

class VNMapPartSet {
public:
    VNMapPartSet() = default;
    ~VNMapPartSet();
    VNMapPartSet(const VNMapPartSet&) = delete;
    VNMapPartSet& operator=(const VNMapPartSet&) = delete;

    // Requests the object package (objectPackagePath), waits for it and adds every instance of
    // every object group (the group's six words: the package entries of three models, the
    // collision data, the motion and the light map; an index outside the package names none),
    // then the locators of the effect groups. Instance words 0..2, 4..6 and 8..10 are the
    // position, rotation and scale. sharedData, streamWater, sceneManager and collisionScene
    // may be null. Nothing without placement data.
    void build(const VNResourceOpl2* placement, const char* objectPackagePath,
               VNResourceHandle* sharedData, VNResourceHandle* streamWater,
               VNSceneManager* sceneManager, VNCollisionScene* collisionScene);
    // Deletes every part and empties every list.
    void release();
    void update(float dt);
    void removeFromScene(VNSceneManager* sceneManager);
    void offsetPositions(const Vector4& offset);

    // Lookups over the name index (pattern: substring; name: exact; ignoring case: both
    // upper-cased). Matches are appended to the list in set order.
    void selectParts(const char* pattern, std::vector<VNFieldObject*>& list, std::int32_t value);
    void selectPartsByName(const char* name, std::vector<VNFieldObject*>& list, std::int32_t value);
    void collectPartsByName(const char* name, std::vector<VNFieldObject*>& list) const;
    VNFieldObject* findPartByName(const char* name) const;
    VNFieldObject* findPartByPattern(const char* pattern) const;
    // Lookups by the part's model name (a part without one never matches).
    void collectPartsByModelName(const char* pattern, std::vector<VNFieldObject*>& list) const;
    void collectPartsByModelNameIgnoreCase(const char* name,
                                           std::vector<VNFieldObject*>& list) const;
    VNFieldObject* findPartByModelName(const char* pattern) const;
    void collectPartsByFlags(std::uint32_t mask, std::vector<VNFieldObject*>& list) const;

    void collectLocators(const char* pattern, std::vector<VNLocator*>& list);
    void collectLocatorsByName(const char* name, std::vector<VNLocator*>& list);
    void addLocator(std::int32_t effectNumber, const Vector4& position, const Vector4& rotation,
                    const Vector4& scale, const char* name);

    // The two nearest point lights of the scene's light list as each part's "g_lightPos0" ..
    // "g_lightCol1" material parameters.
    void applyNearestPointLights(VNSceneManager* sceneManager);

    const std::vector<VNFieldObject*>& parts() const { return m_parts; }
    const std::vector<std::pair<std::string, VNFieldObject*>>& nameIndex() const {
        return m_nameIndex;
    }
    const std::vector<VNLocator>& locators() const { return m_locators; }

private:
    struct PartEntries;
    // Where an instance stands and what it is called.
    struct PartPlacement {
        Vector4 position, rotation, scale;
        const char* name;
    };
    // Makes one part of the entries (each holding one reference for the part) at the placement.
    void addPart(PartEntries& entries, const PartPlacement& placement, VNSceneManager* sceneManager,
                 VNCollisionScene* collisionScene);

    std::uint32_t m_word = 0;
    std::vector<VNFieldObject*> m_parts;
    std::vector<mgfx::IMemoryAllocator*> m_heaps;  // where each part's memory came from
    std::vector<void*> m_unused;
    std::vector<std::pair<std::string, VNFieldObject*>> m_nameIndex;
    std::vector<VNLocator> m_locators;
};

// The combined name of a part (instance name, then the tag of every set render-flag bit 1..22 in
// bit order) and the light utilities of the per-part lights are the part set's own; helpers
// that tests reach are declared in map_parts_detail.h by its owner.

}  // namespace vantor
