// A layout database's library of animations read from "uia_" files. For now it loads and
// holds nothing: every load answers false.
#pragma once

namespace vantor {

class UIAnimLibrary {
public:
    // Loads nothing for now; false.
    bool loadFile(const char* path);
    // Forgets every animation (there are none yet).
    void clear();
};

}  // namespace vantor
