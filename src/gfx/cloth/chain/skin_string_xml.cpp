// The bone-chain settings store.
#include "gfx/cloth/chain/skin_string_xml.h"

#include <algorithm>
#include <new>
#include <utility>

namespace {

// The one store, null until getOrCreate and again after release. Settings and holders are kept
// apart: setCharacter changes only the rows, and rebuildHolders then lets the registered holders
// act on them. Holders are raw pointers the store does not own.
SkinStringXml* gSkinStringStore = nullptr;

}  // namespace

SkinStringXml* SkinStringXml::getOrCreate() {
    if (gSkinStringStore == nullptr) gSkinStringStore = new (std::nothrow) SkinStringXml();
    return gSkinStringStore;
}

SkinStringXml* SkinStringXml::instance() { return gSkinStringStore; }

void SkinStringXml::release() {
    delete gSkinStringStore;
    gSkinStringStore = nullptr;
}

const SkinStringCharacter* SkinStringXml::findCharacter(std::int32_t charaBase) const {
    const auto it = m_characters.find(charaBase);
    return it != m_characters.end() ? &it->second : nullptr;
}

void SkinStringXml::setCharacter(std::int32_t charaBase, std::vector<BoneChainParam> params) {
    // Erasing the entry makes findCharacter return null, not a character with no rows.
    if (params.empty()) {
        m_characters.erase(charaBase);
        return;
    }
    m_characters[charaBase].params = std::move(params);
}

void SkinStringXml::registerHolder(IBoneChainHolder* holder) {
    if (holder == nullptr) return;
    unregisterHolder(holder);
    m_holders.push_back(holder);
}

void SkinStringXml::unregisterHolder(IBoneChainHolder* holder) {
    const auto it = std::find(m_holders.begin(), m_holders.end(), holder);
    if (it != m_holders.end()) m_holders.erase(it);
}

void SkinStringXml::rebuildHolders() {
    // A copy: a rebuild may register or unregister holders.
    const std::vector<IBoneChainHolder*> holders = m_holders;
    for (IBoneChainHolder* holder : holders) {
        // Checked against the live list, since an earlier rebuild may have unregistered this
        // holder and its pointer may no longer be valid. A holder first registered during the pass
        // waits for the next one.
        if (std::find(m_holders.begin(), m_holders.end(), holder) != m_holders.end())
            holder->rebuild();
    }
}
