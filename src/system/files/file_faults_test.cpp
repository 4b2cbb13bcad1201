// Files the program cannot read: the reason the file layer tells for each kind of damage, the
// report written once per file until the layer starts again, the thread's last fault, and the
// coded-table readers naming the table they cannot read.
#include "system/files/file_faults.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "system/files/data/table_file_check.h"
#include "system/files/data/xml_table.h"
#include "system/files/files_test_support.h"
#include "testing/chunk_stream_writer.h"
#include "testing/coded_file_writer.h"
#include "testing/debug_output.h"

namespace {

using vantor::FileFault;
using vantor::files_test::Bytes;
using vantor::files_test::bytesOf;

// Damages host files in known ways and compares what the fault layer gives back: the fault told
// for a path, the line written to the debug output and the note kept for the calling thread. Files
// are made under the fixture's temporary folder and then named through the ROOT: alias, so the
// started layer has to resolve them. Captures are read in steps, and each take is expected to hold
// just the lines written since the take before it. A step therefore depends on which paths earlier
// steps of the same test have already reported.
class FileFaultsTest : public vantor::files_test::EngineFilesTest {
protected:
    void TearDown() override {
        // The note outlives a test because it belongs to the thread, so it is cleared here to keep
        // a fault of one test from showing in the next.
        vantor::clearLastFileFault();
        vantor::files_test::EngineFilesTest::TearDown();
    }
};

TEST_F(FileFaultsTest, TheFileLayerTellsTheFaultOfEachKindOfDamage) {
    // At 1024 bytes a chunk, 3000 bytes need three chunks (1024 + 1024 + 952), so the stream has
    // inner chunk boundaries as well as an end.
    const Bytes data = z64test::patternBytes(3000, 7);
    const Bytes stream = z64test::chunkStream(data, 1024);
    // The same payload written with false as the last argument serves as the stream that lacks its
    // end word.
    const Bytes firstChunk = z64test::chunkStream(data, 1024, false);
    struct Case {
        const char* what;
        const char* name;
        Bytes bytes;  // empty with present false: no file
        bool present;
        // verdict is the fault handed in by the caller and told the one expected back. They differ
        // where the layer finds a closer reason: cut.xml goes in as refused and comes back as
        // notOfFormat.
        FileFault verdict;
        FileFault told;
    };
    // Where the layer finds no damage itself, as in some.bin, good.xml and whole.gz, the caller's
    // verdict comes back unchanged. For none.bin even a verdict of notOfFormat gives way to
    // missing.
    const std::vector<Case> cases = {
        {"a missing file", "none.bin", {}, false, FileFault::notOfFormat, FileFault::missing},
        {"an empty file", "empty.bin", {}, true, FileFault::refused, FileFault::cutShort},
        {"a file the layer cannot judge", "some.bin", bytesOf("bytes"), true, FileFault::refused,
         FileFault::refused},
        {"a document that parses", "good.xml", bytesOf("<root><a/></root>"), true,
         FileFault::refused, FileFault::refused},
        {"a document cut inside an element", "cut.xml", bytesOf("<root><a x=\"1"), true,
         FileFault::refused, FileFault::notOfFormat},
        {"a document of white space only", "blank.xml", bytesOf("  \n "), true, FileFault::refused,
         FileFault::cutShort},
        {"a document without an element", "text.xml", bytesOf("<!-- only a comment -->"), true,
         FileFault::refused, FileFault::notOfFormat},
        {"a whole chunk stream", "whole.gz", stream, true, FileFault::refused, FileFault::refused},
        {"a chunk stream without its end word", "open.gz", firstChunk, true, FileFault::refused,
         FileFault::cutShort},
        {"a chunk stream cut inside a chunk", "half.gz", Bytes(stream.begin(), stream.begin() + 40),
         true, FileFault::refused, FileFault::cutShort},
        {"a chunk that does not inflate", "bad.gz",
         [&] {
             Bytes b = stream;
             // Changes the 28 bytes from 12 to 39 and keeps the length, so the fault must come
             // from the content and not from a cut.
             for (std::size_t i = 12; i < 40; ++i) b[i] ^= 0x5A;
             return b;
         }(),
         true, FileFault::refused, FileFault::notOfFormat},
        {"bytes that are no chunk stream", "junk.gz", bytesOf("damaged damaged damaged"), true,
         FileFault::refused, FileFault::notOfFormat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty Bytes with present true still creates a file of zero length, which is what
        // separates cutShort from missing.
        if (c.present) writeHost(c.name, c.bytes);
        const std::string path = std::string("ROOT:") + c.name;
        EXPECT_EQ(vantor::tellFileFault(path.c_str(), c.verdict), c.told);
    }
    // A null path is told as missing, here with the verdict left to its default.
    EXPECT_EQ(vantor::tellFileFault(nullptr), FileFault::missing);
    EXPECT_STREQ(vantor::fileFaultText(FileFault::missing), "missing");
    EXPECT_STREQ(vantor::fileFaultText(FileFault::cutShort), "cut short");
    EXPECT_STREQ(vantor::fileFaultText(FileFault::notOfFormat), "not of its format");
    EXPECT_STREQ(vantor::fileFaultText(FileFault::refused), "refused by its check");
}

TEST_F(FileFaultsTest, EachFileIsReportedOnceUntilTheLayerStartsAgain) {
    z64test::DebugOutputCapture capture;
    // 200 reports of two paths must give two lines. Neither file exists: the first call finds the
    // reason itself, while the second prints the fault it was given without replacing it by
    // missing.
    for (int frame = 0; frame < 100; ++frame) {
        vantor::reportUnreadableFile("music stream", "ROOT:Sound/title.zvs");
        vantor::reportFileFault("layout", "ROOT:ui/a.xml", FileFault::refused);
    }
    // The same file by another spelling of its name.
    EXPECT_FALSE(vantor::reportFileFault("layout", "root:UI\\A.XML", FileFault::refused));
    EXPECT_EQ(capture.take(),
              "z64: the music stream ROOT:Sound/title.zvs could not be read (missing)\n"
              "z64: the layout ROOT:ui/a.xml could not be read (refused by its check)\n");

    // A new start of the layer names them again.
    vantor::shutdownFileSystem();
    ASSERT_TRUE(vantor::initFileSystem(&heaps->main()));
    // Shutting down empties the alias table, so ROOT: has to be registered again before it is
    // used.
    vantor::setupPathAliases();
    // True means that a line was written. The fault differs from the earlier one, so the captured
    // text can only come from this report.
    EXPECT_TRUE(vantor::reportFileFault("layout", "ROOT:ui/a.xml", FileFault::cutShort));
    EXPECT_EQ(capture.take(), "z64: the layout ROOT:ui/a.xml could not be read (cut short)\n");
}

TEST_F(FileFaultsTest, TheLastFaultIsKeptForItsOwnThreadEvenWhenNotWrittenAgain) {
    z64test::DebugOutputCapture capture;
    vantor::clearLastFileFault();
    // A cleared note holds an empty path, not a null one, so it can be read without a check.
    EXPECT_EQ(vantor::lastFileFault().path[0], '\0');
    vantor::reportFileFault("table", "ROOT:a.xml.e", FileFault::notOfFormat);
    vantor::reportFileFault("table", "ROOT:b.xml.e", FileFault::missing);
    EXPECT_STREQ(vantor::lastFileFault().path, "ROOT:b.xml.e");
    EXPECT_EQ(vantor::lastFileFault().fault, FileFault::missing);
    // Reported already: no line, but the note follows.
    vantor::reportFileFault("table", "ROOT:a.xml.e", FileFault::notOfFormat);
    EXPECT_STREQ(vantor::lastFileFault().path, "ROOT:a.xml.e");
    // The start value differs from the expected empty string, so the comparison also proves that
    // the thread ran and assigned it.
    std::string other = "unset";
    // The path is copied to a string inside the thread, because the note is that thread's own. The
    // join makes the copy ready to read.
    std::thread([&] { other = vantor::lastFileFault().path; }).join();
    EXPECT_EQ(other, "");
    // A path longer than the note is cut, not overrun.
    const std::string longPath = "ROOT:" + std::string(400, 'x');
    vantor::reportFileFault("table", longPath.c_str(), FileFault::cutShort);
    // One place of the note's kPathChars goes to the terminator, hence the minus one.
    EXPECT_EQ(std::string(vantor::lastFileFault().path),
              longPath.substr(0, vantor::FileFaultNote::kPathChars - 1));
    const std::string lines = capture.take();
    EXPECT_NE(lines.find("ROOT:b.xml.e could not be read (missing)"), std::string::npos);
    // Only the note is cut; the written line carries the path in full, all 405 characters.
    EXPECT_NE(lines.find(longPath + " could not be read (cut short)"), std::string::npos);
}

// The coded-table readers name the table they cannot read, with what the layer tells of it.
TEST_F(FileFaultsTest, TheCodedTableReadersNameATableTheyCannotRead) {
    enum class Made { none, empty, junk, notADocument };
    struct Case {
        const char* what;
        const char* name;
        Made made;
        const char* reason;
    };
    const Case cases[] = {
        {"missing", "Saves/t/missing.xml", Made::none, "missing"},
        {"empty", "Saves/t/empty.xml", Made::empty, "cut short"},
        {"not coded", "Saves/t/junk.xml", Made::junk, "not of its format"},
        {"coded but no document", "Saves/t/text.xml", Made::notADocument, "not of its format"},
    };
    z64test::DebugOutputCapture capture;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The readers take the name without alias or ending. Both the file on disk and the
        // reported path have ".e" added.
        if (c.made == Made::empty) writeHost(std::string(c.name) + ".e", {});
        if (c.made == Made::junk) writeHost(std::string(c.name) + ".e", Bytes(64, 0xA5));
        if (c.made == Made::notADocument)
            z64test::writeCodedFile(folder, c.name, std::string("<Table><Row a="));
        const std::string line = std::string("z64: the data table ROOT:") + c.name +
                                 ".e could not be read (" + c.reason + ")\n";
        // The check both answers false and writes the line, so the capture is taken right after
        // it.
        EXPECT_FALSE(vantor::isCodedXmlTableReadable(c.name));
        EXPECT_EQ(capture.take(), line);
        EXPECT_EQ(std::string(vantor::lastFileFault().path), std::string("ROOT:") + c.name + ".e");
        // The row reader meets the same file: named already.
        struct Row {
            std::int32_t a = 0;
        };
        vantor::VNXMLTableReader<Row> reader;
        reader.fields.add<vantor::XML_FIELD_INT>(&Row::a, "a");
        std::vector<Row> rows;
        // The load must fail on its own account and still write nothing, since the check above has
        // already reported this path.
        EXPECT_FALSE(reader.load(c.name, rows, vantor::kTableCheckDecodeSlack));
        EXPECT_EQ(capture.take(), "");
    }
    // A whole table names nothing.
    z64test::writeCodedFile(folder, "Saves/t/good.xml",
                            std::string("<Table><Row a=\"1\"/></Table>"));
    EXPECT_TRUE(vantor::isCodedXmlTableReadable("Saves/t/good.xml"));
    EXPECT_EQ(capture.take(), "");
}

}  // namespace
