// The shader object: parameters by name and by handle, handle resolution and parameter blocks.
#include "gfx/shader/shader.h"

namespace mgfx {

bool CShader::writeSlot(CShaderParameterBlock* block, std::int32_t handle, std::int32_t type,
                        std::uint32_t count, const void* data) {
    const std::uint32_t n = shaderHandleIndex(handle);
    const SShaderParamSlot* slot = block->slot(n);
    if (!slot) return false;
    if (slot->declaredCount != 0) return block->setValues(n, type, 0, count, data);
    return block->setValue(n, type, data);
}

std::int32_t CShader::ownParameterIndex(const char* name) const {
    if (!name || !m_ownBlock) return -1;
    return findShaderParameterIndex(m_ownBlock->m_table, name);
}

bool CShader::setParameterByName(const char* name, std::int32_t type, std::uint32_t count,
                                 const void* data) {
    if (!name) return false;
    if (const std::int32_t i = ownParameterIndex(name); i >= 0)
        return writeSlot(m_ownBlock, i, type, count, data);
    for (CShaderParameterBlock* block : m_external) {
        if (!block) continue;
        const std::int32_t i = findShaderParameterIndex(block->m_table, name);
        if (i >= 0) return writeSlot(block, i, type, count, data);
    }
    return false;
}

bool CShader::setParameter(std::int32_t handle, std::int32_t type, std::uint32_t count,
                           const void* data, const char* name) {
    const std::int32_t local = handle & 0x3FFF;
    auto tryExternals = [&](std::uint32_t start) {
        for (std::uint32_t k = 0; k < kExternalBlocks; ++k) {
            CShaderParameterBlock* block = m_external[(start + k) % kExternalBlocks];
            if (!block) continue;
            const std::int32_t h = block->resolveHandle(local, name);
            if (h >= 0) return writeSlot(block, h, type, count, data);
        }
        return false;
    };
    if (handle > 0x3FFF) {
        const std::uint32_t selector = static_cast<std::uint32_t>(handle) >> 14;
        if (tryExternals((selector - 1) % kExternalBlocks)) return true;
    }
    if (m_ownBlock) {
        const std::int32_t h = m_ownBlock->resolveHandle(local, name);
        if (h >= 0) return writeSlot(m_ownBlock, h, type, count, data);
    }
    if (handle >= 0 && handle <= 0x3FFF) return tryExternals(0);
    return false;
}

void CShader::setParameters(std::uint32_t count, SShaderParamRequest* requests) {
    if (!m_ownBlock || !requests) return;
    for (std::uint32_t i = 0; i < count; ++i) {
        SShaderParamRequest& r = requests[i];
        std::int32_t found = m_ownBlock->resolveHandle(r.handle, r.name);
        if (found < 0) {
            for (std::uint32_t b = 0; b < kExternalBlocks && found < 0; ++b) {
                if (!m_external[b]) continue;
                const std::int32_t h = m_external[b]->resolveHandle(r.handle, r.name);
                if (h >= 0) found = h + static_cast<std::int32_t>((b + 1) * 16384);
            }
        }
        // The 16-bit field keeps selectors 0 to 3; the fourth block is reached by name.
        r.handle = found < 0 ? 0xFFFF : static_cast<std::uint16_t>(found);
    }
}

bool CShader::addParameterBlock(CShaderParameterBlock* block) {
    if (!block) return false;
    for (CShaderParameterBlock*& slot : m_external) {
        if (slot) continue;
        slot = block;
        block->addRef();
        return true;
    }
    return false;
}

CShaderParameterBlock* CShader::findParameterBlockOf(const SShaderParamTable* description) const {
    for (CShaderParameterBlock* block : m_external) {
        if (!block) continue;
        for (const SShaderParamTable* t = block->m_table; t; t = t->parent)
            if (t == description) return block;
    }
    return nullptr;
}

}  // namespace mgfx
