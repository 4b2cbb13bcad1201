// "OC9V" collision files into object sets, and the world's makers of shared shape data.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#include "gfx/collision/convex/collision_convex.h"
#include "gfx/collision/heightfield/height_field.h"
#include "gfx/collision/mesh/collision_mesh_data.h"
#include "gfx/collision/shape/collision_shape.h"
#include "gfx/collision/world/collision_data_loader.h"
#include "gfx/collision/world/collision_height_grid.h"
#include "gfx/collision/world/collision_object_set.h"
#include "gfx/collision/world/collision_world.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/streams.h"
#include "system/mgfx/system.h"

namespace mgfx {

// Makes object sets; the set's only friend.
class CCollisionObjectSetBuilder {
public:
    // One reference, room for capacity proxies; null (nothing left allocated) when either
    // allocation fails.
    static CCollisionObjectSet* create(IMemoryAllocator* allocator, std::uint32_t capacity) {
        const S_ALLOCATION_INFO info{CCollisionWorld::kWorldTag, 0};
        // The 16-byte alignment matches the request made for the data blocks in this file. Nothing
        // else exists yet, so failing here needs no cleanup.
        void* memory = allocator->allocateAligned(sizeof(CCollisionObjectSet), 16, &info);
        if (memory == nullptr) return nullptr;
        auto* set = new (memory) CCollisionObjectSet();
        set->m_allocator = allocator;
        // The reference is taken before the second allocation, so the failure path below can undo
        // everything with one release instead of freeing the memory by hand.
        set->addRef();
        set->m_proxies = static_cast<CCollisionProxy**>(
            allocator->allocate(sizeof(CCollisionProxy*) * std::size_t{capacity}, &info));
        if (set->m_proxies == nullptr) {
            set->release();
            return nullptr;
        }
        // The capacity is set only once the array exists, so a set without an array never claims
        // room. Slots stay uninitialised until append fills them; only those below m_count may be
        // read.
        set->m_capacity = capacity;
        return set;
    }
    // The set takes over the caller's reference (released when the set is full).
    static bool append(CCollisionObjectSet& set, CCollisionProxy* proxy) {
        // A null proxy counts as failure, which lets callers pass a maker's result straight in
        // without testing it first.
        if (proxy == nullptr) return false;
        if (set.m_count == set.m_capacity) {
            // The reference was already handed over, so it is dropped here; a caller that also
            // released the proxy after a false answer would release it twice.
            proxy->release();
            return false;
        }
        set.m_proxies[set.m_count++] = proxy;
        return true;
    }
    static void setMeshData(CCollisionObjectSet& set, CCollisionMeshData* data) {
        // No reference is added: the one that came with the data moves to the set, and the caller
        // must not release it afterwards. Null is accepted and simply stored.
        set.m_mesh = data;
    }
    static void setPolyhedronData(CCollisionObjectSet& set, CCollisionConvexData* data) {
        set.m_polyhedron = data;
    }
};

namespace {

constexpr std::int8_t kFilesBox = 0;
constexpr std::int8_t kFilesSphere = 1;
constexpr std::int8_t kFilesCylinder = 2;
constexpr std::int8_t kFilesCapsule = 3;
// Indexed by the type byte, so it may be read only after the range test against kFilesBox and
// kFilesCapsule. Each size has to equal the sizeof of the matching shape struct, because entries
// are copied by sizeof while the cursor advances by this table.
constexpr std::uint32_t kFilesEntryBytes[4] = {80, 20, 40, 40};

// Assembles a little-endian word byte by byte, so the address needs no alignment. The bytes 50, 0,
// 0, 0 give 50.
std::uint32_t filesWord(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

// The header's own checks against the bytes that back it: a total length that covers the
// header and the extra header, is at most the cap and at most available.
bool filesHeaderSound(const std::uint8_t* header, std::uint64_t available) {
    if (!isCollisionFileHeader(header)) return false;
    // The byte is read as signed, so 128 to 255 turn negative and are refused below; later code
    // can then widen the raw byte without sign trouble.
    const auto extra = static_cast<std::int8_t>(header[kCollisionFileExtraAt]);
    const std::uint64_t total = filesWord(header + kCollisionFileLengthAt);
    // The sum is made in 64 bits and cannot wrap. With 4 extra bytes the smallest accepted total
    // is 20, which leaves an empty body.
    return extra >= 0 && total >= kCollisionFileHeaderBytes + static_cast<std::uint64_t>(extra) &&
           total <= kCollisionFileMaxBytes && total <= available;
}

bool filesFinite(const float* values, int count) {
    for (int i = 0; i < count; ++i) {
        if (!std::isfinite(values[i])) return false;
    }
    return true;
}

// An axis whose length squared is a normal float, so that it can be made a unit vector.
bool filesHasLength(const Vector4& v) {
    // Squaring overflows or underflows long before the components do: a length of 1e20 gives
    // infinity and 1e-20 gives a value below the smallest normal float, so both are refused.
    const float squared = v.x * v.x + v.y * v.y + v.z * v.z;
    return std::isfinite(squared) && squared >= std::numeric_limits<float>::min();
}

// An entry the shape can be made from: every number finite, no negative size and no axis of
// (nearly) zero length.
template <class Shape>
bool filesEntrySound(const Shape& shape) {
    // The struct is viewed as a plain run of floats, which works only while it holds nothing but
    // floats. An integer member of four bytes would pass this assertion and still be tested as a
    // float.
    static_assert(sizeof(Shape) % sizeof(float) == 0);
    return filesFinite(reinterpret_cast<const float*>(&shape),
                       static_cast<int>(sizeof(Shape) / sizeof(float)));
}

bool filesBoxSound(const SCollisionBox& box) {
    // The finite test covers the whole struct first, then the sizes. Zero extents pass, so a flat
    // box is accepted; the axes are not tested for being perpendicular or of unit length.
    return filesEntrySound(box) && filesHasLength(box.axes[0]) && filesHasLength(box.axes[1]) &&
           filesHasLength(box.axes[2]) && box.halfExtents.x >= 0.0f && box.halfExtents.y >= 0.0f &&
           box.halfExtents.z >= 0.0f;
}

bool filesSphereSound(const SCollisionSphere& sphere) {
    return filesEntrySound(sphere) && sphere.radius >= 0.0f;
}

// Shared by cylinder and capsule. The half size is a separate argument because the two structs
// name that member differently.
template <class Round>
bool filesRoundSound(const Round& shape, float half) {
    return filesEntrySound(shape) && filesHasLength(shape.axis) && half >= 0.0f &&
           shape.radius >= 0.0f;
}

// The primitive list's type bytes and entries all lie inside the file and every entry is sound.
bool filesListSound(const std::uint8_t* file, std::uint64_t cursor, std::uint64_t total,
                    std::uint32_t count) {
    // The type bytes come first, one per entry, and the entries follow packed in the same order.
    // For a cursor of 16 and types 0, 9, 1, the entries start at 19: the box fills 19 to 98, type
    // 9 takes no bytes, the sphere fills 99 to 118, so the total must be at least 119.
    if (cursor + count > total) return false;
    const std::uint8_t* types = file + cursor;
    std::uint64_t at = cursor + count;
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto type = static_cast<std::int8_t>(types[i]);
        // An unknown type is skipped, not refused, and has no entry bytes. loadMeshDataFromMemory
        // must skip in the same way, or its cursor would leave the positions tested here.
        if (type < kFilesBox || type > kFilesCapsule) continue;
        const std::uint32_t bytes = kFilesEntryBytes[type];
        if (at + bytes > total) return false;
        const std::uint8_t* entry = file + at;
        bool sound = false;
        switch (type) {
            case kFilesBox: {
                SCollisionBox box;
                // Copied out instead of cast, since an entry can start at any byte offset, such as
                // 17 after a single type byte.
                std::memcpy(&box, entry, sizeof box);
                sound = filesBoxSound(box);
                break;
            }
            case kFilesSphere: {
                SCollisionSphere sphere;
                std::memcpy(&sphere, entry, sizeof sphere);
                sound = filesSphereSound(sphere);
                break;
            }
            case kFilesCylinder: {
                SCollisionCylinder cylinder;
                std::memcpy(&cylinder, entry, sizeof cylinder);
                sound = filesRoundSound(cylinder, cylinder.halfHeight);
                break;
            }
            // Only the capsule reaches this case, because the range test above has removed every
            // other value.
            default: {
                SCollisionCapsule capsule;
                std::memcpy(&capsule, entry, sizeof capsule);
                sound = filesRoundSound(capsule, capsule.halfLength);
                break;
            }
        }
        if (!sound) return false;
        at += bytes;
    }
    return true;
}

// Expects a type from 0 to 3 and an entry that filesListSound has passed; it repeats no test, and
// any other type would be read as a capsule. The answer goes directly to append, which handles
// null.
CCollisionProxy* filesMakePrimitive(CCollisionWorld& world, std::int8_t type,
                                    const std::uint8_t* entry) {
    switch (type) {
        case kFilesBox: {
            SCollisionBox box;
            std::memcpy(&box, entry, sizeof box);
            return world.createBoxProxy(box);
        }
        case kFilesSphere: {
            SCollisionSphere sphere;
            std::memcpy(&sphere, entry, sizeof sphere);
            return world.createSphereProxy(sphere);
        }
        case kFilesCylinder: {
            SCollisionCylinder cylinder;
            std::memcpy(&cylinder, entry, sizeof cylinder);
            return world.createCylinderProxy(cylinder);
        }
        default: {
            SCollisionCapsule capsule;
            std::memcpy(&capsule, entry, sizeof capsule);
            return world.createCapsuleProxy(capsule);
        }
    }
}

}  // namespace

// The caller must supply enough bytes: 8 for TagAndVersion, 11 for Whole. The count byte is
// signed, so 128 and above fail like 0 does.
bool isCollisionFileHeader(const void* header, CollisionHeaderCheck check) {
    if (header == nullptr) return false;
    const auto* h = static_cast<const std::uint8_t*>(header);
    if (filesWord(h) != kCollisionFileTag || filesWord(h + 4) < kCollisionFileVersion) return false;
    return check == CollisionHeaderCheck::TagAndVersion ||
           static_cast<std::int8_t>(h[kCollisionFileCountAt]) > 0;
}

void* readCollisionFileBlock(IInputStream& stream, IMemoryAllocator* allocator,
                             std::size_t prefix) {
    if (allocator == nullptr) return nullptr;
    std::uint8_t header[kCollisionFileHeaderBytes];
    // No file size is known while streaming, so the cap stands in for the available bytes. A
    // refused header still leaves the stream 16 bytes further on.
    if (!readCollisionStreamBytes(stream, header, sizeof header) ||
        !filesHeaderSound(header, kCollisionFileMaxBytes))
        return nullptr;
    const std::uint32_t total = filesWord(header + kCollisionFileLengthAt);
    // Written as a subtraction so that prefix + total cannot wrap and yield an allocation smaller
    // than the copy below.
    if (prefix > SIZE_MAX - total) return nullptr;
    const S_ALLOCATION_INFO info{CCollisionWorld::kDataTag, 0};
    auto* buffer =
        static_cast<std::uint8_t*>(allocator->allocateAligned(prefix + total, 16, &info));
    if (buffer == nullptr) return nullptr;
    std::memcpy(buffer + prefix, header, sizeof header);
    // The subtraction cannot go below zero, as the header check demands a total of at least 16. A
    // total of exactly 16 asks for no bytes.
    if (!readCollisionStreamBytes(stream, buffer + prefix + sizeof header,
                                  total - kCollisionFileHeaderBytes)) {
        allocator->free(buffer);
        return nullptr;
    }
    return buffer;
}

CCollisionObjectSet* CCollisionWorld::loadMeshData(IInputStream& stream) {
    auto* file = static_cast<std::uint8_t*>(readCollisionFileBlock(stream, m_allocator, 0));
    if (file == nullptr) return nullptr;
    // The buffer holds exactly the total length, so the memory loader's own header check passes
    // again with that size. It is freed on success and failure alike, because the set's shapes and
    // data do not point into it.
    CCollisionObjectSet* set =
        loadMeshDataFromMemory(file, filesWord(file + kCollisionFileLengthAt));
    m_allocator->free(file);
    return set;
}

CCollisionObjectSet* CCollisionWorld::loadMeshDataFromMemory(const void* bytes, std::size_t size) {
    if (bytes == nullptr || size < kCollisionFileHeaderBytes) return nullptr;
    const auto* file = static_cast<const std::uint8_t*>(bytes);
    // The size may exceed the file's total length; bytes behind the total are ignored from here
    // on.
    if (!filesHeaderSound(file, size)) return nullptr;
    const std::uint64_t total = filesWord(file + kCollisionFileLengthAt);
    const std::uint64_t cursor =
        kCollisionFileHeaderBytes + static_cast<std::uint64_t>(file[kCollisionFileExtraAt]);
    const auto count = static_cast<std::uint32_t>(file[kCollisionFileCountAt]);
    const std::uint8_t kind = file[kCollisionFileKindAt];
    // The whole list is tested before anything is allocated. The loop that makes the proxies
    // relies on this and has no bounds tests of its own.
    if (kind != 1 && kind != 2 && !filesListSound(file, cursor, total, count)) return nullptr;

    // The count is 1 to 127 here, so the single proxy of a mesh or hull file always has a slot.
    CCollisionObjectSet* set = CCollisionObjectSetBuilder::create(m_allocator, count);
    if (set == nullptr) return nullptr;
    const std::uint8_t* body = file + cursor;
    const auto rest = static_cast<std::size_t>(total - cursor);
    bool made = true;
    if (kind == 1) {
        CCollisionMeshData* data = createMeshData(body, rest);
        // The set gets the data before its proxy is made, so the shared failure path has only the
        // set to release.
        CCollisionObjectSetBuilder::setMeshData(*set, data);
        made = data != nullptr &&
               CCollisionObjectSetBuilder::append(*set, createMeshProxyFromData(data));
    } else if (kind == 2) {
        CCollisionPolyhedronData* data = createPolyhedronData(body, rest);
        CCollisionObjectSetBuilder::setPolyhedronData(*set, data);
        made = data != nullptr &&
               CCollisionObjectSetBuilder::append(*set, createPolyhedronProxyFromData(data));
    } else {
        std::uint64_t at = cursor + count;
        // Stops at the first proxy that cannot be made. Skipped types leave slots unused, and a
        // list of nothing but unknown types gives an empty set, not null.
        for (std::uint32_t i = 0; i < count && made; ++i) {
            const auto type = static_cast<std::int8_t>(body[i]);
            if (type < kFilesBox || type > kFilesCapsule) continue;  // the cursor stays
            made = CCollisionObjectSetBuilder::append(*set,
                                                      filesMakePrimitive(*this, type, file + at));
            at += kFilesEntryBytes[type];
        }
    }
    if (!made) {
        set->release();
        return nullptr;
    }
    return set;
}

CCollisionMeshData* CCollisionWorld::readMeshData(IInputStream& stream) {
    // Data read this way never gets a plane table, whatever m_buildMeshPlanes says. createMeshData
    // follows that flag, and so does loadMeshData, which goes through it.
    return readCollisionMeshData(stream, m_allocator);
}

CCollisionMeshData* CCollisionWorld::createMeshData(const void* block, std::size_t bytes) {
    return createCollisionMeshData(block, bytes, m_allocator, m_buildMeshPlanes);
}

CCollisionPolyhedronData* CCollisionWorld::readPolyhedronData(IInputStream& stream) {
    return readCollisionPolyhedronData(stream, m_allocator);
}

CCollisionPolyhedronData* CCollisionWorld::createPolyhedronData(const void* block,
                                                                std::size_t bytes) {
    return createCollisionPolyhedronData(block, bytes, m_allocator);
}

CCollisionHeightFieldData* CCollisionWorld::loadHeightFieldData(IInputStream& stream) {
    return CCollisionHeightFieldData::load(&stream, m_allocator);
}

CCollisionHeightFieldData* CCollisionWorld::createHeightFieldData(const void* block,
                                                                  std::size_t bytes) {
    return CCollisionHeightFieldData::createFromImage(block, bytes, m_allocator);
}

CCollisionHeightFieldData* CCollisionWorld::createHeightFieldDataFromGrid(
    const SCollisionHeightGrid& grid) {
    return createCollisionHeightFieldData(grid, m_allocator);
}

}  // namespace mgfx
