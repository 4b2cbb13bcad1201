// The post effect, its techniques and the parameter container.
#include "gfx/posteffect/posteffect.h"

#include <cstring>
#include <new>

#include "gfx/device/graphics_device.h"
#include "gfx/posteffect/posteffect_device_state.h"
#include "gfx/posteffect/posteffect_functor.h"
#include "gfx/posteffect/posteffect_shader.h"
#include "gfx/posteffect/posteffect_system.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/string_hash.h"

namespace mgfx {
namespace {

// Runs post-effect techniques on a device and stores the parameter values they work with. A render
// call puts the input scene and the container's own render textures into the effect's texture
// list, then the chosen technique runs its functors between saving and restoring device state. A
// container is built from the shader's descriptions as one block: the object, an area of linked
// nodes and a table of render textures. It holds a reference to its effect, because its setters
// check each write against that effect's shader.
constexpr S_ALLOCATION_INFO kPeEffectAlloc{25, 0};

std::size_t peNodeBytes(std::uint32_t valueSize) {
    // The node, its value and one spare word, kept pointer-aligned.
    const std::size_t n = sizeof(SPostEffectParamNode) + valueSize + 4;
    // Rounds up so that the next node starts aligned: with an alignment of 8, 61 bytes become 64.
    // createParamContainer measures with this function and addNode consumes with it, so both see
    // the same sizes.
    return (n + alignof(SPostEffectParamNode) - 1) & ~(alignof(SPostEffectParamNode) - 1);
}

}  // namespace

// ---- Technique ----------------------------------------------------------------------------------

CPostEffectTechnique::CPostEffectTechnique(IMemoryAllocator* owner, std::uint32_t techniqueIndex,
                                           std::uint32_t count, CPostEffectFunctor** table)
    : allocator(owner), index(techniqueIndex), functorCount(count), functors(table) {
    // The table comes from the caller and must have room for count pointers. It is emptied here
    // because attach reads null as a free place.
    for (std::uint32_t i = 0; i < count; ++i) functors[i] = nullptr;
}

CPostEffectTechnique::~CPostEffectTechnique() {
    for (std::uint32_t i = 0; i < functorCount; ++i) safeRelease(functors[i]);
}

void CPostEffectTechnique::onFinalRelease() {
    IMemoryAllocator* owner = allocator;
    // The owner was copied first because the member is gone after this call. With a null owner the
    // object is destroyed but its memory is left alone.
    this->~CPostEffectTechnique();
    if (owner) owner->free(this);
}

// On success the caller's reference passes to the technique: none is added here, and the
// destructor releases it. False means the table is full, and the functor stays the caller's.
bool CPostEffectTechnique::attach(CPostEffectFunctor* functor) {
    for (std::uint32_t i = 0; i < functorCount; ++i) {
        if (!functors[i]) {
            functors[i] = functor;
            return true;
        }
    }
    return false;
}

bool CPostEffectTechnique::render(CPostEffectParamContainer* container, CDX9GraphicsDevice* device,
                                  CPostEffectShader* shader) {
    if (!device) return false;
    bool any = false;
    for (std::uint32_t i = 0; i < functorCount; ++i) any = any || functors[i];
    // A technique without functors counts as rendered and leaves the device state untouched.
    if (!any) return true;
    // Captured before the depth settings change, so the restore below brings back the caller's
    // values. The functors run in table order with depth writes and depth testing switched off.
    const SPostEffectDeviceState saved = capturePostEffectDeviceState(*device);
    device->setZWriteEnable(false);
    setZEnableCached(device, false);
    for (std::uint32_t i = 0; i < functorCount; ++i)
        if (functors[i]) functors[i]->execute(container, device, shader);
    restorePostEffectDeviceState(*device, saved);
    return true;
}

// ---- Effect -------------------------------------------------------------------------------------

CPostEffect::~CPostEffect() {
    // A null table is tolerated whatever techniqueCount says.
    for (std::uint32_t i = 0; techniques && i < techniqueCount; ++i) safeRelease(techniques[i]);
    safeRelease(textureList);
    safeRelease(shader);
    safeRelease(device);
}

void CPostEffect::onFinalRelease() {
    IMemoryAllocator* owner = allocator;
    this->~CPostEffect();
    if (owner) owner->free(this);
}

bool CPostEffect::render(CDX9Texture* input, std::uint32_t technique,
                         CPostEffectParamContainer* container) {
    if (!textureList || !shader) return false;
    CPostEffectTextureList::Entry* scene =
        textureList->findBySemanticHash(hashPostEffectName("INPUT_SCENE"));
    if (!scene) return false;
    // Without an input, the scene texture already in the list is used again; if there is none
    // either, the call fails.
    if (input) {
        textureList->setTexture(scene->key, input, scene->name, scene->semantic);
    } else if (!scene->texture) {
        return false;
    }
    // The list belongs to the effect, not the container, so it is pointed at this container's
    // textures on each call; another container may have been rendered in between. Without a
    // container the list stays as it is.
    if (container) {
        for (std::uint32_t i = 0; i < container->getRenderTextureCount(); ++i) {
            const CPostEffectParamContainer::RenderTexture* rt = container->getRenderTexture(i);
            textureList->setTexture(static_cast<std::int32_t>(rt->recordIndex), rt->texture,
                                    rt->name, rt->semantic);
        }
    }
    // The list has already been updated when a bad technique index is refused here. lastTechnique
    // changes only after a successful render.
    if (technique >= techniqueCount || !techniques[technique]) return false;
    if (!techniques[technique]->render(container, device, shader)) return false;
    lastTechnique = technique;
    return true;
}

// Works in two passes over the shader's descriptions: the first measures, the second fills. Both
// must pick entries by the same tests, or addNode runs out of room. Since extraBytes is added to
// the measured area, it leaves space for further nodes. The result carries one reference for the
// caller.
CPostEffectParamContainer* CPostEffect::createParamContainer(std::uint32_t extraBytes) {
    if (!shader || !allocator) return nullptr;
    std::size_t area = extraBytes;
    std::uint32_t privateCount = 0;
    SPostEffectParamDesc pd;
    for (std::uint32_t p = 0; p < shader->getParameterCount(); ++p) {
        shader->getParameterDesc(p, &pd);
        if (pd.inContainer || pd.inContainer2) area += peNodeBytes(pd.valueSize);
    }
    SPostEffectTextureDesc td;
    for (std::uint32_t t = 0; t < shader->getTextureCount(); ++t) {
        shader->getTextureDesc(t, &td);
        // Kind 5 textures become nodes holding a pointer, while kind 4 textures are created for
        // this container and go into the table behind the node area.
        if (td.kind == 5) area += peNodeBytes(sizeof(void*));
        if (td.kind == 4) ++privateCount;
    }
    // Rounding to 16 keeps the table behind the area aligned: 100 bytes become 112.
    area = (area + 15) & ~std::size_t{15};
    const std::size_t head = (sizeof(CPostEffectParamContainer) + 15) & ~std::size_t{15};
    const std::size_t total =
        head + area + sizeof(CPostEffectParamContainer::RenderTexture) * privateCount;
    // Zeroed memory matters for the texture nodes, whose values are not written below and so start
    // out as null pointers.
    void* memory = allocator->allocateZeroed(total, &kPeEffectAlloc);
    if (!memory) return nullptr;
    auto* c = new (memory) CPostEffectParamContainer();
    // With this reference in place, later failures can simply release the container. Its
    // destructor and onFinalRelease then undo whatever has been set up so far.
    c->addRef();
    c->m_allocator = allocator;
    c->m_area = static_cast<std::uint8_t*>(memory) + head;
    c->m_capacity = static_cast<std::uint32_t>(area);
    c->m_renderTextures =
        reinterpret_cast<CPostEffectParamContainer::RenderTexture*>(c->m_area + area);
    // Balanced by the container's destructor; it keeps the effect and its shader alive while the
    // container exists.
    addRef();
    c->m_effect = this;

    for (std::uint32_t p = 0; p < shader->getParameterCount(); ++p) {
        shader->getParameterDesc(p, &pd);
        if (!pd.inContainer && !pd.inContainer2) continue;
        SPostEffectParamNode* n = c->addNode(pd.valueSize);
        if (!n) {
            c->release();
            return nullptr;
        }
        n->nameHash = pd.nameHash;
        n->semanticHash = pd.semanticHash;
        // The shader's index is stored because it can differ from the node's position: if only
        // parameters 0 and 2 of three are in the container, parameter 2 sits at position 1.
        n->index = p;
        n->typeCode = pd.typeCode;
        n->elementCount = pd.elementCount;
        // The node starts with the shader's present value and is marked dirty at once, as if it
        // had been set.
        std::memcpy(n->value(), shader->getParameterValue(p), pd.valueSize);
        n->dirty = 1;
    }
    // Texture nodes go behind the parameter nodes, so their positions start where the parameters
    // end. Their index counts shader textures, not parameters.
    for (std::uint32_t t = 0; t < shader->getTextureCount(); ++t) {
        shader->getTextureDesc(t, &td);
        if (td.kind != 5) continue;
        SPostEffectParamNode* n = c->addNode(sizeof(void*));
        if (!n) {
            c->release();
            return nullptr;
        }
        n->nameHash = td.nameHash;
        n->semanticHash = td.semanticHash;
        n->index = t;
        n->typeCode = kPostEffectTextureType;
        n->elementCount = 1;
    }
    CPostEffectSystem* system = CPostEffectSystem::getInstance();
    for (std::uint32_t t = 0; t < shader->getTextureCount(); ++t) {
        shader->getTextureDesc(t, &td);
        if (td.kind != 4) continue;
        // A missing system and a failed creation are treated alike: the whole container is given
        // up.
        CDX9Texture* texture = system ? system->createRenderTexture(this, t) : nullptr;
        if (!texture) {
            c->release();
            return nullptr;
        }
        // The count grows only when a texture exists, so a release halfway through touches just
        // the filled entries. The table takes over the reference that came with the texture.
        c->m_renderTextures[c->m_renderTextureCount++] =
            CPostEffectParamContainer::RenderTexture{t, texture, td.name, td.semantic};
    }
    return c;
}

// ---- Container ----------------------------------------------------------------------------------

CPostEffectParamContainer::~CPostEffectParamContainer() {
    for (std::uint32_t i = 0; i < m_renderTextureCount; ++i)
        safeRelease(m_renderTextures[i].texture);
    safeRelease(m_effect);
}

void CPostEffectParamContainer::onFinalRelease() {
    // The container has its own copy of the allocator pointer because its destructor may drop the
    // last reference to the effect.
    IMemoryAllocator* owner = m_allocator;
    this->~CPostEffectParamContainer();
    if (owner) owner->free(this);
}

SPostEffectParamNode* CPostEffectParamContainer::addNode(std::uint32_t valueSize) {
    const std::size_t bytes = peNodeBytes(valueSize);
    // m_used does not exceed m_capacity, so the subtraction cannot wrap. With 112 bytes of area
    // and 64 used, a node of 56 is refused because 48 are left.
    if (bytes > m_capacity - m_used) return nullptr;
    auto* n = new (m_area + m_used) SPostEffectParamNode{};
    n->valueSize = valueSize;
    m_used += static_cast<std::uint32_t>(bytes);
    // Appending at the end keeps the positions of existing nodes unchanged.
    if (m_last)
        m_last->next = n;
    else
        m_first = n;
    m_last = n;
    ++m_nodeCount;
    return n;
}

SPostEffectParamNode* CPostEffectParamContainer::getNode(std::int32_t position) const {
    // The -1 of a failed search can thus be passed straight to the by-index calls, which then
    // report failure. A position past the end also gives null.
    if (position < 0) return nullptr;
    SPostEffectParamNode* n = m_first;
    for (std::int32_t i = 0; n && i < position; ++i) n = n->next;
    return n;
}

SPostEffectParamNode* CPostEffectParamContainer::findByHash(std::uint32_t hash, bool semantic,
                                                            std::int32_t* position) const {
    std::int32_t i = 0;
    // The first match wins, and hashes alone are compared, so two names with the same hash are not
    // told apart. Parameter and texture nodes are searched alike; the setters sort out the type.
    for (SPostEffectParamNode* n = m_first; n; n = n->next, ++i) {
        if ((semantic ? n->semanticHash : n->nameHash) == hash) {
            if (position) *position = i;
            return n;
        }
    }
    if (position) *position = -1;
    return nullptr;
}

std::int32_t CPostEffectParamContainer::findParameter(const char* name) const {
    // Needs no initial value, since findByHash writes the position on a hit and on a miss.
    std::int32_t position;
    findByHash(hashPostEffectName(name), false, &position);
    return position;
}

std::int32_t CPostEffectParamContainer::findParameterBySemantic(const char* semantic) const {
    std::int32_t position;
    findByHash(hashPostEffectName(semantic), true, &position);
    return position;
}

bool CPostEffectParamContainer::setValue(SPostEffectParamNode* node, const void* data,
                                         std::uint32_t size) {
    if (!node || !data || !m_effect || !m_effect->shader) return false;
    SPostEffectParamDesc d;
    // A texture node's index counts shader textures, so looking it up as a parameter would check
    // the wrong description.
    if (node->typeCode == kPostEffectTextureType) return false;
    // The size must match exactly, against both the shader and the node: a 16-byte parameter takes
    // neither 12 nor 20 bytes, so partial writes are refused and an oversized one cannot reach the
    // next node.
    if (!m_effect->shader->getParameterDesc(node->index, &d) || size != d.valueSize ||
        size != node->valueSize)
        return false;
    // The data is copied, so the caller's buffer need not outlive the call.
    std::memcpy(node->value(), data, size);
    node->dirty = 1;
    return true;
}

bool CPostEffectParamContainer::setParameterByIndex(std::int32_t position, const void* data,
                                                    std::uint32_t size) {
    return setValue(getNode(position), data, size);
}

bool CPostEffectParamContainer::setParameterByName(const char* name, const void* data,
                                                   std::uint32_t size) {
    return setValue(findByHash(hashPostEffectName(name), false, nullptr), data, size);
}

bool CPostEffectParamContainer::setParameterBySemantic(const char* semantic, const void* data,
                                                       std::uint32_t size) {
    return setValue(findByHash(hashPostEffectName(semantic), true, nullptr), data, size);
}

namespace {
bool peSetTexture(const CPostEffect* effect, SPostEffectParamNode* node,
                  const S_DX9_GD_TEXTURE* texture) {
    // The counterpart of the check in setValue: parameter nodes are refused here, so a pointer is
    // written only into a node of the texture type.
    if (!node || node->typeCode != kPostEffectTextureType || !effect || !effect->shader)
        return false;
    SPostEffectTextureDesc d;
    if (!effect->shader->getTextureDesc(node->index, &d)) return false;
    // Stores the pointer itself, not the record it leads to, and takes no reference. The record
    // must therefore outlive its use through this node. Null is accepted and stored like any other
    // pointer.
    std::memcpy(node->value(), &texture, sizeof(texture));
    node->dirty = 1;
    return true;
}
}  // namespace

bool CPostEffectParamContainer::setTextureByIndex(std::int32_t position,
                                                  const S_DX9_GD_TEXTURE* texture) {
    return peSetTexture(m_effect, getNode(position), texture);
}

bool CPostEffectParamContainer::setTextureByName(const char* name,
                                                 const S_DX9_GD_TEXTURE* texture) {
    return peSetTexture(m_effect, findByHash(hashPostEffectName(name), false, nullptr), texture);
}

bool CPostEffectParamContainer::setTextureBySemantic(const char* semantic,
                                                     const S_DX9_GD_TEXTURE* texture) {
    return peSetTexture(m_effect, findByHash(hashPostEffectName(semantic), true, nullptr), texture);
}

const void* CPostEffectParamContainer::answer(const SPostEffectParamNode* node, std::uint32_t* size,
                                              std::uint32_t* type, std::uint32_t* elements) const {
    // Each output asked for is written even when the node is null, so a failed lookup leaves size
    // 0, type kPostEffectNone and 0 elements instead of old values.
    if (size) *size = node ? node->valueSize : 0;
    if (type) *type = node ? node->typeCode : kPostEffectNone;
    if (elements) *elements = node ? node->elementCount : 0;
    // The pointer leads to the container's own storage, not a copy, so it shows later writes and
    // must not be used after the container is gone.
    return node ? node->value() : nullptr;
}

const void* CPostEffectParamContainer::getParameter(const char* name, std::uint32_t* size,
                                                    std::uint32_t* type,
                                                    std::uint32_t* elements) const {
    return answer(findByHash(hashPostEffectName(name), false, nullptr), size, type, elements);
}

const void* CPostEffectParamContainer::getParameterBySemantic(const char* semantic,
                                                              std::uint32_t* size,
                                                              std::uint32_t* type,
                                                              std::uint32_t* elements) const {
    return answer(findByHash(hashPostEffectName(semantic), true, nullptr), size, type, elements);
}

const void* CPostEffectParamContainer::getParameterByIndex(std::int32_t position,
                                                           std::uint32_t* size, std::uint32_t* type,
                                                           std::uint32_t* elements) const {
    // Uses the same positions that findParameter returns, and getNode turns an invalid one into
    // the null answer.
    return answer(getNode(position), size, type, elements);
}

}  // namespace mgfx
