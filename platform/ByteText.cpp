// Windows-1252 both ways through one pair of tables, so that every byte value shows as its own
// character and every such character comes back as the same byte.
#include "ByteText.h"

#include <QStringDecoder>
#include <array>
#include <vector>

namespace platform {
namespace {

// The code page's 0x80..0x9F; the five bytes it leaves undefined stand for themselves.
constexpr std::array<char16_t, 32> kHighControlRange = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

struct CodePage {
    std::array<char16_t, 256> toText{};
    // Indexed by UTF-16 unit: the byte plus one, 0 when the code page cannot hold the unit.
    std::vector<std::uint16_t> toByte = std::vector<std::uint16_t>(0x10000, 0);

    CodePage() {
        for (int byte = 0; byte < 256; ++byte) toText[byte] = FallbackCharacter(byte);
        // Qt's decoder is the reference where it is available; a byte it does not decode to
        // one character keeps the table's value.
        QStringDecoder decoder("windows-1252");
        if (decoder.isValid()) {
            for (int byte = 0; byte < 256; ++byte) {
                const char c = static_cast<char>(byte);
                decoder.resetState();
                const QString decoded = decoder.decode(QByteArrayView(&c, 1));
                if (!decoder.hasError() && decoded.size() == 1) toText[byte] = decoded.at(0).unicode();
            }
        }
        for (int byte = 0; byte < 256; ++byte) toByte[toText[byte]] = static_cast<std::uint16_t>(byte + 1);
    }

    static char16_t FallbackCharacter(int byte) {
        if (byte >= 0x80 && byte < 0xA0) return kHighControlRange[byte - 0x80];
        return static_cast<char16_t>(byte);
    }
};

const CodePage& Windows1252() {
    static const CodePage codePage;
    return codePage;
}

// Where the first character the code page cannot hold starts, or -1.
qsizetype FirstUnencodableIndex(const QString& text) {
    const CodePage& page = Windows1252();
    for (qsizetype i = 0; i < text.size(); ++i)
        if (page.toByte[text.at(i).unicode()] == 0) return i;
    return -1;
}

}  // namespace

QString BytesToText(std::string_view bytes) {
    const CodePage& page = Windows1252();
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) *out++ = QChar(page.toText[static_cast<unsigned char>(c)]);
    return text;
}

std::optional<std::string> TextToBytes(const QString& text) {
    const CodePage& page = Windows1252();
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

}  // namespace platform
