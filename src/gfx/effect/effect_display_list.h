// The effect display list: collects the particle draws of one draw group for one frame, sorts
// them far to near by a logarithmic depth key in buckets, and at its end builds the frame's
// vertices and draw commands through the effect batcher. It keeps several frames (two in the
// engine) so that building one and drawing another can overlap; frame states and yielding spin
// waits keep the two sides apart.
//
// One allocation (tag 9) holds the list, its frames, draw items, per-frame command arrays,
// texture and mesh-part tables, the bucket heads and the per-frame vertex areas. Registration
// and the open count are guarded by the list's lock, so several threads may register at once
// (draws that arrive while the list is closed are dropped); begin, end and draw run on one
// thread, and draw may run on another than the build as long as the frame states order them.
#pragma once

#include <atomic>
#include <cstdint>

#include "gfx/effect/effect_camera.h"
#include "gfx/effect/effect_engine.h"
#include "gfx/effect/particle/effect_batcher.h"
#include "gfx/shader/shader_state_manager.h"
#include "platform/win32/win32.h"
#include "system/mgfx/resource.h"

namespace mgfx {

class CDX9GraphicsDevice;
class CDX9VertexStream;
class CEffectObject;
class IEffectShader;
class CSceneContext;
class IMemoryAllocator;

// L(x): for x = m 2^e with 0.5 <= m < 1, 2m + e - 2 (exact at powers of two); -128 for x <= 0.
float effectLog2(float x);

class CDX9EffectDisplayList : public CResource {
public:
    enum : std::uint32_t { FRAME_FREE = 0, FRAME_BUILDING = 1, FRAME_BUILT = 2, FRAME_DRAWING = 3 };

    // Forwards to registerDraw with the list's current texture resource as the item's value and
    // the registration's extra as its mesh part.
    class CEffectRegister : public IEffectEngine {
    public:
        explicit CEffectRegister(CDX9EffectDisplayList* list) : m_list(list) {}
        void registerDraw(std::uint8_t* drawRecord, float depth, std::uintptr_t extra) override;

    private:
        CDX9EffectDisplayList* m_list;
    };

    struct S_FRAME {
        CDX9VertexStream* vertexBuffer = nullptr;  // one reference per frame
        std::uint8_t* vertexArea = nullptr;
        S_EFFECT_COMMAND* commands = nullptr;  // maxItems commands
        void** textures = nullptr;             // maxItems texture sets: word 2 of a command
        // maxItems mesh parts: a mesh instance's word 3 (1-based); meshPartCount in use, cleared
        // by every begin and build.
        const S_EFFECT_MESH_PART** meshParts = nullptr;
        std::uint32_t meshPartCount = 0;
        std::atomic<std::uint32_t> state{FRAME_FREE};
        std::uint32_t maxItems = 0;
        std::uint32_t vertexCount = 0;
        // Written by the build: every command, the front ones (from index 0), the back ones
        // (layer 6, from the end), the special back ones, and the texture sets in use.
        std::uint32_t commandCount = 0;
        std::uint32_t frontCount = 0;
        std::uint32_t backCount = 0;
        std::uint32_t specialCount = 0;
        std::uint32_t textureCount = 0;
        float light[4] = {};  // the scene's first directional light
        float cameraWorld[16] = {};
        S_CAMERA camera;
        SFogRecord sceneParameters = {};
        std::uint32_t stencilUse = 0;
        std::uint32_t stencilMask = 255;
        S_EFFECT_RENDER_CONTEXT renderContext;
    };

    using S_ITEM = S_EFFECT_DRAW_ITEM;

    void onFinalRelease() override;

    // False on an open list or for openCount 0 (nothing changes). Otherwise waits for the next
    // frame, copies the scene's first light, camera and parameters into it, sets the effect
    // camera, and opens the list with openCount.
    bool begin(std::uint32_t openCount, const S_CAMERA& camera, const SFogRecord* sceneParameters,
               const CSceneContext* sceneContext);
    // The list's texture resource becomes the object's, then every container registers its
    // draws through the register and the effect camera.
    void collect(CEffectObject* object);
    // key = depth scale x L(depth) + 1; dropped outside [0, 1). A full list displaces the first
    // item of the highest bucket for a nearer draw; both refusals are counted. Depths outside
    // (0, 1) and draws while the list is closed are dropped uncounted. meshPart is the sub-mesh
    // the draw's mesh instance shows (null for none).
    void registerDraw(std::uint8_t* drawObject, float depth, void* value,
                      const S_EFFECT_MESH_PART* meshPart = nullptr);
    // Closes one opening; at the last, links the buckets far to near, builds the frame through
    // the batcher and answers its vertex count (0 while still open, and on a closed list). A null
    // batcher builds nothing (the frame is built empty).
    std::uint32_t end(CEffectBatcher* batcher);
    // Copies the built vertices into the vertex stream and submits the frame through the
    // batcher (effect_submit.h) with the shader (null: the fixed-function one), the state words
    // a and b, the matrices (view then projection, 32 floats; null: the frame camera's), the
    // back flag d, the front flag e and the pass f. The registered values must be resources
    // (or null) by then: a texture set that is not a texture context draws with the white
    // texture. False when nothing was submitted.
    bool draw(CEffectBatcher* batcher, IEffectShader* shader, std::uint32_t a, std::uint32_t b,
              const float* matrices, std::uint32_t d, std::uint32_t e, std::uint32_t f);
    // Returns once the current frame is not being built.
    void waitForBuild() const;
    // The frame's camera world matrix from the camera's view (the view inverted as a rigid
    // matrix) and the frame camera record of its render context, as begin makes them.
    static void setFrameCamera(S_FRAME& frame, const S_CAMERA& camera);
    // True once the current frame holds max items draws.
    bool isFull() const { return m_itemCount >= m_maxItems; }
    // The two option bytes every end copies into the render context.
    void setOptionFirstItemKeys(std::uint8_t value) { optionFirstItemKeys = value; }
    void setOptionFrameBlend(std::uint8_t value) { optionFrameBlend = value; }

