// The field element base: the enabled byte every field character and gimmick carries.
#pragma once

#include <cstdint>

class FMIElement {
public:
    virtual ~FMIElement() = default;
    virtual bool isEnabled() const { return enabled != 0; }
    virtual void setEnabled(bool on) { enabled = on ? 1 : 0; }
    std::uint8_t enabled = 1;
};
