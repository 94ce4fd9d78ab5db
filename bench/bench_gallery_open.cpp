// Opens the series gallery (680 x 720, so that every row shows) on its "Standard" page
// (offscreen, drawn on the smooth canvas: "GalleryRender" 1) and times it from the call that makes the dialog until every mini chart has
// painted once; once with Smooth off and once with it on, the first (cold) opening apart, then
// the median of the runs. Each side starts its clock on a settled event loop (what the other
// side left behind is delivered first), and the warm runs take turns at going first, so that
// neither side pays for the other. The peer does the same work with plain Qt and QCustomPlot: it makes a
// dialog of the same shape and size (search box, palette list, check boxes, three tabs, the page
// strip, OK and Cancel) whose first tab holds one antialiased QCustomPlot widget per mini chart, of
// the cell's size, with the title, series and points of its mini chart: bars for bar series
// (across for the horizontal ones), graphs for every other kind (no peer kind draws pies,
// bubbles, shapes or Gantt bars: a graph of the same points stands in); it shows the dialog and
// is timed until every plot painted. Both sides must give as many non-blank pictures as the page
// has charts, else the bench fails. Last line: "ratio: <ours/peer>" of the medians with Smooth off.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <qcustomplot.h>

#include "BenchStart.h"
#include "chart/editor/ChartEditorModules.h"
#include "chart/editor/DuvGalleryPanel.h"
#include "chart/editor/DuvGally.h"
#include "chart/engine/DuvProcs.h"
#include "chart/graphics/DuvConst.h"
#include "chart/engine/ChartEngineModules.h"
#include "chart/engine/RuRazaziValues.h"
#include "chart/graphics/ChartGraphicsModules.h"
#include "chart/output/ChartOutputModules.h"
#include "chart/output/widgets/ChartOutputWidgetModules.h"
#include "chart/series/ChartSeriesModules.h"
#include "chart/series/RuRazaziSeries.h"
#include "chart/series/SeriesBar.h"
#include "platform/core/StringList.h"

namespace {

constexpr int kRuns = 15;
constexpr int kWidth = 680, kHeight = 720;  // the gallery's size

[[noreturn]] void Fail(const std::string& why)
{
    std::printf("FAILED: %s\n", why.c_str());
    std::exit(1);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Delivers what is pending (deferred deletions, posted events) so that a side's clock does not
// run while the event loop finishes the other side's work.
void Settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

// A picture that holds more than its background: at least 1 % of its pixels differ from the
// top-left one.
bool NonBlank(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    if (image.isNull()) return false;
    const QRgb background = image.pixel(0, 0);
    long differing = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) differing += line[x] != background;
    }
    return differing * 100 >= static_cast<long>(image.width()) * image.height();
}

// Every widget that painted, wherever in the application.
class TPaintLog : public QObject {
public:
    std::set<const QObject*> Painted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) Painted.insert(watched);
        return QObject::eventFilter(watched, event);
    }
};

// What the peer draws for one mini chart.
struct TPeerSeries {
    bool Bars = false, Across = false;
    QVector<double> X, Y;
};
struct TPlotWork {
    std::vector<TPeerSeries> Series;
    // The mini chart's title: its lines and their font size in points.
    QString Title;
    double TitlePoints = 0;
};

struct TOurRun {
    double Milliseconds = -1;
    int Charts = 0;
    int NonBlankCharts = 0;
    QSize Cell;
    int Columns = 1;
    QStringList Pages, Palettes;
    std::vector<TPlotWork> Work;
};

