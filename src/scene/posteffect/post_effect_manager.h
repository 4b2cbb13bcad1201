// Post-effect objects and the post-effect manager: three lists of objects that run ping-pong
// over render textures 1 and 2, the base object that draws the final picture, and the scene
// target the game-mode manager and the scene manager bracket their drawing with.
//
// The manager owns the objects in its lists and its two base objects. When disabled every pass
// operation does nothing and reports false; no render target is pushed or popped. Game thread
// only.
#pragma once

#include <cstdint>

#include "app/memory/std_allocator.h"

namespace mgfx {
class CDX9GraphicsDevice;
class CDX9Texture;
class CPostEffect;
class CPostEffectParamContainer;
}  // namespace mgfx

namespace vantor {

class VNResourceHandle;

class VNPostEffectObject {
public:
    // A negative duration is endless.
    explicit VNPostEffectObject(float duration);
    VNPostEffectObject(const VNPostEffectObject&) = delete;
    VNPostEffectObject& operator=(const VNPostEffectObject&) = delete;
    virtual ~VNPostEffectObject();

    virtual void begin() {}
    virtual void finish() {}
    virtual void notify(std::int32_t /*value*/) {}
    virtual void update(float /*dt*/) {}
    // Runs the post effect's technique over the source; false without a post effect.
    virtual bool draw(mgfx::CDX9Texture* source);

    // Finds the post effect in the pack by name and makes its parameter container; false when
    // the name is unknown (the object then has no post effect).
    bool loadPostEffect(const char* name);
    // Advances the elapsed time; answers elapsed / duration in [0, 1] (0 when endless).
    float advanceFade(float dt);
    bool isEndless() const { return m_duration < 0.0f; }
    bool isDone() const { return m_done; }
    float duration() const { return m_duration; }
    float elapsed() const { return m_elapsed; }
    mgfx::CPostEffect* postEffect() const { return m_postEffect; }
    mgfx::CPostEffectParamContainer* parameters() const { return m_parameters; }

    std::int32_t technique = 0;

protected:
    VNResourceHandle* m_package = nullptr;                    // owned; never set by the engine
    mgfx::CPostEffect* m_postEffect = nullptr;                // the pack's
    mgfx::CPostEffectParamContainer* m_parameters = nullptr;  // counted
    bool m_done = false;
    float m_duration;
    float m_elapsed = 0.0f;
};

class VNPostEffectManager {
public:
    static constexpr int kListCount = 3;
    static constexpr const char* kBaseEffect = "PostEffectBase.zps";
    static constexpr const char* kAlphaBlendEffect = "PostEffectAlphaBlendCsCd.zps";
    static constexpr std::uint32_t kSceneClearMask = 63;
    static constexpr std::uint32_t kColorClearMask = 15;

    VNPostEffectManager() = default;
    VNPostEffectManager(const VNPostEffectManager&) = delete;
    VNPostEffectManager& operator=(const VNPostEffectManager&) = delete;
    virtual ~VNPostEffectManager();

    // Empties the lists and makes the two base objects (endless) from the pack.
    virtual void initialize();
    // Deletes every object and both base objects.
    virtual void finalize();
    // Deletes the objects that are done (after their finish), then updates the rest in list
    // order.
    virtual void update(float dt);
    // Each object of list n in order draws the current source into render texture 1, which
    // then swaps with 2 and becomes the source.
    virtual void applyList(mgfx::CDX9GraphicsDevice* device, int list);
    // Pushes the scene colour surface with the depth surface, cleared with the colour.
    virtual bool beginSceneTarget(mgfx::CDX9GraphicsDevice* device, std::uint32_t clearColor);
    // Pushes render texture 2 as the colour target, keeping the depth surface.
    virtual bool beginSecondTarget(mgfx::CDX9GraphicsDevice* device, bool clear);
    // Pops the scene target and copies the scene surface into render texture 2, the source.
    virtual void resolveSceneTarget(mgfx::CDX9GraphicsDevice* device);
    // Pops the second target; render texture 2 becomes the source.
    virtual void endSceneTarget(mgfx::CDX9GraphicsDevice* device);
    virtual void customHook() {}
    virtual void afterResolve() {}

    void clearAll();
    // Calls the object's begin and appends it (the manager owns it then); false (the caller
    // keeps it) for a null object or a list index outside 0..2.
    bool addObject(VNPostEffectObject* object, int list);
    // Finishes, deletes and removes every endless object.
    void removeEndless();
    // The base (alpha-blend) object draws from the source; false when disabled or without it.
    bool drawBase();
    bool drawAlphaBlend();
    bool isEmpty() const;
    // Copies colour target 0 of the current set into render texture 2, the source.
    void copySceneToSecond(mgfx::CDX9GraphicsDevice* device);

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isSceneResolved() const { return m_sceneResolved; }
    void setSceneResolved(bool resolved) { m_sceneResolved = resolved; }
    mgfx::CDX9Texture* sourceTexture() const { return m_source; }
    VNPostEffectObject* baseObject() const { return m_base; }
    VNPostEffectObject* alphaBlendObject() const { return m_alphaBlend; }
    const Vector<VNPostEffectObject*>& list(int n) const { return m_lists[n]; }

protected:
    Vector<VNPostEffectObject*> m_lists[kListCount];
    VNPostEffectObject* m_base = nullptr;
    VNPostEffectObject* m_alphaBlend = nullptr;
    bool m_enabled = true;
    mgfx::CDX9Texture* m_source = nullptr;  // one of the table's render textures
    bool m_sceneResolved = false;
};

}  // namespace vantor
