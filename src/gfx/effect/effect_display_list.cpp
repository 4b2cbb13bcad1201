// The effect display list: frames, registration into depth buckets, the build and the draw.
#include "gfx/effect/effect_display_list.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"
#include "gfx/effect/effect_system.h"
#include "gfx/effect/particle/effect_submit.h"
#include "gfx/model/gfx_math.h"
#include "gfx/scene/scene_context.h"
#include "system/mgfx/allocator.h"

namespace mgfx {
namespace {

constexpr S_ALLOCATION_INFO kDisplayListInfo{9, 0};
constexpr std::size_t kDisplayListVertexBytes = sizeof(S_EFFECT_VERTEX);
constexpr std::uint32_t kDisplayListDynamicStream = 1;
constexpr std::uint32_t kDisplayListWriteLock = 1;  // a plain (writable) lock

EffectDisplayListDrawStep g_displayListDrawStep = nullptr;

// Texture sets converted on the stack; a frame with more takes a block of the list's allocator.
constexpr std::uint32_t kDisplayListInlineSets = 64;

struct S_DISPLAY_LIST_DRAW {
    CEffectBatcher* batcher;
    IEffectShader* shader;
    std::uint32_t a, b;
    const float* matrices;
    std::uint32_t back, front, pass;
};

// The default draw step: the frame's texture sets as texture contexts, then the submission.
bool displayListSubmit(const CDX9EffectDisplayList& list,
                       const CDX9EffectDisplayList::S_FRAME& frame, const S_DISPLAY_LIST_DRAW& draw,
                       IMemoryAllocator* allocator) {
    if (draw.batcher == nullptr || draw.batcher->device == nullptr ||
        frame.vertexBuffer == nullptr) {
        return false;
    }
    const std::uint32_t setCount = std::min(frame.textureCount, frame.maxItems);
    CDX9TexContext* inlineSets[kDisplayListInlineSets];
    CDX9TexContext** sets = inlineSets;
    void* block = nullptr;
    if (setCount > kDisplayListInlineSets) {
        block = allocator->allocateAligned(std::size_t{setCount} * sizeof(CDX9TexContext*),
                                           alignof(CDX9TexContext*), &kDisplayListInfo);
        if (block == nullptr) return false;
        sets = static_cast<CDX9TexContext**>(block);
    }
    for (std::uint32_t i = 0; i < setCount; ++i)
        sets[i] = dynamic_cast<CDX9TexContext*>(static_cast<CResource*>(frame.textures[i]));

    S_EFFECT_SUBMIT_FRAME submitted;
    submitted.vertexStream = frame.vertexBuffer;
    submitted.commands = frame.commands;
    submitted.commandCapacity = frame.maxItems;
    submitted.frontCount = frame.frontCount;
    submitted.backCount = frame.backCount;
    submitted.textureSets = sets;
    submitted.textureSetCount = setCount;
    submitted.meshParts = frame.meshParts;
    submitted.meshPartCount = std::min(frame.meshPartCount, frame.maxItems);
    submitted.camera = &frame.camera;
    submitted.sceneParameters = &frame.sceneParameters;
    submitted.stencilUse = frame.stencilUse;
    submitted.stencilMask = frame.stencilMask;
    const bool drawn =
        submit(*draw.batcher, submitted, draw.shader, draw.a, draw.b, list.blendTable().words,
               draw.matrices, draw.back != 0, draw.front != 0, draw.pass);
    if (block != nullptr) allocator->free(block);
    return drawn;
}

// Yields the time slice while the frame is in one of the two states.
void displayListSpinWhile(const std::atomic<std::uint32_t>& state, std::uint32_t a,
                          std::uint32_t b) {
    for (;;) {
        const std::uint32_t s = state.load(std::memory_order_acquire);
        if (s != a && s != b) return;
        win32::Sleep(0);
    }
}

constexpr std::size_t displayListRound16(std::size_t n) { return (n + 15u) & ~std::size_t{15}; }

// Offsets of the sections of one list's block, each rounded up to 16 bytes; false when a size
// does not fit.
struct S_DISPLAY_LIST_LAYOUT {
    std::size_t frames, items, commands, textures, meshParts, buckets, vertices, total;
};

bool displayListSection(std::size_t& at, std::size_t& offset, std::size_t count, std::size_t each) {
    std::size_t bytes = 0;
    if (__builtin_mul_overflow(count, each, &bytes)) return false;
    if (bytes > SIZE_MAX - 15u) return false;
    offset = at;
    return !__builtin_add_overflow(at, displayListRound16(bytes), &at);
}

bool displayListLayout(std::size_t listBytes, std::uint32_t frames, std::uint32_t maxItems,
                       std::uint32_t bucketCount, std::uint32_t vertexCapacity,
                       S_DISPLAY_LIST_LAYOUT& out) {
    std::size_t at = displayListRound16(listBytes);
    std::size_t perFrame = 0;
    return displayListSection(at, out.frames, frames, sizeof(CDX9EffectDisplayList::S_FRAME)) &&
           displayListSection(at, out.items, maxItems, sizeof(S_EFFECT_DRAW_ITEM)) &&
           !__builtin_mul_overflow(std::size_t{frames}, std::size_t{maxItems}, &perFrame) &&
           displayListSection(at, out.commands, perFrame, sizeof(S_EFFECT_COMMAND)) &&
           displayListSection(at, out.textures, perFrame, sizeof(void*)) &&
           displayListSection(at, out.meshParts, perFrame, sizeof(S_EFFECT_MESH_PART*)) &&
           displayListSection(at, out.buckets, bucketCount, sizeof(S_EFFECT_DRAW_ITEM*)) &&
           !__builtin_mul_overflow(std::size_t{frames}, std::size_t{vertexCapacity}, &perFrame) &&
           displayListSection(at, out.vertices, perFrame, kDisplayListVertexBytes) &&
           (out.total = at, true);
}

}  // namespace

float effectLog2(float x) {
    if (x <= 0.0f) return -128.0f;
    if (!std::isfinite(x)) return x;  // NaN and infinity stay as they are
    int e = 0;
    const float m = std::frexp(x, &e);  // x = m 2^e, 0.5 <= m < 1
    return 2.0f * m + static_cast<float>(e - 2);
}

void setEffectDisplayListDrawStepForTests(EffectDisplayListDrawStep step) {
    g_displayListDrawStep = step;
}

void CDX9EffectDisplayList::CEffectRegister::registerDraw(std::uint8_t* drawRecord, float depth,
                                                          std::uintptr_t extra) {
    m_list->registerDraw(drawRecord, depth, m_list->m_textureResource,
                         reinterpret_cast<const S_EFFECT_MESH_PART*>(extra));
}

// ---- Creation and destruction ----------------------------------------------------------------

CDX9EffectDisplayList::CDX9EffectDisplayList()
    : m_register(this), m_blendTable(makeEffectBlendTable()) {
    win32::InitializeCriticalSection(&m_lock);
}

CDX9EffectDisplayList::~CDX9EffectDisplayList() = default;

CDX9EffectDisplayList* createEffectDisplayList(CDX9GraphicsDevice* device,
                                               std::uint32_t bucketCount, std::uint32_t maxItems,
                                               std::uint32_t vertexCapacity,
                                               std::uint32_t frameCount,
                                               IMemoryAllocator* allocator, std::uint32_t) {
    if (device == nullptr || bucketCount == 0 || maxItems == 0 || frameCount == 0 ||
        allocator == nullptr) {
        return nullptr;
    }
    if (vertexCapacity > UINT32_MAX / kDisplayListVertexBytes) return nullptr;
    S_DISPLAY_LIST_LAYOUT layout{};
    if (!displayListLayout(sizeof(CDX9EffectDisplayList), frameCount, maxItems, bucketCount,
                           vertexCapacity, layout)) {
        return nullptr;
    }
    void* memory = allocator->allocateAligned(layout.total, 16, &kDisplayListInfo);
    if (memory == nullptr) return nullptr;
    auto* block = static_cast<std::uint8_t*>(memory);

    auto* list = new (memory) CDX9EffectDisplayList();
    list->m_allocator = allocator;
    list->m_device = device;
    list->m_items = reinterpret_cast<CDX9EffectDisplayList::S_ITEM*>(block + layout.items);
    list->m_maxItems = maxItems;
    list->m_vertexCapacity = vertexCapacity;
    list->m_frameCount = frameCount;
    list->m_frames = reinterpret_cast<CDX9EffectDisplayList::S_FRAME*>(block + layout.frames);
    list->m_buckets = reinterpret_cast<CDX9EffectDisplayList::S_ITEM**>(block + layout.buckets);
    list->m_bucketCount = bucketCount;
    std::memset(static_cast<void*>(list->m_buckets), 0,
                sizeof(CDX9EffectDisplayList::S_ITEM*) * bucketCount);
    const std::size_t areaBytes = std::size_t{vertexCapacity} * kDisplayListVertexBytes;
    for (std::uint32_t i = 0; i < frameCount; ++i) {
        auto* frame = new (&list->m_frames[i]) CDX9EffectDisplayList::S_FRAME();
        frame->vertexArea = block + layout.vertices + areaBytes * i;
        frame->commands = reinterpret_cast<S_EFFECT_COMMAND*>(block + layout.commands) +
                          std::size_t{maxItems} * i;
        frame->textures =
            reinterpret_cast<void**>(block + layout.textures) + std::size_t{maxItems} * i;
        frame->meshParts = reinterpret_cast<const S_EFFECT_MESH_PART**>(block + layout.meshParts) +
                           std::size_t{maxItems} * i;
        frame->maxItems = maxItems;
    }
    list->addRef();

    CDX9VertexStream* stream = device->createVertexStream(
        nullptr, static_cast<std::uint32_t>(areaBytes), kDisplayListDynamicStream);
    if (stream == nullptr) {
        list->release();
        return nullptr;
    }
    for (std::uint32_t i = 0; i < frameCount; ++i) {
        stream->addRef();
        list->m_frames[i].vertexBuffer = stream;
    }
    stream->release();  // the frames hold it now
    return list;
}

void CDX9EffectDisplayList::onFinalRelease() {
    for (std::uint32_t i = 0; i < m_frameCount; ++i) {
        S_FRAME& frame = m_frames[i];
        displayListSpinWhile(frame.state, FRAME_BUILDING, FRAME_BUILDING);
        if (frame.vertexBuffer != nullptr &&
            m_device->getCachedVertexStream(0) == frame.vertexBuffer)
            m_device->setVertexStream(0, nullptr, 0, 0);
        frame.vertexArea = nullptr;
        safeRelease(frame.vertexBuffer);
    }
    for (std::uint32_t i = 0; i < m_frameCount; ++i) m_frames[i].~S_FRAME();
    win32::DeleteCriticalSection(&m_lock);
    IMemoryAllocator* allocator = m_allocator;
    this->~CDX9EffectDisplayList();
    allocator->free(this);
}

// ---- Begin, registration, end ----------------------------------------------------------------

bool CDX9EffectDisplayList::begin(std::uint32_t openCount, const S_CAMERA& camera,
                                  const SFogRecord* sceneParameters,
                                  const CSceneContext* sceneContext) {
    if (openCount == 0) return false;
    win32::EnterCriticalSection(&m_lock);
    const bool open = m_openCount != 0;
    win32::LeaveCriticalSection(&m_lock);
    if (open) return false;

    std::uint32_t current = m_current.load(std::memory_order_relaxed);
    displayListSpinWhile(m_frames[current].state, FRAME_BUILDING, FRAME_BUILDING);
    current = (current + 1) % m_frameCount;
    m_current.store(current, std::memory_order_release);
    S_FRAME& frame = m_frames[current];
    displayListSpinWhile(frame.state, FRAME_BUILDING, FRAME_DRAWING);

    frame.state.store(FRAME_BUILDING, std::memory_order_release);
    frame.maxItems = m_maxItems;
    frame.vertexCount = 0;
    frame.commandCount = 0;
    frame.frontCount = 0;
    frame.backCount = 0;
    frame.specialCount = 0;
    frame.textureCount = 0;
    frame.meshPartCount = 0;

    if (sceneContext != nullptr && sceneContext->count(0) >= 1 &&
        sceneContext->records(0) != nullptr) {
        std::memcpy(frame.light, sceneContext->records(0), sizeof frame.light);
    } else {
        std::memset(frame.light, 0, sizeof frame.light);
    }
    frame.camera = camera;
    if (sceneParameters != nullptr)
        frame.sceneParameters = *sceneParameters;
    else
        frame.sceneParameters.type = 0;
    frame.stencilUse = stencilUse;
    frame.stencilMask = stencilMask;
    setFrameCamera(frame, camera);

    m_effectCamera.setupFromCamera(camera);
    m_textureResource = nullptr;
    m_linked = nullptr;

    // What registration reads changes under the lock, so that a late draw from another thread
    // sees either the closed list or the opened one.
    win32::EnterCriticalSection(&m_lock);
    m_depthScale = 1.0f / effectLog2(camera.farDistance / camera.nearDistance);
    m_highestBucket = 0;
    m_itemCount = 0;
    m_refusedCount = 0;
    std::memset(static_cast<void*>(m_buckets), 0, sizeof(S_ITEM*) * m_bucketCount);
    m_openCount = openCount;
    win32::LeaveCriticalSection(&m_lock);
    return true;
}

void CDX9EffectDisplayList::setFrameCamera(S_FRAME& frame, const S_CAMERA& camera) {
    // The view is rigid: its inverse is the camera's world matrix (rows right, up, back, eye).
    static constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(frame.cameraWorld, kIdentity, sizeof kIdentity);
    invertOrthogonalAffine(frame.cameraWorld, camera.view);
    Vector4 viewDir{camera.target[0] - camera.eye[0], camera.target[1] - camera.eye[1],
                    camera.target[2] - camera.eye[2], 0.0f};
    const float length =
        std::sqrt(viewDir.x * viewDir.x + viewDir.y * viewDir.y + viewDir.z * viewDir.z);
    if (length > 0.0f && std::isfinite(length)) {
        viewDir.x /= length;
        viewDir.y /= length;
        viewDir.z /= length;
    } else {  // no target apart from the eye: the view's own forward axis
        viewDir = {-frame.cameraWorld[8], -frame.cameraWorld[9], -frame.cameraWorld[10], 0.0f};
    }
    setRenderContextCamera(frame.renderContext, frame.cameraWorld, viewDir);
}

void CDX9EffectDisplayList::collect(CEffectObject* object) {
    if (object == nullptr) return;
    m_textureResource = object->textureResource();
    for (std::uint32_t i = 0; i < object->getContainerCount(); ++i)
        object->getContainer(i)->registerDraws(engine(), &m_effectCamera);
}

void CDX9EffectDisplayList::registerDraw(std::uint8_t* drawObject, float depth, void* value,
                                         const S_EFFECT_MESH_PART* meshPart) {
    if (!(depth > 0.0f && depth < 1.0f)) return;
    win32::EnterCriticalSection(&m_lock);
    const float key = m_openCount != 0 ? m_depthScale * effectLog2(depth) + 1.0f : -1.0f;
    if (!(key >= 0.0f && key < 1.0f)) {  // closed, too near or too far
        win32::LeaveCriticalSection(&m_lock);
        return;
    }
    auto bucket = static_cast<std::uint32_t>(static_cast<double>(key) * m_bucketCount);
    if (bucket >= m_bucketCount) bucket = m_bucketCount - 1;
    S_ITEM* item = nullptr;
    if (m_itemCount < m_maxItems) {
        item = &m_items[m_itemCount++];
        if (bucket > m_highestBucket) m_highestBucket = bucket;
    } else {
        ++m_refusedCount;
        if (bucket >= m_highestBucket) {
            win32::LeaveCriticalSection(&m_lock);
            return;
        }
        // The farthest draw makes room for the nearer one.
        item = m_buckets[m_highestBucket];
        m_buckets[m_highestBucket] = item->next;
        if (m_buckets[m_highestBucket] == nullptr) {
            std::uint32_t b = m_highestBucket - 1;
            while (b > bucket && m_buckets[b] == nullptr) --b;
            m_highestBucket = b;
        }
    }
    item->record = drawObject;
    item->value = value;
    item->meshPart = meshPart;
    item->key = key;
    item->next = m_buckets[bucket];
    m_buckets[bucket] = item;
    win32::LeaveCriticalSection(&m_lock);
}

CDX9EffectDisplayList::S_ITEM* CDX9EffectDisplayList::linkBuckets() {
    S_ITEM* head = nullptr;
    S_ITEM* tail = nullptr;
    for (std::uint32_t b = m_highestBucket + 1; b-- > 0;) {
        S_ITEM* first = m_buckets[b];
        if (first == nullptr) continue;
        if (tail != nullptr)
            tail->next = first;
        else
            head = first;
        tail = first;
        while (tail->next != nullptr) tail = tail->next;
    }
    return head;
}

std::uint32_t CDX9EffectDisplayList::end(CEffectBatcher* batcher) {
    win32::EnterCriticalSection(&m_lock);
    if (m_openCount == 0 || --m_openCount != 0) {
        win32::LeaveCriticalSection(&m_lock);
        return 0;
    }
    win32::LeaveCriticalSection(&m_lock);

    // Closed: no registration touches the buckets any more.
    m_linked = linkBuckets();
    const std::uint32_t requests = m_itemCount + m_refusedCount;
    if (requests > m_peakRequests) m_peakRequests = requests;
    S_FRAME& frame = m_frames[m_current.load(std::memory_order_relaxed)];
    if (batcher != nullptr) {
        batcher->firstItemKeys = optionFirstItemKeys;
        batcher->frameBlend = optionFrameBlend;
        build(batcher, frame);
    }
    if (frame.vertexCount > m_peakVertices) m_peakVertices = frame.vertexCount;
    const std::uint32_t vertices = frame.vertexCount;
    frame.state.store(FRAME_BUILT, std::memory_order_release);
    return vertices;
}

// Each run of consecutive items with one texture set is one batch, written behind the batches
// before it: its vertices after theirs, its front commands after theirs from the array's start
// and its back commands before theirs from the array's end. All batches share the frame's
// mesh-part table.
void CDX9EffectDisplayList::build(CEffectBatcher* batcher, S_FRAME& frame) {
    std::uint32_t vertices = 0;
    frame.meshPartCount = 0;
    S_ITEM* item = m_linked;
    while (item != nullptr) {
        S_ITEM* last = item;
        while (last->next != nullptr && last->next->value == item->value) last = last->next;
        S_ITEM* const following = last->next;

        const std::uint32_t front = frame.frontCount;
        const std::uint32_t back = frame.backCount;
        const std::uint32_t room = frame.maxItems - front - back;
        if (room == 0 || frame.textureCount >= frame.maxItems) break;
        const std::uint32_t t = frame.textureCount++;
        frame.textures[t] = item->value;

        S_EFFECT_BATCH_TARGET target;
        target.writePosition = frame.vertexArea + std::size_t{vertices} * kDisplayListVertexBytes;
        target.vertexBytes =
            static_cast<std::uint32_t>((m_vertexCapacity - vertices) * kDisplayListVertexBytes);
        target.baseVertex = vertices;
        target.commands = frame.commands + front;
        target.commandCapacity = room;
        target.renderContext = &frame.renderContext;
        target.meshParts = frame.meshParts;
        target.meshPartCapacity = frame.maxItems;
        target.meshPartCount = frame.meshPartCount;

        last->next = nullptr;
        batcher->buildBatch(item, target, room);
        last->next = following;
        frame.meshPartCount = std::min(target.meshPartCount, frame.maxItems);

        // Whatever the batcher reports, the counts stay inside the room it was given.
        const std::uint32_t newFront = std::min(target.frontCount, room);
        const std::uint32_t newBack = std::min(target.backCount, room - newFront);
        frame.frontCount += newFront;
        frame.backCount += newBack;
        frame.commandCount += newFront + newBack;
        frame.specialCount += std::min(target.specialCount, newBack);
        for (std::uint32_t i = 0; i < newFront; ++i)
            setCommandTextureSet(frame.commands[front + i], t);
        S_EFFECT_COMMAND* const backEnd = frame.commands + (frame.maxItems - back);
        for (std::uint32_t i = 1; i <= newBack; ++i) setCommandTextureSet(*(backEnd - i), t);
        vertices += std::min(batcher->used, m_vertexCapacity - vertices);

        item = following;
    }
    frame.vertexCount = vertices;
}

// ---- Draw --------------------------------------------------------------------------------------

bool CDX9EffectDisplayList::draw(CEffectBatcher* batcher, IEffectShader* shader, std::uint32_t a,
                                 std::uint32_t b, const float* matrices, std::uint32_t d,
                                 std::uint32_t e, std::uint32_t f) {
    S_FRAME& frame = m_frames[m_current.load(std::memory_order_acquire)];
    displayListSpinWhile(frame.state, FRAME_BUILDING, FRAME_BUILDING);
    if (CDX9VertexStream* stream = frame.vertexBuffer) {
        if (void* data = stream->lock(kDisplayListWriteLock)) {
            std::size_t bytes = std::size_t{frame.vertexCount} * kDisplayListVertexBytes;
            bytes = std::min<std::size_t>(bytes, stream->m_size);
            bytes = std::min(bytes, std::size_t{m_vertexCapacity} * kDisplayListVertexBytes);
            std::memcpy(data, frame.vertexArea, bytes);
            stream->unlock();
        }
    }
    frame.state.store(FRAME_DRAWING, std::memory_order_release);
    ++m_drawCount;
    const bool drawn =
        g_displayListDrawStep != nullptr
            ? g_displayListDrawStep(*this, frame)
            : displayListSubmit(*this, frame, {batcher, shader, a, b, matrices, d, e, f},
                                m_allocator);
    frame.state.store(FRAME_FREE, std::memory_order_release);
    return drawn;
}

void CDX9EffectDisplayList::waitForBuild() const {
    displayListSpinWhile(m_frames[m_current.load(std::memory_order_acquire)].state, FRAME_BUILDING,
                         FRAME_BUILDING);
}

}  // namespace mgfx
