// SPDX-License-Identifier: GPL-3.0-or-later
#include "PoFile.h"

#include <error.h>
#include <gettext-po.h>
#include <pthread.h>
#include <unicode/ucnv.h>
#include <unilbrk.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <unordered_map>

#include "AsciiCase.h"
#include "FileMessages.h"
#include "Parts.h"
#include "ReadFile.h"
#include "SpoolFile.h"

namespace murvo::exchange {

namespace {

constexpr std::size_t kListedErrors = 10;

// The length of the UTF-8 character that `text` starts with (not ASCII), or 0 when it is none:
// a stray continuation byte, a cut or overlong sequence, a surrogate, beyond U+10FFFF.
std::size_t ValidUtf8Length(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((byte(i) & 0xC0) != 0x80) return 0;
    if (lead == 0xE0 && byte(1) < 0xA0) return 0;
    if (lead == 0xED && byte(1) >= 0xA0) return 0;
    if (lead == 0xF0 && byte(1) < 0x90) return 0;
    if (lead == 0xF4 && byte(1) >= 0x90) return 0;
    return length;
}

// ---------------------------------------------------------------------------------------------
// Writing

// gettext's tools wrap a string so that a line, quotes included, ends by column 79; each line
// after the first starts at column 1 with its opening quote.
constexpr int kPageWidth = 79;
constexpr int kWrapWidth = kPageWidth - 1 - 1;

// Appends one string statement ("msgid", "msgstr", ...) as gettext writes it: split after each
// line feed, each part escaped, a part too long for the line broken where Unicode's line
// breaking allows, and the whole on lines of its own after an empty first string when it takes
// more than one line.
class PoStringWriter {
public:
    explicit PoStringWriter(std::string& out) : out_(out) {}

    void Write(std::string_view keyword, std::string_view value) {
        if (WriteOnOneLine(keyword, value)) return;
        bool firstLine = true;
        std::size_t at = 0;
        do {
            const std::size_t lineFeed = value.find('\n', at);
            const std::size_t end = lineFeed == std::string_view::npos ? value.size() : lineFeed + 1;
            const bool moreFollows = end < value.size();
            Escape(value.substr(at, end - at));
            while (true) {
                const int startColumn = firstLine ? static_cast<int>(keyword.size()) + 1 : 0;
                const bool broken = FindBreaks(startColumn);
                if (firstLine && !escaped_.empty() && (moreFollows || broken)) {
                    out_.Append(keyword);
                    out_.Append(" \"\"\n");
                    firstLine = false;
                    continue;
                }
                break;
            }
            if (firstLine) {
                out_.Append(keyword);
                out_.Append(" ");
                firstLine = false;
            }
            AppendBroken();
            at = end;
        } while (at < value.size());
    }

private:
    // The common case quickly: a value without a line feed whose escaped bytes fit on the
    // keyword's line, which is then never broken.
    bool WriteOnOneLine(std::string_view keyword, std::string_view value) {
        if (keyword.size() + 1 + value.size() > static_cast<std::size_t>(kWrapWidth)) return false;
        std::size_t escapes = 0;
        for (const char c : value) escapes += EscapeLetter(c) != 0 ? 1 : 0;
        if (keyword.size() + 1 + value.size() + escapes > static_cast<std::size_t>(kWrapWidth) ||
            value.find('\n') != std::string_view::npos)
            return false;
        out_.Append(keyword);
        out_.Append(" \"");
        std::size_t from = 0;
        for (std::size_t i = 0; escapes > 0 && i < value.size(); ++i) {
            const char letter = EscapeLetter(value[i]);
            if (letter == 0) continue;
            const char escape[2] = {'\\', letter};
            out_.Append(value.substr(from, i - from));
            out_.Append(std::string_view(escape, 2));
            from = i + 1;
        }
        out_.Append(value.substr(from));
        out_.Append("\"\n");
        return true;
    }

    // The part with its escapes, and where a line may not be broken: inside an escape, inside a
    // character, and before a final "\n".
    void Escape(std::string_view part) {
        escaped_.clear();
        prohibited_.clear();
        for (const char c : part) {
            const char letter = EscapeLetter(c);
            if (letter != 0) {
                escaped_ += '\\';
                escaped_ += letter;
                prohibited_ += static_cast<char>(UC_BREAK_UNDEFINED);
                prohibited_ += static_cast<char>(UC_BREAK_PROHIBITED);
                continue;
            }
            escaped_ += c;
            const bool continuation = (static_cast<unsigned char>(c) & 0xC0) == 0x80;
            prohibited_ += static_cast<char>(continuation ? UC_BREAK_PROHIBITED : UC_BREAK_UNDEFINED);
        }
        if (part.ends_with('\n')) prohibited_[prohibited_.size() - 2] = static_cast<char>(UC_BREAK_PROHIBITED);
    }

    static char EscapeLetter(char c) {
        switch (c) {
        case '\a': return 'a';
        case '\b': return 'b';
        case '\f': return 'f';
        case '\n': return 'n';
        case '\r': return 'r';
        case '\t': return 't';
        case '\v': return 'v';
        case '\\': return '\\';
        case '"': return '"';
        default: return 0;
        }
    }

