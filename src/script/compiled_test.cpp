// Compiled-script files: conformance scripts survive a write and a read, and damaged files are
// refused whole, without a leak, leaving the VM usable.
#include "compiled.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "api.h"
#include "conformance_test_support.h"
#include "lib/file_provider.h"
#include "lib/std_libs.h"
#include "opcodes.h"
#include "string_table.h"
#include "table.h"
#include "value.h"
#include "vm.h"
#include "vm_test_support.h"

namespace {

namespace compiled_fs = std::filesystem;
using CompiledBytes = std::vector<unsigned char>;

// Appends each chunk, so the vector ends up holding the file in the order the writer emits it.
// user must point to a CompiledBytes. It returns true on each call, which leaves the writer's own
// refusals as the way a write through this sink fails.
bool compiledTestSink(void* user, const unsigned char* bytes, std::size_t size) {
    auto* out = static_cast<CompiledBytes*>(user);
    out->insert(out->end(), bytes, bytes + size);
    return true;
}

using CompiledTestVm = sq_test::ConformanceVm;

// Compiles text and writes its closure; empty when the text does not compile.
CompiledBytes compiledFromSource(sq::VM& vm, const std::string& text, const char* name) {
    // Callers check for an empty result before relying on the bytes. A refused write is different:
    // EXPECT_TRUE records the failure with the writer's message, and the function still returns
    // whatever the sink had collected.
    CompiledBytes bytes;
    sq::Value closure;
    if (!sq::compileString(vm, text.data(), text.size(), name, closure, nullptr)) return bytes;
    const char* message = nullptr;
    EXPECT_TRUE(sq::writeCompiledScript(vm, closure, &compiledTestSink, &bytes, &message))
        << (message != nullptr ? message : "");
    return bytes;
}

// The parameter is the name of a conformance folder, so each folder is reported as a test of its
// own.
class CompiledRoundTrip : public ::testing::TestWithParam<std::string> {};

// Runs each script twice, in two separate VMs: once straight from the compiler and once from the
// bytes written by the first VM. The printed output of both runs must match. The first VM is gone
// before the second opens, so the read closure cannot lean on anything the compiling VM still
// holds.
TEST_P(CompiledRoundTrip, EveryConformanceScriptRunsTheSameAfterARoundTrip) {
    std::vector<compiled_fs::path> cases;
    const compiled_fs::path folder = compiled_fs::path(Z64_SCRIPT_CONFORMANCE_DIR) / GetParam();
    for (const auto& entry : compiled_fs::directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().extension() == ".nut")
            cases.push_back(entry.path());
    }
    // directory_iterator gives no fixed order; sorting makes the runs and their failure traces
    // repeatable.
    std::sort(cases.begin(), cases.end());
    ASSERT_FALSE(cases.empty());
    int roundTrips = 0;
    for (const compiled_fs::path& script : cases) {
        SCOPED_TRACE(script.string());
        const std::string source = sq_test::conformanceRead(script);
        const std::string name = script.filename().string();
        // From source: compiled, written, then run.
        CompiledBytes bytes;
        std::string fromSource;
        {
            CompiledTestVm writer;
            ASSERT_TRUE(writer.open());
            sq::Value closure;
            if (!sq::compileString(*writer.vm, source.data(), source.size(), name.c_str(), closure,
                                   nullptr))
                continue;  // a compile-error case: nothing to write
            // The write comes before the run because running can change what the closure refers
            // to. A script can store a table in an enumeration table, for example, and the writer
            // then refuses the closure.
            ASSERT_TRUE(sq::writeCompiledScript(*writer.vm, closure, &compiledTestSink, &bytes));
            writer.runClosure(closure);
            fromSource = writer.output;
        }
        // Reads the constants its own compilation entered into the const table: a compiled file
        // carries the code, not the compiling VM's const table.
        if (script.parent_path().filename() == "base_library" && name == "tables.nut") continue;
        CompiledTestVm reader;
        ASSERT_TRUE(reader.open());
        sq::Value closure;
        const char* message = nullptr;
        ASSERT_TRUE(
            sq::readCompiledScript(*reader.vm, bytes.data(), bytes.size(), closure, &message))
            << message;
        reader.runClosure(closure);
        // Drops the last reference held here before the VM closes. Otherwise the closure would
        // still own memory when the counters below are compared with zero.
        closure = sq::Value();
        EXPECT_EQ(fromSource, reader.output);
        reader.close();
        // Both counters must return to exactly zero, so a block leaked by the reader shows up even
        // when the output matched.
        EXPECT_EQ(reader.counter.bytes, 0);
        EXPECT_EQ(reader.counter.blocks, 0);
        ++roundTrips;
    }
    // Scripts that do not compile are skipped without failing, so a folder in which nothing was
    // compared would otherwise pass.
    EXPECT_GT(roundTrips, 0);
}

