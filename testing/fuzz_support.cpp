// A graphics system without a file system, for fuzz targets.
#include "testing/fuzz_support.h"

#include "system/mgfx/system.h"

namespace z64test {

BareSystem::BareSystem(std::size_t blockBytes) : m_block(blockBytes) {
    mgfx::S_SYSTEM_CONFIG config = mgfx::defaultSystemConfig();
    config.fileSystem.flags = 0;
    m_system = mgfx::createSystemInBlock(m_block.data(), m_block.size(), &config);
    fuzzCheck(m_system != nullptr);
}

BareSystem::~BareSystem() {
    if (m_system != nullptr) m_system->release();
}

}  // namespace z64test