    // Whether the part needs breaking, starting at `startColumn`; `breaks_` then tells where. A
    // part whose bytes fit fits, since no character is wider than its bytes.
    bool FindBreaks(int startColumn) {
        breaksFound_ = false;
        if (static_cast<std::size_t>(startColumn) + escaped_.size() <= static_cast<std::size_t>(kWrapWidth))
            return false;
        breaks_.resize(escaped_.size());
        ulc_width_linebreaks(escaped_.data(), escaped_.size(), kWrapWidth, startColumn, 0, prohibited_.data(), "UTF-8",
                             breaks_.data());
        breaksFound_ = std::find(breaks_.begin(), breaks_.end(), static_cast<char>(UC_BREAK_POSSIBLE)) != breaks_.end();
        return breaksFound_;
    }

    void AppendBroken() {
        out_.Append("\"");
        std::size_t from = 0;
        if (breaksFound_) {
            for (std::size_t i = 0; i < escaped_.size(); ++i) {
                if (breaks_[i] != static_cast<char>(UC_BREAK_POSSIBLE)) continue;
                out_.Append(std::string_view(escaped_).substr(from, i - from));
                out_.Append("\"\n\"");
                from = i;
            }
        }
        out_.Append(std::string_view(escaped_).substr(from));
        out_.Append("\"\n");
    }

