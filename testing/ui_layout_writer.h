// Writer of "uil_" layout texts (an XML document whose first element is "root", holding node
// elements named by kind and "command" elements) and the corpus of the layout fuzz target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace z64test {

// One element: its name, its attributes in order and its child elements.
struct UILayoutElement {
    std::string tag;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<UILayoutElement> children;
};

// The element and its subtree as XML text: a line per element with two spaces of indent per
// level, or all on one line.
std::string uiLayoutXml(const UILayoutElement& root, bool indent = true);

// The element names of the node kinds, in kind-number order.
constexpr std::size_t kUILayoutKindCount = 16;
extern const char* const kUILayoutKindNames[kUILayoutKindCount];

// Inputs of the layout fuzz target: the layout's text. The target writes it under
// kUILayoutFuzzFirst (which it loads), kUILayoutFuzzSecond (when the text could name it) and the
// value of the text's first "load" attribute when that is "Saves/ui/uil_" followed by lowercase
// letters, digits or '_' and ".xml" (at most 40 characters), so load chains, self-loads, copies
// and clones are all reachable. A layout is also an XML document whose first element is "root",
// so it may name itself (or the second name) in "load_style" and "load_anim": its "image",
// "image_list", "menu" and "scroll_bar" children are then also styles and its "anim" children
// animations. A menu or scroll bar style's "template_xml" may name any of the three names; the
// third is taken from the first "load" attribute even on an element the layout reader skips.
// Image styles may name kUILayoutFuzzTexture (below "RES:"), which the target writes: a 32 x 32
// texture, then a 256 x 4 one ("texture_index" 1).
// A valid input is one that loads; its payload has one line per node of the tree in
// pre-order, indented by two spaces per depth:
//   "<kind element name> <node name> f=<flags hex> p=<x>,<y>,<z> c=<r>,<g>,<b>,<a> m=<alpha
//   mask>,<stencil mask>"
// (position printed with %g), then "nodes <count of the database's node list>".
extern const char* const kUILayoutFuzzFirst;
extern const char* const kUILayoutFuzzSecond;
extern const char* const kUILayoutFuzzTexture;
constexpr std::size_t kUILayoutFuzzMaxLoadName = 40;

struct UILayoutCorpusFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
    bool valid = false;
    std::vector<std::uint8_t> payload;
};
std::vector<UILayoutCorpusFile> uiLayoutCorpus();

}  // namespace z64test
