// The accessory registry, record reading and chain walks.
#include "gfx/shader/shader_accessory.h"

#include <cstring>

#include "gfx/shader/shader_file.h"

namespace mgfx {

namespace {

// Head of a singly linked list kept in ascending hash order. It is constant-initialised to null,
// so creators built during static initialisation of other files can already link themselves in.
CShaderAccessoryCreator* g_accessoryCreators = nullptr;

// Assembles the word byte by byte, lowest byte first, so a record may start at an unaligned
// address.
std::uint32_t accessoryLoadWord(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

constexpr std::size_t accessoryAlign16(std::size_t n) { return (n + 15) & ~std::size_t{15}; }

}  // namespace

std::uint32_t hashAccessoryName(const char* name) { return hashShaderName(name); }

std::uint32_t accessoryRecordHash(const std::uint8_t* record) { return accessoryLoadWord(record); }

std::uint32_t accessoryRecordFlags(const std::uint8_t* record) {
    return accessoryLoadWord(record + 4);
}

// The name follows a 12-byte header (hash, flags, settings count) and the settings at 8 bytes
// each; with 3 settings it starts at 12 + 24 = 36. Nothing is bounds-checked here, so a file's
// record must pass accessoryRecordFits first.
const char* accessoryRecordName(const std::uint8_t* record) {
    return reinterpret_cast<const char*>(record + 12 +
                                         8 * std::size_t{accessoryLoadWord(record + 8)});
}

// Proves that record n lies inside the file, name terminator included, before others read it. Sums
// are 64-bit and limits are compared by subtraction after an order test, so large offsets from the
// file cannot wrap past a check.
bool accessoryRecordFits(const CShaderFile* file, std::uint32_t n) {
    if (!file || n >= file->accessoryCount()) return false;
    const std::uint64_t size = file->sizeA();
    const std::uint8_t* a = file->data();
    const std::uint64_t table = file->headerWord(160);
    if (table > size || std::uint64_t{file->accessoryCount()} * 4 > size - table) return false;
    // Table entries are offsets from the start of the table, not of the file.
    const std::uint64_t at = table + accessoryLoadWord(a + table + 4 * std::uint64_t{n});
    if (at > size || size - at < 12) return false;
    const std::uint64_t settings = accessoryLoadWord(a + at + 8);
    // With 40 bytes left from the record's start, 28 follow the header: 3 settings (24) pass and
    // leave 4 for the name, 4 settings (32) fail.
    if (settings * 8 > size - at - 12) return false;
    const std::uint64_t name = at + 12 + settings * 8;
    // A name starting exactly at the end of the file gives a search length of zero and is refused.
    return std::memchr(a + name, 0, static_cast<std::size_t>(size - name)) != nullptr;
}

// The caller passes the hash so that a chain walk computes it once; the string comparison then
// settles hash collisions.
bool CShaderAccessory::matchesName(const char* name, std::uint32_t hash) const {
    return record && name && hash == accessoryRecordHash(record) &&
           std::strcmp(name, accessoryRecordName(record)) == 0;
}

CShaderAccessoryCreator::CShaderAccessoryCreator(const char* name)
    : m_hash(hashAccessoryName(name)), m_name(name) {
    // Walking the links rather than the nodes makes insertion at the head an ordinary case. Hash 7
    // goes between 5 and 9; among equal hashes the newest creator comes first and is therefore
    // found first.
    CShaderAccessoryCreator** link = &g_accessoryCreators;
    while (*link && (*link)->m_hash < m_hash) link = &(*link)->m_next;
    m_next = *link;
    *link = this;
}

CShaderAccessoryCreator::~CShaderAccessoryCreator() {
    for (CShaderAccessoryCreator** link = &g_accessoryCreators; *link; link = &(*link)->m_next) {
        if (*link == this) {
            *link = m_next;
            break;
        }
    }
    m_next = nullptr;
}

CShaderAccessoryCreator* accessoryCreatorHead() { return g_accessoryCreators; }

CShaderAccessoryCreator* findAccessoryCreator(const std::uint8_t* record) {
    // buildAccessoryChain relies on this for null extra records, which are then skipped.
    if (!record) return nullptr;
    const std::uint32_t hash = accessoryRecordHash(record);
    const char* name = accessoryRecordName(record);
    for (CShaderAccessoryCreator* c = g_accessoryCreators; c; c = c->next()) {
        // The list is sorted, so a larger hash ends the search: looking for 7 in 5, 9 stops at 9.
        if (hash < c->nameHash()) return nullptr;
        if (hash == c->nameHash() && std::strcmp(c->name(), name) == 0) return c;
    }
    return nullptr;
}

// ---- Chain walks ---------------------------------------------------------------------------

void destroyAccessoryChain(CShaderAccessory* first) {
    // The next pointer is read before the destructor ends the object's life. Only destructors run;
    // the storage stays with whoever provided it.
    for (CShaderAccessory* a = first; a;) {
        CShaderAccessory* next = a->next;
        a->~CShaderAccessory();
        a = next;
    }
}

CShaderAccessory* findAccessory(CShaderAccessory* first, const char* name) {
    const std::uint32_t hash = hashAccessoryName(name);
    for (CShaderAccessory* a = first; a; a = a->next)
        if (a->matchesName(name, hash)) return a;
    return nullptr;
}

const SShaderParamTable* linkAccessoryParameterNames(CShaderAccessory* first,
                                                     const SShaderParamTable* head) {
    // Each accessory receives the head returned by the one before it; an empty chain returns the
    // given head unchanged.
    for (CShaderAccessory* a = first; a; a = a->next) head = a->linkParameterNames(head);
    return head;
}

std::uint32_t collectAccessoryParameterBlocks(CShaderAccessory* first,
                                              CShaderParameterBlock* out[4],
                                              IMemoryAllocator* allocator) {
    // Blocks are packed without gaps: if only the first and third accessories make one, they land
    // in out[0] and out[1]. Entries past the returned count are not written.
    std::uint32_t count = 0;
    for (CShaderAccessory* a = first; a; a = a->next) {
        CShaderParameterBlock* block = a->createParameterBlock(allocator);
        if (!block) continue;
        if (count == 4) break;
        out[count++] = block;
    }
    return count;
}

bool checkAccessoryChain(CShaderAccessory* first, CShader* shader) {
    for (CShaderAccessory* a = first; a; a = a->next)
        if (!a->isReady(shader)) return false;
    return true;
}

bool activateAccessoryChain(CShaderAccessory* first, CShader* shader) {
    // Stops at the first refusal, so later accessories are not activated while earlier ones
    // already are; nothing is detached here.
    for (CShaderAccessory* a = first; a; a = a->next)
        if (!a->onActivate(shader)) return false;
    return true;
}

void detachAccessoryChain(CShaderAccessory* first, CShader* shader) {
    for (CShaderAccessory* a = first; a; a = a->next) a->onDetach(shader);
}

void notifyAccessoryChain(CShaderAccessory* first, CShader* shader) {
    for (CShaderAccessory* a = first; a; a = a->next) a->onCommit(shader);
}

void setupAccessoryChainTechnique(CShaderAccessory* first, CShader* shader) {
    for (CShaderAccessory* a = first; a; a = a->next) a->onSetupTechnique(shader);
}

void forwardAccessoryChainParameter(CShaderAccessory* first, std::uint32_t id, const void* value,
                                    void* resource, CShader* shader) {
    for (CShaderAccessory* a = first; a; a = a->next)
        a->onSetParameter(id, value, resource, shader);
}

// ---- Measuring and building ----------------------------------------------------------------

bool measureShaderAccessories(const CShaderFile* file, std::size_t& bytes,
                              std::uint32_t& parameterSlots) {
    // Sums must mirror how buildOneAccessory advances: sizes 24 and 40 take 32 + 48 = 80 bytes.
    // Only the file's own accessories are counted, so room for extra records has to be added by
    // the caller. After false, both outputs may hold partial sums.
    bytes = 0;
    parameterSlots = 0;
    const std::uint32_t count = file ? file->accessoryCount() : 0;
    for (std::uint32_t n = 0; n < count; ++n) {
        if (!accessoryRecordFits(file, n)) return false;
        const std::uint8_t* record = file->accessory(n);
        CShaderAccessoryCreator* creator = findAccessoryCreator(record);
        if (!creator) {
            // An accessory without a registered creator is fatal only when flagged as required.
            // buildAccessoryChain skips unknown ones without this test, so the refusal has to come
            // from here.
            if (accessoryRecordFlags(record) & kAccessoryRequired) return false;
            continue;
        }
        bytes += accessoryAlign16(creator->getAccessorySize(record));
        parameterSlots += creator->getParameterCount(record);
    }
    return true;
}

namespace {

// Creates one accessory at 'storage' and links it; false when its creator refuses.
bool buildOneAccessory(unsigned char*& storage, const std::uint8_t* record,
                       CShaderAccessoryCreator* creator, CShaderAccessory*& first,
                       CShaderAccessory*& last) {
    CShaderAccessory* a = creator->createAccessory(storage, record);
    if (!a) return false;
    if (static_cast<void*>(a) != static_cast<void*>(storage)) {
        // The chain is found at the start of its storage: an accessory must begin there.
        a->~CShaderAccessory();
        return false;
    }
    // Set after the creator returns, so an accessory's constructor cannot rely on these two
    // fields.
    a->record = record;
    a->next = nullptr;
    // Appending at the tail keeps the chain in record order, which the walks above follow.
    if (last)
        last->next = a;
    else
        first = a;
    last = a;
    // The cursor moves only after success, by a multiple of 16, so accessories keep the alignment
    // of the initial storage up to 16 bytes.
    storage += accessoryAlign16(creator->getAccessorySize(record));
    return true;
}

}  // namespace

CShaderAccessory* buildAccessoryChain(void* storage, const CShaderFile* file,
                                      std::uint32_t extraCount,
                                      const std::uint8_t* const* extraRecords) {
    auto* at = static_cast<unsigned char*>(storage);
    CShaderAccessory* first = nullptr;
    CShaderAccessory* last = nullptr;
    bool ok = true;
    const std::uint32_t count = file ? file->accessoryCount() : 0;
    for (std::uint32_t n = 0; ok && n < count; ++n) {
        if (!accessoryRecordFits(file, n)) {
            ok = false;
            break;
        }
        const std::uint8_t* record = file->accessory(n);
        CShaderAccessoryCreator* creator = findAccessoryCreator(record);
        if (creator) ok = buildOneAccessory(at, record, creator, first, last);
    }
    // Extra accessories follow the file's own in the chain.
    for (std::uint32_t n = 0; ok && n < extraCount; ++n) {
        const std::uint8_t* record = extraRecords ? extraRecords[n] : nullptr;
        CShaderAccessoryCreator* creator = findAccessoryCreator(record);
        if (creator) ok = buildOneAccessory(at, record, creator, first, last);
    }
    // Building is all or nothing: one refusal destroys the accessories already linked. Null is
    // also the result when there was nothing to build.
    if (!ok) {
        destroyAccessoryChain(first);
        return nullptr;
    }
    return first;
}

}  // namespace mgfx
