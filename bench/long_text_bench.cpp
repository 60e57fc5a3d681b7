// Times what a long Value costs in the editor, headless, through the handlers a click runs:
// a click on its row until the window has repainted (beside a click on a short row), and
// Advanced Edit until its dialog has been drawn (beside a bare QPlainTextEdit of the Value
// box's size drawing the same text the same way). Prints one "name seconds" line per figure.
//
//   long_text_bench FOLDER KIND BYTES [FIGURE...]
//       KIND   words (the generated Values' words and codes), linefeeds, carets, nospaces
//       FIGURE click, advanced (both when none is named)
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "ByteText.h"
#include "GameTableGenerator.h"
#include "Markup.h"
#include "Prompts.h"
#include "StringTableDlg.h"

namespace {

using Clock = std::chrono::steady_clock;
using murvo::StringTable;

constexpr std::uint32_t kShortEntries = 200;

[[noreturn]] void Fail(const std::string& why) {
    std::cerr << "long_text_bench: " << why << '\n';
    std::exit(2);
}

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

void Report(const char* name, double seconds) { std::printf("%s %.6f\n", name, seconds); }

// A Value of `size` bytes of one kind.
std::string MakeValue(const std::string& kind, std::size_t size) {
    if (kind == "words") return murvo::bench::MakeLongValue(size).substr(0, size);
    if (kind == "linefeeds") return std::string(size, '\n');
    if (kind == "carets") return std::string(size, '^');
    if (kind == "nospaces") {
        std::string value(size, 'a');
        for (std::size_t i = 0; i < size; ++i) value[i] = static_cast<char>('a' + i % 26);
        return value;
    }
    Fail("unknown kind " + kind);
}

// Answers the one file dialog of the open.
class OpenPrompts : public platform::Prompts {
public:
    explicit OpenPrompts(std::string path) : path_(std::move(path)) { platform::InstallPrompts(this); }
    ~OpenPrompts() override { platform::InstallPrompts(nullptr); }

    int MessageBox(QWidget*, const std::string& text, const std::string&, UINT) override {
        Fail("unexpected message: " + text);
    }
    std::optional<std::string> FileDialog(QWidget*, const platform::FileDialogRequest&) override { return path_; }

private:
    std::string path_;
};

// The main window with a small table loaded and one long Value appended as its last row.
class Editor {
public:
    Editor(const std::string& folder, const std::string& longValue) : prompts_(folder + "/Short.bin") {
        {
            std::ofstream game(folder + "/Short.bin", std::ios::binary);
            game << murvo::bench::MakeGameTableBytes(kShortEntries);
        }
        CStringTableDlg::SetWorkFolderForTesting(folder);
        if (!dlg_.Create(102, nullptr)) Fail("the main window cannot be created");
        dlg_.ShowWindow(SW_SHOW);
        QApplication::processEvents();
        dlg_.OnOpenBin();
        if (dlg_.m_nCount != kShortEntries) Fail("the open did not fill the table");
        longRow_ = dlg_.m_list.InsertItem(static_cast<int>(dlg_.m_nCount), "LONG_VALUE");
        dlg_.m_list.SetItemText(longRow_, StringTable::kValueColumn, longValue);
        ++dlg_.m_nCount;
        dlg_.UpdateData(FALSE);
        QApplication::processEvents();
    }
    ~Editor() { dlg_.DestroyWindow(); }

    CStringTableDlg& Dlg() { return dlg_; }
    int LongRow() const { return longRow_; }
    // The short row drawn beside the long one, so that both clicks repaint the same rows.
    int ShortRow() const { return longRow_ - 1; }

private:
    OpenPrompts prompts_;
    CStringTableDlg dlg_;
    int longRow_ = -1;
};

// A click on `row` as the mouse gives it, until the window has repainted with the row's texts
// in the boxes.
double TimeClick(Editor& editor, int row) {
    CStringTableDlg& dlg = editor.Dlg();
    QTableView* view = dlg.m_list.View();
    const QPoint where = view->visualRect(view->model()->index(row, 1)).center();
    const auto start = Clock::now();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, where);
    dlg.Window()->repaint();
    const auto end = Clock::now();
    const auto* valueBox = qobject_cast<QLineEdit*>(dlg.GetDlgItem(ids::kValueBox));
    if (dlg.m_nSelected != row || platform::TextToBytes(valueBox->text()) != dlg.m_list.GetItemText(row, 1))
        Fail("the click did not fill the boxes with row " + std::to_string(row));
    return Seconds(start, end);
}