    struct Appender {
        std::string& text;
        void Append(std::string_view bytes) { text.append(bytes); }
    };
    Appender out_;
    std::string escaped_;
    std::string prohibited_;
    std::string breaks_;
    bool breaksFound_ = false;
};

// A header value with its control characters and any byte that is not UTF-8 spelled out as C
// escapes, so that it stays on its own line of the header and the file stays UTF-8.
std::string HeaderValue(std::string_view value) {
    std::string shown;
    for (std::size_t at = 0; at < value.size(); ++at) {
        const auto byte = static_cast<unsigned char>(value[at]);
        const std::size_t valid = byte < 0x80 ? 1 : ValidUtf8Length(value.substr(at));
        if (byte >= 0x20 && byte != 0x7F && valid > 0) {
            shown.append(value.substr(at, valid));
            at += valid - 1;
            continue;
        }
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\x%02X", byte);
        shown += byte == '\n' ? "\\n" : byte == '\r' ? "\\r" : byte == '\t' ? "\\t" : escape;
    }
    return shown;
}

std::string Header(const CatalogHeader& catalog) {
    std::string header = "Project-Id-Version: " + HeaderValue(catalog.sourceName) + "\n";
    header += "PO-Revision-Date: \nLast-Translator: \nLanguage-Team: \n";
    header += "Language: " + HeaderValue(catalog.language) + "\n";
    header += "MIME-Version: 1.0\nContent-Type: text/plain; charset=UTF-8\nContent-Transfer-Encoding: 8bit\n";
    return header;
}

// A text without NUL, which a PO string cannot hold.
std::string_view WithoutNul(const std::string& text, std::string& kept, bool& cut) {
    if (text.find('\0') == std::string::npos) return text;
    kept = text;
    std::erase(kept, '\0');
    cut = true;
    return kept;
}

// Appends a note as gettext writes a translator comment: "# " before each of its lines.
void WriteTranslatorComment(std::string_view note, std::string& text) {
    if (note.empty()) return;
    std::size_t at = 0;
    while (at <= note.size()) {
        const std::size_t end = std::min(note.find('\n', at), note.size());
        text += end == at ? "#\n" : "# ";
        if (end != at) {
            text += note.substr(at, end - at);
            text += '\n';
        }
        at = end + 1;
    }
}

// What each tag does in the game, for the translator of a text that holds it.
constexpr std::pair<std::string_view, std::string_view> kTagMeanings[] = {
    {"<ASCIINewline>", "starts a new line (the game's ^)"},
    {"<HexNewline>", "starts a new line (a line feed)"},
    {"<TextColor1>", "colours the text after it red, until the next colour tag"},
    {"<TextColor2>", "colours the text after it green, until the next colour tag"},
    {"<TextColor3>", "colours the text after it blue, until the next colour tag"},
    {"<TextColor4>", "colours the text after it dark yellow, until the next colour tag"},
    {"<TextColor5>", "colours the text after it purple, until the next colour tag"},
    {"<TextColor6>", "colours the text after it teal, until the next colour tag"},
    {"<TextColor7>", "colours the text after it orange, until the next colour tag"},
    {"<TextColor8>", "colours the text after it pink, until the next colour tag"},
    {"<TextColor9>", "colours the text after it brown, until the next colour tag"},
};

// Appends, as comments for the translator ("#." lines, which gettext's tools keep and Poedit
// and Weblate show), what each tag the source holds means, once each.
void WriteTagComments(std::string_view source, std::string& text) {
    if (source.find('<') == std::string_view::npos) return;
    bool any = false;
    for (const auto& [tag, meaning] : kTagMeanings) {
        if (source.find(tag) == std::string_view::npos) continue;
        if (!any) text += "#. Keep each tag in the translation:\n";
        any = true;
        text += "#. ";
        text += tag;
        text += ' ';
        text += meaning;
        text += '\n';
    }
}

// Appends the messages of `units`, each after a blank line; the first is the file's unit
// `first`.
void WriteMessages(std::span<const ExchangeUnit> units, std::size_t first, bool asTemplate, std::string& text,
                   std::vector<std::string>& warnings) {
    PoStringWriter strings(text);
    std::string context;
    std::string kept[3];
    for (std::size_t at = 0; at < units.size(); ++at) {
        const ExchangeUnit& unit = units[at];
        const std::size_t index = first + at;
        context = OccurrenceMarker(unit.id, unit.occurrence);
        bool cut = false;
        // A translation that stays as its source is one all the same when a project gave its
        // entry a state beyond untranslated (approved, a draft, needs review).
        const bool stated = unit.review && *unit.review != ReviewState::kUntranslated;
        const bool untranslated = asTemplate || (unit.target == unit.source && !stated) || unit.target.empty();
        text += '\n';
        WriteTranslatorComment(unit.note, text);
        WriteTagComments(unit.source, text);
        if (unit.fuzzy && !untranslated) text += "#, fuzzy\n";
        strings.Write("msgctxt", WithoutNul(context, kept[0], cut));
        strings.Write("msgid", WithoutNul(unit.source, kept[1], cut));
        strings.Write("msgstr", untranslated ? std::string_view() : WithoutNul(unit.target, kept[2], cut));
        if (cut) warnings.push_back(UnitName(unit, index) + ": a NUL byte, which PO cannot hold, is left out.");
    }
}

// ---------------------------------------------------------------------------------------------
// Reading

// What one message of a PO file holds, as either reader found it.
struct PoMessage {
    std::optional<std::string> context;
    std::string msgid;
    std::string msgstr;
    bool plural = false;
    bool fuzzy = false;
    // The translator comments, their lines joined by line feeds.
    std::string note;
    std::size_t line = 0;
};

// Converts the texts of a PO file in another charset to UTF-8.
class CharsetConverter {
public:
    Status Open(const std::string& charset, const std::string& name) {
        if (charset.empty() || IsUtf8Name(charset) || EqualsIgnoringCase(charset, "CHARSET") ||
            EqualsIgnoringCase(charset, "ASCII"))
            return Status::Ok();
        UErrorCode error = U_ZERO_ERROR;
        converter_ = ucnv_open(charset.c_str(), &error);
        if (U_FAILURE(error)) {
            converter_ = nullptr;
            return CannotRead(name, "its header names the charset " + charset + ", which is not known");
        }
        return Status::Ok();
    }
    ~CharsetConverter() {
        if (converter_ != nullptr) ucnv_close(converter_);
    }
    std::string ToUtf8(std::string text) const {
        if (converter_ == nullptr) return text;
        std::string out(text.size() * 3 + 4, '\0');
        UErrorCode error = U_ZERO_ERROR;
        const int32_t length =
            ucnv_convert("UTF-8", ucnv_getName(converter_, &error), out.data(), static_cast<int32_t>(out.size()),
                         text.data(), static_cast<int32_t>(text.size()), &error);
        out.resize(U_SUCCESS(error) ? static_cast<std::size_t>(length) : 0);
        return out;
    }
    static bool IsUtf8Name(const std::string& charset) { return EqualsIgnoringCase(charset, "UTF-8"); }

private:
    static bool EqualsIgnoringCase(const std::string& a, const char* b) {
        return a.size() == std::char_traits<char>::length(b) && EndsWithIgnoringCase(a, b);
    }
    UConverter* converter_ = nullptr;
};

// The value of header field `field` ("Language"), or empty.
std::string HeaderField(const std::string& header, const std::string& field) {
    // The colon belongs to the match, so Language does not find Language-Team.
    const std::string start = field + ":";
    std::size_t at = 0;
    while (at < header.size()) {
        std::size_t end = header.find('\n', at);
        if (end == std::string::npos) end = header.size();
        const std::string_view line(header.data() + at, end - at);
        if (line.starts_with(start)) {
            std::string_view value = line.substr(start.size());
            while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
            while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
            return std::string(value);
        }
        at = end + 1;
    }
    return {};
}

std::string CharsetOf(const std::string& header) {
    const std::string contentType = HeaderField(header, "Content-Type");
    const std::size_t at = contentType.find("charset=");
    if (at == std::string::npos) return {};
    // Skips the 8 characters of "charset=", so "text/plain; charset=ISO-8859-2" gives
    // "ISO-8859-2".
    std::string charset = contentType.substr(at + 8);
    const std::size_t end = charset.find_first_of("; ");
    return end == std::string::npos ? charset : charset.substr(0, end);
}

bool IsHeader(const PoMessage& message) { return !message.context && message.msgid.empty(); }

// Turns the messages, in file order, into units for `units`; the header sets the language and
// the charset of those after it.
class CatalogBuilder {
public:
    CatalogBuilder(const std::string& inName, UnitSink& units, std::vector<std::string>& warnings)
        : inName_(inName), units_(units), warnings_(warnings) {}

