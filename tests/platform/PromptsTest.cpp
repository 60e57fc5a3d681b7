#include <gtest/gtest.h>

#include "Prompts.h"

TEST(PromptsTest, FrameworkFiltersBecomeQtFilters) {
    struct Case {
        const char* filter;
        const char* qt;
    };
    const Case cases[] = {
        {"Brannox Text Files (Murvo*.bin)|Murvo*.bin|All Files (*.*)|*.*|",
         "Brannox Text Files (Murvo*.bin) (Murvo*.bin);;All Files (*.*) (*)"},
        {"Text Files (*.txt)|*.txt|", "Text Files (*.txt) (*.txt)"},
        {"Texts|*.txt;*.log|", "Texts (*.txt *.log)"},
        {"No trailing bar|*.bin", "No trailing bar (*.bin)"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::QtFilterFromFrameworkFilter(c.filter).toStdString(), c.qt) << c.filter;
}

TEST(PromptsTest, TheApplicationNameIsTheExecutablesNameWithoutExtension) {
    EXPECT_EQ(platform::AfxGetAppName(), "PromptsTest");
}
