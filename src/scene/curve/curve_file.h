// The curve file: the engine's table of authored curves, read from and written to an XML file
// under "ROOT:". Curve ids below the easing base name entries; ids from the base on name the
// easing functions (see VNCurve<T>::start). Loaded once at start-up; entries are read in place.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tinyxml2 {
class XMLDocument;
}  // namespace tinyxml2

namespace vantor {

inline constexpr std::int32_t kCurveFileKeys = 16;

struct CurveFileKey {
    float point;         // the key's value
    std::int32_t frame;  // frames at 60 per second
    std::int32_t liner;  // interpolation kind: 0 spline, 1 linear, 2 hold
};

struct CurveFileEntry {
    CurveFileKey keys[kCurveFileKeys];
    float initData;
    std::int32_t num;    // keys in use (the first num; more than 16 is a data fault)
    std::int32_t bLoop;  // 1: the curve loops
    std::int32_t offset;
};

static_assert(sizeof(CurveFileKey) == 12);
static_assert(sizeof(CurveFileEntry) == 16 * 12 + 16);
static_assert(offsetof(CurveFileEntry, initData) == 192 && offsetof(CurveFileEntry, num) == 196 &&
              offsetof(CurveFileEntry, bLoop) == 200 && offsetof(CurveFileEntry, offset) == 204);

// Stores the easing base, replaces the table with easing-base zero entries and reads the file
// (relative to "ROOT:") into it. False, with an empty table, when the file cannot be read or
// parsed or holds no element.
bool loadCurveFile(const char* path, std::int32_t easingBase);
// loadCurveFile over a document already read (null: one that could not be read).
bool loadCurveDocument(const tinyxml2::XMLDocument* document, std::int32_t easingBase);
// The entry of id; null when the id is negative, past the table or no table is loaded.
const CurveFileEntry* getCurveFileEntry(std::int32_t id);
// Writes the whole table; false when the save fails.
bool saveCurveFile(const char* path);

// The easing base of the last loadCurveFile (0 before any).
std::int32_t getCurveEasingBase();
// The number of entries in the table (0 when none is loaded).
std::size_t getCurveFileEntryCount();
// Frees the table (the easing base stays); the next look-ups answer null.
void releaseCurveFile();

}  // namespace vantor
