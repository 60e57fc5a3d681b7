// SPDX-License-Identifier: GPL-3.0-or-later
// murvoedit's man page names every command of the menu, as the menu shows it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "Templates.h"
#include "resource.h"

namespace {

// The man page's text without its font changes and escapes, as a reader sees the words.
std::string ManPageWords() {
    std::ifstream in(MURVO_TEST_DATA "/../../packaging/man/murvoedit.1");
    std::string page{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    page = std::regex_replace(page, std::regex(R"(\\f[BIRP])"), "");
    page = std::regex_replace(page, std::regex(R"(\\-)"), "-");
    page = std::regex_replace(page, std::regex(R"(\\&)"), "");
    return page;
}

// "Save to &Current File\tCtrl+S" as it reads: "Save to Current File".
std::string Shown(std::string_view item) {
    std::string text(item.substr(0, item.find('\t')));
    std::erase(text, '&');
    return text;
}

void ExpectEveryItem(const std::vector<res::MenuItem>& items, const std::string& page) {
    for (const res::MenuItem& item : items) {
        if (item.text.empty() || item.text == "Code &Page") continue;  // the code pages are the page's own list
        EXPECT_NE(page.find(Shown(item.text)), std::string::npos) << "murvoedit.1 lacks " << Shown(item.text);
        ExpectEveryItem(item.items, page);
    }
}

TEST(ManPageTest, EveryMenuCommandIsInTheManPage) {
    const std::string page = ManPageWords();
    ASSERT_NE(page.find("MENU COMMANDS"), std::string::npos);
    ExpectEveryItem(*res::FindMenu(ids::kMainMenu), page);
}

}  // namespace
