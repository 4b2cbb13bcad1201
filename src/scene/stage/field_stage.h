// The static world of a map: its terrain with the terrain's shaders and display lists, the
// map's placed parts, its collision data and a pattern texture scrolled across the ground.
// A stage loads by map name from "Field/<name>/<name>.vantor.gz" (the map package) and
// "Field/<name>/<name>_Obj.vantor.gz" (the object package), is updated every frame and is drawn
// by the scene manager (terrain pass, shadow pass, caster boxes).
//
// A full stage has the terrain, the stage shader, two display lists and two screen-size
// textures for the terrain's pre-pass; a stage that is not full only feeds the map shaders'
// pattern texture and its parts, and its terrain passes do nothing. The stage keeps one
// reference on the map package, whose entries it reads; every entry pointer is valid until
// release. Owners release a stage (after taking its parts out of their scene) before it loads
// another map. Game thread only.
#pragma once

#include <cstdint>

#include "gfx/model/gfx_math.h"
#include "scene/stage/map_parts.h"

namespace mgfx {
class CBlendMapTerrain;
class CCamera;
class CDX9GraphicsDevice;
class CDX9TexContext;
class CDX9Texture;
class CCollisionHeightFieldData;
class CResource;
class CShader;
class CTerrainDisplayList;
struct SShadowCasterBounds;
}  // namespace mgfx

namespace vantor {

class VNCollisionData;
class VNCollisionScene;
class VNResourceHandle;
class VNSceneManager;

// A pattern texture scrolled at a constant speed and projected onto the ground along a light.
class VNPatternMap {
public:
    // direction: four floats (the scene's first directional light), kept by pointer; enables
    // the map.
    void setLight(const float* direction) {
        m_light = direction;
        m_enabled = true;
    }
    void setParams(float speedU, float speedV, float areaWidth, float areaHeight);
    // Enabled only: moves the offsets by speed x dt, keeping each to its fractional part with
    // its sign, and remakes the texture matrix for a view looking down from (0, 1000, 0) (a
    // light parallel to the ground keeps the previous matrix).
    void update(float dt);
    const Matrix4& getTextureMatrix() const { return m_textureMatrix; }

    const float* light() const { return m_light; }
    bool enabled() const { return m_enabled; }
    float offsetU() const { return m_offsetU; }
    float offsetV() const { return m_offsetV; }
    float speedU() const { return m_speedU; }
    float speedV() const { return m_speedV; }
    float areaWidth() const { return m_areaWidth; }
    float areaHeight() const { return m_areaHeight; }

private:
    const float* m_light = nullptr;
    bool m_enabled = false;
    float m_offsetU = 0.0f;
    float m_offsetV = 0.0f;
    float m_speedU = 0.0f;
    float m_speedV = 0.0f;
    float m_areaWidth = 0.0f;
    float m_areaHeight = 0.0f;
    Matrix4 m_textureMatrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
};

class VNFieldStage {
public:
    // The four map shaders, looked up by name in the engine shader list.
    static constexpr int kMapShaderCount = 4;

    VNFieldStage();
    // Releases everything the stage holds.
    virtual ~VNFieldStage();
    VNFieldStage(const VNFieldStage&) = delete;
    VNFieldStage& operator=(const VNFieldStage&) = delete;

    // Loads the map: the stream-water texture (full stages), the map package, the map shaders,
    // the terrain with its shaders, display lists and screen textures (full stages), the
    // pattern map, and the parts from the object package. Waits for each package. Answers
    // loaded: false, with the stage not loaded, for a null or empty name, a name whose package
    // paths are longer than the resource service takes, a refused request, or when the program
    // quits during the wait for the map package. A stage still holding a map first takes its
    // parts out of sceneManager and releases it.
    bool load(const char* mapName, VNSceneManager* sceneManager, mgfx::CCamera* camera,
              mgfx::CDX9GraphicsDevice* device, VNCollisionScene* collisionScene, bool full);
    // Releases the display lists, the screen textures, the map package and the stream-water
    // package, then the parts; the stage is not loaded afterwards.
    void release();
    // Loaded only: advances the parts; full stages also scroll the pattern and give it to the
    // shaders, and rebuild the terrain's main and shadow display lists for the camera.
    void update(float dt);

    // Full and loaded only. Between the shadow pass and the coordinators' sweeps: the terrain's
    // pre-pass into the screen textures (skipped when their push fails), then its main pass.
    virtual void drawTerrain(mgfx::CDX9GraphicsDevice* device);
    // Full and loaded only, inside the shadow pass: the terrain's shadow pass.
    virtual void drawShadowCasters(mgfx::CDX9GraphicsDevice* device);
    // Full and loaded only: one box per node of the main display list, appended to the bounds.
    virtual void addShadowCasters(mgfx::SShadowCasterBounds& bounds);