    Status Add(PoMessage&& message) {
        if (IsHeader(message)) {
            units_.SetLanguage(HeaderField(message.msgstr, "Language"));
            return charset_.Open(CharsetOf(message.msgstr), inName_);
        }
        if (!message.context) {
            warnings_.push_back(inName_ + ": the message \"" + charset_.ToUtf8(message.msgid) +
                                "\" has no msgctxt, which holds the ID, and is left out.");
            return Status::Ok();
        }
        ExchangeUnit unit;
        SplitMarker(charset_.ToUtf8(std::move(*message.context)), unit.id, unit.occurrence);
        unit.source = charset_.ToUtf8(std::move(message.msgid));
        unit.line = message.line;
        if (message.plural)
            return CannotRead(
                inName_, UnitName(unit, count_) + " has plural forms (msgid_plural), which a game table cannot hold");
        unit.target = charset_.ToUtf8(std::move(message.msgstr));
        unit.fuzzy = message.fuzzy;
        unit.note = charset_.ToUtf8(std::move(message.note));
        ++count_;
        return units_.Take(std::move(unit));
    }

private:
    const std::string& inName_;
    UnitSink& units_;
    std::vector<std::string>& warnings_;
    CharsetConverter charset_;
    std::size_t count_ = 0;
};

// PO text a block of whole lines at a time, from a text held whole or from a stream, so that a
// file is never held whole; `copy`, when given, receives every byte read from the stream, for
// the library to read them again.
class PoBlocks {
public:
    explicit PoBlocks(std::string_view whole) : whole_(whole) {}
    PoBlocks(std::istream& in, std::ostream* copy) : in_(&in), copy_(copy) {}

    // The next block, empty at the end or after a failed read.
    std::string_view Next() {
        if (in_ == nullptr) {
            if (given_) return {};
            given_ = true;
            return whole_;
        }
        buffer_.erase(0, handedOut_);
        while (!ended_ && buffer_.size() < kBlock) ReadSome(kBlock);
        std::size_t end = buffer_.rfind('\n');
        while (end == std::string::npos && !ended_) {
            ReadSome(std::max(kBlock, buffer_.size()));
            end = buffer_.rfind('\n');
        }
        handedOut_ = ended_ || end == std::string::npos ? buffer_.size() : end + 1;
        return std::string_view(buffer_).substr(0, handedOut_);
    }
    bool Failed() const { return failed_; }

    // Reads the rest of the stream, for `copy` to hold the whole of it.
    void Drain() {
        while (in_ != nullptr && !ended_) ReadSome(kBlock);
    }

private:
    static constexpr std::size_t kBlock = std::size_t{1} << 20;

    void ReadSome(std::size_t wanted) {
        const std::size_t held = buffer_.size();
        buffer_.resize(held + wanted);
        in_->read(buffer_.data() + held, static_cast<std::streamsize>(wanted));
        const auto got = static_cast<std::size_t>(in_->gcount());
        buffer_.resize(held + got);
        if (copy_ != nullptr) copy_->write(buffer_.data() + held, static_cast<std::streamsize>(got));
        failed_ = failed_ || in_->bad();
        ended_ = got < wanted || failed_;
    }

    std::string_view whole_;
    bool given_ = false;
    std::istream* in_ = nullptr;
    std::ostream* copy_ = nullptr;
    std::string buffer_;
    std::size_t handedOut_ = 0;
    bool ended_ = false;
    bool failed_ = false;
};

// Reads PO text as gettext's lexer and grammar do, for the files nearly every tool writes: UTF-8
// with a header saying so, strings with the usual escapes, comments, flags, obsolete messages,
// each message once. It gives up (false) on anything else, for libgettextpo to read or refuse
// with its own message: another charset, numeric escapes, a string left open, a message twice.
class QuickPoReader {
public:
    QuickPoReader(PoBlocks& blocks, CatalogBuilder& builder) : blocks_(blocks), builder_(builder) {}

    // False when the library must read the file; otherwise `status` tells whether the catalog
    // took every message. The messages go to the catalog as they are read; what the catalog
    // refuses is told once the whole file proved readable.
    bool Read(Status& status) {
        status = Status::Ok();
        std::vector<std::size_t> hashes;
        bool headerless = false;
        Token token = Next();
        for (bool first = true; token.kind != Kind::kEnd; first = false) {
            Entry entry;
            if (!ReadEntry(token, entry) || notUtf8_) return false;
            if (first && !IsHeader(entry.message)) headerless = true;
            if (first && IsHeader(entry.message) && !CharsetConverter::IsUtf8Name(CharsetOf(entry.message.msgstr)))
                return false;
            if (!first && IsHeader(entry.message) && !entry.obsolete) return false;
            hashes.push_back(HashOf(entry.message));
            if (!entry.obsolete && status.ok()) status = builder_.Add(std::move(entry.message));
        }
        // Text outside ASCII with no header to name its charset is the library's to judge.
        if (notUtf8_ || (headerless && nonAscii_)) return false;
        return EachOnce(hashes);
    }

private:
    enum class Kind { kEnd, kKeyword, kString, kFuzzyFlag, kOther };
    enum class Keyword { kMsgctxt, kMsgid, kMsgidPlural, kMsgstr, kMsgstrIndexed };
    struct Token {
        Kind kind = Kind::kEnd;
        Keyword keyword = Keyword::kMsgid;
        bool obsolete = false;
        // Inside a "#|" comment, which names the previous source.
        bool previous = false;
        std::size_t line = 0;
    };
    struct Entry {
        PoMessage message;
        bool obsolete = false;
    };

    static bool HasNonAscii(std::string_view text) {
        return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    }

    // Goes on to the next block of lines; false at the end, or at a block that is not UTF-8.
    bool NextBlock() {
        text_ = blocks_.Next();
        at_ = 0;
        if (text_.empty()) return false;
        if (!IsValidUtf8(text_)) {
            notUtf8_ = true;
            text_ = {};
            return false;
        }
        nonAscii_ = nonAscii_ || HasNonAscii(text_);
        return true;
    }