INSTANTIATE_TEST_SUITE_P(Suite, CompiledRoundTrip,
                         ::testing::ValuesIn(sq_test::conformanceFeatures()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                             // The folder name becomes the test's suffix, so it has to be unique
                             // and made of characters googletest accepts in a test name.
                             return param.param;
                         });

// A small script touching every part of a prototype: an enumeration table in the literals,
// nested functions with free variables and defaults, locals, loops, try regions, a generator.
const char kCompiledFixture[] =
    "enum Colour { Red, Green = \"g\", Blue = 2.5 }\n"
    "local total = 0\n"
    "local step = function(x, y = 2) : (total) { return x * y + total }\n"
    "foreach (i, v in [1, 2, 3]) total += step(v)\n"
    "function gen() { yield Colour.Green; yield Colour.Blue }\n"
    "foreach (v in gen()) print(v + \"\\n\")\n"
    "try { throw \"boom\" } catch (e) { print(e + \" \" + total + \"\\n\") }\n"
    "local t = { a = Colour.Red, b = Colour }\n"
    "print(t.b.Green + typeof t.b + \"\\n\")\n"
    "while (total > 10) total -= 7\n"
    "return total\n";
// step keeps the value total had when the function was made, 0, so the loop adds 1*2, 2*2 and 3*2
// and total is 12 when "boom" is caught. The last line joins Colour.Green, "g", with typeof,
// "table".
const char kCompiledFixtureOutput[] = "g\n2.5\nboom 12\ngtable\n";

// Shares one VM among the checks of a test, so a refused file that damaged the VM would also
// disturb the reads and runs that follow it.
class CompiledScriptFiles : public sq_test::VmFixture {
protected:
    // Compiles afresh on each call. Tests take a copy of the bytes once and then damage further
    // copies of it.
    CompiledBytes fixture() {
        return compiledFromSource(*vm, std::string(kCompiledFixture), "fixture.nut");
    }
    // Reads bytes that must be refused: the message, no closure, every byte given back.
    void expectRefused(const CompiledBytes& bytes) {
        // The VM already owns memory at this point, so a leak is measured against these starting
        // figures and not against zero.
        const long long blocks = alloc.blocks;
        const long long used = alloc.bytes;
        sq::Value closure;
        const char* message = nullptr;
        EXPECT_FALSE(sq::readCompiledScript(*vm, bytes.data(), bytes.size(), closure, &message));
        // A refused read must leave the caller's value as it was here, null, and not pointing to a
        // half-built closure.
        EXPECT_TRUE(closure.isNull());
        EXPECT_STREQ(message, sq::kInvalidCompiledScript);
        EXPECT_EQ(alloc.blocks, blocks);
        EXPECT_EQ(alloc.bytes, used);
    }
    // Reads and runs bytes that must be accepted.
    std::string runBytes(const CompiledBytes& bytes, sq::Value* result = nullptr) {
        sq::Value closure;
        const char* message = nullptr;
        EXPECT_TRUE(sq::readCompiledScript(*vm, bytes.data(), bytes.size(), closure, &message));
        // Discards what earlier runs in the same VM printed, so the returned text belongs to this
        // run alone.
        out.clear();
        EXPECT_TRUE(sq::call(*vm, closure, sq::Value(vm->rootTable()), nullptr, 0, result))
            << errorText();
        return out;
    }
};

