// Writer of the field environment's documents for tests, fuzz corpora and sample data: the
// effect placement document (placements in, XML text out) as the game writes it.
//
// Written with the C library's formatting, not with the game's reader or its XML library, so
// that the game's saves can be checked against it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace z64test {

// One element of an effect placement document.
struct EffectPlacementEntry {
    std::int32_t number = 0;
    float position[3] = {0.0f, 0.0f, 0.0f};  // metres
    float rotation[3] = {0.0f, 0.0f, 0.0f};  // degrees
    float scale[3] = {0.0f, 0.0f, 0.0f};
    // An element without attributes (the reader's defaults apply).
    bool bare = false;
    // The element's name; the reader places only "effect".
    std::string element = "effect";
};

// The document: root `root` (or the given name), one element per entry in order, each with
// eff_no ("%d") and pos, rot and scale ("%0.2f,%0.2f,%0.2f"), indented by four spaces, one
// element a line; no entry gives "<root/>".
std::string effectPlacementDocument(const std::vector<EffectPlacementEntry>& entries,
                                    const std::string& root = "root");

// What a reader of the document places, one line per "effect" entry in order:
// "effect <number> <pos> <rot> <scale>", each vector as the values its two-decimal text reads
// back to ("%.9g,%.9g,%.9g"); a bare entry reads number 0 and zero vectors. The first line is
// "placements <count>".
std::string effectPlacementReadBack(const std::vector<EffectPlacementEntry>& entries);

// The placements the saved known answer and the corpus pin: values that two decimals round up
// and down, a negative value rounding to zero, a large one, effect numbers 0 and -1.
std::vector<EffectPlacementEntry> effectPlacementSampleEntries();

}  // namespace z64test
