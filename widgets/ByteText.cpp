// SPDX-License-Identifier: GPL-3.0-or-later
// Each code page both ways through one pair of tables, so that every byte value shows as its own
// character and every such character comes back as the same byte.
#include "ByteText.h"

#include <array>
#include <map>
#include <memory>
#include <vector>

#include "CodePage.h"

namespace widgets {
namespace {

struct ShownCodePage {
    murvo::exchange::CodePage codePage;
    std::array<char16_t, 256> toText{};
    // Indexed by UTF-16 unit: the byte plus one, 0 when the code page cannot hold the unit.
    std::vector<std::uint16_t> toByte = std::vector<std::uint16_t>(0x10000, 0);

    // The code page gives each byte a character of its own, one it leaves undefined the code
    // point of the byte's value; the characters of an 8-bit code page are all one UTF-16 unit.
    explicit ShownCodePage(const murvo::exchange::CodePage& page) : codePage(page) {
        for (int byte = 0; byte < 256; ++byte) {
            const std::string utf8 = codePage.ToUtf8(std::string(1, static_cast<char>(byte)));
            const QString character = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
            toText[byte] = character.size() == 1 ? character.at(0).unicode() : static_cast<char16_t>(byte);
        }
        for (int byte = 0; byte < 256; ++byte) toByte[toText[byte]] = static_cast<std::uint16_t>(byte + 1);
    }
};

// The tables of each code page used so far, by name; they live as long as the program, so that
// a switch back costs nothing.
std::map<std::string, std::unique_ptr<ShownCodePage>>& Built() {
    static std::map<std::string, std::unique_ptr<ShownCodePage>> built;
    return built;
}

const ShownCodePage& TablesOf(const murvo::exchange::CodePage& codePage) {
    std::unique_ptr<ShownCodePage>& tables = Built()[codePage.Name()];
    if (!tables) tables = std::make_unique<ShownCodePage>(codePage);
    return *tables;
}

// Texts are shown by the GUI thread alone.
const ShownCodePage*& Current() {
    static const ShownCodePage* current = &TablesOf(murvo::exchange::CodePage());
    return current;
}

// Where the first character the code page cannot hold starts, or -1.
qsizetype FirstUnencodableIndex(const QString& text) {
    const ShownCodePage& page = *Current();
    for (qsizetype i = 0; i < text.size(); ++i)
        if (page.toByte[text.at(i).unicode()] == 0) return i;
    return -1;
}

}  // namespace

const murvo::exchange::CodePage& CurrentCodePage() { return Current()->codePage; }

void UseCodePage(const murvo::exchange::CodePage& codePage) { Current() = &TablesOf(codePage); }

QString BytesToText(std::string_view bytes) {
    const ShownCodePage& page = *Current();
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) *out++ = QChar(page.toText[static_cast<unsigned char>(c)]);
    return text;
}

std::optional<std::string> TextToBytes(const QString& text) {
    const ShownCodePage& page = *Current();
    std::string bytes(static_cast<std::size_t>(text.size()), '\0');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const std::uint16_t byte = page.toByte[text.at(i).unicode()];
        if (byte == 0) return std::nullopt;
        bytes[static_cast<std::size_t>(i)] = static_cast<char>(byte - 1);
    }
    return bytes;
}

QString FirstUnencodableCharacter(const QString& text) {
    const qsizetype at = FirstUnencodableIndex(text);
    if (at < 0) return {};
    // A character beyond the 16-bit range is a surrogate pair: give both halves.
    const bool pair = text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate();
    return text.mid(at, pair ? 2 : 1);
}

}  // namespace widgets
