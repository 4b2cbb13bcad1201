// The placement file reader: the whole stream is taken first, so that every count can be held
// against the bytes that are really left.
#include "system/files/resource_opl2.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "app/memory/memory_allocator.h"

namespace vantor {
namespace {

constexpr mgfx::S_ALLOCATION_INFO kOpl2ObjectInfo{mgfx::ALLOC_TAG_NEW, 0};
constexpr std::uint32_t kOpl2ReadChunk = 4096;
// The fewest bytes a group (empty name, no instance) and an instance (empty name) take.
constexpr std::size_t kOpl2GroupMinBytes = 4 + 4 * VNResourceOpl2::kGroupWords + 4;
constexpr std::size_t kOpl2InstanceMinBytes =
    4 * VNResourceOpl2::kInstanceWords + 4 + VNResourceOpl2::kInstanceBytes;

// The rest of the stream.
Vector<std::uint8_t> opl2ReadAll(mgfx::IInputStream& stream) {
    Vector<std::uint8_t> bytes;
    std::uint8_t chunk[kOpl2ReadChunk];
    for (;;) {
        const std::uint32_t n = stream.read(chunk, 0, kOpl2ReadChunk);
        if (n == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + std::min(n, kOpl2ReadChunk));
    }
    return bytes;
}

// Reads the file's fields in order; what lies past the end reads as zero bytes.
class Opl2Cursor {
public:
    explicit Opl2Cursor(const Vector<std::uint8_t>& bytes)
        : m_at(bytes.data()), m_left(bytes.size()) {}

    void take(void* out, std::size_t size) {
        const std::size_t n = std::min(size, m_left);
        if (n != 0) std::memcpy(out, m_at, n);
        m_at += n;
        m_left -= n;
    }
    std::uint32_t word() {
        std::uint8_t b[4] = {};
        take(b, sizeof b);
        return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
               std::uint32_t{b[3]} << 24;
    }
    // Whether count records of at least minBytes each fit in what is left.
    bool holds(std::uint32_t count, std::size_t minBytes) const {
        return count <= m_left / minBytes;
    }
    // A name: false (nothing kept) for a length of kNameLimit or more. A name the file cuts
    // short keeps the bytes there are.
    bool name(String& out, std::uint32_t& length) {
        const std::uint32_t n = word();
        if (n >= VNResourceOpl2::kNameLimit) return false;
        char text[VNResourceOpl2::kNameLimit];
        const std::size_t got = std::min<std::size_t>(n, m_left);
        take(text, got);
        out.assign(text, got);
        length = static_cast<std::uint32_t>(got);
        return true;
    }

private:
    const std::uint8_t* m_at;
    std::size_t m_left;
};

bool opl2ReadInstances(Opl2Cursor& in, VNResourceOpl2::Group& group) {
    const std::uint32_t count = in.word();
    if (!in.holds(count, kOpl2InstanceMinBytes)) return false;
    group.instances.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        VNResourceOpl2::Instance& instance = group.instances.emplace_back();
        group.instanceCount = static_cast<std::uint32_t>(group.instances.size());
        for (std::uint32_t& w : instance.words) w = in.word();
        if (!in.name(instance.name, instance.nameLength)) return false;
        in.take(instance.bytes, sizeof instance.bytes);
    }
    return true;
}

// One list; false when a bad count or name length ends the read.
bool opl2ReadList(Opl2Cursor& in, VNResourceOpl2::GroupList& groups, std::uint32_t& groupCount) {
    const std::uint32_t count = in.word();
    if (!in.holds(count, kOpl2GroupMinBytes)) return false;
    groups.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        VNResourceOpl2::Group& group = groups.emplace_back();
        groupCount = static_cast<std::uint32_t>(groups.size());
        if (!in.name(group.name, group.nameLength)) return false;
        for (std::uint32_t& w : group.words) w = in.word();
        if (!opl2ReadInstances(in, group)) return false;
    }
    return true;
}

}  // namespace

VNResourceOpl2* VNResourceOpl2::create(mgfx::IInputStream* stream,
                                       mgfx::IMemoryAllocator* allocator) {
    if (allocator == nullptr) allocator = heapForType(HEAP_MAIN);
    if (allocator == nullptr) return nullptr;
    void* memory = allocator->allocateAligned(sizeof(VNResourceOpl2), alignof(VNResourceOpl2),
                                              &kOpl2ObjectInfo);
    if (memory == nullptr) return nullptr;
    auto* placement = new (memory) VNResourceOpl2(allocator);
    placement->addRef();
    if (stream == nullptr) return placement;
    try {
        const Vector<std::uint8_t> bytes = opl2ReadAll(*stream);
        Opl2Cursor in(bytes);
        if (opl2ReadList(in, placement->m_objectGroups, placement->m_objectGroupCount))
            opl2ReadList(in, placement->m_effectGroups, placement->m_effectGroupCount);
    } catch (const std::bad_alloc&) {
        placement->release();
        return nullptr;
    }
    return placement;
}

void VNResourceOpl2::onFinalRelease() {
    mgfx::IMemoryAllocator* allocator = m_allocator;
    this->~VNResourceOpl2();
    allocator->free(this);
}

}  // namespace vantor
