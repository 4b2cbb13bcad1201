// The field stage core: it loads a map's packages into the engine's field stage, owns the
// scene manager that draws the map, the sky layers and the collision scene, keeps the light set
// the map's settings stored (the reset commands restore it), animates the stage colour along a
// colour curve, fades map parts that hide the player or lie far away, prefetches the current
// map's packages and passes the map's HDR and glow values to the post effects.
//
// Owned by the field world; reached through its singleton. A stage that fails to load leaves
// the core without a field stage (ground) but with its scene, so the field goes on. Game thread
// only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/memory/singleton.h"
#include "field/world/fm_call_log.h"
#include "gfx/model/gfx_math.h"

class FMWind;
namespace vantor {
class VNCharacterBase;
class VNCollisionScene;
class VNFieldObject;
class VNFieldStage;
class VNModelLayerSet;
class VNResourceHandle;
class VNSceneManager;
}  // namespace vantor

class FMPortalCore : public vantor::VNSingleton<FMPortalCore> {
public:
    // Fade states of a map part.
    enum PartState : std::int32_t { kFadedOut = 0, kOpaque = 1, kHalf = 2, kFar = 3 };
    static constexpr float kFadeTime = 0.2f;
    static constexpr float kDistanceHysteresis = 300.0f;

    FMPortalCore();
    ~FMPortalCore() override;

    void initialize();
    // False for an index outside 0..335 (nothing loaded); else loadStage with the map's name.
    bool loadMap(std::int32_t mapIndex);
    // True when complete; false when a step stopped it (quitting, a name too long). A map
    // package that cannot be read leaves no field stage and the load goes on. A stage still built
    // is taken down first.
    bool loadStage(const std::string& name);
    void release();
    bool preUpdate(float dt);
    bool update(float dt);
    bool draw();
    void prefetchPackages();

    void setLightColor(const Vector4& colour);
    // From the stage colour over the seconds with easing kind 0..30; no time sets it at once.
    void startLightColorCurve(const Vector4& colour, float seconds, std::int32_t easing);
    void stopLightColorCurve();
    bool isLightColorCurveFinished() const;
    void setHdrThreshold(float value);
    void setGlowAddRate(float value);
    void setPostEffectValue(float value);
    // Re-passes the three post-effect values (after a battle).
    void reapplyPostEffectValues();
    void setOcclusionMargin(std::int32_t list, const Vector4& margin);
    void setCameraRadius(float radius) { m_cameraRadius = radius; }
    // The camera collision of the map's settings: the sphere at the origin with the radius until
    // the next occlusion fade places it at the eye, and the collision speed (stored).
    void setCameraSphere(float radius);
    void setCameraCollisionSpeed(float speed) { m_cameraCollisionSpeed = speed; }
    // The map's glow limit (stored for the post effects).
    void setGlowLimit(float value) { m_glowLimit = value; }

    // The two part fades of the update. The occlusion fade runs between the game camera's eye and
    // the player's anchor; the distance fade over the world's second and third display distances
    // (none without a world), or over the two given (a negative one skips its list).
    void fadeOccludingParts();
    void fadeDistantParts();
    void fadeDistantParts(float distance, float farDistance);

    std::int32_t loadedMap() const { return m_loadedMap; }
    vantor::VNSceneManager* sceneManager() const { return m_scene; }
    vantor::VNFieldStage* fieldStage() const { return m_stage; }
    vantor::VNModelLayerSet* sky() const { return m_sky; }
    vantor::VNCollisionScene* collisionScene() const { return m_collision; }
    FMWind* wind() const { return m_wind; }
    const Vector4& stageColor() const { return m_stageColor; }
    float hdrThreshold() const { return m_hdrThreshold; }
    float glowAddRate() const { return m_glowAddRate; }
    float postEffectValue() const { return m_postEffectValue; }
    float cameraRadius() const { return m_cameraRadius; }
    float cameraCollisionSpeed() const { return m_cameraCollisionSpeed; }
    float glowLimit() const { return m_glowLimit; }
    // The camera eye of the last occlusion fade.
    const Vector4& cameraCentre() const;
    // Margins 0..2 (zero outside).
    Vector4 occlusionMargin(std::int32_t list) const;
    // Lists 0..2 ("xCT_", "xCT2_", "xCT3_") and 0..1 ("xFT_", "xFT2_"); empty outside.
    const std::vector<vantor::VNFieldObject*>& occlusionList(std::int32_t list) const;
    const std::vector<vantor::VNFieldObject*>& distanceList(std::int32_t list) const;
    // The map package (0) and object package (1) requested in advance; null when none is held.
    vantor::VNResourceHandle* prefetchHandle(std::int32_t which) const;
    // Milliseconds the last field stage load took.
    std::uint32_t lastLoadMilliseconds() const;

    // The light set the map's settings stored (the reset commands read it): record 0 is the map's
    // base fog; the directional and point lights, the ambient colour and the character lights
    // (extra vectors 1 and 2 are the main and rim light directions) as the file gave them.
    struct StoredLights {
        std::vector<Vector4> directionalColors;  // one per stored directional light
        std::vector<Vector4> directionalDirections;
        struct Point {
            Vector4 position, colorA, colorB;
            float strength = 1.0f, value = 0.01f, rangeSquared = 0.0f, falloff = 0.0f,
                  attenuation = 0.0f;
        };
        std::vector<Point> points;
        Vector4 ambient{0.0f, 0.0f, 0.0f, 1.0f};
        Vector4 extraVector1{}, charaLightColor{}, extraVector2{}, rimLightColor{},
            pointLightStrength{};
        bool hasRecord0 = false;
        float record0[5] = {0.0f, 1.0f, 1.0f, 0.0f, 1.0f};
        Vector4 record0ColorA{}, record0ColorB{};
    };
    StoredLights& storedLights() { return m_stored; }

    // The steps of the last load and release ("scene", "collision", "stage", ... ; tests).
    FMCallLog calls;

private:
    std::int32_t m_loadedMap = -1;
    vantor::VNSceneManager* m_scene = nullptr;
    vantor::VNFieldStage* m_stage = nullptr;
    vantor::VNModelLayerSet* m_sky = nullptr;
    vantor::VNCollisionScene* m_collision = nullptr;
    FMWind* m_wind = nullptr;
    Vector4 m_stageColor{1.0f, 1.0f, 1.0f, 1.0f};
    float m_cameraRadius = 150.0f;
    float m_cameraCollisionSpeed = 0.5f;
    float m_glowLimit = 1.0f;
    float m_hdrThreshold = 0.85f;
    float m_glowAddRate = 1.0f;
    float m_postEffectValue = 1.0f;
    StoredLights m_stored;
    // The implementation keeps the curve, the part lists, margins and prefetch handles.
    struct Detail;
    Detail* m_detail = nullptr;

    // Empties the part lists; then the sky, the collision scene, the light maps, the scene
    // manager and the field stage go (release's middle steps, also run before a second load).
    void clearPartLists();
    void releaseSceneObjects();
    // Quit check of the load: recorded, true when the load stops.
    bool loadStopsHere();
    void collectParts();
    void passGlowValues();
};
