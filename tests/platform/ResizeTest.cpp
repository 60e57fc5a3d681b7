// SPDX-License-Identifier: GPL-3.0-or-later
// Windows that grow: at the template's size every control has its template place, a larger
// window moves and stretches the controls by their anchors, and none shrinks below its template.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QResizeEvent>
#include <map>

#include "Dialog.h"
#include "DialogBuilder.h"
#include "Eventually.h"
#include "Templates.h"
#include "resource.h"

namespace {

// The font that DialogUnits measures to turn template units into pixels. The name's length is
// passed along, so the name needs no terminating zero.
QFont TemplateFont(const res::DialogTemplate& t) {
    QFont font(QString::fromLatin1(t.fontName.data(), static_cast<qsizetype>(t.fontName.size())));
    font.setPointSize(t.pointSize);
    return font;
}

// Runs a test on one shown dialog whose template id is the parameter. Places are compared with
// those at the template's size, and ResizeBy grows the window from there. A failed Create in SetUp
// skips the test body, but TearDown still runs.
class ResizeTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dialog_.Create(GetParam()));
        dialog_.ShowWindow(SW_SHOW);
        templateSize_ = dialog_.Window()->size();
    }
    void TearDown() override { dialog_.DestroyWindow(); }

    // The result is dereferenced unchecked: a parameter must be the id of an existing template.
    const res::DialogTemplate& Template() const { return *res::FindDialogTemplate(GetParam()); }
    // The controls, in the template's order (labels without ids too).
    std::vector<QWidget*> Controls() const {
        std::vector<QWidget*> controls;
        // children() may also hold objects that are no widgets, such as layouts, and these are
        // passed over. Qt keeps children in the order they were added, but raise() or lower() on a
        // control would change it and break the match with the template by index.
        for (QObject* child : dialog_.ClientArea()->children())
            if (auto* widget = qobject_cast<QWidget*>(child)) controls.push_back(widget);
        return controls;
    }
    std::vector<QRect> Places() const {
        std::vector<QRect> places;
        for (QWidget* control : Controls()) places.push_back(control->geometry());
        return places;
    }
    // Resizes the window and waits until its client area has followed.
    void ResizeBy(QSize grown) {
        // The growth counts from the template's size, but the expected client size from the
        // present one, so the window must be at its template size when this is called.
        const QSize client = dialog_.ClientArea()->size();
        dialog_.Window()->resize(templateSize_ + grown);
        ASSERT_EVENTUALLY_EQ(dialog_.ClientArea()->size(), client + grown);
    }

    CDialog dialog_{GetParam()};
    QSize templateSize_;
};

TEST_P(ResizeTest, AtTheTemplatesSizeEveryControlHasItsTemplatePlaceBeforeAndAfterGrowing) {
    const res::DialogTemplate& t = Template();
    const DialogUnits units(TemplateFont(t));
    EXPECT_EQ(dialog_.ClientArea()->size(), QSize(units.X(t.cx), units.Y(t.cy)));
    const std::vector<QWidget*> controls = Controls();
    // Fatal, because the loop uses one index for both lists.
    ASSERT_EQ(controls.size(), t.controls.size());
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const res::ControlTemplate& c = t.controls[i];
        if (c.kind == res::ControlKind::Icon) continue;  // an icon takes the icon's own size
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.id));
        EXPECT_EQ(controls[i]->geometry(), QRect(units.X(c.x), units.Y(c.y), units.X(c.cx), units.Y(c.cy)));
    }
    const std::vector<QRect> before = Places();
    ResizeBy({160, 120});
    // Not ResizeBy({0, 0}), which would expect the client area to keep its grown size.
    dialog_.Window()->resize(templateSize_);
    ASSERT_EVENTUALLY_EQ(Places(), before);
}

TEST_P(ResizeTest, ItCannotShrinkBelowTheTemplatesSize) {
    EXPECT_EQ(dialog_.Window()->minimumSize(), templateSize_);
    dialog_.Window()->resize(templateSize_ / 2);
    // Qt clamps a resize to the minimum size at once, so this needs no wait.
    EXPECT_EQ(dialog_.Window()->size(), templateSize_);
}

INSTANTIATE_TEST_SUITE_P(Templates, ResizeTest, ::testing::Values(ids::kMainDialog, ids::kAdvancedEditDialog),
                         [](const auto& info) { return info.param == ids::kMainDialog ? "Main" : "AdvancedEdit"; });

using MainWindowResizeTest = ResizeTest;

