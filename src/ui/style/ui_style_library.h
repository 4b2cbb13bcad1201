// A layout database's library of styles read from "uis_" files. For now it loads and holds
// nothing: every load answers false.
#pragma once

namespace vantor {

class UIStyleLibrary {
public:
    // Loads nothing for now; false.
    bool loadFile(const char* path);
    // Forgets every style (there are none yet).
    void clear();
};

}  // namespace vantor