TEST_F(CompiledScriptFiles, FixtureRoundTripsAndStartsWithTheMark) {
    const CompiledBytes bytes = fixture();
    // The header alone is 10 bytes: 2 for the mark, 4 for the signature, 2 for the version and 2
    // reserved. A real script has to be longer.
    ASSERT_GT(bytes.size(), 10u);
    EXPECT_TRUE(sq::isCompiledScript(bytes.data(), bytes.size()));
    // One byte cannot hold the two-byte mark, so the length must be respected even though the byte
    // after it is the right one.
    EXPECT_FALSE(sq::isCompiledScript(bytes.data(), 1));
    const unsigned char text[] = "print(1)";
    // The minus 1 leaves out the terminating zero of the string literal.
    EXPECT_FALSE(sq::isCompiledScript(text, sizeof text - 1));
    sq::Value result;
    EXPECT_EQ(runBytes(bytes, &result), kCompiledFixtureOutput);
    EXPECT_TRUE(result.is(sq::Type::Integer));
    // total is 12 after the foreach; the while loop takes off 7 once, giving 5, which is no longer
    // above 10.
    EXPECT_EQ(result.asInteger(), 5);
    // Writing the read closure again gives the same bytes.
    sq::Value closure;
    ASSERT_TRUE(sq::readCompiledScript(*vm, bytes.data(), bytes.size(), closure));
    CompiledBytes again;
    ASSERT_TRUE(sq::writeCompiledScript(*vm, closure, &compiledTestSink, &again));
    // Equal bytes show that the reader keeps everything the writer records, and that the writer's
    // output does not depend on whether a closure came from the compiler or from a file.
    EXPECT_EQ(again, bytes);
}

// Each closure breaks one of the writer's conditions. filled is the indirect one: its code is
// ordinary, but its literal refers to the enumeration table of E, and the script reaches that same
// table through e and stores a table in it.
TEST_F(CompiledScriptFiles, WriterRefusesWhatTheFileCannotHold) {
    sq::Value f;
    // A closure with a free variable, one with default values, a native, and a literal table
    // that a script filled with a table.
    ASSERT_TRUE(
        run("local x = 1\n"
            "::withFree <- function() : (x) { return x }\n"
            "::withDefault <- function(a = 1) { return a }\n"
            "enum E { A }\n"
            "::filled <- function() { return E }\n"
            "local e = E\n"
            "e.B <- {}\n"));
    const char* const names[] = {"withFree", "withDefault", "print", "filled"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const sq::Value* v = vm->rootTable()->find(vm->makeString(name));
        ASSERT_NE(v, nullptr);
        CompiledBytes bytes;
        const char* message = nullptr;
        EXPECT_FALSE(sq::writeCompiledScript(*vm, *v, &compiledTestSink, &bytes, &message));
        EXPECT_STREQ(message, "cannot write this function");
        // The refusal has to come before the first byte reaches the sink, so a caller is not left
        // with part of a file.
        EXPECT_TRUE(bytes.empty());
    }
    // A sink that refuses.
    sq::Value closure;
    ASSERT_TRUE(sq::compileString(*vm, "return 1", 8, "s.nut", closure, nullptr));
    const char* message = nullptr;
    // A lambda without captures converts to the plain function pointer ByteSink needs. The null
    // user is fine because this sink ignores it.
    EXPECT_FALSE(sq::writeCompiledScript(
        *vm, closure, [](void*, const unsigned char*, std::size_t) { return false; }, nullptr,
        &message));
    EXPECT_STREQ(message, "io error");
}

// Cuts the file at each length from 0 to one byte short, then adds a single byte. Together these
// require the reader to notice a missing byte wherever it falls and to use up the input exactly.
TEST_F(CompiledScriptFiles, EveryTruncationIsRefused) {
    const CompiledBytes bytes = fixture();
    ASSERT_FALSE(bytes.empty());
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        SCOPED_TRACE(n);
        expectRefused(CompiledBytes(bytes.begin(), bytes.begin() + static_cast<long>(n)));
    }
    CompiledBytes longer = bytes;
    longer.push_back(0);
    expectRefused(longer);
    EXPECT_EQ(runBytes(bytes), kCompiledFixtureOutput);
}

