// The post-effect system singleton, its functor registry link and quad, and the texture list.
#include "gfx/posteffect/posteffect_system.h"

#include <new>

#include "gfx/device/graphics_device.h"
#include "gfx/posteffect/device/texture_creator.h"
#include "gfx/posteffect/posteffect_functor.h"
#include "gfx/posteffect/posteffect_vertex_shader.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/string_hash.h"
#include "system/mgfx/system.h"

namespace mgfx {
namespace {

constexpr S_ALLOCATION_INFO kPeSystemAlloc{25, 0};
// Not counted: create sets it and onFinalRelease clears it, so it is non-null only while the
// object lives.
CPostEffectSystem* g_postEffectSystem = nullptr;

// Four vertices of six floats, 24 bytes each: x, y, z, w, then u, v. The x and y values equal u
// and v, so corner (1, 0) samples the texture at (1, 0). The corner order is that of a
// two-triangle strip. kPeQuadElements describes this layout, so the two must change together.
constexpr float kPeQuad[4][6] = {
    {0.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.0f},
    {0.0f, 1.0f, 0.5f, 1.0f, 0.0f, 1.0f},
    {1.0f, 0.0f, 0.5f, 1.0f, 1.0f, 0.0f},
    {1.0f, 1.0f, 0.5f, 1.0f, 1.0f, 1.0f},
};
// FLOAT4 POSITION 0 at 0, FLOAT2 TEXCOORD 0 at 16 (library type and usage codes).
constexpr S_DX9_GD_VERTEX_ELEMENT kPeQuadElements[2] = {
    {0, 0, 3, 0, 0, 0},
    {0, 16, 1, 0, 5, 0},
};

}  // namespace

// ---- Texture list -------------------------------------------------------------------------------

CPostEffectTextureList::CPostEffectTextureList(IMemoryAllocator* allocator, std::uint32_t capacity,
                                               Entry* entries)
    : m_allocator(allocator), m_capacity(capacity), m_entries(entries) {
    // Key 0 is a valid texture record index, so a free entry is marked with kFreeKey and not with
    // zero. The null texture also matters, because setTexture releases whatever the entry holds
    // before it stores a new one.
    for (std::uint32_t i = 0; i < capacity; ++i)
        entries[i] = Entry{kFreeKey, nullptr, nullptr, 0, 0, nullptr};
}

CPostEffectTextureList::~CPostEffectTextureList() {
    // Entries from m_count upward were never filled and hold no reference.
    for (std::uint32_t i = 0; i < m_count; ++i) safeRelease(m_entries[i].texture);
}

// The allocator is copied to a local first, because the member is gone once the destructor has
// run. With a null allocator only the destructor runs, since the memory then belongs to the block
// the list was placed in.
void CPostEffectTextureList::onFinalRelease() {
    IMemoryAllocator* owner = m_allocator;
    this->~CPostEffectTextureList();
    if (owner) owner->free(this);
}

// Both strings are kept as plain pointers next to their hashes, so they must stay valid for as
// long as the entry is used. A null texture is accepted and leaves an entry that has a name but
// nothing bound.
bool CPostEffectTextureList::setTexture(std::int32_t key, CDX9Texture* texture, const char* name,
                                        const char* semantic) {
    Entry* e = find(key);
    if (!e) {
        // Only a new key can fail here; a key already in the list is updated even when the list is
        // full. find answers null for kFreeKey, so that key also arrives here and is refused.
        if (m_count >= m_capacity || key == kFreeKey) return false;
        e = &m_entries[m_count++];
        e->key = key;
    }
    e->name = name;
    e->semantic = semantic;
    e->nameHash = hashPostEffectName(name);
    e->semanticHash = hashPostEffectName(semantic);
    // The new reference is taken before the old one is dropped. Setting the texture the entry
    // already holds would otherwise release its last reference first.
    if (texture) texture->addRef();
    safeRelease(e->texture);
    e->texture = texture;
    return true;
}

CPostEffectTextureList::Entry* CPostEffectTextureList::find(std::int32_t key) const {
    if (key == kFreeKey) return nullptr;
    for (std::uint32_t i = 0; i < m_count; ++i)
        if (m_entries[i].key == key) return &m_entries[i];
    return nullptr;
}

// Only hashes are compared, so when several entries match, the one filled first wins.
CPostEffectTextureList::Entry* CPostEffectTextureList::findBySemanticHash(
    std::uint32_t hash) const {
    for (std::uint32_t i = 0; i < m_count; ++i)
        if (m_entries[i].semanticHash == hash) return &m_entries[i];
    return nullptr;
}

CPostEffectTextureList::Entry* CPostEffectTextureList::findByNameHash(std::uint32_t hash) const {
    for (std::uint32_t i = 0; i < m_count; ++i)
        if (m_entries[i].nameHash == hash) return &m_entries[i];
    return nullptr;
}

// Null can mean an unknown key or a known entry with no texture; a caller that must tell them
// apart uses find.
CDX9Texture* CPostEffectTextureList::getTexture(std::int32_t key) const {
    const Entry* e = find(key);
    return e ? e->texture : nullptr;
}

// ---- System -------------------------------------------------------------------------------------

CPostEffectSystem* CPostEffectSystem::getInstance() { return g_postEffectSystem; }

CPostEffectSystem* CPostEffectSystem::create(IMemoryAllocator* allocator,
                                             CDX9GraphicsDevice* device) {
    // Later calls return the existing object, ignore both arguments and add no reference. Only the
    // call that creates the system takes one.
    if (g_postEffectSystem) return g_postEffectSystem;
    if (!allocator) {
        CDX9System* system = getSystem();
        allocator = system ? system->getAllocator() : nullptr;
    }
    if (!allocator || !device) return nullptr;
    void* memory = allocator->allocateZeroed(sizeof(CPostEffectSystem), &kPeSystemAlloc);
    if (!memory) return nullptr;
    auto* system = new (memory) CPostEffectSystem();
    system->addRef();
    system->m_allocator = allocator;
    device->addRef();
    system->m_device = device;
    // The global is set before initialize runs. If that fails, the release ends in onFinalRelease,
    // which clears the global again, so the value returned below is null.
    g_postEffectSystem = system;
    if (!system->initialize()) {
        system->release();
        return g_postEffectSystem;
    }
    return system;
}

bool CPostEffectSystem::initialize() {
    m_declaration = m_device->getVertexDeclaration(kPeQuadElements, 2);
    if (!m_declaration) return false;
    m_quad = m_device->createVertexStream(kPeQuad, sizeof(kPeQuad), 0);
    if (!m_quad) return false;
    // Chains the creators through their own next pointers, in table order, which is also the order
    // in which createFunctor asks them. A null table leaves the chain empty and is no failure.
    IPostEffectFunctorCreator* const* creators = postEffectFunctorCreators();
    IPostEffectFunctorCreator* tail = nullptr;
    for (std::uint32_t i = 0; creators && i < kPostEffectFunctorCreators; ++i) {
        IPostEffectFunctorCreator* c = creators[i];
        if (!c || c == tail) continue;
        bool linked = false;
        for (IPostEffectFunctorCreator* p = m_creators; p; p = p->getNext())
            if (p == c) linked = true;
        // Linking a creator twice would close the chain into a loop and the walks over it would
        // not end. For a table A, B, A the second A is found in the chain and skipped. A creator
        // that already has a successor is skipped as well, since appending it would drag its old
        // tail along.
        if (linked || c->getNext()) continue;
        if (tail)
            tail->setNext(c);
        else
            m_creators = c;
        tail = c;
    }
    return true;
}

CPostEffectSystem::~CPostEffectSystem() {
    for (auto& slot : m_bankA) safeRelease(slot);
    for (auto& slot : m_bankB) safeRelease(slot);
    safeRelease(m_quad);
    if (m_declaration) {
        CDX9VertexDeclaration* d = m_declaration;
        m_declaration = nullptr;
        d->release();
    }
    safeRelease(m_device);
    safeRelease(m_textureCreator);
}

// The creators outlive the system, so their next pointers are reset here. With stale links,
// initialize of a later system would take them for already chained and skip them.
void CPostEffectSystem::onFinalRelease() {
    IPostEffectFunctorCreator* const* creators = postEffectFunctorCreators();
    for (std::uint32_t i = 0; creators && i < kPostEffectFunctorCreators; ++i)
        if (creators[i]) creators[i]->setNext(nullptr);
    m_creators = nullptr;
    // The allocator is needed after the destructor has ended the object's life, hence the local
    // copy.
    IMemoryAllocator* owner = m_allocator;
    if (g_postEffectSystem == this) g_postEffectSystem = nullptr;
    this->~CPostEffectSystem();
    owner->free(this);
}

void CPostEffectSystem::setTextureCreator(IPostEffectTextureCreator* creator) {
    // Adding the reference first keeps the creator alive when the same one is set again. Null just
    // detaches the current one.
    if (creator) creator->addRef();
    safeRelease(m_textureCreator);
    m_textureCreator = creator;
}

// The first creator that builds something for the name's hash wins, and the same creator is asked
// for the size. The memory must have room for at least what getFunctorSize reports for that name.
// On failure the size is 0 and the result is null.
CPostEffectFunctor* CPostEffectSystem::createFunctor(void* memory, const char* name,
                                                     std::uint32_t* size) {
    if (size) *size = 0;
    if (!memory) return nullptr;
    const std::uint32_t hash = hashPostEffectName(name);
    for (IPostEffectFunctorCreator* c = m_creators; c; c = c->getNext()) {
        CPostEffectFunctor* functor = c->create(memory, hash);
        if (functor) {
            if (size) *size = c->getSize(hash);
            functor->addRef();
            return functor;
        }
    }
    return nullptr;
}

// A size of 0 from a creator means it does not know the name, so the search goes on. A final 0
// tells createPostEffect to leave the pass without a functor.
std::uint32_t CPostEffectSystem::getFunctorSize(const char* name) const {
    const std::uint32_t hash = hashPostEffectName(name);
    for (IPostEffectFunctorCreator* c = m_creators; c; c = c->getNext()) {
        const std::uint32_t size = c->getSize(hash);
        if (size) return size;
    }
    return 0;
}

CPostEffectVertexShader* CPostEffectSystem::findCachedVertexShader(
    std::uint32_t kind, std::uint32_t samplingIndex) const {
    // The range check must come before the bank access. The user sampling index fails it too, so
    // user shaders are never found in the cache.
    if (kind > 4 || samplingIndex >= CPostEffectVertexShader::kSamplingCount) return nullptr;
    return kind == 4 ? m_bankA[samplingIndex] : m_bankB[samplingIndex];
}

CPostEffectVertexShader* CPostEffectSystem::getVertexShader(std::uint32_t kind,
                                                            std::uint32_t samplingIndex,
                                                            const std::uint32_t* code,
                                                            std::uint32_t codeBytes) {
    if (kind > 4) return nullptr;
    // User shaders bypass the banks: each call builds a new one, and its creation reference goes
    // straight to the caller.
    if (samplingIndex == CPostEffectVertexShader::kUserSampling)
        return createPostEffectVertexShader(m_allocator, m_device, samplingIndex, code, codeBytes,
                                            m_quad, m_declaration);
    if (samplingIndex >= CPostEffectVertexShader::kSamplingCount) return nullptr;
    // Kinds 0 to 3 share one bank, so a shader cached for kind 0 also answers kind 2 with the same
    // sampling index. Code and codeBytes matter only when the slot is still empty.
    CPostEffectVertexShader*& slot = kind == 4 ? m_bankA[samplingIndex] : m_bankB[samplingIndex];
    if (!slot) {
        slot = createPostEffectVertexShader(m_allocator, m_device, samplingIndex, code, codeBytes,
                                            m_quad, m_declaration);
        if (!slot) return nullptr;
    }
    // The bank keeps the creation reference until the system is destroyed; this one is the
    // caller's.
    slot->addRef();
    return slot;
}

void CPostEffectSystem::renderTextureSize(std::uint32_t baseWidth, std::uint32_t baseHeight,
                                          float widthScale, float heightScale,
                                          std::uint32_t fixedWidth, std::uint32_t fixedHeight,
                                          std::uint32_t* width, std::uint32_t* height) {
    auto one = [](std::uint32_t base, float scale, std::uint32_t fixed) -> std::uint32_t {
        // With a positive scale the fixed size is an offset: base 1280, scale 0.5 and fixed 16
        // give 656. Otherwise the fixed size stands alone, and 0 means the base size. Fractions
        // are cut off, so base 1281 at 0.5 gives 640.
        if (scale > 0.0f) {
            const float v = static_cast<float>(base) * scale + static_cast<float>(fixed);
            // Out-of-range sizes are clamped rather than converted undefined.
            if (!(v >= 0.0f)) return 0;
            if (v >= 65535.0f) return 65535;
            return static_cast<std::uint32_t>(v);
        }
        return fixed ? fixed : base;
    };
    *width = one(baseWidth, widthScale, fixedWidth);
    *height = one(baseHeight, heightScale, fixedHeight);
}

}  // namespace mgfx
