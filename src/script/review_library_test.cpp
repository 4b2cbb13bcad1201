// Stream results that only a host provider can produce: a flush or seek the provider refuses and
// an end of stream the provider reports, seen through the script methods flush, seek and eos.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/file_provider.h"
#include "lib/std_libs.h"
#include "vm.h"
#include "vm_test_support.h"

namespace {

struct ReviewStreamFaults {
    bool flushFails = false;
    bool seekFails = false;
    bool reportsEnd = false;
};

// Passes everything to a memory stream except what the faults replace.
class ReviewFaultyStream final : public sq::FileStream {
public:
    ReviewFaultyStream(sq::FileStream* inner, const ReviewStreamFaults& faults)
        : m_inner(inner), m_faults(faults) {}
    std::size_t read(void* out, std::size_t size) override { return m_inner->read(out, size); }
    bool partialReads() const override { return m_inner->partialReads(); }
    bool write(const void* data, std::size_t size) override { return m_inner->write(data, size); }
    bool readOnly() const override { return m_inner->readOnly(); }
    bool seek(std::int64_t offset, sq::SeekOrigin origin) override {
        return !m_faults.seekFails && m_inner->seek(offset, origin);
    }
    std::int64_t tell() const override { return m_inner->tell(); }
    std::int64_t length() const override { return m_inner->length(); }
    bool atEnd() const override { return m_faults.reportsEnd || m_inner->atEnd(); }
    bool flush() override { return !m_faults.flushFails && m_inner->flush(); }
    sq::FileStream* inner() const { return m_inner; }

private:
    sq::FileStream* m_inner;
    const ReviewStreamFaults& m_faults;
};

class ReviewFaultyProvider final : public sq::FileProvider {
public:
    sq::FileStream* open(const char* path, const char* mode) override {
        sq::FileStream* s = files.open(path, mode);
        return s == nullptr ? nullptr : new ReviewFaultyStream(s, faults);
    }
    void close(sq::FileStream* stream) override {
        auto* f = static_cast<ReviewFaultyStream*>(stream);
        files.close(f->inner());
        delete f;
    }
    sq::MemoryFileProvider files;
    ReviewStreamFaults faults;
};

class ReviewLibraryTest : public sq_test::VmFixture {
protected:
    void SetUp() override {
        VmFixture::SetUp();
        provider.files.setFile("data.bin", std::string("\x01\x02\x03\x04", 4));
        ASSERT_TRUE(sq::registerStandardLibraries(*vm, vm->rootTable(), &provider));
    }
    void TearDown() override {
        VmFixture::TearDown();
        EXPECT_EQ(provider.files.openStreams(), 0);
    }
    ReviewFaultyProvider provider;
};

TEST_F(ReviewLibraryTest, FlushSeekAndEosFollowTheProvidersAnswers) {
    struct Case {
        ReviewStreamFaults faults;
        const char* expected;
    };
    // Each script line prints flush(), seek(1) with tell() after it, and eos() in the middle.
    const Case cases[] = {
        {{false, false, false}, "true|0 1|true"},
        {{true, false, false}, "false|0 1|true"},
        {{false, true, false}, "true|-1 0|true"},
        {{false, false, true}, "true|0 1|false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        provider.faults = c.faults;
        EXPECT_EQ(output("local f = file(\"data.bin\", \"rb\")\n"
                         "local flushed = f.flush() != null\n"
                         "local sought = f.seek(1) + \" \" + f.tell()\n"
                         "print(flushed + \"|\" + sought + \"|\" + (f.eos() == null))\n"),
                  c.expected);
        // A failed seek leaves the position; the stream still reads from it.
        EXPECT_EQ(output("local f = file(\"data.bin\", \"rb\")\n"
                         "f.seek(2)\n"
                         "print(f.readn('b'))\n"),
                  c.faults.seekFails ? "1" : "3");
    }
}

}  // namespace
