// The curve file.
#include "scene/curve/curve_file.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/memory/memory_allocator.h"
#include "system/files/data/xml_document.h"

namespace vantor {
namespace {

// Keeps one global table of curve entries, filled from an XML document and written back in the
// same layout. A load frees the old table, makes one with as many default entries as the easing
// base, and fills those whose id number falls inside it; the getters then index it directly.
// Getter pointers go stale at the next load or release, and nothing here locks the table.
struct CurveFileTable {
    std::vector<CurveFileEntry> entries;
};

CurveFileTable* g_curveTable = nullptr;
// Set together with the table when it is created and handed back when it is destroyed, so the two
// are cleared together.
mgfx::IMemoryAllocator* g_curveTableHeap = nullptr;
std::int32_t g_curveEasingBase = 0;

constexpr const char* kCurveDataName = "CurveData";
constexpr const char* kCurveLinkerName = "CURVE_ENVELOPE_LINKER_DATA";
constexpr const char* kCurveKeyName = "CURVE_ENVELOPE_DATA";
constexpr const char* kCurveIdPrefix = "curve_obj_";

// Leading decimal digits as an int (clamped), 0 when none or absent.
std::int32_t curveFileInt(const char* text) {
    if (text == nullptr) return 0;
    char* end = nullptr;
    // Base 10 keeps zero-padded text decimal. Trailing text is ignored, so "12abc" gives 12.
    const long value = std::strtol(text, &end, 10);
    if (end == text) return 0;
    if (value < INT32_MIN) return INT32_MIN;
    if (value > INT32_MAX) return INT32_MAX;
    return static_cast<std::int32_t>(value);
}

float curveFileFloat(const char* text) {
    if (text == nullptr) return 0.0f;
    return std::strtof(text, nullptr);
}

// The number after "curve_obj_"; false when the text does not match.
bool curveFileIdNumber(const char* text, long* number) {
    const std::size_t prefix = std::strlen(kCurveIdPrefix);
    if (text == nullptr || std::strncmp(text, kCurveIdPrefix, prefix) != 0) return false;
    const char* digits = text + prefix;
    char* end = nullptr;
    // Base 10 matters for padded ids: "curve_obj_010" is 10, not octal 8. A sign is accepted, so
    // the caller has to reject negative numbers.
    const long value = std::strtol(digits, &end, 10);
    if (end == digits) return false;
    *number = value;
    return true;
}

void curveFileReadEntry(const tinyxml2::XMLElement* linker, CurveFileEntry& entry) {
    entry.initData = curveFileFloat(linker->Attribute("initData"));
    entry.num = curveFileInt(linker->Attribute("num"));
    entry.bLoop = curveFileInt(linker->Attribute("bLoop"));
    entry.offset = curveFileInt(linker->Attribute("offset"));
    std::int32_t slot = 0;
    // The slot advances for each child element, even one skipped for its name: key, other, key
    // fills slots 0 and 2. Slots without a key element keep what the entry already held.
    for (const tinyxml2::XMLElement* key = linker->FirstChildElement();
         key != nullptr && slot < kCurveFileKeys; key = key->NextSiblingElement(), ++slot) {
        if (std::strcmp(key->Name(), kCurveKeyName) != 0) continue;
        CurveFileKey& out = entry.keys[slot];
        out.point = curveFileFloat(key->Attribute("point"));
        out.frame = curveFileInt(key->Attribute("frame"));
        out.liner = curveFileInt(key->Attribute("liner"));
    }
}

void curveFileSetFloat(tinyxml2::XMLElement* element, const char* name, float value) {
    char text[64];
    // Six decimals are kept, so smaller fractions are lost on saving. The largest float needs 39
    // digits before the point, 48 characters with sign, decimals and terminator, which fits.
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    element->SetAttribute(name, text);
}

void curveFileSetInt(tinyxml2::XMLElement* element, const char* name, std::int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    element->SetAttribute(name, text);
}

}  // namespace

// Can be called with no table loaded, as the first load does. The easing base is kept.
void releaseCurveFile() {
    defaultHeapDestroy(g_curveTable, g_curveTableHeap);
    g_curveTable = nullptr;
    g_curveTableHeap = nullptr;
}

bool loadCurveDocument(const tinyxml2::XMLDocument* document, std::int32_t easingBase) {
    // The base is stored and the old table freed before the document is checked, so a failed load
    // leaves no old entries behind.
    g_curveEasingBase = easingBase;
    releaseCurveFile();
    g_curveTable = defaultHeapNew<CurveFileTable>(g_curveTableHeap);
    if (g_curveTable == nullptr || document == nullptr) return false;
    const tinyxml2::XMLElement* root = document->FirstChildElement();
    if (root == nullptr) return false;

    std::vector<CurveFileEntry>& entries = g_curveTable->entries;
    entries.assign(static_cast<std::size_t>(easingBase > 0 ? easingBase : 0), CurveFileEntry{});
    // Last to first: of two elements with one id the earlier is applied last and wins.
    for (const tinyxml2::XMLElement* data = root->LastChildElement(kCurveDataName); data != nullptr;
         data = data->PreviousSiblingElement(kCurveDataName)) {
        long number = 0;
        // An id that is missing or does not match counts as number 0.
        if (!curveFileIdNumber(data->Attribute("id"), &number)) number = 0;
        const tinyxml2::XMLElement* linker = data->FirstChildElement();
        if (linker == nullptr || std::strcmp(linker->Name(), kCurveLinkerName) != 0) continue;
        // With an easing base of 100, ids 0 to 99 are read and "curve_obj_100" is skipped.
        if (number < 0 || static_cast<unsigned long>(number) >= entries.size()) continue;
        curveFileReadEntry(linker, entries[static_cast<std::size_t>(number)]);
    }
    return true;
}

bool loadCurveFile(const char* path, std::int32_t easingBase) {
    VNXMLDocument document;
    const bool read = document.loadRootFile(path) == XML_ID_SUCCESS;
    // A file that cannot be read still goes through as null, so the base is stored and the old
    // table dropped before false is returned.
    return loadCurveDocument(read ? &document : nullptr, easingBase);
}

const CurveFileEntry* getCurveFileEntry(std::int32_t id) {
    if (g_curveTable == nullptr || id < 0) return nullptr;
    if (static_cast<std::size_t>(id) >= g_curveTable->entries.size()) return nullptr;
    return &g_curveTable->entries[static_cast<std::size_t>(id)];
}

// Returned as passed to the last load; it can differ from the entry count, which is 0 after a
// negative base or a failed load.
std::int32_t getCurveEasingBase() { return g_curveEasingBase; }

std::size_t getCurveFileEntryCount() {
    return g_curveTable != nullptr ? g_curveTable->entries.size() : 0;
}

bool saveCurveFile(const char* path) {
    VNXMLDocument document;
    document.InsertEndChild(document.NewDeclaration("xml version=\"1.0\" encoding=\"SHIFT-JIS\""));
    tinyxml2::XMLElement* root = document.NewElement("root");
    document.InsertEndChild(root);
    const std::size_t count = getCurveFileEntryCount();
    // Without a table the count is 0 and the file holds an empty root.
    for (std::size_t n = 0; n < count; ++n) {
        const CurveFileEntry& entry = g_curveTable->entries[n];
        tinyxml2::XMLElement* data = root->InsertNewChildElement(kCurveDataName);
        char id[32];
        // Padded to three digits, so entry 7 becomes "curve_obj_007"; larger numbers simply grow
        // longer.
        std::snprintf(id, sizeof id, "curve_obj_%03zu", n);
        data->SetAttribute("id", id);
        tinyxml2::XMLElement* linker = data->InsertNewChildElement(kCurveLinkerName);
        curveFileSetFloat(linker, "initData", entry.initData);
        curveFileSetInt(linker, "num", entry.num);
        curveFileSetInt(linker, "bLoop", entry.bLoop);
        curveFileSetInt(linker, "offset", entry.offset);
        // Each slot is written, whatever num says, because loading assigns slots by position.
        for (const CurveFileKey& key : entry.keys) {
            tinyxml2::XMLElement* element = linker->InsertNewChildElement(kCurveKeyName);
            curveFileSetFloat(element, "point", key.point);
            curveFileSetInt(element, "frame", key.frame);
            curveFileSetInt(element, "liner", key.liner);
        }
    }
    return document.saveRootFile(path) == XML_ID_SUCCESS;
}

}  // namespace vantor
