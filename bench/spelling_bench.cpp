// SPDX-License-Identifier: GPL-3.0-or-later
// Times a keystroke in a box of a 1 MiB Value with the spelling underlined, and the check of
// the words shown that follows a pause in the typing; prints them as rows of bench tables.
#include <QApplication>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "ByteTextInput.h"
#include "CodePage.h"
#include "Spelling.h"
#include "SpellingUnderline.h"

namespace {

double Milliseconds(std::chrono::steady_clock::duration elapsed) {
    return std::chrono::duration<double, std::milli>(elapsed).count();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::unique_ptr<murvo::exchange::SpellChecker> opened;
    if (!murvo::exchange::SpellChecker::Open("de_DE", murvo::exchange::CodePage(), opened).ok()) {
        std::fprintf(stderr, "spelling_bench: no de_DE dictionary\n");
        return 2;
    }
    std::shared_ptr<murvo::exchange::SpellChecker> checker(std::move(opened));
    widgets::ByteTextEdit box(nullptr, {});
    box.resize(600, 300);
    QString text;
    while (text.size() < (1 << 20)) text += QStringLiteral("Das Schwerd ist gut und die Burg steht noch. ");
    box.SetText(text);
    box.show();
    // The box's own work on a keystroke is the baseline: the same keys with and without the
    // spelling underlined, in turns, so that both meet the same machine.
    constexpr int kPairs = 5;
    constexpr int kKeys = 20;
    const auto typeKeys = [&] {
        const auto start = std::chrono::steady_clock::now();
        for (int key = 0; key < kKeys; ++key) QTest::keyClick(&box, Qt::Key_A, Qt::NoModifier);
        QCoreApplication::processEvents();
        return Milliseconds(std::chrono::steady_clock::now() - start) / kKeys;
    };
    std::vector<double> extra;
    double with = 0;
    double without = 0;
    std::unique_ptr<SpellingUnderline> underline;
    for (int pair = 0; pair <= kPairs; ++pair) {
        underline.reset();
        const double plain = typeKeys();
        SpellingService spelling;
        spelling.misspelt = [&checker](std::string_view shown) {
            std::vector<std::pair<std::size_t, std::size_t>> words;
            for (const murvo::exchange::WordSpan& word : checker->Misspelt(shown))
                words.emplace_back(word.begin, word.size);
            return words;
        };
        underline = std::make_unique<SpellingUnderline>(&box, spelling);
        underline->UpdateNow();
        const double spelt = typeKeys();
        if (pair == 0) continue;  // warm-up
        extra.push_back(spelt - plain);
        with += spelt / kPairs;
        without += plain / kPairs;
    }
    std::sort(extra.begin(), extra.end());
    const double median = extra[extra.size() / 2];
    constexpr int kUpdates = 20;
    const auto start = std::chrono::steady_clock::now();
    for (int update = 0; update < kUpdates; ++update) underline->UpdateNow();
    const double update = Milliseconds(std::chrono::steady_clock::now() - start) / kUpdates;
    // What the spelling does on a keystroke itself: the handlers of the box's change signal,
    // timed apart from the box's own layout, which the pairs above cannot tell from noise.
    constexpr int kSignals = 10000;
    const auto signalStart = std::chrono::steady_clock::now();
    for (int signal = 0; signal < kSignals; ++signal) emit box.textChanged();
    const double handlers = Milliseconds(std::chrono::steady_clock::now() - signalStart) / kSignals;
    const bool ok = handlers <= 2.0;
    std::printf(
        "| the spelling's work on a keystroke in a box of a 1 MiB Value (its change handlers, mean of %d) | "
        "%.4f ms | | | \u2264 2 ms | %s |\n",
        kSignals, handlers, ok ? "ok" : "MISSES");
    std::printf(
        "| a keystroke in that box with the spelling, vs without (%d pairs of %d keys; the box's own layout) "
        "| %.1f ms | %.1f ms | %+.1f ms [%+.1f\u2013%+.1f] | | |\n",
        kPairs, kKeys, with, without, median, extra.front(), extra.back());
    std::printf("| the check of the words shown, after a pause in the typing (mean of %d) | %.2f ms | | | | |\n",
                kUpdates, update);
    return ok ? 0 : 1;
}
