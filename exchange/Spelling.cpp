// SPDX-License-Identifier: GPL-3.0-or-later
#include "Spelling.h"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/utf8.h>
#include <hunspell.hxx>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <unordered_set>

#include "Parts.h"
#include "StringTable.h"

namespace murvo::exchange {

namespace {

// Finds the words in code-page text and tells whether a Hunspell dictionary knows them. Open picks
// the dictionary and makes the checker; Words cuts a text by a table of letter bytes, and Misspelt
// puts each word to IsCorrect, which looks in a cache of answers before it asks the dictionary.
// Learn fills that cache for a table's column in one go. Words and cache keys stay in code-page
// bytes and are recoded just for the dictionary. The cache and the dictionary have a mutex each,
// and no method holds both at once.
bool IsDigit(char byte) { return byte >= '0' && byte <= '9'; }

// "de-DE", "de_de" and "DE_de" all name de_DE.
std::string DictionaryName(std::string_view language) {
    std::string name(language);
    std::replace(name.begin(), name.end(), '-', '_');
    const std::size_t cut = name.find('_');
    // The part up to the first underscore goes to lower case, the rest to upper. Without an
    // underscore the whole name goes to lower case, so "DE" gives "de".
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        name[i] = static_cast<char>(cut != std::string::npos && i > cut ? std::toupper(byte) : std::tolower(byte));
    }
    return name;
}

// The dictionary's .aff and .dic for `name` in `folder`: the name itself, else the first of
// its language's regions ("de" finds de_DE before de_AT), else nothing.
std::string FindDictionary(const std::string& folder, const std::string& name) {
    namespace fs = std::filesystem;
    // With an error code, a folder that is missing or unreadable counts as one without
    // dictionaries instead of throwing.
    std::error_code error;
    if (fs::exists(fs::path(folder) / (name + ".dic"), error) && fs::exists(fs::path(folder) / (name + ".aff"), error))
        return (fs::path(folder) / name).string();
    // A name with a region is never swapped for another region: de_CH does not settle for de_DE.
    if (name.find('_') != std::string::npos) return {};
    std::vector<std::string> regions;
    for (fs::directory_iterator each(folder, error), end; !error && each != end; each.increment(error)) {
        const fs::path file = each->path();
        if (file.extension() == ".dic" && file.stem().string().starts_with(name + "_")) regions.push_back(file.stem());
    }
    // A directory lists its files in no set order; sorting makes the fallback below the same on
    // each run.
    std::sort(regions.begin(), regions.end());
    // The region spelt like its language goes first: "fr" takes fr_FR even if fr_BE sorts before
    // it. "en" has no en_EN, so it gets the first region by name.
    std::string upper = name;
    for (char& byte : upper) byte = static_cast<char>(std::toupper(static_cast<unsigned char>(byte)));
    const auto same = std::find(regions.begin(), regions.end(), name + "_" + upper);
    if (same != regions.end()) return (fs::path(folder) / *same).string();
    return regions.empty() ? std::string() : (fs::path(folder) / regions.front()).string();
}

// A text from one ICU converter's encoding to another's; empty when it does not fit.
std::string Recode(std::string_view text, const char* from, const char* to) {
    if (text.empty()) return {};
    // Room for four bytes for each byte read, and a few over. Should the result still not fit, ICU
    // reports a failure and the text comes back empty, not cut short.
    std::string out(text.size() * 4 + 4, '\0');
    UErrorCode error = U_ZERO_ERROR;
    const std::int32_t written = ucnv_convert(to, from, out.data(), static_cast<std::int32_t>(out.size()), text.data(),
                                              static_cast<std::int32_t>(text.size()), &error);
    if (U_FAILURE(error)) return {};
    out.resize(static_cast<std::size_t>(written));
    return out;
}

}  // namespace

