// The gallery's thumbnails of series on a date axis show the dates of their sample points, not
// their index read as a day counted from the date origin; every thumbnail fills its cell, and
// draws as strongly with Smooth ticked as without.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QImage>
#include <QTabBar>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "chart/editor/DuvGalleryPanel.h"
#include "chart/editor/DuvGally.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/Chart.h"
#include "chart/graphics/DuvDeviceFont.h"
#include "chart/graphics/RecordingCanvas.h"
#include "chart/series-ext/widgets/support_SeriesExtEditors.h"
#include "chart/tools/DuvAnimate.h"
#include "platform/core/Random.h"

namespace {

struct DrawnLabels {
    std::vector<std::string> Texts;
    void Drawn(TObject*, int, int, int, std::string& text, bool&) { Texts.push_back(text); }
};

TEST(GalleryThumbnails, DateAxesShowTheDatesOfTheSamplePoints)
{
    seriesexteditortest::StartSeriesExtEditorModules();
    const TDuvSeriesTypes& types = GetGalleryTypeList();
    TChartGalleryPanel panel;
    int dated = 0;
    for (int t = 0; t < types.Count(); ++t) {
        const TDuvSeriesType& type = *types.TypeAt(t);
        if (!type.SeriesClass || type.FunctionClass) continue;
        SCOPED_TRACE(type.SeriesClass->Name() + " " + std::to_string(type.SubIndex));
        TGalleryChart* chart = panel.CreateChart(type);
        chart->SetBounds(0, 0, 300, 200);
        DrawnLabels drawn;
        chart->BottomAxis()->OnDrawLabel = TAxisDrawLabelEvent(&drawn, &DrawnLabels::Drawn);
        ASSERT_TRUE(chart->CreatePanelBitmap());
        if (!chart->BottomAxis()->IsDateTimeAxis) continue;
        ++dated;
        ASSERT_FALSE(drawn.Texts.empty());
        for (const std::string& label : drawn.Texts)
            EXPECT_TRUE(label.find("1899") == std::string::npos && label.find("1900") == std::string::npos) << label;
    }
    EXPECT_GE(dated, 3);  // the candles, Darvas boxes and equi-volume at least
}

// The background is the colour most of a ring inside the cell's frame shows: a word of a tag
// cloud can end on any one spot of it.
QRgb CellBackground(const QImage& image)
{
    std::map<QRgb, int> ring;
    const int right = image.width() - 4, bottom = image.height() - 4;
    for (int x = 3; x <= right; ++x) ++ring[image.pixel(x, 3)], ++ring[image.pixel(x, bottom)];
    for (int y = 3; y <= bottom; ++y) ++ring[image.pixel(3, y)], ++ring[image.pixel(right, y)];
    return std::max_element(ring.begin(), ring.end(), [](const auto& a, const auto& b) {
               return a.second < b.second;
           })->first;
}

// The part of the cell below the title that the drawn content spans, across and down; content
// beside the title lies over it.
QSizeF ContentSpan(TGalleryChart& chart, bool& overTitle)
{
    const QImage image = chart.Host()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb back = CellBackground(image);
    const TRect title = chart.Title()->GetBounds();
    const int top = std::max(0, title.Bottom);
    overTitle = false;
    for (int y = std::max(0, title.Top + 2); y < top - 2; ++y)
        for (int x = 4; x < image.width() - 4; ++x)
            overTitle = overTitle || ((x < title.Left - 2 || x > title.Right + 2) && image.pixel(x, y) != back);
    QRect drawn;
    for (int y = top; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != back) drawn |= QRect(x, y, 1, 1);
    return {double(drawn.width()) / image.width(), double(drawn.height()) / std::max(1, image.height() - top)};
}

TChartGalleryPanel& ShowGalleryPage(TDuvGallery& gallery, int page)
{
    gallery.TabPages->setCurrentIndex(page);
    QApplication::processEvents();
    return *gallery.ChartGalleryPanel1;
}

// The flat gallery (as a 2D chart opens it): each thumbnail spans at least 70% of its cell one
// way and its content box covers at least 45% of it, as a contour seen from above did not.
TEST(GalleryThumbnails, EveryThumbnailFillsItsCell)
{
    seriesexteditortest::StartSeriesExtEditorModules();
    struct TBound {
        double Span, Cover;
    };
    const TBound usual{0.7, 0.45};
    // Gauges drawn as a bar span their cell only along the bar, the number display only across.
    // The tag cloud's words and their sizes are random: a few short words fill a third of the cell.
    const std::map<std::string, TBound> own = {{"Linear Gauge", {0.5, 0.0}},
                                               {"Vertical Gauge", {0.5, 0.0}},
                                               {"Numeric Gauge", {0.7, 0.3}},
                                               {"Tag Cloud", {0.5, 0.2}}};
    auto gallery = std::make_unique<TDuvGallery>();
    gallery->show();
    QApplication::processEvents();
    gallery->CB3D->setChecked(false);
    gallery->CB3DClick();
    int measured = 0;
    for (int page = 0; page < gallery->TabPages->count(); ++page) {
        TChartGalleryPanel& panel = ShowGalleryPage(*gallery, page);
        const int count = panel.Charts().Count();
        ASSERT_GT(count, 1);
        for (int i = 0; i < count; ++i) {
            TGalleryChart& chart = *panel.Charts().GetChart(i);
            // The selected look paints a gradient behind the content.
            panel.SelectChart(panel.Charts().GetChart(i == 0 ? 1 : 0));
            QApplication::processEvents();
            SCOPED_TRACE(chart.Caption());
            bool overTitle = false;
            const QSizeF span = ContentSpan(chart, overTitle);
            EXPECT_FALSE(overTitle) << "drawn over its title";
            const auto found = own.find(chart.Caption());
            const TBound& bound = found == own.end() ? usual : found->second;
            EXPECT_GE(std::max(span.width(), span.height()), bound.Span);
            EXPECT_GE(span.width() * span.height(), bound.Cover);
            ++measured;
        }
    }
    EXPECT_GT(measured, 70);
}

// How strongly a thumbnail's series stand out below its title: the colour of its fortieth most
// saturated pixel, so a line of one pixel counts as fully as a filled area does.
int StrongColour(TGalleryChart& chart)
{
    const QImage image = chart.Host()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int top = std::max(4, chart.Title()->GetBounds().Bottom);
    std::vector<int> saturation;
    for (int y = top; y < image.height() - 4; ++y)
        for (int x = 4; x < image.width() - 4; ++x) {
            const QRgb p = image.pixel(x, y);
            saturation.push_back(std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)}));
        }
    const std::size_t nth = std::min<std::size_t>(39, saturation.size() - 1);
    std::nth_element(saturation.begin(), saturation.begin() + nth, saturation.end(), std::greater<int>());
    return saturation[nth];
}

