// Animation texts and the animation fuzz corpus, with the values the valid inputs evaluate to.
#include "testing/ui_anim_writer.h"

#include <cstdio>
#include <string>
#include <utility>

#include "testing/coded_file_writer.h"

namespace z64test {

// Writes animation documents as XML text and collects them into a fuzz corpus. Small helpers build
// curves and animations from attribute lists, uiAnimXml turns those into text, and two seed
// functions append the results to one list. Seeds with known results also carry a payload printed
// from hand-written expectation tables, so the text and the expected values reach the corpus by
// separate routes. Whoever edits such a seed has to change both.
const char* const kUIAnimFuzzFile = "Saves/ui/uia_fuzz.xml";

namespace {

// Pairs are written in list order, repeats included. Only the value is escaped, so a name has to
// be a plain XML name already.
void uiAnimWriterAttrs(const UIAnimXmlAttrs& attrs, std::string& out) {
    for (const auto& [name, value] : attrs) {
        out += ' ';
        out += name;
        out += "=\"";
        out += xmlEscaped(value);
        out += '"';
    }
}

// The expected payload of one curve: attribute bit, interpolation number, key count and its
// values at time 0, half the length and the length.
struct UIAnimWriterCurveExpect {
    // 0 stands for an attribute without a bit, such as "wobble"; its curve is still listed and
    // still counts for the length.
    unsigned attr;
    int interp;
    // Counts the keys expected to be kept, not those written: the "height" curve writes five and
    // expects 3, because times 0.5 and -1 come after a key at time 1.
    int keys;
    // Components the text leaves out are expected as 0, 0 and 1 for y, z and w, but the spline
    // curve of "spl" expects a w of 0.
    float at[3][4];
};
// One expected animation. The payload writer prints a table in the order given, so its entries
// have to stand in byte-wise name order, as in "dup", "none", "spl".
struct UIAnimWriterAnimExpect {
    // An animation without a name is expected as "none". Of the two named "dup" only the first is
    // expected, with its one "width" curve.
    std::string name;
    // In seconds, the latest key time over the curves: "slide" has keys up to 2 s in "pos", but
    // the 2.5 s key of "wobble" sets it.
    float length;
    // The curves' attribute bits combined: 0x1 and 0x10 give 0x11 for "slide".
    unsigned mask;
    std::vector<UIAnimWriterCurveExpect> curves;
};

// Prints the table as it stands, without sorting or checking. The text is compared as bytes, so
// the number formats here are part of the expectation.
std::vector<std::uint8_t> uiAnimWriterPayload(const std::vector<UIAnimWriterAnimExpect>& anims) {
    std::string text;
    char line[512];
    for (const UIAnimWriterAnimExpect& a : anims) {
        // The %g format keeps six significant digits and drops trailing zeros, so 4.0 prints as 4
        // and 127.5 as 127.5. A line is cut at 511 characters, far above what the names in these
        // tables need.
        std::snprintf(line, sizeof line, "%s curves=%zu length=%g mask=%x\n", a.name.c_str(),
                      a.curves.size(), static_cast<double>(a.length), a.mask);
        text += line;
        for (const UIAnimWriterCurveExpect& c : a.curves) {
            std::snprintf(line, sizeof line, "  attr=%x interp=%d keys=%d", c.attr, c.interp,
                          c.keys);
            text += line;
            const char* const labels[3] = {"a", "m", "e"};
            for (int i = 0; i < 3; ++i) {
                std::snprintf(line, sizeof line, " %s=%g,%g,%g,%g", labels[i],
                              static_cast<double>(c.at[i][0]), static_cast<double>(c.at[i][1]),
                              static_cast<double>(c.at[i][2]), static_cast<double>(c.at[i][3]));
                text += line;
            }
            text += '\n';
        }
    }
    return {text.begin(), text.end()};
}

// Takes both lists by value and moves them in, so a caller can pass the same key list to many
// curves and keep its own copy.
UIAnimXmlCurve uiAnimWriterCurve(UIAnimXmlAttrs attrs, std::vector<UIAnimXmlAttrs> keys) {
    UIAnimXmlCurve c;
    c.attributes = std::move(attrs);
    c.keys = std::move(keys);
    return c;
}

UIAnimXmlAnim uiAnimWriterAnim(UIAnimXmlAttrs attrs, std::vector<UIAnimXmlCurve> curves) {
    UIAnimXmlAnim a;
    a.attributes = std::move(attrs);
    a.curves = std::move(curves);
    return a;
}

// Stores the text next to a payload made from the table alone. Nothing is computed from the text,
// so an error in reading it can't slip into the expected values.
void uiAnimWriterAddValid(std::vector<UIAnimCorpusFile>& out, const char* name,
                          const std::string& text,
                          const std::vector<UIAnimWriterAnimExpect>& anims) {
    UIAnimCorpusFile f;
    f.name = name;
    f.bytes.assign(text.begin(), text.end());
    f.valid = true;
    f.payload = uiAnimWriterPayload(anims);
    out.push_back(std::move(f));
}

// Leaves valid false and the payload empty, so an entry added here states no expected values.
void uiAnimWriterAddText(std::vector<UIAnimCorpusFile>& out, const char* name,
                         const std::string& text) {
    UIAnimCorpusFile f;
    f.name = name;
    f.bytes.assign(text.begin(), text.end());
    out.push_back(std::move(f));
}

// The expected lengths count 30 frames to the second: frame 15 is 0.5 and frame 60 is 2. The
// middle sample is taken at half the whole animation's length, not the curve's. In "slide" that is
// 1.25 s, so the position on its way from -100 to 0 over 2 s stands at -100 + 100 x 1.25 / 2 =
// -37.5. Past its last key a curve holds its last value, as "image_no" does with 1.
void uiAnimWriterValidSeeds(std::vector<UIAnimCorpusFile>& out) {
    // A fade by colour over 15 frames and a pop by held scale steps.
    uiAnimWriterAddValid(
        out, "fade_and_pop",
        uiAnimXml(
            {uiAnimWriterAnim(
                 {{"name", "fade"}},
                 {uiAnimWriterCurve({{"attr", "color"}},
                                    {{{"frame", "0"}, {"value", "255,255,255,0"}},
                                     {{"frame", "15"}, {"value", "255,255,255,255"}}})}),
             uiAnimWriterAnim({{"name", "pop"}},
                              {uiAnimWriterCurve({{"attr", "scale"}, {"interpolate", "constant"}},
                                                 {{{"time", "0"}, {"value", "0.5,0.5,1"}},
                                                  {{"time", "0.2"}, {"value", "1.2,1.2,1"}},
                                                  {{"time", "0.4"}, {"value", "1,1,1"}}})})}),
        {{"fade",
          0.5f,
          0x8,
          {{0x8, 0, 2, {{255, 255, 255, 0}, {255, 255, 255, 127.5f}, {255, 255, 255, 255}}}}},
         {"pop",
          0.4f,
          0x4,
          {{0x4, 1, 3, {{0.5f, 0.5f, 1, 1}, {1.2f, 1.2f, 1, 1}, {1, 1, 1, 1}}}}}});

    // A slide by position, an image flip, and an unknown attribute that sets the length.
    uiAnimWriterAddValid(
        out, "slide_flip",
        uiAnimXml({uiAnimWriterAnim(
            {{"name", "slide"}},
            {uiAnimWriterCurve(
                 {{"attr", "pos"}, {"interpolate", "linear"}},
                 {{{"time", "0"}, {"value", "-100,0,0"}}, {{"frame", "60"}, {"value", "0,0,0"}}}),
             uiAnimWriterCurve({{"attr", "image_no"}, {"interpolate", "constant"}},
                               {{{"value", "0"}}, {{"frame", "15"}, {"value", "1"}}}),
             uiAnimWriterCurve({{"attr", "wobble"}}, {{{"time", "2.5"}, {"value", "5"}}})})}),
        {{"slide",
          2.5f,
          0x11,
          {{0x1, 0, 2, {{-100, 0, 0, 1}, {-37.5f, 0, 0, 1}, {0, 0, 0, 1}}},
           {0x10, 1, 2, {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}}},
           {0, 0, 1, {{5, 0, 0, 1}, {5, 0, 0, 1}, {5, 0, 0, 1}}}}}});

