// The engine's post-effect objects and the least of its post-effect manager: an object holds a
// loaded post effect with its parameter container; the manager loads the two base effects and
// runs a list of objects over an image, each drawing into a work target that feeds the next.
// Provisional: the full manager with its screen textures replaces this. Game thread only.
#pragma once

#include <cstdint>

namespace mgfx {
class CDX9Texture;
class CPostEffect;
class CPostEffectParamContainer;
}  // namespace mgfx

namespace vantor {

class VNResourceHandle;

class VNPostEffectObject {
public:
    VNPostEffectObject() = default;
    VNPostEffectObject(const VNPostEffectObject&) = delete;
    VNPostEffectObject& operator=(const VNPostEffectObject&) = delete;
    ~VNPostEffectObject();

    // Looks the loaded post-effect resource up by name and makes its container (no extra
    // bytes); false when the resource is not loaded or is no post effect.
    bool loadPostEffect(const char* name);
    void release();
    // Renders the object's technique over the source into the current target.
    bool draw(mgfx::CDX9Texture* source);

    mgfx::CPostEffect* effect() const { return m_effect; }
    mgfx::CPostEffectParamContainer* container() const { return m_container; }
    std::uint32_t technique = 0;

private:
    mgfx::CPostEffect* m_effect = nullptr;                   // counted
    mgfx::CPostEffectParamContainer* m_container = nullptr;  // counted
};

class VNPostEffectManager {
public:
    static constexpr const char* kBaseEffect = "PostEffectBase.zps";
    static constexpr const char* kAlphaBlendEffect = "PostEffectAlphaBlendCsCd.zps";

    VNPostEffectManager() = default;
    VNPostEffectManager(const VNPostEffectManager&) = delete;
    VNPostEffectManager& operator=(const VNPostEffectManager&) = delete;
    ~VNPostEffectManager();

    // Requests the two base effects, waits for them and loads them as the base objects; false
    // when there is no post-effect system or either cannot be had.
    bool initialize();
    void release();
    VNPostEffectObject& baseObject(int i) { return m_base[i]; }

    // For each object in order: push a work target (a pooled render texture of the source's
    // size) cleared with flags 15, draw the object over the current image, pop; the target
    // becomes the next object's source. Answers the last image (one reference), or null when a
    // target cannot be had or an object fails.
    static mgfx::CDX9Texture* applyList(VNPostEffectObject* const* objects, std::uint32_t count,
                                        mgfx::CDX9Texture* source);

private:
    VNPostEffectObject m_base[2];
    VNResourceHandle* m_handles[2] = {};
};

}  // namespace vantor
