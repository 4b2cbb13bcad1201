// The downloadable music registry's pack list.
#include "extra/dlc_bgm.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <utility>

#include "system/files/data/table_file_check.h"
#include "system/files/data/xml_document.h"

namespace {
// Owns the one music registry of the process and answers look-ups on it. Two vectors run in step:
// a number's position in the sorted m_packs is also the position of its tracks in m_packTracks, so
// addPack grows both at one index, and addTrack and getPackTrack find the slot by binary search.
// loadAll empties all the lists and refills the pack numbers through addPack, so targets and
// tracks have to be added after it, not before.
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
    // The track slot goes in first, because inserting into m_packs invalidates `at`. With packs
    // {0, 31}, adding 3 gives index 1 in both vectors and moves the tracks of 31 to index 2.
    m_packTracks.emplace(m_packTracks.begin() + std::distance(m_packs.begin(), at));
    m_packs.insert(at, number);
    return true;
}

bool DLCBgm::hasPack(std::int32_t number) const {
    return std::binary_search(m_packs.begin(), m_packs.end(), number);
}

bool DLCBgm::loadAll(bool (*quitting)()) {
    // Cleared before the file is tried, so a failed load leaves an empty registry and not the
    // previous contents.
    m_targetCount = 0;
    m_packs.clear();
    m_packTracks.clear();
    m_targets.clear();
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
        // Asked only after a pack was added: absent or unreadable numbers are passed over without
        // asking, and the pack just read stays in the list.
        if (quitting != nullptr && quitting()) break;
    }
    return true;
}

void DLCBgm::addTarget(std::vector<std::string> files) { m_targets.push_back(std::move(files)); }

bool DLCBgm::addTrack(std::int32_t pack, const DownloadableTrackInfo& track) {
    const auto at = std::lower_bound(m_packs.begin(), m_packs.end(), pack);
    // lower_bound yields the first number not below the one asked, so the equality test is what
    // refuses a missing pack: with {0, 3}, asking for 1 lands on 3.
    if (at == m_packs.end() || *at != pack) return false;
    m_packTracks[static_cast<std::size_t>(std::distance(m_packs.begin(), at))].push_back(track);
    return true;
}

std::int32_t DLCBgm::findTargetsFor(const char* path, std::vector<std::int32_t>* out) const {
    if (out == nullptr) return 0;
    out->clear();
    if (path == nullptr) return 0;
    for (std::size_t target = 0; target < m_targets.size(); ++target) {
        const std::vector<std::string>& files = m_targets[target];
        // any_of stops at the first fragment found, so a target is listed once however many match,
        // and a target without fragments is never listed.
        const bool covered = std::any_of(files.begin(), files.end(), [path](const std::string& f) {
            return std::strstr(path, f.c_str()) != nullptr;
        });
        if (covered) out->push_back(static_cast<std::int32_t>(target));
    }
    return static_cast<std::int32_t>(out->size());
}

bool DLCBgm::getPackTrack(std::int32_t pack, std::int32_t track, DownloadableTrackInfo* out) const {
    const auto at = std::lower_bound(m_packs.begin(), m_packs.end(), pack);
    if (out == nullptr || at == m_packs.end() || *at != pack) return false;
    const auto& tracks = m_packTracks[static_cast<std::size_t>(std::distance(m_packs.begin(), at))];
    if (track < 0 || static_cast<std::size_t>(track) >= tracks.size()) return false;
    *out = tracks[static_cast<std::size_t>(track)];
    return true;
}