// Walks every page of the gallery, flat and in 3D, measuring each thumbnail unsmoothed and then
// smoothed, and hands each pair to check with the thumbnail; answers how many pairs were
// checked. The thumbnails' sample values are random: the same ones every run.
int WalkPlainAndSmooth(const std::function<int(TGalleryChart&)>& measure,
                       const std::function<bool(TGalleryChart&, bool view3D, int plain, int smooth)>& check)
{
    seriesexteditortest::StartSeriesExtEditorModules();
    SetRandSeed(1234);
    auto gallery = std::make_unique<TDuvGallery>();
    gallery->show();
    QApplication::processEvents();
    int checked = 0;
    for (const bool view3D : {false, true}) {
        gallery->CB3D->setChecked(view3D);
        gallery->CB3DClick();
        for (int page = 0; page < gallery->TabPages->count(); ++page) {
            TChartGalleryPanel& panel = ShowGalleryPage(*gallery, page);
            const int count = panel.Charts().Count();
            EXPECT_GT(count, 1);
            std::vector<int> plain(count), smooth(count);
            for (const bool smoothed : {false, true}) {
                gallery->CBSmooth->setChecked(smoothed);
                gallery->CBSmoothClick();
                QApplication::processEvents();
                for (int i = 0; i < count; ++i) (smoothed ? smooth : plain)[i] = measure(*panel.Charts().GetChart(i));
            }
            gallery->CBSmooth->setChecked(false);
            gallery->CBSmoothClick();
            for (int i = 0; i < count; ++i) {
                TGalleryChart& chart = *panel.Charts().GetChart(i);
                SCOPED_TRACE(chart.Caption() + (view3D ? " 3D" : " 2D"));
                if (check(chart, view3D, plain[i], smooth[i])) ++checked;
            }
        }
    }
    return checked;
}