    // Dropped keys, an unnamed animation, a repeated name, a spline held straight by its
    // edging and an easing curve whose keys are equal.
    uiAnimWriterAddValid(
        out, "names_and_kinds",
        uiAnimXml(
            {uiAnimWriterAnim(
                 {}, {uiAnimWriterCurve({{"attr", "height"}}, {{{"time", "0"}, {"value", "10"}},
                                                               {{"time", "1"}, {"value", "20"}},
                                                               {{"time", "0.5"}, {"value", "99"}},
                                                               {{"time", "-1"}, {"value", "98"}},
                                                               {{"time", "2"}, {"value", "40"}}})}),
             uiAnimWriterAnim(
                 {{"name", "dup"}},
                 {uiAnimWriterCurve({{"attr", "width"}, {"interpolate", "Linear"}},
                                    {{{"frame", "15"}, {"time", "3"}, {"value", "7"}}})}),
             uiAnimWriterAnim({{"name", "dup"}}, {uiAnimWriterCurve({{"attr", "rot"}}, {{}}),
                                                  uiAnimWriterCurve({{"attr", "pos"}}, {{}})}),
             uiAnimWriterAnim(
                 {{"name", "spl"}},
                 {uiAnimWriterCurve({{"attr", "scale_width"}, {"interpolate", "spline"}},
                                    {{{"time", "0"}, {"value", "0"}, {"edging", "1"}},
                                     {{"time", "4"}, {"value", "8"}, {"edging", "1"}}}),
                  uiAnimWriterCurve(
                      {{"attr", "offset_uvwh"}, {"interpolate", "easing_inoutelastic"}},
                      {{{"time", "0"}, {"value", "1,2,3,4"}},
                       {{"time", "1"}, {"value", "1,2,3,4"}}})})}),
        {{"dup", 3.0f, 0x40, {{0x40, 0, 1, {{7, 0, 0, 1}, {7, 0, 0, 1}, {7, 0, 0, 1}}}}},
         {"none", 2.0f, 0x80, {{0x80, 0, 3, {{10, 0, 0, 1}, {20, 0, 0, 1}, {40, 0, 0, 1}}}}},
         {"spl",
          4.0f,
          0x120,
          {{0x100, 2, 2, {{0, 0, 0, 0}, {4, 0, 0, 0}, {8, 0, 0, 0}}},
           {0x20, 29, 2, {{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}}}}}});

