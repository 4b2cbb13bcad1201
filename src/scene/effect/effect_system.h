// The engine's effect system: the graphics library's effect system, the seven layer display
// lists, the effect shader and the screen texture made for it, and the calls through which the
// effect manager hands over its camera and opens and closes one layer at a time (the camera
// and the open layer's list are held by the graphics library's system). Made once at engine
// start after the render targets, torn down at shut-down; every call does nothing while the
// system is null. Game thread only.
#pragma once

#include <cstdint>

namespace mgfx {
class CCamera;
class CDX9GraphicsDevice;
class CDX9Texture;
class CDX9EffectDisplayList;
class CEffectObject;
class CEffectSystem;
class CMGFXEffectShader;
class CSceneContext;
struct SFogRecord;
}  // namespace mgfx

namespace vantor {

constexpr int kEffectLayerCount = 7;
constexpr std::uint32_t kEffectListEntries = 4096;
constexpr std::uint32_t kEffectListBuffers = 2;
constexpr std::uint32_t kEffectSystemBudget = 0x200000;
// Display-list capacity of each draw layer.
constexpr std::uint32_t kEffectLayerCapacity[kEffectLayerCount] = {2048, 2048, 1024, 1024,
                                                                   1312, 1312, 1312};

// One byte per layer, all 0 after set-up; the game's effect manager marks the layers it uses.
extern std::uint8_t effectLayerInUse[kEffectLayerCount];

// Registers the effect loader with the resource service, creates the effect system on the
// graphics device with the main heap, then the layer lists; stops after a failed creation (the
// system stays null).
void initializeEffectSystem();
// Waits for each list's build to end and drops it, releases the screen texture, drops the system,
// lets the effect shader go and removes the effect loader.
void finalizeEffectSystem();
bool isEffectSystemRunning();

// Null or the current shader does nothing; otherwise it becomes current (held until replaced
// or finalizeEffectSystem) and gets a new screen texture (the previous one released) as its
// scene texture (copied once per frame) and the cached shared render texture as its depth
// texture; then it is enabled.
void setEffectShader(mgfx::CMGFXEffectShader* shader);
// A layer above 6 does nothing; else binds the screen texture (if any) to stage 0 and draws the
// layer's list with the current shader and the flags.
void drawEffectLayer(mgfx::CDX9GraphicsDevice* device, int layer, std::uint32_t flags);
// The object's draws into the list being filled; null does nothing.
void addEffectToDrawList(mgfx::CEffectObject* instance);

// The system takes the camera's record as its camera; null changes nothing.
void setEffectCamera(const mgfx::CCamera* camera);
// False for a layer outside 0..6, without a system or a camera, while a layer is open, or when
// the layer's list cannot begin; else the list, begun with the camera, the fog (the scene
// parameters) and the scene context, becomes the system's current list (one reference) until
// endEffectLayer.
bool beginEffectLayer(int layer, const mgfx::CCamera* camera, const mgfx::SFogRecord* fog,
                      mgfx::CSceneContext* context);
// Ends the current list, which builds its frame, and drops it; nothing without one.
void endEffectLayer();

mgfx::CEffectSystem* getEffectSystem();
// The layer's list, or null (no system, or a layer outside 0..6).
mgfx::CDX9EffectDisplayList* getEffectDisplayList(int layer);
mgfx::CMGFXEffectShader* getEffectShader();
mgfx::CDX9Texture* getEffectScreenTexture();
// The list between beginEffectLayer and endEffectLayer, or null.
mgfx::CDX9EffectDisplayList* getFillingEffectList();

}  // namespace vantor
