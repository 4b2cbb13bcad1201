// The graphics library's scene: 256 named shader slots (and one more for an override shader),
// the frame's scene state, fog and lights, and the render pass open on it.
//
// A scene is closed after creation; beginScene opens it with a base light context and the
// device's shader state manager, endScene closes it. The view record (light header, fog, camera)
// is what the state manager reads while the scene is open. The light header always shows the
// base context plus at most one further context: a replacing context is written over it, an
// additive one is handed to the state manager as further lights. Game thread only; the device's
// and the state manager's references change under the system lock.
#pragma once

#include <cstdint>

#include "gfx/scene/primset.h"
#include "gfx/shader/shader_slot_store.h"
#include "gfx/shader/shader_state_manager.h"
#include "system/mgfx/resource.h"

namespace mgfx {

class CDX9GraphicsDevice;
class CModelData;
class CSceneContext;
class CShader;
class CShadowMapper;
class IMemoryAllocator;
class IRenderPass;
class CScene;

// Told when a scene begins and ends.
class ISceneListener : public CResource {
public:
    virtual void onSceneBegin(CScene& scene) = 0;
    virtual void onSceneEnd(CScene& scene) = 0;
};

// The view and projection data of a frame, copied whole.
struct SSceneState {
    std::uint8_t bytes[336];
};

// Called for a name key no slot holds, with the list number (0 or 1); it may fill a slot.
using SceneUnresolvedNameFn = void (*)(CScene& scene, std::uint32_t key, std::uint32_t list,
                                       void* user);

class CScene : public CResource, public IShaderSlotStore {
public:
    static constexpr std::uint32_t kShaderSlots = 256;
    static constexpr std::uint32_t kOverrideSlot = 256;
    static constexpr std::uint32_t kResourceSlots = 256;
    static constexpr std::uint32_t kNameKeyLength = 33;
    static constexpr std::int32_t kFogKindNone = 0;
    static constexpr std::int32_t kFogKindTwoWords = 4;

    // Ends the current shader, releases slot n's old shader, keeps this one with a reference.
    // Slots past 255 are ignored.
    void setShader(std::uint32_t n, CShader* shader);
    // Slot n's key becomes shaderNameKey(name, 33).
    void setShaderName(std::uint32_t n, const char* name);
    void setShaderKey(std::uint32_t n, std::uint32_t key);
    // The first slot with the key, or -1.
    std::int32_t findShaderSlot(std::uint32_t key) const;
    // Ends the current shader, then takes the other scene's shaders, listener and keys.
    void copyShaders(const CScene& other);
    void setListener(ISceneListener* listener);
    void setResource(std::uint32_t n, CResource* resource);

    // Makes the shader current: true at once when it is; else ends the current one and answers
    // the new one's begin (null: no current shader, true). A shader whose begin fails does not
    // stay current.
    bool bindShader(CShader* shader);

    bool beginScene(const SSceneState& state, const SFogRecord* fog, CSceneContext* base);
    void endScene();
    // The camera and shadow mapper of the view record; handed to the state manager when the
    // scene is open.
    void setView(const CCamera* camera, CShadowMapper* shadowMapper);

    bool beginPass(IRenderPass* pass, CShader* overrideShader, void* argument,
                   std::uint32_t variantOffset);
    void endPass();
    bool setOverrideShader(CShader* shader);
    void clearOverrideShader();

    void setSceneContext(CSceneContext* context);
    // Nothing while a fixed context is set or a pass is open; null switches to the base.
    void applySceneContext(CSceneContext* context);
    // Fails while a pass is open or when the scene is closed. Switches to the context (null: the
    // base) and fixes it (null releases the fixing); suspends or restores the fog.
    bool setFixedSceneContext(CSceneContext* context, bool suspendFog);

    void setUnresolvedNameCallback(SceneUnresolvedNameFn callback, void* user) {
        m_unresolved = callback;
        m_unresolvedUser = user;
    }
    // Resolves the name key of every draw header of both mesh-group sets to a slot, written as
    // the header's shader offset (-1 for none; a key no slot holds goes to the unresolved-name
    // callback once, then is looked up again); true when every one names a slot holding a
    // shader. allLists chooses which lists' shaders get prepared for vertex layouts; the
    // headers name no layouts, so both lists resolve alike.
    bool bindModelShaders(CModelData& model, bool allLists);

    // Shader-slot store of the kind factory.
    void setShaderSlot(std::uint32_t n, CShader* shader) override { setShader(n, shader); }
    void setShaderSlotName(std::uint32_t n, const char* kindName) override {
        setShaderName(n, kindName);
    }

