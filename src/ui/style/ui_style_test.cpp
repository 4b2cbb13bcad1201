// Style files: reading each kind, the library's load rules, the common library behind a
// layout's lookups, folder loads from packs and disk, and lookups during a load on a second
// thread.
#include "ui/style/ui_style.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "system/files/engine_files.h"
#include "system/files/files_test_support.h"
#include "testing/engine_heaps.h"
#include "testing/known_answer.h"
#include "testing/pak_writer.h"
#include "ui/database/ui_database.h"
#include "ui/database/ui_layout_test_support.h"
#include "ui/node/ui_enums.h"
#include "ui/style/ui_style_library.h"

namespace vantor {
namespace {

using files_test::bytesOf;

// ROOT: at a temporary folder (with a graphics system, so libraries take their lock).
class UIStyleFileTest : public files_test::EngineFilesTest {
protected:
    // rootAttributes is joined directly to "<root", so a value that is not empty must begin with a
    // space.
    void writeStyle(const std::string& name, const std::string& body,
                    const std::string& rootAttributes = "") {
        writeHost("Saves/ui/" + name,
                  bytesOf("<root" + rootAttributes + ">\n" + body + "</root>\n"));
    }
};

// The float comparison allows a few units in the last place, so scaled values such as 30 * 720 /
// 1080 need not match bit for bit. The parameter w is the fourth value, a height or a bottom
// margin.
void expectRect(const UIStyleRect& r, float x, float y, float z, float w) {
    EXPECT_FLOAT_EQ(r.x, x);
    EXPECT_FLOAT_EQ(r.y, y);
    EXPECT_FLOAT_EQ(r.z, z);
    EXPECT_FLOAT_EQ(r.w, w);
}

void expectColor(const UIStyleColor& c, int r, int g, int b, int a) {
    EXPECT_EQ(c.r, r);
    EXPECT_EQ(c.g, g);
    EXPECT_EQ(c.b, b);
    EXPECT_EQ(c.a, a);
}

// One row of the table. The files are written before check runs, but check does the loading
// itself, so a row can also test loads that fail or repeat.
struct UIStyleFileCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // name under Saves/ui, whole text
    std::function<void(UIStyleLibrary&)> check;
};

// Gives the whole text of a well-formed file. Rows that need a wrong root or broken markup write
// their text by hand instead.
std::string uiStyleDoc(const std::string& body, const std::string& rootAttributes = "") {
    return "<root" + rootAttributes + ">" + body + "</root>";
}

// Each row runs against its own new library, with its files written before and removed after. The
// rows reuse names such as "uis_a.xml", so the removal keeps one row's files out of the next.
TEST_F(UIStyleFileTest, StyleFilesReadAsTheTableSays) {
    const UIStyleFileCase cases[] = {
        {"a file loaded twice defines its styles once",
         {{"uis_a.xml", uiStyleDoc("<image name=\"one\"/><menu name=\"two\"/>")}},
         [](UIStyleLibrary& lib) {
             EXPECT_TRUE(lib.loadFile("Saves/ui/uis_a.xml"));
             // The second call finds the path among the loaded ones and answers true without
             // reading the file.
             EXPECT_TRUE(lib.loadFile("Saves/ui/uis_a.xml"));
             EXPECT_EQ(lib.collectAll().size(), 2u);
         }},
        {"of two files the first definition wins",
         {{"uis_a.xml", uiStyleDoc("<image name=\"x\" texture=\"a.v9t\"/>")},
          {"uis_b.xml", uiStyleDoc("<image name=\"x\" texture=\"b.v9t\"/><image name=\"y\"/>")}},
         [](UIStyleLibrary& lib) {
             // The order of the two loads decides the result: the "x" of the file loaded first
             // stays.
             ASSERT_TRUE(lib.loadFile("Saves/ui/uis_a.xml"));
             ASSERT_TRUE(lib.loadFile("Saves/ui/uis_b.xml"));
             ASSERT_NE(lib.findImage("x"), nullptr);
             EXPECT_EQ(lib.findImage("x")->textureName, "a.v9t");
             EXPECT_NE(lib.findImage("y"), nullptr);
             // "x" from the first file and "y" from the second. Only the duplicate is dropped; the
             // rest of its file is kept.
             EXPECT_EQ(lib.collectKind(UI_STYLE_IMAGE).size(), 2u);
         }},
        {"a later duplicate within one file is dropped",
         {{"uis_a.xml", uiStyleDoc("<image name=\"x\" texture_index=\"1\"/>"
                                   "<image name=\"x\" texture_index=\"2\"/>")}},
         [](UIStyleLibrary& lib) {
             ASSERT_TRUE(lib.loadFile("Saves/ui/uis_a.xml"));
             ASSERT_NE(lib.findImage("x"), nullptr);
             // Index 1 belongs to the first element, so the second "x" was read and then
             // discarded.
             EXPECT_EQ(lib.findImage("x")->textureIndex, 1);
             EXPECT_EQ(lib.collectAll().size(), 1u);
         }},
        {"an image and a menu style of one name coexist",
         {{"uis_a.xml", uiStyleDoc("<image name=\"same\"/><menu name=\"same\"/>"
                                   "<Image name=\"cap\"/><other name=\"o\"/><image/>")}},
         [](UIStyleLibrary& lib) {
             ASSERT_TRUE(lib.loadFile("Saves/ui/uis_a.xml"));
             UIStyleImage* image = lib.findImage("same");
             UIStyleMenu* menu = lib.findMenu("same");
             ASSERT_NE(image, nullptr);
             ASSERT_NE(menu, nullptr);
             // Both are cast to the base class so that the two pointers can be compared.
             EXPECT_NE(static_cast<UIStyle*>(image), static_cast<UIStyle*>(menu));
             EXPECT_EQ(lib.findImageList("same"), nullptr);
             EXPECT_EQ(lib.findScrollBar("same"), nullptr);
             // The general find returns the same object as findMenu, because findMenu only adds
             // the cast to the kind's class.
             EXPECT_EQ(lib.find(UI_STYLE_MENU, "same"), menu);
             // 7 lies outside 0 to 3 and is refused before any map is indexed.
             EXPECT_EQ(lib.find(7, "same"), nullptr);
             // Element names that are no kind are skipped; a style without a name is "none".
             EXPECT_EQ(lib.findImage("cap"), nullptr);
             EXPECT_NE(lib.findImage("none"), nullptr);
             // The three are the image "same", the menu "same" and the unnamed image stored as
             // "none". "Image" with a capital and "other" add nothing.
             EXPECT_EQ(lib.collectAll().size(), 3u);
         }},
        {"no resolution_hd means 720: no scaling, low resolution",
         {{"uis_a.xml", uiStyleDoc("<image name=\"i\" uvwh=\"30,60,300,90\"/>")}},
         [](UIStyleLibrary& lib) {
             ASSERT_TRUE(lib.loadFile("Saves/ui/uis_a.xml"));
             UIStyleImage* image = lib.findImage("i");
             ASSERT_NE(image, nullptr);
             expectRect(image->getUvwh(0), 30, 60, 300, 90);
             // 720 itself still counts as low resolution, as the limit is inclusive.
             EXPECT_TRUE(image->isLowResolution(0));
         }},
        {"1080 scales the rectangle and the margins by 720/1080",
         {{"uis_a.xml", uiStyleDoc("<image name=\"i\" uvwh=\"30,60,300,90\" "
                                   "edge_margin=\"3,6,9,12\"/><image name=\"d\"/>",
                                   " resolution_hd=\"1080\"")}},
         [](UIStyleLibrary& lib) {
             ASSERT_TRUE(lib.loadFile("Saves/ui/uis_a.xml"));
             UIStyleImage* image = lib.findImage("i");
             ASSERT_NE(image, nullptr);
             // With the factor 2/3, 30 becomes 20, 60 becomes 40, 300 becomes 200 and 90 becomes
             // 60.
             expectRect(image->getUvwh(0), 20, 40, 200, 60);
             // The margins take the same factor: 3, 6, 9, 12 become 2, 4, 6, 8.
             expectRect(image->getEdgeMargin(0), 2, 4, 6, 8);
             EXPECT_FALSE(image->isLowResolution(0));
             // The whole-texture default scales too: -1 becomes -2/3, still negative.
             expectRect(lib.findImage("d")->getUvwh(0), 0, 0, -720.0f / 1080.0f, -720.0f / 1080.0f);
         }},
        {"colours keep what is not given and round to the nearest byte",
         {{"uis_a.xml", uiStyleDoc("<image name=\"keep\" color=\"255,0\"/>"
                                   "<image name=\"round\" color=\"127.6,0,0,255\"/>"
                                   "<image name=\"low\" color=\"0.4,0.5,1.49,254.5\"/>"
                                   "<image name=\"byte\" color=\"256,300.2,-0.4\"/>")}},
         [](UIStyleLibrary& lib) {
             ASSERT_TRUE(lib.loadFile("Saves/ui/uis_a.xml"));
             // "255,0" gives only red and green, so blue and alpha keep their default of 255.
             expectColor(lib.findImage("keep")->getColor(0), 255, 0, 255, 255);
             expectColor(lib.findImage("round")->getColor(0), 128, 0, 0, 255);
             // 0.4 goes down to 0, 0.5 goes up to 1, 1.49 goes down to 1 and 254.5 goes up to 255:
             // halves round upwards.
             expectColor(lib.findImage("low")->getColor(0), 0, 1, 1, 255);
             // Kept in one byte, as animation colours are.
             expectColor(lib.findImage("byte")->getColor(0), 0, 44, 0, 255);
         }},
        {"booleans are false only for false in any case; wrap clears the clamp",
         {{"uis_a.xml", uiStyleDoc("<image name=\"a\" tex_min_linear=\"FALSE\" "
                                   "tex_mag_linear=\"no\" u_wrap=\"true\"/>"
                                   "<image name=\"b\" tex_mag_linear=\"fAlSe\" v_wrap=\"x\" "
                                   "u_wrap=\"False\"/>")}},
         [](UIStyleLibrary& lib) {
             ASSERT_TRUE(lib.loadFile("Saves/ui/uis_a.xml"));
             UIStyleImage* a = lib.findImage("a");
             UIStyleImage* b = lib.findImage("b");
             EXPECT_EQ(a->isTexMinLinear(0), 0);
             // "no" is not the word false, so it counts as true.
             EXPECT_EQ(a->isTexMagLinear(0), 1);
             // The attribute speaks of wrapping and the field of clamping, so the value is
             // inverted: wrap true gives clamp 0.
             EXPECT_EQ(a->isUClamp(0), 0);
             EXPECT_EQ(a->isVClamp(0), 1);  // absent: stays clamped
             EXPECT_EQ(b->isTexMinLinear(0), 1);
             EXPECT_EQ(b->isTexMagLinear(0), 0);
             // "False" turns wrapping off, which leaves the clamp at 1.
             EXPECT_EQ(b->isUClamp(0), 1);
             // Any text other than false counts as true, so "x" switches wrapping on.
             EXPECT_EQ(b->isVClamp(0), 0);
         }},
        {"blend and primitive names",
         {{"uis_a.xml", uiStyleDoc("<image name=\"add\" alpha_blend=\"add\" prim_type=\"stretch\"/>"
                                   "<image name=\"ADD\" alpha_blend=\"ADD\" prim_type=\"Wrap\"/>"
                                   "<image name=\"non\" alpha_blend=\"non\" prim_type=\"wrap\"/>"
                                   "<image name=\"d\" texture=\"t.v9t\" texture_index=\"3\"/>")}},
         [](UIStyleLibrary& lib) {
             ASSERT_TRUE(lib.loadFile("Saves/ui/uis_a.xml"));
             EXPECT_EQ(lib.findImage("add")->getAlphaBlend(0), 2);
             EXPECT_EQ(lib.findImage("add")->getPrimType(0), 2);
             // Blend names are matched by case. "ADD" is not known and leaves the default 1, where
             // "add" gives 2.
             EXPECT_EQ(lib.findImage("ADD")->getAlphaBlend(0), 1);
             // Unlike an unknown blend name, an unknown primitive name does not keep the default 0
             // but gives -1.
             EXPECT_EQ(lib.findImage("ADD")->getPrimType(0), -1);
             EXPECT_EQ(lib.findImage("non")->getAlphaBlend(0), 0);
             EXPECT_EQ(lib.findImage("non")->getPrimType(0), 1);
             UIStyleImage* d = lib.findImage("d");
             EXPECT_EQ(d->getAlphaBlend(0), 1);
             // An absent prim_type leaves the sprite default, which differs from the -1 of an
             // unknown name.
             EXPECT_EQ(d->getPrimType(0), 0);
             EXPECT_EQ(d->getTextureName(0), "t.v9t");
             // A single image ignores the image number, so 9 answers the same as 0.
             EXPECT_EQ(d->getTextureIndex(9), 3);
             // One image, so the highest valid number is 0.
             EXPECT_EQ(d->getMaxImageNo(), 0);
         }},
        {"a three-image list answers image 5 and -1 from entry 0",
         {{"uis_a.xml",
           uiStyleDoc("<image_list name=\"l\"><image name=\"p\" texture=\"e0\" uvwh=\"30\"/>"
                      "<junk texture=\"no\"/><image texture=\"e1\" color=\"1,2,3,4\"/>"
                      "<image texture=\"e2\" alpha_blend=\"sub\"/></image_list>",
                      " resolution_hd=\"1440\"")}},
         [](UIStyleLibrary& lib) {
             ASSERT_TRUE(lib.loadFile("Saves/ui/uis_a.xml"));
             UIStyleImageList* list = lib.findImageList("l");
             ASSERT_NE(list, nullptr);
             // The "junk" element takes no number: the three images are numbered 0, 1 and 2
             // without a gap.
             EXPECT_EQ(list->getMaxImageNo(), 2);
             EXPECT_EQ(list->getTextureName(0), "e0");
             EXPECT_EQ(list->getTextureName(1), "e1");
             EXPECT_EQ(list->getTextureName(2), "e2");
             // 3 is the first number past the end, so this checks the edge of the range.
             EXPECT_EQ(list->getTextureName(3), "e0");
             EXPECT_EQ(list->getTextureName(5), "e0");
             // Taken as unsigned, -1 becomes 4294967295. One comparison with the size therefore
             // catches negative numbers too.
             EXPECT_EQ(list->getTextureName(-1), "e0");
             expectColor(list->getColor(1), 1, 2, 3, 4);
             EXPECT_EQ(list->getAlphaBlend(2), 3);
             // Entry 0 gives no blend, so -1 answers the default 1 and not the 3 of the last
             // entry.
             EXPECT_EQ(list->getAlphaBlend(-1), 1);
             // The file is authored for 1440, so 30 * 720 / 1440 = 15.
             EXPECT_FLOAT_EQ(list->getUvwh(0).x, 15.0f);  // entries take the file's resolution
             EXPECT_FALSE(list->isLowResolution(1));
             EXPECT_EQ(lib.findImage("p"), nullptr);  // entries are not library styles
         }},
        {"an image list without images answers the defaults",
         {{"uis_a.xml", uiStyleDoc("<image_list name=\"e\"><other/></image_list>")}},
         [](UIStyleLibrary& lib) {
             ASSERT_TRUE(lib.loadFile("Saves/ui/uis_a.xml"));
             UIStyleImageList* list = lib.findImageList("e");
             ASSERT_NE(list, nullptr);
             // The highest number is the entry count less one, so an empty list gives -1. A loop
             // from 0 up to it does not run.
             EXPECT_EQ(list->getMaxImageNo(), -1);
             // Here 0 is out of range as well, so all four numbers must reach the defaults and not
             // an entry.
             for (std::int32_t n : {-1, 0, 1, 5}) {
                 EXPECT_EQ(list->getTextureName(n), "none");
                 EXPECT_EQ(list->getTextureIndex(n), 0);
                 expectRect(list->getUvwh(n), 0, 0, -1, -1);
                 expectRect(list->getEdgeMargin(n), 0, 0, 0, 0);
                 expectColor(list->getColor(n), 255, 255, 255, 255);
                 EXPECT_EQ(list->getAlphaBlend(n), 1);
                 EXPECT_EQ(list->getPrimType(n), 0);
                 EXPECT_EQ(list->isTexMinLinear(n), 1);
                 EXPECT_EQ(list->isTexMagLinear(n), 1);
                 EXPECT_EQ(list->isUClamp(n), 1);
                 EXPECT_EQ(list->isVClamp(n), 1);
                 // The file names no resolution and so counts as 720, yet the answer is false. It
                 // comes from the default image style, not from the file.
                 EXPECT_FALSE(list->isLowResolution(n));
             }
         }},
        {"template_disp_lines without disp_lines gives its count",
         {{"uis_a.xml",
           uiStyleDoc("<menu name=\"t\" template_disp_lines=\"6\" template_xml=\"Saves/ui/m.xml\" "
                      "selected_font_color=\"1,2,3,4\" decided_bold_font_size=\"2.5\" "
                      "size_w=\"300\" item_height=\"32\"/>"
                      "<menu name=\"d\" template_disp_lines=\"6\" disp_lines=\"3\"/>"
                      "<menu name=\"n\"/>"
                      "<scroll_bar name=\"s\" template_xml=\"Saves/ui/s.xml\" "
                      "is_stretch_knob=\"FALSE\"/><scroll_bar name=\"k\"/>")}},
         [](UIStyleLibrary& lib) {
             ASSERT_TRUE(lib.loadFile("Saves/ui/uis_a.xml"));
             UIStyleMenu* t = lib.findMenu("t");
             ASSERT_NE(t, nullptr);
             EXPECT_EQ(t->templateDispLines, 6);
             // Only template_disp_lines is given, and its 6 replaces the default 10 here too.
             EXPECT_EQ(t->dispLines, 6);
             EXPECT_EQ(t->templateXml, "Saves/ui/m.xml");
             expectColor(t->selectedFontColor, 1, 2, 3, 4);
             // The attributes are independent: setting the selected font colour leaves the decided
             // and inactive colours at their own defaults.
             expectColor(t->decidedFontColor, 192, 192, 192, 255);
             expectColor(t->inactiveBoldColor, 128, 128, 128, 255);
             EXPECT_FLOAT_EQ(t->decidedBoldSize, 2.5f);
             EXPECT_FLOAT_EQ(t->sizeW, 300.0f);
             // size_w does not touch the minimum width, so 300 stands beside a minimum of 400.
             EXPECT_FLOAT_EQ(t->minSizeW, 400.0f);
             EXPECT_FLOAT_EQ(t->itemHeight, 32.0f);
             // When both counts are given, disp_lines keeps its own 3 and the template's 6 does
             // not replace it.
             EXPECT_EQ(lib.findMenu("d")->dispLines, 3);
             EXPECT_EQ(lib.findMenu("n")->dispLines, 10);
             ASSERT_NE(lib.findScrollBar("s"), nullptr);
             EXPECT_EQ(lib.findScrollBar("s")->templateXml, "Saves/ui/s.xml");
             EXPECT_FALSE(lib.findScrollBar("s")->stretchKnob);
             EXPECT_TRUE(lib.findScrollBar("k")->stretchKnob);
         }},
        {"a missing file or a first element not root records nothing",
         {{"uis_bad.xml", "<Root><image name=\"x\"/></Root>"},
          {"uis_broken.xml", "<root><image name=\"x\"></root>"}},
         [this](UIStyleLibrary& lib) {
             EXPECT_FALSE(lib.loadFile("Saves/ui/uis_missing.xml"));
             // The root's name is compared by case, so "Root" is refused although the XML itself
             // is well formed.
             EXPECT_FALSE(lib.loadFile("Saves/ui/uis_bad.xml"));
             // The image element is closed by the wrong tag, so the document fails to parse and
             // its "x" is not stored.
             EXPECT_FALSE(lib.loadFile("Saves/ui/uis_broken.xml"));
             EXPECT_FALSE(lib.loadFile(nullptr));
             EXPECT_TRUE(lib.collectAll().empty());
             // Not recorded: once the file exists it loads.
             writeStyle("uis_missing.xml", "<image name=\"late\"/>");
             // Had the failed attempt been recorded, this call would answer true without reading,
             // and the lookup below would find nothing.
             EXPECT_TRUE(lib.loadFile("Saves/ui/uis_missing.xml"));
             EXPECT_NE(lib.findImage("late"), nullptr);
         }},
        {"clear forgets the loaded files, so a file loads again",
         {{"uis_a.xml", uiStyleDoc("<scroll_bar name=\"b\"/><image name=\"a\"/>"
                                   "<image_list name=\"c\"><image/></image_list>"
                                   "<menu name=\"a\"/><image name=\"0\"/>")}},
         [](UIStyleLibrary& lib) {
             ASSERT_TRUE(lib.loadFile("Saves/ui/uis_a.xml"));
             std::vector<std::string> names;
             // The kind is put in front of the name because "a" exists both as an image and as a
             // menu.
             for (UIStyle* s : lib.collectAll())
                 names.push_back(std::string(uiStyleKindName(s->getKind())) + ":" + s->getName());
             // Kinds come in the order of their numbers and names are sorted within each kind,
             // whatever the order in the file. "0" sorts before "a".
             EXPECT_EQ(names, (std::vector<std::string>{"image:0", "image:a", "image_list:c",
                                                        "menu:a", "scroll_bar:b"}));
             lib.clear();
             EXPECT_TRUE(lib.collectAll().empty());
             EXPECT_EQ(lib.findImage("a"), nullptr);
             ASSERT_TRUE(lib.loadFile("Saves/ui/uis_a.xml"));
             // A count of 5 shows that the file was really read again; a true result alone would
             // not.
             EXPECT_EQ(lib.collectAll().size(), 5u);
         }},
    };
    for (const UIStyleFileCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [name, text] : c.files) writeHost("Saves/ui/" + name, bytesOf(text));
        {
            // The library lives in its own scope, so its styles are destroyed before the row's
            // files are removed.
            UIStyleLibrary library;
            c.check(library);
        }
        for (const auto& [name, text] : c.files)
            std::filesystem::remove(folder / "Saves/ui" / name);
        // One row writes this file from inside its check, so it is not in the row's list. For the
        // other rows there is nothing to remove, and remove then only returns false.
        std::filesystem::remove(folder / "Saves/ui/uis_missing.xml");
    }
}

