// Shader slot keys: written hexadecimal keys and hashed names.
#include "gfx/scene/shader_name_key.h"

#include <gtest/gtest.h>

#include <string>

#include "system/mgfx/string_hash.h"

namespace {

TEST(ShaderNameKey, AtSignWritesTheKeyInHexadecimal) {
    struct Case {
        const char* name;
        std::uint32_t length;
        std::uint32_t key;
    };
    const Case cases[] = {
        {"@1A2B", 33, 0x1A2Bu},
        {"@1a2b", 33, 0x1A2Bu},  // either case
        {"@ffffffff", 33, 0xFFFFFFFFu},
        {"@0", 33, 0u},
        {"@", 33, 0u},         // no digit
        {"@xyz", 33, 0u},      // no digit
        {"@12G4", 33, 0x12u},  // digits up to the first that is not one
        {"@7f.shader", 33, 0x7Fu},
        {"@123456789", 33, 0x23456789u},  // the last 32 bits
        {"@1A2B", 3, 0x1Au},              // only the first three characters are read
        {"@1A2B", 1, 0u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mgfx::shaderNameKey(c.name, c.length), c.key) << c.name << " " << c.length;
    }
}

TEST(ShaderNameKey, OtherNamesHash) {
    // "a": 97 + 97 x 31.
    EXPECT_EQ(mgfx::shaderNameKey("a", 33), 3104u);
    EXPECT_EQ(mgfx::shaderNameKey("", 33), 0u);
    EXPECT_EQ(mgfx::shaderNameKey(nullptr, 33), 0u);
    // An at sign later in the name is an ordinary character.
    EXPECT_EQ(mgfx::shaderNameKey("x@1", 33), mgfx::hashString31("x@1", 33));
    EXPECT_NE(mgfx::shaderNameKey("x@1", 33), 1u);

    // Only the first 33 characters of a longer name count.
    const std::string name = "ShaderNameOfFortyCharactersLongABCDEFGHI";
    ASSERT_EQ(name.size(), 40u);
    const std::string first33 = name.substr(0, 33);
    EXPECT_EQ(mgfx::shaderNameKey(name.c_str(), 33), mgfx::hashString31(first33.c_str()));
    EXPECT_NE(mgfx::shaderNameKey(name.c_str(), 33), mgfx::hashString31(name.c_str()));
    EXPECT_EQ(mgfx::shaderNameKey(name.c_str(), 40), mgfx::hashString31(name.c_str()));
}

}  // namespace