// Smooth draws each thumbnail at twice its size and shrinks it: a thin line shrunk so stood at
// half its strength or less, a line series as a faint trace. Shrinking blurs an edge a little.
TEST(GalleryThumbnails, SmoothDrawsTheLinesAsStrongly)
{
    const std::set<std::string> lines = {"Line", "Fast Line", "Horizontal Line"};
    const int checked = WalkPlainAndSmooth(StrongColour, [&](TGalleryChart& chart, bool, int plain, int smooth) {
        if (!lines.contains(chart.Caption())) return false;
        EXPECT_GE(smooth, 0.65 * plain);
        return true;
    });
    EXPECT_EQ(checked, 6);
}

// Where a thumbnail's series end on the right below its title: the rightmost column of a
// saturated pixel (the frame, walls, grid and labels are grey), -1 when none is.
int RightmostColoured(TGalleryChart& chart)
{
    const QImage image = chart.Host()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int top = std::max(4, chart.Title()->GetBounds().Bottom);
    int right = -1;
    for (int y = top; y < image.height() - 4; ++y)
        for (int x = 4; x < image.width() - 4; ++x) {
            const QRgb p = image.pixel(x, y);
            if (std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)}) < 60) continue;
            right = std::max(right, x);
        }
    return right;
}

// Smooth draws the thumbnail at twice its size with its axis labels shown, so its series start
// further right; they end where the unsmoothed ones do. A line's segments lying wholly outside
// the window's own rectangle were left out of the larger picture.
TEST(GalleryThumbnails, SmoothDrawsTheSeriesToTheirEnd)
{
    // The tag cloud lays its random words out anew at each size. The 3D error points draw their
    // pointers black at twice the size, which this measure does not see: a fault of its own. The
    // clock's hands follow the time of day and its dial keeps its pixel sizes at twice the size,
    // so what of it is coloured differs by the hour, not by where its series ends.
    const std::set<std::string> apart = {"Tag Cloud", "Error Point3D", "Clock"};
    const int checked = WalkPlainAndSmooth(RightmostColoured, [&](TGalleryChart& chart, bool, int plain, int smooth) {
        if (plain < 0 || apart.contains(chart.Caption())) return false;
        EXPECT_GE(smooth, plain - chart.Host()->width() / 12);
        return true;
    });
    EXPECT_GT(checked, 100);
}

// A shown page of thumbnails is still: no thumbnail starts animation frames, which would redraw
// its chart many times a second for as long as the page is open.
TEST(GalleryThumbnails, APageStartsNoAnimationFrames)
{
    seriesexteditortest::StartSeriesExtEditorModules();
    auto enabledFrames = [] {
        int enabled = 0;
        if (const TMultiTimer* timer = AnimationMultiTimer())
            for (int i = 0; i < timer->EventCount(); ++i) enabled += timer->Event(i)->Enabled ? 1 : 0;
        return enabled;
    };
    const int before = enabledFrames();
    const TDuvSeriesTypes& types = GetGalleryTypeList();
    TChartGalleryPanel panel;
    std::set<std::string> animated;
    for (int t = 0; t < types.Count(); ++t) {
        const TDuvSeriesType& type = *types.TypeAt(t);
        if (!type.SeriesClass || type.FunctionClass) continue;
        const int was = enabledFrames();
        TGalleryChart* chart = panel.CreateChart(type);
        chart->SetBounds(0, 0, 120, 100);
        ASSERT_TRUE(chart->CreatePanelBitmap());
        if (enabledFrames() != was) animated.insert(type.SeriesClass->Name());
    }
    EXPECT_TRUE(animated.empty()) << testing::PrintToString(animated);
    EXPECT_EQ(enabledFrames(), before);
}