TEST_F(UIStyleFileTest, StylesComeFromTheDefaultHeapAndGoBack) {
    VNMemoryAllocator& heap = heaps->defaultHeap();
    // The baseline for exact comparisons: after each release the heap must be back at this very
    // number of bytes.
    const std::size_t before = heap.getExactUsedSize();
    for (std::int32_t kind = 0; kind < kUIStyleKinds; ++kind) {
        UIStyle* style = createUIStyleByKind(kind);
        ASSERT_NE(style, nullptr);
        // The factory must agree with the enum, since a style is stored in the map of the kind it
        // was created for.
        EXPECT_EQ(style->getKind(), kind);
        EXPECT_EQ(style->getName(), "none");
        EXPECT_GT(heap.getExactUsedSize(), before);
        UIStyle::destroy(style);
        EXPECT_EQ(heap.getExactUsedSize(), before);
    }
    // The two values just outside the range 0 to 3 give null instead of a style.
    EXPECT_EQ(createUIStyleByKind(-1), nullptr);
    EXPECT_EQ(createUIStyleByKind(4), nullptr);

    // Covers each way a style can be owned or dropped: entries inside a list, a duplicate "i" that
    // is destroyed at once, and styles without a name.
    writeStyle("uis_a.xml",
               "<image_list name=\"l\"><image/><image/></image_list>"
               "<image name=\"i\"/><image name=\"i\"/><menu/><scroll_bar/>");
    {
        UIStyleLibrary library;
        ASSERT_TRUE(library.loadFile("Saves/ui/uis_a.xml"));
        EXPECT_GT(heap.getExactUsedSize(), before);
        library.clear();
        // The library still exists here, so this checks clear alone, including the entries held by
        // the image list.
        EXPECT_EQ(heap.getExactUsedSize(), before);
        // Loaded again so that the destructor has styles to free at the end of the scope.
        ASSERT_TRUE(library.loadFile("Saves/ui/uis_a.xml"));
    }
    // Nothing called clear this time, so the destructor must have given the memory back.
    EXPECT_EQ(heap.getExactUsedSize(), before);
}

