// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main of a benchmark program that drives widgets: a headless application object around
// Google Benchmark's run, and the program's widgets let go before that object ends.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <functional>

namespace murvo::bench {

inline int RunWidgetBenchmarks(int argc, char** argv, const std::function<void()>& releaseWidgets) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    releaseWidgets();
    return 0;
}

}  // namespace murvo::bench