    static bool IsValidUtf8(std::string_view text) {
        for (std::size_t at = 0; at < text.size();) {
            if (static_cast<unsigned char>(text[at]) < 0x80) {
                ++at;
                continue;
            }
            const std::size_t length = ValidUtf8Length(text.substr(at));
            if (length == 0) return false;
            at += length;
        }
        return true;
    }

    // entry := fuzzy-flags* [msgctxt string+] msgid string+ (msgstr string+ | msgid_plural
    // string+ (msgstr[N] string+)+), the tokens of an entry all obsolete or none.
    bool ReadEntry(Token& token, Entry& entry) {
        // The translator comments lexed on the way to this entry's first token are its own.
        entry.message.note = std::move(comments_);
        comments_.clear();
        while (token.kind == Kind::kFuzzyFlag) {
            entry.message.fuzzy = true;
            token = Next();
        }
        if (token.kind != Kind::kKeyword || token.previous) return false;
        entry.obsolete = token.obsolete;
        entry.message.line = token.line;
        if (token.keyword == Keyword::kMsgctxt) {
            entry.message.context.emplace();
            if (!ReadStrings(token, entry.obsolete, *entry.message.context)) return false;
        }
        if (!Is(token, Keyword::kMsgid, entry.obsolete) || !ReadStrings(token, entry.obsolete, entry.message.msgid))
            return false;
        if (Is(token, Keyword::kMsgidPlural, entry.obsolete)) {
            entry.message.plural = true;
            std::string ignored;
            if (!ReadStrings(token, entry.obsolete, ignored)) return false;
            if (!Is(token, Keyword::kMsgstrIndexed, entry.obsolete)) return false;
            while (Is(token, Keyword::kMsgstrIndexed, entry.obsolete))
                if (!ReadStrings(token, entry.obsolete, ignored)) return false;
            return true;
        }
        return Is(token, Keyword::kMsgstr, entry.obsolete) && ReadStrings(token, entry.obsolete, entry.message.msgstr);
    }

    static bool Is(const Token& token, Keyword keyword, bool obsolete) {
        return token.kind == Kind::kKeyword && token.keyword == keyword && token.obsolete == obsolete &&
               !token.previous;
    }

    // The strings after the keyword `token`, joined; `token` becomes the one after them.
    bool ReadStrings(Token& token, bool obsolete, std::string& joined) {
        token = Next();
        if (token.kind != Kind::kString) return false;
        while (token.kind == Kind::kString) {
            if (token.obsolete != obsolete || token.previous) return false;
            joined += string_;
            token = Next();
        }
        return token.kind != Kind::kOther;
    }

    // The next token; comments other than flags and "#|" lines are skipped. A "#|" line's
    // tokens are read, for a malformed one to send the file to the library, and left out.
    Token Next() {
        while (true) {
            Token token = Lex();
            if (token.kind == Kind::kOther || !token.previous) return token;
        }
    }

    // No token runs past a line's end, so that each is lexed within one block.
    Token Lex() {
        while (at_ < text_.size() || NextBlock()) {
            const char c = text_[at_];
            if (c == '\n') {
                ++line_;
                ++at_;
                obsoleteLine_ = false;
                previousLine_ = false;
                continue;
            }
            if (c == ' ' || c == '\t') {
                ++at_;
                continue;
            }
            Token token;
            token.obsolete = obsoleteLine_;
            token.previous = previousLine_;
            token.line = line_;
            if (c == '#') return Comment(token);
            if (c == '"') {
                token.kind = String() ? Kind::kString : Kind::kOther;
                return token;
            }
            token.kind = KeywordAt(token.keyword) ? Kind::kKeyword : Kind::kOther;
            return token;
        }
        Token end;
        end.line = line_;
        return end;
    }

    Token Comment(Token token) {
        const std::size_t lineEnd = std::min(text_.find('\n', at_), text_.size());
        const std::string_view comment = text_.substr(at_, lineEnd - at_);
        if (obsoleteLine_ || previousLine_) {
            token.kind = Kind::kOther;
            return token;
        }
        if (comment.starts_with("#~|") || comment.starts_with("#|")) {
            at_ += comment.starts_with("#~|") ? 3 : 2;
            obsoleteLine_ = comment.starts_with("#~");
            previousLine_ = true;
            return Lex();
        }
        if (comment.starts_with("#~")) {
            at_ += 2;
            obsoleteLine_ = true;
            return Lex();
        }
        at_ = lineEnd;
        if (comment.size() == 1 || std::string_view(",.:|~").find(comment[1]) == std::string_view::npos)
            KeepTranslatorComment(comment);
        if (comment.starts_with("#,") && HasFuzzyFlag(comment.substr(2))) {
            token.kind = Kind::kFuzzyFlag;
            return token;
        }
        return Lex();
    }

    // A translator comment line ("# text", or "#" for an empty line), as libgettextpo keeps it:
    // without the "#" and one space after it.
    void KeepTranslatorComment(std::string_view comment) {
        if (!comments_.empty()) comments_ += '\n';
        comment.remove_prefix(1);
        if (comment.starts_with(' ')) comment.remove_prefix(1);
        comments_ += comment;
    }