TOurRun OpenOurs(bool smooth)
{
    WriteEditorInteger("GalleryRender", 1);
    WriteEditorBool("SmoothGallery", smooth);
    Settle();
    TPaintLog log;
    qApp->installEventFilter(&log);
    TOurRun run;
    QElapsedTimer clock;
    clock.start();
    auto gallery = std::make_unique<TDuvGallery>();
    // Tall enough for every row of the page, so that every chart paints.
    gallery->RequestedWidth = kWidth;
    gallery->RequestedHeight = kHeight;
    gallery->show();
    TChartGalleryPanel* grid = gallery->ChartGalleryPanel1;
    const auto allPainted = [&] {
        for (TGalleryChart* chart : grid->Charts())
            if (!chart->Host() || !log.Painted.count(chart->Host())) return false;
        return grid->Charts().Count() > 0;
    };
    QElapsedTimer patience;
    patience.start();
    while (!allPainted() && patience.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 5);
    run.Milliseconds = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    qApp->removeEventFilter(&log);
    if (!allPainted()) {
        int painted = 0;
        for (TGalleryChart* chart : grid->Charts()) painted += chart->Host() && log.Painted.count(chart->Host());
        Fail(std::to_string(painted) + " of the gallery's " + std::to_string(grid->Charts().Count()) +
             " mini charts painted (window " + std::to_string(gallery->width()) + " x " +
             std::to_string(gallery->height()) + ", cell " + std::to_string(grid->CellWidth()) + " x " + std::to_string(grid->CellHeight()) + ", view " + std::to_string(grid->viewport()->height()) + ")");
    }
    if (gallery->TabPages->tabText(gallery->TabPages->currentIndex()).toStdString() != DuvMsgGalleryStandard)
        Fail("the gallery did not open on its Standard page");
    run.Charts = grid->Charts().Count();
    run.Cell = QSize(grid->CellWidth(), grid->CellHeight());
    run.Columns = std::max(1, grid->NumCols());
    for (int i = 0; i < gallery->TabPages->count(); ++i) run.Pages << gallery->TabPages->tabText(i);
    for (int i = 0; i < gallery->CBPalette->count(); ++i) run.Palettes << gallery->CBPalette->itemText(i);
    for (TGalleryChart* chart : grid->Charts()) {
        if (chart->Smooth() != smooth) Fail("a mini chart does not follow the Smooth setting");
        run.NonBlankCharts += NonBlank(chart->Host()->grab().toImage());
        TPlotWork work;
        const TStringList& lines = chart->Title()->Lines();
        for (int i = 0; i < lines.Count(); ++i)
            work.Title += (i > 0 ? "\n" : "") + QString::fromStdString(lines[i]);
        work.TitlePoints = chart->Title()->Font()->GetSizeFloat();
        for (int i = 0; i < chart->CountSeries(); ++i) {
            auto* series = dynamic_cast<TChartSeries*>(chart->GetSeries(i));
            if (!series) continue;
            TPeerSeries peer;
            auto* bars = dynamic_cast<TCustomBarSeries*>(series);
            peer.Bars = bars != nullptr;
            peer.Across = dynamic_cast<THorizBarSeries*>(series) != nullptr;
            for (int p = 0; p < series->PointCount(); ++p) {
                peer.X.push_back((*series->XValues())[p]);
                peer.Y.push_back((*series->YValues())[p]);
            }
            work.Series.push_back(std::move(peer));
        }
        run.Work.push_back(std::move(work));
    }
    gallery.reset();
    return run;
}

// The peer's dialog of the same shape: a search box, a palette list and two check boxes above
// three tabs, the first holding a page strip over a grid of the mini charts' plots (one
// QCustomPlot widget per chart, the cell's size), the second a list and a preview plot, and OK
// and Cancel below; shown at the gallery's size and timed until every plot of the grid painted.
double OpenPeer(const TOurRun& our, int& nonBlank)
{
    nonBlank = 0;
    Settle();
    TPaintLog log;
    qApp->installEventFilter(&log);
    QElapsedTimer clock;
    clock.start();
    auto dialog = std::make_unique<QDialog>();
    auto* layout = new QVBoxLayout(dialog.get());
    auto* top = new QHBoxLayout;
    top->addWidget(new QLineEdit);
    auto* palettes = new QComboBox;
    for (const QString& name : our.Palettes) palettes->addItem(name);
    top->addWidget(palettes);
    top->addWidget(new QCheckBox("3D"));
    top->addWidget(new QCheckBox("Smooth"));
    layout->addLayout(top);
    auto* tabs = new QTabWidget;
    auto* series = new QWidget;
    auto* seriesLayout = new QVBoxLayout(series);
    auto* pages = new QTabBar;
    pages->setExpanding(false);
    for (const QString& name : our.Pages) pages->addTab(name);
    seriesLayout->addWidget(pages);
    auto* scroll = new QScrollArea;
    auto* grid = new QWidget;
    grid->setStyleSheet("background: white");
    auto* cells = new QGridLayout(grid);
    cells->setSpacing(0);
    cells->setContentsMargins(0, 0, 0, 0);
    std::vector<QCustomPlot*> plots;
    for (std::size_t i = 0; i < our.Work.size(); ++i) {
        const TPlotWork& chart = our.Work[i];
        auto* plot = new QCustomPlot;
        plot->setFixedSize(our.Cell);
        plot->setAntialiasedElements(QCP::aeAll);
        QFont titleFont;
        titleFont.setPointSizeF(chart.TitlePoints);
        plot->plotLayout()->insertRow(0);
        plot->plotLayout()->addElement(0, 0, new QCPTextElement(plot, chart.Title, titleFont));
        for (const TPeerSeries& s : chart.Series) {
            if (s.Bars) {
                auto* bars = s.Across ? new QCPBars(plot->yAxis, plot->xAxis) : new QCPBars(plot->xAxis, plot->yAxis);
                bars->setData(s.X, s.Y);
                bars->setBrush(QColor(255, 0, 0));
            } else {
                QCPGraph* graph = plot->addGraph();
                graph->setData(s.X, s.Y);
                graph->setPen(QPen(QColor(0, 0, 255)));
            }
        }
        plot->rescaleAxes();
        cells->addWidget(plot, static_cast<int>(i) / our.Columns, static_cast<int>(i) % our.Columns);
        plots.push_back(plot);
    }
    scroll->setWidget(grid);
    scroll->setWidgetResizable(true);
    seriesLayout->addWidget(scroll);
    tabs->addTab(series, "Series");
    auto* functions = new QWidget;
    auto* functionsLayout = new QVBoxLayout(functions);
    functionsLayout->addWidget(new QComboBox);
    functionsLayout->addWidget(new QListWidget);
    functionsLayout->addWidget(new QCustomPlot);
    tabs->addTab(functions, "Functions");
    tabs->addTab(new QWidget, "Templates");
    layout->addWidget(tabs);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    dialog->resize(kWidth, kHeight);
    dialog->show();
    const auto allPainted = [&] {
        for (const QCustomPlot* plot : plots)
            if (!log.Painted.count(plot)) return false;
        return true;
    };
    QElapsedTimer patience;
    patience.start();
    while (!allPainted() && patience.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 5);
    const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    qApp->removeEventFilter(&log);
    if (!allPainted()) Fail("not every plot of the peer's dialog painted");
    for (QCustomPlot* plot : plots) nonBlank += NonBlank(plot->grab().toImage());
    return ms;
}

