// Layout texts and the layout fuzz corpus, with the trees the valid inputs must load to.
#include "testing/ui_layout_writer.h"

#include <cstdio>
#include <string>
#include <utility>

#include "testing/coded_file_writer.h"

namespace z64test {

// Builds layout documents as trees of elements, writes them as XML and collects them into a fuzz
// corpus. Seeds with known results pair a tree with hand-written expected lines, one for each node
// the reader should make, in the order the nodes appear in the loaded tree. The other seeds carry
// text alone and push on limits, odd numbers, and links between nodes, styles, animations and
// files. Many seeds name their own text as a style, animation, template or layout file, so one
// input plays several files at once. The table of kind names below also drives the loops that make
// one node of each kind.
const char* const kUILayoutKindNames[kUILayoutKindCount] = {
    "node",       "text", "image",    "menu", "menu_item",   "anim_ctrl", "model", "model_node",
    "scroll_bar", "feed", "selector", "fan",  "text_slider", "sprite",    "quads", "lines",
};
// The name the "self_load" seed uses for its own text: it loads this path and expects that load to
// stop.
const char* const kUILayoutFuzzFirst = "Saves/ui/uil_a.xml";
// A second name for a layout to load. The expected tree of "load_chain" shows the same text being
// read again under it.
const char* const kUILayoutFuzzSecond = "Saves/ui/uil_b.xml";
const char* const kUILayoutFuzzTexture = "ui/fuzz.v9t";

namespace {

using UILayoutAttrs = std::vector<std::pair<std::string, std::string>>;

// Writes one element and its subtree by recursion. The depth only sets the indentation, two spaces
// a level, and has no effect on the text when indent is false. An element has no place for
// character data, so all content travels in attributes.
void uiLayoutPut(const UILayoutElement& e, int depth, bool indent, std::string& out) {
    if (indent) out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += '<';
    out += e.tag;
    for (const auto& [name, value] : e.attributes) {
        out += ' ';
        out += name;
        out += "=\"";
        // Values in the corpus hold angle brackets, as the text nodes do, and written raw they
        // would break the document.
        out += xmlEscaped(value);
        out += '"';
    }
    // An element without children closes itself, and returning here keeps the end tag below from
    // being written as well.
    if (e.children.empty()) {
        out += indent ? "/>\n" : "/>";
        return;
    }
    out += indent ? ">\n" : ">";
    // Children are written in list order, which matters because the reader handles commands,
    // copies and style loads in document order.
    for (const UILayoutElement& child : e.children) uiLayoutPut(child, depth + 1, indent, out);
    if (indent) out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += "</";
    out += e.tag;
    out += indent ? ">\n" : ">";
}

// Takes its lists by value, so passing a named list copies it. The "every_attribute" seed relies
// on that when it puts the same children under several parents.
UILayoutElement uiLayoutEl(const char* tag, UILayoutAttrs attributes = {},
                           std::vector<UILayoutElement> children = {}) {
    UILayoutElement e;
    e.tag = tag;
    e.attributes = std::move(attributes);
    e.children = std::move(children);
    return e;
}

// Children come first here and attributes second, the reverse of uiLayoutEl. A root without a
// "name" is expected to load as a node called "root".
UILayoutElement uiLayoutRoot(std::vector<UILayoutElement> children, UILayoutAttrs attributes = {}) {
    return uiLayoutEl("root", std::move(attributes), std::move(children));
}

// One expected payload line.
struct UILayoutExpect {
    // The payload shows the tree by indentation alone: the parent of a line is the nearest earlier
    // line with a depth one smaller.
    int depth;
    const char* kind;
    std::string name;
    // Bits as the valid seeds expect them. A plain visible node has 0x7 and a hidden one 0x6.
    // 0x4000 marks a node that took values from a copy, 0x8000 a failed "clone_tree", 0x10000 a
    // failed "clone_child_tree" and 0x40000 an image with a style.
    unsigned flags = 0x7;
    float pos[3] = {0, 0, 0};
    // Whole numbers after rounding and limiting to 0..255, while the layout text may hold
    // fractions or values outside that range.
    unsigned color[4] = {255, 255, 255, 255};
    // The alpha mask comes first and the stencil mask second: 0 for none, 1 for "create" and 2 for
    // "masked".
    int masks[2] = {0, 0};
};

// Prints the lines in the order given and closes with the node count. Rotation, scale and culling
// have no place in a line, so a seed may set them without any expected value.
std::vector<std::uint8_t> uiLayoutPayload(const std::vector<UILayoutExpect>& lines,
                                          std::size_t nodeCount) {
    std::string text;
    for (const UILayoutExpect& l : lines) {
        char line[256];
        // Line by line this is the form a loaded tree has to be printed in to match, with %g for
        // the position: 1.5 prints as 1.5 and -2 as -2. Anything past 255 characters would be cut.
        // The indentation is added apart from the buffer and doesn't count towards that.
        std::snprintf(line, sizeof line, "%s %s f=%x p=%g,%g,%g c=%u,%u,%u,%u m=%d,%d\n", l.kind,
                      l.name.c_str(), l.flags, static_cast<double>(l.pos[0]),
                      static_cast<double>(l.pos[1]), static_cast<double>(l.pos[2]), l.color[0],
                      l.color[1], l.color[2], l.color[3], l.masks[0], l.masks[1]);
        text.append(static_cast<std::size_t>(l.depth) * 2, ' ');
        text += line;
    }
    // Catches nodes too many or too few. For "every_kind" it reads "nodes 17", the root and one
    // node for each of the 16 kinds.
    text += "nodes " + std::to_string(nodeCount) + "\n";
    return {text.begin(), text.end()};
}

// Starts from the defaults of a plain node, white at the origin without masks. The kind is kept as
// a pointer, so it has to be a literal or an entry of the kind table, not the text of a temporary
// string.
UILayoutExpect uiLayoutLine(int depth, const char* kind, const std::string& name,
                            unsigned flags = 0x7) {
    UILayoutExpect e{depth, kind, name};
    e.flags = flags;
    return e;
}

// Works on a copy and returns it, so calls can be nested around uiLayoutLine and no expected line
// changes behind the caller's back.
UILayoutExpect uiLayoutAt(UILayoutExpect e, float x, float y, float z) {
    e.pos[0] = x;
    e.pos[1] = y;
    e.pos[2] = z;
    return e;
}

// Sets the four components as they are expected after loading, so the caller does the rounding:
// 127.6 in the layout is given as 128 here.
UILayoutExpect uiLayoutTint(UILayoutExpect e, unsigned r, unsigned g, unsigned b, unsigned a) {
    e.color[0] = r;
    e.color[1] = g;
    e.color[2] = b;
    e.color[3] = a;
    return e;
}

// Writes the tree and prints the expected lines separately. The two are not checked against each
// other, so an element added to a seed needs its line in the matching place.
void uiLayoutAddValid(std::vector<UILayoutCorpusFile>& out, const char* name,
                      const UILayoutElement& root, const std::vector<UILayoutExpect>& lines) {
    const std::string text = uiLayoutXml(root);
    UILayoutCorpusFile f;
    f.name = name;
    f.bytes.assign(text.begin(), text.end());
    f.valid = true;
    // The node count is the number of lines, so the root needs a line too, while commands and
    // skipped elements must have none.
    f.payload = uiLayoutPayload(lines, lines.size());
    out.push_back(std::move(f));
}

// Sets neither valid nor payload, so an entry added here has no expected tree. It takes finished
// text and not an element tree, because some entries are not well-formed XML.
void uiLayoutAddText(std::vector<UILayoutCorpusFile>& out, const char* name,
                     const std::string& text) {
    UILayoutCorpusFile f;
    f.name = name;
    f.bytes.assign(text.begin(), text.end());
    out.push_back(std::move(f));
}

// Every node attribute on one element of the kind.
UILayoutElement uiLayoutFullNode(const char* kind, const std::string& name) {
    // The position is given three ways at once, by "pos", by the two single ratios and by
    // "pos_ratio", in that order. The node is visible itself but not for the viewer. The same list
    // goes on every kind, whatever the kind makes of it.
    return uiLayoutEl(kind, {{"name", name},
                             {"pos", "12,34,5"},
                             {"rot", "10,20,30"},
                             {"scale", "1.5,0.5,1"},
                             {"color", "200,100,50,180"},
                             {"visible", "true"},
                             {"viewer_visible", "false"},
                             {"parent_rot_cancel", "true"},
                             {"pivot_enable", "true"},
                             {"pivot_pos", "8,8,0"},
                             {"alpha_masked_properly", "true"},
                             {"cull", "ccw"},
                             {"pos_ratio_x", "0.5"},
                             {"pos_ratio_y", "0.25"},
                             {"pos_ratio", "0.1,0.2"},
                             {"alpha_mask", "masked"},
                             {"stencil_mask", "none"}});
}

// Each block builds a root, lists the expected lines depth first and adds one entry. The blocks
// share nothing but the output list, so one can be changed without touching the others.
void uiLayoutValidSeeds(std::vector<UILayoutCorpusFile>& out) {
    // One node of every kind.
    {
        std::vector<UILayoutElement> nodes;
        std::vector<UILayoutExpect> lines{uiLayoutLine(0, "node", "root")};
        // The element and its line are added in the same turn, so their order can't drift apart. A
        // kind added to the table joins this seed by itself and is then expected to load with the
        // default values of a plain node.
        for (std::size_t k = 0; k < kUILayoutKindCount; ++k) {
            const std::string name = "k" + std::to_string(k);
            nodes.push_back(uiLayoutEl(kUILayoutKindNames[k], {{"name", name}}));
            lines.push_back(uiLayoutLine(1, kUILayoutKindNames[k], name));
        }
        uiLayoutAddValid(out, "every_kind", uiLayoutRoot(nodes), lines);
    }
    // Attribute values: flags, colour rounding, masks; an unknown element is skipped.
    {
        // "FALSE" hides "a", while "no" leaves "b" visible. The position of "b" has two
        // components, so its z stays 0. "mystery" is unknown, and its child "inner" goes with it.
        UILayoutElement root = uiLayoutRoot({
            uiLayoutEl("node", {{"name", "a"},
                                {"pos", "10,20,30"},
                                {"rot", "0,0,90"},
                                {"scale", "2,2,1"},
                                {"color", "255,128,0,127.6"},
                                {"visible", "FALSE"}}),
            uiLayoutEl("node", {{"name", "b"},
                                {"visible", "no"},
                                {"pivot_enable", "true"},
                                {"parent_rot_cancel", "True"},
                                {"pos", "1.5,-2"}}),
            uiLayoutEl("sprite", {{"name", "c"},
                                  {"alpha_mask", "create"},
                                  {"stencil_mask", "masked"},
                                  {"alpha_masked_properly", "yes"},
                                  {"color", "0.4,0.5,254.5,300"}}),
            uiLayoutEl("quads", {{"name", "d"},
                                 {"stencil_mask", "create"},
                                 {"alpha_mask", "masked"},
                                 {"cull", "cw"}}),
            uiLayoutEl("mystery", {{"name", "zz"}}, {uiLayoutEl("node", {{"name", "inner"}})}),
        });
        // The colour shows rounding and limits: 0.4 becomes 0, 0.5 becomes 1, 254.5 becomes 255
        // and 300 is held at 255. The flags are the default 0x7 with 0x40 added.
        UILayoutExpect c = uiLayoutTint(uiLayoutLine(1, "sprite", "c", 0x47), 0, 1, 255, 255);
        // "create" for the alpha mask is 1, and "masked" for the stencil mask is 2.
        c.masks[0] = 1;
        c.masks[1] = 2;
        // The same two mask words as on "c" but swapped, so a reader that mixed up the two masks
        // would fail on both nodes.
        UILayoutExpect d = uiLayoutLine(1, "quads", "d");
        d.masks[0] = 2;
        d.masks[1] = 1;
        // Five lines for the root and four nodes. "b" expects 0x37, the default 0x7 with 0x10 and
        // 0x20 for its pivot and its cancelled parent rotation.
        uiLayoutAddValid(out, "attributes", root,
                         {uiLayoutLine(0, "node", "root"),
                          uiLayoutTint(uiLayoutAt(uiLayoutLine(1, "node", "a", 0x6), 10, 20, 30),
                                       255, 128, 0, 128),
                          uiLayoutAt(uiLayoutLine(1, "node", "b", 0x37), 1.5f, -2, 0), c, d});
    }
    // Copies in order, kind mismatches ignored, the parent's child template last.
    {
        // A node's own attributes win over whatever it copies: "c2" skips the missing name, copies
        // twice and still ends at 9,9,9. For "j" the parent's template comes after its own copy,
        // so the plain values from "t" give way to 5,6,7 from "c". "s" is a sprite and takes
        // nothing from the node "base".
        UILayoutElement root = uiLayoutRoot({
            uiLayoutEl("node", {{"name", "base"}, {"pos", "5,6,7"}, {"color", "1,2,3,4"}}),
            uiLayoutEl("node", {{"name", "c"}, {"copy", "base"}}),
            uiLayoutEl("sprite", {{"name", "s"}, {"copy", "base"}}),
            uiLayoutEl("node", {{"name", "c2"},
                                {"copy", "missing"},
                                {"copy2", "base"},
                                {"copy3", "c"},
                                {"pos", "9,9,9"}}),
            uiLayoutEl("node", {{"name", "t"}, {"child_copy", "base"}},
                       {uiLayoutEl("node", {{"name", "k"}}),
                        uiLayoutEl("node", {{"name", "k2"}, {"pos", "3,3,3"}})}),
            uiLayoutEl("node", {{"name", "t2"}, {"child_copy", "c"}},
                       {uiLayoutEl("node", {{"name", "j"}, {"copy", "t"}})}),
        });
        // All nodes that copied share the flags 0x4007 and the colour of "base", so only depth,
        // name and position differ. "s", "t" and "t2" don't go through here, because they are
        // expected to stay plain.
        auto copied = [](int depth, const char* name, float x, float y, float z) {
            return uiLayoutTint(uiLayoutAt(uiLayoutLine(depth, "node", name, 0x4007), x, y, z), 1,
                                2, 3, 4);
        };
        // "t" and "t2" keep plain values: a child template acts on the children and not on the
        // node that names it.
        uiLayoutAddValid(
            out, "copies", root,
            {uiLayoutLine(0, "node", "root"),
             uiLayoutTint(uiLayoutAt(uiLayoutLine(1, "node", "base"), 5, 6, 7), 1, 2, 3, 4),
             copied(1, "c", 5, 6, 7), uiLayoutLine(1, "sprite", "s"), copied(1, "c2", 9, 9, 9),
             uiLayoutLine(1, "node", "t"), copied(2, "k", 5, 6, 7), copied(2, "k2", 3, 3, 3),
             uiLayoutLine(1, "node", "t2"), copied(2, "j", 5, 6, 7)});
    }
    // Clones of a tree and of its children; cloning an ancestor fails with a flag.
    {
        // "clone_tree" puts the source itself under the target, and "clone_child_tree" only the
        // source's children. "q" and "r" each ask for a tree they are part of, which could not end
        // if it were carried out. "same" names itself and is expected to stay a plain node,
        // without children and without a failure flag.
        UILayoutElement root = uiLayoutRoot({
            uiLayoutEl("node", {{"name", "src"}},
                       {uiLayoutEl("sprite", {{"name", "s"}, {"pos", "1,2,3"}})}),
            uiLayoutEl("node", {{"name", "dst"}, {"clone_tree", "src"}}),
            uiLayoutEl("node", {{"name", "dst2"}, {"clone_child_tree", "src"}}),
            uiLayoutEl("node", {{"name", "p"}},
                       {uiLayoutEl("node", {{"name", "q"}, {"clone_tree", "p"}}),
                        uiLayoutEl("node", {{"name", "r"}, {"clone_child_tree", "TOP_ROOT"}})}),
            uiLayoutEl("node", {{"name", "same"}, {"clone_tree", "same"}}),
        });
        // "dst" gains two levels, "src" at depth 2 and "s" at depth 3, while "dst2" gets "s"
        // directly at depth 2. The two failures are told apart by their flags, 0x8007 for "q" and
        // 0x10007 for "r". With the root that makes 12 nodes.
        uiLayoutAddValid(
            out, "clones", root,
            {uiLayoutLine(0, "node", "root"), uiLayoutLine(1, "node", "src"),
             uiLayoutAt(uiLayoutLine(2, "sprite", "s"), 1, 2, 3), uiLayoutLine(1, "node", "dst"),
             uiLayoutLine(2, "node", "src"), uiLayoutAt(uiLayoutLine(3, "sprite", "s"), 1, 2, 3),
             uiLayoutLine(1, "node", "dst2"), uiLayoutAt(uiLayoutLine(2, "sprite", "s"), 1, 2, 3),
             uiLayoutLine(1, "node", "p"), uiLayoutLine(2, "node", "q", 0x8007),
             uiLayoutLine(2, "node", "r", 0x10007), uiLayoutLine(1, "node", "same")});
    }
    // A chain through the second and third names: each stops where it would read a layout
    // already being read.
    {
        // Neither path is the name the text itself is read under, so both loads start, and the
        // text is then found again under each name. From there on a load only stops when its path
        // is already open further up.
        UILayoutElement root = uiLayoutRoot(
            {uiLayoutEl("node", {{"name", "h"}, {"load", "Saves/ui/uil_c.xml"}},
                        {uiLayoutEl("node", {{"name", "g"}, {"load", "Saves/ui/uil_b.xml"}})})});
        // Loaded nodes come before a node's own children. Under the outer "h" the third name
        // brings an "h" that can't load again, whose "g" still reads the second name and gains an
        // "h" and a "g" at depths 4 and 5. After that comes the outer "h"'s own "g" at depth 2. It
        // reads the second name, whose "h" may read the third, and so on down to depth 5.
        uiLayoutAddValid(out, "load_chain", root,
                         {uiLayoutLine(0, "node", "root"), uiLayoutLine(1, "node", "h"),
                          uiLayoutLine(2, "node", "h"), uiLayoutLine(3, "node", "g"),
                          uiLayoutLine(4, "node", "h"), uiLayoutLine(5, "node", "g"),
                          uiLayoutLine(2, "node", "g"), uiLayoutLine(3, "node", "h"),
                          uiLayoutLine(4, "node", "h"), uiLayoutLine(5, "node", "g"),
                          uiLayoutLine(4, "node", "g")});
    }
    // The layout loads itself: that load stops, the rest reads.
    {
        // The root carries both the load and a name, so the expected first line says "top" and not
        // "root".
        UILayoutElement root = uiLayoutRoot({uiLayoutEl("node", {{"name", "x"}})},
                                            {{"load", "Saves/ui/uil_a.xml"}, {"name", "top"}});
        // "x" is expected once. A second "x" would mean that the text had been read again inside
        // itself.
        uiLayoutAddValid(out, "self_load", root,
                         {uiLayoutLine(0, "node", "top"), uiLayoutLine(1, "node", "x")});
    }
    // Commands change their targets in attribute order; library loads find nothing.
    {
        // The word for visibility is taken exactly here: "True" is expected to hide "a", while
        // "true" shows "b" again. The attribute readers above accept other spellings, so the two
        // must not be mixed up. The command for "nothing" and the loads of absent libraries leave
        // no trace in the tree.
        UILayoutElement root = uiLayoutRoot({
            uiLayoutEl("node", {{"name", "a"}}),
            uiLayoutEl("node", {{"name", "b"}, {"visible", "false"}}),
            uiLayoutEl("command", {{"target_node", "a"},
                                   {"set_pos", "5,6,7"},
                                   {"set_color", "10,20,30,40"},
                                   {"set_visible", "True"}}),
            uiLayoutEl("command", {{"target_node", "b"}, {"set_visible", "true"}}),
            uiLayoutEl("command", {{"load_style", "Saves/ui/uis_none.xml"},
                                   {"load_anim", "Saves/ui/uia_none.xml"}}),
            uiLayoutEl("command", {{"target_node", "nothing"}, {"set_pos", "1,1,1"}}),
        });
        // Three nodes in all, since commands never become nodes. "a" has 0x6 from the command, and
        // "b" is back at 0x7 although its element says "false".
        uiLayoutAddValid(
            out, "commands", root,
            {uiLayoutLine(0, "node", "root"),
             uiLayoutTint(uiLayoutAt(uiLayoutLine(1, "node", "a", 0x6), 5, 6, 7), 10, 20, 30, 40),
             uiLayoutLine(1, "node", "b")});
    }
    // Command targets by relative path.
    {
        // A path starts at the node that holds the command. From inside "c", ".." is the root, so
        // "../a" finds the first node, and "." is "c" itself.
        UILayoutElement root = uiLayoutRoot({
            uiLayoutEl("node", {{"name", "a"}}, {uiLayoutEl("node", {{"name", "b"}})}),
            uiLayoutEl("command", {{"target_node", "a/b"}, {"set_pos", "1,2,3"}}),
            uiLayoutEl("node", {{"name", "c"}},
                       {uiLayoutEl("command", {{"target_node", "../a"}, {"set_pos", "4,5,6"}}),
                        uiLayoutEl("command", {{"target_node", "."}, {"set_pos", "7,8,9"}})}),
        });
        // Each of the three targets gets a position of its own, so a path that resolved to the
        // wrong node would show up in two lines.
        uiLayoutAddValid(
            out, "paths", root,
            {uiLayoutLine(0, "node", "root"), uiLayoutAt(uiLayoutLine(1, "node", "a"), 4, 5, 6),
             uiLayoutAt(uiLayoutLine(2, "node", "b"), 1, 2, 3),
             uiLayoutAt(uiLayoutLine(1, "node", "c"), 7, 8, 9)});
    }
}

// Elements nested depth deep, the innermost with the given attributes.
UILayoutElement uiLayoutNested(int depth, UILayoutAttrs innermost) {
    // Gives depth + 1 elements, the innermost and one wrapper per level, and a depth of 0 returns
    // the innermost alone. The wrappers are all called "d", so their names can't tell the levels
    // apart.
    UILayoutElement e = uiLayoutEl("node", std::move(innermost));
    // The tree so far is copied into the new wrapper's child list before the assignment replaces
    // it, so it may stand on both sides. The copying grows with the square of the depth, which is
    // little at 80.
    for (int i = 0; i < depth; ++i) e = uiLayoutEl("node", {{"name", "d"}}, {e});
    return e;
}

// Entries without an expected tree: broken text, trees past the nesting limit, mask and clone
// combinations, load loops and odd paths and numbers.
void uiLayoutOtherSeeds(std::vector<UILayoutCorpusFile>& out) {
    uiLayoutAddText(out, "empty", "");
    uiLayoutAddText(out, "not_xml", "this is no layout <<");
    uiLayoutAddText(out, "wrong_root", "<Root><node name=\"a\"/></Root>");
    // Ends inside an attribute value with three elements still open, so the reader runs out of
    // text at its deepest point.
    uiLayoutAddText(out, "cut_in_element", "<root><node name=\"a\"><sprite pos=\"1,2");
    // With the root and the innermost node this nests 82 elements. It is written without
    // indentation, which would put 162 spaces before the innermost one.
    uiLayoutAddText(out, "too_deep", uiLayoutXml(uiLayoutRoot({uiLayoutNested(80, {})}), false));
    // Each half is within the nesting limit, the two together are not.
    uiLayoutAddText(
        out, "deep_by_load",
        uiLayoutXml(uiLayoutRoot({uiLayoutNested(40, {{"load", "Saves/ui/uil_b.xml"}})}), false));

    // Every kind with every node attribute, under hidden, transparent and masked parents.
    {
        // Gets one full node of each kind for the "plain" parent, so a kind's handling of every
        // attribute is reached once without a hidden or transparent parent in the way.
        std::vector<UILayoutElement> full;
        std::vector<UILayoutElement> few;
        for (std::size_t k = 0; k < kUILayoutKindCount; ++k) {
            full.push_back(uiLayoutFullNode(kUILayoutKindNames[k], "f" + std::to_string(k)));
            // Picks kinds 0, 5, 10 and 15: node, anim_ctrl, selector and lines. They are repeated
            // under the hidden and the transparent parent, so those two stay small.
            if (k % 5 == 0) few.push_back(full.back());
        }
        // Nodes that use a mask stand inside the sprite that creates it, once for the stencil and
        // once for the alpha mask. "am" and "am2" differ only in name and scale, 0.001 against
        // 0.002. The root also switches the projection to orthographic and sets its view angle and
        // depth range.
        UILayoutElement root = uiLayoutRoot(
            {uiLayoutEl("node", {{"name", "plain"}}, full),
             uiLayoutEl("node", {{"name", "hidden"}, {"visible", "false"}}, few),
             uiLayoutEl("node", {{"name", "clear"}, {"color", "255,255,255,0"}}, few),
             uiLayoutEl("sprite",
                        {{"name", "stencil"}, {"stencil_mask", "create"}, {"cull", "off"}},
                        {uiLayoutEl("sprite", {{"name", "sm"}, {"stencil_mask", "masked"}}),
                         uiLayoutEl("quads", {{"name", "qm"}, {"stencil_mask", "masked"}})}),
             uiLayoutEl("sprite", {{"name", "alpha"}, {"alpha_mask", "create"}},
                        {uiLayoutEl("lines", {{"name", "lm"}, {"alpha_mask", "masked"}}),
                         uiLayoutEl("sprite", {{"name", "am"},
                                               {"alpha_mask", "masked"},
                                               {"alpha_masked_properly", "true"},
                                               {"scale", "0.001,0.001,1"}}),
                         uiLayoutEl("sprite", {{"name", "am2"},
                                               {"alpha_mask", "masked"},
                                               {"alpha_masked_properly", "true"},
                                               {"scale", "0.002,0.002,1"}})})},
            {{"camera_fov", "45"},
             {"proj_to_near", "10"},
             {"proj_to_far", "9000"},
             {"ortho", "true"}});
        uiLayoutAddText(out, "every_attribute", uiLayoutXml(root, false));
    }
    // Each node clones the one before: the tree doubles until memory runs out.
    {
        // The first node has a child, so that cloning its children has something to add from the
        // first step on.
        std::vector<UILayoutElement> nodes{
            uiLayoutEl("sprite", {{"name", "n0"}}, {uiLayoutEl("quads", {{"name", "leaf"}})})};
        // Each node takes in the children of the one before and then that node itself, so the
        // count doubles: 2 nodes in "n0", 4 in "n1", 8 in "n2" and 2 to the power of 24, over 16
        // million, in "n23". The text stays at a few lines, since the growth happens while
        // loading.
        for (int i = 1; i < 24; ++i)
            nodes.push_back(uiLayoutEl("node", {{"name", "n" + std::to_string(i)},
                                                {"clone_child_tree", "n" + std::to_string(i - 1)},
                                                {"clone_tree", "n" + std::to_string(i - 1)}}));
        uiLayoutAddText(out, "clone_growth", uiLayoutXml(uiLayoutRoot(nodes)));
    }
    // Many loads of the second name, each with a self-load inside.
    {
        std::vector<UILayoutElement> nodes;
        // Each of the 8 sprites reads the second name and meets 8 sprites again. Their loads name
        // layouts that are already open and stop, so the fan-out ends at 8 x 8 inner sprites.
        for (int i = 0; i < 8; ++i)
            nodes.push_back(uiLayoutEl(
                "sprite", {{"name", "l" + std::to_string(i)}, {"load", "Saves/ui/uil_b.xml"}},
                {uiLayoutEl("lines", {{"load", "Saves/ui/uil_a.xml"}})}));
        uiLayoutAddText(out, "load_fanout", uiLayoutXml(uiLayoutRoot(nodes)));
    }
    // A load of a name nobody wrote, and names with odd separators and case.
    uiLayoutAddText(out, "load_missing",
                    uiLayoutXml(uiLayoutRoot({
                        uiLayoutEl("node", {{"load", "Saves/ui/uil_missing.xml"}}),
                        uiLayoutEl("node", {{"load", "SAVES\\UI\\UIL_B.XML"}}),
                        uiLayoutEl("node", {{"load", ""}}),
                        uiLayoutEl("node", {{"load", "../../etc/passwd"}}),
                    })));
    // Special path names everywhere a path is read.
    uiLayoutAddText(
        out, "special_paths",
        uiLayoutXml(uiLayoutRoot({
            uiLayoutEl("node",
                       {{"name", "a"},
                        {"copy", "TOP_ROOT"},
                        {"copy2", "ROOT"},
                        {"copy3", "*"},
                        {"child_copy", ".."}},
                       {uiLayoutEl("node", {{"name", "b"}, {"clone_tree", "*"}}),
                        uiLayoutEl("node", {{"name", "c"}, {"clone_child_tree", "a/.."}}),
                        uiLayoutEl("command", {{"target_node", "TOP_ROOT/*"},
                                               {"set_rot", "0,0,45"},
                                               {"set_pos_ratio", "0.5,0.5"}}),
                        uiLayoutEl("command", {{"target_node", "ROOT"}, {"set_visible", "false"}}),
                        uiLayoutEl("command", {{"target_node", ""}, {"set_scale", "0,0,0"}}),
                        uiLayoutEl("command", {{"target_node", "../../.."}})}),
            uiLayoutEl("node", {{"name", ".."}}),
            uiLayoutEl("node", {{"name", "a/b"}}),
            uiLayoutEl("node", {{"name", "\xc3\xa9t\xc3\xa9"}, {"copy", "\xc3\xa9t\xc3\xa9"}}),
        })));
    // Values no layout should hold.
    uiLayoutAddText(
        out, "odd_numbers",
        uiLayoutXml(uiLayoutRoot(
            {uiLayoutEl("sprite",
                        {{"pos", "nan,inf,-inf"},
                         {"rot", "1e30,-1e30,nan"},
                         {"scale", "1e38,1e38,1e38"},
                         {"color", "-5,nan,1e9,inf"},
                         {"pivot_enable", "true"},
                         {"pivot_pos", "inf,0,0"},
                         {"pos_ratio_x", "nan"}},
                        {uiLayoutEl("lines", {{"scale", "0,0,0"}, {"rot", "90,90,90"}})}),
             uiLayoutEl("command", {{"target_node", "sprite"},
                                    {"set_pos", "a,b,c"},
                                    {"set_color", ","},
                                    {"enable_warning", "false"}}),
             uiLayoutEl("command", {{"enable_warning", "true"}})},
            {{"camera_fov", "0"}, {"proj_to_near", "-1"}, {"proj_to_far", "nan"}})));
}

// The command that makes the layout its own style and animation file.
UILayoutElement uiLayoutSelfLibraries() {
    // The whole text is read again as a style file and as an animation file, so styles may stand
    // anywhere in it. The command's own place does matter: an image read before it finds no style
    // yet.
    return uiLayoutEl("command",
                      {{"load_style", kUILayoutFuzzFirst}, {"load_anim", kUILayoutFuzzFirst}});
}

// Image styles over the fuzz texture (each also an image node of the layout): the default
// image, a whole texture, a nine-slice stretch and wrap frame, the wide texture, a missing
// texture, a three-image list and an empty one, and a menu style (a menu node too).
std::vector<UILayoutElement> uiLayoutStyleElements(bool withDefault) {
    // Callers that pass false get the same list without "default_image", which leaves images that
    // name no style, or an unknown one, without a fallback.
    std::vector<UILayoutElement> out;
    if (withDefault)
        out.push_back(uiLayoutEl(
            "image",
            {{"name", "default_image"}, {"texture", kUILayoutFuzzTexture}, {"uvwh", "0,0,16,8"}}));
    // Gives no "uvwh", unlike the other styles over the fuzz texture, so its size has to come from
    // the texture itself.
    out.push_back(uiLayoutEl("image", {{"name", "whole"}, {"texture", kUILayoutFuzzTexture}}));
    // "frame" and "tile" share the region and the margins. They differ in how the area between the
    // margins is filled, stretched here and repeated there, so a seed can switch between the two
    // by name alone.
    out.push_back(uiLayoutEl("image", {{"name", "frame"},
                                       {"texture", kUILayoutFuzzTexture},
                                       {"uvwh", "0,0,32,32"},
                                       {"edge_margin", "8,4,8,4"},
                                       {"prim_type", "stretch"},
                                       {"alpha_blend", "add"}}));
    out.push_back(uiLayoutEl("image", {{"name", "tile"},
                                       {"texture", kUILayoutFuzzTexture},
                                       {"uvwh", "0,0,32,32"},
                                       {"edge_margin", "8,4,8,4"},
                                       {"prim_type", "wrap"},
                                       {"u_wrap", "true"}}));
    // The one style outside the list that picks texture 1 of the file, with a region of 100 by 4
    // and a colour of its own.
    out.push_back(uiLayoutEl("image", {{"name", "wide"},
                                       {"texture", kUILayoutFuzzTexture},
                                       {"texture_index", "1"},
                                       {"uvwh", "0,0,100,4"},
                                       {"color", "255,128,0,255"}}));
    // Names a path other than the fuzz texture, for the case of a style that exists while its
    // texture does not.
    out.push_back(uiLayoutEl("image", {{"name", "lost"}, {"texture", "ui/missing.v9t"}}));
    // Three images of different sizes, so a change of image number also changes the natural size.
    // Numbers 0 to 2 are inside the list, and seeds ask for 5, 99 and -1 as well.
    out.push_back(uiLayoutEl(
        "image_list", {{"name", "list"}},
        {uiLayoutEl("image", {{"texture", kUILayoutFuzzTexture}, {"uvwh", "0,0,10,5"}}),
         uiLayoutEl("image", {{"texture", kUILayoutFuzzTexture},
                              {"uvwh", "0,0,20,6"},
                              {"prim_type", "wrap"},
                              {"edge_margin", "2,2,2,2"}}),
         uiLayoutEl(
             "image",
             {{"texture", kUILayoutFuzzTexture}, {"texture_index", "1"}, {"uvwh", "0,0,30,4"}})}));
    // A style with no image in it, so no image number can be in range, not even 0.
    out.push_back(uiLayoutEl("image_list", {{"name", "empty_list"}}));
    // The menu style names the layout itself as its template, and since it also stands in the
    // layout as a menu node, reading the template meets the same menu again.
    out.push_back(uiLayoutEl("menu", {{"name", "menu_style"},
                                      {"template_xml", kUILayoutFuzzFirst},
                                      {"disp_lines", "3"},
                                      {"size_w", "-1"},
                                      {"normal_font_color", "255,0,0,255"}}));
    return out;
}

// An animation element of one curve with the given keys ("time", "value" pairs).
UILayoutElement uiLayoutAnim(const std::string& name, const char* attr, const char* interpolate,
                             const std::vector<std::pair<const char*, const char*>>& keys) {
    // Times and values come in as text and are written unchanged, so a key can hold "nan" or
    // "1e39", which a number parameter would lose or alter on the way.
    std::vector<UILayoutElement> keyElements;
    for (const auto& [time, value] : keys)
        keyElements.push_back(uiLayoutEl("key", {{"time", time}, {"value", value}}));
    // Puts all keys in a single curve. An animation with several curves or with keys placed by
    // frame has to be built by hand, as "mixed" is below.
    return uiLayoutEl("anim", {{"name", name}},
                      {uiLayoutEl("curve", {{"attr", attr}, {"interpolate", interpolate}},
                                  std::move(keyElements))});
}

// Animations over every attribute, with the interpolation kinds and odd keys.
std::vector<UILayoutElement> uiLayoutAnimElements() {
    // Names are what the controllers bind by, so renaming an animation here silently turns its
    // bindings into ones that find nothing.
    std::vector<UILayoutElement> out;
    out.push_back(uiLayoutAnim("move", "pos", "spline",
                               {{"0", "0,0,0"}, {"0.5", "40,10,0"}, {"1", "100,0,0"}}));
    out.push_back(uiLayoutAnim("fade", "color", "easing_outbounce",
                               {{"0", "255,255,255,0"}, {"1", "255,255,255,255"}}));
    out.push_back(uiLayoutAnim("spin", "rot", "constant", {{"0", "0,0,0"}, {"2", "0,0,360"}}));
    // The middle key gives one component where its neighbours give three, so the reader has to
    // fill in the rest.
    out.push_back(uiLayoutAnim("grow", "scale", "easing_inoutelastic",
                               {{"0", "0.5,0.5,1"}, {"0.25", "1.5"}, {"1", "1,1,1"}}));
    // Runs from 0 up to 7 and down to -3, past both ends of the three-image list, and being linear
    // it also passes through fractions.
    out.push_back(
        uiLayoutAnim("flip", "image_no", "linear", {{"0", "0"}, {"1", "7"}, {"1.5", "-3"}}));
    out.push_back(uiLayoutAnim("slide_uv", "offset_uvwh", "easing_inback",
                               {{"0", "0,0,0,0"}, {"1", "8,8,-16,-16"}}));
    // Starts at a negative width, so an image bound to it crosses zero while it plays.
    out.push_back(uiLayoutAnim("widen", "width", "linear", {{"0", "-10"}, {"1", "400"}}));
    // 1e39 is beyond the largest float, about 3.4e38, so the height can't be held as an ordinary
    // float value.
    out.push_back(uiLayoutAnim("tall", "height", "spline", {{"0", "0"}, {"1", "1e39"}}));
    out.push_back(uiLayoutAnim("gauge", "scale_width", "easing_outexpo", {{"0", "0"}, {"1", "1"}}));
    // Falls from 1 to -1, so the scale passes through 0 and turns negative halfway.
    out.push_back(uiLayoutAnim("gauge_h", "scale_height", "linear", {{"0", "1"}, {"1", "-1"}}));
    out.push_back(uiLayoutAnim("tex", "scale_tex_width", "linear", {{"0", "0"}, {"1", "2"}}));
    out.push_back(
        uiLayoutAnim("tex_h", "scale_tex_height", "easing_incirc", {{"0", "1"}, {"1", "0"}}));
    out.push_back(
        uiLayoutAnim("tex_rev", "scale_tex_width_rev", "linear", {{"0", "0.25"}, {"1", "1"}}));
    // The middle key has no usable time and an infinite value, between two ordinary keys. A reader
    // that compares times has to cope with a comparison that is false both ways.
    out.push_back(uiLayoutAnim("tex_rev_h", "scale_tex_height_rev", "spline",
                               {{"0", "0"}, {"nan", "inf"}, {"1", "1"}}));
    // Several curves in one animation, keys out of order, frames and times.
    out.push_back(uiLayoutEl(
        "anim", {{"name", "mixed"}},
        {uiLayoutEl("curve", {{"attr", "pos"}, {"interpolate", "easing_inoutquad"}},
                    {uiLayoutEl("key", {{"frame", "0"}, {"value", "0,0,0"}}),
                     uiLayoutEl("key", {{"frame", "30"}, {"value", "10,20,30"}, {"easing", "2"}}),
                     uiLayoutEl("key", {{"frame", "15"}, {"value", "5,5,5"}, {"edging", "-1"}})}),
         uiLayoutEl("curve", {{"attr", "color"}, {"interpolate", "spline"}},
                    {uiLayoutEl("key", {{"time", "0"}, {"value", "300,-5,nan,127.6"}}),
                     uiLayoutEl("key", {{"time", "0.1"}, {"value", "0,0,0,0"}, {"edging", "1"}}),
                     uiLayoutEl("key", {{"time", "0.2"}, {"value", "255,255,255,255"}})}),
         uiLayoutEl("curve", {{"attr", "nothing"}}, {uiLayoutEl("key", {{"time", "1"}})}),
         uiLayoutEl("curve", {{"attr", "width"}})}));
    // Has no curve and so no key to take a length from. The "anim_ctrls" seed binds it next to
    // animations that do have one.
    out.push_back(uiLayoutEl("anim", {{"name", "empty"}}));
    return out;
}

// A "bind_node" child of a controller.
UILayoutElement uiLayoutBind(const char* node, const char* anim, UILayoutAttrs more = {}) {
    // The extra attributes follow "node" and "anim" in the written element, so they add settings
    // such as a delay but are no way to replace those two.
    UILayoutAttrs attributes{{"node", node}, {"anim", anim}};
    attributes.insert(attributes.end(), more.begin(), more.end());
    return uiLayoutEl("bind_node", std::move(attributes));
}

// Seeds around images and the styles they name. Each puts the library command and the styles in
// front of most images, because a style has to be loaded by the time an image is read.
void uiLayoutImageSeeds(std::vector<UILayoutCorpusFile>& out) {
    // Images over every style: absent and unknown names, out-of-range and negative numbers,
    // negative sizes, flicker, gauge and reverse scales, offsets, nested size copies with a
    // positioned child, and the attribute forms of the node.
    {
        std::vector<UILayoutElement> nodes{uiLayoutSelfLibraries()};
        // The returned list lives until the loop ends, so its elements can be moved out. They
        // become nodes of the layout as well as styles.
        for (UILayoutElement& e : uiLayoutStyleElements(true)) nodes.push_back(std::move(e));
        // Widths and heights of -1, image numbers outside the list's 0 to 2 and one just past the
        // 32-bit range stand beside ordinary values. The nested group runs "outer", a plain node,
        // "inner" and "innermost", so a size copy has to look past a node that is no image.
        // "copied", "cloned" and "tmpl" name earlier images and therefore have to stay after them.
        const std::vector<UILayoutElement> images{
            uiLayoutEl("image", {{"name", "plain"}}),
            uiLayoutEl("image", {{"name", "unknown"}, {"style", "nosuch"}}),
            uiLayoutEl("image", {{"name", "l5"}, {"style", "list"}, {"image_no", "5"}}),
            uiLayoutEl("image", {{"name", "lneg"}, {"style", "list"}, {"image_no", "-1"}}),
            uiLayoutEl("image", {{"name", "lbig"}, {"style", "list"}, {"image_no", "2147483648"}}),
            uiLayoutEl("image", {{"name", "lempty"}, {"style", "empty_list"}, {"image_no", "3"}}),
            uiLayoutEl("image",
                       {{"name", "neg"}, {"style", "whole"}, {"size_w", "-1"}, {"size_h", "-5"}}),
            uiLayoutEl("image", {{"name", "negwh"}, {"style", "frame"}, {"size_wh", "-1,-1,0"}}),
            uiLayoutEl("image", {{"name", "flick"}, {"style", "list"}, {"flick_time", "0.1"}}),
            uiLayoutEl("image", {{"name", "flick_neg"}, {"style", "list"}, {"flick_time", "-1"}}),
            uiLayoutEl("image", {{"name", "flick_nan"}, {"style", "list"}, {"flick_time", "nan"}}),
            uiLayoutEl("image",
                       {{"name", "flick_tiny"}, {"style", "list"}, {"flick_time", "1e-30"}}),
            uiLayoutEl("image", {{"name", "gauge"},
                                 {"style", "wide"},
                                 {"scale_w", "0.5"},
                                 {"scale_h", "0"},
                                 {"scale_tex_w", "0.25"},
                                 {"scale_tex_h", "-1"}}),
            uiLayoutEl("image", {{"name", "rev"},
                                 {"style", "wide"},
                                 {"scale_tex_w_rev", "0.25"},
                                 {"scale_tex_h_rev", "1e39"}}),
            uiLayoutEl("image", {{"name", "rev9"},
                                 {"style", "tile"},
                                 {"size_w", "100"},
                                 {"scale_tex_w_rev", "0.5"},
                                 {"scale_tex_h", "0.5"}}),
            uiLayoutEl("image",
                       {{"name", "off"}, {"style", "whole"}, {"offset_uvwh", "4,4,-8,100"}}),
            uiLayoutEl("image",
                       {{"name", "off9"}, {"style", "frame"}, {"offset_uvwh", "0,0,50,-50"}}),
            uiLayoutEl("image", {{"name", "clear"}, {"style", "wide"}, {"color", "255,255,255,0"}}),
            uiLayoutEl("image", {{"name", "looks"},
                                 {"style", "tile"},
                                 {"drop_shadow", "true"},
                                 {"bold_size", "2"},
                                 {"bold_color", "0,0,255,128"},
                                 {"mask_flag", "true"},
                                 {"alpha_blend", "sub"},
                                 {"tex_min_linear", "false"},
                                 {"tex_mag_linear", "true"},
                                 {"tex_address_wrap_u", "true"},
                                 {"tex_address_wrap_v", "false"},
                                 {"shader", "none"}}),
            uiLayoutEl("image", {{"name", "lost_tex"}, {"style", "lost"}, {"size_w", "-1"}}),
            // Size copies through two image levels and a plain node, with a positioned child.
            uiLayoutEl(
                "image",
                {{"name", "outer"},
                 {"style", "frame"},
                 {"size_wh", "200,120,0"},
                 {"scale", "1.5,1.5,1"}},
                {uiLayoutEl(
                    "node", {{"name", "between"}},
                    {uiLayoutEl("image",
                                {{"name", "inner"},
                                 {"style", "tile"},
                                 {"parent_size_copy_w", "true"},
                                 {"parent_size_copy_h", "TRUE"},
                                 {"size_copy_w_offset", "-10"},
                                 {"size_copy_h_offset", "-1e9"},
                                 {"scale_w", "2"}},
                                {uiLayoutEl("image",
                                            {{"name", "innermost"},
                                             {"style", "whole"},
                                             {"parent_size_copy_w", "yes"},
                                             {"size_copy_wh_offset", "5,5,5"}},
                                            {uiLayoutEl("sprite", {{"name", "ratio"},
                                                                   {"pos_ratio", "0.5,0.5"}}),
                                             uiLayoutEl("node", {{"name", "ratio2"},
                                                                 {"pos_ratio_x", "1"},
                                                                 {"pos_ratio_y", "-1"}})})}),
                     uiLayoutEl("image", {{"name", "nocopy"},
                                          {"parent_size_copy_h", "false"},
                                          {"pos_ratio", "1,1"}})})}),
            // A size copy without an image above it, and copies and clones of images.
            uiLayoutEl("image", {{"name", "orphan_copy"}, {"parent_size_copy_w", "true"}}),
            uiLayoutEl("image", {{"name", "copied"}, {"copy", "outer"}, {"image_no", "1"}}),
            uiLayoutEl("node", {{"name", "cloned"}, {"clone_tree", "outer"}}),
            uiLayoutEl("node", {{"name", "tmpl"}, {"child_copy", "gauge"}},
                       {uiLayoutEl("image", {{"name", "t0"}}),
                        uiLayoutEl("image", {{"name", "t1"}, {"style", "list"}})}),
        };
        // The list is const, so this copies. It goes behind the styles and the library command,
        // which keeps the images after the load they need.
        nodes.insert(nodes.end(), images.begin(), images.end());
        uiLayoutAddText(out, "image_styles",
                        uiLayoutXml(uiLayoutRoot(nodes, {{"resolution_hd", "1080"}})));
    }
    // Without "default_image": images without a style skip their draw; size setters keep 0.
    {
        // The same opening as the seed above but without the default style, so the missing
        // fallback is the difference being tried.
        std::vector<UILayoutElement> nodes{uiLayoutSelfLibraries()};
        for (UILayoutElement& e : uiLayoutStyleElements(false)) nodes.push_back(std::move(e));
        // Has no style at all, a negative width and a flicker time, so each of these is read with
        // no image data behind it.
        nodes.push_back(
            uiLayoutEl("image", {{"name", "bare"}, {"size_w", "-20"}, {"flick_time", "0.1"}}));
        // Names a style that does exist, and its child copies the parent's width without having a
        // style itself.
        nodes.push_back(
            uiLayoutEl("image", {{"name", "bare_list"}, {"style", "list"}, {"image_no", "2"}},
                       {uiLayoutEl("image", {{"name", "c"}, {"parent_size_copy_w", "true"}})}));
        // Follows the image it targets, which has to be in the tree when the command runs. It sets
        // sizes and image numbers on a node without a style.
        nodes.push_back(uiLayoutEl("command", {{"target_node", "bare"},
                                               {"set_size_w", "-5"},
                                               {"set_size_h", "nan"},
                                               {"set_image_no", "3"},
                                               {"set_image_no_resizing", "1"}}));
        uiLayoutAddText(out, "image_no_default", uiLayoutXml(uiLayoutRoot(nodes)));
    }
    // Every image command, on images, on other kinds and on missing targets; styles loaded
    // after the images that name them, and a second style file.
    {
        // "early" stands before every library load and names a style that is not there yet. After
        // it the libraries are read under the first name, the second and the first once more, so
        // repeated loads of the same style names are met too.
        std::vector<UILayoutElement> nodes{
            uiLayoutEl("image", {{"name", "early"}, {"style", "frame"}}),
            uiLayoutSelfLibraries(),
            uiLayoutEl("command", {{"load_style", kUILayoutFuzzSecond},
                                   {"load_anim", "Saves/ui/uia_missing.xml"}}),
            uiLayoutEl("command", {{"load_style", kUILayoutFuzzFirst}}),
        };
        for (UILayoutElement& e : uiLayoutStyleElements(true)) nodes.push_back(std::move(e));
        // The child is reached by the path "p/k". It uses the list style, so image numbers have
        // images to choose from, and its parent has a fixed size of 300 by 200 to copy.
        nodes.push_back(uiLayoutEl("image",
                                   {{"name", "p"}, {"style", "frame"}, {"size_wh", "300,200,0"}},
                                   {uiLayoutEl("image", {{"name", "k"}, {"style", "list"}})}));
        // Not an image, so the image commands aimed at it have to be turned away by kind.
        nodes.push_back(uiLayoutEl("sprite", {{"name", "s"}}));
        // The commands run in this order on the same few nodes, so each starts from the state the
        // ones before left. Size copying is switched on for "p/k", then its parent is scaled, then
        // copying is switched off again. Moving an entry changes what the later ones see.
        const std::vector<UILayoutAttrs> commands{
            {{"target_node", "p/k"}, {"set_image_no", "2"}},
            {{"target_node", "p/k"}, {"set_image_no_resizing", "1"}},
            {{"target_node", "p/k"}, {"set_image_no", "99"}, {"set_image_no_resizing", "-7"}},
            {{"target_node", "p/k"}, {"set_image_no_resizing", "2147483647"}},
            {{"target_node", "p/k"}, {"set_size_w", "-1"}, {"set_size_h", "1e39"}},
            {{"target_node", "p/k"}, {"set_size_w", "inf"}, {"set_size_h", "-inf"}},
            {{"target_node", "p/k"},
             {"set_parent_size_copy_w", "true"},
             {"set_parent_size_copy_h", "maybe"},
             {"set_size_copy_w_offset", "-10"},
             {"set_size_copy_h_offset", "nan"}},
            {{"target_node", "p"}, {"set_parent_size_copy_w", "true"}, {"set_scale", "1.5,1.5,1"}},
            {{"target_node", "p/k"},
             {"set_parent_size_copy_w", "FALSE"},
             {"set_parent_size_copy_h", "false"}},
            {{"target_node", "early"}, {"set_image_no_resizing", "0"}, {"set_size_w", "10"}},
            {{"target_node", "s"},
             {"set_image_no", "1"},
             {"set_size_w", "5"},
             {"set_parent_size_copy_w", "true"}},
            {{"target_node", "missing"}, {"set_image_no", "1"}},
            {{"target_node", "."}, {"set_size_copy_w_offset", "3"}},
        };
        // Each attribute list becomes one command, and inside it the attributes also act in order:
        // an image number of 99 is set before the resizing one of -7.
        for (const UILayoutAttrs& c : commands) nodes.push_back(uiLayoutEl("command", c));
        uiLayoutAddText(out, "image_commands", uiLayoutXml(uiLayoutRoot(nodes)));
    }
}

// Seeds around animation controllers and their bindings. The first has an expected tree, and the
// others combine many controllers with clones, odd clocks and libraries from a second file.
void uiLayoutControllerSeeds(std::vector<UILayoutCorpusFile>& out) {
    // The layout as its own libraries: styles and animations are skipped as nodes where the
    // node reader does not know them; an image read before the styles load has none and no
    // texture flag, images with a style carry it (also when the texture file is missing); a
    // controller playing from the file hides its target at reading, one that does not play
    // leaves it.
    {
        // The order is the point of this seed. "early" has to stay in front of the library
        // command, since it is expected to have no style, and "i" and "x" stand in front of the
        // controllers that bind them.
        UILayoutElement root = uiLayoutRoot({
            uiLayoutEl("image", {{"name", "early"}}),
            uiLayoutSelfLibraries(),
            uiLayoutEl("image", {{"name", "default_image"},
                                 {"texture", kUILayoutFuzzTexture},
                                 {"uvwh", "0,0,16,8"}}),
            uiLayoutEl("image", {{"name", "m"}, {"texture", "ui/missing.v9t"}}),
            uiLayoutEl("image_list", {{"name", "l"}},
                       {uiLayoutEl("image", {{"texture", kUILayoutFuzzTexture}})}),
            uiLayoutAnim("fade", "color", "linear", {{"0", "0,0,0,0"}, {"1", "255,255,255,255"}}),
            uiLayoutEl("image", {{"name", "i"}}),
            uiLayoutEl("image", {{"name", "x"}, {"style", "m"}}),
            uiLayoutEl("anim_ctrl", {{"name", "c"}, {"play", "true"}, {"start_visible", "false"}},
                       {uiLayoutBind("i", "fade")}),
            uiLayoutEl("anim_ctrl", {{"name", "d"}, {"start_visible", "false"}},
                       {uiLayoutBind("x", "fade")}),
        });
        // Eight nodes. The command, the image list, the animation and the bindings have no line.
        // "c" plays and starts invisible, so its target "i" expects 0x40006, while "d" has the
        // same setting without playing and leaves "x" at 0x40007. "early" lacks the 0x40000 the
        // other images carry.
        uiLayoutAddValid(
            out, "images_and_controllers", root,
            {uiLayoutLine(0, "node", "root"), uiLayoutLine(1, "image", "early"),
             uiLayoutLine(1, "image", "default_image", 0x40007),
             uiLayoutLine(1, "image", "m", 0x40007), uiLayoutLine(1, "image", "i", 0x40006),
             uiLayoutLine(1, "image", "x", 0x40007), uiLayoutLine(1, "anim_ctrl", "c"),
             uiLayoutLine(1, "anim_ctrl", "d")});
    }
    // Controllers with node and model bindings over images and plain nodes: loops, reverses,
    // exclusive play, visibility texts, odd speeds and delays, names and paths that resolve to
    // nothing.
    {
        // The libraries come first, then styles and animations, then the targets, then the
        // controllers, so each controller is read when what it names already exists.
        std::vector<UILayoutElement> nodes{uiLayoutSelfLibraries()};
        for (UILayoutElement& e : uiLayoutStyleElements(true)) nodes.push_back(std::move(e));
        for (UILayoutElement& e : uiLayoutAnimElements()) nodes.push_back(std::move(e));
        // The two nodes give the controllers a path of one step, "n", and one of two steps, "n/s".
        nodes.push_back(
            uiLayoutEl("node", {{"name", "n"}}, {uiLayoutEl("sprite", {{"name", "s"}})}));
        // The inner image copies its parent's width, so an animation that changes the outer size
        // reaches it as well, next to the width animation bound to it directly.
        nodes.push_back(uiLayoutEl(
            "image", {{"name", "img"}, {"style", "list"}},
            {uiLayoutEl("image",
                        {{"name", "in"}, {"style", "frame"}, {"parent_size_copy_w", "true"}})}));
        nodes.push_back(uiLayoutEl("model", {{"name", "m"}}));
        // Several bindings drive the same target at once. "img" gets its image number, scales and
        // texture offsets together, and "n" gets two animations that both move it, "move" and
        // "mixed", so the order of the bindings may count.
        nodes.push_back(uiLayoutEl(
            "anim_ctrl", {{"name", "a"}, {"loop", "true"}, {"play", "true"}, {"speed", "2"}},
            {uiLayoutBind("n", "move"), uiLayoutBind("n/s", "fade", {{"delay", "0.25"}}),
             uiLayoutBind("img", "flip"), uiLayoutBind("img/in", "widen", {{"reverse", "true"}}),
             uiLayoutBind("img", "gauge"), uiLayoutBind("img", "tex_rev"),
             uiLayoutBind("img", "slide_uv"), uiLayoutBind("img/in", "tall"),
             uiLayoutBind("img", "tex"), uiLayoutBind("img", "tex_h"),
             uiLayoutBind("img", "gauge_h"), uiLayoutBind("img", "tex_rev_h"),
             uiLayoutBind("n", "mixed"), uiLayoutBind("n", "spin"), uiLayoutBind("n", "grow"),
             uiLayoutBind("n", "empty")}));
        // Reverse is set both on the controller and on one of its bindings, and the start and end
        // visibility are given on both levels with different values, among them an empty one and
        // the word "keep".
        nodes.push_back(uiLayoutEl(
            "anim_ctrl",
            {{"name", "b"},
             {"reverse", "true"},
             {"play", "true"},
             {"exclusive_play", "true"},
             {"start_visible", "false"},
             {"end_visible", "keep"},
             {"delay", "0.5"}},
            {uiLayoutBind(
                 "n", "move",
                 {{"start_visible", "true"}, {"end_visible", "false"}, {"reverse", "true"}}),
             uiLayoutBind("img", "fade", {{"end_visible", "TRUE"}, {"start_visible", ""}})}));
        // Pairs of speed and delay. 1e39 doesn't fit a float while 3e38 does, and 1e-30 is a speed
        // at which playing makes next to no progress.
        const std::vector<std::pair<const char*, const char*>> clocks{
            {"0", "0"},      {"-1", "-2"},      {"nan", "nan"},
            {"inf", "1e39"}, {"-inf", "-1e39"}, {"1e-30", "3e38"}};
        int i = 0;
        for (const auto& [speed, delay] : clocks) {
            // The counter moves on here, before it is used below, so "odd0" is built with i at 1:
            // it loops and is not reversed. "odd2" has 3 and does both. Over the six turns all
            // four combinations of loop and reverse occur.
            const std::string name = "odd" + std::to_string(i++);
            // The second binding swaps the pair, using the delay as its speed and the speed as its
            // delay, so each odd text is read in both roles.
            nodes.push_back(uiLayoutEl(
                "anim_ctrl",
                {{"name", name},
                 {"loop", i % 2 ? "true" : "false"},
                 {"play", "true"},
                 {"speed", speed},
                 {"delay", delay},
                 {"reverse", i % 3 ? "false" : "true"},
                 {"end_visible", "false"}},
                {uiLayoutBind("n", "move", {{"speed", speed}, {"delay", delay}}),
                 uiLayoutBind("img", "flip",
                              {{"speed", delay}, {"delay", speed}, {"reverse", "true"}})}));
        }
        // Apart from the last one, the bindings lead to an unknown node or animation, a path above
        // the root, an element without attributes or odd model settings. The last is sound and
        // shows whether reading goes on after the others.
        nodes.push_back(uiLayoutEl(
            "anim_ctrl",
            {{"name", "lost"},
             {"play", "yes"},
             {"exclusive_play", "yes"},
             {"start_visible", "0"},
             {"end_visible", "True"}},
            {uiLayoutBind("nosuch", "move"), uiLayoutBind("n", "nosuch"),
             uiLayoutBind("../..", "fade"), uiLayoutEl("bind_node", {}),
             uiLayoutEl("bind_model", {{"model", "m"}, {"motion_no", "3"}, {"speed", "0"}}),
             uiLayoutEl("bind_model", {{"model", "n"}, {"motion_no", "-1"}}),
             uiLayoutEl("bind_model", {{"model", "nosuch"}}), uiLayoutBind("n", "move")}));
        // Uses the name "a" a second time, so the layout holds two controllers of that name, one
        // playing and one not.
        nodes.push_back(uiLayoutEl("anim_ctrl",
                                   {{"name", "a"}, {"play", "false"}, {"exclusive_play", "true"}},
                                   {uiLayoutBind("n", "grow")}));
        // A controller without bindings, which has no length or target to work with.
        nodes.push_back(uiLayoutEl("anim_ctrl", {{"name", "idle"}}));
        uiLayoutAddText(out, "anim_ctrls", uiLayoutXml(uiLayoutRoot(nodes)));
    }
    // Controllers inside cloned and templated subtrees, bound to nodes inside and outside them.
    {
        std::vector<UILayoutElement> nodes{uiLayoutSelfLibraries()};
        for (UILayoutElement& e : uiLayoutStyleElements(true)) nodes.push_back(std::move(e));
        for (UILayoutElement& e : uiLayoutAnimElements()) nodes.push_back(std::move(e));
        // Lies outside the tree that gets cloned, so a clone of the controller still refers to a
        // node that was not cloned with it.
        nodes.push_back(uiLayoutEl("node", {{"name", "outside"}}));
        // One binding names a node inside the subtree and one a node outside it, and the model
        // binding names an image. In a clone the first should lead to the clone's own image, so
        // the two paths resolve differently there.
        nodes.push_back(uiLayoutEl(
            "node", {{"name", "src"}},
            {uiLayoutEl("image", {{"name", "i"}, {"style", "list"}}),
             uiLayoutEl(
                 "anim_ctrl",
                 {{"name", "c"}, {"loop", "true"}, {"play", "true"}, {"exclusive_play", "true"}},
                 {uiLayoutBind("i", "flip"), uiLayoutBind("../outside", "move"),
                  uiLayoutEl("bind_model", {{"model", "i"}})})}));
        nodes.push_back(uiLayoutEl("node", {{"name", "dst"}, {"clone_tree", "src"}}));
        nodes.push_back(uiLayoutEl("node", {{"name", "dst2"}, {"clone_child_tree", "src"}}));
        // The template is a controller. Of the two children only "c2" has its kind, so the image
        // beside it is the mismatch case.
        nodes.push_back(uiLayoutEl(
            "node", {{"name", "t"}, {"child_copy", "src/c"}},
            {uiLayoutEl("image", {{"name", "i"}}), uiLayoutEl("anim_ctrl", {{"name", "c2"}})}));
        // Copies the controller to another level of the tree, where the bound paths start from a
        // different place than in "src".
        nodes.push_back(
            uiLayoutEl("anim_ctrl", {{"name", "c3"}, {"copy", "src/c"}, {"play", "true"}}));
        // Clones a node that got its own content by cloning, so the source has to be complete by
        // now.
        nodes.push_back(uiLayoutEl("node", {{"name", "again"}, {"clone_tree", "dst"}}));
        uiLayoutAddText(out, "anim_clones", uiLayoutXml(uiLayoutRoot(nodes)));
    }
    // A second file holds the libraries; loaded twice, and under a missing name.
    {
        // The command at the top takes both libraries from the second name, then the animations
        // again together with a style file of a name not used elsewhere. The image and the
        // controller can follow at once because the styles don't have to stand before them in this
        // text.
        std::vector<UILayoutElement> nodes{
            uiLayoutEl("command",
                       {{"load_anim", kUILayoutFuzzSecond}, {"load_style", kUILayoutFuzzSecond}}),
            uiLayoutEl("command", {{"load_anim", kUILayoutFuzzSecond},
                                   {"load_style", "Saves/ui/uis_missing.xml"}}),
            uiLayoutEl("image", {{"name", "i"}, {"style", "frame"}}),
            uiLayoutEl("anim_ctrl", {{"name", "c"}, {"play", "true"}, {"loop", "true"}},
                       {uiLayoutBind("i", "widen"), uiLayoutBind("i", "flip")}),
        };
        // Styles and animations come last here, unlike in the other seeds. Read as a library file
        // the text offers them all the same, wherever they stand.
        for (UILayoutElement& e : uiLayoutStyleElements(true)) nodes.push_back(std::move(e));
        for (UILayoutElement& e : uiLayoutAnimElements()) nodes.push_back(std::move(e));
        uiLayoutAddText(out, "second_libraries", uiLayoutXml(uiLayoutRoot(nodes)));
    }
}

// Styles of the widget seeds (each also a node of the layout): the default image, a frame and
// a three-image list over the fuzz texture.
std::vector<UILayoutElement> uiLayoutWidgetImageStyles() {
    // A smaller set than uiLayoutStyleElements, and the "list" differs: its third image names a
    // missing texture, so image number 2 is in range and still has nothing to draw.
    return {
        uiLayoutEl(
            "image",
            {{"name", "default_image"}, {"texture", kUILayoutFuzzTexture}, {"uvwh", "0,0,16,8"}}),
        uiLayoutEl("image", {{"name", "frame"},
                             {"texture", kUILayoutFuzzTexture},
                             {"uvwh", "0,0,32,32"},
                             {"edge_margin", "8,4,8,4"},
                             {"prim_type", "stretch"}}),
        uiLayoutEl("image_list", {{"name", "list"}},
                   {uiLayoutEl("image", {{"texture", kUILayoutFuzzTexture}, {"uvwh", "0,0,10,5"}}),
                    uiLayoutEl("image", {{"texture", kUILayoutFuzzTexture},
                                         {"texture_index", "1"},
                                         {"uvwh", "0,0,30,4"}}),
                    uiLayoutEl("image", {{"texture", "ui/missing.v9t"}})}),
    };
}

// A controller of the given name that loops "blink" on its parent.
UILayoutElement uiLayoutWidgetCtrl(const char* name, const char* play = "false") {
    // The play setting is passed on as text. The binding is by animation name, so a layout that
    // uses this also needs uiLayoutWidgetBlink and the animation library loaded.
    return uiLayoutEl("anim_ctrl", {{"name", name}, {"loop", "true"}, {"play", play}},
                      {uiLayoutBind("..", "blink")});
}

UILayoutElement uiLayoutWidgetBlink() {
    // Fades from transparent to opaque in a quarter of a second. Under a looping controller it
    // starts again from there, which gives the blinking.
    return uiLayoutAnim("blink", "color", "linear",
                        {{"0", "255,255,255,0"}, {"0.25", "255,255,255,255"}});
}

// The parts a menu template holds: window, cursor with its active and inactive parts (with
// controllers), the item list with sample rows at the given y, and a scroll bar with its knob.
std::vector<UILayoutElement> uiLayoutMenuParts(const std::vector<const char*>& rowsY) {
    // The vertical positions are texts and their number sets the number of sample rows. The
    // distance between them, 60 for "0" and "60", is the only hint of a row height in these parts.
    std::vector<UILayoutElement> rows;
    // Rows are named "row0", "row1" and so on, and the position text is put together as "0,60,0".
    for (std::size_t i = 0; i < rowsY.size(); ++i)
        rows.push_back(uiLayoutEl("node", {{"name", "row" + std::to_string(i)},
                                           {"pos", std::string("0,") + rowsY[i] + ",0"}}));
    // These names are what a menu finds its parts by and what commands use as paths, so they have
    // to stay as they are. The inactive cursor starts hidden with its controller playing, and the
    // active one is visible with its two controllers at rest.
    return {
        uiLayoutEl("image",
                   {{"name", "__uimenu_window"}, {"style", "frame"}, {"size_wh", "200,90"}}),
        uiLayoutEl(
            "node", {{"name", "__uimenu_cursor"}},
            {uiLayoutEl("image", {{"name", "__uimenu_cursor_active"}, {"size_wh", "190,30"}},
                        {uiLayoutWidgetCtrl("on_active"), uiLayoutWidgetCtrl("on_move")}),
             uiLayoutEl("image", {{"name", "__uimenu_cursor_inactive"}, {"visible", "false"}},
                        {uiLayoutWidgetCtrl("on_inactive", "true")})}),
        uiLayoutEl("node", {{"name", "__uimenu_item_list"}}, std::move(rows)),
        uiLayoutEl("scroll_bar",
                   {{"name", "__uimenu_scroll_bar"}, {"pos", "190,0,0"}, {"size_h", "90"}},
                   {uiLayoutEl("image", {{"name", "_base"}, {"size_wh", "8,90"}}),
                    uiLayoutEl("image", {{"name", "_slider"}, {"style", "frame"}})}),
    };
}

// Items a menu is read with: texts (one keeps its colour), a menu_item and a row with cursor
// controllers.
std::vector<UILayoutElement> uiLayoutMenuContent() {
    // The row "r" holds nodes with the same names as the template's cursor parts. A search by name
    // through the whole menu can therefore meet them in two places, in the template and in an
    // item.
    return {
        uiLayoutEl("text", {{"name", "a"}, {"text", "A"}}),
        uiLayoutEl(
            "menu_item", {{"name", "mi"}},
            {uiLayoutEl("text", {{"name", "b"}, {"text", "B"}, {"menu_item_color_cancel", "true"}}),
             uiLayoutEl("text", {{"name", "c"}, {"text", "C"}})}),
        uiLayoutEl("node", {{"name", "r"}},
                   {uiLayoutEl("node", {{"name", "__uimenu_cursor_active"}},
                               {uiLayoutWidgetCtrl("on_active")}),
                    uiLayoutEl("node", {{"name", "__uimenu_cursor_inactive"}},
                               {uiLayoutWidgetCtrl("on_inactive")})}),
    };
}

// Seeds for menus, scroll bars, selectors, the list menu's files and fans. Most open with the
// library command, the widget styles and the blink animation, because the parts refer to all three
// by name.
void uiLayoutWidgetSeeds(std::vector<UILayoutCorpusFile>& out) {
    // Menus over a template node: "default_menu" with every colour, a menu with its own
    // settings, a copy with odd ones, a clone, commands on them, and stray menu items.
    {
        std::vector<UILayoutElement> nodes{uiLayoutSelfLibraries()};
        for (UILayoutElement& e : uiLayoutWidgetImageStyles()) nodes.push_back(std::move(e));
        nodes.push_back(uiLayoutWidgetBlink());
        // Serves twice, as the style a menu falls back on when it names none and as a menu node of
        // its own in this layout.
        nodes.push_back(uiLayoutEl("menu", {{"name", "default_menu"},
                                            {"disp_lines", "4"},
                                            {"item_height", "20"},
                                            {"size_w", "200"},
                                            {"normal_font_color", "255,0,0,255"},
                                            {"selected_font_color", "0,255,0,255"},
                                            {"selected_bold_font_size", "2"},
                                            {"decided_bold_font_color", "0,0,255,255"},
                                            {"inactive_font_color", "9,9,9,9"}}));
        // A hidden node whose children are the template parts. It comes before "m", which names
        // it, and its three rows are 60 apart.
        nodes.push_back(uiLayoutEl("node", {{"name", "tpl"}, {"visible", "false"}},
                                   uiLayoutMenuParts({"0", "60", "120"})));
        // Names the template node directly and brings its own items, so both lists have to come
        // together in one menu.
        nodes.push_back(
            uiLayoutEl("menu", {{"name", "m"}, {"template_node", "tpl"}}, uiLayoutMenuContent()));
        // Takes over the settings of "m" and then puts its own in their place: a negative line
        // count, a height that is no number, a width beyond the float range and a colour of three
        // components, none of them in range.
        nodes.push_back(uiLayoutEl("menu", {{"name", "m2"},
                                            {"copy", "m"},
                                            {"style", "nosuch"},
                                            {"disp_lines", "-3"},
                                            {"item_height", "nan"},
                                            {"size_w", "-1e39"},
                                            {"disp_scroll_bar", "false"},
                                            {"normal_font_color", "1e9,-5,nan"}}));
        // Clones "m" after its template has been filled in, so the copy holds template parts that
        // came from "tpl" and not from its own element.
        nodes.push_back(uiLayoutEl("menu", {{"name", "m3"}, {"clone_tree", "m"}}));
        // Uses a part inside another menu as the template. That part has rows but no window,
        // cursor or scroll bar, and the line count is 0.
        nodes.push_back(uiLayoutEl(
            "menu",
            {{"name", "m4"}, {"template_node", "m/__uimenu_item_list"}, {"disp_lines", "0"}},
            {uiLayoutEl("menu_item", {{"name", "x"}})}));
        // A menu item directly under the root, so it has no menu above it to ask for colours or
        // height.
        nodes.push_back(
            uiLayoutEl("menu_item", {{"name", "stray"}}, {uiLayoutEl("text", {{"text", "s"}})}));
        // Changes the menu's size after it was read, to a negative height and a width that is no
        // number.
        nodes.push_back(uiLayoutEl(
            "command", {{"target_node", "m"}, {"set_size_h", "-4"}, {"set_size_w", "nan"}}));
        // Reaches into the menu by path and hides the item list that came from the template.
        nodes.push_back(uiLayoutEl(
            "command", {{"target_node", "m/__uimenu_item_list"}, {"set_visible", "false"}}));
        // Makes the whole menu transparent and sets an image number on a node that is no image.
        nodes.push_back(uiLayoutEl(
            "command", {{"target_node", "m2"}, {"set_color", "0,0,0,0"}, {"set_image_no", "3"}}));
        uiLayoutAddText(out, "menu_template_node", uiLayoutXml(uiLayoutRoot(nodes)));
    }
    // A menu whose style names the layout itself (under the second name) as its template: the
    // parts at the root are the template's, and the menu inside loads it again.
    {
        std::vector<UILayoutElement> nodes{uiLayoutSelfLibraries()};
        for (UILayoutElement& e : uiLayoutWidgetImageStyles()) nodes.push_back(std::move(e));
        nodes.push_back(uiLayoutWidgetBlink());
        // A style and not a node setting: the template is given as a file, and its two sample rows
        // are announced by "template_disp_lines".
        nodes.push_back(uiLayoutEl("menu", {{"name", "ms"},
                                            {"template_xml", kUILayoutFuzzSecond},
                                            {"template_disp_lines", "2"},
                                            {"item_height", "30"},
                                            {"size_w", "150"}}));
        // The parts stand directly under the root here, because the children of a template file's
        // root take the place that the children of "tpl" had above.
        for (UILayoutElement& e : uiLayoutMenuParts({"0", "30"})) nodes.push_back(std::move(e));
        // Reaches its template through the style "ms" alone. The same text read as the template
        // holds this menu too, so the reader has to end the chain.
        nodes.push_back(
            uiLayoutEl("menu", {{"name", "m"}, {"style", "ms"}}, uiLayoutMenuContent()));
        uiLayoutAddText(out, "menu_template_file", uiLayoutXml(uiLayoutRoot(nodes)));
    }
    // The template under a third name in the menu template folder, named by an element the
    // layout reader skips; a menu without parts, and a scroll bar style with the same template.
    {
        const char* third = "Saves/ui/uil_mt_fuzz.xml";
        // The path also appears in an attribute called "load", but on an element of an unknown
        // kind, so it brings nothing into the tree by itself.
        std::vector<UILayoutElement> nodes{
            uiLayoutEl("template_file", {{"load", third}}),
            uiLayoutSelfLibraries(),
        };
        for (UILayoutElement& e : uiLayoutWidgetImageStyles()) nodes.push_back(std::move(e));
        // The menu and the scroll bar style share one template file, so the parts of both have to
        // be found side by side under the same root.
        nodes.push_back(uiLayoutEl("menu", {{"name", "default_menu"}, {"template_xml", third}}));
        nodes.push_back(uiLayoutEl("scroll_bar", {{"name", "default_scroll_bar"},
                                                  {"template_xml", third},
                                                  {"is_stretch_knob", "true"}}));
        // The base and the knob are those a scroll bar looks for. They lie at the root beside the
        // item list, since this text is the template.
        nodes.push_back(uiLayoutEl("image", {{"name", "_base"}, {"size_wh", "8,50"}}));
        nodes.push_back(uiLayoutEl("image", {{"name", "_slider"}}));
        // The second sample row is at -40, so the step from row to row is negative. There is no
        // window and no cursor.
        nodes.push_back(uiLayoutEl("node", {{"name", "__uimenu_item_list"}},
                                   {uiLayoutEl("text", {{"name", "s0"}}),
                                    uiLayoutEl("text", {{"name", "s1"}, {"pos", "0,-40,0"}})}));
        // Names neither a style nor a template, which leaves "default_menu" to supply them.
        nodes.push_back(
            uiLayoutEl("menu", {{"name", "m"}}, {uiLayoutEl("text", {{"text", "only"}})}));
        uiLayoutAddText(out, "menu_template_third", uiLayoutXml(uiLayoutRoot(nodes)));
    }
    // Scroll bars with odd settings: none, zero, negative and huge line counts, a selection past
    // the end, NaN and infinite heights; a fixed knob; without knob parts; commands and copies.
    {
        std::vector<UILayoutElement> nodes{uiLayoutSelfLibraries()};
        for (UILayoutElement& e : uiLayoutWidgetImageStyles()) nodes.push_back(std::move(e));
        // The two styles differ in whether the knob is stretched. Bars without a style, or with an
        // unknown one, have the first to fall back on, and "s4" asks for "fixed".
        nodes.push_back(uiLayoutEl("scroll_bar",
                                   {{"name", "default_scroll_bar"}, {"is_stretch_knob", "true"}}));
        nodes.push_back(
            uiLayoutEl("scroll_bar", {{"name", "fixed"}, {"is_stretch_knob", "false"}}));
        const std::vector<UILayoutAttrs> bars{
            {{"name", "s0"},
             {"size_h", "300"},
             {"total_lines", "25"},
             {"disp_lines", "10"},
             {"select_lines", "12"},
             {"select_page_head", "3"}},
            {{"name", "s1"}, {"size_h", "0"}, {"total_lines", "0"}, {"disp_lines", "0"}},
            {{"name", "s2"},
             {"size_h", "-5"},
             {"total_lines", "-1"},
             {"disp_lines", "-3"},
             {"select_lines", "-7"},
             {"select_page_head", "-2147483648"}},
            {{"name", "s3"},
             {"size_h", "nan"},
             {"total_lines", "2147483647"},
             {"disp_lines", "1"},
             {"select_lines", "2147483647"},
             {"select_page_head", "2147483646"}},
            {{"name", "s4"},
             {"style", "fixed"},
             {"size_h", "1e39"},
             {"total_lines", "1"},
             {"select_lines", "5"}},
            {{"name", "s5"},
             {"style", "nosuch"},
             {"size_h", "inf"},
             {"total_lines", "1000"},
             {"disp_lines", "5"},
             {"select_lines", "999"}},
        };
        // Each bar gets both parts, so its numbers are really used to place a knob. The base is
        // 300 high whatever "size_h" says.
        for (const UILayoutAttrs& attrs : bars)
            nodes.push_back(
                uiLayoutEl("scroll_bar", attrs,
                           {uiLayoutEl("image", {{"name", "_base"}, {"size_wh", "8,300"}}),
                            uiLayoutEl("image", {{"name", "_slider"}, {"style", "frame"}})}));
        // No parts at all, so there is no knob to move although there are lines to scroll.
        nodes.push_back(uiLayoutEl("scroll_bar", {{"name", "bare"}, {"total_lines", "9"}}));
        // Has a knob but no base, and the knob is a plain node without an image size.
        nodes.push_back(uiLayoutEl("scroll_bar", {{"name", "half"}, {"total_lines", "9"}},
                                   {uiLayoutEl("node", {{"name", "_slider"}})}));
        // Copies "s0", which shows 10 lines, and then lowers the total to 3, so fewer lines exist
        // than fit.
        nodes.push_back(
            uiLayoutEl("scroll_bar", {{"name", "c"}, {"copy", "s0"}, {"total_lines", "3"}}));
        // Clones the bar with the counts at the top of the 32-bit range, together with its parts.
        nodes.push_back(uiLayoutEl("scroll_bar", {{"name", "k"}, {"clone_tree", "s3"}}));
        nodes.push_back(uiLayoutEl("command", {{"target_node", "s0"}, {"set_size_h", "-1"}}));
        // Changes the knob itself by path, so its size no longer comes from the bar's own
        // calculation.
        nodes.push_back(
            uiLayoutEl("command", {{"target_node", "s0/_slider"}, {"set_size_h", "nan"}}));
        // Scales the bar to nothing and hides it in one command.
        nodes.push_back(uiLayoutEl(
            "command", {{"target_node", "s5"}, {"set_scale", "0,0,0"}, {"set_visible", "false"}}));
        uiLayoutAddText(out, "scroll_bars", uiLayoutXml(uiLayoutRoot(nodes)));
    }
    // Selectors: option lists of 3 and 1 options (and one with unknown, empty and absent
    // paths), options with every event controller (one with two "on_select"), a list of many
    // options, a selector without lists, copies and clones.
    {
        // The animation stands before the library command here. That makes no difference, because
        // the command reads the whole text and the controllers only come later.
        std::vector<UILayoutElement> nodes{uiLayoutWidgetBlink()};
        nodes.push_back(uiLayoutSelfLibraries());
        std::vector<UILayoutElement> options;
        for (const char* name : {"a", "b", "c", "d"}) {
            std::vector<UILayoutElement> ctrls;
            // The five event names are fixed, and a selector finds the controllers by them, so
            // each option gets a full set.
            for (const char* event :
                 {"on_select", "on_unselect", "on_ok", "on_cancel", "on_disable_input"})
                ctrls.push_back(uiLayoutWidgetCtrl(event));
            // Compares the first letter, because comparing the pointers would compare addresses.
            // "a" ends up with six controllers and two of them share a name, while the other
            // options have five.
            if (name[0] == 'a') ctrls.push_back(uiLayoutWidgetCtrl("on_select"));
            options.push_back(uiLayoutEl("node", {{"name", name}}, std::move(ctrls)));
        }
        // The options come before the selectors, which refer to them by paths such as "opts/a".
        nodes.push_back(uiLayoutEl("node", {{"name", "opts"}}, std::move(options)));
        // The lists hold 3, 1, 4 and 0 options. In the third, no entry leads to a usable option:
        // an unknown path, an empty one, none at all, and the selector itself. Moving from list to
        // list therefore meets lists of unequal length and one with nothing to select.
        nodes.push_back(
            uiLayoutEl("selector", {{"name", "s"}},
                       {uiLayoutEl("option_list", {},
                                   {uiLayoutEl("option", {{"node", "opts/a"}}),
                                    uiLayoutEl("option", {{"node", "opts/b"}}),
                                    uiLayoutEl("option", {{"node", "opts/c"}})}),
                        uiLayoutEl("option_list", {}, {uiLayoutEl("option", {{"node", "opts/d"}})}),
                        uiLayoutEl("option_list", {},
                                   {uiLayoutEl("option", {{"node", "opts/nosuch"}}),
                                    uiLayoutEl("option", {{"node", ""}}), uiLayoutEl("option"),
                                    uiLayoutEl("option", {{"node", "s"}})}),
                        uiLayoutEl("option_list")}));
        std::vector<UILayoutElement> many;
        // The 70 options name just two nodes in turn, 35 times each, so the same controllers
        // belong to many positions in the list.
        for (int i = 0; i < 70; ++i)
            many.push_back(uiLayoutEl("option", {{"node", i % 2 == 0 ? "opts/a" : "opts/b"}}));
        // A second list of one option follows the long one, so a position deep in the first has no
        // counterpart in it.
        nodes.push_back(uiLayoutEl(
            "selector", {{"name", "many"}},
            {uiLayoutEl("option_list", {}, std::move(many)),
             uiLayoutEl("option_list", {}, {uiLayoutEl("option", {{"node", "opts/c"}})})}));
        // Has no list at all, which is a different case from a list without options.
        nodes.push_back(uiLayoutEl("selector", {{"name", "empty"}}));
        nodes.push_back(uiLayoutEl("selector", {{"name", "c"}, {"copy", "s"}}));
        // The clone's paths still read "opts/a" and so on, and the option nodes are not part of
        // what was cloned, so original and clone share them.
        nodes.push_back(uiLayoutEl("selector", {{"name", "k"}, {"clone_tree", "s"}}));
        // Puts a second set of option nodes in the tree, with the same names one level further
        // down.
        nodes.push_back(uiLayoutEl("node", {{"name", "g"}, {"clone_tree", "opts"}}));
        nodes.push_back(uiLayoutEl("command", {{"target_node", "s"}, {"set_visible", "false"}}));
        uiLayoutAddText(out, "selectors", uiLayoutXml(uiLayoutRoot(nodes)));
    }
    // The list menu's shared files: the text is also the common styles ("default_menu" with the
    // layout as its template, "default_scroll_bar"), the common animations, the shared template
    // with its fade controllers and the line format "lf_default_simple_menu".
    for (const char* templateXml : {kUILayoutFuzzFirst, "Saves/ui/_menu_templates/uil_mt_fz.xml"}) {
        // The loop builds the same layout twice, and only the template path of "default_menu"
        // differs.
        std::vector<UILayoutElement> nodes{uiLayoutSelfLibraries()};
        for (UILayoutElement& e : uiLayoutWidgetImageStyles()) nodes.push_back(std::move(e));
        nodes.push_back(uiLayoutWidgetBlink());
        // With the first path the menu's template is this very text, and with the other it is a
        // name in the template folder. The two sample rows below are 20 apart, the same as the
        // item height given here.
        nodes.push_back(uiLayoutEl("menu", {{"name", "default_menu"},
                                            {"template_xml", templateXml},
                                            {"item_height", "20"},
                                            {"size_w", "120"},
                                            {"template_disp_lines", "2"}}));
        // Keeps the layout's first name as its template in both turns, so the knob and base are
        // not looked for under the second path.
        nodes.push_back(uiLayoutEl("scroll_bar", {{"name", "default_scroll_bar"},
                                                  {"template_xml", kUILayoutFuzzFirst},
                                                  {"is_stretch_knob", "true"}}));
        // The template parts stand at the root, as a template file needs them. The row texts "0"
        // and "20" match "template_disp_lines" in number.
        for (UILayoutElement& e : uiLayoutMenuParts({"0", "20"})) nodes.push_back(std::move(e));
        // The two fade controllers belong to the template and not to a single item, so they stand
        // beside the parts. Both use the blink animation and don't play until they are started.
        nodes.push_back(uiLayoutWidgetCtrl("__uimenu_fade_in"));
        nodes.push_back(uiLayoutWidgetCtrl("__uimenu_fade_out"));
        // A line format is a node whose named texts are filled in for each row. One text has
        // content of its own and the other has none.
        nodes.push_back(uiLayoutEl("node", {{"name", "lf_default_simple_menu"}},
                                   {uiLayoutEl("text", {{"name", "t"}, {"text", "x"}}),
                                    uiLayoutEl("text", {{"name", "u"}})}));
        // A second format whose only child has no name, so nothing in it can be addressed.
        nodes.push_back(uiLayoutEl("node", {{"name", "lf_fz"}}, {uiLayoutEl("node")}));
        // The entry's name is chosen by comparing pointers, not texts. That works because the
        // first loop value is a copy of kUILayoutFuzzFirst itself; an equal literal in its place
        // need not compare equal, and both entries could then get the same name.
        uiLayoutAddText(
            out, templateXml == kUILayoutFuzzFirst ? "list_menu" : "list_menu_named_template",
            uiLayoutXml(uiLayoutRoot(nodes)));
    }
    // Fans: the default, odd segment counts, angles, ratios and radii, image numbers past the
    // list and negative, a missing style, texture scales and offsets, copies and commands.
    {
        std::vector<UILayoutElement> nodes{uiLayoutSelfLibraries()};
        for (UILayoutElement& e : uiLayoutWidgetImageStyles()) nodes.push_back(std::move(e));
        // "f0" sets nothing, so it shows the defaults. After it come segment counts of 0, -1, 1,
        // 4096 and the largest 32-bit integer, an angle of two full turns backwards, and ratios
        // that are negative, infinite or no number. "f10" copies "f7" and then gives its own image
        // number, so it has to come after it.
        const std::vector<UILayoutAttrs> fans{
            {{"name", "f0"}},
            {{"name", "f1"}, {"fan_angle", "90"}, {"fan_angle_ratio", "0.5"}, {"base_angle", "30"}},
            {{"name", "f2"}, {"div_size", "0"}, {"radius", "-1"}, {"fan_angle", "-720"}},
            {{"name", "f3"},
             {"div_size", "-1"},
             {"fan_angle_ratio", "nan"},
             {"base_angle", "1e30"}},
            {{"name", "f4"}, {"div_size", "1"}, {"fan_angle_ratio", "inf"}, {"radius", "1e38"}},
            {{"name", "f5"}, {"div_size", "4096"}, {"fan_angle", "nan"}, {"radius", "nan"}},
            {{"name", "f6"}, {"div_size", "2147483647"}, {"fan_angle_ratio", "-2"}},
            {{"name", "f7"},
             {"style", "list"},
             {"image_no", "5"},
             {"offset_uv", "4,-4"},
             {"scale_tex_w", "0.5"},
             {"scale_tex_h_rev", "nan"},
             {"tex_address_wrap_u", "true"},
             {"alpha_blend", "add"},
             {"mask_flag", "true"},
             {"drop_shadow", "true"}},
            {{"name", "f8"}, {"style", "list"}, {"image_no", "-1"}, {"scale_tex_w_rev", "-3"}},
            {{"name", "f9"}, {"style", "nosuch"}, {"shader", "nosuch"}, {"color", "255,255,255,0"}},
            {{"name", "f10"}, {"copy", "f7"}, {"image_no", "2"}, {"fan_angle", "1"}},
        };
        // Fans get no children, so everything a fan shows comes from its own attributes and its
        // style.
        for (const UILayoutAttrs& attrs : fans) nodes.push_back(uiLayoutEl("fan", attrs));
        // Clones "f1" before the command below changes it, so the clone keeps the earlier colour
        // and image number.
        nodes.push_back(uiLayoutEl("fan", {{"name", "f11"}, {"clone_tree", "f1"}}));
        // Image number 2 is the third image of a list, but "f1" names no style and falls back on a
        // single image. The colour makes it fully transparent as well.
        nodes.push_back(uiLayoutEl(
            "command", {{"target_node", "f1"}, {"set_image_no", "2"}, {"set_color", "0,0,0,0"}}));
        // Image number 9 is past the three images of "list", and the width command meets a kind
        // that is sized by a radius.
        nodes.push_back(uiLayoutEl(
            "command",
            {{"target_node", "f7"}, {"set_image_no_resizing", "9"}, {"set_size_w", "-1"}}));
        // One component of the scale is no number, which then enters every position computed from
        // it.
        nodes.push_back(uiLayoutEl("command", {{"target_node", "f0"}, {"set_scale", "nan,1,1"}}));
        uiLayoutAddText(out, "fans", uiLayoutXml(uiLayoutRoot(nodes)));
    }
}

}  // namespace

// Starts at depth 0 and writes no XML declaration. Without indent the result is a single line with
// no line break at its end, so the nesting can be deep without the text growing by its
// indentation.
std::string uiLayoutXml(const UILayoutElement& root, bool indent) {
    std::string out;
    uiLayoutPut(root, 0, indent, out);
    return out;
}

std::vector<UILayoutCorpusFile> uiLayoutCorpus() {
    // The groups are added in a fixed order, the ones with expected trees first and the text,
    // slider and feed entries last. Each group only appends, so a new entry at the end of the list
    // leaves the indices of the others as they are.
    std::vector<UILayoutCorpusFile> out;
    uiLayoutValidSeeds(out);
    uiLayoutOtherSeeds(out);
    uiLayoutImageSeeds(out);
    uiLayoutControllerSeeds(out);
    uiLayoutWidgetSeeds(out);
    // Text nodes: every text attribute, copies of texts, set_text commands and odd values.
    uiLayoutAddText(
        out, "text_nodes",
        uiLayoutXml(uiLayoutRoot(
            {uiLayoutEl("text", {{"name", "t0"},
                                 {"menu_item_color_cancel", "true"},
                                 {"font", "no_such_page"},
                                 {"align", "right"},
                                 {"font_size", "30"},
                                 {"font_width_scale", "1.2"},
                                 {"word_space", "2"},
                                 {"line_space", "-3.4028235e38"},
                                 {"event_disp_flag", "true"},
                                 {"limit_width", "120"},
                                 {"line_char_length", "6"},
                                 {"drop_shadow", "true"},
                                 {"bold_size", "1.5"},
                                 {"bold_color", "0,0,0,255"},
                                 {"font_color", "255,128,0,200"},
                                 {"alpha_blend", "add"},
                                 {"screen_clip", "true"},
                                 {"text", "ab<CR>c <CLRE>red<CLNR> \xe6\x97\xa5\xe6\x9c\xac"}}),
             uiLayoutEl("text", {{"name", "t1"}, {"copy", "t0"}, {"align", "Center"}}),
             uiLayoutEl("node", {{"name", "p"}, {"child_copy", "t0"}},
                        {uiLayoutEl("text", {{"name", "k"}, {"alpha_blend", "ADD"}})}),
             uiLayoutEl("text", {{"name", "t2"},
                                 {"font_size", "nan"},
                                 {"font_width_scale", "-1e38"},
                                 {"word_space", "inf"},
                                 {"limit_width", "-5"},
                                 {"line_char_length", "-2147483648"},
                                 {"bold_color", ","},
                                 {"font_color", "1e9,-1e9,nan"},
                                 {"text", "<IM99>[ff00ff]<#12>\\n<CR"}}),
             uiLayoutEl("command", {{"target_node", "t2"}, {"set_text", "x\xe3\x81\x82"}}),
             uiLayoutEl("command", {{"target_node", "p"}, {"set_text", "not a text"}}),
             uiLayoutEl("text", {{"name", "clone"}, {"clone_tree", "t0"}})})));
    // Text sliders with their cycle settings (odd ones too), copies, and feeds.
    uiLayoutAddText(
        out, "sliders_and_feeds",
        uiLayoutXml(uiLayoutRoot(
            {uiLayoutEl("text_slider",
                        {{"name", "s0"},
                         {"slide_area_width", "100"},
                         {"step00_wait_time", "0.5"},
                         {"step01_sliding_speed", "40"},
                         {"step02_wait_time", "1"},
                         {"step03_fade_out_time", "1"},
                         {"step04_fade_in_time", "1"}},
                        {uiLayoutEl("text",
                                    {{"name", "t"}, {"text", "a long text that slides through"}})}),
             uiLayoutEl("text_slider", {{"name", "s1"},
                                        {"copy", "s0"},
                                        {"slide_area_width", "0"},
                                        {"step03_fade_out_time", "0"},
                                        {"step04_fade_in_time", "nan"}}),
             uiLayoutEl(
                 "text_slider",
                 {{"name", "s2"}, {"slide_area_width", "-1e38"}, {"step01_sliding_speed", "inf"}},
                 {uiLayoutEl("node", {{"name", "n"}}),
                  uiLayoutEl("text", {{"name", "t"}, {"text", "x"}})}),
             uiLayoutEl("feed", {{"name", "f0"}, {"pos", "10,20,0"}}),
             uiLayoutEl("node", {{"name", "g"}, {"child_copy", "f0"}},
                        {uiLayoutEl("feed", {{"name", "f1"}})}),
             uiLayoutEl("command", {{"target_node", "s0/t"}, {"set_text", "short"}}),
             uiLayoutEl("feed", {{"name", "clone"}, {"clone_tree", "s0"}})})));
    // Entries with and without an expected tree leave in one list, and the payload goes with the
    // entry it belongs to.
    return out;
}

}  // namespace z64test
