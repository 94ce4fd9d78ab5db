// The demos of the tools that add whole parts to a chart: inner charts, videos, links, arrows,
// a custom legend and the repaint counter.
#include <QObject>
#include <QPushButton>
#include <QTimer>

#include "chart/demos/DuvToolsGalleryDemos.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartPalettes.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/series/ChartSeriesCopy.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesBar.h"
#include "chart/series/SeriesPie.h"
#include "chart/tools/DuvAnimations.h"
#include "chart/tools/DuvArrowTool.h"
#include "chart/tools/DuvCustomLegendTool.h"
#include "chart/tools/DuvLinkTool.h"
#include "chart/tools/DuvSubChart.h"
#include "chart/tools/DuvTools.h"
#include "chart/tools/DuvVideo.h"
#include "chart/tools/DuvVideoPlayer.h"
#include "platform/core/ComponentRef.h"
#include "platform/ui/Application.h"
#include "platform/ui/UiServices.h"

namespace {

// A description and a file pattern, separated by a bar. The save dialog of the recording demo and
// the open dialog of the player demo share it.
const char* const kAviFilter = "Avi Video files (*.avi)|*.avi";
// This is the button's caption while nothing records. The caption doubles as the recording state,
// see Click, so this text must stay different from DemoStopCaption.
const char* const kRecordCaption = "&Record Video !";
// Win. Vista: fifteen colours, so the pie's slices differ all round.
constexpr int kVideoPalette = 11;

// One inner chart of the sub-chart demo with a series of the class filled with sample values.
TChartSeries* AddInnerChart(TSubChartTool& tool, const TClassInfo& seriesClass, int left, int top)
{
    // The inner chart's position is set through its Item, while the series goes into the inner
    // chart itself. The caller gets the series back so that it can add its own colour or hide the
    // marks.
    TInnerChart* inner = tool.Charts()->AddChart("");
    TSubChart* item = inner->Item();
    item->SetLeft(left);
    item->SetTop(top);
    // The inner chart is passed twice, as the owner and as the chart to draw in, so the series
    // belongs to the inner chart and not to the outer one.
    TChartSeries* series = CreateChartSeries(inner, inner, seriesClass, nullptr);
    series->FillSampleValues(0);
    return series;
}

// The recording behind the video demo's button. A child of the button: it goes with the demo's
// window, before the chart and its animation, and unhooks the animation as it goes.
class TVideoRecording : public QObject {
public:
    // Hooks both animation events to this object. It is built before its button exists, because
    // the button's handler must capture it; until Attach is called button_ is null and Click
    // returns at once.
    TVideoRecording(TVideoTool* video, TSeriesAnimationTool* animation, TPieSeries* pie)
    {
        video_.Set(video);
        animation_.Set(animation);
        pie_.Set(pie);
        animation->OnStep = TSeriesAnimationStep(this, &TVideoRecording::Step);
        animation->OnStop = TNotifyEvent(this, &TVideoRecording::Stopped);
    }
    // The events are bound to this object, so they must be cleared before it goes, or a later step
    // would call into freed memory. The reference is tested first because the animation may
    // already be gone.
    ~TVideoRecording() override
    {
        if (TSeriesAnimationTool* animation = animation_.Get()) {
            animation->OnStep = nullptr;
            animation->OnStop = nullptr;
        }
    }
    // Making the button the parent hands over ownership: Qt deletes this object together with the
    // button, so nothing else may delete it.
    void Attach(QPushButton* button)
    {
        button_ = button;
        setParent(button);
    }

    // Starts or stops a recording, depending on the button's caption. Cancelling the file dialog
    // returns before anything has changed. Otherwise the caption changes first, the video starts
    // next and the animation last, so its steps are recorded from the first one. When the
    // animation stops, its event ends the recording.
    void Click()
    {
        if (!button_ || !video_) return;
        if (button_->text() == DemoStopCaption) {
            End();
            return;
        }
        TFileDialogOptions dialog;
        dialog.Filter = kAviFilter;
        dialog.DefaultExt = "avi";
        if (!UiServices().SaveFileDialog(dialog)) return;
        button_->setText(DemoStopCaption);
        try {
            video_->StartRecording(dialog.FileName);
        } catch (...) {
            // Nothing records: the button offers recording again.
            button_->setText(kRecordCaption);
            // Passed on after the caption is restored, so the caller still learns of the failure;
            // the animation is not started.
            throw;
        }
        if (animation_) animation_->Execute();
    }

private:
    // Turns the pie by 5 on each animation step, so ten steps turn it by 50. Neither argument is
    // needed, as the new angle is derived from the current one.
    void Step(TSeriesAnimationTool*, int)
    {
        if (pie_) pie_->SetRotationAngle(pie_->RotationAngle() + 5);
    }
    // The animation ended on its own (or was stopped): so does the recording. The animation's
    // timer runs this; a failure to close the file is shown after it, not inside it.
    void Stopped(TObject*)
    {
        try {
            End();
        } catch (const std::exception&) {
            // The exception pointer keeps the error alive after this handler has returned. The
            // zero timer runs once control is back in the event loop, and its lambda captures the
            // error alone, not this object, so it works even if the demo has been closed
            // meanwhile.
            const std::exception_ptr error = std::current_exception();
            QTimer::singleShot(0, [error] { ShowException(ExceptionMessage(error)); });
        }
    }
    // Reached from a click on the stop caption and from the animation's stop event. The caption is
    // reset first, so the button offers recording again even if StopRecording throws.
    void End()
    {
        if (button_) button_->setText(kRecordCaption);
        if (video_) video_->StopRecording();
    }

