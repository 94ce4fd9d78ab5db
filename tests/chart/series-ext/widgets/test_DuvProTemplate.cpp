// The gallery's templates with the financial and grid series: six on the Templates page, the two
// new ones as a table of what they hold; the moving average judged by pandas; each new template
// chosen into a chart that then holds its own copies, saved and loaded alike; the plain four
// after shut-down; the page as a person saw it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <fstream>
#include <sstream>

#include "chart/editor/DuvGalleryPanel.h"
#include "chart/editor/DuvGally.h"
#include "chart/editor/support_ChartEditor.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/support_ChartEngine.h"
#include "chart/graphics/DuvConst.h"
#include "chart/output/DuvStore.h"
#include "chart/series-ext/CandleCh.h"
#include "chart/series-ext/widgets/DuvProTemplate.h"
#include "chart/series-ext/DuvSurfaContour.h"
#include "chart/series-ext/DuvSurfaSurface.h"
#include "chart/series-ext/widgets/support_SeriesExtEditors.h"
#include "chart/series/SeriesFastLine.h"
#include "chart/series/StatChar.h"
#include "chart/tools/support_ToolsTest.h"
#include "platform/core/Random.h"
#include "platform/core/Streams.h"
#include "support/TestSupport.h"

namespace {

// Builds on the chart editor fixture, whose chart receives the chosen templates. The series-ext
// modules are started in SetUp, before a test asks for the gallery.
class ProTemplates : public editortest::ChartEditorFixture {
protected:
    void SetUp() override { seriesexteditortest::StartSeriesExtEditorModules(); }
    // A shown gallery on its Templates page, built from a fixed random sequence.
    std::unique_ptr<TDuvGallery> TemplatesPage()
    {
        // Seeded before the gallery is constructed, because the templates fill their series with
        // random values. The same seed gives the same charts, which the picture comparison depends
        // on.
        SetRandSeed(20261212);
        auto gallery = std::make_unique<TDuvGallery>();
        gallery->show();
        QApplication::processEvents();
        gallery->TabTypes->setCurrentWidget(gallery->TabTemplates);
        QApplication::processEvents();
        return gallery;
    }
};

// Trimming drops white space such as a line break closing the text, so a title can be compared
// with plain words.
std::string TitleOf(TCustomChart* chart) { return QString::fromStdString(chart->Title()->Lines().Text()).trimmed().toStdString(); }

TChartSeries* SeriesOf(TCustomChart* chart, int index) { return static_cast<TChartSeries*>(chart->GetSeries(index)); }

TEST_F(ProTemplates, SixTemplatesTheTwoNewOnesLastWithWhatTheyHold)
{
    auto gallery = TemplatesPage();
    TChartGalleryPanel* panel = gallery->Templates;
    ASSERT_EQ(panel->Charts().Count(), 6);
    EXPECT_EQ(TitleOf(panel->GetChart(0)), "Stacked Bars");
    // The moving average has 35 points for 40 candles: with a period of 6 the first full window
    // ends at the sixth candle, and 40 - 6 + 1 = 35.
    const struct Series {
        const TClassInfo* cls;
        int points;
        TVertAxis axis;
        std::string title;
        int source;  // index in the chart, -1 none
    } stocks[] = {
        {&TCandleSeries::StaticClass(), 40, aLeftAxis, "Candle", -1},
        {&TVolumeSeries::StaticClass(), 40, aRightAxis, "Volume", -1},
        {&TFastLineSeries::StaticClass(), 35, aLeftAxis, "Moving" + LibraryLineSeparator + "Average", 0},
    },
      xyz[] = {
          {&TContourSeries::StaticClass(), 400, aLeftAxis, "", 1},
          {&TSurfaceSeries::StaticClass(), 400, aLeftAxis, "", -1},
      };
    // The arrays decay to pointers here, so each count must match the length of its table above.
    const struct {
        std::string title;
        const Series* series;
        int count;
    } charts[] = {{"Financial Stocks", stocks, 3}, {"XYZ Data", xyz, 2}};
    for (int c = 0; c < 2; ++c) {
        // The plain templates take positions 0 to 3, which puts the two new ones at 4 and 5.
        TGalleryChart* chart = panel->GetChart(4 + c);
        SCOPED_TRACE(charts[c].title);
        EXPECT_EQ(TitleOf(chart), charts[c].title);
        ASSERT_EQ(chart->CountSeries(), charts[c].count);
        for (int k = 0; k < charts[c].count; ++k) {
            const Series& e = charts[c].series[k];
            TChartSeries* s = SeriesOf(chart, k);
            SCOPED_TRACE(k);
            // Comparing the addresses of the class records demands the exact class; a derived one
            // would fail.
            EXPECT_EQ(&s->ClassType(), e.cls);
            EXPECT_EQ(s->PointCount(), e.points);
            EXPECT_EQ(s->VertAxis(), e.axis);
            EXPECT_EQ(s->Title(), e.title);
            EXPECT_EQ(s->DataSource(), e.source < 0 ? nullptr : chart->GetSeries(e.source));
        }
    }
    TGalleryChart* financial = panel->GetChart(4);
    auto* moving = dynamic_cast<TMovingAverageFunction*>(SeriesOf(financial, 2)->Function());
    ASSERT_NE(moving, nullptr);
    EXPECT_EQ(moving->Period(), 6);
    EXPECT_EQ(moving->Owner(), panel->ChartOwner());
    // One axis ends where the other begins. The candles hang on the left axis and the volume on
    // the right, so the two are drawn in separate bands.
    EXPECT_EQ(financial->LeftAxis()->EndPosition(), 70);
    EXPECT_EQ(financial->RightAxis()->StartPosition(), 70);
    TGalleryChart* grid = panel->GetChart(5);
    auto* contour = static_cast<TContourSeries*>(grid->GetSeries(0));
    // The contour lies 0.1 above the lowest value of the surface it is fed from.
    EXPECT_EQ(contour->YPosition(), SeriesOf(grid, 1)->YValues()->GetMinimum() + 0.1);
    EXPECT_EQ(contour->Brush().Style(), bsSolid);
}

TEST_F(ProTemplates, TheMovingAverageIsThatOfPandas)
{
    auto gallery = TemplatesPage();
    TGalleryChart* financial = gallery->Templates->GetChart(4);
    const TChartSeries* candle = SeriesOf(financial, 0);
    const TChartSeries* average = SeriesOf(financial, 2);
    QTemporaryDir dir;
    const std::string path = dir.filePath("close.bin").toStdString();
    {
        // The enclosing block closes the stream at its end, so the data is written out before
        // Python opens the file. Raw doubles avoid rounding through text, and the script reads
        // them back as float64.
        std::ofstream out(path, std::ios::binary);
        for (int i = 0; i < candle->PointCount(); ++i) {
            const double close = static_cast<const TCandleSeries*>(candle)->CloseValues()->GetValueAt(i);
            out.write(reinterpret_cast<const char*>(&close), sizeof close);
        }
    }
    // A rolling window of 6 gives no value for its first five rows. dropna removes them, leaving
    // 35 values to set against the 35 points, and repr prints enough digits to restore each double
    // exactly.
    const char* script = R"(
import sys
import numpy as np
import pandas as pd
closes = pd.Series(np.fromfile(sys.argv[1], dtype=np.float64))
for v in closes.rolling(6).mean().dropna():
    print(repr(float(v)))
)";
    std::istringstream output(enginetest::Run({"/usr/bin/python3", "-c", script, path}));
    std::vector<double> theirs;
    // Reading stops at the first text that is no number, so missing or broken output shows up as a
    // wrong count in the next assertion.
    for (double v; output >> v;) theirs.push_back(v);
    ASSERT_EQ(theirs.size(), 35u);
    ASSERT_EQ(average->PointCount(), 35);
    // A small tolerance is allowed because the two sides may add the same numbers in a different
    // order, which changes the last bits.
    for (int i = 0; i < 35; ++i) EXPECT_NEAR(average->YValues()->GetValueAt(i), theirs[static_cast<std::size_t>(i)], 1e-12) << i;
}

