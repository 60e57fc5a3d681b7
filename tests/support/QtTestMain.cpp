// SPDX-License-Identifier: GPL-3.0-or-later
// The main of every widget test: Qt's offscreen platform unless another is asked for, and
// runtime, temporary, config and data folders of the test's own, so nothing is left in /tmp
// or in the user's home.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTemporaryDir runtime(QDir::tempPath() + "/murvo-test-XXXXXX");
    if (!std::getenv("XDG_RUNTIME_DIR")) setenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit().constData(), 1);
    // Settings and recovery copies of the test's own, never the user's.
    setenv("XDG_CONFIG_HOME", (runtime.path() + "/config").toLocal8Bit().constData(), 1);
    setenv("XDG_DATA_HOME", (runtime.path() + "/data").toLocal8Bit().constData(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
