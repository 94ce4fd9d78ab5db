#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include "chart/graphics/ChartGraphicsModules.h"
#include "chart/graphics/DuvConst.h"
#include "chart/graphics/DuvFilters.h"
#include "chart/graphics/DuvFont.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvCanvas.h"
#include "chart/graphics/DuvHtml.h"
#include "chart/graphics/ResourceFonts.h"
#include "platform/core/StringList.h"

using testing::ElementsAre;

TEST(ChartGraphicsModules, StartAndShutdownInOrder)
{
    InitializeChartGraphicsModules();
    // the canvas module read its default font from the table the text module had just set
    EXPECT_EQ(DefaultFontName, "Arial");
    EXPECT_EQ(DefaultFontSize, 8);
    EXPECT_EQ(TDuvFont().Name(), "Arial");
    EXPECT_EQ(DrawHtmlTextHook, &DrawHtmlText);
    // the filter module turns gradients and lists its filters
    EXPECT_EQ(GradientRotateHook, &RotateGradientBitmap);
    ASSERT_NE(FilterClassNames(), nullptr);
    EXPECT_EQ(FilterClassNames()->Count(), 25);

    // the digital fonts answer to the program's family names
    for (const char* family : {"Elektra", "DS-Digital"}) {
        const QString actual = QFontInfo(QFont(QString::fromLatin1(family))).family();
        EXPECT_TRUE(actual.startsWith("DSEG")) << family << " -> " << actual.toStdString();
    }
    EXPECT_NE(DigitalFontHandles[0], 0);
    EXPECT_NE(DigitalFontHandles[1], 0);
    TStringList names;
    ListDigitalFontNames(names);
    EXPECT_EQ(names.Text(), "Elektra\r\nDS-Digital\r\n");

    FinalizeChartGraphicsModules();
    names.Clear();
    ListDigitalFontNames(names);
    EXPECT_EQ(names.Count(), 0) << "no names once the fonts are gone";
    EXPECT_EQ(DrawHtmlTextHook, nullptr);
    EXPECT_EQ(GradientRotateHook, nullptr);
    EXPECT_EQ(FilterClassNames(), nullptr);
    EXPECT_EQ(DigitalFontHandles[0], 0);
    EXPECT_EQ(DigitalFontHandles[1], 0);
    EXPECT_EQ(DuvMsgGalleryLine, "");
    EXPECT_EQ(QFontDatabase::applicationFontFamilies(0).size(), 0);
    ChartFileExtension = "duv";
}

namespace {
// One character in the given family, 40 pixels high, black on white.
QImage DigitalCharacter(const char* family, QChar c)
{
    QImage image(60, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(40);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(5, 50, QString(c));
    return image;
}

bool HasInk(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) return true;
    return false;
}
}  // namespace

// The bar face draws every character of the gauges' default texts ("MHz", "FREQ") and of
// their number formats (digits, sign, thousands comma, decimal point), letters as letters:
// capitals apart from small ones, an M apart from an N. Digits stay the segment face's own.
TEST(ChartGraphicsModules, TheBarFaceDrawsTheGaugesCharacters)
{
    InitializeChartGraphicsModules();
    for (const QChar c : QStringLiteral("MHzFREQ0123456789-,.Freq"))
        EXPECT_TRUE(HasInk(DigitalCharacter("DS-Digital", c))) << QString(c).toStdString();
    const std::pair<char, char> apart[] = {{'M', 'N'}, {'z', 'Z'}, {'e', 'E'}, {'q', 'Q'}, {'r', 'R'}, {'h', 'H'}};
    for (const auto& [a, b] : apart)
        EXPECT_NE(DigitalCharacter("DS-Digital", QChar(a)), DigitalCharacter("DS-Digital", QChar(b))) << a << " " << b;
    const QRawFont bar = QRawFont::fromFont(QFont(QStringLiteral("DS-Digital")));
    for (const QChar c : QStringLiteral("0123456789.-"))
        EXPECT_TRUE(bar.supportsCharacter(c)) << QString(c).toStdString() << " in segments";
    FinalizeChartGraphicsModules();
}

TEST(ChartGraphicsModules, MissingFontResourceInstallsNothing)
{
    EXPECT_EQ(AddResourceFont("NOSUCHFONT", "Nothing"), 0);
}
