// The field element base: the enabled byte every field character, gimmick and HUD element
// carries, and its switch.
#pragma once

#include <cstdint>

class FMIElement {
public:
    virtual ~FMIElement() = default;
    virtual bool isEnabled() const { return enabled != 0; }
    // Stores the flag; the HUD elements' rules (force applies at once) are their own.
    virtual void setEnabled(bool on, bool force) {
        static_cast<void>(force);
        enabled = on ? 1 : 0;
    }
    void setEnabled(bool on) { setEnabled(on, false); }
    std::uint8_t enabled = 1;
};
