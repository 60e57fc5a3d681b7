// SPDX-License-Identifier: GPL-3.0-or-later
#include "Markup.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace murvo {
namespace {

using namespace std::string_literals;

struct Conversion {
    std::string from;
    std::string to;
};

template <typename Convert>
void ExpectConversions(Convert convert, const std::vector<Conversion>& cases) {
    for (const Conversion& c : cases) {
        // PrintToString escapes control bytes, so that CR, LF and NUL can be told apart in a
        // failure message.
        EXPECT_EQ(convert(c.from), c.to) << "from " << testing::PrintToString(c.from);
    }
}

// A code is a tilde and a digit from 1 to 9, so ~0 stays. In ~~2 the first tilde has no digit
// after it and stays plain, while the second makes the tag. The s suffix in the last case keeps
// the bytes after the NUL, which a string built from a plain literal would lose.
const std::vector<Conversion> kCodesToTags = {{"", ""},
                                              {"Hi^World", "Hi<ASCIINewline>World"},
                                              {"~1Red~0", "<TextColor1>Red~0"},
                                              {"~~2", "~<TextColor2>"},
                                              {"end~", "end~"},
                                              {"a\r\nb", "a\r<HexNewline>b"},
                                              {"~1~2~3~4~5~6~7~8~9",
                                               "<TextColor1><TextColor2><TextColor3><TextColor4><TextColor5>"
                                               "<TextColor6><TextColor7><TextColor8><TextColor9>"},
                                              {"^\n~", "<ASCIINewline><HexNewline>~"},
                                              {"<TextColor3>", "<TextColor3>"},
                                              {"\xE9t\xE9\0~a"s, "\xE9t\xE9\0~a"s}};

TEST(MarkupTest, CodesToTagsCases) {
    // CodesToTags is called with several argument lists in these tests, so its bare name cannot be
    // passed as TagsToCodes is; the lambda picks the form that returns a string.
    ExpectConversions([](const std::string& value) { return CodesToTags(value); }, kCodesToTags);
    // Into one string for all: each text replaces the one before, longer or shorter.
    std::string tagged = "left over";
    ExpectConversions(
        [&tagged](const std::string& value) {
            // The first case is the empty text, so the old content must be cleared even when there
            // is nothing to write.
            CodesToTags(value, tagged);
            return tagged;
        },
        kCodesToTags);
}

TEST(MarkupTest, TagsToCodesCases) {
    // Tags match byte for byte, case included, with a single digit from 1 to 9 right before the
    // closing bracket. An unfinished tag stays as text and does not hide the next one: in
    // <TextColor1<TextColor2> the second still becomes ~2.
    ExpectConversions(TagsToCodes, {{"", ""},
                                    {"Hi<ASCIINewline>World", "Hi^World"},
                                    {"<TextColor9>x<HexNewline>", "~9x\n"},
                                    {"<TextColor0>", "<TextColor0>"},
                                    {"<textcolor1>", "<textcolor1>"},
                                    {"<TextColor10>", "<TextColor10>"},
                                    {"<HexNewline", "<HexNewline"},
                                    {"<<ASCIINewline>>", "<^>"},
                                    {"line\r\nnext", "line\r\nnext"},
                                    {"<HexNewline><HexNewline>", "\n\n"},
                                    {"<TextColor1<TextColor2>", "<TextColor1~2"}});
}

std::vector<std::size_t> ProgressIndices(const std::string& value) {
    std::vector<std::size_t> indices;
    CodesToTags(value, [&indices](std::size_t index) { indices.push_back(index); });
    return indices;
}

// The same steps as told in runs.
std::vector<std::size_t> ProgressIndicesFromRuns(const std::string& value) {
    std::vector<std::size_t> indices;
    // A callback with two arguments is told runs, both ends included; spreading them into single
    // indices makes the result comparable with that of ProgressIndices.
    CodesToTags(value, [&indices](std::size_t first, std::size_t last) {
        EXPECT_LE(first, last);
        for (std::size_t index = first; index <= last; ++index) indices.push_back(index);
    });
    return indices;
}

TEST(MarkupTest, EachStepReportsItsLastByte) {
    struct Case {
        std::string value;
        std::vector<std::size_t> indices;
    };
    // Indices are positions in the input, not in the tagged text. In ~1Red~0 the code ~1 is one
    // step, told at its last byte, 1; R, e, d and the two bytes of ~0, which is no code, follow at
    // 2 to 6.
    const Case cases[] = {
        {"", {}},        {"~1Red~0", {1, 2, 3, 4, 5, 6}},        {"^\n~9~", {0, 1, 3, 4}},
        {"~~2", {0, 2}}, {"Hello^ab", {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.value));
        EXPECT_EQ(ProgressIndices(c.value), c.indices);
        EXPECT_EQ(ProgressIndicesFromRuns(c.value), c.indices);
    }
}

std::string RandomValue(std::mt19937& random) {
    // Mostly the bytes that make codes and tags, so that they meet often.
    static const std::string kInteresting = "\n^~0123456789\r>TextColorHexNewline";
    std::string value(random() % 64, '\0');
    for (char& c : value) {
        // Drawing again on < keeps tag text out of the value. A literal tag would come back from
        // the round trip as a code, and TagsToCodesUndoesCodesToTags would fail on it.
        do {
            c = random() % 2 == 0 ? kInteresting[random() % kInteresting.size()] : static_cast<char>(random() % 256);
        } while (c == '<');
    }
    return value;
}

TEST(MarkupTest, TagsToCodesUndoesCodesToTags) {
    std::mt19937 random(7);
    for (int round = 0; round < 20000; ++round) {
        const std::string value = RandomValue(random);
        ASSERT_EQ(TagsToCodes(CodesToTags(value)), value) << testing::PrintToString(value);
    }
}

TEST(MarkupTest, ProgressRisesStrictlyToTheLastByte) {
    std::mt19937 random(11);
    for (int round = 0; round < 2000; ++round) {
        const std::string value = RandomValue(random);
        const std::vector<std::size_t> indices = ProgressIndices(value);
        SCOPED_TRACE(testing::PrintToString(value));
        // An empty value has no steps and no last byte; size() - 1 below would wrap around.
        if (value.empty()) {
            EXPECT_TRUE(indices.empty());
            continue;
        }
        ASSERT_FALSE(indices.empty());
        EXPECT_EQ(indices.back(), value.size() - 1);
        for (std::size_t k = 1; k < indices.size(); ++k) {
            ASSERT_LT(indices[k - 1], indices[k]);
        }
    }
}

TEST(MarkupTest, LiteralTagInAValueComesBackAsItsCode) {
    // CodesToTags leaves the literal tag unchanged, so TagsToCodes cannot tell it from one made
    // out of ~3, and the round trip changes the value.
    EXPECT_EQ(TagsToCodes(CodesToTags("a<TextColor3>b")), "a~3b");
}

// A Value holds tag text exactly when it does not come back through tags as it was; random
// Values of tag pieces and codes show the two agree beyond the cases.
TEST(MarkupTest, HoldsTagTextWhenTheValueDoesNotComeBackThroughTags) {
    const std::pair<std::string, bool> cases[] = {
        {"", false},
        {"plain < text >", false},
        {"~1^\n", false},
        {"a<TextColor3>b", true},
        {"<<HexNewline>", true},
        {"<TextColor0>", false},
        {"<ASCIINewline", false},
        {"<Text~1Color2>", false},
    };
    for (const auto& [value, holds] : cases) EXPECT_EQ(HoldsTagText(value), holds) << value;

    // Pieces can join into a whole tag, such as <TextColor, 1 and >x, or fall short of one. Unlike
    // RandomValue, these values may hold <, since both answers of HoldsTagText are wanted.
    const std::string pieces[] = {"<", ">", "<TextColor", "1", "0", ">x", "<HexNewline>", "<ASCIINewline",
                                  "~", "^", "\n",         "a"};
    std::mt19937 random(7);
    for (int round = 0; round < 5000; ++round) {
        std::string value;
        for (int k = static_cast<int>(random() % 8); k > 0; --k) value += pieces[random() % std::size(pieces)];
        EXPECT_EQ(HoldsTagText(value), TagsToCodes(CodesToTags(value)) != value) << value;
    }
}

}  // namespace
}  // namespace murvo
