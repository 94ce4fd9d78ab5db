/*
 * Draws a picture behind the series each time the chart announces BeforeDrawSeries. ImageRect
 * works out the target from the axes' present scale on each drawing and stores nothing, so a
 * changed scale needs no notice to the tool. DrawImage then fetches the filtered picture for that
 * size, clips it if the chart clips its points, paints it on the back plane and frames it if the
 * pen is visible.
 */
#include "chart/tools/DuvToolsImage.h"

#include "chart/texts/DuvProCo.h"
#include "chart/engine/RuRazazi.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/DuvPicture.h"
#include "platform/core/ScopeGuard.h"

TChartImageTool::TChartImageTool(TComponent* owner)
    : TDuvCustomToolSeries(owner), picture_(std::make_unique<TDuvPicture>())
{
    picture_->OnChange = [this](TObject*) { RequestRepaint(); };
    Pen().InitVisible(false);
}

// Detaches in the body, while picture_ still exists; members are destroyed only afterwards.
TChartImageTool::~TChartImageTool() { SetParentChart(nullptr); }

void TChartImageTool::DeclareProperties(TPropertyDeclarer<TChartImageTool>& p)
{
    using I = TChartImageTool;
    p.Object("Pen", &I::GetPen, &I::SetPen);
    p.Object("Picture", &I::Picture, &I::SetPicture);
    p.Component("Series", &TDuvCustomToolSeries::Series, &I::SetSeries);
}

void TChartImageTool::SetPicture(const TDuvPicture* value)
{
    // Null and the tool's own picture are left out of the copy, but the repaint is asked for in
    // each case.
    if (value && value != picture_.get()) picture_->Assign(value);
    RequestRepaint();
}

void TChartImageTool::SetSeries(TCustomChartSeries* value)
{
    TDuvCustomToolSeries::SetSeries(value);
    RequestRepaint();
}

TChartAxis* TChartImageTool::HorizAxis() const
{
    if (Series()) return Series()->HorizAxisObject();
    const TCustomAxisPanel* chart = ParentChart();
    if (!chart) return nullptr;
    // Top is taken only when it is used and bottom is not; with both or neither in use the bottom
    // axis wins.
    const bool onlyTop = chart->ActiveSeriesUseAxis(chart->TopAxis(), false) &&
                         !chart->ActiveSeriesUseAxis(chart->BottomAxis(), false);
    return onlyTop ? chart->TopAxis() : chart->BottomAxis();
}

TChartAxis* TChartImageTool::VertAxis() const
{
    if (Series()) return Series()->VertAxisObject();
    const TCustomAxisPanel* chart = ParentChart();
    if (!chart) return nullptr;
    const bool onlyRight = chart->ActiveSeriesUseAxis(chart->RightAxis(), false) &&
                           !chart->ActiveSeriesUseAxis(chart->LeftAxis(), false);
    return onlyRight ? chart->RightAxis() : chart->LeftAxis();
}

TRect TChartImageTool::ImageRect() const
{
    const TCustomAxisPanel* chart = ParentChart();
    if (!chart) return {};
    const TChartAxis* horizontal = HorizAxis();
    const TChartAxis* vertical = VertAxis();
    // The largest Y gives the top edge because pixels count downwards. X values 2 to 8 at pixels
    // 120 and 480 make Left 120 and Right 480, a picture 360 wide.
    if (TCustomChartSeries* series = Series(); series && horizontal && vertical)
        return {horizontal->CalcXPosValue(series->MinXValue()), vertical->CalcYPosValue(series->MaxYValue()),
                horizontal->CalcXPosValue(series->MaxXValue()), vertical->CalcYPosValue(series->MinYValue())};
    if (!Series() && chart->CountActiveSeries() > 0 && horizontal && vertical)
        return {horizontal->CalcXPosValue(horizontal->Minimum()), vertical->CalcYPosValue(vertical->Maximum()),
                horizontal->CalcXPosValue(horizontal->Maximum()), vertical->CalcYPosValue(vertical->Minimum())};
    return chart->ChartRect;
}

void TChartImageTool::DrawImage()
{
    TCustomAxisPanel* chart = ParentChart();
    const TRect r = ImageRect();
    const QImage* filtered = picture_->GetFiltered(r.Right - r.Left, r.Bottom - r.Top);
    if (!chart || !filtered || filtered->isNull()) return;
    // The filters are worked out on each call: keep this drawing's result.
    const QImage graphic = *filtered;
    TCanvas3D& canvas = chart->Canvas();
    const bool clipped = chart->ClipPoints() && chart->ClippingAllowed();
    if (clipped) canvas.ClipCube(chart->ChartRect, 0, chart->DepthWidth);
    // Covers the early return for a hidden pen as well.
    const TScopeGuard unclip([&canvas, clipped] {
        if (clipped) canvas.Unclip();
    });
    const bool is3D = chart->View3D();
    // The picture lies on the back plane.
    const int z = chart->DepthWidth;
    // Without 3D or in an orthogonal view a stretch into one rectangle is enough; otherwise the
    // canvas places the image at depth z itself.
    if (!is3D || chart->View3DOptions().Orthogonal()) {
        TRect projected = r;
        if (is3D) canvas.ProjectRect(r, z, projected);
        canvas.StretchDraw(projected, graphic);
    } else {
        canvas.DrawImage3D(r, graphic, cpZ, z);
    }
    if (!Pen().Visible()) return;
    canvas.AssignPen(Pen());
    // The brush belongs to the canvas: it is cleared so that the frame does not paint over the
    // picture, and its style is put back for whatever is drawn next.
    TDuvBrush& brush = canvas.Brush();
    const TBrushStyle saved = brush.Style();
    brush.SetStyle(bsClear);
    canvas.ApplyBrush(brush);
    if (is3D)
        canvas.RectangleAtZ(r, z);
    else
        canvas.RectangleRect(r);
    brush.SetStyle(saved);
    canvas.ApplyBrush(brush);
}

void TChartImageTool::HandleChartEvent(TChartEventCode code)
{
    if (code == TChartEventCode::BeforeDrawSeries && picture_->HasGraphic()) DrawImage();
}

std::string TChartImageTool::GetDescription() const { return DuvMsgToolImage; }
std::string TChartImageTool::GetSummary() const { return DuvMsgToolImageSummary; }

void TChartImageTool::Assign(const TPersistent* source)
{
    // A source of another class, or the tool itself, brings no picture, yet the base still gets
    // it.
    if (const auto* other = dynamic_cast<const TChartImageTool*>(source); other && other != this)
        picture_->Assign(other->picture_.get());
    TDuvCustomToolSeries::Assign(source);
}