TEST_F(UIStyleFileTest, LoadFolderTakesEveryPackedNameButOnlyStyleFilesFromDisk) {
    // While it exists this object is the one that instance returns, which the next line checks.
    UICommonStyleMgr common;
    ASSERT_EQ(UICommonStyleMgr::instance(), &common);
    UIStyleLibrary* lib = common.getLibrary();
    ASSERT_NE(lib, nullptr);

    // A disk folder: only names holding both "uis_" and ".xml"; no directories.
    writeStyle("etc/uis_a.xml", "<image name=\"disk_a\"/>");
    writeStyle("etc/b.xml", "<image name=\"disk_b\"/>");
    writeStyle("etc/uis_c.txt", "<image name=\"disk_c\"/>");
    // Holds both "uis_" and ".xml" although it ends in ".bak", so it is loaded.
    writeStyle("etc/my_uis_d.xml.bak", "<image name=\"disk_d\"/>");
    // Makes a directory whose own name would match. It must be skipped, and the file inside it
    // must not be reached either.
    writeStyle("etc/uis_e.xml/uis_f.xml", "<image name=\"disk_f\"/>");
    // No pack has been loaded yet, so the listing is empty and the disk is searched.
    common.loadFolder("/Saves/ui/etc");
    EXPECT_NE(lib->findImage("disk_a"), nullptr);
    EXPECT_EQ(lib->findImage("disk_b"), nullptr);
    EXPECT_EQ(lib->findImage("disk_c"), nullptr);
    EXPECT_NE(lib->findImage("disk_d"), nullptr);
    EXPECT_EQ(lib->findImage("disk_f"), nullptr);
    // Only disk_a and disk_d came in.
    EXPECT_EQ(lib->collectAll().size(), 2u);
    common.loadFolder("/Saves/ui/absent");  // nothing to list: nothing happens
    EXPECT_EQ(lib->collectAll().size(), 2u);

    // A packed folder: every listed name, whatever it is called; the disk is not asked.
    writeStyle("gen/uis_disk.xml", "<image name=\"not_listed\"/>");
    // Packed styles are menus and the ones on disk are images, so a result shows which source it
    // came from.
    const auto doc = [](const char* name) {
        return bytesOf(std::string("<root><menu name=\"") + name + "\"/></root>");
    };
    // The packed names use backslashes while loadFolder is given slashes, and they must still
    // match. The third entry lies in another folder and must stay out.
    writeHost(
        "PACK00.pak",
        z64test::pakFile({{"\\Saves\\ui\\gen\\uis_p.xml", doc("packed_p"), z64test::pakKey(1)},
                          {"\\Saves\\ui\\gen\\q.txt", doc("packed_q"), z64test::pakKey(2)},
                          {"\\Saves\\ui\\other\\uis_r.xml", doc("packed_r"), z64test::pakKey(3)}},
                         true));
    // The pack must be loaded before the folder is asked for; otherwise the listing is empty and
    // the disk file would be taken.
    ASSERT_TRUE(loadPackFile(0, "ROOT:PACK00.pak"));
    common.loadFolder("/Saves/ui/gen");
    EXPECT_NE(lib->findMenu("packed_p"), nullptr);
    // "q.txt" has neither "uis_" nor ".xml". That test applies to disk names only.
    EXPECT_NE(lib->findMenu("packed_q"), nullptr);
    EXPECT_EQ(lib->findMenu("packed_r"), nullptr);
    // loadFolder returns once the listing has given names, so the matching file on disk is not
    // looked at.
    EXPECT_EQ(lib->findImage("not_listed"), nullptr);
}

