// SPDX-License-Identifier: GPL-3.0-or-later
// Every Alt+letter of a window reaches one thing: the menu titles and the main window's
// controls share no letter, nor do the items of one menu or the controls of one dialog.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "Templates.h"
#include "resource.h"

namespace {

// The letter after a single '&' ("&&" is a plain ampersand), lower case; 0 when there is none.
char Mnemonic(std::string_view text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
    }
    return 0;
}

// Fails naming both texts when two of `texts` share a letter.
void ExpectNoClash(const std::vector<std::string_view>& texts, const std::string& where) {
    std::map<char, std::string_view> taken;
    for (std::string_view text : texts) {
        const char letter = Mnemonic(text);
        if (letter == 0) continue;
        const auto [it, fresh] = taken.emplace(letter, text);
        EXPECT_TRUE(fresh) << where << ": \"" << text << "\" and \"" << it->second << "\" share Alt+" << letter;
    }
}

std::vector<std::string_view> ControlTexts(int dialog) {
    std::vector<std::string_view> texts;
    for (const res::ControlTemplate& control : res::FindDialogTemplate(dialog)->controls) texts.push_back(control.text);
    return texts;
}

void ExpectNoClashInMenu(const std::vector<res::MenuItem>& items, const std::string& where) {
    std::vector<std::string_view> texts;
    for (const res::MenuItem& item : items) {
        texts.push_back(item.text);
        if (!item.items.empty()) ExpectNoClashInMenu(item.items, where + " > " + std::string(item.text));
    }
    ExpectNoClash(texts, where);
}

TEST(MnemonicsTest, TheMenuTitlesAndTheMainWindowsControlsShareNoLetter) {
    std::vector<std::string_view> texts = ControlTexts(ids::kMainDialog);
    for (const res::MenuItem& popup : *res::FindMenu(ids::kMainMenu)) texts.push_back(popup.text);
    ExpectNoClash(texts, "the main window");
}

TEST(MnemonicsTest, TheItemsOfEachMenuShareNoLetter) { ExpectNoClashInMenu(*res::FindMenu(ids::kMainMenu), "menu"); }

TEST(MnemonicsTest, TheControlsOfEachDialogShareNoLetter) {
    for (int dialog : {ids::kLoadingDialog, ids::kAboutDialog, ids::kAdvancedEditDialog, ids::kSearchDialog})
        ExpectNoClash(ControlTexts(dialog), "dialog " + std::to_string(dialog));
}

TEST(MnemonicsTest, TheLetterIsTheOneAfterASingleAmpersand) {
    EXPECT_EQ(Mnemonic("Vie&w"), 'w');
    EXPECT_EQ(Mnemonic("Save && &Quit"), 'q');
    EXPECT_EQ(Mnemonic("Text Strings:"), 0);
}

}  // namespace