// An independent walk of the layout that notes where each field lies, so each can be damaged.
enum class CompiledField {
    Count,       // a count or a length (u32)
    Registers,   // a register count (u32)
    Params,      // a parameter count (u32)
    Flags,       // prototype flags (u8)
    Opcode,      // u8
    RegisterA,   // operand a, a register (u16)
    Jump,        // sbx of a jump (u32 at the b operand), with its pc and the code size
    LiteralBx,   // LoadLiteral's bx
    ClosureBx,   // Closure's bx
    Tag,         // a value tag (u8)
    TableIndex,  // a table reference (u32)
    LocalReg,    // u32
    LocalEnd,    // u32
    LinePc,      // u32
    FreeSource,  // u8
    // Has to stay the last kind: the field test loops up to this value when it checks that each
    // kind was met.
    FreeIndex,   // u32 (of a Local or Free source)
};

// offset counts from the start of the file. pc and codeSize matter for fields whose limit depends
// on the code: a Jump uses both, LocalEnd and LinePc use codeSize.
struct CompiledSpot {
    CompiledField field;
    std::size_t offset;
    std::uint32_t pc = 0;
    std::uint32_t codeSize = 0;
};

// Follows the layout without using the reader, so a mistake in the reader is not repeated here. It
// trusts counts and lengths and does no bounds checks, which means it may only be given bytes the
// writer produced, not damaged ones.
class CompiledLayoutWalk {
public:
    // Keeps a reference, so the bytes must outlive the walk and stay unchanged during it.
    explicit CompiledLayoutWalk(const CompiledBytes& b) : m_b(b) {}
    std::vector<CompiledSpot> spots;