// Lookups answer while another thread loads: each either finds the style or not, and after
// the load every style is there.
TEST_F(UIStyleFileTest, LookupsWhileAnotherThreadLoads) {
    std::string body;
    // Enough styles to make the load take a while, so that lookups have a chance to fall inside
    // it.
    constexpr int kUIStyleThreadCount = 200;
    for (int i = 0; i < kUIStyleThreadCount; ++i)
        body += "<image name=\"s" + std::to_string(i) + "\" texture_index=\"" + std::to_string(i) +
                "\"/>";
    writeStyle("uis_big.xml", body);
    UIStyleLibrary library;
    // Both flags are written by the loader and read by this thread, so they are atomic.
    std::atomic<bool> done{false};
    std::atomic<bool> loaded{false};
    std::thread loader([&] {
        // The result is stored before done is set, so it is already there when the loop below
        // ends.
        loaded = library.loadFile("Saves/ui/uis_big.xml");
        done = true;
    });
    // The loop may not run at all if the loader finishes first. The checks after the join hold in
    // either case.
    while (!done) {
        // Steps of 17 try twelve names from s0 to s187, spread over the whole file.
        for (int i = 0; i < kUIStyleThreadCount; i += 17) {
            if (UIStyleImage* image = library.findImage(("s" + std::to_string(i)).c_str())) {
                // Each index equals the number in its name. A style enters the map only after it
                // has been read, so one that is found must already have its index.
                EXPECT_EQ(image->textureIndex, i);
            }
        }
        for (UIStyle* style : library.collectKind(UI_STYLE_IMAGE)) EXPECT_NE(style, nullptr);
    }
    // Joined before the library leaves scope, since the loader uses it by reference and a
    // std::thread must not be destroyed while joinable.
    loader.join();
    EXPECT_TRUE(loaded);
    // The last element of the file, so the load ran to its end.
    EXPECT_EQ(library.findImage("s199")->textureIndex, 199);
    EXPECT_EQ(library.collectKind(UI_STYLE_IMAGE).size(), std::size_t{kUIStyleThreadCount});
}

