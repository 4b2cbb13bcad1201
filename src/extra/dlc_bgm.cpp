// The downloadable music registry's pack list.
#include "extra/dlc_bgm.h"

#include <algorithm>
#include <memory>

namespace {
std::unique_ptr<DLCBgm> g_dlcBgm;
}  // namespace

DLCBgm* DLCBgm::instance() { return g_dlcBgm.get(); }

DLCBgm& DLCBgm::create() {
    if (!g_dlcBgm) g_dlcBgm = std::make_unique<DLCBgm>();
    return *g_dlcBgm;
}

void DLCBgm::destroy() { g_dlcBgm.reset(); }

bool DLCBgm::addPack(std::int32_t number) {
    if (number < 0 || number >= kMaxPacks) return false;
    const auto at = std::lower_bound(m_packs.begin(), m_packs.end(), number);
    if (at != m_packs.end() && *at == number) return false;
    m_packs.insert(at, number);
    return true;
}

bool DLCBgm::hasPack(std::int32_t number) const {
    return std::binary_search(m_packs.begin(), m_packs.end(), number);
}
