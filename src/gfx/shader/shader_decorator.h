// The decorated form of a shader class: T followed in its allocation by a chain of accessories,
// which see every step of the shader's life after (or, for release steps, before) T's own.
//
// CShaderDecorator<T> adds no field: its chain starts at the first 16-byte boundary behind the
// object. createDecoratedShader builds it from the accessory records of a shader file, or the
// plain T when no record has a creator. Used by the drawing thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "gfx/shader/shader.h"
#include "gfx/shader/shader_accessory.h"

namespace mgfx {

template <class T>
class CShaderDecorator final : public T {
public:
    // Byte offset of the chain from the object.
    static constexpr std::size_t kChainOffset = (sizeof(T) + 15) & ~std::size_t{15};

    CShaderDecorator() { this->m_status &= ~std::uint32_t{CShader::IN_DECORATED_COMMIT}; }
    ~CShaderDecorator() override { destroyAccessoryChain(accessoryHead()); }

    CShaderAccessory* accessoryHead() {
        return std::launder(reinterpret_cast<CShaderAccessory*>(
            reinterpret_cast<unsigned char*>(this) + kChainOffset));
    }

    bool activate() override {
        if (!T::activate()) return false;
        return activateAccessoryChain(accessoryHead(), this);
    }
    void detachTextureSet() override {
        detachAccessoryChain(accessoryHead(), this);
        T::detachTextureSet();
    }
    bool commit() override {
        if (this->m_status & CShader::VARIATION_PENDING) this->selectBestVariation();
        this->m_status |= CShader::IN_DECORATED_COMMIT;
        this->resolveTechniqueTable();
        notifyAccessoryChain(accessoryHead(), this);
        const bool result = T::commit();
        this->m_status &= ~std::uint32_t{CShader::IN_DECORATED_COMMIT};
        return result;
    }
    void onSetParameter(std::uint32_t id, const void* value, void* resource) override {
        T::onSetParameter(id, value, resource);
        forwardAccessoryChainParameter(accessoryHead(), id, value, resource, this);
    }
    bool isReady() override {
        if (!T::isReady()) return false;
        return checkAccessoryChain(accessoryHead(), this);
    }
    void bindTechniqueParameters(SShaderSamplerBindingTable& table) override {
        T::bindTechniqueParameters(table);
        setupAccessoryChainTechnique(accessoryHead(), this);
    }
    void* findAccessory(const char* name) override {
        return mgfx::findAccessory(accessoryHead(), name);
    }
    bool selectVariation(std::uint32_t n) override {
        const bool result = T::selectVariation(n);
        constexpr std::uint32_t kRenotify = CShader::IN_DECORATED_COMMIT | CShader::RESOLVE_AT_ONCE;
        if (result && (this->m_status & kRenotify) == kRenotify)
            notifyAccessoryChain(accessoryHead(), this);
        return result;
    }
};

namespace shader_detail {
// The own block's memory for the table plus 'extraSlots' slots; 0 with neither.
std::size_t decoratedOwnBytes(const SShaderParamTable* table, std::uint32_t extraSlots);
}  // namespace shader_detail

// Makes a shader of class T from info with the accessories its data names, in one allocation:
// the object, the accessories (each on a 16-byte boundary), the own block (the table as the
// accessories extend it, with their added slots), the constant-map arrays and the key buffers.
// The accessories' parameter blocks (at most four) come before the caller's external blocks.
// Without an accessory that has a creator, the plain T (createShader). Null, with nothing left
// allocated, when a record leaves part A, a required accessory has no creator, a creator
// refuses, the blocks come to more than four, memory fails or initialisation (or, with
// allTables, the creation of every constant map) fails. The caller keeps its reference to the
// data.
template <class T>
T* createDecoratedShader(const SShaderCreateInfo& info, bool allTables = false) {
    using shader_detail::alignUp;
    std::size_t chainBytes = 0;
    std::uint32_t extraSlots = 0;
    if (!measureShaderAccessories(info.data, chainBytes, extraSlots)) return nullptr;
    if (chainBytes == 0) {
        T* plain = createShader<T>(info);
        if (plain && allTables && !plain->createAllConstantTables()) {
            plain->release();
            return nullptr;
        }
        return plain;
    }
    using D = CShaderDecorator<T>;
    const std::size_t ownBytes = shader_detail::decoratedOwnBytes(info.ownTable, extraSlots);
    if ((info.ownTable || extraSlots) && ownBytes == 0) return nullptr;
    const std::uint32_t vertexCount = info.data->vertexShaderCount();
    const std::uint32_t pixelCount = info.data->pixelShaderCount();
    const std::uint32_t keyBytes = info.data->variationBytes();
    const std::size_t chainAt = D::kChainOffset;
    const std::size_t ownAt = chainAt + chainBytes;
    const std::size_t vertexAt = ownAt + alignUp(ownBytes);
    const std::size_t pixelAt = vertexAt + sizeof(SShaderConstantMap*) * vertexCount;
    const std::size_t keyAt = alignUp(pixelAt + sizeof(SShaderConstantMap*) * pixelCount);
    const std::size_t total = keyAt + alignUp(2 * std::size_t{keyBytes});
    IMemoryAllocator* allocator = info.allocator;
    auto* memory = static_cast<unsigned char*>(shader_detail::allocateShader(allocator, total));
    if (!memory) return nullptr;
    CShaderAccessory* head = buildAccessoryChain(memory + chainAt, info.data, 0, nullptr);
    const SShaderParamTable* ownTable =
        head ? linkAccessoryParameterNames(head, info.ownTable) : nullptr;
    CShaderParameterBlock* blocks[CShader::kExternalBlocks + 1] = {};
    std::uint32_t blockCount = head ? collectAccessoryParameterBlocks(head, blocks, allocator) : 0;
    bool ok = head != nullptr && info.externalCount <= CShader::kExternalBlocks - blockCount;
    if (ok && ownTable) {
        const std::size_t needed = CShaderParameterBlock::bytesFor(ownTable);
        ok = needed != 0 && needed <= ownBytes;
    }
    if (!ok) {
        destroyAccessoryChain(head);
        shader_detail::freeShaderMemory(allocator, memory);
        return nullptr;
    }
    for (std::uint32_t i = 0; i < info.externalCount; ++i) blocks[blockCount++] = info.externals[i];
    D* shader = new (memory) D();
    shader->addRef();
    if (!shader->initialize(info.device, allocator, info.data, ownTable ? memory + ownAt : nullptr,
                            ownTable, blockCount, blocks,
                            reinterpret_cast<SShaderConstantMap**>(memory + vertexAt),
                            reinterpret_cast<SShaderConstantMap**>(memory + pixelAt),
                            keyBytes ? memory + keyAt : nullptr, info.stateManager) ||
        (allTables && !shader->createAllConstantTables())) {
        shader->release();
        return nullptr;
    }
    return shader;
}

}  // namespace mgfx