// The hand-written style files of the sample data load as the loading step loads them.
TEST_F(UIStyleFileTest, TheSampleDataStylesLoad) {
    const std::filesystem::path ui = z64test::sourceRoot() / "sample-data" / "Saves" / "ui";
    std::size_t copied = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(ui)) {
        const std::string name = entry.path().filename().string();
        // rfind with position 0 tests for a prefix, so the name must begin with "uis_" here.
        // loadFolder accepts it anywhere.
        if (!entry.is_regular_file() || name.rfind("uis_", 0) != 0) continue;
        // generic_string gives forward slashes on every platform, and these become part of the
        // target path. Subfolders are kept.
        const std::string relative = std::filesystem::relative(entry.path(), ui).generic_string();
        writeHost("Saves/ui/" + relative,
                  z64test::readKnownAnswer("sample-data/Saves/ui/" + relative));
        ++copied;
    }
    // Stops here when the sample files were not found, instead of failing later on a style that is
    // missing.
    ASSERT_GE(copied, 3u);
    UICommonStyleMgr common;
    UIStyleLibrary* lib = common.getLibrary();
    // Loaded before the folders, so its definitions win over any of the same kind and name in
    // them.
    ASSERT_TRUE(lib->loadFile("Saves/ui/uis_common.xml"));
    common.loadFolder("/Saves/ui/gen_styles");
    common.loadFolder("/Saves/ui/etc");
    UIStyleImage* image = lib->findImage("default_image");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getTextureName(0), "ui/sys_white.v9t");
    expectRect(image->getUvwh(0), 0, 0, -1, -1);
    ASSERT_NE(lib->findImage("white_frame"), nullptr);
    EXPECT_EQ(lib->findImage("white_frame")->getPrimType(0), 2);
    ASSERT_NE(lib->findImageList("switch_lamp"), nullptr);
    // A highest number of 2 means that the lamp has three images.
    EXPECT_EQ(lib->findImageList("switch_lamp")->getMaxImageNo(), 2);
    EXPECT_NE(lib->findMenu("default_menu"), nullptr);
    EXPECT_NE(lib->findScrollBar("default_scroll_bar"), nullptr);
    ASSERT_NE(lib->findImage("gauge_back"), nullptr);
    expectRect(lib->findImage("gauge_back")->getUvwh(0), 0, 0, 32, 32);
    EXPECT_NE(lib->findImage("dialog_frame"), nullptr);
}