    static bool HasFuzzyFlag(std::string_view flags) {
        std::size_t at = 0;
        while (at < flags.size()) {
            const std::size_t start = flags.find_first_not_of(", \t", at);
            if (start == std::string_view::npos) break;
            const std::size_t end = std::min(flags.find_first_of(", \t", start), flags.size());
            if (flags.substr(start, end - start) == "fuzzy") return true;
            at = end;
        }
        return false;
    }

    bool KeywordAt(Keyword& keyword) {
        const std::size_t end = std::min(text_.find_first_of(" \t\n\"", at_), text_.size());
        const std::string_view word = text_.substr(at_, end - at_);
        at_ = end;
        if (word == "msgctxt") keyword = Keyword::kMsgctxt;
        else if (word == "msgid") keyword = Keyword::kMsgid;
        else if (word == "msgid_plural") keyword = Keyword::kMsgidPlural;
        else if (word == "msgstr") keyword = Keyword::kMsgstr;
        else if (word.starts_with("msgstr[") && word.size() > 8 && word.back() == ']' &&
                 std::all_of(word.begin() + 7, word.end() - 1, [](char c) { return c >= '0' && c <= '9'; }))
            keyword = Keyword::kMsgstrIndexed;
        else return false;
        return true;
    }

    // A quoted string on one line with the escapes \n \t \r \a \b \f \v \\ \"; its value goes
    // to `string_`.
    bool String() {
        string_.clear();
        ++at_;
        while (true) {
            std::size_t stop = at_;
            while (stop < text_.size() && !IsStringStop(text_[stop])) ++stop;
            if (stop == text_.size() || (text_[stop] != '"' && text_[stop] != '\\')) return false;
            string_.append(text_.substr(at_, stop - at_));
            at_ = stop + 1;
            if (text_[stop] == '"') return AtTokenEnd();
            if (at_ >= text_.size()) return false;
            const char escaped = UnescapedOf(text_[at_++]);
            if (escaped == 0) return false;
            string_ += escaped;
        }
    }

    // Ends the plain run of a string: its closing quote, an escape, or a control character other
    // than a tab, which the library is left to judge.
    static bool IsStringStop(char c) {
        const auto byte = static_cast<unsigned char>(c);
        return c == '"' || c == '\\' || (byte < 0x20 && c != '\t') || byte == 0x7F;
    }

    // Whether what follows a string may: a blank, a line end, a comment, the end.
    bool AtTokenEnd() const { return at_ == text_.size() || std::strchr(" \t\n#", text_[at_]) != nullptr; }

    static char UnescapedOf(char letter) {
        switch (letter) {
        case 'n': return '\n';
        case 't': return '\t';
        case 'r': return '\r';
        case 'a': return '\a';
        case 'b': return '\b';
        case 'f': return '\f';
        case 'v': return '\v';
        case '\\': return '\\';
        case '"': return '"';
        default: return 0;
        }
    }

    static std::size_t HashOf(const PoMessage& message) {
        const std::size_t context =
            message.context ? std::hash<std::string_view>{}(*message.context) * 0x9E3779B97F4A7C15ull : 1;
        return context ^ std::hash<std::string_view>{}(message.msgid);
    }

    // Whether each pair of msgctxt and msgid comes once, which gettext requires; a likeness of
    // two hashes sends the file to the library, which tells whether they are the same.
    static bool EachOnce(std::vector<std::size_t>& hashes) {
        std::sort(hashes.begin(), hashes.end());
        return std::adjacent_find(hashes.begin(), hashes.end()) == hashes.end();
    }

