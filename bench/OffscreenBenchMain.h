#pragma once

#include "BenchRun.h"
#include "platform/Clock.h"
#include "platform/ManualClock.h"

#include <QApplication>
#include <benchmark/benchmark.h>

// The main of the view benchmarks: Qt's offscreen platform unless another is named, and a manual
// clock, so that nothing moves by itself while a frame is measured.
inline int runOffscreenBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::Clock::setInstance(std::make_shared<platform::ManualClock>());
    const int status = bench::run(argc, argv);
    platform::Clock::setInstance(nullptr);
    return status;
}
