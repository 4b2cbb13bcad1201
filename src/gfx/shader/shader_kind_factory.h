// Creation of the concrete shader classes from loaded data or a stream, plain or decorated, the
// factory that picks the class from a shader name, and the shadow-mapper creators.
//
// Every creation leaves the shader with one reference held by the caller (by the collection for
// the factory) or answers null with nothing left allocated. A null allocator means the
// system's; a null state manager the shared one. Drawing thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/shader/shader_classes.h"

namespace mgfx {

class CDX9GraphicsDevice;
class CShaderStateManager;
class CShadowMapper;
class IInputStream;
class IMemoryAllocator;
class IShaderSlotStore;

// The shader of class T (or CShaderDecorator<T> when the data names accessories) made from the
// data with T's own parameter table and the external blocks (at most four with the
// accessories' blocks); with createAllMaps every constant map is made and the code dropped.
// Consumes one reference to the data in every outcome. Defined for the classes of
// shader_classes.h that the factory makes.
template <class T>
T* createFromData(CDX9GraphicsDevice* device, CShaderFile* data, std::uint32_t externalCount,
                  CShaderParameterBlock* const* externals, IMemoryAllocator* allocator,
                  bool createAllMaps, CShaderStateManager* stateManager);

// The same from a shader file read from the stream. The code goes to codeAllocator when all
// maps are made and one is given (it is freed right after creation), else to the allocator.
// Null for a file that cannot be read or is not a shader file.
template <class T>
T* createFromFile(CDX9GraphicsDevice* device, IInputStream* stream, std::uint32_t externalCount,
                  CShaderParameterBlock* const* externals, IMemoryAllocator* allocator,
                  bool createAllMaps, CShaderStateManager* stateManager,
                  IMemoryAllocator* codeAllocator);

// The shadow-map classes: the caller's blocks (at most three; more are refused) and the
// mapper's block after them; the new shader keeps the mapper with a reference. Null without a
// mapper.
CShadowMapShader* createShadowMapShaderFromFile(CDX9GraphicsDevice* device, IInputStream* stream,
                                                CShadowMapper* mapper, std::uint32_t blockCount,
                                                CShaderParameterBlock* const* blocks,
                                                IMemoryAllocator* allocator, bool createAllMaps,
                                                CShaderStateManager* stateManager,
                                                IMemoryAllocator* codeAllocator);
CWavingAnimationShadowMapShader* createWavingShadowMapShaderFromFile(
    CDX9GraphicsDevice* device, IInputStream* stream, CShadowMapper* mapper,
    std::uint32_t blockCount, CShaderParameterBlock* const* blocks, IMemoryAllocator* allocator,
    bool createAllMaps, CShaderStateManager* stateManager, IMemoryAllocator* codeAllocator);

// ---- The kind factory ------------------------------------------------------------------------

// Blocks per group and per list.
constexpr std::uint32_t kShaderKindGroupBlocks = 8;
constexpr std::uint32_t kShaderKindListBlocks = 2 * kShaderKindGroupBlocks;

// Sharing flags.
enum : std::uint32_t {
    SHADER_SHARE_WIND = 0x1,   // every shader also takes the wind blocks
    SHADER_SHARE_WATER = 0x2,  // every shader also takes the water blocks
};

// The lists a kind takes its external blocks from.
struct SShaderKindLists {
    CShaderParameterBlock* general[kShaderKindListBlocks];  // other, [wind], [water]
    CShaderParameterBlock* wind[kShaderKindListBlocks];     // wind, [water]
    CShaderParameterBlock* water[kShaderKindListBlocks];    // water, [wind]
    std::uint32_t generalCount, windCount, waterCount;
};

// Sorts the blocks into wind (kWavingWindTable), water (kWaterDepthRangeTable) and other groups,
// each keeping its first eight, by their kinds (the blocks' tables; null kinds: each block's
// own table), and builds the lists. Null blocks are skipped.
void buildShaderKindLists(std::uint32_t blockCount, const SShaderParamTable* const* blockKinds,
                          CShaderParameterBlock* const* blocks, std::uint32_t sharingFlags,
                          SShaderKindLists& lists);

// The kind name of a shader name (up to its first '-') and its hash over at most 33
// characters. False for a null name or a kind name longer than 15 characters.
constexpr std::size_t kShaderKindNameBytes = 16;
bool shaderKindName(const char* shaderName, char (&kindName)[kShaderKindNameBytes]);
bool shaderKindHash(const char* shaderName, std::uint32_t& hash);

// Creates the class the name's kind selects from the stream, with all constant maps, and on
// success stores the kind name and the shader in the collection's slot, which then holds the
// only reference. False, without reading the stream, for a kind not in the table, a kind name
// that is too long, no collection, or a shadow-map kind without a mapper; false when the
// creation fails.
bool createShaderOfKind(IShaderSlotStore* collection, IInputStream* stream,
                        CDX9GraphicsDevice* device, IMemoryAllocator* allocator,
                        const char* shaderName, std::uint32_t slot, CShadowMapper* mapper,
                        std::uint32_t blockCount, const SShaderParamTable* const* blockKinds,
                        CShaderParameterBlock* const* blocks, std::uint32_t sharingFlags);

// ---- Shadow-mapper creators -----------------------------------------------------------------

// A mapper of class M in one allocation (tag 6, zeroed) with its parameter block behind it,
// built from the table; count 1. Null for a refused table or failed memory.
template <class M>
M* createShadowMapperOf(IMemoryAllocator* allocator, const SShaderParamTable* table);

// By type: 0 base, 1 light-space perspective, 2 and 3 cube (with its own table), 6 to 8
// cascaded; any other type makes nothing.
CShadowMapper* createShadowMapper(std::int32_t type, IMemoryAllocator* allocator);

}  // namespace mgfx
