#pragma once
// The chart fuzz targets draw what they read once on a small real canvas too: the recording
// canvas makes no pixels, so what a file makes real drawing cost or do wrong would go unfuzzed.
#include <QGuiApplication>

#include "chart/engine/DuvPanel.h"
#include "platform/core/SysUtils.h"

namespace qbtest {

// Text needs fonts and fonts an application object, as in the program.
inline void StartFuzzApplication(const char* name)
{
    if (QCoreApplication::instance()) return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static std::string program = name;
    static char* argv[] = {program.data(), nullptr};
    new QGuiApplication(argc, argv);
}

// One drawing on the panel's own canvas (the plain or the smooth one, as the file chose) into a
// 160 x 120 picture.
inline void DrawOnSmallCanvas(TCustomDuvPanel& panel)
{
    StartFuzzApplication("fuzz_chart");
    try {
        panel.RenderBitmap(clWhite, {0, 0, 160, 120}, 0);
    } catch (const Exception&) {
    }
}

}  // namespace qbtest