SpellChecker::SpellChecker(std::string language, const CodePage& codePage)
    : language_(std::move(language)), codePage_(codePage) {
    // Each byte is taken as a character of its own and judged once here, so that Words needs just
    // a lookup per byte. U8_NEXT gives a negative value for malformed UTF-8, which the test for
    // point > 0 rejects along with NUL.
    for (int byte = 0; byte < 256; ++byte) {
        const std::string utf8 = codePage_.ToUtf8(std::string(1, static_cast<char>(byte)));
        std::int32_t at = 0;
        UChar32 point = 0;
        U8_NEXT(utf8.data(), at, static_cast<std::int32_t>(utf8.size()), point);
        letters_[static_cast<std::size_t>(byte)] = point > 0 && u_isalpha(point);
    }
}

// Defined here because destroying the owned Hunspell needs its complete type.
SpellChecker::~SpellChecker() = default;

// The order is the precedence: Open stops at the first folder with a match, so "de" takes a de_AT
// from the user's own folder before a de_DE from the system's.
std::vector<std::string> SpellChecker::DictionaryFolders() {
    std::vector<std::string> folders;
    if (const char* own = std::getenv("MURVO_DICTIONARY_PATH"); own != nullptr && *own != '\0') folders.push_back(own);
    folders.push_back("/usr/share/hunspell");
    folders.push_back("/usr/share/myspell/dicts");
    return folders;
}

std::vector<std::string> SpellChecker::AvailableLanguages() {
    namespace fs = std::filesystem;
    std::vector<std::string> languages;
    for (const std::string& folder : DictionaryFolders()) {
        std::error_code error;
        for (fs::directory_iterator each(folder, error), end; !error && each != end; each.increment(error)) {
            const fs::path file = each->path();
            fs::path aff = file;
            aff.replace_extension(".aff");
            if (file.extension() == ".dic" && fs::exists(aff, error)) languages.push_back(file.stem().string());
        }
    }
    // The same dictionary may lie in several folders; unique drops only neighbours, hence the
    // sort.
    std::sort(languages.begin(), languages.end());
    languages.erase(std::unique(languages.begin(), languages.end()), languages.end());
    return languages;
}

// On failure `checker` keeps what it held. The new checker's language is the name of the
// dictionary found, so asking for "de" may give one for de_DE.
Status SpellChecker::Open(std::string_view language, const CodePage& codePage, std::unique_ptr<SpellChecker>& checker) {
    const std::string name = DictionaryName(language);
    std::string base;
    for (const std::string& folder : DictionaryFolders())
        if (base = FindDictionary(folder, name); !base.empty()) break;
    if (base.empty()) {
        std::string package = "hunspell-" + name;
        std::replace(package.begin(), package.end(), '_', '-');
        for (char& byte : package) byte = static_cast<char>(std::tolower(static_cast<unsigned char>(byte)));
        return Status::Fail("There is no spelling dictionary for " + std::string(language) +
                            " in /usr/share/hunspell: install the package " + package +
                            " (or the hunspell package of your language).");
    }
    std::unique_ptr<SpellChecker> made(new SpellChecker(std::filesystem::path(base).filename().string(), codePage));
    // The paths are kept because Learn loads further copies of the dictionary from them.
    made->aff_ = base + ".aff";
    made->dic_ = base + ".dic";
    made->dictionary_ = std::make_unique<Hunspell>(made->aff_.c_str(), made->dic_.c_str());
    checker = std::move(made);
    return Status::Ok();
}

