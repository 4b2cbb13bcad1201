// The collision world's loaders of shared shape data: triangle-mesh data ("HVB_" blocks) and
// hull data ("HLP_" blocks), made from a block in memory or read from a stream, and the reader
// of "OC9V" collision files that carry one mesh block.
//
// Every loader checks the whole block before anything can query it (the checks are listed with
// each data class), allocates the head plus the block from the given allocator (null: the
// graphics system's) with tag 28 and alignment 16, and answers the object with one reference,
// or null with nothing left allocated. A creator takes the byte count of the memory it is
// given and refuses a length field above it. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mgfx {

class CCollisionConvexData;
class CCollisionMeshData;
class IInputStream;
class IMemoryAllocator;

// The 48-byte mesh block header: tag "HVB_" and version 50 or more.
bool isMeshDataHeader(const void* header);
// With buildPlanes the plane table is built behind the block and the block's plane-table
// offset names it; otherwise that offset is set to 0.
CCollisionMeshData* createCollisionMeshData(const void* block, std::size_t bytes,
                                            IMemoryAllocator* allocator, bool buildPlanes);
// The header first, then the rest of the block; no planes.
CCollisionMeshData* readCollisionMeshData(IInputStream& stream, IMemoryAllocator* allocator);
// One "OC9V" collision file of content kind 1 from the stream's position. File header, 16
// bytes: "OC9V"; u32 version (50 or more); u8 reserved; i8 extra header length E (0 or more,
// skipped); i8 entry count (1 to 127); u8 content kind (1); u32 total file length, header
// included; the mesh block at 16 + E, within the file.
CCollisionMeshData* readCollisionMesh(IInputStream& stream, IMemoryAllocator* allocator = nullptr);

// The 80-byte hull block header: length at most 65,535, tag "HLP_" and version 51 or more.
bool isPolyhedronDataHeader(const void* header);
// The copy carries the tag and version 51 again.
CCollisionConvexData* createCollisionPolyhedronData(const void* block, std::size_t bytes,
                                                    IMemoryAllocator* allocator);
CCollisionConvexData* readCollisionPolyhedronData(IInputStream& stream,
                                                  IMemoryAllocator* allocator);

}  // namespace mgfx
