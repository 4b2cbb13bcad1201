// A portrait icon: an id, a layout of its own (empty) and a visible flag. Nothing creates one
// yet; the portrait slots keep a null icon. Game thread only.
#pragma once

#include <cstdint>

#include "ui/database/ui_database.h"

class BucIcon {
public:
    BucIcon();
    virtual ~BucIcon();
    BucIcon(const BucIcon&) = delete;
    BucIcon& operator=(const BucIcon&) = delete;

    std::int32_t id = -1;
    vantor::UIDataBase layout;
    std::uint8_t visible = 1;
};
