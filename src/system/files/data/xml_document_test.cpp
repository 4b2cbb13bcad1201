// The engine's XML document: loads and saves through "ROOT:", error ids, the file printer.
#include "system/files/data/xml_document.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/win32/win32.h"
#include "system/files/data/coded_file_test_support.h"
#include "testing/coded_file_writer.h"

namespace {

using vantor::VNXMLDocument;

class XmlDocumentTest : public z64test::RootFolderTest {
protected:
    void writeText(const std::string& name, const std::string& text) {
        z64test::writeHostFile(folder, name,
                               {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    }
    std::string hostText(const std::string& name) {
        std::ifstream in(folder / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

const std::string kBom = "\xEF\xBB\xBF";

// Loading takes white space and one byte order mark as tinyxml2 does; the mark comes back on
// save; a file of nothing else is an empty document.
TEST_F(XmlDocumentTest, LoadsAndSavesWithTheByteOrderMark) {
    struct Case {
        const char* what;
        std::string text;
        int id;
        bool bom;
    } cases[] = {
        {"plain", "<a x=\"1\"><b/></a>", 0, false},
        {"mark first", kBom + "<a x=\"1\"><b/></a>", 0, true},
        {"space, then mark", " \r\n\t" + kBom + "<a x=\"1\"><b/></a>", 0, true},
        {"mark and space", kBom + " \n  ", 15, true},
        {"space and mark", "  \n" + kBom, 15, true},
        {"space only", " \n\t ", 15, false},
        {"empty", "", 15, false},
        {"mismatched element", "<a></b>", vantor::XML_ID_MISMATCHED_ELEMENT, false},
        {"unclosed comment", "<a/><!-- x", vantor::XML_ID_PARSING_COMMENT, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeText("Saves/in.xml", c.text);
        VNXMLDocument document;
        EXPECT_EQ(document.loadRootFile("Saves/in.xml"), c.id);
        EXPECT_EQ(document.errorId(), c.id);
        if (c.id != 0) {
            EXPECT_EQ(document.FirstChild(), nullptr);
            continue;
        }
        EXPECT_EQ(document.HasBOM(), c.bom);
        ASSERT_NE(document.FirstChildElement("a"), nullptr);
        EXPECT_STREQ(document.FirstChildElement("a")->Attribute("x"), "1");

        document.FirstChildElement("a")->SetAttribute("y", "two & <three>");
        ASSERT_EQ(document.saveRootFile("Saves/out.xml"), 0);
        const std::string saved = hostText("Saves/out.xml");
        // The file printer writes what tinyxml2's memory printer makes.
        tinyxml2::XMLPrinter memory;
        document.Print(&memory);
        EXPECT_EQ(saved, std::string(memory.CStr()));
        EXPECT_EQ(saved.rfind(kBom, 0) == 0, c.bom);

        VNXMLDocument again;
        ASSERT_EQ(again.loadRootFile("Saves/out.xml"), 0);
        EXPECT_EQ(again.HasBOM(), c.bom);
        EXPECT_STREQ(again.FirstChildElement("a")->Attribute("y"), "two & <three>");
        EXPECT_NE(again.FirstChildElement("a")->FirstChildElement("b"), nullptr);
    }
}

TEST_F(XmlDocumentTest, MissingFileNamesThePathTried) {
    writeText("Saves/ok.xml", "<a/>");
    VNXMLDocument document;
    ASSERT_EQ(document.loadRootFile("Saves/ok.xml"), 0);
    EXPECT_EQ(document.loadRootFile("Saves/field/NONE.xml"), vantor::XML_ID_FILE_NOT_FOUND);
    EXPECT_EQ(document.errorId(), 3);
    EXPECT_STREQ(document.errorText1(), "ROOT:Saves/field/NONE.xml");
    EXPECT_EQ(document.FirstChild(), nullptr);  // the earlier document is gone
    // A later parse from memory replaces the file error.
    EXPECT_EQ(document.parse("<b/>", 4), 0);
    EXPECT_EQ(document.errorId(), 0);
    EXPECT_STREQ(document.errorText1(), "");
}

TEST_F(XmlDocumentTest, SaveToAnUnwritablePlaceIsErrorFourAndWritesNothing) {
    VNXMLDocument document;
    ASSERT_EQ(document.parse("<a/>", 4), 0);
    EXPECT_EQ(document.saveRootFile("no/such/folder/x.xml"),
              vantor::XML_ID_FILE_COULD_NOT_BE_OPENED);
    EXPECT_EQ(document.errorId(), 4);
    EXPECT_STREQ(document.errorText1(), "");
    EXPECT_FALSE(std::filesystem::exists(folder / "no"));
    // Saving somewhere writable afterwards clears the error.
    EXPECT_EQ(document.saveRootFile("x.xml"), 0);
    EXPECT_EQ(hostText("x.xml"), "<a/>\n");
}

std::atomic<int> g_failWrites{0};
win32::DWORD failWrites(bool write, win32::HANDLE, win32::DWORD, win32::DWORD* allow) {
    if (!write || g_failWrites.load() == 0) return 0;
    *allow = 0;
    return win32::ERROR_DISK_FULL;
}

// A write that fails during the save is reported, not taken for success.
TEST_F(XmlDocumentTest, FailedWriteFailsTheSave) {
    VNXMLDocument document;
    ASSERT_EQ(document.parse("<a><b c=\"1\"/></a>", static_cast<std::size_t>(-1)), 0);
    g_failWrites = 1;
    win32::setFileFaultHook(&failWrites);
    const int id = document.saveRootFile("full.xml");
    win32::setFileFaultHook(nullptr);
    g_failWrites = 0;
    EXPECT_EQ(id, vantor::XML_ID_FILE_COULD_NOT_BE_OPENED);
    EXPECT_EQ(document.saveRootFile("full.xml"), 0);
    EXPECT_EQ(hostText("full.xml"), "<a>\n    <b c=\"1\"/>\n</a>\n");
}

// A piece longer than the 2560-byte print buffer is written whole, and nothing around it is lost.
TEST_F(XmlDocumentTest, LongPiecesAreWrittenWhole) {
    const std::string longText(5000, 'q');
    {
        vantor::VNXMLPrinter memory(0);
        memory.print("[%s|%d]", longText.c_str(), 42);
        memory.print("%s", "tail");
        EXPECT_EQ(std::string(memory.CStr()), "[" + longText + "|42]tail");
    }
    mgfx::FileHandle handle = 0;
    ASSERT_EQ(fs->open("ROOT:print.txt", mgfx::FS_OPEN_WRITE | mgfx::FS_OPEN_CREATE, 2, &handle, 0,
                       false),
              0);
    {
        vantor::VNXMLPrinter printer(handle);
        printer.print("%s", std::string(2559, 'a').c_str());  // fits the buffer exactly
        printer.print("%s", std::string(2560, 'b').c_str());  // one past it
        printer.print("<%s>", longText.c_str());
        EXPECT_FALSE(printer.failed());
    }
    ASSERT_EQ(fs->close(&handle, false), 0);
    EXPECT_EQ(hostText("print.txt"),
              std::string(2559, 'a') + std::string(2560, 'b') + "<" + longText + ">");

    // Through a save: an element name and a comment longer than the buffer.
    const std::string name(3000, 'n');
    VNXMLDocument document;
    tinyxml2::XMLElement* root = document.NewElement(name.c_str());
    document.InsertEndChild(root);
    root->InsertEndChild(document.NewComment(longText.c_str()));
    ASSERT_EQ(document.saveRootFile("long.xml"), 0);
    EXPECT_EQ(hostText("long.xml"),
              "<" + name + ">\n    <!--" + longText + "-->\n</" + name + ">\n");
    VNXMLDocument again;
    ASSERT_EQ(again.loadRootFile("long.xml"), 0);
    EXPECT_STREQ(again.FirstChildElement()->FirstChild()->Value(), longText.c_str());
}

TEST_F(XmlDocumentTest, SaveReplacesALongerFile) {
    std::string longer(4000, ' ');
    longer += "<old/>";
    writeText("over.xml", longer);
    VNXMLDocument document;
    ASSERT_EQ(document.parse("<new/>", 6), 0);
    ASSERT_EQ(document.saveRootFile("over.xml"), 0);
    EXPECT_EQ(hostText("over.xml"), "<new/>\n");
}

// Fails the third write of a transfer after half its bytes; counts the writes seen.
std::atomic<int> g_xmlSaveWrites{0};
win32::DWORD failThirdXmlWrite(bool write, win32::HANDLE, win32::DWORD bytes, win32::DWORD* allow) {
    if (!write || ++g_xmlSaveWrites != 3) return 0;
    *allow = bytes / 2;
    return win32::ERROR_DISK_FULL;
}

// A save that fails half way, or in a folder that cannot be written, keeps the previous file
// byte for byte and leaves nothing beside it.
TEST_F(XmlDocumentTest, FailedSaveKeepsThePreviousFile) {
    const std::string previous = kBom + "<old keep=\"\xE3\x81\x82\"/>\r\n\x01tail";
    VNXMLDocument document;
    ASSERT_EQ(
        document.parse("<new><a x=\"1\"/><b y=\"2\"/><c/></new>", static_cast<std::size_t>(-1)), 0);
    const auto entries = [&] {
        std::size_t n = 0;
        for (const auto& e : std::filesystem::directory_iterator(folder / "Saves")) {
            (void)e;
            ++n;
        }
        return n;
    };

    writeText("Saves/keep.xml", previous);
    g_xmlSaveWrites = 0;
    win32::setFileFaultHook(&failThirdXmlWrite);
    const int id = document.saveRootFile("Saves/keep.xml");
    win32::setFileFaultHook(nullptr);
    EXPECT_GE(g_xmlSaveWrites.load(), 3);
    EXPECT_EQ(id, vantor::XML_ID_FILE_COULD_NOT_BE_OPENED);
    EXPECT_EQ(document.errorId(), 4);
    EXPECT_EQ(hostText("Saves/keep.xml"), previous);
    EXPECT_EQ(entries(), 1u);

    // A folder that cannot be written (meaningless where the user may write anyway).
    std::filesystem::permissions(folder / "Saves", std::filesystem::perms(0500));
    if (::access((folder / "Saves").c_str(), W_OK) != 0) {
        EXPECT_EQ(document.saveRootFile("Saves/keep.xml"), vantor::XML_ID_FILE_COULD_NOT_BE_OPENED);
        EXPECT_EQ(hostText("Saves/keep.xml"), previous);
        EXPECT_EQ(entries(), 1u);
    }
    std::filesystem::permissions(folder / "Saves", std::filesystem::perms(0700));

    // A good save then replaces it whole.
    ASSERT_EQ(document.saveRootFile("Saves/keep.xml"), 0);
    EXPECT_EQ(hostText("Saves/keep.xml"),
              "<new>\n    <a x=\"1\"/>\n    <b y=\"2\"/>\n    <c/>\n</new>\n");
    EXPECT_EQ(entries(), 1u);
}

TEST(XmlErrorIds, MapTinyxml2ToTheProgramsNumbering) {
    struct Case {
        tinyxml2::XMLError error;
        int id;
    } cases[] = {
        {tinyxml2::XML_SUCCESS, 0},
        {tinyxml2::XML_ERROR_FILE_NOT_FOUND, 3},
        {tinyxml2::XML_ERROR_FILE_COULD_NOT_BE_OPENED, 4},
        {tinyxml2::XML_ERROR_PARSING_ELEMENT, 7},
        {tinyxml2::XML_ERROR_PARSING_TEXT, 10},
        {tinyxml2::XML_ERROR_EMPTY_DOCUMENT, 15},
        {tinyxml2::XML_ERROR_MISMATCHED_ELEMENT, 16},
        {tinyxml2::XML_NO_TEXT_NODE, 19},
        {tinyxml2::XML_ELEMENT_DEPTH_EXCEEDED, 20},
    };
    for (const Case& c : cases) EXPECT_EQ(vantor::toXmlErrorId(c.error), c.id) << c.error;
    // From the parser itself.
    VNXMLDocument document;
    EXPECT_EQ(document.parse("", 0), 15);
    std::string deep;
    for (int i = 0; i < 2000; ++i) deep += "<a>";
    EXPECT_EQ(document.parse(deep.c_str(), deep.size()), vantor::XML_ID_ELEMENT_DEPTH_EXCEEDED);
}

}  // namespace
