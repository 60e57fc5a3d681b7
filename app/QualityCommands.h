// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's Tools beyond the check: the pseudo-translation of the open table, and the
// preferences (the preview's colours, the checks beside the codes', the spelling language).
#include <string>

class CAdvancedEdit;
class CStringTableDlg;
class TableDocument;

// Tools > Make Pseudo-Translation...: every Value of the table made visibly foreign, written to
// a game file or line-pair text the user names; the open table stays as it was.
void OnMakePseudoTranslation(CStringTableDlg& window);
// Tools > Preferences...: the choices are kept in the settings and taken at once.
void OnPreferences(CStringTableDlg& window);
// At start: the colours, checks and spelling kept from the last run; a spelling language whose
// dictionary has gone is told of once.
void TakeSavedPreferences(CStringTableDlg& window);
struct SpellingService;

// What a box needs to underline misspelt words in the spelling language chosen, a word added to
// the dictionary kept in the user's own list; an empty service when no language is chosen.
SpellingService SpellingFor(CStringTableDlg& window);
// When a project opens, its own checks, spelling language and words hold; when it closes, the
// user's preferences again. The translation pane underlines misspelt words as Advanced Edit does.
void TakeProjectChecks(CStringTableDlg& window);
// Advanced Edit underlines misspelt words when a spelling language is chosen.
void OfferSpelling(CStringTableDlg& window, CAdvancedEdit& dialog);
// The user's own words for a spelling language, in UTF-8, as kept in the data folder.
std::string DictionaryWordsFile(const std::string& language);
