// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the picture tests write their pictures: the folder MURVO_SHOTS names.
#include <gtest/gtest.h>

#include <QDir>
#include <QWidget>
#include <cstdlib>

inline constexpr const char* kNoShotsFolder = "set MURVO_SHOTS to a folder to take the pictures";

// Sets `folder` to the folder MURVO_SHOTS names, made when it is missing; false when the
// variable is not set, and the pictures are then not taken.
inline bool ShotsFolder(QDir& folder) {
    const char* name = std::getenv("MURVO_SHOTS");
    if (name == nullptr) return false;
    folder = QDir(QString::fromLocal8Bit(name));
    EXPECT_TRUE(folder.mkpath(".")) << name;
    return true;
}

// Saves a picture of `widget` as `name` in the MURVO_SHOTS folder, when one is named.
inline void SaveShot(QWidget* widget, const QString& name) {
    QDir folder;
    if (!ShotsFolder(folder)) return;
    EXPECT_TRUE(widget->grab().save(folder.filePath(name))) << name.toStdString();
}
