/*
 * Makes a test pattern, runs outside programs and takes simple measurements from what they return.
 * RunProgram captures a program's standard output, which PnmSize can then parse when it is a PNM
 * file.
 */
#include "support_Pictures.h"

#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>
#include <sstream>

namespace pictures {

QImage Pattern(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb((x * 37) % 256, (y * 53) % 256, (x * y * 11 + 7) % 256));
    return image;
}

std::string RunProgram(const std::vector<std::string>& arguments, int* exitCode)
{
    QStringList rest;
    for (std::size_t i = 1; i < arguments.size(); ++i) rest << QString::fromStdString(arguments[i]);
    QProcess process;
    process.start(QString::fromStdString(arguments[0]), rest);
    const bool finished = process.waitForFinished(30000);
    // A timeout after 30 seconds or a crash becomes -1, so it cannot pass for success. A caller
    // that passes exitCode must check it, since the expectation below is then skipped.
    const int code = finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    if (exitCode) *exitCode = code;
    else EXPECT_EQ(code, 0) << arguments[0] << ": " << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput().toStdString();
}

void PnmSize(const std::string& pnm, int& width, int& height)
{
    std::istringstream in(pnm);
    std::string magic;
    // Empty text leaves both at -1.
    width = height = -1;
    in >> magic >> width >> height;
}

double MeanDarkRun(const QImage& image)
{
    long runs = 0, dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        // Starts anew on each row, so a run never continues across the picture's edge. A row of
        // dark, dark, light, dark adds 3 to dark and 2 to runs, a mean of 1.5.
        bool inRun = false;
        for (int x = 0; x < image.width(); ++x) {
            const bool isDark = qGray(image.pixel(x, y)) < 128;
            dark += isDark;
            runs += isDark && !inRun;
            inRun = isDark;
        }
    }
    return runs ? static_cast<double>(dark) / static_cast<double>(runs) : 0;
}

}  // namespace pictures
