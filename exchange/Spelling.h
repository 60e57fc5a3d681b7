// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Spell checking of a translation's words with a Hunspell dictionary of the system's, in the
// game's code page. Control codes and tag text are never words.
#include <array>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "CodePage.h"
#include "Status.h"
#include "TableTexts.h"

class Hunspell;

namespace murvo::exchange {

// Where a word stands in a text: its first byte and its length.
struct WordSpan {
    std::size_t begin = 0;
    std::size_t size = 0;
};

class SpellChecker {
public:
    ~SpellChecker();

    // The folders dictionaries are looked for in, the system's first: /usr/share/hunspell.
    static std::vector<std::string> DictionaryFolders();
    // The languages of the dictionaries found there ("de_DE", "en_US"), sorted, each once.
    static std::vector<std::string> AvailableLanguages();
    // Opens the dictionary for `language` ("de_DE", "de-DE", "de"); the refusal names the
    // package that brings it ("no Hunspell dictionary for de_AT: install hunspell-de-at").
    static Status Open(std::string_view language, const CodePage& codePage, std::unique_ptr<SpellChecker>& checker);

    const std::string& Language() const { return language_; }

    // The words of a text in the code page's bytes: runs of letters, with an apostrophe or a
    // hyphen inside; a run touching a digit, colour codes and tag text (<TextColor1>) left out.
    std::vector<WordSpan> Words(std::string_view text) const;
    // The words of `text` that the dictionary does not know, in order.
    std::vector<WordSpan> Misspelt(std::string_view text) const;
    bool IsCorrect(std::string_view word) const;
    // A word as the user reads it, in UTF-8.
    std::string Shown(std::string_view word) const { return codePage_.ToUtf8(word); }
    // The dictionary's suggestions for a word, those the code page can hold, in its order.
    std::vector<std::string> Suggest(std::string_view word) const;
    // Takes a word as correct from now on (the project's own words).
    void AddWord(std::string_view word);
    // Checks every distinct word of the table's Values once, in parts side by side, so that
    // the checks that follow find their answers at hand.
    void Learn(TableTexts table, int column);

private:
    SpellChecker(std::string language, const CodePage& codePage);
    bool AskDictionary(const std::string& word, Hunspell& dictionary) const;

    std::string language_;
    CodePage codePage_;
    std::string aff_;
    std::string dic_;
    std::unique_ptr<Hunspell> dictionary_;
    std::array<bool, 256> letters_{};
    mutable std::shared_mutex cacheMutex_;
    mutable std::unordered_map<std::string, bool> known_;
    mutable std::mutex dictionaryMutex_;
};

}  // namespace murvo::exchange