TEST_F(ProTemplates, AChosenTemplateBecomesTheChartsOwnCopy)
{
    // In the stock template series 2, the average, draws on series 0; in the grid template series
    // 0, the contour, draws on series 1. The second case therefore covers a source that comes
    // after its dependent.
    const struct {
        int index;
        int count;
        int dependent, source;  // the series fed by the other
    } cases[] = {{4, 3, 2, 0}, {5, 2, 0, 1}};
    // Both cases use the fixture's one chart, so the series left by the case before are freed
    // first. Freeing a series takes it out of the chart, which is what ends the loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        while (chart->CountSeries() > 0) chart->GetSeries(0)->Free();
        // Title, 3D view and depth are given values of the chart's own, so a template that
        // overwrote them would be noticed.
        chart->Title()->Lines().SetText("My chart");
        chart->SetView3D(false);
        chart->SetChart3DPercent(33);
        SetRandSeed(20261212);
        // The handler is set before the call below, which does not return until the gallery
        // closes. A double click on a template both picks it and closes the gallery.
        qbtest::WhenModal([&](QWidget* window) {
            auto* gallery = static_cast<TDuvGallery*>(window);
            gallery->TabTypes->setCurrentWidget(gallery->TabTemplates);
            TGalleryChart* chosen = gallery->Templates->GetChart(c.index);
            QTest::mouseDClick(chosen->Host(), Qt::LeftButton, {}, chosen->Host()->rect().center());
        });
        // The function returns null although series were added, so the result has to be read from
        // the chart itself.
        EXPECT_EQ(CreateSeriesFromGallery(nullptr, nullptr, chart, true, false), nullptr);
        ASSERT_EQ(chart->CountSeries(), c.count);
        TChartSeries* dependent = SeriesOf(chart, c.dependent);
        EXPECT_EQ(dependent->DataSource(), chart->GetSeries(c.source)) << "the chart's own series, not the template's";
        EXPECT_EQ(TitleOf(chart), "My chart");
        EXPECT_FALSE(chart->View3D());
        EXPECT_EQ(chart->Chart3DPercent(), 33);
        const std::vector<double> before(dependent->YValues()->Values(), dependent->YValues()->Values() + dependent->PointCount());
        ASSERT_FALSE(before.empty());

        const std::string first = toolstest::Saved(*chart, false);
        TChart loaded;
        TMemoryStream in(first);
        LoadChartFromStream(loaded, in);
        // Saving the loaded chart must give the same text again, so nothing that is written gets
        // lost or altered on the way in.
        EXPECT_EQ(toolstest::Saved(loaded, false), first);
        ASSERT_EQ(loaded.CountSeries(), c.count);
        TChartSeries* reloaded = SeriesOf(&loaded, c.dependent);
        // The link must lead to a series within the loaded chart and not back to the chart that
        // was saved.
        EXPECT_EQ(reloaded->DataSource(), loaded.GetSeries(c.source));
        // The points are cleared first, so the values compared below can come only from the
        // recalculation and not from the stored data.
        reloaded->ClearPoints();
        reloaded->RefreshFromSources();
        const std::vector<double> after(reloaded->YValues()->Values(), reloaded->YValues()->Values() + reloaded->PointCount());
        EXPECT_EQ(after, before) << "recalculated from the loaded source";
    }
}

