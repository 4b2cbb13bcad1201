// Shader accessories: the accessory base, the creator base with its process-wide registry, the
// accessory name hash and the walks over an accessory chain.
//
// An accessory record lies in a shader file's part A: +0 name hash, +4 flags (2: required),
// +8 setting count n, +12 n settings of {name hash, value}, then the NUL-terminated name.
// Creators register themselves when constructed (start-up, before any shader is made) and
// leave the registry when destroyed; the registry is kept sorted by unsigned hash, a new
// creator in front of equal hashes. Chains and registry are used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mgfx {

class CShader;
class CShaderFile;
class CShaderParameterBlock;
class IMemoryAllocator;
struct SShaderParamTable;

// h = h x 27 + c over the bytes taken as signed values, from 0, wrapping at 32 bits.
std::uint32_t hashAccessoryName(const char* name);

// Fields of an accessory record (the record lies inside part A: see accessoryRecordFits).
std::uint32_t accessoryRecordHash(const std::uint8_t* record);
std::uint32_t accessoryRecordFlags(const std::uint8_t* record);
const char* accessoryRecordName(const std::uint8_t* record);
constexpr std::uint32_t kAccessoryRequired = 2;

// Whether the file's accessory offset table and record n (its header, settings and name) lie
// inside part A.
bool accessoryRecordFits(const CShaderFile* file, std::uint32_t n);

class CShaderAccessory {
public:
    CShaderAccessory() = default;
    CShaderAccessory(const CShaderAccessory&) = delete;
    CShaderAccessory& operator=(const CShaderAccessory&) = delete;
    // Accessories live in their shader's allocation: the destructor frees no memory.
    virtual ~CShaderAccessory() = default;
    // The own-block table as this accessory extends it.
    virtual const SShaderParamTable* linkParameterNames(const SShaderParamTable* head) {
        return head;
    }
    // A block the shader takes as an external block (the shader adds its own reference), or
    // null.
    virtual CShaderParameterBlock* createParameterBlock(IMemoryAllocator* /*allocator*/) {
        return nullptr;
    }
    virtual bool isReady(CShader* /*shader*/) { return true; }
    virtual bool onActivate(CShader* /*shader*/) { return true; }
    virtual void onDetach(CShader* /*shader*/) {}
    virtual void onCommit(CShader* /*shader*/) {}
    virtual void onSetupTechnique(CShader* /*shader*/) {}
    virtual void onSetParameter(std::uint32_t /*id*/, const void* /*value*/, void* /*resource*/,
                                CShader* /*shader*/) {}
    // The record's hash and name against the given ones.
    virtual bool matchesName(const char* name, std::uint32_t hash) const;

    CShaderAccessory* next = nullptr;
    const std::uint8_t* record = nullptr;
};

class CShaderAccessoryCreator {
public:
    // name: static text; the creator enters the registry.
    explicit CShaderAccessoryCreator(const char* name);
    CShaderAccessoryCreator(const CShaderAccessoryCreator&) = delete;
    CShaderAccessoryCreator& operator=(const CShaderAccessoryCreator&) = delete;
    // Leaves the registry.
    virtual ~CShaderAccessoryCreator();
    // Parameter slots the accessory adds to the shader's own block.
    virtual std::uint32_t getParameterCount(const std::uint8_t* /*record*/) const { return 0; }
    // Bytes of the accessory object.
    virtual std::size_t getAccessorySize(const std::uint8_t* record) const = 0;
    // The accessory built in 'memory' (getAccessorySize bytes, 16-byte aligned) from its record,
    // or null (nothing left constructed) when the settings are not acceptable.
    virtual CShaderAccessory* createAccessory(void* memory, const std::uint8_t* record) = 0;

    const char* name() const { return m_name; }
    std::uint32_t nameHash() const { return m_hash; }
    CShaderAccessoryCreator* next() const { return m_next; }

private:
    std::uint32_t m_hash;
    const char* m_name;
    CShaderAccessoryCreator* m_next = nullptr;
};

// The registry's first creator (lowest hash), or null.
CShaderAccessoryCreator* accessoryCreatorHead();
// The creator of the record's hash and name, or null.
CShaderAccessoryCreator* findAccessoryCreator(const std::uint8_t* record);

// ---- Chain walks, each from the given first accessory in chain order --------------------
void destroyAccessoryChain(CShaderAccessory* first);
CShaderAccessory* findAccessory(CShaderAccessory* first, const char* name);
const SShaderParamTable* linkAccessoryParameterNames(CShaderAccessory* first,
                                                     const SShaderParamTable* head);
// At most four non-null blocks are stored (a fifth ends the walk); answers how many.
std::uint32_t collectAccessoryParameterBlocks(CShaderAccessory* first,
                                              CShaderParameterBlock* out[4],
                                              IMemoryAllocator* allocator);
bool checkAccessoryChain(CShaderAccessory* first, CShader* shader);
bool activateAccessoryChain(CShaderAccessory* first, CShader* shader);
void detachAccessoryChain(CShaderAccessory* first, CShader* shader);
void notifyAccessoryChain(CShaderAccessory* first, CShader* shader);
void setupAccessoryChainTechnique(CShaderAccessory* first, CShader* shader);
void forwardAccessoryChainParameter(CShaderAccessory* first, std::uint32_t id, const void* value,
                                    void* resource, CShader* shader);

// Storage of a file's chain: the sizes, each rounded up to 16, of the records with a creator,
// and their added parameter slots. False when a record leaves part A or a required record has
// no creator.
bool measureShaderAccessories(const CShaderFile* file, std::size_t& bytes,
                              std::uint32_t& parameterSlots);
// Builds the chain in 'storage' (16-byte aligned, measureShaderAccessories' bytes): the file's
// records with a creator in table order, then the extra records. Answers the first accessory,
// or null when a creator refuses or nothing was created; on failure nothing stays constructed.
CShaderAccessory* buildAccessoryChain(void* storage, const CShaderFile* file,
                                      std::uint32_t extraCount,
                                      const std::uint8_t* const* extraRecords);

}  // namespace mgfx
