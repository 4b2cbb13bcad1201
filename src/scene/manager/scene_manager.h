// The engine's scene manager: one per game mode that shows a 3D scene. It owns the graphics
// scene and its light context, the coordinator slot table, two render lists of drawables, the
// character-light parameters and a per-frame work buffer. Game thread only.
//
// Slots 0..13 hold the coordinators of the ordinary kinds, 14..18 the light-map kinds, 19..27
// stay empty and 28 is the shadow-caster coordinator, made by the constructor.
#pragma once

#include <atomic>
#include <bitset>
#include <cstdint>
#include <vector>

#include "gfx/collision/shape/frustum.h"
#include "gfx/model/gfx_math.h"
#include "gfx/scene/shadow_pass.h"
#include "scene/light/light_list.h"
#include "scene/light/light_registry.h"
#include "scene/manager/chara_light.h"
#include "system/lock/spin_lock.h"

namespace mgfx {
class CCamera;
class CDX9GraphicsDevice;
class CModelObject;
class CShader;
class CShadowMapper;
class CScene;
class CSceneContext;
class IMemoryAllocator;
class ISceneCoordinator;
struct S_SG_MODEL_RECORD;
}  // namespace mgfx

namespace vantor {

class VNCharacterBase;
class VNEffectManager;
class VNFieldStage;
class VNPostEffectManager;
class VNResourceHandle;

// One frame's per-drawable job: workers claim list indices through the shared counter, so any
// number of them may run the same job at once, each drawable touched by one worker.
struct VNSceneBuildJob {
    mgfx::CFrustum frustum{};
    const std::vector<VNCharacterBase*>* list = nullptr;
    std::atomic<std::uint32_t>* counter = nullptr;
    std::atomic<bool> finished{false};
    bool stop = false;
    bool culling = true;
    float frameValue = 0.0f;
    float minDepth = 999999.0f;
    float maxDepth = -1.0f;
    float viewDirection[3] = {};
    float eye[3] = {};
};

// The depth range one worker saw in the depth job; the caller widens the job's range with it.
struct VNSceneDepthRange {
    float minDepth = 999999.0f;
    float maxDepth = -1.0f;
};

// Who runs the per-drawable jobs: run calls work(context, worker) for every worker in
// 0..count-1, at once or in turn, and returns when all have finished. Without run, the calling
// thread runs one worker.
using VNSceneWorkerRun = void (*)(void* user, std::uint32_t count,
                                  void (*work)(void* context, std::uint32_t worker), void* context);
struct VNSceneWorkers {
    VNSceneWorkerRun run = nullptr;
    void* user = nullptr;
    std::uint32_t count = 1;
};

// Told once per frame, before the scene begins.
class IVNSceneManagerListener {
public:
    virtual ~IVNSceneManagerListener() = default;
    virtual void onBeforeDraw() {}
};

class VNSceneManager {
public:
    static constexpr std::uint32_t kSlots = 29;
    static constexpr std::uint32_t kShadowSlot = 28;
    static constexpr std::uint32_t kLightMapSlots = 14;
    static constexpr std::uint32_t kKinds = 14;

    // Slot 28 is made at once (default heap, tag 45); everything else is empty.
    VNSceneManager();
    ~VNSceneManager();
    VNSceneManager(const VNSceneManager&) = delete;
    VNSceneManager& operator=(const VNSceneManager&) = delete;

    // Once, before the first frame: creates the scene on the current graphics device, its light
    // context, the coordinators of slots 0..18, the work buffer (room for capacity model records
    // and capacity shadow-caster bounds), sets up the character light and waits for the white
    // dummy light map. Pieces that cannot be made stay null.
    void setup(mgfx::CCamera* camera, std::int32_t capacity);

    // Culls, animates and depth-sorts both render lists and fills the coordinators of this
    // frame: sets passMask / lightMapPassMask and inserts one model record per model and
    // visible part. Kinds without a coordinator get no record and no bit.
    void buildRenderLists();

    // The jobs buildJob can run on the workers.
    static constexpr std::uint32_t kSceneJobVisibility = 0;
    static constexpr std::uint32_t kSceneJobWorldMatrix = 1;
    static constexpr std::uint32_t kSceneJobDepth = 2;
    static constexpr std::uint32_t kSceneJobCaster = 3;

    // Collects this frame's shadow casters into slot 28 (after the build; nothing without the
    // engine's shadow mapper or a directional light).
    void collectShadowCasters();

    // Draws one frame: build, shadow casters, effects, the shadow pass, the field stage, both
    // sweeps over the coordinators, then the post-effect steps (also when the scene does not
    // begin).
    void draw(mgfx::CDX9GraphicsDevice* device);

    // Re-applies render-state set 0 of each shader whose light counts differ from the light
    // list's (unknown numbers are skipped).
    void refreshShaderStates(const std::int32_t* numbers, std::uint32_t count);
    void refreshShaderState(mgfx::CShader* shader);

