// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QSet>
#include <QStringDecoder>

#include "ByteText.h"
#include "CodePage.h"

// Runs under the code page in use at the start, windows-1252. Two bytes shown as the same
// character could not be told apart when the text is turned back into bytes, so the 256 characters
// must all differ.
TEST(ByteTextTest, EveryByteShowsAsItsOwnCharacterAndComesBack) {
    std::string all;
    for (int byte = 0; byte < 256; ++byte) all.push_back(static_cast<char>(byte));
    const QString shown = widgets::BytesToText(all);
    ASSERT_EQ(shown.size(), 256);
    EXPECT_EQ(QSet<QChar>(shown.begin(), shown.end()).size(), 256) << "two bytes show as one character";
    EXPECT_EQ(widgets::TextToBytes(shown), all);

    // The code page as Qt knows it; the bytes it leaves undefined stand for themselves.
    QStringDecoder decoder("windows-1252");
    ASSERT_TRUE(decoder.isValid());
    EXPECT_EQ(shown, decoder.decode(QByteArray(all.data(), 256)));
    // These five bytes have no character in the code page and must come through with their own
    // number as the code.
    for (const int undefined : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) EXPECT_EQ(shown.at(undefined).unicode(), undefined);
    EXPECT_EQ(shown.at(0x80), QChar(0x20AC));
    EXPECT_EQ(shown.at(0xE9), QChar(0xE9));
}

TEST(ByteTextTest, ACharacterTheCodePageCannotHoldIsRefusedAndNamed) {
    struct Case {
        QString text;
        QString first;
    };
    // The third case is a character made of two UTF-16 units; it has to be named whole, not by its
    // first half.
    const Case cases[] = {
        {QStringLiteral("caf\u00E9 \u20AC5"), {}},
        {QStringLiteral("ab\u0101c\u0107"), QStringLiteral("\u0101")},
        {QString::fromUtf8("x\xF0\x9F\x98\x80y"), QString::fromUtf8("\xF0\x9F\x98\x80")},
        {QStringLiteral("\u3042"), QStringLiteral("\u3042")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(widgets::FirstUnencodableCharacter(c.text), c.first);
        // TextToBytes gives a result exactly when no character is refused, so the two functions
        // must agree on each text.
        EXPECT_EQ(widgets::TextToBytes(c.text).has_value(), c.first.isEmpty());
    }
    EXPECT_EQ(widgets::TextToBytes(QStringLiteral("\u20AC")), std::string("\x80"));
}

TEST(ByteTextTest, UnderEveryCodePageEveryByteShowsAsItsOwnCharacterAndComesBack) {
    std::string all;
    for (int byte = 0; byte < 256; ++byte) all.push_back(static_cast<char>(byte));
    // Taken before any other code page is chosen, as the measure for the last check.
    const QString windows1252 = widgets::BytesToText(all);
    for (const std::string& name : murvo::exchange::CodePage::Names()) {
        SCOPED_TRACE(name);
        murvo::exchange::CodePage codePage;
        ASSERT_TRUE(murvo::exchange::CodePage::Open(name, codePage).ok());
        // The choice is shared by the whole process and changes what BytesToText and TextToBytes
        // do from here on.
        widgets::UseCodePage(codePage);
        EXPECT_EQ(widgets::CurrentCodePage().Name(), name);
        const QString shown = widgets::BytesToText(all);
        ASSERT_EQ(shown.size(), 256);
        EXPECT_EQ(QSet<QChar>(shown.begin(), shown.end()).size(), 256) << "two bytes show as one character";
        EXPECT_EQ(widgets::TextToBytes(shown), all);
        // The same characters as the exchange files carry.
        EXPECT_EQ(shown.toStdString(), codePage.ToUtf8(all));
    }
    // Put back, so that tests run later in the same process find windows-1252 again.
    widgets::UseCodePage(murvo::exchange::CodePage());
    EXPECT_EQ(widgets::BytesToText(all), windows1252) << "back to windows-1252 as it was";
}
