/*
 * Swaps a test chart's canvas for one that logs blend steps among its drawing calls, or for the
 * real 3D canvas when a picture is wanted. A logged blend enters its steps in the same call list
 * as the drawing, so a test can check their order, and the text helpers filter that list or build
 * the expected entries.
 */
#include "chart/series-ext/support_SpecialSeriesTest.h"

#include <QImage>
#include <algorithm>
#include <memory>

#include "chart/engine/ChartLegend.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "support/TestSupport.h"

namespace specialtest {

namespace {

class TRecordedBlend : public TDuvBlend {
public:
    TRecordedBlend(TRecordingCanvas& canvas, const TRect& rect) : TDuvBlend(canvas, rect), canvas_(canvas) {}
    void SetRectangle(const TRect& rect) override
    {
        // The base class still gets the rectangle; the log entry comes on top of it.
        TDuvBlend::SetRectangle(rect);
        const std::string text = Call("", {rect.Left, rect.Top, rect.Right, rect.Bottom});
        // Call with an empty name gives "(1,2,3,4)"; cutting the first and last character leaves
        // the bare arguments "1,2,3,4" that Record takes.
        canvas_.Record("Blend.Rect", text.substr(1, text.size() - 2));
    }
    // Does not call the base class, so the step is logged but nothing is blended.
    void BlendOnto(int transparency) override { canvas_.Record("Blend.Onto", std::to_string(transparency)); }

private:
    TRecordingCanvas& canvas_;
};

}  // namespace

TDuvBlend* TBlendRecordingCanvas::CreateBlend(const TRect& rect) { return new TRecordedBlend(*this, rect); }

void UseBlendRecording(seriestest::TTestChart& chart)
{
    chart.ReplaceCanvas(std::make_unique<TBlendRecordingCanvas>(), "TRecordingCanvas");
}

std::vector<std::string> CallsNamed(seriestest::TTestChart& chart, const std::vector<std::string>& names)
{
    std::vector<std::string> texts;
    for (const TRecordedCall& call : chart.Recording().Calls)
        if (std::find(names.begin(), names.end(), call.Name) != names.end()) texts.push_back(call.Text());
    return texts;
}

std::string Call(const std::string& name, const std::vector<int>& args)
{
    std::string text = name + "(";
    for (std::size_t i = 0; i < args.size(); ++i) text += (i ? "," : "") + std::to_string(args[i]);
    return text + ")";
}

void PreparePictureChart(TChart& chart, int width, int height, bool view3D)
{
    chart.ReplaceCanvas(std::make_unique<TDuvCanvas3D>(), "TDuvCanvas3D");
    chart.SetBounds(0, 0, width, height);
    chart.SetView3D(view3D);
    chart.Legend()->SetVisible(false);
}

void PreparePictureChart(TChart& chart, bool view3D) { PreparePictureChart(chart, 360, 240, view3D); }

void ExpectChartPicture(TChart& chart, const std::string& name)
{
    const std::unique_ptr<QImage> picture = chart.CreatePanelBitmap();
    // Stops here when there is no bitmap, since the next line dereferences it.
    ASSERT_TRUE(picture);
    EXPECT_TRUE(qbtest::LooksLikePicture(*picture, "chart/series-ext/" + name + ".png", 100)) << name;
}

}  // namespace specialtest
