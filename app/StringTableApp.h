// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application object: builds the main window, runs it modally, and ends with it.
#include <string>

class CStringTableApp {
public:
    // Runs the program; `fileToOpen` (may be empty) is opened at start.
    int InitInstance(const std::string& fileToOpen);
    // The running program's full path, and its folder with the trailing slash.
    static std::string ExePath();
    static std::string ExeDir();
};
