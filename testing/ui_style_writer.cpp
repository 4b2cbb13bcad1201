// Style texts and the style fuzz corpus, with the libraries the valid inputs must load to.
#include "testing/ui_style_writer.h"

#include <cstdio>
#include <string>
#include <vector>

namespace z64test {

// Builds style XML texts and pairs some with the exact dump expected from loading them. Each seed
// function writes its XML, then spells out the expected values by hand instead of computing them
// from the text, so text and values must be edited together. The dumps run image, image_list,
// menu, scroll_bar, sorted by name within a kind, and end with a style count. The corpus function
// runs the three seeds first, then appends inputs that carry no expected dump.
const char* const kUIStyleFuzzFile = "Saves/ui/uis_fuzz.xml";

// Both arguments go in verbatim, with no XML escaping. The root attributes must start with a
// space, as in " resolution_hd=...", or they would fuse with the tag name.
std::string uiStyleXml(const std::string& styles, const std::string& rootAttributes) {
    return "<root" + rootAttributes + ">\n" + styles + "</root>\n";
}

namespace {

// The values an image style is expected to hold.
struct UIStyleWriterImage {
    // The initial values are those expected when an attribute is absent, so a seed sets only what
    // its XML changes. An image with just a name is expected to equal a default-constructed
    // object.
    std::string texture = "none";
    int index = 0;
    // Components the text omits keep these values: uvwh="1,2" is expected as 1,2,-1,-1.
    float uvwh[4] = {0, 0, -1, -1};
    float margin[4] = {0, 0, 0, 0};
    unsigned color[4] = {255, 255, 255, 255};
    int blend = 1;
    int prim = 0;
    int linear[2] = {1, 1};
    int clamp[2] = {1, 1};
    // Stays 1 when the root names no resolution; the 1080 seed expects 0.
    int low = 1;
};

// Payloads are compared as text, so field order and spacing here are part of the expected format.
// %g prints whole floats without a decimal point, 20 rather than 20.000000. A result over 511
// characters would be cut.
std::string uiStyleWriterImageFields(const UIStyleWriterImage& e) {
    char line[512];
    std::snprintf(line, sizeof line,
                  "tex=%s#%d uvwh=%g,%g,%g,%g margin=%g,%g,%g,%g color=%u,%u,%u,%u blend=%d "
                  "prim=%d linear=%d,%d clamp=%d,%d low=%d",
                  e.texture.c_str(), e.index, static_cast<double>(e.uvwh[0]),
                  static_cast<double>(e.uvwh[1]), static_cast<double>(e.uvwh[2]),
                  static_cast<double>(e.uvwh[3]), static_cast<double>(e.margin[0]),
                  static_cast<double>(e.margin[1]), static_cast<double>(e.margin[2]),
                  static_cast<double>(e.margin[3]), e.color[0], e.color[1], e.color[2], e.color[3],
                  e.blend, e.prim, e.linear[0], e.linear[1], e.clamp[0], e.clamp[1], e.low);
    return line;
}

std::vector<std::uint8_t> uiStyleWriterBytes(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Validity follows from the payload: without one the input is marked not valid, so even a loadable
// input needs a non-empty dump to count as valid.
void uiStyleWriterAdd(std::vector<UIStyleCorpusFile>& out, const char* name,
                      const std::string& text, const std::string& payload = {}) {
    UIStyleCorpusFile f;
    f.name = name;
    f.bytes = uiStyleWriterBytes(text);
    f.valid = !payload.empty();
    f.payload = uiStyleWriterBytes(payload);
    out.push_back(std::move(f));
}

// Every image attribute, at the base resolution.
void uiStyleWriterImageSeed(std::vector<UIStyleCorpusFile>& out) {
    const std::string text = uiStyleXml(
        "  <image name=\"frame\" texture=\"ui/sys_white.v9t\" texture_index=\"2\" "
        "uvwh=\"0,0,32,32\" edge_margin=\"8,8,8,8\" color=\"255,127.6,0\" "
        "tex_min_linear=\"FALSE\" tex_mag_linear=\"no\" alpha_blend=\"add\" prim_type=\"stretch\" "
        "u_wrap=\"true\" v_wrap=\"false\"/>\n"
        "  <image name=\"default_image\" texture=\"ui/sys_white.v9t\"/>\n"
        "  <image name=\"odd\" alpha_blend=\"ADD\" prim_type=\"Sprite\" uvwh=\"1,2\"/>\n");
    UIStyleWriterImage frame;
    frame.texture = "ui/sys_white.v9t";
    frame.index = 2;
    frame.uvwh[2] = 32;
    frame.uvwh[3] = 32;
    for (float& m : frame.margin) m = 8;
    // 127.6 rounds to 128, and the alpha left out of the three-part color stays 255.
    frame.color[1] = 128;
    frame.color[2] = 0;
    // Only "FALSE" turns filtering off here; "no" for the mag filter is not read as false, so
    // linear[1] keeps its 1.
    frame.linear[0] = 0;
    frame.blend = 2;
    frame.prim = 2;
    // Clamp is the inverse of wrap: u_wrap="true" gives 0 and v_wrap="false" gives 1.
    frame.clamp[0] = 0;
    frame.clamp[1] = 1;
    UIStyleWriterImage plain;
    plain.texture = "ui/sys_white.v9t";
    UIStyleWriterImage odd;
    // An unknown prim_type such as "Sprite" gives -1, unlike a missing one, which gives 0. The
    // upper-case "ADD" leaves blend at its default 1, since only "add" gives 2.
    odd.prim = -1;
    odd.uvwh[0] = 1;
    odd.uvwh[1] = 2;
    const std::string payload = "image default_image " + uiStyleWriterImageFields(plain) + "\n" +
                                "image frame " + uiStyleWriterImageFields(frame) + "\n" +
                                "image odd " + uiStyleWriterImageFields(odd) + "\n" + "styles 3\n";
    uiStyleWriterAdd(out, "images", text, payload);
}

// A 1080 file: rectangles and margins scale by 720/1080; a list of three and an empty list.
void uiStyleWriterListSeed(std::vector<UIStyleCorpusFile>& out) {
    const std::string text = uiStyleXml(
        "  <image_list name=\"digits\">\n"
        "    <image name=\"d0\" texture=\"ui/digits.v9t\" uvwh=\"0,0,30,60\"/>\n"
        "    <note/>\n"
        "    <image texture=\"ui/digits.v9t\" uvwh=\"30,0,30,60\" color=\"10,20,30,40\"/>\n"
        "    <image texture=\"ui/digits.v9t\" uvwh=\"60,0,30,60\" edge_margin=\"3,6,9,12\"/>\n"
        "  </image_list>\n"
        "  <image_list name=\"empty\"><other/></image_list>\n"
        "  <image name=\"hd\" uvwh=\"30,60,300,90\"/>\n",
        " resolution_hd=\"1080\"");
    UIStyleWriterImage e[3];
    // Source x offsets 0, 30 and 60 times 2/3. The note element between the images takes no entry
    // of its own.
    const float u[3] = {0, 20, 40};
    for (int i = 0; i < 3; ++i) {
        e[i].texture = "ui/digits.v9t";
        e[i].uvwh[0] = u[i];
        e[i].uvwh[1] = 0;
        e[i].uvwh[2] = 20;
        e[i].uvwh[3] = 40;
        e[i].low = 0;
    }
    // Colors are not scaled with the resolution; the fourth number is the alpha.
    e[1].color[0] = 10;
    e[1].color[1] = 20;
    e[1].color[2] = 30;
    e[1].color[3] = 40;
    // Margins 3,6,9,12 times 2/3.
    e[2].margin[0] = 2;
    e[2].margin[1] = 4;
    e[2].margin[2] = 6;
    e[2].margin[3] = 8;
    UIStyleWriterImage hd;
    hd.uvwh[0] = 20;
    hd.uvwh[1] = 40;
    hd.uvwh[2] = 200;
    hd.uvwh[3] = 60;
    hd.low = 0;
    std::string payload = "image hd " + uiStyleWriterImageFields(hd) + "\n";
    // max is the highest entry index, so three entries give 2 and an empty list gives -1.
    payload += "image_list digits max=2\n";
    for (const UIStyleWriterImage& entry : e)
        payload += "  entry " + uiStyleWriterImageFields(entry) + "\n";
    payload += "image_list empty max=-1\n";
    // Counts hd and the two lists. List entries are not styles of their own, even the one named
    // d0.
    payload += "styles 3\n";
    uiStyleWriterAdd(out, "lists_1080", text, payload);
}

// Menus and scroll bars; a menu and an image of one name; a later duplicate dropped.
void uiStyleWriterMenuSeed(std::vector<UIStyleCorpusFile>& out) {
    const std::string text = uiStyleXml(
        "  <menu name=\"list_menu\" template_xml=\"Saves/ui/uil_menu_tmpl.xml\" "
        "selected_font_color=\"255,255,0\" inactive_bold_font_size=\"1.5\" item_height=\"36\" "
        "size_w=\"520\" template_disp_lines=\"6\"/>\n"
        "  <menu name=\"list_menu\" disp_lines=\"2\"/>\n"
        "  <menu name=\"short\" template_disp_lines=\"6\" disp_lines=\"3\" min_size_w=\"100\"/>\n"
        "  <image name=\"short\"/>\n"
        "  <scroll_bar name=\"bar\" template_xml=\"Saves/ui/uil_bar.xml\" "
        "is_stretch_knob=\"False\"/>\n"
        "  <scroll_bar name=\"knob\"/>\n"
        "  <Menu name=\"capital\"/>\n");
    const std::string white = "255,255,255,255";
    const std::string grey = "192,192,192,255";
    const std::string dark = "128,128,128,255";
    // Eight colors in fixed order; menuColors differs only in the second, where
    // selected_font_color="255,255,0" gains alpha 255.
    const std::string plainColors = white + "," + white + "," + grey + "," + dark + "," + white +
                                    "," + white + "," + grey + "," + dark;
    const std::string menuColors = white + ",255,255,0,255," + grey + "," + dark + "," + white +
                                   "," + white + "," + grey + "," + dark;
    std::string payload = "image short " + uiStyleWriterImageFields(UIStyleWriterImage{}) + "\n";
    // lines is disp_lines/template_disp_lines. With only the template count given, both are 6; the
    // dropped duplicate's disp_lines="2" must not show up. "short" sets both and gets 3/6.
    payload +=
        "menu list_menu template=Saves/ui/uil_menu_tmpl.xml lines=6/6 w=520 min=400 "
        "item=36 colors=" +
        menuColors + " bold=0,0,0,1.5\n";
    payload += "menu short template= lines=3/6 w=400 min=100 item=0 colors=" + plainColors +
               " bold=0,0,0,0\n";
    payload += "scroll_bar bar template=Saves/ui/uil_bar.xml knob=0\n";
    payload += "scroll_bar knob template= knob=1\n";
    // One image, two menus and two scroll bars. The image and menu named "short" both count, while
    // the second list_menu and the capitalized Menu element do not.
    payload += "styles 5\n";
    uiStyleWriterAdd(out, "menus", text, payload);
}

}  // namespace

std::vector<UIStyleCorpusFile> uiStyleCorpus() {
    std::vector<UIStyleCorpusFile> out;
    uiStyleWriterImageSeed(out);
    uiStyleWriterListSeed(out);
    uiStyleWriterMenuSeed(out);
    // Inputs that load nothing or push the readers' bounds.
    uiStyleWriterAdd(out, "empty", "");
    uiStyleWriterAdd(out, "not_xml", "uis_ not xml <<<");
    // Differs from a proper document only in the case of the root name.
    uiStyleWriterAdd(out, "not_root", "<Root><image name=\"x\"/></Root>");
    // The inner image tag and its list are never closed, yet uiStyleXml still appends the closing
    // root tag, so the text breaks off in the middle of a tag.
    uiStyleWriterAdd(out, "cut",
                     uiStyleXml("<image name=\"x\" uvwh=\"1,2,3,4\"/><image_list "
                                "name=\"l\"><image texture=\"t\""));
    // Numbers at or past type limits: 99999999999 exceeds a 32-bit int, 1e40 a float and 1e999 a
    // double, while 1e38 still fits a float. The colors straddle 0 and 255 and the rounding point
    // between 255.49 and 255.5.
    uiStyleWriterAdd(out, "odd_numbers",
                     uiStyleXml("<image name=\"big\" texture_index=\"99999999999\" "
                                "color=\"1e40,-1,nan,256\" uvwh=\"inf,-inf,nan,1e38\"/>"
                                "<image name=\"neg\" texture_index=\"-99999999999\" "
                                "edge_margin=\",,,\" color=\"-0.6,255.49,255.5,511\"/>"
                                "<menu name=\"m\" disp_lines=\"x\" template_disp_lines=\"-7\" "
                                "size_w=\"nan\" item_height=\"1e999\"/>",
                                " resolution_hd=\"2147483647\""));
    // A negative resolution, which as a divisor would turn the scale negative: 720 / -5 is -144.
    uiStyleWriterAdd(out, "low_resolution",
                     uiStyleXml("<image name=\"z\" uvwh=\"1,1,1,1\"/>"
                                "<image_list name=\"l\"><image/><image/></image_list>",
                                " resolution_hd=\"-5\""));
    return out;
}

}  // namespace z64test
