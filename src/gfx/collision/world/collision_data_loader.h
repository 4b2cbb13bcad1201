// The collision library's loaders of shared shape data and of "OC9V" collision files:
// triangle-mesh data ("HVB_" blocks) and hull data ("HLP_" blocks), made from a block in memory
// or read from a stream, and the block readers that read a whole file or block behind a prefix.
//
// Every loader checks the whole block before anything can query it (the checks are listed with
// each data class), allocates the head plus the block from the given allocator (null: the
// collision world's, else the graphics system's) with tag 28 and alignment 16, and answers the
// object with one reference, or null with nothing left allocated. A creator takes the byte count
// of the memory it is given and refuses a length field above it or below its header. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mgfx {

class CCollisionConvexData;
class CCollisionMeshData;
class IInputStream;
class IMemoryAllocator;

// What a header test looks at: the whole header, or its tag and version only.
enum class CollisionHeaderCheck : std::uint8_t { Whole, TagAndVersion };

// ---- "OC9V" collision files. Header, 16 bytes: "OC9V"; u32 version (50 or more); u8 reserved;
// i8 extra header length E (0 or more, skipped); i8 entry count (1 to 127); u8 content kind
// (1 one mesh block, 2 one hull block, else a primitive list); u32 total file length T, header
// included, with 16 + E <= T.
inline constexpr std::size_t kCollisionFileExtraAt = 9;
inline constexpr std::size_t kCollisionFileCountAt = 10;
inline constexpr std::size_t kCollisionFileKindAt = 11;
inline constexpr std::size_t kCollisionFileLengthAt = 12;

// Whole: tag, version and an entry count above 0. TagAndVersion: tag and version.
bool isCollisionFileHeader(const void* header,
                           CollisionHeaderCheck check = CollisionHeaderCheck::Whole);
// Reads a file from the stream's position: its 16-byte header (isCollisionFileHeader, a
// non-negative extra length, a total length covering the header and the extra bytes, at most
// kCollisionFileMaxBytes), then the rest, into one allocation of prefix + T bytes (tag 28,
// alignment 16) with the file at prefix. Null, nothing left allocated, otherwise. The caller
// frees the buffer through the allocator.
void* readCollisionFileBlock(IInputStream& stream, IMemoryAllocator* allocator, std::size_t prefix);

// ---- triangle-mesh blocks
// Reads exactly count bytes from the stream to out; false when it ends first.
bool readCollisionStreamBytes(IInputStream& stream, std::uint8_t* out, std::uint64_t count);

// The 48-byte mesh block header: tag "HVB_" and version 50 or more.
bool isMeshDataHeader(const void* header);
// The header, checked with isMeshDataHeader and a length of 48 to kCollisionFileMaxBytes, then
// the rest of the block into one allocation of prefix + length (tag 28, alignment 16) with the
// block at prefix; the block is not checked further. Null, nothing left allocated, otherwise.
void* readMeshDataBlock(IInputStream& stream, IMemoryAllocator* allocator, std::size_t prefix);
// With buildPlanes the plane table is built behind the block and the block's plane-table
// offset names it; otherwise that offset is set to 0.
CCollisionMeshData* createCollisionMeshData(const void* block, std::size_t bytes,
                                            IMemoryAllocator* allocator, bool buildPlanes);
// The header first, then the rest of the block; no planes.
CCollisionMeshData* readCollisionMeshData(IInputStream& stream, IMemoryAllocator* allocator);

// ---- hull blocks
// Whole: the 80-byte hull block header's length at most 65,535, tag "HLP_" and version 51 or
// more. TagAndVersion: tag and version.
bool isPolyhedronDataHeader(const void* header,
                            CollisionHeaderCheck check = CollisionHeaderCheck::Whole);
// As readMeshDataBlock for hull blocks: the header (isPolyhedronDataHeader, a length of at
// least 80), then the rest behind prefix; not checked further.
void* readPolyhedronDataBlock(IInputStream& stream, IMemoryAllocator* allocator,
                              std::size_t prefix);
// The copy carries the tag and version 51 again.
CCollisionConvexData* createCollisionPolyhedronData(const void* block, std::size_t bytes,
                                                    IMemoryAllocator* allocator);
CCollisionConvexData* readCollisionPolyhedronData(IInputStream& stream,
                                                  IMemoryAllocator* allocator);

}  // namespace mgfx
