// The resource objects only archives contain (object-id table, raw data) and the model-archive
// parameter block.
#include "system/files/resource_objects.h"

#include <atomic>
#include <new>

#include "app/memory/memory_allocator.h"

namespace vantor {
namespace {

constexpr mgfx::S_ALLOCATION_INFO kObjectInfo{mgfx::ALLOC_TAG_NEW, 0};
constexpr mgfx::S_ALLOCATION_INFO kResourceDataInfo{mgfx::ALLOC_TAG_OBJECT, 0};
constexpr std::uint8_t kOidEndMark = 255;

// Blocks filled by VNModelArchiveParams::set take a copy of this byte, so a later change reaches
// new blocks and leaves filled ones as they were.
std::atomic<std::uint8_t> g_modelTextureByte{0};

// heapForType's answer is passed on as it is, null included, so both create functions test the
// result before allocating.
mgfx::IMemoryAllocator* orMainHeap(mgfx::IMemoryAllocator* allocator) {
    return allocator != nullptr ? allocator : heapForType(HEAP_MAIN);
}

}  // namespace

std::uint8_t getModelTextureByte() { return g_modelTextureByte.load(); }
void setModelTextureByte(std::uint8_t value) { g_modelTextureByte.store(value); }

void VNModelArchiveParams::setDefaults() { set(0, 0x1234); }

void VNModelArchiveParams::set(std::int32_t selector, std::uint32_t carried) {
    *this = VNModelArchiveParams{};
    deviceFlag = currentDeviceFlag();
    allocator = heapForType(HEAP_MAIN);
    textureA = getModelTextureByte();
    textureB = 12;
    // A selector of -3 becomes 0, while 2 stays 2.
    heapSelector = selector < 0 ? 0 : selector;
    word = carried;
}

// ---- object-id table

VNResourceOid* VNResourceOid::create(mgfx::IInputStream* stream,
                                     mgfx::IMemoryAllocator* allocator) {
    allocator = orMainHeap(allocator);
    if (allocator == nullptr) return nullptr;
    void* memory =
        allocator->allocateAligned(sizeof(VNResourceOid), alignof(VNResourceOid), &kObjectInfo);
    if (memory == nullptr) return nullptr;
    auto* table = new (memory) VNResourceOid(allocator);
    table->addRef();
    if (stream == nullptr) return table;
    std::int32_t next = 0;
    char name[255];
    try {
        for (;;) {
            // The bytes 3 "abc" 0 2 "xy" 255 give abc = 0 and xy = 1: the zero length uses up no
            // index, and 255 stops the loop before it is taken for a length.
            std::uint8_t length = 0;
            if (stream->readByte(length) != 1 || length == kOidEndMark) break;
            if (length == 0) continue;
            // A name cut short ends the table without being stored, and the names before it are
            // kept. The length is at most 254 here, so it fits the buffer.
            if (stream->read(name, 0, length) != length) break;
            table->m_names[String(name, length)] = next++;
        }
    } catch (const std::bad_alloc&) {
        // Drops the one reference taken above, so a half-filled table is not handed out.
        table->release();
        return nullptr;
    }
    return table;
}

std::int32_t& VNResourceOid::indexOf(const std::string& name) {
    return m_names[String(name.data(), name.size())];
}

void VNResourceOid::collectNames(std::vector<std::pair<std::string, std::int32_t>>& list,
                                 const std::string& pattern) const {
    for (const auto& [name, index] : m_names) {
        if (std::string_view(name).find(pattern) != std::string_view::npos)
            list.emplace_back(std::string(name.data(), name.size()), index);
    }
}

void VNResourceOid::onFinalRelease() {
    // The allocator is copied out first because the destructor ends the life of the member that
    // holds it.
    mgfx::IMemoryAllocator* allocator = m_allocator;
    this->~VNResourceOid();
    allocator->free(this);
}

// ---- raw data

VNResourceData* VNResourceData::create(mgfx::IInputStream*, mgfx::IMemoryAllocator* allocator) {
    allocator = orMainHeap(allocator);
    if (allocator == nullptr) return nullptr;
    void* memory =
        allocator->allocateAligned(sizeof(VNResourceData), alignof(VNResourceData), &kObjectInfo);
    if (memory == nullptr) return nullptr;
    auto* object = new (memory) VNResourceData(allocator);
    object->addRef();
    return object;
}

bool VNResourceData::fill(mgfx::IInputStream& stream, std::uint32_t size) {
    mgfx::IMemoryAllocator* heap = heapForType(HEAP_DEFAULT);
    if (heap == nullptr || m_data != nullptr) return false;
    // Size 0 still takes one byte, so m_data becomes non-null and a second fill is refused as for
    // any other block.
    auto* data =
        static_cast<std::uint8_t*>(heap->allocate(size == 0 ? 1 : size, &kResourceDataInfo));
    if (data == nullptr) return false;
    if (stream.read(data, 0, size) != size) {
        heap->free(data);
        return false;
    }
    // The members are set after the full read, so a failed fill leaves the object empty and able
    // to be filled again.
    m_data = data;
    m_size = size;
    return true;
}

void VNResourceData::onFinalRelease() {
    if (m_data != nullptr) {
        // The bytes go back to the default heap they came from, the object itself to m_allocator;
        // the two can differ.
        if (mgfx::IMemoryAllocator* heap = heapForType(HEAP_DEFAULT)) heap->free(m_data);
        m_data = nullptr;
    }
    mgfx::safeRelease(m_held);
    mgfx::IMemoryAllocator* allocator = m_allocator;
    this->~VNResourceData();
    allocator->free(this);
}

}  // namespace vantor
