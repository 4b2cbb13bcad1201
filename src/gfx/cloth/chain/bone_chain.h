// One bone chain of a character: a run of consecutive bones built from one row of the
// character's bone-chain settings. For now a chain only records its set-up, initialisation and
// per-frame updates; it moves no bone yet. Game thread only.
#pragma once

#include <cstdint>

namespace mgfx {
class CModelObject;
}  // namespace mgfx

struct BoneChainParam;
struct SkinStringCharacter;

// What owns a character's chains: the settings store rebuilds every registered holder when its
// settings change, and a chain reaches the character's model through its holder.
class IBoneChainHolder {
public:
    // Rebuilds the holder's chains from the current settings; the number of chains.
    virtual std::int32_t rebuild() = 0;
    // The model whose bone matrices the chains work on (may be null).
    virtual mgfx::CModelObject* boneChainModel() = 0;

protected:
    virtual ~IBoneChainHolder() = default;
};

// One settings row: the chain runs from headBone to tailBone (bone indices, inclusive).
struct BoneChainParam {
    std::int32_t headBone = 0;
    std::int32_t tailBone = 0;
};

class BoneChain {
public:
    // Takes the holder and a copy of the row; the chain starts enabled and uninitialised.
    void setup(IBoneChainHolder* holder, const BoneChainParam& param,
               const SkinStringCharacter& settings);
    // Called once the model's world bone matrices are computed.
    void initialise();
    // One frame of dt seconds.
    void update(float dt);

    void setDisabled(bool disabled) { m_disabled = disabled; }
    bool isDisabled() const { return m_disabled; }
    bool isInitialised() const { return m_initialised; }
    std::uint32_t updateCount() const { return m_updates; }
    IBoneChainHolder* holder() const { return m_holder; }
    const BoneChainParam& param() const { return m_param; }

private:
    IBoneChainHolder* m_holder = nullptr;
    BoneChainParam m_param{};
    bool m_disabled = false;
    bool m_initialised = false;
    std::uint32_t m_updates = 0;
};
