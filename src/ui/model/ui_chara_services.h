// What model nodes ask of the game's characters, which live above the UI: a character for a
// character number placed into a scene manager, its release, and a motion started on it. The
// program's entry installs the event area's implementation; tests install their own. Until
// then, and after a null install, the neutral services answer no character and do nothing.
//
// A handle is the character base the model node drives (a game character is one); it stays
// valid until it is released. Game thread only.
#pragma once

#include <cstdint>

namespace vantor {

class VNCharacterBase;
class VNSceneManager;

class UICharaServices {
public:
    virtual ~UICharaServices() = default;

    // The game character of the number (an index among the character tags), created or taken,
    // and placed into the scene manager's render list 0; null when there is none.
    virtual VNCharacterBase* acquireChara(std::int32_t /*number*/, VNSceneManager* /*scene*/) {
        return nullptr;
    }
    // Releases the handle and clears it; a null handle does nothing.
    virtual void releaseChara(VNCharacterBase*& handle) { handle = nullptr; }
    // Hands the six values unchanged to the character's motion play.
    virtual void playCharaMotionRaw(VNCharacterBase* /*handle*/, std::int32_t /*motion*/,
                                    float /*blendTime*/, float /*start*/, float /*end*/,
                                    bool /*loop*/, float /*speed*/) {}
};

// The installed services (the neutral ones when none is installed).
UICharaServices& uiCharaServices();
// Installs services that outlive their use; null restores the neutral ones. Answers the
// services installed before (null for the neutral ones).
UICharaServices* setUICharaServices(UICharaServices* services);

// Installs services for a scope and puts back what was installed before.
class ScopedUICharaServices {
public:
    explicit ScopedUICharaServices(UICharaServices* services)
        : m_previous(setUICharaServices(services)) {}
    ~ScopedUICharaServices() { setUICharaServices(m_previous); }
    ScopedUICharaServices(const ScopedUICharaServices&) = delete;
    ScopedUICharaServices& operator=(const ScopedUICharaServices&) = delete;

private:
    UICharaServices* m_previous;
};

}  // namespace vantor