// A layout's lookups: its own library, then the common one.
class UIStyleLayoutTest : public testing::UILayoutTest {};

// Follows one layout library through three stages: no common library, a common library present,
// and the common library gone again.
TEST_F(UIStyleLayoutTest, ALayoutFindsInItsLibraryThenInTheCommonOne) {
    // "both" is defined in the two files with different textures, so the texture tells which
    // library answered.
    writeLayout("uis_layout.xml",
                "<root><image name=\"both\" texture=\"layout\"/><menu name=\"m\"/></root>");
    writeLayout("uis_common.xml",
                "<root><image name=\"both\" texture=\"common\"/><image name=\"only_common\"/>"
                "<image_list name=\"list\"><image/></image_list><scroll_bar name=\"bar\"/>"
                "<menu name=\"cm\"/></root>");
    UIDataBase db;
    ASSERT_NE(db.styleLibrary(), nullptr);
    ASSERT_TRUE(db.styleLibrary()->loadFile(layoutPath("uis_layout.xml").c_str()));
    // No common library yet: only the layout's own styles.
    EXPECT_EQ(db.findImageStyle("only_common"), nullptr);
    EXPECT_NE(db.findImageStyle("both"), nullptr);
    // Only the layout's own "m", as there is no common library to add to it.
    EXPECT_EQ(db.collectStyles(UI_STYLE_MENU).size(), 1u);
    {
        // The manager lives in an inner scope so that the lines after it can test the state once
        // it is destroyed.
        UICommonStyleMgr common;
        ASSERT_TRUE(common.getLibrary()->loadFile(layoutPath("uis_common.xml").c_str()));
        UIStyleLibrary* shared = common.getLibrary();
        // The layout's own definition hides the common one of the same name.
        EXPECT_EQ(db.findImageStyle("both")->textureName, "layout");
        // Compared by pointer: the fallback hands out the common library's own object, not a copy.
        EXPECT_EQ(db.findImageStyle("only_common"), shared->findImage("only_common"));
        EXPECT_EQ(db.findImageListStyle("list"), shared->findImageList("list"));
        EXPECT_EQ(db.findScrollBarStyle("bar"), shared->findScrollBar("bar"));
        EXPECT_EQ(db.findMenuStyle("m"), db.styleLibrary()->findMenu("m"));
        EXPECT_EQ(db.findMenuStyle("cm"), shared->findMenu("cm"));
        EXPECT_EQ(db.findImageStyle("absent"), nullptr);
        // A null name is null in both libraries: find refuses it before it touches a map.
        EXPECT_EQ(db.findImageStyle(nullptr), nullptr);
        const std::vector<UIStyle*> images = db.collectStyles(UI_STYLE_IMAGE);
        // "both" counts twice, once from each library, and "only_common" makes the third.
        ASSERT_EQ(images.size(), 3u);
        EXPECT_EQ(images[0], db.styleLibrary()->findImage("both"));
        // The layout's styles come first; the common ones follow in name order, so "both" stands
        // before "only_common".
        EXPECT_EQ(images[1], shared->findImage("both"));
        EXPECT_EQ(images[2], shared->findImage("only_common"));
        // The bare-library forms.
        EXPECT_EQ(uiFindImageStyle(nullptr, "both"), shared->findImage("both"));
        EXPECT_EQ(uiCollectStyles(nullptr, UI_STYLE_MENU).size(), 1u);
        // shared is the common library itself, so the second half is left out.
        EXPECT_EQ(uiCollectStyles(shared, UI_STYLE_MENU).size(), 1u);  // not listed twice
    }
    EXPECT_EQ(UICommonStyleMgr::instance(), nullptr);
    // The lookup asks for the manager each time, so it answers null now instead of a pointer into
    // the destroyed library.
    EXPECT_EQ(db.findImageStyle("only_common"), nullptr);
}

}  // namespace
}  // namespace vantor