    // Starts behind the 10-byte header. Ending exactly on the last byte is the proof that the
    // noted offsets are right; a wrong field width would throw off what follows, so tests assert
    // the result before using spots. Call it once per object, since spots is not cleared.
    bool walk() {
        m_at = 10;
        const std::uint32_t tables = count();
        for (std::uint32_t t = 0; t < tables; ++t) {
            const std::uint32_t entries = count();
            // An entry is a key and a value, both stored as tagged values, hence twice the count.
            for (std::uint32_t e = 0; e < 2 * entries; ++e) value();
        }
        proto(true);
        return m_at == m_b.size();
    }

private:
    std::uint32_t u32At(std::size_t at) const {
        // Each byte is widened to unsigned before the shift. Left as a promoted int, a byte of
        // 0x80 or more shifted by 24 would run into the sign bit.
        return static_cast<std::uint32_t>(m_b[at]) | static_cast<std::uint32_t>(m_b[at + 1]) << 8 |
               static_cast<std::uint32_t>(m_b[at + 2]) << 16 |
               static_cast<std::uint32_t>(m_b[at + 3]) << 24;
    }
    std::uint32_t u32() {
        const std::uint32_t v = u32At(m_at);
        m_at += 4;
        return v;
    }
    void note(CompiledField f, std::size_t at) { spots.push_back(CompiledSpot{f, at}); }
    std::uint32_t count() {
        note(CompiledField::Count, m_at);
        return u32();
    }
    // Depends on C++17 evaluating the right side first: count() moves m_at past the four length
    // bytes, and then the length is added. For a length of 5 stored at offset 20, m_at becomes 24
    // and then 29.
    void string() { m_at += count(); }
    void value() {
        note(CompiledField::Tag, m_at);
        // The tag decides how many bytes follow: four for 1 and 2, one for 3, a length and its
        // characters for 4, a table index for 5. Any other tag adds nothing.
        const unsigned char tag = m_b[m_at++];
        if (tag == 1 || tag == 2) m_at += 4;
        if (tag == 3) m_at += 1;
        if (tag == 4) string();
        if (tag == 5) {
            note(CompiledField::TableIndex, m_at);
            m_at += 4;
        }
    }
    void proto(bool main) {
        string();
        string();
        note(CompiledField::Params, m_at);
        m_at += 8;  // params, defaults
        note(CompiledField::Registers, m_at);
        m_at += 4;
        note(CompiledField::Flags, m_at);
        m_at += 1;
        // The six counts stand together ahead of the arrays they describe, in the order code,
        // literals, nested prototypes, locals, lines, free variables. The array is local to the
        // call, so the recursion into nested prototypes does not disturb it.
        std::uint32_t counts[6];
        for (std::uint32_t& c : counts) c = count();
        const std::uint32_t code = counts[0];
        for (std::uint32_t pc = 0; pc < code; ++pc) {
            // An instruction takes 8 bytes: opcode, k, then a, b and c with 16 bits each. A 32-bit
            // operand occupies the place of b and c, at offset 4.
            const std::size_t at = m_at;
            const auto op = static_cast<sq::Op>(m_b[at]);
            note(CompiledField::Opcode, at);
            // Jump and PopTrap are left out because the test expects 0xFFFF to be refused at each
            // spot noted here, which makes sense only where a is a register.
            if (op != sq::Op::Jump && op != sq::Op::PopTrap) note(CompiledField::RegisterA, at + 2);
            if (op == sq::Op::Jump || op == sq::Op::JumpIfTrue || op == sq::Op::JumpIfFalse ||
                op == sq::Op::Foreach || op == sq::Op::PushTrap)
                spots.push_back(CompiledSpot{CompiledField::Jump, at + 4, pc, code});
            if (op == sq::Op::LoadLiteral) note(CompiledField::LiteralBx, at + 4);
            if (op == sq::Op::Closure) note(CompiledField::ClosureBx, at + 4);
            m_at += 8;
        }
        for (std::uint32_t i = 0; i < counts[1]; ++i) value();
        for (std::uint32_t i = 0; i < counts[2]; ++i) proto(false);
        // Nested prototypes lie inline between the literals and the locals of their parent, so the
        // walk has to go through them completely before it can find the parent's locals.
        for (std::uint32_t i = 0; i < counts[3]; ++i) {
            string();
            note(CompiledField::LocalReg, m_at);
            m_at += 8;
            note(CompiledField::LocalEnd, m_at);
            // The range of a local is limited by the code size, so the spot carries it for the
            // test to build a value just too large.
            spots.back().codeSize = code;
            m_at += 4;
        }
        for (std::uint32_t i = 0; i < counts[4]; ++i) {
            if (i > 0 || main) note(CompiledField::LinePc, m_at);
            spots.back().codeSize = code;
            m_at += 8;
        }
        for (std::uint32_t i = 0; i < counts[5]; ++i) {
            string();
            note(CompiledField::FreeSource, m_at);
            // For source 2 the index is not noted as a field to damage; the four bytes are present
            // all the same, so the step below is 5 for each source.
            if (m_b[m_at] != 2) note(CompiledField::FreeIndex, m_at + 1);
            m_at += 5;
        }
    }

    const CompiledBytes& m_b;
    std::size_t m_at = 0;
};

// Writes the lowest byte first, matching the file's byte order. The four bytes are overwritten in
// place, so the size of the file and the offsets behind them stay valid.
void compiledPut32(CompiledBytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
}

