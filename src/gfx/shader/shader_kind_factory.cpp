// The concrete classes' creation functions, the kind factory with its table of kind hashes, and
// the shadow-mapper creators.
#include "gfx/shader/shader_kind_factory.h"

#include <cstring>
#include <new>

#include "gfx/shader/shadow/cascade_shadow_mapper.h"
#include "gfx/shader/shadow/cube_shadow_mapper.h"
#include "gfx/shader/shadow/lsp_shadow_mapper.h"
#include "gfx/shader/shadow/shadow_mapper.h"
#include "gfx/shader/engine_shaders.h"
#include "gfx/shader/general_shader.h"
#include "gfx/shader/shader_create_internal.h"
#include "gfx/shader/shader_slot_store.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/string_hash.h"
#include "system/mgfx/system.h"

namespace mgfx {

namespace {

// The tag word of a shader file: its first four bytes "BRSZ" read little-endian.
constexpr std::uint32_t kKindFileTag = 0x5A535242u;
// shaderKindHash and createShaderOfKind must pass the same limit, or a name's reported hash could
// differ from the one looked up in kKindTable.
constexpr std::uint32_t kKindHashLimit = 33;
// One external slot is held back for the mapper's own parameter block, which
// kindCreateShadowShader adds to the caller's blocks.
constexpr std::uint32_t kKindShadowCallerBlocks = CShader::kExternalBlocks - 1;

// Puts the tag together byte by byte, so neither alignment nor host byte order matters: 42 52 53
// 5A becomes 0x5A535242. The file must hold at least four bytes.
std::uint32_t kindFileTag(const CShaderFile* file) {
    const std::uint8_t* p = file->data();
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

}  // namespace

// An explicit allocator wins; otherwise the system's is used. The result is null when there is no
// system yet, so callers have to test it before allocating.
IMemoryAllocator* shaderCreateAllocator(IMemoryAllocator* allocator) {
    if (allocator) return allocator;
    CDX9System* system = getSystem();
    return system ? system->getAllocator() : nullptr;
}

// Loads a file and accepts it only with the right tag. The caller owns a non-null result; a file
// with another tag is released here, so a null result leaves nothing to clean up.
CShaderFile* loadShaderFileToCreate(IInputStream* stream, IMemoryAllocator* allocator,
                                    bool createAllMaps, IMemoryAllocator* codeAllocator) {
    // The separate code allocator counts only when all maps are created at once and one was given.
    // In the other cases the code shares the general allocator.
    IMemoryAllocator* code = createAllMaps && codeAllocator ? codeAllocator : allocator;
    CShaderFile* data = loadShaderFile(stream, allocator, code);
    if (!data) return nullptr;
    if (kindFileTag(data) != kKindFileTag) {
        data->release();
        return nullptr;
    }
    return data;
}

template <class T>
T* createFromFile(CDX9GraphicsDevice* device, IInputStream* stream, std::uint32_t externalCount,
                  CShaderParameterBlock* const* externals, IMemoryAllocator* allocator,
                  bool createAllMaps, CShaderStateManager* stateManager,
                  IMemoryAllocator* codeAllocator) {
    // The fallback is resolved once, up front, so that the file and the shader use the same
    // allocator.
    allocator = shaderCreateAllocator(allocator);
    if (!allocator || !stream) return nullptr;
    CShaderFile* data = loadShaderFileToCreate(stream, allocator, createAllMaps, codeAllocator);
    if (!data) return nullptr;
    // The loaded file is handed over to createFromData, so it is not released here and must not be
    // used after this call.
    return createFromData<T>(device, data, externalCount, externals, allocator, createAllMaps,
                             stateManager);
}

// The body of createFromFile is in this source file, so other files can link only against the
// classes instantiated here. A new shader class needs its own line in the list below, or its
// callers fail to link.
#define Z64_SHADER_KIND_CLASS(T)                                                          \
    template T* createFromData<T>(CDX9GraphicsDevice*, CShaderFile*, std::uint32_t,       \
                                  CShaderParameterBlock* const*, IMemoryAllocator*, bool, \
                                  CShaderStateManager*);                                  \
    template T* createFromFile<T>(CDX9GraphicsDevice*, IInputStream*, std::uint32_t,      \
                                  CShaderParameterBlock* const*, IMemoryAllocator*, bool, \
                                  CShaderStateManager*, IMemoryAllocator*);

// Being listed here does not make a class reachable by name. Those from CGeneralShader to the end
// have no row in kKindTable, so they are created through the templates and not through
// createShaderOfKind.
Z64_SHADER_KIND_CLASS(CStandardShader)
Z64_SHADER_KIND_CLASS(CConstantColorShader)
Z64_SHADER_KIND_CLASS(CHairShader)
Z64_SHADER_KIND_CLASS(CGlowBladeShader)
Z64_SHADER_KIND_CLASS(CNDFShader)
Z64_SHADER_KIND_CLASS(CNDFNormalMapShader)
Z64_SHADER_KIND_CLASS(CTwinkleEyeShader)
Z64_SHADER_KIND_CLASS(CTwinkleEyeTranslucenceShader)
Z64_SHADER_KIND_CLASS(CNormalMapShader)
Z64_SHADER_KIND_CLASS(CStandardEnvMapShader)
Z64_SHADER_KIND_CLASS(CPerPixelEnvMapShader)
Z64_SHADER_KIND_CLASS(CNormalMapEnvMapShader)
Z64_SHADER_KIND_CLASS(CSkinShader)
Z64_SHADER_KIND_CLASS(CSkinNormalMapShader)
Z64_SHADER_KIND_CLASS(CMultiBRDFShader)
Z64_SHADER_KIND_CLASS(CMultiBRDFNormalMapShader)
Z64_SHADER_KIND_CLASS(CShadowMapShader)
Z64_SHADER_KIND_CLASS(CWavingAnimationShader)
Z64_SHADER_KIND_CLASS(CWavingAnimationShadowMapShader)
Z64_SHADER_KIND_CLASS(CCalmWaterShader)
Z64_SHADER_KIND_CLASS(CCalmWaterShader2)
Z64_SHADER_KIND_CLASS(CStreamWaterShader)
Z64_SHADER_KIND_CLASS(CMotionBlurShader)
Z64_SHADER_KIND_CLASS(CPoreFurShader)
Z64_SHADER_KIND_CLASS(CFurUtilShader)
Z64_SHADER_KIND_CLASS(CGeneralShader)
Z64_SHADER_KIND_CLASS(vantor::VNShaderBase)
Z64_SHADER_KIND_CLASS(CMGFXEffectShader)
Z64_SHADER_KIND_CLASS(vantor::VNEffectShader)
Z64_SHADER_KIND_CLASS(::CCorvellToonShaderFU_2Pass)
Z64_SHADER_KIND_CLASS(CWriteDepthShader)

#undef Z64_SHADER_KIND_CLASS

namespace {

// Creates a shader that takes the mapper's parameter block as one more external block, then
// attaches the mapper to it. Null is returned for a missing mapper, too many blocks, or a nonzero
// count without an array; a zero count with a null array is accepted.
template <class T>
T* kindCreateShadowShader(CDX9GraphicsDevice* device, IInputStream* stream, CShadowMapper* mapper,
                          std::uint32_t blockCount, CShaderParameterBlock* const* blocks,
                          IMemoryAllocator* allocator, bool createAllMaps,
                          CShaderStateManager* stateManager, IMemoryAllocator* codeAllocator) {
    if (!mapper || blockCount > kKindShadowCallerBlocks || (blockCount && !blocks)) return nullptr;
    // A local copy is needed because the caller's array is const and has no room for the extra
    // block. It lives only until this function returns.
    CShaderParameterBlock* list[CShader::kExternalBlocks] = {};
    for (std::uint32_t i = 0; i < blockCount; ++i) list[i] = blocks[i];
    // The mapper's block always follows the caller's: with two caller blocks it lands at index 2
    // and three are passed on. Shaders that find external blocks by position depend on this order.
    list[blockCount] = mapper->parameterBlock();
    T* shader = createFromFile<T>(device, stream, blockCount + 1, list, allocator, createAllMaps,
                                  stateManager, codeAllocator);
    if (shader) shader->attachShadowMapper(mapper);
    return shader;
}

}  // namespace

// Gives other source files a way to the shadow creation, whose template is private to this one.
// Unlike the kind factory, it leaves the map creation, state manager and code allocator to the
// caller.
CShadowMapShader* createShadowMapShaderFromFile(CDX9GraphicsDevice* device, IInputStream* stream,
                                                CShadowMapper* mapper, std::uint32_t blockCount,
                                                CShaderParameterBlock* const* blocks,
                                                IMemoryAllocator* allocator, bool createAllMaps,
                                                CShaderStateManager* stateManager,
                                                IMemoryAllocator* codeAllocator) {
    return kindCreateShadowShader<CShadowMapShader>(device, stream, mapper, blockCount, blocks,
                                                    allocator, createAllMaps, stateManager,
                                                    codeAllocator);
}

CWavingAnimationShadowMapShader* createWavingShadowMapShaderFromFile(
    CDX9GraphicsDevice* device, IInputStream* stream, CShadowMapper* mapper,
    std::uint32_t blockCount, CShaderParameterBlock* const* blocks, IMemoryAllocator* allocator,
    bool createAllMaps, CShaderStateManager* stateManager, IMemoryAllocator* codeAllocator) {
    return kindCreateShadowShader<CWavingAnimationShadowMapShader>(
        device, stream, mapper, blockCount, blocks, allocator, createAllMaps, stateManager,
        codeAllocator);
}

// ---- The kind factory ---------------------------------------------------------------------------

namespace {

// Tells createShaderOfKind which of the lists from buildShaderKindLists a kind receives. General
// is the starting choice there, so a new value would get the general list until it has its own
// branch.
enum class KindList { General, Wind, Water };

using KindCreate = CShader* (*)(CDX9GraphicsDevice*, IInputStream*, CShadowMapper*, std::uint32_t,
                                CShaderParameterBlock* const*, IMemoryAllocator*);

// Fits createFromFile to the KindCreate signature. The mapper is accepted but ignored, so that
// plain and shadow kinds can share one table. All maps are created at once, and with no code
// allocator the code goes to the general one.
template <class T>
CShader* kindCreatePlain(CDX9GraphicsDevice* device, IInputStream* stream, CShadowMapper*,
                         std::uint32_t count, CShaderParameterBlock* const* blocks,
                         IMemoryAllocator* allocator) {
    return createFromFile<T>(device, stream, count, blocks, allocator, true, nullptr, nullptr);
}

template <class T>
CShader* kindCreateShadow(CDX9GraphicsDevice* device, IInputStream* stream, CShadowMapper* mapper,
                          std::uint32_t count, CShaderParameterBlock* const* blocks,
                          IMemoryAllocator* allocator) {
    return kindCreateShadowShader<T>(device, stream, mapper, count, blocks, allocator, true,
                                     nullptr, nullptr);
}

// needsMapper must be true for rows that use kindCreateShadow. It lets createShaderOfKind refuse a
// missing mapper before it builds any lists or reads the stream.
struct KindEntry {
    std::uint32_t hash;
    KindCreate create;
    KindList list;
    bool needsMapper;
};

// Maps the hash of a kind name to its creator. Several hashes may lead to one class, as the three
// for CStandardShader do, but a hash must not appear twice: findKind stops at the first match, so
// a later row would never be used.
constexpr KindEntry kKindTable[] = {
    {0x00202EF0u, &kindCreatePlain<CStandardShader>, KindList::General, false},
    {0x00241CDCu, &kindCreatePlain<CStandardShader>, KindList::General, false},
    {0x03E5AF03u, &kindCreatePlain<CStandardShader>, KindList::General, false},
    {0x0026E7FBu, &kindCreatePlain<CConstantColorShader>, KindList::General, false},
    {0x04A5B36Au, &kindCreatePlain<CHairShader>, KindList::General, false},
    {0x04B554F4u, &kindCreatePlain<CGlowBladeShader>, KindList::General, false},
    {0x0020DAFEu, &kindCreatePlain<CNDFShader>, KindList::General, false},
    {0x046C044Cu, &kindCreatePlain<CNDFNormalMapShader>, KindList::General, false},
    {0x0020B454u, &kindCreatePlain<CTwinkleEyeShader>, KindList::General, false},
    {0x04C06AA8u, &kindCreatePlain<CTwinkleEyeTranslucenceShader>, KindList::General, false},
    {0x046B583Eu, &kindCreatePlain<CNormalMapShader>, KindList::General, false},
    {0x04A3B642u, &kindCreatePlain<CStandardEnvMapShader>, KindList::General, false},
    {0x8FD311F1u, &kindCreatePlain<CPerPixelEnvMapShader>, KindList::General, false},
    {0x9058BB2Cu, &kindCreatePlain<CNormalMapEnvMapShader>, KindList::General, false},
    {0x002498DDu, &kindCreatePlain<CSkinShader>, KindList::General, false},
    {0x046FC22Bu, &kindCreatePlain<CSkinNormalMapShader>, KindList::General, false},
    {0x03FA9294u, &kindCreatePlain<CMultiBRDFShader>, KindList::General, false},
    {0x046B4E9Cu, &kindCreatePlain<CMultiBRDFNormalMapShader>, KindList::General, false},
    {0x90BEBE59u, &kindCreatePlain<CMotionBlurShader>, KindList::General, false},
    {0x90BC1FA6u, &kindCreatePlain<CPoreFurShader>, KindList::General, false},
    {0x942B7044u, &kindCreatePlain<CFurUtilShader>, KindList::General, false},
    {0x03F905EAu, &kindCreatePlain<CWavingAnimationShader>, KindList::Wind, false},
    {0x846E81C0u, &kindCreatePlain<CWavingAnimationShader>, KindList::Wind, false},
    {0x9252A331u, &kindCreatePlain<CWavingAnimationShader>, KindList::Wind, false},
    {0x6C3BEF17u, &kindCreatePlain<CCalmWaterShader>, KindList::Water, false},
    {0xB636B2A5u, &kindCreatePlain<CCalmWaterShader2>, KindList::Water, false},
    {0x6C3BF117u, &kindCreatePlain<CStreamWaterShader>, KindList::Water, false},
    {0x00012B6Du, &kindCreateShadow<CShadowMapShader>, KindList::General, true},
    {0xE9CF418Bu, &kindCreateShadow<CWavingAnimationShadowMapShader>, KindList::Wind, true},
    {0x22D501D9u, &kindCreateShadow<CWavingAnimationShadowMapShader>, KindList::Wind, true},
    {0x4836BBD7u, &kindCreateShadow<CWavingAnimationShadowMapShader>, KindList::Wind, true},
};
// Stops the build when a row is added or lost by accident; change the number together with the
// table.
static_assert(sizeof(kKindTable) / sizeof(kKindTable[0]) == 31);

// Returns a pointer into the constant table, which the caller must not free, or null for an
// unknown hash.
const KindEntry* findKind(std::uint32_t hash) {
    for (const KindEntry& e : kKindTable)
        if (e.hash == hash) return &e;
    return nullptr;
}

// Appends up to 'count' blocks of a group to a list.
void kindAppend(CShaderParameterBlock** list, std::uint32_t& n, CShaderParameterBlock* const* group,
                std::uint32_t count) {
    // n carries on from one call to the next, so groups line up behind each other. When the list
    // is full the rest of the group is dropped silently, which favours the groups appended first.
    for (std::uint32_t i = 0; i < count && n < kShaderKindListBlocks; ++i) list[n++] = group[i];
}

}  // namespace

// Sorts the blocks into wind, water and other, then builds one list per shader family from these
// groups. With blocks G (other), W (wind) and A (water) and only SHADER_SHARE_WIND set, the
// general list is G, W, the wind list is W and the water list is A, W. Other blocks never enter
// the wind or water list.
void buildShaderKindLists(std::uint32_t blockCount, const SShaderParamTable* const* blockKinds,
                          CShaderParameterBlock* const* blocks, std::uint32_t sharingFlags,
                          SShaderKindLists& lists) {
    CShaderParameterBlock* wind[kShaderKindGroupBlocks] = {};
    CShaderParameterBlock* water[kShaderKindGroupBlocks] = {};
    CShaderParameterBlock* other[kShaderKindGroupBlocks] = {};
    std::uint32_t windCount = 0, waterCount = 0, otherCount = 0;
    // A null block array gives three empty lists, whatever the count says.
    for (std::uint32_t i = 0; blocks && i < blockCount; ++i) {
        CShaderParameterBlock* block = blocks[i];
        // Null blocks leave no gap, so a block's place in a list can differ from its index in the
        // caller's array.
        if (!block) continue;
        // The caller's kinds, when given, take the place of the block's own table. Kinds are
        // compared by address, so an equal copy of the wind table would count as other.
        const SShaderParamTable* kind = blockKinds ? blockKinds[i] : block->m_table;
        if (kind == &kWavingWindTable) {
            // A wind block beyond the group's capacity is dropped; it does not fall through to the
            // other group. The same holds for water.
            if (windCount < kShaderKindGroupBlocks) wind[windCount++] = block;
        } else if (kind == &kWaterDepthRangeTable) {
            if (waterCount < kShaderKindGroupBlocks) water[waterCount++] = block;
        } else if (otherCount < kShaderKindGroupBlocks) {
            other[otherCount++] = block;
        }
    }
    const bool shareWind = (sharingFlags & SHADER_SHARE_WIND) != 0;
    const bool shareWater = (sharingFlags & SHADER_SHARE_WATER) != 0;
    // Clears whatever the caller's structure held, as kindAppend continues from the counts it
    // finds.
    lists = SShaderKindLists{};
    kindAppend(lists.general, lists.generalCount, other, otherCount);
    if (shareWind) kindAppend(lists.general, lists.generalCount, wind, windCount);
    if (shareWater) kindAppend(lists.general, lists.generalCount, water, waterCount);
    // A family's own blocks go in before the shared ones, so they keep the front positions and are
    // the last to be lost when a list fills up.
    kindAppend(lists.wind, lists.windCount, wind, windCount);
    if (shareWater) kindAppend(lists.wind, lists.windCount, water, waterCount);
    kindAppend(lists.water, lists.waterCount, water, waterCount);
    if (shareWind) kindAppend(lists.water, lists.waterCount, wind, windCount);
}

// Copies the name up to its first dash, so "abc-1-2" gives "abc". An empty name, or one that
// starts with a dash, succeeds with an empty kind name. On failure the buffer is an empty string.
bool shaderKindName(const char* shaderName, char (&kindName)[kShaderKindNameBytes]) {
    // Zeroing the whole buffer also supplies the terminator, since the loop writes characters
    // only.
    std::memset(kindName, 0, sizeof kindName);
    if (!shaderName) return false;
    std::size_t n = 0;
    while (shaderName[n] != '\0' && shaderName[n] != '-') {
        // Keeps the last byte free for the terminator, so the longest kind name has
        // kShaderKindNameBytes - 1 characters. A longer one is refused and not cut, because a
        // shortened name could hash to something else.
        if (n + 1 >= kShaderKindNameBytes) {
            std::memset(kindName, 0, sizeof kindName);
            return false;
        }
        kindName[n] = shaderName[n];
        ++n;
    }
    return true;
}

// Gives the hash that createShaderOfKind would look up for this name. It does not check that the
// kind exists, and hash is left unchanged when the name is refused.
bool shaderKindHash(const char* shaderName, std::uint32_t& hash) {
    char kindName[kShaderKindNameBytes];
    if (!shaderKindName(shaderName, kindName)) return false;
    hash = hashString31(kindName, kKindHashLimit);
    return true;
}

// Goes from name to kind name, hash and table row, picks the matching block list, creates the
// shader and stores it in the slot. Each failure returns false before the collection is touched,
// so the slot keeps its earlier content.
bool createShaderOfKind(IShaderSlotStore* collection, IInputStream* stream,
                        CDX9GraphicsDevice* device, IMemoryAllocator* allocator,
                        const char* shaderName, std::uint32_t slot, CShadowMapper* mapper,
                        std::uint32_t blockCount, const SShaderParamTable* const* blockKinds,
                        CShaderParameterBlock* const* blocks, std::uint32_t sharingFlags) {
    if (!collection) return false;
    char kindName[kShaderKindNameBytes];
    if (!shaderKindName(shaderName, kindName)) return false;
    // Only the part before the dash is hashed, so names that differ after it give the same kind of
    // shader.
    const KindEntry* kind = findKind(hashString31(kindName, kKindHashLimit));
    if (!kind || (kind->needsMapper && !mapper)) return false;

    SShaderKindLists lists;
    buildShaderKindLists(blockCount, blockKinds, blocks, sharingFlags, lists);
    CShaderParameterBlock* const* list = lists.general;
    std::uint32_t count = lists.generalCount;
    if (kind->list == KindList::Wind) {
        list = lists.wind;
        count = lists.windCount;
    } else if (kind->list == KindList::Water) {
        list = lists.water;
        count = lists.waterCount;
    }
    CShader* shader = kind->create(device, stream, mapper, count, list, allocator);
    if (!shader) return false;
    // The slot is labelled with the shortened kind name, not with the full shaderName.
    collection->setShaderSlotName(slot, kindName);
    collection->setShaderSlot(slot, shader);
    // Drops the reference obtained from the creation. The slot must hold its own by then, so this
    // has to stay after setShaderSlot.
    shader->release();
    return true;
}

// ---- Shadow-mapper creators ---------------------------------------------------------------------

template <class M>
M* createShadowMapperOf(IMemoryAllocator* allocator, const SShaderParamTable* table) {
    allocator = shaderCreateAllocator(allocator);
    // A size of zero means that no block can be made from the table, and creation is refused.
    const std::size_t blockBytes = CShaderParameterBlock::bytesFor(table);
    if (!allocator || blockBytes == 0) return nullptr;
    // Rounds the mapper's size up to a multiple of 16 so that the block behind it keeps 16-byte
    // alignment relative to the start of the memory: a size of 100 would put the block at 112.
    constexpr std::size_t blockAt = (sizeof(M) + 15) & ~std::size_t{15};
    static constexpr S_ALLOCATION_INFO kMapperAllocation{6, 0};
    // Mapper and parameter block share one zeroed allocation, so the block must not be freed on
    // its own and lives no longer than the mapper's memory.
    auto* memory = static_cast<unsigned char*>(
        allocator->allocateZeroed(blockAt + blockBytes, &kMapperAllocation));
    if (!memory) return nullptr;
    // The block is built first because the mapper's constructor takes a pointer to it.
    CShaderParameterBlock* block = CShaderParameterBlock::createAt(memory + blockAt, table);
    M* mapper = new (memory) M(allocator, block);
    // Takes the reference that passes to the caller, who has to release it.
    mapper->addRef();
    return mapper;
}

template CShadowMapper* createShadowMapperOf<CShadowMapper>(IMemoryAllocator*,
                                                            const SShaderParamTable*);
template CLSPShadowMapper* createShadowMapperOf<CLSPShadowMapper>(IMemoryAllocator*,
                                                                  const SShaderParamTable*);
template CCubeShadowMapper* createShadowMapperOf<CCubeShadowMapper>(IMemoryAllocator*,
                                                                    const SShaderParamTable*);
template CCascadeLSPShadowMapper* createShadowMapperOf<CCascadeLSPShadowMapper>(
    IMemoryAllocator*, const SShaderParamTable*);

namespace {

// Several types share a class: 2 and 3 give the cube mapper, 6 to 8 the cascade mapper. Only the
// cube mapper uses its own default table. Other values, such as 4, 5 or a negative number, give
// null.
CShadowMapper* createShadowMapperOfType(std::int32_t type, IMemoryAllocator* allocator) {
    switch (type) {
        case 0:
            return createShadowMapperOf<CShadowMapper>(allocator,
                                                       CShadowMapper::defaultParameterTable());
        case 1:
            return createShadowMapperOf<CLSPShadowMapper>(allocator,
                                                          CShadowMapper::defaultParameterTable());
        case 2:
        case 3:
            return createShadowMapperOf<CCubeShadowMapper>(
                allocator, CCubeShadowMapper::defaultParameterTable());
        case 6:
        case 7:
        case 8:
            return createShadowMapperOf<CCascadeLSPShadowMapper>(
                allocator, CShadowMapper::defaultParameterTable());
        default:
            return nullptr;
    }
}

}  // namespace

CShadowMapper* createShadowMapper(std::int32_t type, IMemoryAllocator* allocator) {
    CShadowMapper* mapper = createShadowMapperOfType(type, allocator);
    // Types that share a class can be told apart only by this field, as 6 and 7 both give a
    // CCascadeLSPShadowMapper. Mappers made directly with createShadowMapperOf do not pass through
    // this assignment.
    if (mapper != nullptr) mapper->mapperType = type;
    return mapper;
}

}  // namespace mgfx