struct TSideBySide {
    double OurCold = 0, OurMedian = 0, PeerCold = 0, PeerMedian = 0;
    int Charts = 0;
    QSize Cell;
};

TSideBySide Measure(bool smooth)
{
    TSideBySide result;
    std::vector<double> ours, peer;
    TOurRun our;
    for (int run = 0; run <= kRuns; ++run) {
        // The peer needs the work of one opening of ours; the same every time.
        const bool peerFirst = run % 2 == 0 && run > 0;
        int peerNonBlank = 0;
        double peerMs = peerFirst ? OpenPeer(our, peerNonBlank) : 0;
        our = OpenOurs(smooth);
        if (our.Charts == 0) Fail("the gallery's Standard page shows no chart");
        if (our.NonBlankCharts != our.Charts)
            Fail(std::to_string(our.Charts - our.NonBlankCharts) + " of the gallery's " + std::to_string(our.Charts) +
                 " mini charts are blank");
        if (!peerFirst) peerMs = OpenPeer(our, peerNonBlank);
        if (peerNonBlank != our.Charts)
            Fail("the peer drew " + std::to_string(peerNonBlank) + " non-blank plots of " + std::to_string(our.Charts));
        result.Charts = our.Charts;
        result.Cell = our.Cell;
        if (run == 0) {
            result.OurCold = our.Milliseconds;
            result.PeerCold = peerMs;
            continue;
        }
        ours.push_back(our.Milliseconds);
        peer.push_back(peerMs);
    }
    result.OurMedian = Median(ours);
    result.PeerMedian = Median(peer);
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The gallery reads and writes its settings: a settings folder of the run's own.
    QTemporaryDir settings;
    qputenv("QUELLBROOK_CONFIG_DIR", settings.path().toLocal8Bit());
    QApplication app(argc, argv);
    benchstart::UpToEditor();
    {
        const TSideBySide plain = Measure(false);
        const TSideBySide smooth = Measure(true);
        std::printf("Standard page: %d mini charts of %d x %d, all non-blank on both sides\n", plain.Charts,
                    plain.Cell.width(), plain.Cell.height());
        std::printf("ours (the gallery), Smooth off, cold: %.1f ms, median of %d: %.1f ms (goal 150 ms: %s)\n",
                    plain.OurCold, kRuns, plain.OurMedian, plain.OurMedian <= 150 ? "met" : "missed");
        std::printf("ours (the gallery), Smooth on,  cold: %.1f ms, median of %d: %.1f ms (goal 300 ms: %s)\n",
                    smooth.OurCold, kRuns, smooth.OurMedian, smooth.OurMedian <= 300 ? "met" : "missed");
        std::printf("peer (a Qt dialog of QCustomPlot widgets), cold: %.1f ms, median of %d: %.1f ms\n", plain.PeerCold, kRuns,
                    plain.PeerMedian);
        std::printf("ratio goal 1.5: %s\n", plain.OurMedian / plain.PeerMedian <= 1.5 ? "met" : "missed");
        std::printf("ratio: %.3f\n", plain.OurMedian / plain.PeerMedian);
    }
    FinalizeChartEditorModules();
    FinalizeChartOutputWidgetModules();
    FinalizeChartOutputModules();
    FinalizeChartSeriesModules();
    FinalizeChartEngineModules();
    FinalizeChartGraphicsModules();
    return 0;
}