    // A plain pointer is enough here: the button is the parent and deletes this object, and the
    // destructor does not touch it.
    QPushButton* button_ = nullptr;
    // The video, animation and pie are not owned here and may go first, so they are held by
    // component references that are tested before use.
    TComponentRef<TVideoTool> video_;
    TComponentRef<TSeriesAnimationTool> animation_;
    TComponentRef<TPieSeries> pie_;
};

// Builds the recording demo: a pie, an animation whose steps turn it, and a button that records
// the result. The row for this demo names TPieSeries, which the unchecked cast of the first series
// depends on.
void SetUpVideoDemo(TToolDemos& demos, TChart& chart, TDuvCustomTool& tool)
{
    auto& video = static_cast<TVideoTool&>(tool);
    auto* pie = static_cast<TPieSeries*>(chart.GetSeries(0));
    pie->SetCircled(true);
    chart.SetChart3DPercent(60);
    TColorPalettes::ApplyPalette(&chart, kVideoPalette);
    auto* animation =
        static_cast<TSeriesAnimationTool*>(chart.Animations()->CreateTool(TSeriesAnimationTool::StaticClass()));
    animation->SetSeries(pie);
    auto* recording = new TVideoRecording(&video, animation, pie);
    // The click handler holds the bare recording pointer. That is sound because Attach makes the
    // recording a child of this very button, so the handler and the recording end together.
    QPushButton* button = demos.AddPictureButton(chart, &video, kRecordCaption,
                                                 [recording] { RunHandler([recording] { recording->Click(); }); });
    recording->Attach(button);
    // The tags carry addresses stored as integers: the animation points to its video tool and the
    // video tool to its button. Code that reads them has to cast back to exactly these types.
    animation->SetTag(reinterpret_cast<std::intptr_t>(&video));
    video.SetTag(reinterpret_cast<std::intptr_t>(button));
}

// Asks for a file and plays it. Cancelling leaves the button enabled. Once a file is chosen the
// button is disabled, and this function enables it again just when Play throws, so after a
// successful start it stays disabled.
void PlayVideo(QPushButton* button, TVideoPlayerTool* player)
{
    TFileDialogOptions dialog;
    dialog.Filter = kAviFilter;
    dialog.DefaultExt = "avi";
    if (!UiServices().OpenFileDialog(dialog)) return;
    button->setEnabled(false);
    player->SetFileName(dialog.FileName);
    try {
        player->Play();
    } catch (...) {
        // A file that cannot be played leaves the player stopped: another may be chosen.
        button->setEnabled(true);
        throw;
    }
}

void SetUpVideoPlayerDemo(TToolDemos& demos, TChart& chart, TDuvCustomTool& tool)
{
    auto& player = static_cast<TVideoPlayerTool&>(tool);
    // This rectangle is the screen of the player. Automatic sizing is turned off so that the 120
    // by 120 set below holds.
    auto* screen = static_cast<TRectangleTool*>(chart.Tools()->CreateTool(TRectangleTool::StaticClass()));
    screen->SetAutoSize(false);
    screen->Shape().SetTransparency(10);
    screen->SetLeft(80);
    screen->SetTop(50);
    screen->SetWidth(120);
    screen->SetHeight(120);
    // The player draws into the picture of the rectangle's shape and is also given the rectangle
    // that holds it.
    player.SetPicture(screen->Shape().GetPicture(), screen);
    player.SetLoop(true);
    // The button gets an empty handler at first, because the real one needs the button's pointer,
    // which exists only after this call.
    QPushButton* button = demos.AddPictureButton(chart, &player, "&Play", [] {});
    TComponentRef<TVideoPlayerTool> guarded;
    guarded.Set(&player);
    // With the button as context, Qt drops the connection when the button is destroyed. The
    // guarded reference is copied into the handler and tested at each click, so a player that has
    // gone is not used.
    QObject::connect(button, &QPushButton::clicked, button, [button, guarded] {
        RunHandler([&] {
            if (guarded.Get()) PlayVideo(button, guarded.Get());
        });
    });
    chart.Tools()->CreateTool(TRotateTool::StaticClass());
}

}  // namespace

