// Any bytes as a picture file chosen through the picture choice, then counted by the filter
// editor's histogram: either a clear error with the picture left empty, or a picture whose
// counts add up to its pixels. Never a crash or a leak. The first byte picks the file's kind.
#include <cassert>
#include <cstdint>
#include <fstream>
#include <numeric>
#include <string>

#include <QGuiApplication>

#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvFiltersEditor.h"
#include "chart/graphics/DuvPicture.h"
#include "chart/graphics/GraphicClasses.h"
#include "platform/core/SysUtils.h"
#include "platform/ui/ScriptedUiServices.h"
#include "support/FuzzFiles.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static int argc = 1;
    static char name[] = "fuzz_FiltersEditor";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!QCoreApplication::instance()) new QGuiApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    static const char* const extensions[] = {"bmp", "jpg", "png", "gif", "ico"};
    const std::string file = qbtest::FuzzTempFolder("fuzz_FiltersEditor") + "/picture." + extensions[data[0] % 5];
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));

    TScriptedUiServices ui;
    TScopedUiServices scope(ui);
    ui.Push(TUiAnswer::OpenFile(file));
    TDuvPicture picture;
    try {
        LoadOrClearPicture(nullptr, picture);
    } catch (const Exception& error) {
        assert(!std::string(error.what()).empty());
        assert(!picture.HasGraphic());
        return 0;
    }
    assert(picture.HasGraphic());
    const QImage& image = *picture.Graphic();
    const TPictureHistogram counts = PictureHistogram(image);
    const auto pixels = static_cast<std::uint64_t>(image.width()) * static_cast<std::uint64_t>(image.height());
    assert(std::accumulate(counts.Red.begin(), counts.Red.end(), std::uint64_t{0}) == pixels);
    assert(std::accumulate(counts.Blue.begin(), counts.Blue.end(), std::uint64_t{0}) == pixels);
    assert(!counts.HasAlpha || std::accumulate(counts.Alpha.begin(), counts.Alpha.end(), std::uint64_t{0}) == pixels);
    (void)pixels;
    return 0;
}
