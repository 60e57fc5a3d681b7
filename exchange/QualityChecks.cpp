// SPDX-License-Identifier: GPL-3.0-or-later
#include "QualityChecks.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "CodePage.h"

namespace murvo::exchange {

namespace {

// QualityCheckName takes a row by the check's value, so each row must stand at the index of its
// own enumerator. The second column is the name ParseQualityChecks matches and lists.
constexpr std::array<QualityCheckInfo, kQualityCheckCount> kChecks = {{
    {QualityCheck::kLeadingSpace, "leading-space", "spaces at the start that differ from the source's"},
    {QualityCheck::kTrailingSpace, "trailing-space", "spaces at the end that differ from the source's"},
    {QualityCheck::kDoubleSpace, "double-space", "a double space the source does not have"},
    {QualityCheck::kEndPunctuation, "end-punctuation", "end punctuation that differs (. ! ? : ; and the ellipsis)"},
    {QualityCheck::kNumbers, "numbers", "numbers that differ"},
    {QualityCheck::kUrls, "urls", "web addresses that differ"},
    {QualityCheck::kEmails, "emails", "e-mail addresses that differ"},
    {QualityCheck::kBrackets, "brackets", "brackets that differ from the source's or do not close"},
    {QualityCheck::kQuotes, "quotes", "double quotes that differ from the source's or do not close"},
    {QualityCheck::kRepeatedWord, "repeated-word", "a word repeated (\"the the\")"},
    {QualityCheck::kUnchanged, "unchanged", "a translation equal to its source"},
}};

// `at` must lie within the text, as text[at] is read unchecked. A "~" at the very end, or one
// before "0", is no code.
bool IsColourCode(std::string_view text, std::size_t at) {
    return text[at] == '~' && at + 1 < text.size() && text[at + 1] >= '1' && text[at + 1] <= '9';
}

bool IsDigit(char byte) { return byte >= '0' && byte <= '9'; }

// The code point a code page's character for one byte stands for.
char32_t CodePointOf(const CodePage& codePage, unsigned char byte) {
    const std::string utf8 = codePage.ToUtf8(std::string(1, static_cast<char>(byte)));
    std::int32_t at = 0;
    UChar32 point = 0;
    U8_NEXT(utf8.data(), at, static_cast<std::int32_t>(utf8.size()), point);
    // Bytes that do not decode give 0, which the constructor's tables then hold as neither space,
    // letter, end punctuation nor quote mark.
    return point < 0 ? 0 : static_cast<char32_t>(point);
}

// Marks of several scripts fold into one kind, so that a source ending in "?" and a translation
// ending in U+061F agree. 0 means no end punctuation.
char EndPunctuationOf(char32_t point) {
    switch (point) {
    case U'.':
    case U'\u3002':
    case U'\uFF0E':
    case U'\u0964': return '.';
    case U'!':
    case U'\uFF01': return '!';
    case U'?':
    case U'\u061F':
    case U'\uFF1F':
    case U'\u037E': return '?';
    case U':':
    case U'\uFF1A': return ':';
    case U';':
    case U'\u061B':
    case U'\uFF1B': return ';';
    // The ellipsis is a kind of its own: a text ending in U+2026 differs from one ending in three
    // full stops, whose last character gives '.'.
    case U'\u2026': return 'e';
    default: return 0;
    }
}

std::string EndPunctuationName(char kind) {
    switch (kind) {
    case 0: return "none";
    case 'e': return "\"\u2026\"";
    default: return std::string("\"") + kind + "\"";
    }
}

// The texts of `text` that `take` finds, each found at a start `starts` accepts, in order.
template <typename Starts, typename Take>
std::vector<std::string_view> Collect(std::string_view text, Starts starts, Take take) {
    std::vector<std::string_view> found;
    for (std::size_t at = 0; at < text.size();) {
        if (!starts(text, at)) {
            ++at;
            continue;
        }
        // `take` must return a view into `text` itself, since the next position is worked out from
        // the piece's pointer.
        const std::string_view piece = take(text, at);
        if (piece.empty()) {
            ++at;
            continue;
        }
        found.push_back(piece);
        // The search goes on after the piece, so nothing inside a piece is found a second time.
        at = static_cast<std::size_t>(piece.data() + piece.size() - text.data());
    }
    // Sorted, so that two lists compare equal when a translation only moves the pieces about; a
    // piece that occurs twice still has to occur twice in both.
    std::sort(found.begin(), found.end());
    return found;
}

// Runs of digits, with a decimal point or group separator between digits, outside colour codes.
std::vector<std::string_view> Numbers(std::string_view text) {
    std::vector<std::string_view> numbers;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (IsColourCode(text, at)) {
            // Together with the loop's own step this passes both bytes of the code: "~15" yields
            // the number "5", not "15".
            ++at;
            continue;
        }
        if (!IsDigit(text[at])) continue;
        std::size_t end = at;
        // A separator belongs to the number only when a digit follows it: "1,000.5" is one piece,
        // while "12." gives "12". The pieces are compared as text, so "1,000" and "1.000" differ.
        while (end < text.size() && (IsDigit(text[end]) || ((text[end] == '.' || text[end] == ',') &&
                                                            end + 1 < text.size() && IsDigit(text[end + 1]))))
            ++end;
        numbers.push_back(text.substr(at, end - at));
        // One short of the end, because the loop's step adds the one that is missing.
        at = end - 1;
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

bool EndsAddress(char byte) {
    // Unsigned, so that bytes from 0x80 up do not compare as negative and end an address. Control
    // characters and the space do end it, as do "^" and "~", which open codes.
    const auto u = static_cast<unsigned char>(byte);
    return u <= ' ' || byte == '"' || byte == '<' || byte == '>' || byte == '^' || byte == '~';
}

std::string_view TrimAddressEnd(std::string_view address) {
    // Such marks at the end are taken as the sentence's, not the address's. The loop drops several
    // in a row, so a closing ")." goes whole, while a final "/" stays.
    while (!address.empty() && std::string_view(".,;:!?)]'").find(address.back()) != std::string_view::npos)
        address.remove_suffix(1);
    return address;
}

std::vector<std::string_view> Urls(std::string_view text) {
    const auto starts = [](std::string_view t, std::size_t at) {
        const std::string_view rest = t.substr(at);
        const bool wordStart = at == 0 || EndsAddress(t[at - 1]) || t[at - 1] == '(';
        return wordStart && (rest.starts_with("http://") || rest.starts_with("https://") ||
                             rest.starts_with("ftp://") || rest.starts_with("www."));
    };
    const auto take = [](std::string_view t, std::size_t at) {
        std::size_t end = at;
        while (end < t.size() && !EndsAddress(t[end])) ++end;
        return TrimAddressEnd(t.substr(at, end - at));
    };
    return Collect(text, starts, take);
}

bool InMailName(char byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || IsDigit(byte) ||
           std::string_view("._%+-").find(byte) != std::string_view::npos;
}

std::vector<std::string_view> Emails(std::string_view text) {
    std::vector<std::string_view> found;
    // Each "@" is the anchor: the name is read backwards from it and the domain forwards, without
    // the "%" and "+" that only a name may hold.
    for (std::size_t at = text.find('@'); at != std::string_view::npos; at = text.find('@', at + 1)) {
        std::size_t begin = at;
        while (begin > 0 && InMailName(text[begin - 1])) --begin;
        std::size_t end = at + 1;
        while (end < text.size() && (InMailName(text[end]) && text[end] != '%' && text[end] != '+')) ++end;
        const std::string_view domain = TrimAddressEnd(text.substr(at + 1, end - at - 1));
        // The dot is looked for after trimming, so a domain whose only dot ends the sentence does
        // not count.
        if (begin == at || domain.find('.') == std::string_view::npos) continue;
        // `domain` is still a view into `text` after trimming, so its end gives the length counted
        // from `begin`.
        found.push_back(
            text.substr(begin, static_cast<std::size_t>(domain.data() + domain.size() - (text.data() + begin))));
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::string Listed(const std::vector<std::string_view>& items,
                   const std::function<std::string(std::string_view)>& show) {
    // "none" keeps the message readable when only one of the two texts has such pieces.
    if (items.empty()) return "none";
    std::string list;
    for (const std::string_view item : items) list += (list.empty() ? "" : " ") + show(item);
    return list;
}

struct Marks {
    std::array<int, 6> counts{};  // ( ) [ ] { }
    // False once a bracket closes before it opens, or stays open at the end.
    bool closes = true;
};

Marks BracketsOf(std::string_view text) {
    // The order carries meaning: index / 2 is the kind of bracket, and an even index opens. ")" is
    // at 1, so it lowers the depth of kind 0.
    constexpr std::string_view kBrackets = "()[]{}";
    Marks marks;
    std::array<int, 3> depth{};
    for (const char byte : text) {
        const std::size_t which = kBrackets.find(byte);
        if (which == std::string_view::npos) continue;
        ++marks.counts[which];
        depth[which / 2] += which % 2 == 0 ? 1 : -1;
        // Tested at every bracket, because ")(" ends at depth 0 all the same. The kinds are
        // followed apart, so "([)]" counts as closing.
        if (depth[which / 2] < 0) marks.closes = false;
    }
    for (const int open : depth)
        if (open != 0) marks.closes = false;
    return marks;
}

}  // namespace

const std::array<QualityCheckInfo, kQualityCheckCount>& QualityChecks() { return kChecks; }

const char* QualityCheckName(QualityCheck check) { return kChecks[static_cast<std::size_t>(check)].name; }

bool ParseQualityChecks(std::string_view list, QualityCheckSet& checks, std::string& problem) {
    // The earlier contents are lost even on failure, when the set holds the names read before the
    // unknown one.
    checks.reset();
    if (list == "all") {
        checks.set();
        return true;
    }
    // "all" and "none" count only as the whole list; inside a longer one they are unknown names.
    if (list == "none") return true;
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        // Without a comma the count is npos and substr takes all that is left. Names must match
        // exactly, so a space after a comma makes the name unknown, while a comma at the very end
        // is accepted.
        const std::string_view name = list.substr(0, comma);
        const auto known = std::find_if(kChecks.begin(), kChecks.end(),
                                        [&](const QualityCheckInfo& each) { return name == each.name; });
        if (known == kChecks.end()) {
            problem = "unknown check \"" + std::string(name) + "\"; the checks are";
            for (const QualityCheckInfo& each : kChecks) problem += std::string(" ") + each.name;
            return false;
        }
        checks.set(static_cast<std::size_t>(known->check));
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
    return true;
}

QualityChecker::QualityChecker(const CodePage& codePage, QualityCheckSet checks, std::vector<std::string> mayStay)
    : codePage_(codePage), checks_(checks), mayStay_(std::move(mayStay)) {
    // MayStay looks entries up by binary search, which needs them sorted.
    std::sort(mayStay_.begin(), mayStay_.end());
    // Everything the checks ask about a character is worked out here once for each byte, so that
    // they index a table instead of converting through the code page.
    for (int byte = 0; byte < 256; ++byte) {
        const char32_t point = CodePointOf(codePage, static_cast<unsigned char>(byte));
        unsigned char kind = kOther;
        // This test has to come first: a line feed is white space to Unicode as well, and would
        // otherwise be judged as a space.
        if (byte == '^' || byte == '\n') kind = kOther;  // line breaks are codes, not spaces
        else if (u_isUWhiteSpace(static_cast<UChar32>(point)) || point == U'\u00A0') kind = kSpace;
        else if (u_isalpha(static_cast<UChar32>(point))) kind = kLetter;
        else if (IsDigit(static_cast<char>(byte))) kind = kDigit;
        classes_[static_cast<std::size_t>(byte)] = kind;
        endPunctuation_[static_cast<std::size_t>(byte)] = EndPunctuationOf(point);
        // The straight quote is among the marks, so Check can count it together with the
        // typographic ones.
        quoteMarks_[static_cast<std::size_t>(byte)] =
            std::u32string_view(U"\"\u201C\u201D\u201E\u00AB\u00BB").find(point) != std::u32string_view::npos;
    }
}

// The texts are in the code page's bytes; messages are in UTF-8.
std::string QualityChecker::Show(std::string_view bytes) const { return "\"" + codePage_.ToUtf8(bytes) + "\""; }

void QualityChecker::CheckSpaces(std::string_view source, std::string_view translation,
                                 std::vector<QualityFinding>& findings) const {
    const auto isSpace = [&](char byte) { return classes_[static_cast<unsigned char>(byte)] == kSpace; };
    const auto leading = [&](std::string_view text) {
        return text.substr(
            0, static_cast<std::size_t>(std::find_if_not(text.begin(), text.end(), isSpace) - text.begin()));
    };
    const auto trailing = [&](std::string_view text) {
        const auto kept = std::find_if_not(text.rbegin(), text.rend(), isSpace);
        // For a text of spaces alone `kept` is rend(), the start becomes 0 and the whole text is
        // returned.
        return text.substr(text.size() - static_cast<std::size_t>(kept - text.rbegin()));
    };
    // With one side empty there is nothing to compare, and the spaces of the other would all count
    // as a difference.
    if (source.empty() || translation.empty()) return;
    const auto spaces = [](std::string_view run) { return std::to_string(run.size()); };
    // The bytes of the runs are compared, not just their lengths, so a space against a no-break
    // space is reported although the message gives 1 for both.
    if (checks_.test(static_cast<std::size_t>(QualityCheck::kLeadingSpace)) && leading(source) != leading(translation))
        findings.push_back({QualityCheck::kLeadingSpace, "spaces at the start differ: " + spaces(leading(source)) +
                                                             " in the source, " + spaces(leading(translation)) +
                                                             " in the translation"});
    if (checks_.test(static_cast<std::size_t>(QualityCheck::kTrailingSpace)) &&
        trailing(source) != trailing(translation))
        findings.push_back({QualityCheck::kTrailingSpace, "spaces at the end differ: " + spaces(trailing(source)) +
                                                              " in the source, " + spaces(trailing(translation)) +
                                                              " in the translation"});
    if (checks_.test(static_cast<std::size_t>(QualityCheck::kDoubleSpace))) {
        // A run is counted at its second space only, however long it is: "a   b" counts at index
        // 2, and not at 3, where the space two back already belongs to the run.
        const auto doubles = [&](std::string_view text) {
            std::size_t count = 0;
            for (std::size_t at = 1; at < text.size(); ++at)
                if (isSpace(text[at]) && isSpace(text[at - 1]) && (at < 2 || !isSpace(text[at - 2]))) ++count;
            return count;
        };
        // Spaces that open or close a text are the other checks' to judge.
        const auto inner = [&](std::string_view text) {
            // The trailing run is measured after the leading one is gone, so a text of spaces
            // alone is not shortened twice.
            text.remove_prefix(leading(text).size());
            text.remove_suffix(trailing(text).size());
            return text;
        };
        // Only more double spaces than in the source are reported; a translation may have fewer.
        if (doubles(inner(translation)) > doubles(inner(source)))
            findings.push_back({QualityCheck::kDoubleSpace, "double space in the translation"});
    }
}

void QualityChecker::CheckEndPunctuation(std::string_view source, std::string_view translation,
                                         std::vector<QualityFinding>& findings) const {
    // The last character that is neither a space nor a code.
    const auto last = [&](std::string_view text) -> char {
        // Walks back from the end over spaces, line breaks and colour codes. In "Wait.~1 ^" it
        // passes "^", the space and then "~1" as a pair, and stops at the full stop.
        std::size_t end = text.size();
        while (end > 0) {
            const char byte = text[end - 1];
            if (classes_[static_cast<unsigned char>(byte)] == kSpace || byte == '^' || byte == '\n') --end;
            else if (end >= 2 && IsColourCode(text, end - 2)) end -= 2;
            else break;
        }
        // 0 stands both for a text of nothing but spaces and codes and for one ending in another
        // character, such as a letter or a closing bracket.
        return end == 0 ? 0 : endPunctuation_[static_cast<unsigned char>(text[end - 1])];
    };
    if (source.empty() || translation.empty()) return;
    const char from = last(source);
    const char to = last(translation);
    if (from != to)
        findings.push_back({QualityCheck::kEndPunctuation, "end punctuation differs: " + EndPunctuationName(from) +
                                                               " in the source, " + EndPunctuationName(to) +
                                                               " in the translation"});
}

void QualityChecker::CheckRepeatedWord(std::string_view translation, std::vector<QualityFinding>& findings) const {
    const auto classOf = [&](char byte) { return classes_[static_cast<unsigned char>(byte)]; };
    const auto sameWord = [](std::string_view a, std::string_view b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            // Setting bit 0x20 folds the case of ASCII letters, so "The the" is a repetition.
            // Bytes from 128 up must be equal, since their case pairs depend on the code page.
            const bool ascii = static_cast<unsigned char>(x) < 128 && static_cast<unsigned char>(y) < 128;
            return x == y || (ascii && (x | 0x20) == (y | 0x20));
        });
    };
    std::size_t previousBegin = 0;
    // npos says that no word has been read yet.
    std::size_t previousEnd = std::string_view::npos;
    for (std::size_t at = 0; at < translation.size();) {
        if (classOf(translation[at]) != kLetter) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < translation.size() && classOf(translation[end]) == kLetter) ++end;
        // Only spaces may stand between the two words: "no, no" passes, and so does a word
        // repeated across a "^" or a colour code, whose bytes are not of class kSpace.
        const bool spacedOnly = previousEnd != std::string_view::npos && at > previousEnd &&
                                std::all_of(translation.begin() + static_cast<std::ptrdiff_t>(previousEnd),
                                            translation.begin() + static_cast<std::ptrdiff_t>(at),
                                            [&](char byte) { return classOf(byte) == kSpace; });
        if (spacedOnly && sameWord(translation.substr(at, end - at),
                                   translation.substr(previousBegin, previousEnd - previousBegin))) {
            // The text shown runs from the start of the first word to the end of the second, with
            // the spaces as they were written.
            findings.push_back({QualityCheck::kRepeatedWord,
                                "word repeated: " + Show(translation.substr(previousBegin, end - previousBegin))});
            // One finding for a translation is enough; later repetitions are not looked for.
            return;
        }
        previousBegin = at;
        previousEnd = end;
        at = end;
    }
}

bool QualityChecker::MayStay(std::string_view text) const {
    // The whole text is tried first, so an entry may hold several words or punctuation. The match
    // is byte for byte and case counts, so entries must be in the code page's bytes.
    if (std::binary_search(mayStay_.begin(), mayStay_.end(), text)) return true;
    if (mayStay_.empty()) return false;
    // A text whose every word may stay, "Hollowmere Keep" with both listed.
    bool anyWord = false;
    for (std::size_t at = 0; at < text.size();) {
        if (classes_[static_cast<unsigned char>(text[at])] != kLetter) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && classes_[static_cast<unsigned char>(text[end])] == kLetter) ++end;
        // One unlisted word refuses the text. What stands between the words is ignored: with
        // "Keep" listed, "Keep 2" may stay.
        if (!std::binary_search(mayStay_.begin(), mayStay_.end(), text.substr(at, end - at))) return false;
        anyWord = true;
        at = end;
    }
    // A text without a word has nothing the list could vouch for.
    return anyWord;
}