// Every text a chart draws, with the box it takes at the canvas' alignment; texts are measured
// in the fonts the screen draws them in.
class TTextBoxCanvas : public TRecordingCanvas {
public:
    TSize TextExtent(const std::string& text) override
    {
        const QFontMetrics metrics(PlatformFontOf(Font(), 0));
        return {metrics.horizontalAdvance(QString::fromStdString(text)), metrics.height()};
    }
    struct TDrawnText {
        std::string Text;
        TRect Box;
    };
    std::vector<TDrawnText> Drawn;

    void TextOut(int x, int y, const std::string& text) override
    {
        Note(x, y, text);
        TRecordingCanvas::TextOut(x, y, text);
    }
    void TextOut3D(int x, int y, int z, const std::string& text, bool markup) override
    {
        int px = x, py = y;
        ProjectXYZ(px, py, z);
        Note(px, py, text);
        TRecordingCanvas::TextOut3D(x, y, z, text, markup);
    }

private:
    void Note(int x, int y, const std::string& text)
    {
        if (text.find_first_not_of(' ') == std::string::npos) return;
        const TSize size = TextExtent(text);
        const int align = GetTextAlign();
        const int horizontal = align & TA_CENTER;
        const int left = horizontal == TA_CENTER ? x - size.cx / 2 : horizontal == TA_RIGHT ? x - size.cx : x;
        const int vertical = align & TA_BASELINE;
        const int top = vertical == TA_BASELINE ? y - size.cy * 3 / 4 : vertical == TA_BOTTOM ? y - size.cy : y;
        Drawn.push_back({text, {left, top, left + size.cx, top + size.cy}});
    }
};

// On every page of the flat gallery no two labels a thumbnail draws cover each other, as the
// polar, Smith and ternary axes' labels and the ends "-0.5" and "0.5" of a 3D grid's did.
TEST(GalleryThumbnails, NoTwoLabelsOfAThumbnailOverlap)
{
    seriesexteditortest::StartSeriesExtEditorModules();
    SetRandSeed(1);
    auto gallery = std::make_unique<TDuvGallery>();
    gallery->show();
    QApplication::processEvents();
    std::vector<std::string> faults;
    for (const bool view3D : {false, true})
    for (int page = 0; page < gallery->TabPages->count(); ++page) {
        gallery->CB3D->setChecked(view3D);
        gallery->CB3DClick();
        TChartGalleryPanel& panel = ShowGalleryPage(*gallery, page);
        for (int i = 0; i < panel.Charts().Count(); ++i) {
            TGalleryChart& chart = *panel.Charts().GetChart(i);
            // Its display is drawn a glyph at a time in a segment font, with no labels.
            if (chart.Caption() == "Numeric Gauge") continue;
            auto owned = std::make_unique<TTextBoxCanvas>();
            TTextBoxCanvas& canvas = *owned;
            chart.ReplaceCanvas(std::move(owned), "TRecordingCanvas");
            chart.DrawToCanvas(nullptr, chart.GetPanelRect());
            std::vector<TTextBoxCanvas::TDrawnText> labels;
            for (const auto& drawn : canvas.Drawn)
                if (chart.Title()->Text().find(drawn.Text) == std::string::npos) labels.push_back(drawn);
            for (std::size_t a = 0; a < labels.size(); ++a)
                for (std::size_t b = a + 1; b < labels.size(); ++b) {
                    const TRect& p = labels[a].Box;
                    const TRect& q = labels[b].Box;
                    if (p.Left < q.Right && q.Left < p.Right && p.Top < q.Bottom && q.Top < p.Bottom)
                        faults.push_back(chart.Caption() + (view3D ? " (3D)" : "") + ": \"" + labels[a].Text + "\" over \"" + labels[b].Text + "\"");
                }
        }
    }
    std::string listed;
    for (const std::string& fault : faults) listed += "\n" + fault;
    EXPECT_TRUE(faults.empty()) << listed;
}

}  // namespace
