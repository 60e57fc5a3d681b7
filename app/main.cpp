// murvoedit [FILE]: the editor, opening FILE (a game file or a line-pair text file) at start.
#include <QApplication>
#include <csignal>
#include <string>

#include "StringTableApp.h"

int main(int argc, char** argv) {
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);  // a file size limit fails the save (EFBIG) instead of killing us
#endif
    QApplication app(argc, argv);  // takes Qt's own options out of argv
    CStringTableApp theApp;
    return theApp.InitInstance(argc > 1 ? std::string(argv[1]) : std::string());
}
