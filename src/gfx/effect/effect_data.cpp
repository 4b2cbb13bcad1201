// Effect data files and the resource-service loaders of effect data and effect meshes.
#include "gfx/effect/effect_data.h"

#include <cstring>
#include <new>

#include "gfx/device/graphics_device.h"
#include "gfx/effect/effect_container.h"
#include "gfx/effect/particle/effect.h"
#include "system/files/resource_objects.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/streams.h"
#include "system/mgfx/system.h"

namespace mgfx {
namespace {

constexpr S_ALLOCATION_INFO kEffectDataInfo{9, 0};
// Object and image share one block whose size is a 32-bit count.
constexpr std::size_t kEffectBlockLimit = 0xFFFFFF00u;

// The result is still null when the caller passed none and no graphics system exists, so
// loadEffectData tests it again.
IMemoryAllocator* effectAllocatorOr(IMemoryAllocator* allocator) {
    if (allocator != nullptr) return allocator;
    CDX9System* system = getSystem();
    return system != nullptr ? system->getAllocator() : nullptr;
}

// Copies bytes instead of casting the pointer, because kind block sizes need not be multiples of 4
// and a later word can sit at an odd address.
std::uint32_t wordAt(const std::uint8_t* p) {
    std::uint32_t v = 0;
    std::memcpy(&v, p, 4);
    return v;
}

// Every container and effect record within the image: the table backed by the count, each
// offset behind the table, each record's head, effects' heads and kind blocks (size >= 4)
// inside the total size.
bool effectImageFits(const std::uint8_t* image, std::uint32_t total) {
    const std::uint64_t count = wordAt(image + 16);
    // Worked in 64 bits so a huge count cannot wrap: 0x40000000 containers give a 4 GiB table,
    // which 32 bits would turn into 0 and let pass.
    const std::uint64_t tableEnd = kEffectDataHeaderBytes + 4 * count;
    if (tableEnd > total) return false;
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t at = wordAt(image + kEffectDataHeaderBytes + 4 * i);
        // Offsets need not ascend or be distinct; each one is checked on its own.
        if (at < tableEnd || at + CEffectContainer::kRecordHeadBytes > total) return false;
        // The effect count is the last word of the record head.
        const std::uint32_t effects = wordAt(image + at + CEffectContainer::kRecordHeadBytes - 4);
        at += CEffectContainer::kRecordHeadBytes;
        for (std::uint32_t e = 0; e < effects; ++e) {
            // The extra 4 bytes cover the block's size word, which is read next.
            if (at + kEffectRecordHeadBytes + 4 > total) return false;
            const std::uint32_t block = wordAt(image + at + kEffectRecordHeadBytes);
            // The size counts its own word, hence the minimum of 4. Every pass therefore moves
            // forward, and an inflated effect count ends at the total size.
            if (block < 4 || at + kEffectRecordHeadBytes + block > total) return false;
            at += kEffectRecordHeadBytes + block;
        }
    }
    return true;
}

CResource* loadEffectDataResource(IInputStream* stream, IMemoryAllocator* allocator) {
    return loadEffectData(stream, allocator);
}

CResource* loadEffectMeshResource(void* device, IInputStream* stream, IMemoryAllocator* allocator) {
    auto* graphics = static_cast<CDX9GraphicsDevice*>(device);
    if (graphics == nullptr) graphics = CDX9GraphicsDevice::instance();
    return loadEffectMeshContainer(graphics, stream, allocator, nullptr);
}

constexpr vantor::VNEffectLoader kEffectLoader{&loadEffectDataResource, &loadEffectMeshResource};

}  // namespace

void CEffectData::onFinalRelease() {
    // The allocator is copied out first because the member is gone once the destructor has run.
    // Freeing this releases the image too, as both share the block.
    IMemoryAllocator* owner = m_allocator;
    this->~CEffectData();
    owner->free(this);
}

std::uint32_t CEffectData::getContainerCount() const {
    return m_image != nullptr ? wordAt(m_image + 16) : 0;
}

const std::uint8_t* CEffectData::getContainerRecord(std::uint32_t i) const {
    // Also covers a missing image, whose count is 0.
    if (i >= getContainerCount()) return nullptr;
    return m_image + wordAt(m_image + kEffectDataHeaderBytes + 4 * i);
}

std::uint32_t CEffectData::getObjectFlags() const {
    if (m_image == nullptr) return 0;
    std::uint16_t flags = 0;
    std::memcpy(&flags, m_image + 14, 2);
    return flags & 0xFu;
}

std::uint32_t CEffectData::getTotalSize() const {
    return m_image != nullptr ? wordAt(m_image + 8) : 0;
}

bool isEffectDataHeader(const std::uint8_t* header) {
    return header != nullptr && wordAt(header) == kEffectDataTag &&
           wordAt(header + 4) == kEffectDataVersion;
}

CEffectData* loadEffectData(IInputStream* stream, IMemoryAllocator* allocator) {
    if (stream == nullptr) return nullptr;
    allocator = effectAllocatorOr(allocator);
    if (allocator == nullptr) return nullptr;
    std::uint8_t header[kEffectDataHeaderBytes];
    if (!readEffectStream(*stream, header, sizeof header)) return nullptr;
    const std::uint32_t total = wordAt(header + 8);
    // The lower bound keeps the body length below from wrapping under zero; the upper one leaves
    // 255 bytes of 32-bit range for the object in front of the image.
    if (!isEffectDataHeader(header) || total < kEffectDataHeaderBytes ||
        total > kEffectBlockLimit) {
        return nullptr;
    }
    // Rounds the object size up to 16 so the image is aligned like the block: 24 bytes would
    // become (24 + 15) & ~15 = 32.
    constexpr std::size_t head = (sizeof(CEffectData) + 15) & ~std::size_t{15};
    auto* block = static_cast<std::uint8_t*>(
        allocator->allocateAlignedZeroed(head + total, 16, &kEffectDataInfo));
    if (block == nullptr) return nullptr;
    std::uint8_t* image = block + head;
    // The stream is already past the header, so it is put back in front of the body; all offsets
    // count from there.
    std::memcpy(image, header, sizeof header);
    // The check runs only on a completely read image. No object exists yet, so failure just frees
    // the raw block.
    if (!readEffectStream(*stream, image + sizeof header, total - kEffectDataHeaderBytes) ||
        !effectImageFits(image, total)) {
        allocator->free(block);
        return nullptr;
    }
    auto* data = new (block) CEffectData(allocator, image);
    data->addRef();
    return data;
}

void registerEffectLoader() { vantor::setEffectLoader(&kEffectLoader); }

void unregisterEffectLoader() {
    // Clears the slot only while it still holds this table, so a loader set later by other code
    // stays registered.
    if (vantor::getEffectLoader() == &kEffectLoader) vantor::setEffectLoader(nullptr);
}

}  // namespace mgfx
