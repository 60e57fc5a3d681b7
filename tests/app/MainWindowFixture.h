// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window as the window tests use it: created modeless on its template, its work
// file in the test's own temporary folder, every prompt answered from a script.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ByteLineEdit.h"
#include "ByteText.h"
#include "Eventually.h"
#include "Keyboard.h"
#include "ListCtrl.h"
#include "ReplaceDialog.h"
#include "ScriptedPrompts.h"
#include "StringTableDlg.h"
#include "resource.h"

struct Row {
    std::string id;
    std::string value;
    bool operator==(const Row&) const = default;
};

inline void PrintTo(const Row& row, std::ostream* os) { *os << "{\"" << row.id << "\", \"" << row.value << "\"}"; }

class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        EditorWorkFile::SetFolderForTesting(Folder());
        // Settings and the recovery copy of this test alone: nothing one test remembers reaches the next.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(PathIn("config")));
        oldDataHome_ = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(PathIn("data")));
        dlg_ = std::make_unique<CStringTableDlg>();
        ASSERT_TRUE(dlg_->Create(102, nullptr));
        dlg_->ShowWindow(SW_SHOW);
    }

    void TearDown() override {
        if (dlg_) dlg_->DestroyWindow();
        dlg_.reset();
        EditorWorkFile::SetFolderForTesting({});
        qputenv("XDG_DATA_HOME", oldDataHome_);
        EXPECT_TRUE(prompts.AllAnswersUsed()) << "a scripted answer was never asked for";
    }

    CStringTableDlg& Dlg() { return *dlg_; }
    // A new main window in place of the old one, as the next run of the editor builds it; the
    // settings and the data folder stay.
    void RestartWindow() {
        dlg_->DestroyWindow();
        dlg_ = std::make_unique<CStringTableDlg>();
        ASSERT_TRUE(dlg_->Create(102, nullptr));
        dlg_->ShowWindow(SW_SHOW);
    }

    // The test's own folder, and paths in it.
    std::string Folder() const { return folder_.path().toStdString(); }
    std::string PathIn(const std::string& name) const { return Folder() + "/" + name; }

    static void WriteBytes(const std::string& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good()) << path;
    }
    static std::string ReadBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

    // The line-pair text of `rows`: every ID then CR LF, then every Value then CR LF.
    static std::string LinePairBytes(const std::vector<Row>& rows) {
        std::string bytes;
        for (const Row& row : rows) bytes += row.id + "\r\n";
        for (const Row& row : rows) bytes += row.value + "\r\n";
        return bytes;
    }

    // The canonical game file of `rows`: each text and one NUL, offsets from 0.
    static std::string CanonicalGameFileBytes(const std::vector<Row>& rows) {
        std::string header, records, ids, values;
        const auto word = [](std::string& to, std::size_t value) {
            for (int shift = 0; shift < 32; shift += 8) to += static_cast<char>((value >> shift) & 0xFF);
        };
        for (const Row& row : rows) {
            word(records, ids.size());
            word(records, values.size());
            ids += row.id + '\0';
            values += row.value + '\0';
        }
        word(header, rows.size());
        word(header, ids.size());
        word(header, values.size());
        return header + records + ids + values;
    }

    // Fills the table as a load does: the rows go into the work file, which is then loaded.
    void Load(const std::vector<Row>& rows) {
        WriteBytes(Dlg().Work().Path(), LinePairBytes(rows));
        Dlg().LoadWorkFile();
    }

    std::vector<Row> Rows() {
        std::vector<Row> rows;
        for (int i = 0; i < Dlg().m_list.GetItemCount(); ++i)
            rows.push_back({Dlg().m_list.GetItemText(i, 0), Dlg().m_list.GetItemText(i, 1)});
        return rows;
    }

    bool Enabled(int id) { return Dlg().GetDlgItem(id)->isEnabled(); }

    widgets::ByteLineEdit* Box(int id) { return qobject_cast<widgets::ByteLineEdit*>(Dlg().GetDlgItem(id)); }
    // A box's text as the table's bytes.
    std::string BoxBytes(int id) { return widgets::TextToBytes(Box(id)->text()).value_or("(not storable)"); }
    // Replaces a box's text as typing does, so the box reports the change.
    void Type(int id, const QString& text) {
        widgets::ByteLineEdit* box = Box(id);
        box->setFocus();
        box->selectAll();
        box->insert(text);
    }

    // A click on a row's Value cell, as the user makes it (not on the check box).
    void ClickRow(int row) {
        QTableView* view = Dlg().m_list.View();
        const QRect cell = view->visualRect(view->model()->index(row, 1));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    }

    // Runs Advanced or Add, typing `id` and `value` into the dialog and pressing its Apply.
    void RunAdvancedEdit(int command, const QString& id, const QString& value) {
        QTimer::singleShot(0, [&] {
            CAdvancedEdit& edit = Dlg().m_advancedDlg;
            ASSERT_NE(edit.Window(), nullptr);
            qobject_cast<widgets::ByteLineEdit*>(edit.GetDlgItem(ids::kIdBox))->setText(id);
            qobject_cast<QPlainTextEdit*>(edit.GetDlgItem(ids::kValueBox))->setPlainText(value);
            QTest::mouseClick(qobject_cast<QPushButton*>(edit.GetDlgItem(ids::kApply)), Qt::LeftButton);
        });
        Dlg().SendCommand(command);
    }

    // Opens `sources` as the reference table through View > Reference Table.
    void OpenReference(const std::vector<Row>& sources) {
        const std::string path = PathIn("MurvoEnglish.bin");
        WriteBytes(path, CanonicalGameFileBytes(sources));
        prompts.AnswerFile(path);
        Dlg().SendCommand(ids::kOpenReference);
        ASSERT_NE(Dlg().Document().Reference(), nullptr);
    }

    // Edit > Replace..., Replace All of `find` by `replacement` in the Values, and the window closed.
    void ReplaceAll(const QString& find, const QString& replacement) {
        Dlg().SendCommand(ids::kReplace);
        auto* replace = Dlg().Window()->findChild<CReplaceDialog*>();
        ASSERT_NE(replace, nullptr);
        for (const auto& [box, text] : {std::pair{"findBox", find}, std::pair{"replaceBox", replacement}}) {
            QLineEdit* edit = replace->findChild<QLineEdit*>(box);
            ASSERT_NE(edit, nullptr) << box;
            edit->setFocus();
            edit->selectAll();
            edit->insert(text);
        }
        prompts.AnswerMessage(IDOK);
        QTest::mouseClick(replace->findChild<QAbstractButton*>("replaceAllButton"), Qt::LeftButton);
        replace->hide();
    }

    // Keys for the modal window that `open` brings up, once it is up and has the focus; a
    // button's key presses it a moment later, so the window is looked for until it is there.
    void WhileModal(const std::function<void()>& keys, const std::function<void()>& open) {
        bool ran = false;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (ran || modal == nullptr || modal == Dlg().Window()) return;
            ran = true;
            modal->activateWindow();
            ASSERT_EVENTUALLY(QApplication::activeWindow() == modal);
            keys();
        });
        look.start(10);
        open();
        ASSERT_EVENTUALLY(ran && QApplication::activeModalWidget() == nullptr);
    }

    // File > New Project over `source` and `translation` (in the test's folder), saved as
    // `project`, the translation's language typed into the languages window.
    void MakeNewProject(const std::string& source, const std::string& translation, const std::string& project,
                        const std::string& language = "de") {
        prompts.AnswerFile(PathIn(source));
        prompts.AnswerFile(PathIn(translation));
        prompts.AnswerFile(PathIn(project));
        WhileModal(
            [&] {
                PressKey(Qt::Key_A, Qt::ControlModifier);
                TypeKeys(QString::fromStdString(language));
                PressKey(Qt::Key_Return);
            },
            [&] { Dlg().SendCommand(ids::kNewProject); });
    }

    void ActivateMainWindow() {
        Dlg().Window()->activateWindow();
        ASSERT_EVENTUALLY(QApplication::activeWindow() == Dlg().Window());
    }

    // Runs `command` (Advanced or Add), hands its open dialog to `inspect`, then cancels it
    // unless it has ended.
    void RunInspecting(int command, const std::function<void(CAdvancedEdit&)>& inspect) {
        bool opened = false;
        QTimer::singleShot(0, [&] {
            CAdvancedEdit& edit = Dlg().m_advancedDlg;
            opened = edit.Window() != nullptr;
            if (opened) {
                edit.Window()->activateWindow();
                inspect(edit);
            }
            if (edit.Window() != nullptr && edit.Window()->isVisible()) edit.EndDialog(IDCANCEL);
        });
        Dlg().SendCommand(command);
        EXPECT_TRUE(opened) << "no Advanced Edit window open";
    }

    ScriptedPrompts prompts;

private:
    QTemporaryDir folder_;
    QByteArray oldDataHome_;
    std::unique_ptr<CStringTableDlg> dlg_;
};
