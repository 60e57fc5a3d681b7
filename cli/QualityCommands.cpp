// SPDX-License-Identifier: GPL-3.0-or-later
#include "QualityCommands.h"

#include <fstream>
#include <iostream>

#include "Commands.h"

namespace murvo::cli {

// Turns a request for usual checks and spelling into ready checkers. Word lists arrive in UTF-8
// and are converted to the code page's bytes, which is the form the checkers are given.
// ReadWordList is strict and fails on a word that the code page cannot hold, while InCodePage
// leaves such a word out. MakeQualityTools uses both, and leaves a checker unset when it was not
// asked for.
bool ReadWordList(const std::string& path, const exchange::CodePage& codePage, std::vector<std::string>& words) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::cerr << "murvo: cannot read " << path << ": no such file or no permission\n";
        return false;
    }
    std::string line;
    // The number goes up for empty lines too, so the message names the line an editor shows.
    for (int number = 1; std::getline(file, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::string bytes;
        std::string problem;
        if (!codePage.FromUtf8(line, bytes, problem)) {
            std::cerr << "murvo: " << path << ", line " << number << ": " << problem << '\n';
            return false;
        }
        // Appended without clearing `words`, so a file's words join those the caller already put
        // there.
        words.push_back(std::move(bytes));
    }
    return true;
}

namespace {

// UTF-8 words in the code page's bytes; those it cannot hold are left out.
std::vector<std::string> InCodePage(const std::vector<std::string>& words, const exchange::CodePage& codePage) {
    std::vector<std::string> bytes;
    for (const std::string& word : words) {
        std::string converted;
        std::string problem;
        if (codePage.FromUtf8(word, converted, problem)) bytes.push_back(std::move(converted));
    }
    return bytes;
}

}  // namespace

int MakeQualityTools(const QualityRequest& request, const exchange::CodePage& codePage, TableTexts translation,
                     QualityTools& tools) {
    // Unset and empty both mean that no usual checks are wanted.
    if (request.checks && !request.checks->empty()) {
        exchange::QualityCheckSet chosen;
        std::string problem;
        if (!exchange::ParseQualityChecks(*request.checks, chosen, problem)) {
            std::cerr << "murvo: " << problem << "\n(murvo --help lists the commands.)\n";
            return kUsageError;
        }
        std::vector<std::string> mayStay = InCodePage(request.mayStay, codePage);
        // The file's words are added to the request's own list, not put in its place.
        if (request.mayStayFile && !ReadWordList(*request.mayStayFile, codePage, mayStay)) return kReadError;
        tools.quality = std::make_unique<exchange::QualityChecker>(codePage, chosen, std::move(mayStay));
    } else if (request.mayStayFile) {
        // Only a file named by option is refused without checks; a request's mayStay list is then
        // passed over silently.
        std::cerr << "murvo: --may-stay goes with --checks\n(murvo --help lists the commands.)\n";
        return kUsageError;
    }
    if (request.language && !request.language->empty()) {
        const Status opened = exchange::SpellChecker::Open(*request.language, codePage, tools.spelling);
        if (!opened.ok()) {
            std::cerr << "murvo: " << opened.message << '\n';
            return kReadError;
        }
        // The words are added and the translation learned only after the dictionary has opened,
        // since both need the checker that Open made.
        for (const std::string& word : InCodePage(request.dictionaryWords, codePage)) tools.spelling->AddWord(word);
        tools.spelling->Learn(translation, StringTable::kValueColumn);
    }
    return kSuccess;
}

}  // namespace murvo::cli
