// Writer of "uia_" animation texts (a "root" element holding "anim" elements of "curve"
// elements of "key" elements) and the corpus of the animation fuzz target.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace z64test {

using UIAnimXmlAttrs = std::vector<std::pair<std::string, std::string>>;

// One curve: its attributes ("attr", "interpolate") and one attribute list per key.
struct UIAnimXmlCurve {
    UIAnimXmlAttrs attributes;
    std::vector<UIAnimXmlAttrs> keys;
};
// One animation: its attributes ("name") and curves.
struct UIAnimXmlAnim {
    UIAnimXmlAttrs attributes;
    std::vector<UIAnimXmlCurve> curves;
};

// The document: <root> with the animations, a line per element.
std::string uiAnimXml(const std::vector<UIAnimXmlAnim>& anims);

// Inputs of the animation fuzz target: the file's text, loaded from kUIAnimFuzzFile.
// A valid input is one that loads; its payload has, for each animation of the library in name
// order (byte-wise), a line
//   "<name> curves=<count> length=<%g> mask=<hex>"
// and for each of its curves a line
//   "  attr=<hex> interp=<number> keys=<count> a=<x>,<y>,<z>,<w> m=... e=..."
// with the curve's value at time 0, at half the animation's length and at its length (%g).
extern const char* const kUIAnimFuzzFile;

struct UIAnimCorpusFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
    bool valid = false;
    std::vector<std::uint8_t> payload;
};
std::vector<UIAnimCorpusFile> uiAnimCorpus();

}  // namespace z64test
