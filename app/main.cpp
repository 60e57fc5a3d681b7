// SPDX-License-Identifier: GPL-3.0-or-later
// murvoedit [--] [FILE]: the editor, opening FILE (a game file or a line-pair text file) at
// start. --help and --version print and end without a window, so they need no display.
#include <QApplication>
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "ProjectInfo.h"
#include "StringTableApp.h"

namespace {

constexpr int kUsageError = 1;
constexpr int kWriteError = 3;

std::vector<std::string> Arguments(int argc, char** argv) { return {argv + std::min(argc, 1), argv + argc}; }

int Print(const std::string& text) {
    std::cout << text << std::flush;
    if (std::cout) return 0;
    std::cerr << "murvoedit: cannot write to standard output\n";
    return kWriteError;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);  // a file size limit fails the save (EFBIG) instead of killing us
#endif
    const CommandLine early = ParseCommandLine(Arguments(argc, argv));
    if (early.action == CommandLine::Action::kHelp) return Print(kEditorUsage);
    if (early.action == CommandLine::Action::kVersion) return Print(murvo::VersionText("murvoedit"));

    QApplication app(argc, argv);  // takes Qt's own options out of argv
    const CommandLine line = ParseCommandLine(Arguments(argc, argv));
    if (line.action == CommandLine::Action::kUsageError) {
        std::cerr << "murvoedit: " << line.problem << "\n\n" << kEditorUsage;
        return kUsageError;
    }
    CStringTableApp theApp;
    return theApp.InitInstance(line.file);
}