// The alias shares the fixture but gives these tests a suite name of their own, so they are
// instantiated for the main dialog alone.
TEST_P(MainWindowResizeTest, TheListGrowsTheButtonsKeepToTheRightAndTheBoxesWiden) {
    const QSize grown(200, 150);
    std::map<int, QRect> before;
    const int ids[] = {ids::kList,     ids::kSearch,   ids::kDelete, ids::kAdd,       ids::kIdBox,
                       ids::kAdvanced, ids::kValueBox, ids::kApply,  ids::kCountLabel};
    for (int id : ids) before[id] = dialog_.GetDlgItem(id)->geometry();
    QLabel* idLabel = nullptr;
    // The label is looked up by its text, ampersand included, instead of by an id.
    for (QLabel* label : dialog_.ClientArea()->findChildren<QLabel*>())
        if (label->text() == "&ID") idLabel = label;
    ASSERT_NE(idLabel, nullptr);
    const QRect idLabelBefore = idLabel->geometry();

    ResizeBy(grown);

    const auto now = [&](int id) { return dialog_.GetDlgItem(id)->geometry(); };
    // adjusted() moves the right and bottom edges and leaves the top left corner: the list becomes
    // 200 wider and 150 taller.
    EXPECT_EQ(now(ids::kList), before[ids::kList].adjusted(0, 0, grown.width(), grown.height())) << "both ways";
    for (int button : {ids::kSearch, ids::kDelete, ids::kAdd})
        EXPECT_EQ(now(button), before[button].translated(grown.width(), 0)) << button << " keeps to the right edge";
    for (int control : {ids::kAdvanced, ids::kApply, ids::kCountLabel})
        EXPECT_EQ(now(control), before[control].translated(grown.width(), grown.height())) << control;
    // The boxes move down by 150 and then widen by 200, so their left edge and height stay as they
    // were.
    for (int box : {ids::kIdBox, ids::kValueBox})
        EXPECT_EQ(now(box), before[box].translated(0, grown.height()).adjusted(0, 0, grown.width(), 0)) << box;
    EXPECT_EQ(idLabel->geometry(), idLabelBefore.translated(0, grown.height())) << "keeps its corner";
    // The gap to the right edge is unchanged. The old gap is taken from the window's width, which
    // relies on the client area being as wide as the window.
    EXPECT_EQ(dialog_.ClientArea()->width() - now(ids::kSearch).right(),
              templateSize_.width() - before[ids::kSearch].right());
}

INSTANTIATE_TEST_SUITE_P(Main, MainWindowResizeTest, ::testing::Values(ids::kMainDialog),
                         [](const auto&) { return "Main"; });

using AdvancedEditResizeTest = ResizeTest;

// The value box grows both ways, and the id box above takes the extra width alone. The buttons
// move by half of it, so as a pair they stay centred: for 120 more they go 60 to the right, and
// 200 down.
TEST_P(AdvancedEditResizeTest, TheValueBoxTakesTheRoomAndTheButtonsStayInTheMiddleAtTheBottom) {
    const QSize grown(120, 200);
    const QRect value = dialog_.GetDlgItem(ids::kValueBox)->geometry();
    const QRect id = dialog_.GetDlgItem(ids::kIdBox)->geometry();
    const QRect apply = dialog_.GetDlgItem(ids::kApply)->geometry();
    const QRect cancel = dialog_.GetDlgItem(ids::kCancel)->geometry();
    ResizeBy(grown);
    EXPECT_EQ(dialog_.GetDlgItem(ids::kValueBox)->geometry(), value.adjusted(0, 0, grown.width(), grown.height()));
    EXPECT_EQ(dialog_.GetDlgItem(ids::kIdBox)->geometry(), id.adjusted(0, 0, grown.width(), 0));
    EXPECT_EQ(dialog_.GetDlgItem(ids::kApply)->geometry(), apply.translated(grown.width() / 2, grown.height()));
    EXPECT_EQ(dialog_.GetDlgItem(ids::kCancel)->geometry(), cancel.translated(grown.width() / 2, grown.height()));
}

INSTANTIATE_TEST_SUITE_P(AdvancedEdit, AdvancedEditResizeTest, ::testing::Values(ids::kAdvancedEditDialog),
                         [](const auto&) { return "AdvancedEdit"; });

TEST(FixedSizeTest, TheOtherWindowsKeepTheirSize) {
    for (int id : {ids::kSearchDialog, ids::kAboutDialog, ids::kLoadingDialog}) {
        CDialog dialog(id);
        ASSERT_TRUE(dialog.Create(id));
        // Equal minimum and maximum sizes are how Qt fixes a window's size.
        EXPECT_EQ(dialog.Window()->minimumSize(), dialog.Window()->maximumSize()) << id;
        EXPECT_FALSE(dialog.Window()->windowFlags() & Qt::WindowMaximizeButtonHint) << id;
        dialog.DestroyWindow();
    }
}

}  // namespace