    // A root without animations loads to an empty library.
    uiAnimWriterAddValid(out, "no_anims", "<root><curve attr=\"pos\"/><other/></root>\n", {});
}

// Entries without expected values, from text that is no whole document to well-formed ones with
// extreme numbers, many keys or odd nesting.
void uiAnimWriterOtherSeeds(std::vector<UIAnimCorpusFile>& out) {
    uiAnimWriterAddText(out, "empty", "");
    uiAnimWriterAddText(out, "not_xml", "<root><anim name=\"a\"><curve attr=\"pos\">");
    uiAnimWriterAddText(out, "wrong_root", "<Root><anim name=\"a\"/></Root>\n");
    uiAnimWriterAddText(out, "comment_first",
                        "<?xml version=\"1.0\"?><!-- x --><root>"
                        "<anim name=\"a\"/></root><root/>\n");
    // Odd numbers everywhere.
    std::vector<UIAnimXmlAttrs> oddKeys;
    // Besides words for non-numbers, the list holds the largest float, a value near the smallest
    // one, half-numeric text, and a number one below the 32-bit integer range.
    const char* const numbers[] = {"nan", "inf",  "-inf",  "1e38", "-1e38", "3.4028235e38", "1e-45",
                                   "-0",  "0x10", "12abc", "",     " 5",    "-2147483649"};
    for (const char* n : numbers) {
        // Each text gives two keys, one placed by frame with four components and one placed by
        // time with a single component, so 13 texts make 26 keys.
        oddKeys.push_back({{"frame", n},
                           {"value", std::string(n) + "," + n + "," + n + "," + n},
                           {"easing", n},
                           {"edging", n}});
        oddKeys.push_back({{"time", n}, {"value", n}});
    }
    std::vector<UIAnimXmlCurve> oddCurves;
    // Eight interpolation names by five attribute names make 40 curves, each with its own copy of
    // the 26 keys. "nonsense" and "x" are there as unknown names.
    for (const char* interp :
         {"linear", "constant", "spline", "easing_outquad", "easing_inoutelastic",
          "easing_inoutbounce", "easing_inexpo", "nonsense"}) {
        for (const char* attr : {"color", "image_no", "rot", "scale_tex_height_rev", "x"})
            oddCurves.push_back(
                uiAnimWriterCurve({{"attr", attr}, {"interpolate", interp}}, oddKeys));
    }
    uiAnimWriterAddText(out, "odd_numbers",
                        uiAnimXml({uiAnimWriterAnim({{"name", "odd"}}, oddCurves)}));
    // Many keys of a spline with varied easing and edging.
    std::vector<UIAnimXmlAttrs> many;
    // Easing runs from 0 to 1.2 and edging from -0.2 to 1, so both leave the range 0 to 1 on one
    // side. The last key is at frame 117 with 39 x 39 = 1521 as its fourth component.
    for (int i = 0; i < 40; ++i) {
        many.push_back({{"frame", std::to_string(i * 3)},
                        {"value", std::to_string(i % 7) + "," + std::to_string(-i) + ",3," +
                                      std::to_string(i * i)},
                        {"easing", std::to_string((i % 5) * 0.3)},
                        {"edging", std::to_string((i % 4) * 0.4 - 0.2)}});
    }
    uiAnimWriterAddText(
        out, "many_keys",
        uiAnimXml({uiAnimWriterAnim(
            {{"name", "many"}},
            {uiAnimWriterCurve({{"attr", "pos"}, {"interpolate", "spline"}}, many),
             uiAnimWriterCurve({{"attr", "color"}, {"interpolate", "easing_outback"}}, many),
             uiAnimWriterCurve({{"attr", "image_no"}, {"interpolate", "easing_incirc"}}, many)})}));
    // Names with entities, nesting and elements of other names at every level.
    uiAnimWriterAddText(
        out, "names_and_nesting",
        "<root><anim name=\"a&amp;b\"><curve attr=\"pos\"><key time=\"1\"><key time=\"2\"/>"
        "</key><keys/></curve><anim name=\"inner\"/></anim><anim name=\"\"/>"
        "<anim name=\"a&amp;b\"/><Anim name=\"x\"/><anim name=\"&#x41;\"><curve/>"
        "<curve attr=\"scale\" interpolate=\"\"><key value=\"1,2\"/></curve></anim></root>\n");
    // The three bytes are the UTF-8 byte order mark. The last hex escape ends where it should
    // because the next character is not a hex digit.
    uiAnimWriterAddText(out, "bom", "\xEF\xBB\xBF<root><anim name=\"b\"/></root>");
}

}  // namespace

