// The library's 31-multiplier string hash over known texts and limits.
#include "system/mgfx/string_hash.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(StringHash31, KnownValuesLimitsAndSignedBytes) {
    struct Case {
        const char* text;
        std::uint32_t limit;
        std::uint32_t want;
    };
    const Case cases[] = {
        {"a", 0xFFFFFFFFu, 3104},                    // 97 + 97 x 31
        {"", 0xFFFFFFFFu, 0},
        {nullptr, 0xFFFFFFFFu, 0},
        {nullptr, 0, 0},
        {"abc", 33, 3046591},                        // stops after the terminator
        {"abc", 3, 3046591},
        {"abc", 2, 97282},                           // a limit shorter than the text
        {"abc", 1, 3104},
        {"abc", 0, 97},                              // the first character alone
        {"\x80", 0xFFFFFFFFu, 0xFFFFF000u},          // -128 x 32
        {"\xFF" "a", 8, static_cast<std::uint32_t>(-1 - 31 + 97 * 961)},
        {"a\x80", 8, static_cast<std::uint32_t>(3104 - 128 * 961)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mgfx::hashString31(c.text, c.limit), c.want)
            << (c.text ? c.text : "(null)") << " limit " << c.limit;
    }
    EXPECT_EQ(mgfx::hashString31("abc"), 3046591u);
    EXPECT_EQ(mgfx::hashString31(nullptr), 0u);
    // Wraps at 32 bits: a long text still matches the rule computed in 64 bits.
    const char* longText = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::uint64_t sum = static_cast<unsigned char>(longText[0]);
    std::uint64_t weight = 31;
    for (const char* p = longText; *p; ++p) {
        sum += static_cast<std::uint64_t>(static_cast<unsigned char>(*p)) * weight;
        weight *= 31;
    }
    EXPECT_EQ(mgfx::hashString31(longText), static_cast<std::uint32_t>(sum));
}

}  // namespace
