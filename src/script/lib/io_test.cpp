// The io library against in-memory providers: read-only providers, partial and all-or-nothing
// reads, release of provider streams, the compile error handler, the registration options and
// memory failures.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "../api.h"
#include "../collector.h"
#include "../host.h"
#include "../vm.h"
#include "../vm_test_support.h"
#include "file_provider.h"
#include "std_libs.h"

namespace {

// A provider over MemoryFileProvider whose streams hand out at most two bytes per read.
class IoTrickleStream final : public sq::FileStream {
public:
    // The inner stream is borrowed: nothing here deletes it. IoTrickleProvider::close gives it
    // back to the provider that made it.
    explicit IoTrickleStream(sq::FileStream* inner) : m_inner(inner) {}
    std::size_t read(void* out, std::size_t size) override {
        // The cap is on the request, so a read of 5 asks the inner stream for 2 and the caller
        // must come back for the rest. Requests of 0 and 1 pass unchanged.
        return m_inner->read(out, size < 2 ? size : 2);
    }
    // A short count from this stream does not mean the end of the data, and this tells the reader
    // so.
    bool partialReads() const override { return true; }
    bool write(const void* data, std::size_t size) override { return m_inner->write(data, size); }
    bool readOnly() const override { return m_inner->readOnly(); }
    bool seek(std::int64_t offset, sq::SeekOrigin origin) override {
        return m_inner->seek(offset, origin);
    }
    std::int64_t tell() const override { return m_inner->tell(); }
    std::int64_t length() const override { return m_inner->length(); }
    bool atEnd() const override { return m_inner->atEnd(); }
    bool flush() override { return m_inner->flush(); }
    sq::FileStream* inner() const { return m_inner; }

private:
    sq::FileStream* m_inner;
};

class IoTrickleProvider final : public sq::FileProvider {
public:
    sq::FileStream* open(const char* path, const char* mode) override {
        sq::FileStream* s = files.open(path, mode);
        // A failed open stays a null pointer. Wrapping it would hand the library a stream whose
        // every call goes through null.
        return s == nullptr ? nullptr : new IoTrickleStream(s);
    }
    void close(sq::FileStream* stream) override {
        // The downcast holds because a stream closed here came from open() above, which makes no
        // other type.
        auto* t = static_cast<IoTrickleStream*>(stream);
        // The inner stream is closed before the wrapper is deleted, since the wrapper holds the
        // only pointer to it.
        files.close(t->inner());
        delete t;
    }
    sq::MemoryFileProvider files;
};

class IoLibTest : public sq_test::VmFixture {
protected:
    // Registers the standard libraries over provider (after the fixture's base functions).
    void use(sq::FileProvider* provider) {
        // A failed ASSERT leaves only this helper, not the calling test, which goes on without the
        // libraries and fails at its first script.
        ASSERT_TRUE(sq::registerStandardLibraries(*vm, vm->rootTable(), provider));
    }
    // The error of a script that must fail.
    std::string failure(const std::string& text) {
        // errorText() belongs to the last script run, so both steps are kept together here.
        EXPECT_FALSE(run(text));
        return errorText();
    }
};

TEST_F(IoLibTest, ReadOnlyProviderRefusesEveryWrite) {
    sq::MemoryFileProvider files(true);
    files.setFile("data.bin", std::string("\x01\x02\x03\x04", 4));
    use(&files);
    // Opening an existing file in a write mode succeeds on this provider. The refusal comes from
    // the write itself, so each mode is followed by one.
    for (const char* mode : {"w", "wb", "a", "r+", "w+b"}) {
        SCOPED_TRACE(mode);
        const std::string m = mode;
        EXPECT_EQ(failure("file(\"data.bin\", \"" + m + "\").writen(1, 'b')"),
                  "the stream is read only");
        EXPECT_EQ(failure("file(\"data.bin\", \"" + m + "\").writeblob(blob(2))"),
                  "the stream is read only");
    }
    EXPECT_EQ(failure("writeclosuretofile(\"data.bin\", function() {})"),
              "the stream is read only");
    // Nothing is created or changed, and reading still works.
    EXPECT_EQ(failure("file(\"new.bin\", \"w\")"), "cannot open the file");
    // A file that does not exist fails already at open, and the attempt must leave no empty entry
    // behind.
    EXPECT_FALSE(files.has("new.bin"));
    // The bytes are compared after all the opens with "w" and "w+b", which would have emptied a
    // writable file.
    EXPECT_EQ(files.file("data.bin"), std::string("\x01\x02\x03\x04", 4));
    // The four bytes 1, 2, 3, 4 are read lowest first: 1 + 2 * 256 + 3 * 65536 + 4 * 16777216 =
    // 67305985.
    EXPECT_EQ(output("print(file(\"data.bin\", \"w\").readn('i'))"), "67305985");
    // The scripts that raised above must have released their streams too.
    EXPECT_EQ(files.openStreams(), 0);
}

TEST_F(IoLibTest, AllOrNothingAndPartialReads) {
    struct Case {
        bool partial;
        const char* tellAfterShortRead;
    };
    // An all-or-nothing stream keeps its position on a short read; a partial one moved on.
    for (const Case c : {Case{false, "0"}, Case{true, "3"}}) {
        SCOPED_TRACE(c.partial);
        sq::MemoryFileProvider files(false, c.partial);
        files.setFile("three.bin", "abc");
        sq::Table* into = vm->rootTable();
        // Each pass registers the library again in the same VM, so that file() opens from this
        // pass's files object.
        ASSERT_TRUE(sq::registerIoLibrary(*vm, into, &files));
        ASSERT_TRUE(sq::registerBlobLibrary(*vm, into));
        // readn('i') needs four bytes and the file has three. The stream is stored in the root
        // before the read raises, so the next script can still ask it for its position.
        EXPECT_EQ(failure("::f <- file(\"three.bin\", \"r\"); f.readn('i')"), "io error");
        EXPECT_EQ(output("print(f.tell())"), c.tellAfterShortRead);
        // readblob asks only for what is left, so both kinds give the last bytes.
        EXPECT_EQ(output("f.seek(1); local b = f.readblob(10); print(b.len() + \" \" + b[0])"),
                  "2 98");
        // With nothing left readblob raises instead of returning an empty blob.
        EXPECT_EQ(failure("f.readblob(1)"), "no data left to read");
        // The files object ends with this pass while the VM lives on, so the root must let go of
        // the stream first.
        EXPECT_TRUE(run("::f = null"));
        EXPECT_EQ(files.openStreams(), 0);
    }
}

TEST_F(IoLibTest, StreamsThatReadInSmallPiecesStillLoadWholeScripts) {
    IoTrickleProvider provider;
    provider.files.setFile("s.nut",
                           "local t = 0; for (local i = 1; i <= 10; i++) t += i; return t");
    use(&provider);
    sq::Value result;
    // The loader gets the script two bytes at a time and has to repeat its reads until the end.
    // Stopping at the first short read would compile only "lo". The script adds 1 to 10, hence 55.
    ASSERT_TRUE(run("return dofile(\"s.nut\")", &result)) << errorText();
    EXPECT_EQ(result.asInteger(), 55);
    // readblob makes do with one read: 5 bytes asked, 2 given, a blob of 2.
    EXPECT_EQ(output("local f = file(\"s.nut\", \"r\"); print(f.readblob(5).len())"), "2");
    // A read of a number across pieces is still a short read of the first piece.
    EXPECT_EQ(failure("file(\"s.nut\", \"r\").readn('i')"), "io error");
    EXPECT_EQ(provider.files.openStreams(), 0);
}

TEST_F(IoLibTest, ProviderStreamsCloseWhenTheirObjectGoes) {
    sq::MemoryFileProvider files;
    files.setFile("a", "x");
    use(&files);
    // By counting, as soon as the last reference goes.
    EXPECT_TRUE(run("local f = file(\"a\", \"r\"); f.readn('b')"));
    EXPECT_EQ(files.openStreams(), 0);
    // Through a cycle, by the collector.
    EXPECT_TRUE(run("local t = {}; t.self <- t; t.f <- file(\"a\", \"r\")"));
    EXPECT_EQ(files.openStreams(), 1);
    sq::collectGarbage(*vm);
    EXPECT_EQ(files.openStreams(), 0);
    // Held by the root and by the host: closed at VM release.
    sq::Value held;
    ASSERT_TRUE(run("::g <- file(\"a\", \"r\"); return file(\"a\", \"r\")", &held));
    // One stream is held by the root slot g, the other by the host's value.
    EXPECT_EQ(files.openStreams(), 2);
    held.setNull();
    EXPECT_EQ(files.openStreams(), 1);
    vm->release();
    // The fixture's pointer is cleared because the VM behind it has just been released.
    vm = nullptr;
    EXPECT_EQ(files.openStreams(), 0);
}

struct IoCompileErrors {
    int calls = 0;
    std::string text;
    // A static function fits the plain callback pointer, and user brings the object back. Only the
    // last message is kept, while calls shows whether there were more.
    static void record(void* user, const char* message, const char* source, int line, int column) {
        auto* self = static_cast<IoCompileErrors*>(user);
        ++self->calls;
        self->text = std::string(source) + ":" + std::to_string(line) + ":" +
                     std::to_string(column) + ": " + message;
    }
};

TEST_F(IoLibTest, SyntaxErrorsRaiseAndReachTheCompileHandlerOnlyWhenAsked) {
    sq::MemoryFileProvider files;
    files.setFile("bad.nut", "local a = 1\nlocal x = ;");
    use(&files);
    IoCompileErrors seen;
    // The VM keeps the address of seen, so the loop resets the object by assignment and never
    // replaces it.
    sq::setCompileErrorHandler(*vm, &IoCompileErrors::record, &seen);
    struct Case {
        const char* script;
        int handlerCalls;
    };
    const Case cases[] = {
        {"loadfile(\"bad.nut\")", 0},     {"loadfile(\"bad.nut\", false)", 0},
        {"dofile(\"bad.nut\", null)", 0}, {"loadfile(\"bad.nut\", true)", 1},
        {"dofile(\"bad.nut\", true)", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        seen = IoCompileErrors();
        // The script error is raised in each case. The flag decides only whether the handler hears
        // of it as well.
        EXPECT_EQ(failure(c.script), "expression expected");
        EXPECT_EQ(seen.calls, c.handlerCalls);
        if (c.handlerCalls != 0) {
            EXPECT_EQ(seen.text, "bad.nut:2:11: expression expected");
        }
    }
    EXPECT_EQ(failure("loadfile(\"bad.nut\", true, 1)"), "wrong number of parameters");
}

TEST_F(IoLibTest, FileClassNameAndTagAreTheHostsChoice) {
    sq::MemoryFileProvider files;
    files.setFile("a", "x");
    ASSERT_TRUE(sq::registerIoLibraryAs(*vm, vm->rootTable(), &files, "std_file", 0x80000001u));
    sq::Value f;
    ASSERT_TRUE(run("return file(\"a\", \"r\")", &f));
    EXPECT_TRUE(sq::hasTypeTag(f, 0x80000001u));
    EXPECT_FALSE(sq::hasTypeTag(f, sq::kDefaultFileTypeTag));
    // typeof reports the name given by the host for opened files and for stdout alike, while
    // scripts still open files through file().
    EXPECT_EQ(output("print(typeof file(\"a\", \"r\") + \" \" + typeof stdout)"),
              "std_file std_file");
    // The value is dropped while files still exists, since its stream goes back to that provider.
    f.setNull();
    // Tag 0 cannot be checked, so it is refused.
    EXPECT_FALSE(sq::registerIoLibraryAs(*vm, vm->rootTable(), &files, "file", 0));
}

TEST_F(IoLibTest, WithoutAProviderNothingOpens) {
    use(nullptr);
    EXPECT_EQ(failure("file(\"a\", \"r\")"), "cannot open the file");
    EXPECT_EQ(failure("dofile(\"a\")"), "cannot open the file");
    EXPECT_EQ(failure("loadfile(\"a\")"), "cannot open the file");
    EXPECT_EQ(failure("writeclosuretofile(\"a\", function() {})"), "cannot open the file");
    // The standard streams do not need one.
    EXPECT_EQ(output("stdout.writen(0x21, 'b')"), "!");
}

TEST_F(IoLibTest, StandardStreamsWriteOnlyToThePrintFunction) {
    use(nullptr);
    sq::setPrintFunction(*vm, nullptr, nullptr);
    // With no print function set, writes to both streams succeed and their bytes go nowhere.
    EXPECT_TRUE(run("stdout.writen(1, 'i'); stderr.writeblob(blob(3))"));
    EXPECT_TRUE(out.empty());
    sq::setPrintFunction(*vm, &appendOut, &out);
    // The integer goes out lowest byte first: 0x43, 0x42, 0x41, 0x0A, which is "CBA" and a
    // newline.
    EXPECT_EQ(output("stderr.writen(0x0A414243, 'i')"), "CBA\n");
}

TEST_F(IoLibTest, MemoryFailuresRaiseOutOfMemoryAndLeakNothing) {
    sq::MemoryFileProvider files;
    // The length is explicit because the data holds zero bytes. The first four bytes are the
    // integer 5, and readblob(5) then finds only the three bytes "xyz".
    files.setFile("in.bin", std::string("\x05\x00\x00\x00xyz", 7));
    files.setFile("s.nut", "return 40 + 2");
    use(&files);
    runFailingEachAllocation(
        "local f = file(\"in.bin\", \"r\"); local n = f.readn('i');"
        "local b = f.readblob(n); print(n + \" \" + b.len() + \" \" + dofile(\"s.nut\"))",
        "5 3 42");
    EXPECT_EQ(files.openStreams(), 0);
}

}  // namespace