// The gallery looks its builder up by class name: the richer one while it is registered.
TEST_F(ProTemplates, AfterShutDownThePlainFourRemain)
{
    EXPECT_EQ(&GalleryTemplateClass(), &TDuvProTemplate::StaticClass());
    DuvProTemplateFinalization();
    // The destructor registers the builder again even when an assertion leaves the test early, so
    // later tests still find it. The gallery is declared afterwards and is therefore destroyed
    // before that happens.
    struct TRestart {
        ~TRestart() { DuvProTemplateInitialization(); }
    } restart;
    EXPECT_EQ(&GalleryTemplateClass(), &TDuvTemplate::StaticClass());
    auto gallery = TemplatesPage();
    ASSERT_EQ(gallery->Templates->Charts().Count(), 4);
    EXPECT_EQ(TitleOf(gallery->Templates->GetChart(3)), DuvMsgFunctionPareto);
}

TEST_F(ProTemplates, TheTemplatesPageAsAPersonSawIt)
{
    auto gallery = TemplatesPage();
    gallery->resize(640, 520);
    TChartGalleryPanel* panel = gallery->Templates;
    // The panel is made taller than the gallery window, and the charts are then arranged for that
    // size. grab renders the widget itself, so the picture does not depend on what fits on the
    // screen.
    panel->resize(600, 720);
    panel->ArrangeCharts();
    QApplication::processEvents();
    EXPECT_TRUE(qbtest::LooksLikePicture(panel->ContentWidget()->grab().toImage(), "chart/series-ext/templates-page.png", 100));
}

}  // namespace
