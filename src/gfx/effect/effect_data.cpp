// Effect data and mesh containers read as opaque blocks, and their resource-service loaders.
#include "gfx/effect/effect_data.h"

#include <cstring>
#include <new>
#include <vector>

#include "gfx/device/graphics_device.h"
#include "system/files/resource_objects.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/streams.h"
#include "system/mgfx/system.h"

namespace mgfx {
namespace {

constexpr S_ALLOCATION_INFO kEffectFileInfo{ALLOC_TAG_NEW, 0};
constexpr std::uint32_t kEffectReadChunk = 4096;
// Object and bytes share one block whose size is a 32-bit count.
constexpr std::size_t kEffectBlockLimit = 0xFFFFFF00u;

// Everything left in the stream; false when it holds more than a block can. Some streams read
// a chunk whole or not at all: the tail shorter than a chunk is then read byte by byte.
bool readWholeStream(IInputStream& stream, std::vector<std::uint8_t>& out) {
    for (;;) {
        const std::size_t at = out.size();
        if (at > kEffectBlockLimit - kEffectReadChunk) return false;
        out.resize(at + kEffectReadChunk);
        const std::uint32_t got =
            stream.read(out.data(), static_cast<std::uint32_t>(at), kEffectReadChunk);
        out.resize(at + (got < kEffectReadChunk ? got : kEffectReadChunk));
        if (got == 0) break;
    }
    std::uint8_t byte = 0;
    while (stream.readByte(byte) == 1) {
        if (out.size() >= kEffectBlockLimit) return false;
        out.push_back(byte);
    }
    return true;
}

IMemoryAllocator* effectAllocatorOr(IMemoryAllocator* allocator) {
    if (allocator != nullptr) return allocator;
    CDX9System* system = getSystem();
    return system != nullptr ? system->getAllocator() : nullptr;
}

// An object of type T followed by the stream's bytes in one block, one reference; null when the
// stream is empty or too long, or the block cannot be had.
template <class T, class Make>
T* loadOpaque(IInputStream* stream, IMemoryAllocator* allocator, Make make) {
    if (stream == nullptr) return nullptr;
    allocator = effectAllocatorOr(allocator);
    if (allocator == nullptr) return nullptr;
    std::vector<std::uint8_t> bytes;
    if (!readWholeStream(*stream, bytes) || bytes.empty()) return nullptr;
    constexpr std::size_t head = (sizeof(T) + 15) & ~std::size_t{15};
    auto* block = static_cast<std::uint8_t*>(
        allocator->allocateAligned(head + bytes.size(), 16, &kEffectFileInfo));
    if (block == nullptr) return nullptr;
    std::memcpy(block + head, bytes.data(), bytes.size());
    T* object = make(block, allocator, block + head, static_cast<std::uint32_t>(bytes.size()));
    object->addRef();
    return object;
}

CResource* loadEffectDataResource(IInputStream* stream, IMemoryAllocator* allocator) {
    return loadEffectData(stream, allocator);
}

CResource* loadEffectMeshResource(void* device, IInputStream* stream, IMemoryAllocator* allocator) {
    auto* graphics = static_cast<CDX9GraphicsDevice*>(device);
    if (graphics == nullptr) graphics = CDX9GraphicsDevice::instance();
    return loadEffectMeshContainer(graphics, stream, allocator, 0);
}

constexpr vantor::VNEffectLoader kEffectLoader{&loadEffectDataResource, &loadEffectMeshResource};

}  // namespace

void CEffectData::onFinalRelease() {
    IMemoryAllocator* owner = m_allocator;
    this->~CEffectData();
    owner->free(this);
}

void CEffectMeshContainer::onFinalRelease() {
    IMemoryAllocator* owner = m_allocator;
    this->~CEffectMeshContainer();
    owner->free(this);
}

CEffectData* loadEffectData(IInputStream* stream, IMemoryAllocator* allocator) {
    return loadOpaque<CEffectData>(
        stream, allocator,
        [](void* block, IMemoryAllocator* owner, const std::uint8_t* bytes, std::uint32_t size) {
            return new (block) CEffectData(owner, bytes, size);
        });
}

CEffectMeshContainer* loadEffectMeshContainer(CDX9GraphicsDevice*, IInputStream* stream,
                                              IMemoryAllocator* allocator, std::uint32_t) {
    return loadOpaque<CEffectMeshContainer>(
        stream, allocator,
        [](void* block, IMemoryAllocator* owner, const std::uint8_t* bytes, std::uint32_t size) {
            return new (block) CEffectMeshContainer(owner, bytes, size);
        });
}

void registerEffectLoader() { vantor::setEffectLoader(&kEffectLoader); }

}  // namespace mgfx
