// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A project's languages: the source's and the translation's, as language tags ("en", "de",
// "pt-BR"). OK takes them only when both read as tags.
#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

class LanguagesDialog final : public QDialog {
    Q_OBJECT
public:
    LanguagesDialog(QWidget* parent, const std::string& source, const std::string& target);

    std::string Source() const;
    std::string Target() const;
    QLineEdit* SourceBox() const { return source_; }
    QLineEdit* TargetBox() const { return target_; }
    QPushButton* OkButton() const { return ok_; }

private:
    void Check();

    QLineEdit* source_ = nullptr;
    QLineEdit* target_ = nullptr;
    QLabel* problem_ = nullptr;
    QPushButton* ok_ = nullptr;
};
