// Any bytes as a .cur or .ani file: a clear refusal, or frames whose pictures and hot spots can
// be shown and put in the screen cursor table. Never a crash or a read outside the buffer.
#include <cassert>
#include <cstdint>
#include <string>

#include <QGuiApplication>

#include "chart/editor/DuvMouseCursor.h"
#include "chart/graphics/GraphicClasses.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Decoding the pictures goes through the toolkit's image readers, which need the application.
    static int argc = 1;
    static char name[] = "fuzz_CursorFile";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!QCoreApplication::instance()) new QGuiApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A copy of exactly the given bytes, so the sanitizer sees any read past them.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<TCursorFrame> frames;
    try {
        frames = ReadCursorFile(bytes);
    } catch (const EInvalidGraphic& error) {
        assert(std::string(error.what()).rfind("Invalid cursor file", 0) == 0);
        return 0;
    }
    assert(!frames.empty());
    for (const TCursorFrame& frame : frames) {
        assert(!frame.Image.isNull());
        assert(frame.Image.rect().contains(frame.HotSpot));
        assert(frame.DelayMs >= 0);
    }
    SetScreenCursor(FirstLoadedCursor, std::move(frames));
    QImage picture;
    CursorToPicture(FirstLoadedCursor, picture);
    assert(picture.width() == SystemCursorSize);
    ClearLoadedCursors();
    return 0;
}
