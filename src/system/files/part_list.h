// The part list of a map package: the groups of placed objects (parts) and of named points
// (locators), each group with its instances. Plain data with a reference count; the map's part
// set reads only the fields below.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "system/mgfx/resource.h"

namespace vantor {

struct VNPartInstance {
    float position[4] = {0, 0, 0, 0};  // the fourth value is not read
    float rotation[4] = {0, 0, 0, 0};  // Euler angles, radians; the fourth is not read
    float scale[4] = {1, 1, 1, 0};     // the fourth value is not read
    std::uint32_t word = 0;            // not read
    std::string name;
};

struct VNPartGroup {
    std::uint32_t word = 0;  // not read
    std::string name;        // a locator group's effect-name pattern
    // Entry indices into the object package; an index at or beyond its entry count means none.
    std::int32_t models[3] = {-1, -1, -1};
    std::int32_t collision = -1;
    std::int32_t motion = -1;
    std::int32_t lightMap = -1;
    std::uint32_t word2 = 0;  // not read
    std::vector<VNPartInstance> instances;
};

class VNPartList : public mgfx::CResource {
public:
    // Empty, one reference; the C runtime's memory.
    static VNPartList* create() {
        VNPartList* list = new VNPartList();
        list->addRef();
        return list;
    }

    std::vector<VNPartGroup> parts;
    std::vector<VNPartGroup> locators;

    void onFinalRelease() override { delete this; }

private:
    VNPartList() = default;
};

}  // namespace vantor