std::vector<WordSpan> SpellChecker::Words(std::string_view text) const {
    std::vector<WordSpan> words;
    const auto isLetter = [&](std::size_t at) {
        return at < text.size() && letters_[static_cast<unsigned char>(text[at])];
    };
    // An apostrophe or hyphen belongs to a word only with a letter right after it: "don't" is one
    // word, while "dogs'" ends before its apostrophe and "well--known" falls into two.
    const auto joins = [&](std::size_t at) {
        const char byte = text[at];
        return (byte == '\'' || byte == '-' || static_cast<unsigned char>(byte) == 0x92) && isLetter(at + 1);
    };
    for (std::size_t at = 0; at < text.size();) {
        const char byte = text[at];
        if (byte == '~' && at + 1 < text.size() && IsDigit(text[at + 1])) {
            at += 2;
            continue;
        }
        if (byte == '<') {
            // Tag text such as <TextColor1> is markup, never words.
            const std::size_t close = text.find('>', at);
            const bool tag = close != std::string_view::npos && close - at <= 40 && close > at + 1 &&
                             std::all_of(text.begin() + static_cast<std::ptrdiff_t>(at + 1),
                                         text.begin() + static_cast<std::ptrdiff_t>(close),
                                         [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
            // Anything but a tag loses just its '<', and what follows is read as text: "<b c>" has
            // a space inside, so b and c are still words.
            at = tag ? close + 1 : at + 1;
            continue;
        }
        if (!isLetter(at)) {
            ++at;
            continue;
        }
        // The digit of a colour code does not count as touching the word. In "~1Hello" the word
        // starts at 2 with '~' at 0, so it is kept; in "~12Hello" the 2 is a plain digit and the
        // word is dropped.
        const bool afterColourCode = at >= 2 && text[at - 2] == '~';
        const bool afterDigit = at > 0 && IsDigit(text[at - 1]) && !afterColourCode;
        std::size_t end = at;
        while (end < text.size() && (isLetter(end) || (end > at && joins(end)))) ++end;
        // Letters that touch a digit, as in "3rd" or "mp3", are left out, yet the scan still moves
        // past them, so that no tail of them is taken for a word.
        const bool beforeDigit = end < text.size() && IsDigit(text[end]);
        if (!afterDigit && !beforeDigit) words.push_back({at, end - at});
        at = end;
    }
    return words;
}

// Uses `dictionary` without locking: the caller sees to it that no other thread is asking the same
// one.
bool SpellChecker::AskDictionary(const std::string& word, Hunspell& dictionary) const {
    std::string utf8 = codePage_.ToUtf8(word);
    const std::string encoding = dictionary.get_dict_encoding();
    if (encoding != "UTF-8" && encoding != "utf-8") utf8 = Recode(utf8, "UTF-8", encoding.c_str());
    // A word that cannot be put into the dictionary's encoding comes back empty and counts as
    // wrong.
    if (utf8.empty()) return false;
    if (dictionary.spell(utf8)) return true;
    // A word the dictionary lacks with its apostrophe ("Geht's") is right when its parts are,
    // as Hunspell's own tokenizer takes it.
    const std::size_t apostrophe = word.find_first_of("'\x92");
    if (apostrophe == std::string::npos) return false;
    const std::string before = word.substr(0, apostrophe);
    const std::string after = word.substr(apostrophe + 1);
    // An ending of one or two bytes passes unasked: "Geht's" needs only "Geht". Longer ones are
    // asked in turn, so "rock'n'roll" needs "rock", then "n" and "roll".
    return AskDictionary(before, dictionary) && (after.size() <= 2 || AskDictionary(after, dictionary));
}

bool SpellChecker::IsCorrect(std::string_view word) const {
    const std::string key(word);
    {
        std::shared_lock lock(cacheMutex_);
        if (const auto known = known_.find(key); known != known_.end()) return known->second;
    }
    bool correct = false;
    {
        std::lock_guard lock(dictionaryMutex_);
        correct = AskDictionary(key, *dictionary_);
    }
    std::unique_lock lock(cacheMutex_);
    // Another thread may have stored this word since the lookup. emplace leaves that entry alone,
    // so a word added meanwhile by AddWord stays correct.
    known_.emplace(key, correct);
    return correct;
}

// The spans count bytes from the start of `text`, in text order; a word that is wrong twice is
// listed twice.
std::vector<WordSpan> SpellChecker::Misspelt(std::string_view text) const {
    std::vector<WordSpan> wrong;
    for (const WordSpan& word : Words(text))
        if (!IsCorrect(text.substr(word.begin, word.size))) wrong.push_back(word);
    return wrong;
}

std::vector<std::string> SpellChecker::Suggest(std::string_view word) const {
    std::string utf8 = codePage_.ToUtf8(word);
    const std::string encoding = dictionary_->get_dict_encoding();
    const bool recoded = encoding != "UTF-8" && encoding != "utf-8";
    if (recoded) utf8 = Recode(utf8, "UTF-8", encoding.c_str());
    std::vector<std::string> found;
    {
        std::lock_guard lock(dictionaryMutex_);
        found = dictionary_->suggest(utf8);
    }
    std::vector<std::string> suggestions;
    // Suggestions go back the way the word came, through UTF-8 to the code page; one that the code
    // page cannot take is left out.
    for (std::string& each : found) {
        if (recoded) each = Recode(each, encoding.c_str(), "UTF-8");
        std::string bytes;
        std::string problem;
        if (codePage_.FromUtf8(each, bytes, problem)) suggestions.push_back(std::move(bytes));
    }
    return suggestions;
}

void SpellChecker::AddWord(std::string_view word) {
    {
        std::lock_guard lock(dictionaryMutex_);
        dictionary_->add(codePage_.ToUtf8(word));
    }
    std::unique_lock lock(cacheMutex_);
    // Assigned rather than emplaced, to replace a "wrong" cached before the word was added.
    known_[std::string(word)] = true;
}

void SpellChecker::Learn(TableTexts table, int column) {
    const auto count = static_cast<std::size_t>(table.GetItemCount());
    const std::size_t parts = PartsFor(count);
    // A set for each part lets the threads gather words without a lock. The sets hold views into
    // the table's texts, so the rows must not change until the new words are copied into
    // `unknown`.
    std::vector<std::unordered_set<std::string_view>> partWords(parts);
    InParts(parts, [&](std::size_t part) {
        for (std::size_t row = count * part / parts; row < count * (part + 1) / parts; ++row) {
            const std::string_view text = table.PeekItemText(static_cast<int>(row), column);
            for (const WordSpan& word : Words(text)) partWords[part].insert(text.substr(word.begin, word.size));
        }
    });
    std::vector<std::string> unknown;
    {
        std::shared_lock lock(cacheMutex_);
        // Drops the words that several parts found, so that each is asked once.
        std::unordered_set<std::string_view> seen;
        for (const auto& words : partWords)
            for (const std::string_view word : words)
                if (seen.insert(word).second && known_.find(std::string(word)) == known_.end())
                    unknown.emplace_back(word);
    }
    // Each part asks a dictionary of its own: Hunspell answers one question at a time.
    const std::size_t askParts = std::min(PartsFor(unknown.size() * 8), std::size_t{4});
    std::vector<std::unique_ptr<Hunspell>> dictionaries(askParts);
    // One char for each answer, not vector<bool>, whose packed bits could not be written from
    // several threads at once.
    std::vector<char> answers(unknown.size());
    InParts(askParts, [&](std::size_t part) {
        Hunspell* dictionary = dictionary_.get();
        if (part > 0) {
            dictionaries[part] = std::make_unique<Hunspell>(aff_.c_str(), dic_.c_str());
            dictionary = dictionaries[part].get();
        }
        for (std::size_t i = unknown.size() * part / askParts; i < unknown.size() * (part + 1) / askParts; ++i)
            answers[i] = AskDictionary(unknown[i], *dictionary);
    });
    // One exclusive lock stores the whole batch; answers that were cached in the meantime are
    // kept.
    std::unique_lock lock(cacheMutex_);
    for (std::size_t i = 0; i < unknown.size(); ++i) known_.emplace(std::move(unknown[i]), answers[i] != 0);
}

}  // namespace murvo::exchange