    PoBlocks& blocks_;
    std::string_view text_;
    CatalogBuilder& builder_;
    bool notUtf8_ = false;
    bool nonAscii_ = false;
    std::size_t at_ = 0;
    std::size_t line_ = 1;
    // The translator comments read since the last entry began.
    std::string comments_;
    bool obsoleteLine_ = false;
    bool previousLine_ = false;
    std::string string_;
};

// What libgettextpo reported during one call, and where to go on a fatal error, after which it
// must not be returned to.
struct PoProblems {
    std::string shownName;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    // The library gave up for want of memory.
    bool outOfMemory = false;
    std::jmp_buf fatal;
};

// The library's handlers take no argument of the caller's, so they find their record here. It is
// set only while Guarded runs a call, so two guarded calls must not overlap.
PoProblems* g_problems = nullptr;

// The library gives up (out of memory, for one) through glibc's error(), which would end the
// whole process; error() calls this first, and it goes back to Guarded instead. error() has
// turned thread cancellation off by then, which is undone here (it locks standard error only
// after this call).
void OnLibraryExit() {
    const bool outOfMemory = errno == ENOMEM;
    pthread_setcancelstate(PTHREAD_CANCEL_ENABLE, nullptr);
    g_problems->outOfMemory = outOfMemory;
    std::longjmp(g_problems->fatal, 1);
}

// A line of -1 means the library knows none. Every severity but a warning is stored as an error,
// and a single error makes WritePo and ReadPoFile fail.
void Record(int severity, const char* filename, std::size_t line, const char* text) {
    std::string where = g_problems->shownName;
    if (filename != nullptr && line != static_cast<std::size_t>(-1)) where += ": line " + std::to_string(line);
    std::string message = where + ": " + (text != nullptr ? text : "error");
    while (!message.empty() && message.back() == '\n') message.pop_back();
    (severity == PO_SEVERITY_WARNING ? g_problems->warnings : g_problems->errors).push_back(std::move(message));
}

void OnProblem(int severity, po_message_t, const char* filename, std::size_t line, std::size_t, int, const char* text) {
    Record(severity, filename, line, text);
    // libgettextpo requires that the handler not return from a fatal error. The jump runs no
    // destructors, so the message strings are built in Record, which has returned by now.
    if (severity == PO_SEVERITY_FATAL_ERROR) std::longjmp(g_problems->fatal, 1);
}

void OnProblemPair(int severity, po_message_t, const char* filename1, std::size_t line1, std::size_t, int,
                   const char* text1, po_message_t, const char*, std::size_t, std::size_t, int, const char*) {
    OnProblem(severity, nullptr, filename1, line1, 0, 0, text1);
}

const po_xerror_handler kHandler{OnProblem, OnProblemPair};

// Runs one libgettextpo call with `problems` collecting its reports; false when it gave up.
// Nothing with a destructor may live in this frame between setjmp and the call's end.
template <typename Call>
bool Guarded(PoProblems& problems, Call call) {
    g_problems = &problems;
    void (*const printProgramName)() = error_print_progname;
    error_print_progname = OnLibraryExit;
    if (setjmp(problems.fatal) != 0) {
        error_print_progname = printProgramName;
        g_problems = nullptr;
        return false;
    }
    call();
    error_print_progname = printProgramName;
    g_problems = nullptr;
    return true;
}

Status Failure(const std::string& name, const PoProblems& problems) {
    std::string message = "Cannot read " + name + ":";
    for (std::size_t i = 0; i < problems.errors.size() && i < kListedErrors; ++i) message += "\n" + problems.errors[i];
    if (problems.errors.empty()) message += " libgettextpo gave up.";
    return Status::Fail(message);
}

struct FileFree {
    void operator()(po_file* file) const { po_file_free(file); }
};
using PoFileHandle = std::unique_ptr<po_file, FileFree>;

Status ReadLibraryMessages(po_file_t file, CatalogBuilder& builder) {
    for (const char* const* domain = po_file_domains(file); *domain != nullptr; ++domain) {
        po_message_iterator_t iterator = po_message_iterator(file, *domain);
        Status added = Status::Ok();
        while (po_message_t message = po_next_message(iterator)) {
            if (po_message_is_obsolete(message)) continue;
            PoMessage read;
            if (const char* context = po_message_msgctxt(message)) read.context = context;
            read.msgid = po_message_msgid(message);
            read.plural = po_message_msgid_plural(message) != nullptr;
            read.msgstr = read.plural ? "" : po_message_msgstr(message);
            read.fuzzy = po_message_is_fuzzy(message) != 0;
            read.note = po_message_comments(message);
            if (!read.note.empty() && read.note.back() == '\n') read.note.pop_back();
            if (added = builder.Add(std::move(read)); !added.ok()) break;
        }
        po_message_iterator_free(iterator);
        if (!added.ok()) return added;
    }
    return Status::Ok();
}

// Our reader's pass over `blocks`: false when the library must read the file, with nothing
// given to `units` kept; otherwise `status` tells how the read ended.
bool ReadQuickly(PoBlocks& blocks, const std::string& inName, UnitSink& units, std::vector<std::string>& warnings,
                 Status& status) {
    std::vector<std::string> found;
    CatalogBuilder builder(inName, units, found);
    const bool read = QuickPoReader(blocks, builder).Read(status);
    if (blocks.Failed()) {
        status = ReadFailed(inName);
        return true;
    }
    if (!read) return false;
    warnings.insert(warnings.end(), found.begin(), found.end());
    return true;
}

// Reads a PO stream with our reader, else with the library: from `file`, a regular file that
// holds the stream's bytes, or from a copy of them made while reading when there is none to
// read again.
Status ReadPoStream(std::istream& in, const std::filesystem::path* file, const std::string& inName, UnitSink& units,
                    std::vector<std::string>& warnings) {
    std::optional<SpoolFile> copy;
    if (file == nullptr) {
        copy.emplace();
        if (Status created = copy->Create(); !created.ok()) return created;
    }
    PoBlocks blocks(in, copy ? &copy->Out() : nullptr);
    Status status;
    if (ReadQuickly(blocks, inName, units, warnings, status)) return status;
    if (Status restarted = units.Restart(); !restarted.ok()) return restarted;
    if (file != nullptr) return ReadPoFileWithLibrary(*file, inName, units, warnings);
    blocks.Drain();
    if (blocks.Failed()) return ReadFailed(inName);
    if (Status written = copy->FinishWriting(); !written.ok()) return written;
    return ReadPoFileWithLibrary(copy->Path(), inName, units, warnings);
}

}  // namespace

Status RefuseWhatPoCannotHold(std::span<const ExchangeUnit> units, std::size_t first, bool asTemplate,
                              const std::string& outName) {
    for (std::size_t at = 0; at < units.size(); ++at) {
        const ExchangeUnit& unit = units[at];
        const char* which = unit.id.find('\x04') != std::string::npos                      ? "ID"
                            : unit.source.find('\x04') != std::string::npos                ? "source text"
                            : !asTemplate && unit.target.find('\x04') != std::string::npos ? "translation"
                                                                                           : nullptr;
        if (which != nullptr)
            return CannotWrite(outName, UnitName(unit, first + at) + ": its " + which +
                                            " holds the byte 0x04, which a PO file cannot hold; export it as "
                                            "XLIFF, CSV or TSV");
    }
    return Status::Ok();
}

Status RefuseWhatPoCannotHold(const Catalog& catalog, bool asTemplate, const std::string& outName) {
    return RefuseWhatPoCannotHold(catalog.units, 0, asTemplate, outName);
}

Status WritePo(std::ostream& out, const CatalogHeader& header, UnitSource& units, bool asTemplate,
               const std::string& outName, std::vector<std::string>& warnings) {
    std::string text = "msgid \"\"\n";
    PoStringWriter(text).Write("msgstr", Header(header));
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Each batch's messages are made in rounds, a slice of each round on each thread, and
    // written in their order; a round's text is all that is held.
    constexpr std::size_t kUnitsPerSlice = std::size_t{1} << 14;
    // A batch is a round on every thread there is.
    const std::size_t batchSize = PartsFor(std::numeric_limits<std::size_t>::max()) * kUnitsPerSlice;
    std::vector<std::string> texts;
    std::vector<std::vector<std::string>> found;
    std::size_t first = 0;
    for (std::span<const ExchangeUnit> batch = units.Next(batchSize); !batch.empty() && out;
         batch = units.Next(batchSize)) {
        if (Status refused = RefuseWhatPoCannotHold(batch, first, asTemplate, outName); !refused.ok()) return refused;
        const std::size_t count = batch.size();
        const std::size_t parts = PartsFor(count);
        texts.resize(parts);
        found.resize(parts);
        for (std::size_t round = 0; round < count && out; round += parts * kUnitsPerSlice) {
            InParts(parts, [&](std::size_t part) {
                const std::size_t begin = std::min(count, round + part * kUnitsPerSlice);
                const std::size_t end = std::min(count, begin + kUnitsPerSlice);
                texts[part].clear();
                WriteMessages(batch.subspan(begin, end - begin), first + begin, asTemplate, texts[part], found[part]);
            });
            for (std::size_t part = 0; part < parts; ++part) {
                out.write(texts[part].data(), static_cast<std::streamsize>(texts[part].size()));
                warnings.insert(warnings.end(), found[part].begin(), found[part].end());
                found[part].clear();
            }
        }
        first += count;
    }
    out.flush();
    if (!out) return CannotWrite(outName, SystemReason(errno, "write error"));
    return Status::Ok();
}

Status WritePo(std::ostream& out, const Catalog& catalog, bool asTemplate, const std::string& outName,
               std::vector<std::string>& warnings) {
    if (Status refused = RefuseWhatPoCannotHold(catalog, asTemplate, outName); !refused.ok()) return refused;
    HeldUnits units(catalog);
    return WritePo(out, catalog, units, asTemplate, outName, warnings);
}

bool ReadPoTextQuickly(std::string_view text, const std::string& inName, Catalog& catalog,
                       std::vector<std::string>& warnings, Status& status) {
    Catalog parsed;
    CatalogFiller filler(parsed);
    PoBlocks blocks(text);
    if (!ReadQuickly(blocks, inName, filler, warnings, status)) return false;
    if (status.ok()) catalog = std::move(parsed);
    return true;
}

Status ReadPoFileWithLibrary(const std::filesystem::path& file, const std::string& inName, UnitSink& units,
                             std::vector<std::string>& warnings) {
    PoProblems problems;
    problems.shownName = inName;
    const std::string path = file.string();
    po_file_t read = nullptr;
    errno = 0;
    const bool finished = Guarded(problems, [&] { read = po_file_read(path.c_str(), &kHandler); });
    if (!finished && problems.outOfMemory) throw std::bad_alloc();
    if (finished && read == nullptr) return CannotRead(inName, SystemReason(errno, "cannot open it"));
    PoFileHandle owned(read);
    if (!finished || !problems.errors.empty()) return Failure(inName, problems);
    warnings.insert(warnings.end(), problems.warnings.begin(), problems.warnings.end());
    CatalogBuilder builder(inName, units, warnings);
    return ReadLibraryMessages(read, builder);
}

Status ReadPoFileWithLibrary(const std::filesystem::path& file, const std::string& inName, Catalog& catalog,
                             std::vector<std::string>& warnings) {
    return ReadIntoCatalog(catalog,
                           [&](UnitSink& units) { return ReadPoFileWithLibrary(file, inName, units, warnings); });
}

Status ReadPoFile(const std::filesystem::path& file, const std::string& inName, UnitSink& units,
                  std::vector<std::string>& warnings) {
    // A FIFO or a device gives its bytes once: the library reads a copy of them.
    std::ifstream in;
    if (Status opened = OpenForReading(file, in); !opened.ok()) return opened;
    std::error_code error;
    const bool again = std::filesystem::is_regular_file(file, error);
    return ReadPoStream(in, again ? &file : nullptr, inName, units, warnings);
}

Status ReadPo(std::istream& in, const std::string& inName, UnitSink& units, std::vector<std::string>& warnings) {
    return ReadPoStream(in, nullptr, inName, units, warnings);
}

}  // namespace murvo::exchange
