// Writer of "uis_" style texts and the corpus of the style fuzz target.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace z64test {

// The name the style fuzz target writes its input under (below "ROOT:") and loads.
extern const char* const kUIStyleFuzzFile;

// A style file: "<root" + root attributes + ">" + the style elements + "</root>".
std::string uiStyleXml(const std::string& styles, const std::string& rootAttributes = "");

// Inputs of the style fuzz target: the style file's text. A valid input is one that loads; its
// payload has one line per style of the library in collecting order (kinds image, image_list,
// menu, scroll_bar; names byte-wise), then "styles <count>":
//   image:      "image <name> " + the image fields below
//   image_list: "image_list <name> max=<highest image number>", then one line per entry,
//               "  entry " + the image fields
//   menu:       "menu <name> template=<file> lines=<disp>/<template disp> w=<size_w>
//               min=<min_size_w> item=<item_height> colors=<8 colours: normal, selected,
//               decided, inactive font, then the same bold> bold=<4 sizes>"
//   scroll_bar: "scroll_bar <name> template=<file> knob=<0|1>"
// with the image fields "tex=<name>#<index> uvwh=<u>,<v>,<w>,<h> margin=<l>,<t>,<r>,<b>
// color=<r>,<g>,<b>,<a> blend=<n> prim=<n> linear=<min>,<mag> clamp=<u>,<v> low=<0|1>";
// floats print with %g and colours as r.g.b.a separated by ','.
struct UIStyleCorpusFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
    bool valid = false;
    std::vector<std::uint8_t> payload;
};
std::vector<UIStyleCorpusFile> uiStyleCorpus();

}  // namespace z64test