    // The three per-drawable jobs (any number of workers at once, after the counter is reset).
    static void runVisibilityJob(VNSceneBuildJob& job);
    static void runWorldMatrixJob(VNSceneBuildJob& job);
    static void runDepthJob(VNSceneBuildJob& job, VNSceneDepthRange& range);

    // Stores the frame value; with a camera, NaN eye and target coordinates become 0, an eye
    // straight above the target moves 1 along z (matrices recomputed at once), and the
    // character-light directions follow the camera.
    void update(float frameValue);
    // Appends to render list 0 or 1 (no duplicate check; another list index is ignored).
    void addObject(VNCharacterBase* drawable, std::int32_t list);
    // Removes the first occurrence from list 0, else from list 1.
    void removeObject(VNCharacterBase* drawable);
    // A null manager keeps the previous one.
    void setPostEffectManager(VNPostEffectManager* manager);
    void setShaderParameter(const char* name, std::int32_t type, std::uint32_t count,
                            const void* data) {
        charaLight.setShaderParameter(name, type, count, data);
    }
    void applyCharaLight(bool main, bool rim) { charaLight.applyCharaLight(main, rim); }

    static bool setCharaLightShaders(const std::int32_t* numbers, std::uint32_t count) {
        return VNCharaLight::setShaderNumbers(numbers, count);
    }

    // ---- Fields ------------------------------------------------------------------------------
    mgfx::CScene* scene = nullptr;
    mgfx::CSceneContext* sceneContext = nullptr;
    std::uint32_t* workBuffer = nullptr;
    std::uint32_t workBufferUsed = 0;
    std::uint32_t workBufferCapacity = 0;
    mgfx::ISceneCoordinator* coordinators[kSlots] = {};
    std::int32_t recordCapacity = 0;
    std::int32_t shadowCasterCapacity = 0;
    float shadowCasterDistance = -1.0f;
    std::vector<VNCharacterBase*> renderLists[2];
    VNLightRegistry lightRegistry;
    VNLightList lightList;
    mgfx::CCamera* camera = nullptr;
    VNFieldStage* fieldStage = nullptr;
    VNPostEffectManager* postEffectManager = nullptr;
    VNEffectManager* effectManager = nullptr;
    float frameValue = 0.0f;
    bool cullingEnabled = true;
    VNCharaLight charaLight;
    VNResourceHandle* dummyLightMap = nullptr;
    Vector4 sceneColor{1.0f, 1.0f, 1.0f, 1.0f};
    Vector4 stageColor{1.0f, 1.0f, 1.0f, 1.0f};
    float shadowBoundsScale = 1.0f;
    VNSceneBuildJob buildJob;
    SpinLock recordLock{10, 0};
    SpinLock boundsLock{10, 0};
    std::bitset<kKinds> passMask;
    std::bitset<kKinds> lightMapPassMask;
    IVNSceneManagerListener* listener = nullptr;
    // The workers of the per-drawable jobs (the calling thread by default).
    VNSceneWorkers workers;

    // The shadow caster job over list 0 (any number of workers at once; see collectShadowCasters).
    void runCasterJob();

private:
    struct SceneWorkFrame {
        std::uint32_t* start = nullptr;
        std::uint32_t used = 0;
    };
    // Opens a frame of three header words in the work buffer; false without room.
    bool openWorkFrame(SceneWorkFrame& frame);
    // Gives the frame's words back (position and count as before the open).
    void releaseWorkFrame(const SceneWorkFrame& frame);
    static void fillModelRecord(mgfx::S_SG_MODEL_RECORD& record, mgfx::CModelObject& model,
                                std::int16_t mode, float depthKey, std::int16_t shaderNumber);

    // Resets the job's counter and runs the job on the workers; the depth job's per-worker
    // ranges widen the job's range.
    void runJobOnWorkers(std::uint32_t which);
    void insertDrawables(std::uint32_t listIndex, float minDepth);
    mgfx::S_SG_MODEL_RECORD* takeModelRecord();

    std::uint32_t m_buildFrameUsed = 0;  // workBufferUsed when this frame's build opened
    // Scratch of the build kept between frames: both render lists, the workers' depth ranges.
    std::vector<VNCharacterBase*> m_buildList;
    std::vector<VNSceneDepthRange> m_depthRanges;

    template <class Coordinator>
    void makeCoordinator(std::uint32_t slot, std::uint32_t capacity);

    // Where each coordinator's object came from (null: the C runtime).
    mgfx::IMemoryAllocator* m_coordinatorHeaps[kSlots] = {};
    // The caster job's mapper and shadow coordinator while it runs.
    mgfx::CShadowMapper* m_casterMapper = nullptr;
    mgfx::ISceneCoordinator* m_casterCoordinator = nullptr;
    // The engine shadow mapper as the scene's pass and listener.
    mgfx::CShadowMapperPass m_shadowPass;
    mgfx::CShadowMapperListener m_shadowListener;
};

}  // namespace vantor
