// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The checks a translator runs beside the game's codes: spaces, end punctuation, numbers,
// addresses, brackets, quotes, repeated words and texts left as their source. Each has a
// short name by which it is switched on or off.
#include <array>
#include <bitset>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace murvo::exchange {

class CodePage;

enum class QualityCheck {
    kLeadingSpace,
    kTrailingSpace,
    kDoubleSpace,
    kEndPunctuation,
    kNumbers,
    kUrls,
    kEmails,
    kBrackets,
    kQuotes,
    kRepeatedWord,
    kUnchanged,
};
inline constexpr std::size_t kQualityCheckCount = static_cast<std::size_t>(QualityCheck::kUnchanged) + 1;
using QualityCheckSet = std::bitset<kQualityCheckCount>;

struct QualityCheckInfo {
    QualityCheck check;
    // The name a list of checks takes: "end-punctuation".
    const char* name;
    // What it finds, for help texts.
    const char* summary;
};
const std::array<QualityCheckInfo, kQualityCheckCount>& QualityChecks();
const char* QualityCheckName(QualityCheck check);

// "all", "none", or names separated by commas; false with `problem` naming an unknown one.
bool ParseQualityChecks(std::string_view list, QualityCheckSet& checks, std::string& problem);

struct QualityFinding {
    QualityCheck check;
    // The problem as a phrase: "end punctuation differs: "." in the source, "!" in the translation".
    std::string text;
};

// Runs the chosen checks on pairs of texts in a code page's bytes. Control codes (~1..~9, ^
// and line feeds) are neither spaces, words nor punctuation to it. Safe to share between
// threads once made.
class QualityChecker {
public:
    // `mayStay`: words or whole texts that are the same in every language (names), which
    // the unchanged check lets pass.
    QualityChecker(const CodePage& codePage, QualityCheckSet checks, std::vector<std::string> mayStay = {});

    const QualityCheckSet& Checks() const { return checks_; }
    void Check(std::string_view source, std::string_view translation, std::vector<QualityFinding>& findings) const;

    // What a byte is to the checks, from the code page's character for it.
    enum ByteClass : unsigned char {
        kOther = 0,
        kSpace = 1,
        kLetter = 2,
        kDigit = 4,
    };

private:
    void CheckSpaces(std::string_view source, std::string_view translation,
                     std::vector<QualityFinding>& findings) const;
    void CheckEndPunctuation(std::string_view source, std::string_view translation,
                             std::vector<QualityFinding>& findings) const;
    void CheckRepeatedWord(std::string_view translation, std::vector<QualityFinding>& findings) const;
    void CheckUnchanged(std::string_view source, std::string_view translation,
                        std::vector<QualityFinding>& findings) const;
    bool MayStay(std::string_view text) const;
    std::string Show(std::string_view bytes) const;

    const CodePage& codePage_;
    QualityCheckSet checks_;
    std::vector<std::string> mayStay_;
    std::array<unsigned char, 256> classes_{};
    // The end punctuation each byte stands for ('.', '!', '?', ':', ';' or 'e' for the
    // ellipsis), after a script's own forms are folded to them; 0 for none.
    std::array<char, 256> endPunctuation_{};
    // 1 for a byte that is a double quote mark, straight or typographic.
    std::array<unsigned char, 256> quoteMarks_{};
};

}  // namespace murvo::exchange