// Damages one field at a time in a fresh copy of a good file and expects each copy to be refused
// whole. Since everything else in the copy is valid, the refusal has to come from the check on
// that field.
TEST_F(CompiledScriptFiles, EveryFieldOutOfRangeIsRefused) {
    const CompiledBytes bytes = fixture();
    CompiledLayoutWalk layout(bytes);
    ASSERT_TRUE(layout.walk());
    // Indexed by the numeric value of CompiledField; a new kind must stay below 32.
    std::vector<int> seen(32, 0);
    for (const CompiledSpot& spot : layout.spots) {
        SCOPED_TRACE(static_cast<int>(spot.field));
        SCOPED_TRACE(spot.offset);
        ++seen[static_cast<std::size_t>(spot.field)];
        std::vector<CompiledBytes> damaged;
        auto with32 = [&](std::uint32_t v) {
            CompiledBytes b = bytes;
            compiledPut32(b, spot.offset, v);
            damaged.push_back(b);
        };
        auto with8 = [&](unsigned char v) {
            CompiledBytes b = bytes;
            b[spot.offset] = v;
            damaged.push_back(b);
        };
        switch (spot.field) {
            case CompiledField::Count:
                // Neither value can be met by a file this small. As an instruction count,
                // 0x10000000 would already ask for 2 GiB at 8 bytes each, so the reader has to
                // compare counts with the bytes left before it relies on them.
                with32(0xFFFFFFFFu);
                with32(0x10000000u);
                break;
            case CompiledField::Registers:
                // The two values just outside the allowed range, one at each end.
                with32(0);
                with32(static_cast<std::uint32_t>(sq::kMaxRegisters) + 1);
                break;
            case CompiledField::Params:
                with32(0x10000u);
                break;
            case CompiledField::Flags:
                with8(0x80);
                break;
            case CompiledField::Opcode:
                with8(static_cast<unsigned char>(sq::Op::Count));
                with8(0xFF);
                break;
            case CompiledField::RegisterA: {
                // Patched by hand because the operand has 16 bits; with32 would overwrite b as
                // well and blur which field caused the refusal.
                CompiledBytes b = bytes;
                b[spot.offset] = 0xFF;
                b[spot.offset + 1] = 0xFF;
                damaged.push_back(b);
                break;
            }
            case CompiledField::Jump:
                // A jump lands at pc + 1 + sbx. With pc 3 and 10 instructions this gives sbx 6 and
                // target 10, while the last instruction is 9. The next case gives sbx -5 and
                // target -1. The third is the largest positive offset, where adding pc in 32
                // signed bits would overflow.
                with32(spot.codeSize - spot.pc - 1);  // one past the end
                with32(
                    static_cast<std::uint32_t>(-static_cast<std::int64_t>(spot.pc) - 2));  // before
                with32(0x7FFFFFFFu);
                break;
            case CompiledField::LiteralBx:
            case CompiledField::ClosureBx:
            case CompiledField::TableIndex:
            case CompiledField::LocalReg:
            case CompiledField::FreeIndex:
                // Both exceed any index the small fixture uses. The second would read as -1 if it
                // were taken as signed, so a check against the upper limit alone must be done
                // unsigned.
                with32(0xFFFFu);
                with32(0xFFFFFFFFu);
                break;
            case CompiledField::Tag:
                with8(9);
                break;
            case CompiledField::LocalEnd:
            case CompiledField::LinePc:
                // One more than the code size. The code size itself is not tried here, unlike for
                // jumps, where it is the first refused target.
                with32(spot.codeSize + 1);
                break;
            case CompiledField::FreeSource:
                with8(3);
                break;
        }
        for (const CompiledBytes& b : damaged) expectRefused(b);
    }
    // The fixture has every kind of field.
    for (int f = 0; f <= static_cast<int>(CompiledField::FreeIndex); ++f) {
        // Without this, a change to the fixture that dropped, say, its free variables would leave
        // those checks unexercised while the test still passed.
        EXPECT_GT(seen[static_cast<std::size_t>(f)], 0) << "field kind " << f;
    }
    EXPECT_EQ(runBytes(bytes), kCompiledFixtureOutput);
}

TEST_F(CompiledScriptFiles, ForeignHeadersAreRefused) {
    const CompiledBytes bytes = fixture();
    struct Change {
        std::size_t at;
        unsigned char value;
    };
    // Bytes 0 and 1 are the mark, 2 to 5 the signature, 6 and 7 the version, 8 and 9 reserved.
    // Version 1 is stored as 1, 0, so setting byte 6 to 2 gives version 2 and setting byte 7 to 1
    // gives 257.
    const Change changes[] = {
        {1, 0xFB},  // not the mark
        {2, 'X'},   // another signature
        {5, 0},     // another signature
        {6, 2},     // another version
        {7, 1},     // another version
        {8, 1},     // reserved bits
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.at);
        CompiledBytes b = bytes;
        b[c.at] = c.value;
        expectRefused(b);
    }
    // Some other FA FA file.
    const unsigned char other[] = {0xFA, 0xFA, 'R', 'I', 'Q', 'S', 1, 0, 0, 0, 0, 0, 0, 0};
    // These bytes do carry the mark, so isCompiledScript would accept them; the signature is what
    // has to turn them away.
    expectRefused(CompiledBytes(std::begin(other), std::end(other)));
    EXPECT_EQ(output("print(\"still here\")"), "still here");
}

