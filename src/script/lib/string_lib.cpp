// The string library: format (each conversion checked here, then printed by the C library with
// that one checked directive and one argument), strip, lstrip, rstrip and split.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "script/api.h"
#include "script/array.h"
#include "script/memory.h"
#include "script/native.h"
#include "script/ops.h"
#include "script/string_table.h"
#include "script/table.h"
#include "script/value.h"
#include "script/vm.h"
#include "std_libs.h"

namespace sq {

namespace {

// Gives scripts five string functions, which the table at the end binds to their names. Each
// native reads its arguments from args[1] on, writes its answer to result, and returns false after
// raising an error on the VM. Formatting walks the format string, rebuilds each conversion as a
// small checked directive, and hands it with one argument to a converter that writes into a
// growing buffer; the script string is made from that buffer at the end. Stripping and splitting
// work on byte ranges of the subject and make new strings from them.
bool stringLibFail(VM& vm, const char* message) {
    raiseError(vm, message);
    return false;
}

// format's output: local room first, then a block of the VM's memory that doubles.
class StringLibOut {
public:
    // Copying is deleted because m_data may point into this object's own m_local, and because two
    // owners of one block would both free it.
    explicit StringLibOut(VM& vm) : m_vm(vm) {}
    StringLibOut(const StringLibOut&) = delete;
    StringLibOut& operator=(const StringLibOut&) = delete;
    ~StringLibOut() {
        if (m_data != m_local) m_vm.memory().free(m_data, m_capacity);
    }

    // Room for more bytes past the end.
    bool reserve(std::size_t more) {
        // Written as a subtraction because m_size never passes m_capacity, whereas m_size + more
        // could wrap for a huge request.
        if (more <= m_capacity - m_size) return true;
        if (more > StringTable::kMaxLength - m_size) return false;
        // Doubles until the request fits: with 1 byte held and 600 more wanted, 256 becomes 512,
        // then 1024.
        std::size_t capacity = m_capacity * 2;
        while (capacity < m_size + more) capacity *= 2;
        auto* data = static_cast<char*>(m_vm.memory().allocate(capacity));
        // The old block and its fields are untouched so far, so a failed allocation leaves the
        // text intact and the destructor still frees the right block.
        if (data == nullptr) return false;
        std::memcpy(data, m_data, m_size);
        // The free takes the block's size, so it must run before m_capacity is overwritten. The
        // local room is not from the VM's memory and is never freed.
        if (m_data != m_local) m_vm.memory().free(m_data, m_capacity);
        m_data = data;
        m_capacity = capacity;
        return true;
    }
    bool append(const char* bytes, std::size_t length) {
        if (!reserve(length)) return false;
        if (length > 0) std::memcpy(m_data + m_size, bytes, length);
        m_size += length;
        return true;
    }
    // The free room after reserve; written bytes are then counted with grow.
    char* end() { return m_data + m_size; }
    // Does no check of its own: the caller must have reserved at least this many bytes and written
    // them.
    void grow(std::size_t length) { m_size += length; }

