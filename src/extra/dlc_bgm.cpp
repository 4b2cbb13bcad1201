// The downloadable music registry's pack list.
#include "extra/dlc_bgm.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "system/data/table_file_check.h"
#include "system/data/xml_document.h"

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

bool DLCBgm::loadAll(bool (*quitting)()) {
    m_targetCount = 0;
    m_packs.clear();
    vantor::VNXMLDocument targets;
    if (targets.loadRootFile(kTargetFile) != vantor::XML_ID_SUCCESS) return false;
    const tinyxml2::XMLElement* root = targets.RootElement();
    if (root == nullptr) return false;
    for (const tinyxml2::XMLElement* target = root->FirstChildElement("target"); target != nullptr;
         target = target->NextSiblingElement("target"))
        ++m_targetCount;
    if (m_targetCount == 0) return true;
    for (std::int32_t number = 0; number < kMaxPacks; ++number) {
        char name[256];
        std::snprintf(name, sizeof name, "DLC/bgm/pack%02d.xml", static_cast<int>(number));
        if (!vantor::isRootXmlFileReadable(name)) continue;
        addPack(number);
        if (quitting != nullptr && quitting()) break;
    }
    return true;
}