void QualityChecker::CheckUnchanged(std::string_view source, std::string_view translation,
                                    std::vector<QualityFinding>& findings) const {
    if (source != translation) return;
    // A text without letters, such as "100" or "...", has nothing to translate and may equal its
    // source.
    const bool hasLetter = std::any_of(
        source.begin(), source.end(), [&](char byte) { return classes_[static_cast<unsigned char>(byte)] == kLetter; });
    if (hasLetter && !MayStay(source))
        findings.push_back({QualityCheck::kUnchanged, "translation equal to its source"});
}

void QualityChecker::Check(std::string_view source, std::string_view translation,
                           std::vector<QualityFinding>& findings) const {
    // An empty translation is not judged by any check. Findings are added to those already in the
    // vector, which is not cleared here.
    if (translation.empty()) return;
    const auto on = [&](QualityCheck check) { return checks_.test(static_cast<std::size_t>(check)); };
    const auto show = [&](std::string_view bytes) { return Show(bytes); };
    // Called without a test, since it covers three checks and looks up the switch of each itself.
    CheckSpaces(source, translation, findings);
    if (on(QualityCheck::kEndPunctuation)) CheckEndPunctuation(source, translation, findings);
    // `collect` returns sorted pieces, so "2 of 3" and "3 of 2" agree, while a missing or an
    // additional number is reported with both lists.
    const auto compare = [&](QualityCheck check, const char* what, auto&& collect) {
        if (!on(check)) return;
        const std::vector<std::string_view> from = collect(source);
        const std::vector<std::string_view> to = collect(translation);
        if (from != to)
            findings.push_back({check, std::string(what) + " differ: " + Listed(from, show) + " in the source, " +
                                           Listed(to, show) + " in the translation"});
    };
    compare(QualityCheck::kNumbers, "numbers", Numbers);
    compare(QualityCheck::kUrls, "web addresses", Urls);
    compare(QualityCheck::kEmails, "e-mail addresses", Emails);
    if (on(QualityCheck::kBrackets)) {
        const Marks from = BracketsOf(source);
        const Marks to = BracketsOf(translation);
        // Differing counts are reported alone. Whether brackets close matters only when the counts
        // agree and the source's own close, so a source such as "a) Sword" excuses a translation
        // that keeps its lone bracket.
        if (from.counts != to.counts)
            findings.push_back({QualityCheck::kBrackets, "brackets differ from the source's"});
        else if (from.closes && !to.closes)
            findings.push_back({QualityCheck::kBrackets, "brackets do not close in the translation"});
    }
    if (on(QualityCheck::kQuotes)) {
        // Typographic quotes count alike whatever their order in the language: „…“ “…” «…».
        const auto quotes = [&](std::string_view text) {
            std::size_t straight = 0;
            std::size_t all = 0;
            for (const char byte : text) {
                // A straight quote is counted here and again in `all`, which therefore holds every
                // double quote of either sort.
                straight += byte == '"';
                all += quoteMarks_[static_cast<unsigned char>(byte)];
            }
            return std::pair(straight, all);
        };
        const auto [fromStraight, fromAll] = quotes(source);
        const auto [toStraight, toAll] = quotes(translation);
        // The totals are compared, so a typographic pair may replace a straight one, two marks
        // each. With equal totals, an odd number of straight quotes is reported only where the
        // source's number is even, as when a translation opens with a straight quote and closes
        // with a typographic one.
        if (fromAll != toAll) findings.push_back({QualityCheck::kQuotes, "double quotes differ from the source's"});
        else if (toStraight % 2 != 0 && fromStraight % 2 == 0)
            findings.push_back({QualityCheck::kQuotes, "double quotes do not close in the translation"});
    }
    // Looks at the translation alone, so a word the source repeats as well is still reported.
    if (on(QualityCheck::kRepeatedWord)) CheckRepeatedWord(translation, findings);
    if (on(QualityCheck::kUnchanged)) CheckUnchanged(source, translation, findings);
}

}  // namespace murvo::exchange
