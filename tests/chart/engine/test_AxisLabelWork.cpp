// How much label work one drawing of a chart does: sizing, fitting a turned cube, measuring the
// labels on the screen and painting them all ask for the same labels, which are worked out once.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chart/engine/Chart.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/RecordingCanvas.h"
#include "support_ChartEngine.h"
#include "support_TestSeries.h"

namespace {

// A test series on the bottom and left axes, so that they label its values and point labels.
class TAxisSeries : public enginetest::TTestSeries {
    QB_CLASS(TAxisSeries, enginetest::TTestSeries)
public:
    explicit TAxisSeries(TComponent* owner = nullptr) : TTestSeries(owner) {}
    TChartAxis* HorizAxisObject() const override { return ParentChart() ? ParentChart()->BottomAxis() : nullptr; }
    TChartAxis* VertAxisObject() const override { return ParentChart() ? ParentChart()->LeftAxis() : nullptr; }
};

struct TView {
    const char* Name;
    bool View3D, Orthogonal;
    int Rotation, Elevation;
};

// Flat, the plain 3D box, and turned views the cube is fitted into (seen from either side).
constexpr TView kViews[] = {
    {"flat", false, true, 0, 0},
    {"orthogonal 3D", true, true, 0, 0},
    {"turned 3D", true, false, 345, 345},
    {"turned the other way", true, false, 20, 20},
};

// A small chart on a recording canvas (which cannot turn by itself, as the screen canvases),
// with a title, a legend and one series of eight points.
class AxisLabelWorkTest : public testing::Test {
protected:
    void SetUp() override
    {
        enginetest::StartChartModules();
        chart_.ReplaceCanvas(std::make_unique<TRecordingCanvas>(), "TRecordingCanvas");
        chart_.SetBounds(0, 0, 400, 300);
        chart_.Title()->SetVisible(true);
        chart_.Title()->SetText("Work");
        series_.SetParentChart(&chart_);
    }
    void Fill(bool labelled)
    {
        for (int i = 0; i < 8; ++i)
            series_.AddXY(i * 1.5, 10 + (i * 37) % 23, labelled ? "point " + std::to_string(i) : std::string());
    }
    void Show(const TView& view)
    {
        chart_.SetView3D(view.View3D);
        chart_.View3DOptions().SetOrthogonal(view.Orthogonal);
        chart_.View3DOptions().SetRotation(view.Rotation);
        chart_.View3DOptions().SetElevation(view.Elevation);
    }
    void Draw() { chart_.DrawToCanvas(nullptr, chart_.GetPanelRect()); }

    TChart chart_{nullptr};
    TAxisSeries series_{nullptr};
};

}  // namespace

// What the label events of one axis heard in one drawing.
struct TLabelEvents {
    TChartAxis* Axis = nullptr;
    std::map<int, int> Asked;  // point index -> times
    int Drawn = 0;
    bool AllMarked = true;
    void GetLabel(TChartAxis* axis, TCustomChartSeries*, int index, std::string& text)
    {
        if (axis == Axis && index >= 0) ++Asked[index];
        text += "!";
    }
    void DrawLabel(TObject*, int, int, int, std::string& text, bool&)
    {
        ++Drawn;
        AllMarked = AllMarked && !text.empty() && text.back() == '!';
    }
};

// Sizing, fitting, measuring on the screen and painting share each value label's text: a drawing
// formats it once.
TEST_F(AxisLabelWorkTest, ADrawingFormatsEachLabelValueOnce)
{
    struct Case {
        const char* Name;
        bool DateTime;
    };
    const Case cases[] = {{"values", false}, {"dates", true}};
    for (const Case& c : cases) {
        series_.ClearPoints();
        series_.X().SetDateTime(c.DateTime);
        Fill(false);
        for (const TView& view : kViews) {
            SCOPED_TRACE(std::string(c.Name) + ", " + view.Name);
            Show(view);
            Draw();
            std::map<std::pair<const TChartAxis*, double>, int> formatted;
            {
                const TLabelFormatWatch watch([&](const TChartAxis& axis, double value) { ++formatted[{&axis, value}]; });
                Draw();
            }
            EXPECT_FALSE(formatted.empty());
            for (const auto& [key, times] : formatted)
                EXPECT_EQ(times, 1) << key.first->AxisGroupName() << " label at " << key.second;
        }
    }
    series_.X().SetDateTime(false);
}

// Point labels: a 3D view, fitted or measured on the screen, asks the handler no more often than a
// flat one; what it answers is what shows.
TEST_F(AxisLabelWorkTest, AHandlerHearsOfPointLabelsAsOftenInEveryView)
{
    Fill(true);
    TLabelEvents events;
    events.Axis = chart_.BottomAxis();
    chart_.OnGetAxisLabel = {&events, &TLabelEvents::GetLabel};
    events.Axis->OnDrawLabel = {&events, &TLabelEvents::DrawLabel};
    std::map<int, int> flat;
    for (const TView& view : kViews) {
        SCOPED_TRACE(view.Name);
        Show(view);
        events.Asked.clear();
        events.Drawn = 0;
        Draw();
        if (!view.View3D) flat = events.Asked;
        EXPECT_EQ(flat.size(), 8u);
        EXPECT_EQ(events.Asked, flat);
        EXPECT_GT(events.Drawn, 0);
        EXPECT_LE(events.Drawn, 8);
        EXPECT_TRUE(events.AllMarked);
    }
    chart_.OnGetAxisLabel = nullptr;
    events.Axis->OnDrawLabel = nullptr;
}