    // ---- Primitive sets ----------------------------------------------------------------------
    // Draws the entries, first to last or last to first, grouping neighbours of one shader so
    // that each group begins its shader once and runs its passes over the group. The cull mode
    // is restored at the end; the last shader stays current.
    void drawPrimSets(std::uint32_t count, const SPrimSetEntry* entries, S_SG_DRAW_CONTEXT& context,
                      bool backward);
    // The same for light-map entries, whose light map is bound before each draw.
    void drawLightMapPrimSets(std::uint32_t count, const SLightMapPrimSetEntry* entries,
                              S_SG_DRAW_CONTEXT& context, bool backward);
    // The per-entry state: lights, draw-state colour, fog and blend mode, cull mode.
    void applyPrimSetState(const SPrimSetEntry& entry, S_SG_DRAW_CONTEXT& context);
    // The scene slot an entry's shader sits in (256 with an override shader).
    std::uint32_t primSetSlot(const S_MODEL_MESH& header, const S_SG_PRIMSET_DATA& primSet) const;

    void onFinalRelease() override;

    // ---- State ---------------------------------------------------------------------------
    bool isOpen() const { return m_baseContext != nullptr; }
    CDX9GraphicsDevice* device() const { return m_device; }
    // Slots 0..256 (256: the override).
    CShader* shader(std::uint32_t n) const { return n <= kOverrideSlot ? m_shaders[n] : nullptr; }
    std::uint32_t shaderKey(std::uint32_t n) const { return n < kShaderSlots ? m_keys[n] : 0; }
    CResource* resource(std::uint32_t n) const {
        return n < kResourceSlots ? m_resources[n] : nullptr;
    }
    ISceneListener* listener() const { return m_listener; }
    CShader* currentShader() const { return m_currentShader; }
    CShader* overrideShader() const { return m_override; }
    std::uint32_t slotStride() const { return m_slotStride; }
    std::uint32_t slotOffset() const { return m_slotOffset; }
    IRenderPass* activePass() const { return m_activePass; }
    CSceneContext* baseContext() const { return m_baseContext; }
    CSceneContext* currentContext() const { return m_currentContext; }
    CSceneContext* fixedContext() const { return m_fixedContext; }
    CShaderStateManager* stateManager() const { return m_stateManager; }
    const SViewRecord& viewRecord() const { return m_view; }
    const SSceneState& sceneState() const { return m_sceneState; }
    bool fogSuspended() const { return m_fogSuspended; }
    bool skipMaterialColor() const { return m_skipMaterialColor; }
    bool skipFogAndBlend() const { return m_skipFogBlend; }
    std::uint32_t savedCullMode() const { return m_savedCullMode; }
    void setSavedCullMode(std::uint32_t mode) { m_savedCullMode = mode; }

private:
    friend CScene* createScene(CDX9GraphicsDevice* device, IMemoryAllocator* allocator);
    CScene() = default;
    ~CScene() override = default;

    void endCurrentShader();
    template <class Entry>
    void drawEntries(std::uint32_t count, const Entry* entries, S_SG_DRAW_CONTEXT& context,
                     bool backward);
    void replaceLights(const CSceneContext* context);
    void addLights(const CSceneContext* context);
    void removeLights(const CSceneContext* context);
    void handViewOver();

    std::uint8_t m_fogSave[16] = {};
    IMemoryAllocator* m_allocator = nullptr;
    CDX9GraphicsDevice* m_device = nullptr;
    std::uint32_t m_keys[kShaderSlots] = {};
    CShader* m_shaders[kShaderSlots + 1] = {};
    CShader* m_override = nullptr;
    CShader* m_currentShader = nullptr;
    CResource* m_resources[kResourceSlots] = {};
    std::uint32_t m_savedCullMode = 0;
    std::uint32_t m_slotStride = 1;
    std::uint32_t m_slotOffset = 0;
    SSceneState m_sceneState{};
    CSceneContext* m_baseContext = nullptr;
    SViewRecord m_view{};
    ISceneListener* m_listener = nullptr;
    CSceneContext* m_fixedContext = nullptr;
    bool m_skipMaterialColor = false;
    bool m_skipFogBlend = false;
    bool m_fogSuspended = false;
    IRenderPass* m_activePass = nullptr;
    CShaderStateManager* m_stateManager = nullptr;
    CSceneContext* m_currentContext = nullptr;
    SceneUnresolvedNameFn m_unresolved = nullptr;
    void* m_unresolvedUser = nullptr;
};

// A closed scene from the allocator (null: the system's) with allocation tag 7, holding a
// reference on the device; one reference. Null without a device or memory.
CScene* createScene(CDX9GraphicsDevice* device, IMemoryAllocator* allocator);

// Draws the context's current primitive set with the shader: its submeshes with their bone
// palettes, material, lighting record, material parameters, streams and index ranges.
void drawModelPrimSet(S_SG_DRAW_CONTEXT& context, CDX9GraphicsDevice* device, CShader* shader);

// Whether the shader is a motion-blur shader.
bool isMotionBlurShader(const CShader* shader);

}  // namespace mgfx
