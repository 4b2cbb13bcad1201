// The guide text: a guide gimmick's text faded in in the node "fm_guide" of the HUD's second
// layout while the player is near it, and out when the player leaves; it remembers whose text it
// shows and ignores the others' hide requests. Game thread only.
#pragma once

#include <cstdint>

#include "camera/camera/util_move.h"
#include "field/hud/fm_advertise.h"

class FMChangeInfo : public FMAdvertise {
public:
    enum Phase : std::int32_t { kIdle = -1, kFadingIn = 0, kShown = 1, kFadingOut = 2 };
    static constexpr float kFadeSeconds = 0.5f;

    explicit FMChangeInfo(vantor::UIDataBase* layout);

    // Rule A on the guide's node.
    void setEnabled(bool on, bool force) override;
    using FMIElement::setEnabled;

    void show(std::int32_t key, const char* text);
    void hide(std::int32_t key);
    void reset();
    bool update(float dt);

    std::int32_t phase() const { return m_phase; }
    std::int32_t ownerKey() const { return m_ownerKey; }
    const UtilMove<float>& fade() const { return m_fade; }

private:
    vantor::UINode* m_guideNode = nullptr;
    std::int32_t m_phase = kIdle;
    UtilMove<float> m_fade{};
    std::int32_t m_ownerKey = -1;
};
