// One bone chain of a character (no motion yet).
#include "gfx/cloth/chain/bone_chain.h"

#include "gfx/cloth/chain/skin_string_xml.h"

void BoneChain::setup(IBoneChainHolder* holder, const BoneChainParam& param,
                      const SkinStringCharacter& /*settings*/) {
    m_holder = holder;
    m_param = param;
    m_disabled = false;
    m_initialised = false;
    m_updates = 0;
}

void BoneChain::initialise() { m_initialised = true; }

void BoneChain::update(float /*dt*/) { ++m_updates; }
