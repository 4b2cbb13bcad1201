// The bone-chain settings store: per character base (model id), the rows its chains are built
// from, and the holders of chains that exist, so that new settings rebuild every holder.
//
// One store for the process, created on first use by getOrCreate and freed by release. It reads
// no file yet: settings come only through setCharacter. Game thread only.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "gfx/cloth/chain/bone_chain.h"

struct SkinStringCharacter {
    std::vector<BoneChainParam> params;  // one chain per row, in order
};

class SkinStringXml {
public:
    // The store, created on first call; null only when it cannot be allocated.
    static SkinStringXml* getOrCreate();
    // The store, or null before getOrCreate and after release.
    static SkinStringXml* instance();
    // Frees the store; the holders it knew are forgotten (they unregister from no store).
    static void release();

    // The settings of a character base, or null.
    const SkinStringCharacter* findCharacter(std::int32_t charaBase) const;
    // Replaces the settings of a character base (an empty list removes them). Holders are not
    // told: rebuildHolders does that once the settings are complete.
    void setCharacter(std::int32_t charaBase, std::vector<BoneChainParam> params);
    void clear() { m_characters.clear(); }
    std::size_t characterCount() const { return m_characters.size(); }

    // Adds the holder at the end (moved there when already present).
    void registerHolder(IBoneChainHolder* holder);
    // Removes the holder when present.
    void unregisterHolder(IBoneChainHolder* holder);
    // rebuild() on every registered holder, in registration order.
    void rebuildHolders();
    std::size_t holderCount() const { return m_holders.size(); }

private:
    SkinStringXml() = default;

    std::map<std::int32_t, SkinStringCharacter> m_characters;
    std::vector<IBoneChainHolder*> m_holders;
};
