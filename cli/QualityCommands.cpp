// SPDX-License-Identifier: GPL-3.0-or-later
#include "QualityCommands.h"

#include <fstream>
#include <iostream>

#include "Commands.h"

namespace murvo::cli {

namespace {

// The words of a file, one a line, in the code page's bytes: false with the reason told.
bool ReadWordList(const std::string& path, const exchange::CodePage& codePage, std::vector<std::string>& words) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::cerr << "murvo: cannot read " << path << ": no such file or no permission\n";
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::string bytes;
        std::string problem;
        if (!codePage.FromUtf8(line, bytes, problem)) {
            std::cerr << "murvo: " << path << ", line " << number << ": " << problem << '\n';
            return false;
        }
        words.push_back(std::move(bytes));
    }
    return true;
}

}  // namespace

int MakeQualityTools(const std::optional<std::string>& checks, const std::optional<std::string>& language,
                     const std::optional<std::string>& mayStayFile, const exchange::CodePage& codePage,
                     const StringTable& translation, QualityTools& tools) {
    if (checks) {
        exchange::QualityCheckSet chosen;
        std::string problem;
        if (!exchange::ParseQualityChecks(*checks, chosen, problem)) {
            std::cerr << "murvo: " << problem << "\n(murvo --help lists the commands.)\n";
            return kUsageError;
        }
        std::vector<std::string> mayStay;
        if (mayStayFile && !ReadWordList(*mayStayFile, codePage, mayStay)) return kReadError;
        tools.quality = std::make_unique<exchange::QualityChecker>(codePage, chosen, std::move(mayStay));
    } else if (mayStayFile) {
        std::cerr << "murvo: --may-stay goes with --checks\n(murvo --help lists the commands.)\n";
        return kUsageError;
    }
    if (language) {
        const Status opened = exchange::SpellChecker::Open(*language, codePage, tools.spelling);
        if (!opened.ok()) {
            std::cerr << "murvo: " << opened.message << '\n';
            return kReadError;
        }
        tools.spelling->Learn(translation, StringTable::kValueColumn);
    }
    return kSuccess;
}

}  // namespace murvo::cli
