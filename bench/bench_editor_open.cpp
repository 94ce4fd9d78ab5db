// Opens the chart editor on a chart of 50 line series of 100 points (legend shown, 3D on) and
// closes it once its series list has painted, with its tabs and again in tree mode (the tree's
// "Series" node with 50 series nodes); the peer opens a plain Qt dialog of the same shape (two
// nested tab widgets of 7 and 9 tabs, a list of 50 checkable rows with a 24 x 24 icon and a
// 16 x 16 colour swatch painted by a delegate, six buttons) the same way. Each side is timed from
// the call that opens it to its list's first paint: the first (cold) opening apart, then the
// median of 10. Both lists (and the tree) must show 50 rows, else the bench fails. The peer opens at
// the size the editor took in the same layout, so both paint the same area and rows.
// Last line: "ratio: <ours/peer>" of the medians, the worse of the two layouts.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidgetItem>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "BenchStart.h"
#include "chart/editor/ChartEditorModules.h"
#include "chart/editor/DuvEdit.h"
#include "chart/engine/ChartEngineModules.h"
#include "chart/engine/ChartLegend.h"
#include "chart/graphics/ChartGraphicsModules.h"
#include "chart/output/ChartOutputModules.h"
#include "chart/output/widgets/ChartOutputWidgetModules.h"
#include "chart/series/ChartSeriesModules.h"
#include "chart/series/Series.h"

namespace {

constexpr int kSeries = 50;
constexpr int kPoints = 100;
constexpr int kRuns = 10;

[[noreturn]] void Fail(const std::string& why)
{
    std::printf("FAILED: %s\n", why.c_str());
    std::exit(1);
}

// Closes a dialog right after the first paint of one of its widgets and notes the time then.
class TFirstPaint : public QObject {
public:
    TFirstPaint(QElapsedTimer& clock, std::function<void()> close) : clock_(clock), close_(std::move(close)) {}
    double Milliseconds = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            // The timer runs once the paint is done.
            QTimer::singleShot(0, [this] {
                Milliseconds = static_cast<double>(clock_.nsecsElapsed()) / 1e6;
                close_();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QElapsedTimer& clock_;
    std::function<void()> close_;
    bool seen_ = false;
};

// ---------------------------------------------------------------- ours

struct TOurRun {
    QElapsedTimer clock;
    TFirstPaint* watch = nullptr;
    int rows = -1;
    int nodes = -1;
    QSize size;
    void Shown(QWidget* form)
    {
        auto* editor = dynamic_cast<TChartEditForm*>(form);
        watch = new TFirstPaint(clock, [editor, this] {
            size = editor->size();
            rows = editor->LBSeries->count();
            nodes = editor->SeriesNode() ? editor->SeriesNode()->childCount() : -1;
            editor->BClose->click();
        });
        watch->setParent(editor);
        editor->LBSeries->viewport()->installEventFilter(watch);
    }
};

// rows: the series list's rows; in tree mode only when the tree has as many series nodes.
double OpenOurs(TChart& chart, bool tree, int& rows, QSize& size)
{
    TChartEditor editor;
    editor.SetChart(&chart);
    editor.TreeView = tree;
    TOurRun run;
    editor.OnShow = {&run, &TOurRun::Shown};
    run.clock.start();
    double ms = -1;
    // The watch goes with the form: its time is read in OnClose.
    struct TClose {
        TOurRun* run;
        double* ms;
        void Closed(QWidget*) { *ms = run->watch ? run->watch->Milliseconds : -1; }
    } close{&run, &ms};
    editor.OnClose = {&close, &TClose::Closed};
    editor.Execute();
    rows = !tree || run.nodes == run.rows ? run.rows : -1;
    size = run.size;
    return ms;
}

// ---------------------------------------------------------------- peer

class TSwatchDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        const QRect swatch(option.rect.right() - 20, option.rect.center().y() - 8, 16, 16);
        painter->fillRect(swatch, index.data(Qt::UserRole).value<QColor>());
        painter->drawRect(swatch.adjusted(0, 0, -1, -1));
    }
};

double OpenPeer(const std::vector<QColor>& colours, const QIcon& icon, QSize size, int& rows)
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* outer = new QTabWidget(&dialog);
    layout->addWidget(outer);
    auto* chartTab = new QWidget;
    outer->addTab(chartTab, "Chart");
    for (const char* name : {"Series", "Data", "Tools", "Animations", "Export", "Print"}) outer->addTab(new QWidget, name);
    auto* inner = new QTabWidget(chartTab);
    (new QVBoxLayout(chartTab))->addWidget(inner);
    auto* listTab = new QWidget;
    inner->addTab(listTab, "Series");
    for (const char* name : {"General", "Axis", "Titles", "Legend", "Panel", "Paging", "Walls", "3D"})
        inner->addTab(new QWidget, name);
    auto* row = new QHBoxLayout(listTab);
    auto* list = new QListWidget(listTab);
    list->setItemDelegate(new TSwatchDelegate(list));
    list->setIconSize(QSize(24, 24));
    for (int i = 0; i < kSeries; ++i) {
        auto* item = new QListWidgetItem(icon, QString("Series %1").arg(i + 1), list);
        item->setCheckState(Qt::Checked);
        item->setData(Qt::UserRole, colours[static_cast<std::size_t>(i)]);
        item->setSizeHint(QSize(200, 24));
    }
    row->addWidget(list, 1);
    auto* buttons = new QVBoxLayout;
    for (const char* caption : {"Up", "Down", "&Add...", "&Delete", "&Title...", "C&lone"})
        buttons->addWidget(new QPushButton(caption));
    buttons->addStretch();
    row->addLayout(buttons);
    dialog.resize(size);
    QElapsedTimer clock;
    TFirstPaint watch(clock, [&] {
        rows = list->count();
        dialog.reject();
    });
    list->viewport()->installEventFilter(&watch);
    clock.start();
    dialog.exec();
    return watch.Milliseconds;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The editor reads and writes its placement: a settings folder of the run's own.
    QTemporaryDir settings;
    qputenv("QUELLBROOK_CONFIG_DIR", settings.path().toLocal8Bit());
    QApplication app(argc, argv);
    benchstart::UpToEditor();