    const char* data() const { return m_data; }
    std::size_t size() const { return m_size; }

private:
    VM& m_vm;
    char m_local[256];
    char* m_data = m_local;
    std::size_t m_size = 0;
    std::size_t m_capacity = sizeof m_local;
};

// The decimal text of v (plain %d) into out; answers its length.
std::size_t stringLibDecimal(std::int32_t v, char* out) {
    char digits[12];
    std::size_t n = 0;
    // Negating in unsigned arithmetic keeps the lowest integer defined: -2147483648 gives the
    // magnitude 2147483648, which a signed 32-bit value cannot hold.
    std::uint32_t magnitude =
        v < 0 ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
    // Digits come out lowest first and are copied back in reverse. The body runs at least once, so
    // 0 gives "0".
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    std::size_t length = 0;
    if (v < 0) out[length++] = '-';
    while (n > 0) out[length++] = digits[--n];
    return length;
}

bool stringLibIsFlag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }

bool stringLibIsDigit(char c) { return c >= '0' && c <= '9'; }

// Which argument type a conversion takes, and so which C type is passed to snprintf.
enum class StringLibArg { Integer, Unsigned, Float, String, Invalid };

// This list is the gate for what reaches the C library. Length modifiers, '*', 'n' and 'p' fall to
// Invalid, so a directive can neither read a second argument nor write through a pointer.
StringLibArg stringLibKindOf(char conversion) {
    switch (conversion) {
        case 'd':
        case 'i':
        case 'c':
            return StringLibArg::Integer;
        case 'o':
        case 'u':
        case 'x':
        case 'X':
            return StringLibArg::Unsigned;
        case 'e':
        case 'E':
        case 'f':
        case 'g':
        case 'G':
            return StringLibArg::Float;
        case 's':
            return StringLibArg::String;
        default:
            return StringLibArg::Invalid;
    }
}

// An integer argument; a float is truncated as tointeger does.
bool stringLibInteger(const Value& v, std::int32_t& out) { return integerOfNumber(v, out); }

// One conversion with its checked directive (at most "%" + 5 flags + 2 + "." + 2 + letter).
bool stringLibConvert(VM& vm, StringLibOut& out, const char* spec, StringLibArg kind,
                      const Value& arg) {
    // Width and precision of two digits keep every number well inside this room.
    constexpr std::size_t kRoom = 512;
    // Numbers are printed straight into the buffer, so their room is reserved first. It exceeds
    // the 256 local bytes, so the first numeric conversion already moves the text to VM memory.
    // Strings have no fixed bound and are measured instead.
    if (kind != StringLibArg::String && !out.reserve(kRoom))
        return stringLibFail(vm, "out of memory");
    int n = 0;
    switch (kind) {
        case StringLibArg::Integer:
        case StringLibArg::Unsigned: {
            std::int32_t value = 0;
            if (!stringLibInteger(arg, value))
                return stringLibFail(vm, "integer expected for the specified format");
            // A bare %d skips snprintf; %i, or %d with any modifier, takes the general path below.
            if (spec[1] == 'd' && spec[2] == '\0') {
                out.grow(stringLibDecimal(value, out.end()));
                return true;
            }
            n = kind == StringLibArg::Integer
                    ? std::snprintf(out.end(), kRoom, spec, static_cast<int>(value))
                    : std::snprintf(out.end(), kRoom, spec,
                                    static_cast<unsigned>(static_cast<std::uint32_t>(value)));
            break;
        }
        case StringLibArg::Float: {
            float value = 0.0f;
            if (arg.is(Type::Float))
                value = arg.asFloat();
            else if (arg.is(Type::Integer))
                value = static_cast<float>(arg.asInteger());
            else
                return stringLibFail(vm, "float expected for the specified format");
            // The argument is a single-precision value widened to double, so its rounding shows at
            // high precision: 0.1 with %.10f prints 0.1000000015.
            n = std::snprintf(out.end(), kRoom, spec, static_cast<double>(value));
            break;
        }
        case StringLibArg::String: {
            if (!arg.is(Type::String))
                return stringLibFail(vm, "string expected for the specified format");
            // The string's bytes end with a NUL, so %s stops at the first NUL it holds.
            const char* text = arg.as<String>()->bytes();
            if (spec[1] == 's' && spec[2] == '\0') {
                if (!out.append(text, std::strlen(text))) return stringLibFail(vm, "out of memory");
                return true;
            }
            // A first call with no buffer returns the length after width and precision are
            // applied, so the second call gets exactly the room it needs.
            n = std::snprintf(nullptr, 0, spec, text);
            if (n < 0) return stringLibFail(vm, "invalid format");
            // Room for the terminating NUL the C library writes, which is then dropped.
            if (!out.reserve(static_cast<std::size_t>(n) + 1))
                return stringLibFail(vm, "out of memory");
            std::snprintf(out.end(), static_cast<std::size_t>(n) + 1, spec, text);
            out.grow(static_cast<std::size_t>(n));
            return true;
        }
        case StringLibArg::Invalid:
            return stringLibFail(vm, "invalid format");
    }
    // A result of kRoom or more would mean the text was cut short. Nothing has been counted yet,
    // so failing here adds no partial number.
    if (n < 0 || static_cast<std::size_t>(n) >= kRoom) return stringLibFail(vm, "invalid format");
    out.grow(static_cast<std::size_t>(n));
    return true;
}

// Reads up to two digits at fmt[i] into spec; false when a third follows.
bool stringLibDigits(const char* fmt, std::size_t length, std::size_t& i, char* spec,
                     std::size_t& s) {
    // No digits at all is accepted, as in "%d" or "%.f". On success i rests on the first byte that
    // is not a digit.
    int digits = 0;
    while (i < length && stringLibIsDigit(fmt[i])) {
        if (++digits > 2) return false;
        spec[s++] = fmt[i++];
    }
    return true;
}

bool stringLibFormat(VM& vm, const Value* args, int count, Value& result) {
    const String* format = args[1].as<String>();
    const char* fmt = format->bytes();
    const std::size_t length = format->length();
    StringLibOut out(vm);
    // args[1] is the format, so the first value to print is args[2].
    int next = 2;
    std::size_t i = 0;
    while (i < length) {
        const std::size_t plain = i;
        while (i < length && fmt[i] != '%') ++i;
        // The plain run is copied by length, so a NUL inside the format is kept.
        if (!out.append(fmt + plain, i - plain)) return stringLibFail(vm, "out of memory");
        if (i >= length) break;
        ++i;  // the '%'
        // Recognised only directly after the first '%'; "%5%" reaches the conversion check and
        // fails as an invalid format.
        if (i < length && fmt[i] == '%') {
            if (!out.append("%", 1)) return stringLibFail(vm, "out of memory");
            ++i;
            continue;
        }
        // The longest directive is 12 characters plus the NUL, which holds because repeated flags
        // are dropped and digit runs stop at two.
        char spec[16];
        std::size_t s = 0;
        spec[s++] = '%';
        // Flags, each kept once (repeating one changes nothing).
        while (i < length && stringLibIsFlag(fmt[i])) {
            // Searches just the flags stored so far, s - 1 bytes after the '%'. A leading 0 is
            // taken here, so "%05d" has flag 0 and width 5.
            if (std::memchr(spec + 1, fmt[i], s - 1) == nullptr) spec[s++] = fmt[i];
            ++i;
        }
        if (!stringLibDigits(fmt, length, i, spec, s))
            return stringLibFail(vm, "width or precision too long");
        if (i < length && fmt[i] == '.') {
            spec[s++] = fmt[i++];
            if (!stringLibDigits(fmt, length, i, spec, s))
                return stringLibFail(vm, "width or precision too long");
        }
        // A format ending inside a directive, such as "abc%", has no letter to read and counts as
        // invalid.
        const StringLibArg kind = i < length ? stringLibKindOf(fmt[i]) : StringLibArg::Invalid;
        if (kind == StringLibArg::Invalid) return stringLibFail(vm, "invalid format");
        spec[s++] = fmt[i++];
        spec[s] = '\0';
        // Checked after the letter, so an unknown conversion is reported even when its argument is
        // missing too. Surplus arguments are ignored.
        if (next >= count)
            return stringLibFail(vm, "not enough paramters for the given format string");
        if (!stringLibConvert(vm, out, spec, kind, args[next++])) return false;
    }
    result = vm.makeString(out.data(), out.size());
    return result.isNull() ? stringLibFail(vm, "out of memory") : true;
}

// A fixed list rather than isspace, so the C locale has no influence and negative char values need
// no cast.
bool stringLibIsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// strip (both ends), lstrip (leading) and rstrip (trailing).
template <bool Leading, bool Trailing>
bool stringLibStrip(VM& vm, const Value* args, int /*count*/, Value& result) {
    const String* s = args[1].as<String>();
    const char* bytes = s->bytes();
    std::size_t begin = 0;
    std::size_t end = s->length();
    if (Leading) {
        while (begin < end && stringLibIsSpace(bytes[begin])) ++begin;
    }
    // Stops at begin, so a string of nothing but white space gives an empty range instead of
    // crossing over.
    if (Trailing) {
        while (end > begin && stringLibIsSpace(bytes[end - 1])) --end;
    }
    // With nothing to remove, the argument itself is returned and no string is made.
    if (begin == 0 && end == s->length()) {
        result = args[1];
        return true;
    }
    result = vm.makeString(bytes + begin, end - begin);
    return result.isNull() ? stringLibFail(vm, "out of memory") : true;
}

// split(s, seps): a piece ends at every byte found in seps; empty pieces are kept.
bool stringLibSplit(VM& vm, const Value* args, int /*count*/, Value& result) {
    const Value subject = args[1];
    const Value separators = args[2];
    const String* s = subject.as<String>();
    const String* seps = separators.as<String>();
    // One flag per byte value makes each lookup constant time. The casts to unsigned char keep
    // bytes above 127 from becoming negative indexes. With empty seps no flag is set and the whole
    // string is one piece.
    bool isSeparator[256] = {};
    for (std::uint32_t k = 0; k < seps->length(); ++k)
        isSeparator[static_cast<unsigned char>(seps->bytes()[k])] = true;
    Array* array = Array::create(vm);
    if (array == nullptr) return stringLibFail(vm, "out of memory");
    Value held(array);
    const char* bytes = s->bytes();
    const std::size_t length = s->length();
    std::size_t start = 0;
    // Runs one step past the last byte so the end of the string closes the final piece. For
    // "a,,b", k = 1 gives "a", k = 2 gives "", and k = 4 gives "b"; an empty subject gives one
    // empty piece.
    for (std::size_t k = 0; k <= length; ++k) {
        if (k < length && !isSeparator[static_cast<unsigned char>(bytes[k])]) continue;
        const Value piece = vm.makeString(bytes + start, k - start);
        if (piece.isNull() || !array->append(piece)) return stringLibFail(vm, "out of memory");
        start = k + 1;
    }
    // Set only once the last piece is in, so a failure midway never hands out a partial array.
    result = held;
    return true;
}

// The counts include args[0], so strip's 2 means one script argument; format's -2 sets a minimum.
// The type lists let the natives call as<String>() on args[1] and args[2] unchecked, while
// format's later arguments are not covered and are checked during conversion.
constexpr NativeEntry kStringLibEntries[] = {
    {"format", &stringLibFormat, -2, "any string"},
    {"strip", &stringLibStrip<true, true>, 2, "any string"},
    {"lstrip", &stringLibStrip<true, false>, 2, "any string"},
    {"rstrip", &stringLibStrip<false, true>, 2, "any string"},
    {"split", &stringLibSplit, 3, "any string string"},
};

}  // namespace

bool registerStringLibrary(VM& vm, Table* into) {
    return registerNatives(vm, into, kStringLibEntries);
}

}  // namespace sq