// A click on `to` after one on `from`, both rows in sight.
double TimeClickAfter(Editor& editor, int from, int to) {
    QTableView* view = editor.Dlg().m_list.View();
    view->scrollTo(view->model()->index(editor.LongRow(), 1), QAbstractItemView::PositionAtBottom);
    TimeClick(editor, from);
    QApplication::processEvents();
    return TimeClick(editor, to);
}

struct AdvancedTimes {
    double dialog;  // from the button to the dialog drawn
    QSize valueBoxSize;
    QTextOption::WrapMode wrap = QTextOption::WordWrap;
    QString shown;
};

// Advanced Edit on `row`; the dialog is drawn, then cancelled, as soon as it is up.
AdvancedTimes TimeAdvanced(Editor& editor, int row) {
    CStringTableDlg& dlg = editor.Dlg();
    dlg.m_list.SetSelectionMark(row);
    AdvancedTimes times;
    std::optional<Clock::time_point> drawn;
    const auto start = Clock::now();
    QTimer::singleShot(0, [&] {
        QDialog* window = dlg.m_advancedDlg.Window();
        auto* box = qobject_cast<QPlainTextEdit*>(dlg.m_advancedDlg.GetDlgItem(ids::kValueBox));
        if (window == nullptr || box == nullptr) Fail("Advanced Edit did not open");
        window->repaint();
        drawn = Clock::now();
        times.valueBoxSize = box->size();
        times.wrap = box->wordWrapMode();
        times.shown = box->toPlainText();
        dlg.m_advancedDlg.SendCommand(IDCANCEL);
    });
    dlg.OnAdvanced();
    if (!drawn) Fail("Advanced Edit did not show its dialog");
    times.dialog = Seconds(start, *drawn);
    return times;
}

// The baseline: a bare box of the same size, wrapping the same way, drawing the same text.
// Wrapping as Qt's default would (at word boundaries, else anywhere) costs the square of the
// length of a run without a break, which no dialog could beat.
double TimeBareEdit(const AdvancedTimes& advanced) {
    const auto start = Clock::now();
    {
        QPlainTextEdit box;
        box.resize(advanced.valueBoxSize);
        box.setWordWrapMode(advanced.wrap);
        box.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        box.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Shown first, so that the text is laid out once, at the box's own width.
        box.show();
        box.setPlainText(advanced.shown);
        box.repaint();
    }
    return Seconds(start, Clock::now());
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() < 3) {
        std::cerr << "usage: long_text_bench FOLDER words|linefeeds|carets|nospaces BYTES [click] [advanced]\n";
        return 1;
    }
    const std::string value = MakeValue(args[1], std::strtoull(args[2].c_str(), nullptr, 10));
    const std::vector<std::string> only(args.begin() + 3, args.end());
    const auto wanted = [&](const std::string& name) {
        return only.empty() || std::find(only.begin(), only.end(), name) != only.end();
    };
    Editor editor(args[0], value);
    if (wanted("click")) {
        // Each click runs once before it is timed, so that neither pays for first use alone.
        // The short row's click comes from another short row, the long row's from a short one.
        const int shortRow = editor.ShortRow();
        TimeClickAfter(editor, shortRow - 1, shortRow);
        TimeClickAfter(editor, shortRow, editor.LongRow());
        Report("click_short", TimeClickAfter(editor, shortRow - 1, shortRow));
        Report("click_long", TimeClickAfter(editor, shortRow, editor.LongRow()));
    }
    if (wanted("advanced")) {
        // A short row first, so that the long one does not pay for the dialog's first use; the
        // bare box likewise.
        TimeBareEdit(TimeAdvanced(editor, editor.ShortRow()));
        const AdvancedTimes advanced = TimeAdvanced(editor, editor.LongRow());
        if (advanced.shown != platform::BytesToText(murvo::CodesToTags(value)))
            Fail("Advanced Edit shows another text");
        Report("advanced_dialog", advanced.dialog);
        Report("bare_edit", TimeBareEdit(advanced));
    }
    return 0;
}
