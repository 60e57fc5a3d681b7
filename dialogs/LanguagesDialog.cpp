// SPDX-License-Identifier: GPL-3.0-or-later
#include "LanguagesDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ProjectGlossary.h"

// Edits two language tags and lets OK be pressed only while both pass IsLanguageTag. A change in
// either box runs Check, which reads them through Source and Target, so the text judged is the
// same trimmed text a caller gets. Nothing is stored apart from the boxes: the accessors give the
// typed text after Cancel too, so a caller has to look at the dialog's result first.
LanguagesDialog::LanguagesDialog(QWidget* parent, const std::string& source, const std::string& target)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Project Languages"));
    auto* column = new QVBoxLayout(this);
    auto* explanation = new QLabel(QStringLiteral("The translation memory's suggestions and the glossary are kept "
                                                  "by these languages (en, de, pt-BR)."),
                                   this);
    explanation->setWordWrap(true);
    column->addWidget(explanation);
    auto* form = new QFormLayout();
    source_ = new QLineEdit(QString::fromStdString(source), this);
    target_ = new QLineEdit(QString::fromStdString(target), this);
    form->addRow(QStringLiteral("&Source language:"), source_);
    form->addRow(QStringLiteral("&Translation's language:"), target_);
    column->addLayout(form);
    problem_ = new QLabel(this);
    column->addWidget(problem_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(source_, &QLineEdit::textChanged, this, &LanguagesDialog::Check);
    connect(target_, &QLineEdit::textChanged, this, &LanguagesDialog::Check);
    // The boxes got their texts before textChanged was connected, so the tags given are judged
    // here; without this call OK would start enabled even for a wrong one.
    Check();
    target_->setFocus();
}

std::string LanguagesDialog::Source() const { return source_->text().trimmed().toStdString(); }
std::string LanguagesDialog::Target() const { return target_->text().trimmed().toStdString(); }

// The source is judged first: with both wrong only its problem shows, and the translation's
// follows once the source holds.
void LanguagesDialog::Check() {
    QString problem;
    if (!murvo::project::IsLanguageTag(Source()))
        problem = QStringLiteral("The source language is not a language tag.");
    else if (!murvo::project::IsLanguageTag(Target()))
        problem = QStringLiteral("The translation's language is not a language tag.");
    problem_->setText(problem);
    problem_->setVisible(!problem.isEmpty());
    ok_->setEnabled(problem.isEmpty());
}
