// The part set's lookups: parts by combined name, model name and render flags, locators by
// name, and the nearest point lights written into each part's material parameters.
#include <cctype>
#include <cstring>

#include "scene/curve/envelope.h"
#include "scene/light/light_list.h"
#include "scene/manager/scene_manager.h"
#include "scene/stage/map_parts.h"

namespace vantor {
namespace {

// Answers queries by scanning the name index, the parts or the locators from front to back, so
// results come in container order and a find returns the first match. The collecting methods
// append to the caller's list without clearing it, so several queries can share one list and a
// part can appear in it twice. The comparison helpers reject null on either side, which makes a
// null name or pattern match nothing, while an empty pattern is contained in every string. The
// last method turns the scene's light list into material parameters of the parts.
bool mapLookupContains(const char* text, const char* pattern) {
    return text != nullptr && pattern != nullptr && std::strstr(text, pattern) != nullptr;
}

bool mapLookupEquals(const char* text, const char* name) {
    return text != nullptr && name != nullptr && std::strcmp(text, name) == 0;
}

// Compares whole strings. The end test comes after the difference test, so a zero there means that
// both strings ended together: "door" against "doorx" already fails at the fifth character. The
// casts keep negative char values out of toupper, where they would be undefined.
bool mapLookupEqualsIgnoreCase(const char* text, const char* name) {
    if (text == nullptr || name == nullptr) return false;
    for (;; ++text, ++name) {
        const int a = std::toupper(static_cast<unsigned char>(*text));
        const int b = std::toupper(static_cast<unsigned char>(*name));
        if (a != b) return false;
        if (a == 0) return true;
    }
}

}  // namespace

// Also writes the value into each match. Parts that don't match keep the value of an earlier
// selection, as nothing is reset here.
void VNMapPartSet::selectParts(const char* pattern, std::vector<VNFieldObject*>& list,
                               std::int32_t value) {
    for (const auto& [name, part] : m_nameIndex) {
        if (!mapLookupContains(name.c_str(), pattern)) continue;
        part->setSelectValue(value);
        list.push_back(part);
    }
}

// Needs the whole combined name with its tags, but in any case: "DOORxct_XGL_" selects
// "doorxCT_xGL_" and "door" does not.
void VNMapPartSet::selectPartsByName(const char* name, std::vector<VNFieldObject*>& list,
                                     std::int32_t value) {
    for (const auto& [entry, part] : m_nameIndex) {
        if (!mapLookupEqualsIgnoreCase(entry.c_str(), name)) continue;
        part->setSelectValue(value);
        list.push_back(part);
    }
}

void VNMapPartSet::collectPartsByName(const char* name, std::vector<VNFieldObject*>& list) const {
    for (const auto& [entry, part] : m_nameIndex) {
        if (mapLookupEquals(entry.c_str(), name)) list.push_back(part);
    }
}

// Case-sensitive, unlike selectPartsByName. When several parts share a combined name, the one
// indexed first is returned.
VNFieldObject* VNMapPartSet::findPartByName(const char* name) const {
    for (const auto& [entry, part] : m_nameIndex) {
        if (mapLookupEquals(entry.c_str(), name)) return part;
    }
    return nullptr;
}

// The pattern may be a tag: "xCT_" finds "doorxCT_xGL_" but not "gatexCT2_", since the underscore
// has to follow directly.
VNFieldObject* VNMapPartSet::findPartByPattern(const char* pattern) const {
    for (const auto& [entry, part] : m_nameIndex) {
        if (mapLookupContains(entry.c_str(), pattern)) return part;
    }
    return nullptr;
}

// Scans the parts instead of the name index, so a part that has no entry in the index is found
// too.
void VNMapPartSet::collectPartsByModelName(const char* pattern,
                                           std::vector<VNFieldObject*>& list) const {
    for (VNFieldObject* part : m_parts) {
        if (mapLookupContains(part->getModelName(), pattern)) list.push_back(part);
    }
}

void VNMapPartSet::collectPartsByModelNameIgnoreCase(const char* name,
                                                     std::vector<VNFieldObject*>& list) const {
    for (VNFieldObject* part : m_parts) {
        if (mapLookupEqualsIgnoreCase(part->getModelName(), name)) list.push_back(part);
    }
}

VNFieldObject* VNMapPartSet::findPartByModelName(const char* pattern) const {
    for (VNFieldObject* part : m_parts) {
        if (mapLookupContains(part->getModelName(), pattern)) return part;
    }
    return nullptr;
}

// One shared bit is enough for a match, and a mask of 0 matches nothing.
void VNMapPartSet::collectPartsByFlags(std::uint32_t mask,
                                       std::vector<VNFieldObject*>& list) const {
    for (VNFieldObject* part : m_parts) {
        if ((part->renderFlags & mask) != 0) list.push_back(part);
    }
}

// The list receives addresses of the set's own elements, so they stay usable only while those
// elements stay where they are.
void VNMapPartSet::collectLocators(const char* pattern, std::vector<VNLocator*>& list) {
    for (VNLocator& locator : m_locators) {
        if (mapLookupContains(locator.name.c_str(), pattern)) list.push_back(&locator);
    }
}

void VNMapPartSet::collectLocatorsByName(const char* name, std::vector<VNLocator*>& list) {
    for (VNLocator& locator : m_locators) {
        if (mapLookupEqualsIgnoreCase(locator.name.c_str(), name)) list.push_back(&locator);
    }
}

void VNMapPartSet::applyNearestPointLights(VNSceneManager* sceneManager) {
    if (sceneManager == nullptr) return;
    static const char* const kNames[2][3] = {{"g_lightPos0", "g_lightAtt0", "g_lightCol0"},
                                             {"g_lightPos1", "g_lightAtt1", "g_lightCol1"}};
    for (VNFieldObject* part : m_parts) {
        // Null before the search, so a slot that gets no light can be told apart below.
        const VNPointLight* lights[2] = {nullptr, nullptr};
        sceneManager->lightList.findNearestPointLights(part->transforms[0].translation, lights[0],
                                                       lights[1]);
        for (int k = 0; k < 2; ++k) {
            const VNPointLight* light = lights[k];
            // An empty slot is skipped without writing, so the part keeps the parameter values it
            // had for that slot.
            if (light == nullptr) continue;
            const Vector3 position{light->position.x, light->position.y, light->position.z, 0.0f};
            part->setMaterialParameterVector3(kNames[k][0], position);
            part->setMaterialParameterVector4(kNames[k][1], light->attenuation);
            part->setMaterialParameterVector4(kNames[k][2], light->color);
        }
    }
}

}  // namespace vantor