    IEffectEngine* engine() { return &m_register; }
    CEffectCamera& effectCamera() { return m_effectCamera; }
    const S_FRAME& frame(std::uint32_t i) const { return m_frames[i]; }
    std::uint32_t frameCount() const { return m_frameCount; }
    std::uint32_t currentFrame() const { return m_current.load(std::memory_order_acquire); }
    std::uint32_t maxItems() const { return m_maxItems; }
    std::uint32_t bucketCount() const { return m_bucketCount; }
    std::uint32_t vertexCapacity() const { return m_vertexCapacity; }
    std::uint32_t itemCount() const { return m_itemCount; }
    std::uint32_t refusedCount() const { return m_refusedCount; }
    std::uint32_t highestBucket() const { return m_highestBucket; }
    std::uint32_t openCount() const { return m_openCount; }
    std::uint32_t peakRequests() const { return m_peakRequests; }
    std::uint32_t peakVertices() const { return m_peakVertices; }
    // Frames handed to the draw step so far.
    std::uint32_t drawCount() const { return m_drawCount; }
    float depthScale() const { return m_depthScale; }
    // The items of bucket b, head first (test and tool use).
    const S_ITEM* bucketHead(std::uint32_t b) const { return m_buckets[b]; }
    // The linked list of the last end, far to near.
    const S_ITEM* linkedItems() const { return m_linked; }
    const S_EFFECT_BLEND_TABLE& blendTable() const { return m_blendTable; }

    std::uint32_t stencilUse = 0;
    std::uint32_t stencilMask = 255;
    std::uint8_t optionFirstItemKeys = 1;
    std::uint8_t optionFrameBlend = 0;

private:
    friend CDX9EffectDisplayList* createEffectDisplayList(CDX9GraphicsDevice*, std::uint32_t,
                                                          std::uint32_t, std::uint32_t,
                                                          std::uint32_t, IMemoryAllocator*,
                                                          std::uint32_t);
    CDX9EffectDisplayList();
    ~CDX9EffectDisplayList() override;
    // Chains the buckets, highest first, into one list (far to near).
    S_ITEM* linkBuckets();
    void build(CEffectBatcher* batcher, S_FRAME& frame);

    CEffectRegister m_register;
    IMemoryAllocator* m_allocator = nullptr;
    CDX9GraphicsDevice* m_device = nullptr;
    S_ITEM* m_items = nullptr;
    std::uint32_t m_maxItems = 0;
    std::uint32_t m_peakRequests = 0;
    std::uint32_t m_peakVertices = 0;
    std::uint32_t m_drawCount = 0;
    std::uint32_t m_frameCount = 0;
    std::atomic<std::uint32_t> m_current{0};  // read by draw, which may run on another thread
    S_FRAME* m_frames = nullptr;
    S_EFFECT_BLEND_TABLE m_blendTable{};
    S_ITEM** m_buckets = nullptr;
    std::uint32_t m_bucketCount = 0;
    std::uint32_t m_highestBucket = 0;
    float m_depthScale = 0.0f;
    std::uint32_t m_itemCount = 0;
    std::uint32_t m_refusedCount = 0;
    std::uint32_t m_openCount = 0;
    void* m_textureResource = nullptr;
    CEffectCamera m_effectCamera;
    mutable win32::CRITICAL_SECTION m_lock;
    std::uint32_t m_vertexCapacity = 0;
    S_ITEM* m_linked = nullptr;
};

// Test seam: replaces the draw step, the submission (null restores it). The step sees the frame
// while it is being drawn and its answer is draw's.
using EffectDisplayListDrawStep = bool (*)(CDX9EffectDisplayList& list,
                                           const CDX9EffectDisplayList::S_FRAME& frame);
void setEffectDisplayListDrawStepForTests(EffectDisplayListDrawStep step);

// Null when the device, bucketCount, maxItems, frameCount or allocator is 0, when the sizes do
// not fit (the stream's vertexCapacity x 32 bytes must fit 32 bits), or when the block or the
// vertex stream cannot be made. One reference.
CDX9EffectDisplayList* createEffectDisplayList(CDX9GraphicsDevice* device,
                                               std::uint32_t bucketCount, std::uint32_t maxItems,
                                               std::uint32_t vertexCapacity,
                                               std::uint32_t frameCount,
                                               IMemoryAllocator* allocator, std::uint32_t extra);

}  // namespace mgfx