// Writes what it is given without sorting, checking names or dropping repeats, which the seeds
// with repeated names and keys out of order depend on. An empty list still gives a root element.
std::string uiAnimXml(const std::vector<UIAnimXmlAnim>& anims) {
    std::string out = "<root>\n";
    for (const UIAnimXmlAnim& a : anims) {
        out += "  <anim";
        uiAnimWriterAttrs(a.attributes, out);
        out += ">\n";
        for (const UIAnimXmlCurve& c : a.curves) {
            out += "    <curve";
            uiAnimWriterAttrs(c.attributes, out);
            out += ">\n";
            for (const UIAnimXmlAttrs& k : c.keys) {
                out += "      <key";
                // An empty attribute list leaves a bare key element, which is a case of its own
                // for the reader.
                uiAnimWriterAttrs(k, out);
                out += "/>\n";
            }
            out += "    </curve>\n";
        }
        out += "  </anim>\n";
    }
    out += "</root>\n";
    return out;
}

// The order is fixed and nothing random goes in, so an entry keeps its index and bytes from run to
// run.
std::vector<UIAnimCorpusFile> uiAnimCorpus() {
    std::vector<UIAnimCorpusFile> out;
    uiAnimWriterValidSeeds(out);
    uiAnimWriterOtherSeeds(out);
    return out;
}

}  // namespace z64test
