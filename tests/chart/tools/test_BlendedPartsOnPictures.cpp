// Blended parts of a chart (the scroll pager's band, a transparent series, the back wall) drawn
// straight onto painters over images of several formats.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

#include "chart/engine/Chart.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/series/Series.h"
#include "chart/tools/DuvScrollPagerTool.h"
#include "chart/tools/support_ToolsTest.h"

namespace {

// A chart drawn straight onto a painter's image (an export, a grab into a transparent picture)
// with its blended parts (the pager's band, a transparent series, the back wall) keeps the image
// in its own format and gives the picture it gives on a plain one, with every canvas class.
TEST(BlendedPartsOnPictures, TheChartKeepsThePictureAndItsFormatWithEveryCanvas)
{
    toolstest::TModulesStarted modules;
    TChart chart;
    toolstest::PlainChart(chart, 400, 300);
    auto* line = new TLineSeries(&chart);
    line->SetParentChart(&chart);
    for (int i = 0; i <= 9; ++i) line->AddPointXY(i * 10.0, (i * 7) % 5 + 1.0);
    auto* pager = new TScrollPagerTool(&chart);
    pager->SetParentChart(&chart);
    pager->SetSeries(line);
    chart.SetView3D(true);
    line->SetTransparency(40);
    chart.Walls()->Back()->SetTransparency(30);
    ASSERT_NE(CanvasClassList, nullptr);
    for (const TCanvasClass& canvasClass : *CanvasClassList) {
        SCOPED_TRACE(canvasClass.ClassName);
        chart.ReplaceCanvas(canvasClass.Create(), canvasClass.ClassName);
        auto draw = [&](QImage::Format format) {
            QImage image(400, 300, format);
            image.fill(Qt::white);
            QPainter painter(&image);
            chart.DrawToCanvasUnbuffered(&painter, {0, 0, 400, 300});
            painter.end();
            return image;
        };
        const QImage plain = draw(QImage::Format_RGB32);
        struct Case {
            QImage::Format format;
            int tolerance;  // the paint engine rounds some smoothed edges of 24-bit pictures by a step
        };
        for (const Case& c : {Case{QImage::Format_ARGB32, 0}, Case{QImage::Format_ARGB32_Premultiplied, 0},
                              Case{QImage::Format_RGB888, 1}}) {
            const QImage image = draw(c.format);
            EXPECT_EQ(image.format(), c.format);
            const QImage drawn = image.convertToFormat(QImage::Format_RGB32);
            int worst = 0;
            for (int y = 0; y < plain.height(); ++y)
                for (int x = 0; x < plain.width(); ++x) {
                    const QRgb p = drawn.pixel(x, y), q = plain.pixel(x, y);
                    worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                      std::abs(qBlue(p) - qBlue(q))});
                }
            EXPECT_LE(worst, c.tolerance) << "format " << c.format;
        }
    }
}

}  // namespace