TEST_F(CompiledScriptFiles, HandMadeCodeThatBreaksTheRulesIsRefused) {
    // The smallest main function: "return null" in two registers, patched one way at a time.
    const CompiledBytes good = compiledFromSource(*vm, "local a = 1; return a", "m.nut");
    CompiledLayoutWalk layout(good);
    ASSERT_TRUE(layout.walk());
    std::size_t firstOp = 0;
    // The main prototype's code comes before its nested prototypes, so the first Opcode spot is
    // the first instruction of the main function. Zero can stand for "not found" because the
    // header occupies the start of the file.
    for (const CompiledSpot& s : layout.spots) {
        if (s.field == CompiledField::Opcode) {
            firstOp = s.offset;
            break;
        }
    }
    ASSERT_NE(firstOp, 0u);
    // Shows that the unpatched file is accepted and runs, so the refusals below come from the
    // patched instruction.
    EXPECT_EQ(runBytes(good), "");
    // Replaces the first instruction with another of the same 8 bytes. The counts, literals and
    // register count stay those of the small script, and the operands are chosen to exceed them.
    auto patched = [&](sq::Op op, std::uint8_t k, std::uint16_t a, std::uint16_t b,
                       std::uint16_t c) {
        CompiledBytes bytes = good;
        const unsigned char in[8] = {
            static_cast<unsigned char>(op), k,
            static_cast<unsigned char>(a),  static_cast<unsigned char>(a >> 8),
            static_cast<unsigned char>(b),  static_cast<unsigned char>(b >> 8),
            static_cast<unsigned char>(c),  static_cast<unsigned char>(c >> 8)};
        std::memcpy(bytes.data() + firstOp, in, sizeof in);
        return bytes;
    };
    // Each case breaks a rule tied to its opcode, beyond the plain check on register a. For
    // example, literal index 7 lies past the few literals of this script, and 0xFFFF in both b and
    // c of NewArray makes a reservation of 0xFFFFFFFF elements.
    const struct {
        const char* what;
        CompiledBytes bytes;
    } cases[] = {
        {"call past the registers", patched(sq::Op::Call, 0, 0, 0, 40)},
        {"call without this", patched(sq::Op::Call, 0, 0, 0, 0)},
        {"null run past the registers", patched(sq::Op::LoadNull, 0, 0, 0x100, 0)},
        {"foreach registers", patched(sq::Op::Foreach, 0, 1, 0, 0)},
        {"free variable of a main function", patched(sq::Op::GetFree, 0, 0, 0, 0)},
        {"literal", patched(sq::Op::GetK, 0, 0, 0, 7)},
        {"literal operand", patched(sq::Op::AddK, 0, 0, 0, 7)},
        {"literal comparison", patched(sq::Op::LtK, 0, 0, 0, 7)},
        {"method's this past the registers", patched(sq::Op::GetMethod, 0, 1, 0, 0)},
        {"method name literal", patched(sq::Op::GetMethod, 0, 0, 0, 7)},
        {"closure without prototypes", patched(sq::Op::Closure, 0, 0, 0, 0)},
        {"array reservation", patched(sq::Op::NewArray, 0, 0, 0xFFFF, 0xFFFF)},
        {"member attributes", patched(sq::Op::NewMember, 2, 0, 0xFFFF, 0)},
        {"class base", patched(sq::Op::NewClass, 1, 0, 0xFFFF, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectRefused(c.bytes);
    }
}

// Marks the border between load-time and run-time checks: the verifier knows which registers exist
// but not what they will hold, so the type of the target has to be tested by the instruction
// itself.
TEST_F(CompiledScriptFiles, AppendingToAnythingButAnArrayRaises) {
    // Accepted by the verifier (registers in range) but aimed at a table at run time.
    const CompiledBytes good = compiledFromSource(*vm, "local a = {}; a = 2; return a", "m.nut");
    CompiledLayoutWalk layout(good);
    ASSERT_TRUE(layout.walk());
    std::vector<std::size_t> ops;
    for (const CompiledSpot& s : layout.spots) {
        if (s.field == CompiledField::Opcode) ops.push_back(s.offset);
    }
    ASSERT_GE(ops.size(), 2u);
    CompiledBytes bytes = good;
    const unsigned char append[8] = {
        static_cast<unsigned char>(sq::Op::ArrayAppend), 0, 1, 0, 1, 0, 0, 0};
    // Only the second instruction is replaced. The first still creates the table, so register 1
    // holds it when the append runs with a and b both set to 1.
    std::memcpy(bytes.data() + ops[1], append, sizeof append);
    sq::Value closure;
    ASSERT_TRUE(sq::readCompiledScript(*vm, bytes.data(), bytes.size(), closure));
    EXPECT_FALSE(sq::call(*vm, closure, sq::Value(vm->rootTable()), nullptr, 0, nullptr));
    EXPECT_EQ(errorText(), "invalid instruction");
}

// Moves the failing allocation one call further on each pass until a read gets through, so the
// reader's cleanup is tried after each allocation it makes. The limit of 2000 keeps the loop
// finite if no read ever succeeds.
TEST_F(CompiledScriptFiles, MemoryFailingAtEveryStepLeavesNothing) {
    const CompiledBytes bytes = fixture();
    bool read = false;
    int failed = 0;
    for (std::size_t n = 0; n < 2000 && !read; ++n) {
        SCOPED_TRACE(n);
        const long long blocks = alloc.blocks;
        sq::Value closure;
        const char* message = nullptr;
        alloc.failAt = alloc.calls + n;
        read = sq::readCompiledScript(*vm, bytes.data(), bytes.size(), closure, &message);
        // Switches the failure off before anything else allocates, so it hits the read alone.
        alloc.failAt = std::numeric_limits<std::size_t>::max();
        if (!read) {
            ++failed;
            EXPECT_STREQ(message, "out of memory");
            EXPECT_TRUE(closure.isNull());
            // Checked only after a failed read, since a successful one rightly keeps blocks for
            // its closure.
            EXPECT_EQ(alloc.blocks, blocks);
        }
    }
    EXPECT_TRUE(read);
    // Guards against the injected failure never reaching the reader, in which case the first pass
    // would succeed and nothing would have been tested.
    EXPECT_GT(failed, 10);
    EXPECT_EQ(runBytes(bytes), kCompiledFixtureOutput);
}

// Writes the fuzz target's seed files into $Z64_BYTECODE_SEEDS (run on demand).
TEST_F(CompiledScriptFiles, DISABLED_WriteFuzzSeeds) {
    // The folder must already exist, as opening a file for writing does not create directories.
    const char* folder = std::getenv("Z64_BYTECODE_SEEDS");
    ASSERT_NE(folder, nullptr);
    const struct {
        const char* name;
        const char* text;
    } seeds[] = {
        {"fixture", kCompiledFixture},
        {"loop", "local s = 0; for (local i = 0; i < 10; i++) s += i; return s"},
        {"class", "class A { x = 1; function f() { return x } } return A().f()"},
        {"forever", "while (true) {}"},
        {"array", "local a = [1, [2, 3], \"x\"]; foreach (v in a) print(v)"},
    };
    // The seeds are compiled and written but never run, which is why an endless loop can be among
    // them.
    for (const auto& s : seeds) {
        const CompiledBytes bytes = compiledFromSource(*vm, s.text, "seed.nut");
        ASSERT_FALSE(bytes.empty());
        // Binary mode keeps platforms that translate line endings from altering bytes that happen
        // to equal a newline.
        std::ofstream file(compiled_fs::path(folder) / s.name, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    }
}

}  // namespace
