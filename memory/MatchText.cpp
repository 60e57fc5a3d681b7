// SPDX-License-Identifier: GPL-3.0-or-later
#include "MatchText.h"

#include <algorithm>
#include <map>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "Suggestions.h"

namespace murvo::memory {

namespace {

// Keys are this many bytes of a word at most (a character cut at the end is kept whole).
constexpr std::size_t kKeyBytes = 5;
// Cannot meet a word's key, since "#" is not a word byte and so stands in no word token.
constexpr char kNumberKey[] = "#";
// A single byte for a number of any length, so that "5" and "1,000" weigh the same when texts are
// compared.
constexpr char kNumberMark = '\x01';
// Texts of more tokens than this are marked as one difference: the comparison costs their product.
constexpr std::size_t kMostDiffCells = 1u << 20;

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// A byte of a word: an ASCII letter or any byte of a character beyond ASCII.
bool IsWordByte(char c) { return IsAsciiLetter(c) || static_cast<unsigned char>(c) >= 0x80; }
// Such bytes (binary 10xxxxxx) continue a UTF-8 character; a cut just before one would split it.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The length of the tag at `at` ("<TextColor1>"), or 0 when none starts there.
std::size_t TagAt(std::string_view text, std::size_t at) {
    // The shortest tag is three bytes, a letter between the brackets. After that first letter only
    // letters and digits may follow, so "</b>" and "<a b>" are not tags. "<TextColor1>" gives 12.
    if (text[at] != '<' || at + 2 >= text.size() || !IsAsciiLetter(text[at + 1])) return 0;
    for (std::size_t i = at + 2; i < text.size(); ++i) {
        if (text[i] == '>') return i + 1 - at;
        if (!IsAsciiLetter(text[i]) && !IsDigit(text[i])) return 0;
    }
    return 0;
}

// The length of the number at `at` (a digit there), its "," or "." between digits included.
std::size_t NumberLength(std::string_view text, std::size_t at) {
    // A separator is taken together with the digit after it. In "1,000." the comma at 1 moves the
    // end to 3, the zeros move it to 5, and the last point stays outside because no digit follows.
    std::size_t end = at;
    while (end < text.size()) {
        if (IsDigit(text[end])) ++end;
        else if ((text[end] == ',' || text[end] == '.') && end + 1 < text.size() && IsDigit(text[end + 1])) end += 2;
        else break;
    }
    return end - at;
}

enum class TokenKind { kWord, kNumber, kTag, kOther };
struct Token {
    TokenKind kind;
    std::string_view text;
};

// Hands each token of the text to `take`: words, numbers, tags and single other bytes
// (spaces, punctuation).
template <typename Take>
void ForEachToken(std::string_view text, Take take) {
    // The tokens follow each other without gaps or overlaps, so joined they give the text back;
    // NumbersOf counts its offsets on that. Tags are tried first, which keeps their digits from
    // being read as numbers. A word stops at a digit: "Level5" is the word "Level" and the number
    // "5". Each token is at least one byte long, so the loop moves on.
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = TagAt(text, at);
        TokenKind kind = TokenKind::kTag;
        if (length == 0 && IsDigit(text[at])) {
            length = NumberLength(text, at);
            kind = TokenKind::kNumber;
        } else if (length == 0 && IsWordByte(text[at])) {
            length = 1;
            while (at + length < text.size() && IsWordByte(text[at + length])) ++length;
            kind = TokenKind::kWord;
        } else if (length == 0) {
            length = 1;
            kind = TokenKind::kOther;
        }
        take(Token{kind, text.substr(at, length)});
        at += length;
    }
}

// The tokens are views into `text`, which must outlive them.
std::vector<Token> Tokens(std::string_view text) {
    std::vector<Token> tokens;
    ForEachToken(text, [&tokens](const Token& token) { tokens.push_back(token); });
    return tokens;
}

// Only the first bytes decide which way is taken, so a long word that turns non-ASCII later still
// has a plain lower-case key: "Crown" and "crowns" both give "crown".
std::string KeyOf(std::string_view word) {
    if (std::all_of(word.begin(), word.begin() + static_cast<std::ptrdiff_t>(std::min(word.size(), kKeyBytes)),
                    IsAsciiLetter)) {
        std::string key(word.substr(0, kKeyBytes));
        for (char& c : key)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return key;
    }
    // Folding can change a character's length in bytes, so a longer start of the word is folded
    // first and the key is cut from the result. "Größen" folds to "größen"; the cut at 5 falls
    // inside "ß", and taking its second byte too gives "größ", 6 bytes.
    std::string folded = FoldCase(word.substr(0, kKeyBytes * 2), false).text;
    std::size_t length = std::min(folded.size(), kKeyBytes);
    while (length < folded.size() && IsContinuationByte(folded[length])) ++length;
    folded.resize(length);
    return folded;
}

// Numbers are compared by place and as written, so "1,000" and "1000" differ. Those one text has
// beyond the other count as well: 3, 5 against 3, 7, 9 gives 1 for the extra number and 1 for 5
// against 7, so 2.
std::size_t DifferingNumbers(const std::vector<NumberAt>& a, const std::vector<NumberAt>& b) {
    const std::size_t common = std::min(a.size(), b.size());
    std::size_t differing = std::max(a.size(), b.size()) - common;
    for (std::size_t i = 0; i < common; ++i) differing += a[i].digits != b[i].digits;
    return differing;
}

}  // namespace

