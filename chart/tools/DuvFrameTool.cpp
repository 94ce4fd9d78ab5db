/*
 * Draws the frame after the chart has painted itself and keeps the chart's margins in step with
 * it. Brush, size, mat width, activity and parent chart all feed UpdateMargins, which either
 * claims pixel margins or hands percent margins back, with marginsSet_ remembering which of the
 * two applies. DrawFrame paints the mat first and then four strips, all derived from the one
 * picture in frame_ by mirroring and rotating. A style other than 0 loads that picture from the
 * resources, while style 0 leaves whatever is there.
 */
#include "chart/tools/DuvFrameTool.h"

#include <QImage>
#include <algorithm>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/AxisPanel.h"
#include "chart/graphics/DuvFilters.h"
#include "chart/graphics/DuvPicture.h"
#include "chart/tools/DuvToolUnitStart.h"

namespace {

int FrameToolStarts = 0;

// Shadow and emboss take this much off each side of the panel.
int ShadowInset(const TDuvShadow& shadow, bool horizontal)
{
    // A visible shadow with HorizSize 3 gives 6, which DrawFrame takes off the width once while
    // the frame's origin stays at 0, 0.
    return shadow.Visible() ? 2 * (horizontal ? shadow.HorizSize() : shadow.VertSize()) : 0;
}

TPointArray Quad(TPoint a, TPoint b, TPoint c, TPoint d) { return TPointArray{a, b, c, d}; }

}  // namespace

TFrameTool::TFrameTool(TComponent* owner)
    : TDuvCustomTool(owner), frame_(std::make_unique<TDuvPicture>()), rotate_(std::make_unique<TRotateFilter>())
{
    // The brush is set up before OnChange is attached, so these two changes do not reach
    // UpdateMargins. Later ones must, because a clear brush means no mat and therefore narrower
    // margins.
    Brush().SetBackColor(clWhite);
    Brush().InitStyle(bsClear);
    Brush().OnChange = [this](TObject*) {
        UpdateMargins();
        RequestRepaint();
    };
    // style_ starts at 0, so this call passes the equality test in SetStyle and loads the first
    // built-in picture.
    SetStyle(1);
}

// Done here because the base destructor could no longer reach this class's override, which returns
// the margins to the chart.
TFrameTool::~TFrameTool() { SetParentChart(nullptr); }

void TFrameTool::DeclareProperties(TPropertyDeclarer<TFrameTool>& p)
{
    using T = TFrameTool;
    p.Object("Brush", &T::GetBrush, [](T& t, const TDuvBrush* value) { t.SetBrush(value); });
    // With any other style the picture is loaded again from its number, so storing it would be
    // redundant.
    p.Object("Frame", &T::Frame, &T::SetFrame).Stored([](T& t) { return t.Style() == 0; });
    p.Integer("Paspartou", &T::Paspartou, &T::SetPaspartou).Stored([](T&) { return true; });
    p.Object("Pen", &T::GetPen, [](T& t, const TDuvPen* value) { t.SetPen(value); });
    p.Boolean("ResizeChart", &T::ResizeChart, &T::SetResizeChart).Default(true);
    p.Integer("Size", &T::Size, &T::SetSize).Default(16);
    p.Integer("Style", &T::Style, &T::SetStyle).Default(1);
}

void TFrameTool::SetFrame(const TDuvPicture* value)
{
    if (value == frame_.get()) return;
    if (value)
        frame_->Assign(value);
    else
        frame_->SetGraphic(static_cast<const QImage*>(nullptr));
    RequestRepaint();
}

void TFrameTool::SetStyle(int value)
{
    if (value == style_) return;
    style_ = value;
    // Changing to 0 keeps the picture already loaded as the starting point. A number without a
    // resource gives a null image, which clears the frame instead of leaving the previous style's
    // picture.
    if (style_ != 0) {
        const QImage picture(QStringLiteral(":/rcdata/DuvFrame%1").arg(style_));
        frame_->SetGraphic(picture.isNull() ? nullptr : &picture);
    }
    RequestRepaint();
}

void TFrameTool::SetPaspartou(int value)
{
    ChangeInteger(paspartou_, value);
    UpdateMargins();
}

void TFrameTool::SetResizeChart(bool value)
{
    ChangeBoolean(resizeChart_, value);
    UpdateMargins();
}

void TFrameTool::SetSize(int value)
{
    ChangeInteger(size_, value);
    UpdateMargins();
}

void TFrameTool::SetActive(bool value)
{
    TDuvCustomTool::SetActive(value);
    UpdateMargins();
}

void TFrameTool::SetParentChart(TCustomAxisPanel* value)
{
    // Leaving a chart hands its margins back first.
    if (value != ParentChart() && ParentChart() && marginsSet_) {
        // UpdateMargins returns the margins only for an inactive tool, so the tool is switched off
        // for a moment while ParentChart is still the old chart. The base SetActive is used
        // because this class's own would claim the old chart's margins again when the state is
        // restored.
        const bool active = Active();
        TDuvCustomTool::SetActive(false);
        UpdateMargins();
        TDuvCustomTool::SetActive(active);
    }
    TDuvCustomTool::SetParentChart(value);
    if (ParentChart()) {
        UpdateMargins();
        RequestRepaint();
    }
}