// Appends the rows in the same form as the other demo groups. The two video demos have named
// set-up functions, while the short ones are written in place. Where the third field names a
// series class, the chart's first series is expected to be of that class.
void AddChartToolDemos(std::vector<TToolDemoRow>& rows)
{
    rows.push_back({"TSubChartTool", "Multiple Charts inside a Chart", "", [](TToolDemos&, TChart& chart, TDuvCustomTool& tool) {
                        auto& sub = static_cast<TSubChartTool&>(tool);
                        // The outer chart's own points, left grid and 3D walls are removed, so
                        // that the four inner charts stand on an empty background.
                        static_cast<TChartSeries*>(chart.GetSeries(0))->ClearPoints();
                        chart.LeftAxis()->Grid()->SetVisible(false);
                        chart.SetView3DWalls(false);
                        // The inner charts form a two by two grid, with left edges at 50 and 200
                        // and top edges at 50 and 150.
                        AddInnerChart(sub, TLineSeries::StaticClass(), 50, 50);
                        AddInnerChart(sub, TBarSeries::StaticClass(), 200, 50)->SetSeriesColor(clGreen);
                        AddInnerChart(sub, TPieSeries::StaticClass(), 50, 150)->Marks().SetVisible(false);
                        AddInnerChart(sub, TAreaSeries::StaticClass(), 200, 150)->SetSeriesColor(clBlue);
                    }});
    rows.push_back({"TVideoTool", "Create AVI Video with Chart images", "TPieSeries", SetUpVideoDemo});
    rows.push_back({"TVideoPlayerTool", "Play AVI videos inside Chart regions", "", SetUpVideoPlayerDemo});
    rows.push_back({"TLinkTool", "Clickable links to navigate to\nInternet URLs or local files", "",
                    [](TToolDemos&, TChart&, TDuvCustomTool& tool) {
                        auto& link = static_cast<TLinkTool&>(tool);
                        link.SetPosition(ppCenter);
                        link.SetURL("https://www.example.org/quellbrook");
                        link.SetHint("Opens the Quellbrook web page");
                        link.SetText("Quellbrook on the web");
                        link.Shape().Font()->SetStyle(TFontStyles{fsBold, fsUnderline});
                    }});
    rows.push_back({"TArrowTool", "Draw Arrows in 2D and 3D", "", [](TToolDemos&, TChart& chart, TDuvCustomTool& tool) {
                        // Both arrows go through this helper, so they differ just in their end
                        // points and in the end colour of their gradient.
                        const auto place = [](TArrowTool& arrow, TPoint from, TPoint to, TColor end) {
                            arrow.FromPoint()->SetX(from.X);
                            arrow.FromPoint()->SetY(from.Y);
                            arrow.ToPoint()->SetX(to.X);
                            arrow.ToPoint()->SetY(to.Y);
                            arrow.Gradient()->SetVisible(true);
                            arrow.Gradient()->SetEndColor(end);
                        };
                        place(static_cast<TArrowTool&>(tool), {100, 100}, {300, 200}, clBlue);
                        place(*static_cast<TArrowTool*>(chart.Tools()->CreateTool(TArrowTool::StaticClass())),
                              {50, 300}, {200, 150}, clRed);
                        chart.Tools()->CreateTool(TRotateTool::StaticClass());
                    }});
    rows.push_back({"TCustomLegendTool", "Customizable legend grid", "TBarSeries", [](TToolDemos&, TChart&, TDuvCustomTool& tool) {
                        auto& legend = static_cast<TCustomLegendTool&>(tool);
                        legend.Shape().SetRoundSize(15);
                        legend.Shape().Pen().SetWidth(2);
                        legend.Shape().Font()->SetStyle(TFontStyles{fsItalic});
                        legend.Shape().SetShapeStyle(fosRoundRectangle);
                        TLegendGrid* grid = legend.Grid();
                        // The grid must have its two rows and one column before heights, widths
                        // and cells are set for them. The cell indices are column first, then row,
                        // so (0, 1) is the second row.
                        grid->SetRowCount(2);
                        grid->SetColCount(1);
                        grid->SetRowHeight(0, 20);
                        grid->SetRowHeight(1, 20);
                        grid->SetColWidth(0, 70);
                        grid->SetCell(0, 0, "  Series 1");
                        grid->SetCell(0, 1, "  Series 2");
                        // The legend's size matches its grid: one column of 70 wide and two rows
                        // of 20, which make 40 high.
                        legend.SetWidth(70);
                        legend.SetHeight(40);
                    }});
    rows.push_back({"TRepaintMonitor", "Chart repaint counter", "TBarSeries", [](TToolDemos&, TChart& chart, TDuvCustomTool&) {
                        chart.GetSeries(0)->FillSampleValues(5);
                        auto* animation = static_cast<TSeriesAnimationTool*>(
                            chart.Animations()->CreateTool(TSeriesAnimationTool::StaticClass()));
                        // The qualified name calls the base class's SetLoop directly, without
                        // virtual dispatch. Looping is set before Play, so it already applies to
                        // the first run. The running animation is there to give the monitor
                        // repaints to count.
                        animation->TDuvAnimationTool::SetLoop(true);
                        animation->Play();
                    }});
}
