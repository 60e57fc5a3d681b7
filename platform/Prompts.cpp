// SPDX-License-Identifier: GPL-3.0-or-later
// The real prompts: Qt's message box and file dialog, and the seam that tests replace.
#include "Prompts.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStringDecoder>
#include <QStringList>

#include "ByteText.h"

namespace platform {
namespace {

// Messages are UTF-8; one that is not (a table text quoted whole) shows in the table's code page.
QString MessageText(const std::string& text) {
    // MessageBox() sends both its text and its caption through here. Text that decodes without an
    // error is shown as UTF-8, and the table's code page is tried only after that fails.
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The type must be QString and not auto: decode() returns a lazy proxy, and the conversion to
    // QString is what runs the decoder. Otherwise hasError() below would be asked before a byte
    // was read.
    const QString decoded = utf8.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    return utf8.hasError() ? widgets::BytesToText(text) : decoded;
}

// The mask is needed because `type` also carries the buttons in its low four bits: MB_YESNO |
// MB_ICONWARNING is 0x34, and 0x34 & 0xF0 leaves 0x30, the warning icon.
QMessageBox::Icon IconOf(UINT type) {
    switch (type & MB_ICON_MASK) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

class QtPrompts final : public Prompts {
public:
    // Each case adds its buttons, names the one Enter takes and the one Escape or closing the
    // window takes, and maps the clicked button to an answer by comparing pointers. The box owns
    // the buttons, so those pointers hold until it goes out of scope.
    int MessageBox(QWidget* owner, const std::string& text, const std::string& caption, UINT type) override {
        QMessageBox box(IconOf(type), MessageText(caption), MessageText(text), QMessageBox::NoButton, owner);
        switch (type & MB_BUTTONS_MASK) {
        case MB_OKCANCEL: {
            QPushButton* ok = box.addButton(QMessageBox::Ok);
            QPushButton* cancel = box.addButton(QMessageBox::Cancel);
            box.setDefaultButton(ok);
            box.setEscapeButton(cancel);
            box.exec();
            // Whatever is not the OK button counts as a cancel, so a dismissed box never reads as
            // consent.
            return box.clickedButton() == ok ? IDOK : IDCANCEL;
        }
        case MB_YESNOCANCEL: {
            // Each answer has its letter, so the question can be answered from the keyboard.
            QPushButton* save = box.addButton(QMessageBox::Save);
            save->setText(QMessageBox::tr("&Save"));
            QPushButton* discard = box.addButton(QMessageBox::Discard);
            discard->setText(QMessageBox::tr("&Discard"));
            box.addButton(QMessageBox::Cancel)->setText(QMessageBox::tr("&Cancel"));
            box.setDefaultButton(save);
            box.setEscapeButton(QMessageBox::Cancel);
            box.exec();
            if (box.clickedButton() == save) return IDYES;
            if (box.clickedButton() == discard) return IDNO;
            return IDCANCEL;
        }
        case MB_OVERWRITESAVEASCANCEL: {
            QPushButton* overwrite = box.addButton(QMessageBox::tr("&Overwrite"), QMessageBox::DestructiveRole);
            QPushButton* saveAs = box.addButton(QMessageBox::tr("Save &As..."), QMessageBox::AcceptRole);
            box.addButton(QMessageBox::Cancel)->setText(QMessageBox::tr("&Cancel"));
            // Enter takes Save As..., so replacing the file needs a deliberate Overwrite.
            box.setDefaultButton(saveAs);
            box.setEscapeButton(QMessageBox::Cancel);
            box.exec();
            if (box.clickedButton() == overwrite) return IDYES;
            if (box.clickedButton() == saveAs) return IDNO;
            return IDCANCEL;
        }
        // There is no third answer here: Escape and closing the window both give IDNO, so a caller
        // that must tell a dismissal from a No needs MB_YESNOCANCEL.
        case MB_YESNO: {
            QPushButton* yes = box.addButton(QMessageBox::Yes);
            yes->setText(QMessageBox::tr("&Yes"));
            QPushButton* no = box.addButton(QMessageBox::No);
            no->setText(QMessageBox::tr("&No"));
            box.setDefaultButton(yes);
            box.setEscapeButton(no);
            box.exec();
            return box.clickedButton() == yes ? IDYES : IDNO;
        }
        // MB_OK ends up here, and so does a button value without a case of its own; the answer is
        // IDOK however the box is closed.
        default:
            box.addButton(QMessageBox::Ok);
            box.setEscapeButton(QMessageBox::Ok);
            box.exec();
            return IDOK;
        }
    }

    bool OpenUrl(QWidget*, const QUrl& url) override { return QDesktopServices::openUrl(url); }

    // Paths pass through decodeName() on the way in and encodeName() on the way out, so they are
    // in the system's file name encoding, while the title is UTF-8.
    std::optional<std::string> FileDialog(QWidget* owner, const FileDialogRequest& request) override {
        QFileDialog dialog(owner);
        dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        // The user sees the filters' own descriptions; Qt reads the patterns we add after them.
        QFileDialog::Options options = QFileDialog::HideNameFilterDetails;
        if (request.save && !request.confirmOverwrite) options |= QFileDialog::DontConfirmOverwrite;
        dialog.setOptions(options);
        dialog.setNameFilter(QtFilterFromFrameworkFilter(request.filter));
        if (!request.title.empty()) dialog.setWindowTitle(QString::fromStdString(request.title));
        // The folder is set only when it exists, but the name is proposed either way: with
        // "/gone/a.txt" the dialog still offers a.txt. A bare "a.txt" has "." as its folder, which
        // is the working directory.
        if (!request.initialName.empty()) {
            const QFileInfo initial(QFile::decodeName(request.initialName.c_str()));
            if (initial.dir().exists()) dialog.setDirectory(initial.dir());
            dialog.selectFile(initial.fileName());
        }
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        const QStringList chosen = dialog.selectedFiles();
        if (chosen.isEmpty()) return std::nullopt;
        return QFile::encodeName(chosen.first()).toStdString();
    }
};

QtPrompts& TheQtPrompts() {
    static QtPrompts prompts;
    return prompts;
}

// Null selects the Qt prompts. CurrentPrompts() reads this anew on each call, so an installed
// object must stay alive until another, or nullptr, takes its place.
Prompts* installed = nullptr;

// "*.*" means every file, also one without a dot in its name.
QString QtPatterns(const QString& patterns) {
    // Qt separates patterns with spaces where the framework uses semicolons, so blanks around each
    // are trimmed first: "*.txt; *.*;" becomes "*.txt *".
    QStringList out;
    for (const QString& pattern : patterns.split(';', Qt::SkipEmptyParts)) {
        const QString trimmed = pattern.trimmed();
        if (trimmed.isEmpty()) continue;
        out << (trimmed == QLatin1String("*.*") ? QStringLiteral("*") : trimmed);
    }
    return out.join(' ');
}

}  // namespace

Prompts& CurrentPrompts() { return installed ? *installed : TheQtPrompts(); }

void InstallPrompts(Prompts* prompts) { installed = prompts; }

QString QtFilterFromFrameworkFilter(const std::string& filter) {
    const QStringList parts = QString::fromLatin1(filter.data(), static_cast<qsizetype>(filter.size())).split('|');
    QStringList filters;
    // Parts go in pairs, description then patterns, and one without a partner is left out.
    // "A|*.a|" splits into three parts, of which the last, empty one is never reached; "A|*.a||"
    // gives a fourth, and that empty pair is skipped below.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty() && parts[i + 1].isEmpty()) continue;
        filters << parts[i] + QStringLiteral(" (") + QtPatterns(parts[i + 1]) + QStringLiteral(")");
    }
    return filters.join(QStringLiteral(";;"));
}

std::string AfxGetAppName() {
    QString name;
    // The file path can be asked for only once an application object exists; before that the fixed
    // name below answers. Only the last extension goes: "edit.v2.exe" gives "edit.v2".
    if (QCoreApplication::instance()) name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return name.isEmpty() ? std::string("murvoedit") : name.toStdString();
}

}  // namespace platform