    std::mt19937 random(20261211);
    std::uniform_real_distribution<double> value(0, 1000);
    std::vector<QColor> colours;
    {
        TComponent owner(nullptr);
        auto* chart = new TChart(&owner);
        chart->SetName("Chart1");
        chart->SetBounds(0, 0, 600, 400);
        chart->Legend()->SetVisible(true);
        chart->SetView3D(true);
        for (int s = 0; s < kSeries; ++s) {
            auto* line = new TLineSeries(&owner);
            line->SetName("Series" + std::to_string(s + 1));
            line->SetParentChart(chart);
            for (int p = 0; p < kPoints; ++p) line->AddPointXY(p, value(random));
            const TColor colour = line->GetSeriesColor();
            colours.emplace_back(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
        }
        QPixmap picture(24, 24);
        picture.fill(Qt::darkCyan);
        const QIcon icon(picture);

        struct TLayout {
            const char* Name;
            bool Tree;
            double Goal;
        };
        const TLayout layouts[] = {{"tabs", false, 3.0}, {"tree", true, 2.5}};
        double worst = 0;
        for (const TLayout& layout : layouts) {
            int ourRows = -1, peerRows = -1;
            QSize size;
            const double ourCold = OpenOurs(*chart, layout.Tree, ourRows, size);
            if (!size.isValid()) Fail(std::string("the editor (") + layout.Name + ") did not show");
            const double peerCold = OpenPeer(colours, icon, size, peerRows);
            std::vector<double> ours, peer;
            for (int run = 0; run < kRuns; ++run) {
                int rows = -1;
                ours.push_back(OpenOurs(*chart, layout.Tree, rows, size));
                if (rows != kSeries) Fail(std::string("the editor (") + layout.Name + ") shows " + std::to_string(rows) + " rows");
                peer.push_back(OpenPeer(colours, icon, size, rows));
                if (rows != kSeries) Fail("the peer's list shows " + std::to_string(rows) + " rows");
            }
            if (peerRows != kSeries || peerCold < 0) Fail("the peer did not show its 50 rows");
            if (ourRows != kSeries || ourCold < 0) Fail(std::string("the editor (") + layout.Name + ") did not show its 50 rows");
            const double ourMedian = Median(ours), peerMedian = Median(peer);
            if (*std::min_element(peer.begin(), peer.end()) < 0) Fail("the peer did not paint its list");
            if (*std::min_element(ours.begin(), ours.end()) < 0) Fail("the editor did not paint its list");
            std::printf("%s: series: %d of %d points, rows shown: %d and %d, both windows %d x %d\n", layout.Name, kSeries,
                        kPoints, ourRows, peerRows, size.width(), size.height());
            std::printf("%s: ours (the chart editor), cold:  %.1f ms, median of %d: %.1f ms (goal 150 ms: %s)\n",
                        layout.Name, ourCold, kRuns, ourMedian, ourMedian <= 150 ? "met" : "missed");
            std::printf("%s: peer (a plain Qt dialog), cold: %.1f ms, median of %d: %.1f ms\n", layout.Name, peerCold,
                        kRuns, peerMedian);
            std::printf("%s: ratio %.3f, goal %.1f: %s\n", layout.Name, ourMedian / peerMedian, layout.Goal,
                        ourMedian / peerMedian <= layout.Goal ? "met" : "missed");
            worst = std::max(worst, ourMedian / peerMedian);
        }
        std::printf("ratio: %.3f\n", worst);
    }
    FinalizeChartEditorModules();
    FinalizeChartOutputWidgetModules();
    FinalizeChartOutputModules();
    FinalizeChartSeriesModules();
    FinalizeChartEngineModules();
    FinalizeChartGraphicsModules();
    return 0;
}