FoldedText FoldCase(std::string_view text, bool keepCase) {
    FoldedText folded;
    folded.text.reserve(text.size());
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t at = 0; at < length;) {
        const std::int32_t start = at;
        UChar32 character = 0;
        U8_NEXT(reinterpret_cast<const std::uint8_t*>(text.data()), at, length, character);
        if (character < 0) {
            // An ill-formed byte is copied unchanged, with its own offset, so that `origin` keeps
            // step with the folded text.
            folded.text += text[static_cast<std::size_t>(start)];
            folded.origin.push_back(static_cast<std::size_t>(start));
            continue;
        }
        if (!keepCase) character = u_foldCase(character, U_FOLD_CASE_DEFAULT);
        std::uint8_t bytes[U8_MAX_LENGTH];
        std::int32_t used = 0;
        U8_APPEND_UNSAFE(bytes, used, character);
        folded.text.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(used));
        // Each byte written points to the start of its original character, as a fold may change
        // the length: the Kelvin sign, three bytes, folds to "k", and the offsets are 0 and, for
        // the end, 3.
        folded.origin.insert(folded.origin.end(), static_cast<std::size_t>(used), static_cast<std::size_t>(start));
    }
    folded.origin.push_back(text.size());
    return folded;
}

std::vector<std::string> IndexKeys(std::string_view tagged) {
    std::vector<std::string> keys;
    ForEachToken(tagged, [&keys](const Token& token) {
        if (token.kind == TokenKind::kWord) keys.push_back(KeyOf(token.text));
        else if (token.kind == TokenKind::kNumber) keys.emplace_back(kNumberKey);
    });
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

// Must make the same keys as IndexKeys, or texts would not be found by them. The ASCII case of
// KeyOf is therefore repeated below, in a buffer on the stack that spares a string for each word;
// a change to one has to be made in the other.
void IndexKeyHashes(std::string_view tagged, std::string_view prefix, std::vector<std::uint64_t>& hashes) {
    hashes.clear();
    // FNV-1a over the prefix, a byte no UTF-8 text holds, then the key.
    std::uint64_t prefixHash = 14695981039346656037ull;
    for (const char c : prefix) prefixHash = (prefixHash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    // Marks where the prefix ends, so that "e" before "na" and "en" before "a" do not hash alike.
    prefixHash = (prefixHash ^ 0xFFu) * 1099511628211ull;
    const auto hashOf = [prefixHash](std::string_view key) {
        std::uint64_t hash = prefixHash;
        for (const char c : key) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        return hash;
    };
    ForEachToken(tagged, [&](const Token& token) {
        if (token.kind == TokenKind::kNumber) {
            hashes.push_back(hashOf(kNumberKey));
        } else if (token.kind == TokenKind::kWord) {
            const std::string_view word = token.text;
            const std::size_t ascii = std::min(word.size(), kKeyBytes);
            if (std::all_of(word.begin(), word.begin() + static_cast<std::ptrdiff_t>(ascii), IsAsciiLetter)) {
                char key[kKeyBytes];
                for (std::size_t i = 0; i < ascii; ++i)
                    key[i] = word[i] >= 'A' && word[i] <= 'Z' ? static_cast<char>(word[i] - 'A' + 'a') : word[i];
                hashes.push_back(hashOf(std::string_view(key, ascii)));
            } else {
                hashes.push_back(hashOf(KeyOf(word)));
            }
        }
    });
    std::sort(hashes.begin(), hashes.end());
    hashes.erase(std::unique(hashes.begin(), hashes.end()), hashes.end());
}

std::vector<NumberAt> NumbersOf(std::string_view tagged) {
    std::vector<NumberAt> numbers;
    std::size_t at = 0;
    ForEachToken(tagged, [&](const Token& token) {
        if (token.kind == TokenKind::kNumber) numbers.push_back({at, token.text});
        // Added for tokens of all kinds, so `at` is the offset of the next one.
        at += token.text.size();
    });
    return numbers;
}

std::string WithoutNumbers(std::string_view tagged) {
    std::string text;
    text.reserve(tagged.size());
    ForEachToken(tagged, [&text](const Token& token) {
        if (token.kind == TokenKind::kNumber) text += kNumberMark;
        else text += token.text;
    });
    return text;
}

double MatchScore(std::string_view entry, std::string_view source) {
    const double similarity = exchange::Similarity(WithoutNumbers(entry), WithoutNumbers(source));
    // "Pay 5 gold" and "Pay 10 gold" are the same text once their numbers are set apart, and lose
    // 0.01 for the one that differs. The floor below keeps many differing numbers from making the
    // score negative.
    const double score = similarity - 0.01 * static_cast<double>(DifferingNumbers(NumbersOf(entry), NumbersOf(source)));
    return std::max(score, 0.0);
}

// For the entry "Pay 5 of 20", the match "Pay 3 of 20" and its translation "Zahle 3 von 20", 3
// maps to 5 and 20 to itself, which gives "Zahle 5 von 20".
std::string AdaptNumbers(std::string_view entry, std::string_view matchSource, std::string_view translation) {
    const std::vector<NumberAt> wanted = NumbersOf(entry);
    const std::vector<NumberAt> found = NumbersOf(matchSource);
    // Numbers are paired by their place, which says nothing when the counts differ.
    if (wanted.size() != found.size()) return std::string(translation);
    // Each number of the match with the entry's number at its place; empty where it is ambiguous.
    std::map<std::string_view, std::string_view> change;
    std::map<std::string_view, bool> ambiguous;
    for (std::size_t i = 0; i < found.size(); ++i) {
        const auto [place, added] = change.emplace(found[i].digits, wanted[i].digits);
        // With "3 and 3" in the match and "5 and 7" in the entry, emplace keeps 5 for 3, and the 7
        // marks 3 as ambiguous.
        if (!added && place->second != wanted[i].digits) ambiguous[found[i].digits] = true;
    }
    std::string adapted;
    std::size_t copied = 0;
    for (const NumberAt& number : NumbersOf(translation)) {
        const auto place = change.find(number.digits);
        // The lookup is by the number's text: "1.000" in the translation is not found for a
        // "1,000" in the match, and stays.
        if (place == change.end() || ambiguous.count(number.digits) || place->second == number.digits) continue;
        adapted.append(translation.substr(copied, number.offset - copied));
        adapted.append(place->second);
        copied = number.offset + number.digits.size();
    }
    adapted.append(translation.substr(copied));
    return adapted;
}

std::vector<DiffPiece> DiffAgainst(std::string_view entry, std::string_view matchSource) {
    const std::vector<Token> a = Tokens(entry);
    const std::vector<Token> b = Tokens(matchSource);
    std::vector<DiffPiece> pieces;
    const auto add = [&pieces](DiffPiece::Kind kind, std::string_view text) {
        if (!pieces.empty() && pieces.back().kind == kind) pieces.back().text += text;
        else pieces.push_back({kind, std::string(text)});
    };
    // The table has one cell for each pair of tokens, spaces and punctuation included, plus an
    // edge row and column. Two texts of 1,023 tokens just fit (1,024 × 1,024); with 1,024 each
    // they are over the limit.
    if ((a.size() + 1) * (b.size() + 1) > kMostDiffCells) {
        add(DiffPiece::Kind::kOnlyInMatch, matchSource);
        return pieces;
    }
    // The longest common subsequence of tokens, from the end: common[i][j] for a[i..], b[j..].
    const std::size_t width = b.size() + 1;
    // The extra last row and column stay 0: nothing is shared with an empty rest.
    std::vector<std::uint32_t> common((a.size() + 1) * width, 0);
    for (std::size_t i = a.size(); i-- > 0;)
        for (std::size_t j = b.size(); j-- > 0;)
            common[i * width + j] = a[i].text == b[j].text
                                        ? common[(i + 1) * width + j + 1] + 1
                                        : std::max(common[(i + 1) * width + j], common[i * width + j + 1]);
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() || j < b.size()) {
        if (i < a.size() && j < b.size() && a[i].text == b[j].text) {
            add(DiffPiece::Kind::kSame, b[j++].text);
            ++i;
        } else if (j < b.size() && (i == a.size() || common[i * width + j + 1] >= common[(i + 1) * width + j])) {
            // On a tie the match's token goes first. "red hat" against the match "blue hat" gives
            // "blue" only in the match, "red" only in the entry, then " hat" as one shared piece.
            add(DiffPiece::Kind::kOnlyInMatch, b[j++].text);
        } else {
            add(DiffPiece::Kind::kOnlyInEntry, a[i++].text);
        }
    }
    return pieces;
}

}  // namespace murvo::memory