    // "atColor" of the stage shader and the colour of every part.
    void setColor(const Vector4& color);
    // The terrain's offset (scene units), as the map's settings give it; kept, not drawn with.
    void setTerrainOffset(const Vector4& offset) { m_terrainOffset = offset; }
    const Vector4& terrainOffset() const { return m_terrainOffset; }
    void setShadowFadeBegin(float value);
    void setShadowFadeEnd(float value);
    // Clears the light-map texture of the light-mapped map shaders and the pattern texture of
    // the four map shaders. Run before release.
    void clearLightMapTextures();

    // The collision data the owner loads into its collision scene (groups 2 and 4), and the
    // collision model it registers as the terrain body; null when absent.
    VNCollisionData* getMapCollision() const;
    VNCollisionData* getObjectCollision() const;
    mgfx::CCollisionHeightFieldData* getCollisionModel() const;
    // The three collision entries (5 model, 6 map data, 8 object data) as they were built, for
    // VNCollisionScene::loadCollisionEntry; null when absent.
    mgfx::CResource* getCollisionModelEntry() const;
    mgfx::CResource* getMapCollisionEntry() const;
    mgfx::CResource* getObjectCollisionEntry() const;
    void removePartsFromScene(VNSceneManager* sceneManager);
    // The terrain's height-field height at the position's x and z (0 without a height field).
    float getHeightAt(const Vector4& position) const;

    bool isLoaded() const { return m_loaded; }
    bool isFull() const { return m_full; }
    float shadowFadeBegin() const { return m_shadowFadeBegin; }
    float shadowFadeEnd() const { return m_shadowFadeEnd; }
    VNResourceHandle* mapPackage() const { return m_mapPackage; }
    VNResourceHandle* streamWater() const { return m_streamWater; }
    mgfx::CBlendMapTerrain* terrain() const { return m_terrain; }
    mgfx::CShader* stageShader() const { return m_stageShader; }
    mgfx::CShader* terrainShadowShader() const { return m_shadowShader; }
    mgfx::CShader* mapShader(int i) const {
        return i >= 0 && i < kMapShaderCount ? m_mapShaders[i] : nullptr;
    }
    mgfx::CDX9TexContext* patternTextureSet() const { return m_patternSet; }
    mgfx::CDX9TexContext* terrainTexture() const { return m_terrainTexture; }
    mgfx::CTerrainDisplayList* mainDisplayList() const { return m_mainList; }
    mgfx::CTerrainDisplayList* shadowDisplayList() const { return m_shadowList; }
    mgfx::CDX9Texture* screenColorTexture() const { return m_screenColor; }
    mgfx::CDX9Texture* screenDepthTexture() const { return m_screenDepth; }
    VNMapPartSet& parts() { return m_parts; }
    const VNMapPartSet& parts() const { return m_parts; }
    VNPatternMap& patternMap() { return m_patternMap; }
    const VNPatternMap& patternMap() const { return m_patternMap; }

private:
    void loadFull(mgfx::CDX9GraphicsDevice* device, VNSceneManager* sceneManager);
    void loadPatternOnly();
    void applyPattern();

    VNResourceHandle* m_mapPackage = nullptr;
    mgfx::CDX9TexContext* m_patternSet = nullptr;
    VNResourceHandle* m_collisionModel = nullptr;
    VNResourceHandle* m_mapCollision = nullptr;
    VNResourceHandle* m_objectCollision = nullptr;
    mgfx::CDX9TexContext* m_terrainTexture = nullptr;
    mgfx::CCamera* m_camera = nullptr;
    mgfx::CBlendMapTerrain* m_terrain = nullptr;
    mgfx::CTerrainDisplayList* m_mainList = nullptr;
    mgfx::CTerrainDisplayList* m_shadowList = nullptr;
    mgfx::CDX9Texture* m_screenColor = nullptr;
    mgfx::CDX9Texture* m_screenDepth = nullptr;
    VNResourceHandle* m_streamWater = nullptr;
    mgfx::CShader* m_stageShader = nullptr;
    mgfx::CShader* m_shadowShader = nullptr;
    std::int32_t m_stageShaderMatrix = -1;  // "mW2Pt" of the stage shader
    mgfx::CShader* m_mapShaders[kMapShaderCount] = {};
    std::int32_t m_mapShaderMatrix[kMapShaderCount] = {-1, -1, -1, -1};
    VNMapPartSet m_parts;
    VNPatternMap m_patternMap;
    bool m_full = true;
    bool m_loaded = false;
    float m_shadowFadeBegin = 0.0f;
    float m_shadowFadeEnd = 0.0f;
    Vector4 m_terrainOffset{0.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace vantor
