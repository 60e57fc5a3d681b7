// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdlib>

#include "MachineTranslation.h"

namespace murvo::memory {
namespace {

// Runs with Debian's apertium and apertium-eng-spa; without them, shows that nothing is offered.
TEST(MachineTranslationTest, ApertiumTranslatesAroundTheTagsWhereItIsInstalled) {
    if (ApertiumPairs().empty()) {
        // Without any pair the lookup gives an empty name, and translating with a named pair must
        // fail instead of returning the source.
        EXPECT_EQ(ApertiumPairFor("en", "es"), "");
        std::string translated;
        EXPECT_FALSE(MachineTranslate("eng-spa", "Gold", translated).ok());
        GTEST_SKIP() << "Apertium is not installed";
    }
    // The region in "es-ES" is ignored and the two-letter codes lead to the three-letter pair
    // name.
    ASSERT_EQ(ApertiumPairFor("en", "es-ES"), "eng-spa");
    EXPECT_EQ(ApertiumPairFor("en", "tlh"), "");
    std::string translated;
    const Status done = MachineTranslate("eng-spa",
                                         "The <TextColor1>Ember Crown<TextColor9> costs 300 gold.<ASCIINewline>Salt & "
                                         "pepper &amp; more",
                                         translated);
    ASSERT_TRUE(done.ok()) << done.message;
    // 14 is the length of "<ASCIINewline>", so the comparison runs through the tag and leaves the
    // wording after it open.
    EXPECT_EQ(translated.substr(0, translated.find("<ASCIINewline>") + 14),
              "La <TextColor1>Corona de Rescoldo<TextColor9> cuesta 300 oro.<ASCIINewline>");
    // A bare & and a written-out &amp; must each come back as they were.
    EXPECT_NE(translated.find(" & "), std::string::npos) << translated;
    EXPECT_NE(translated.find("&amp;"), std::string::npos) << translated;
}

TEST(MachineTranslationTest, WithoutApertiumOnThePathNothingIsOffered) {
    const char* path = std::getenv("PATH");
    // Copied before setenv, which may invalidate the pointer from getenv.
    const std::string kept = path ? path : "";
    setenv("PATH", "/nonexistent", 1);
    EXPECT_TRUE(ApertiumPairs().empty());
    EXPECT_EQ(ApertiumPairFor("en", "es"), "");
    // Later tests in this process need the old path; the checks above are EXPECTs, so a failure
    // still reaches this line.
    setenv("PATH", kept.c_str(), 1);
}

}  // namespace
}  // namespace murvo::memory