void TFrameTool::UpdateMargins()
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    if (Active() && resizeChart_) {
        // The mat counts only when its brush paints: size 16 and mat 16 give margins of 32 pixels,
        // or 16 with a clear brush.
        const int m = size_ + (Brush().Style() != bsClear ? paspartou_ : 0);
        chart->SetMarginUnits(muPixels);
        chart->SetMarginBottom(m);
        chart->SetMarginTop(m);
        chart->SetMarginRight(m);
        chart->SetMarginLeft(m);
        marginsSet_ = true;
    } else if (marginsSet_) {
        // Margins the chart had before the frame are not remembered; these fixed percentages
        // replace them. Without marginsSet_, an inactive tool would overwrite margins it never
        // touched.
        chart->SetMarginUnits(muPercent);
        chart->SetMarginBottom(4);
        chart->SetMarginTop(4);
        chart->SetMarginRight(3);
        chart->SetMarginLeft(3);
        marginsSet_ = false;
    }
}

void TFrameTool::HandleChartEvent(TChartEventCode code)
{
    if (code == TChartEventCode::AfterDraw) DrawFrame();
}

void TFrameTool::DrawFrame()
{
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    TCanvas3D& canvas = chart->Canvas();
    const int w = chart->Width() - ShadowInset(chart->Shadow(), true) - ShadowInset(chart->Emboss(), true);
    const int h = chart->Height() - ShadowInset(chart->Shadow(), false) - ShadowInset(chart->Emboss(), false);
    const int s = size_;

    if (Brush().Style() != bsClear) {
        // The mat's four bands lie between s and p from the edges, so size 16 and mat 16 fill
        // pixels 16 to 32. The pen is cleared to keep outlines from showing where the bands meet.
        const int p = s + paspartou_;
        canvas.AssignBrush(Brush());
        canvas.Pen().SetStyle(psClear);
        canvas.ApplyPen();
        canvas.Rectangle(s, s, w - s, p);
        canvas.Rectangle(s, h - s, w - s, h - p);
        canvas.Rectangle(s, s, p, h - s);
        canvas.Rectangle(w - s, s, w - p, h - s);
        if (Pen().Visible()) {
            canvas.AssignPen(Pen());
            // The brush must be hollow here, or this inner outline would fill the whole chart
            // area.
            canvas.Brush().SetStyle(bsClear);
            canvas.ApplyBrush(canvas.Brush());
            canvas.Rectangle(p - 1, p - 1, w - p, h - p);
        }
    }

    // Each side is a strip of the picture, s across and at most the chart's longer side along.
    const QImage* filtered = frame_->HasGraphic() ? frame_->GetFiltered(s, std::max(w, h)) : nullptr;
    if (!filtered || filtered->isNull()) return;
    // The filters below change their image in place, so they work on a copy and leave the picture
    // from GetFiltered as it was.
    QImage bitmap = *filtered;
    const auto strip = [&canvas](const TPointArray& clip, const TRect& rect, const QImage& picture) {
        // The clip cuts the strip's ends diagonally, so that neighbouring strips meet in a mitre.
        // It is removed again at once because the next strip needs a different one.
        canvas.ClipToPolygon(clip, static_cast<int>(clip.size()), false);
        canvas.StretchDraw(rect, picture);
        canvas.Unclip();
    };
    strip(Quad({0, 0}, {s, s}, {s, h - s}, {0, h}), TRect{0, 0, s, h}, bitmap);
    // Mirrored separately, since the top and bottom strips are turned from the unmirrored picture.
    QImage mirrored = bitmap;
    TReverseFilter().Apply(mirrored);
    strip(Quad({w, 0}, {w - s, s}, {w - s, h - s}, {w, h}), TRect{w - s, 0, w, h}, mirrored);
    rotate_->Angle = 270;
    rotate_->Apply(bitmap);
    strip(Quad({0, 0}, {w, 0}, {w - s, s}, {s, s}), TRect{0, 0, w, s}, bitmap);
    // The rotations add up: bitmap is already turned by 270, so 180 more makes 450, which is 90
    // from the left side's picture. Drawing the bottom before the top would need other angles.
    rotate_->Angle = 180;
    rotate_->Apply(bitmap);
    strip(Quad({0, h}, {w, h}, {w - s, h - s}, {s, h - s}), TRect{0, h - s, w, h}, bitmap);
}

std::string TFrameTool::GetDescription() const { return DuvMsgToolFrame; }
std::string TFrameTool::GetSummary() const { return DuvMsgToolFrameSummary; }

void TFrameTool::Assign(const TPersistent* source)
{
    // Only the picture is copied here, and not from the tool itself; the rest is left to the base
    // class.
    if (const auto* other = dynamic_cast<const TFrameTool*>(source); other && other != this) {
        frame_->Assign(other->frame_.get());
    }
    TDuvCustomTool::Assign(source);
}

void DuvFrameToolInitialization() { StartToolUnit(FrameToolStarts, {&TFrameTool::StaticClass()}); }

void DuvFrameToolFinalization() { StopToolUnit(FrameToolStarts, {&TFrameTool::StaticClass()}); }
