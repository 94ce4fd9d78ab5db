/*
 * Turns a text into polygons and paints them through the chart's 3D projection. Setters and change
 * callbacks do no outline work: they set the stale flag where the shape is affected and ask for a
 * repaint, and the AfterDraw event then records if needed and draws. The text position's X and Y
 * are baked into the polygons, while its Z and the rotation are read at paint time. A rotated text
 * borrows the canvas projection, so drawing has to end by putting the chart's own projection back.
 */
#include "chart/tools/DuvText3D.h"

#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <cmath>
#include <QPainterPath>
#include <QTransform>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/AxisPanel.h"
#include "chart/graphics/DuvBasePath.h"
#include "chart/graphics/DuvDeviceFont.h"
#include "chart/graphics/DuvFont.h"
#include "chart/graphics/DuvPicture.h"
#include "chart/graphics/DuvShadow.h"
#include "chart/tools/DuvToolUnitStart.h"
#include "platform/core/NumText.h"

namespace {

int Text3DStarts = 0;

int Round(double value) { return static_cast<int>(Rnd(value)); }

std::vector<std::string> Lines(const std::string& text)
{
    // Starting with one empty line keeps back() valid from the first character. Empty lines
    // survive: "a\r\rb" gives "a", "" and "b".
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\r')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    return lines;
}

// Rounding can make several trailing points equal the first, hence a loop. It stops at two points,
// so a figure collapsed to four times (5, 5) still yields two.
TPointArray WholePixels(const QPolygonF& polygon)
{
    TPointArray points;
    points.reserve(static_cast<std::size_t>(polygon.size()));
    for (const QPointF& p : polygon) points.push_back({Round(p.x()), Round(p.y())});
    // A flattened figure ends where it starts; the repeated points add nothing to the polygon.
    while (points.size() > 2 && points.back() == points.front()) points.pop_back();
    return points;
}

// The text's position starts at (50, 50): those are its defaults in files, so that a text
// moved to x or y 0 keeps that place when it is read back.
class TText3DPosition : public TFloatXYZ {
    QB_CLASS(TText3DPosition, TFloatXYZ)
public:
    TText3DPosition()
    {
        SetX(50);
        SetY(50);
    }
    static void DeclareProperties(TPropertyDeclarer<TText3DPosition>& p)
    {
        p.Float("X", &TFloatXYZ::X, &TFloatXYZ::SetX).Default(50.0);
        p.Float("Y", &TFloatXYZ::Y, &TFloatXYZ::SetY).Default(50.0);
    }
};

// The glyphs of one line with their origins on whole pixels, as a text output places them.
void AddLineOutline(QPainterPath& path, const QFont& font, const QString& line, double x, double top)
{
    QTextLayout layout(line, font);
    layout.beginLayout();
    // No line width is set and only one line is created, so a long text is not wrapped.
    const QTextLine laid = layout.createLine();
    layout.endLayout();
    // The base line lies a whole ascent below the top, as the text renderer puts it.
    const double baseline = top + QFontMetrics(font).ascent();
    // A line can split into several runs when characters come from a fallback font. Glyph indexes
    // are valid only in their own run's font, so the raw font is fetched for each run.
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> places = run.positions();
        // Glyph positions count from the layout's top; subtracting the layout's ascent leaves the
        // offset from the base line. With an ascent of 19, a glyph at (7.8, 19) lands at x + 7,
        // exactly on the base line.
        for (qsizetype i = 0; i < glyphs.size(); ++i)
            path.addPath(raw.pathForGlyph(glyphs[i]).translated(x + std::floor(places[i].x()),
                                                                 baseline + std::round(places[i].y() - laid.ascent())));
    }
    const QFontMetricsF metrics(font);
    const double width = laid.naturalTextWidth(), thickness = std::max(1.0, metrics.lineWidth());
    // The underline position is a distance below the base line and the strike-out position one
    // above it, hence the opposite signs.
    if (font.underline()) path.addRect(x, baseline + metrics.underlinePos(), width, thickness);
    if (font.strikeOut()) path.addRect(x, baseline - metrics.strikeOutPos(), width, thickness);
}

}  // namespace

std::vector<TPointArray> RecordTextOutline(TDuvFont& font, const std::string& text, int x, int y, double angle)
{
    if (text.empty()) return {};
    const QFont qfont = PlatformFontOf(font, font.InterCharSize());
    const int lineHeight = QFontMetrics(qfont).height();
    QPainterPath path;
    int top = y;
    for (const std::string& line : Lines(text)) {
        // An empty line adds no outline but still takes its height: with y 50 and a height of 30,
        // "a\r\rb" puts b at 110.
        if (!line.empty()) AddLineOutline(path, qfont, QString::fromStdString(line), x, top);
        top += lineHeight;
    }
    QTransform turn;
    // Qt applies the last call first: move (x, y) to the origin, turn, move back. Its positive
    // angles run clockwise on a downward y axis, hence the minus: 90 degrees about (50, 50) takes
    // (60, 50) to (50, 40).
    if (angle != 0) turn.translate(x, y).rotate(-angle).translate(-x, -y);
    std::vector<TPointArray> polygons;
    // Each contour stays a separate polygon, holes included; which ones are holes is settled only
    // by the fill rule when drawing.
    for (const QPolygonF& polygon : path.toSubpathPolygons(turn)) polygons.push_back(WholePixels(polygon));
    return polygons;
}

TText3DTool::TText3DTool(TComponent* owner)
    : TDuvCustomTool(owner),
      font_(std::make_unique<TDuvFont>([this](TObject*) {
          // The callback does not look at what changed, so even a colour change records the
          // outlines again.
          rebuild_ = true;
          RequestRepaint();
      })),
      position_(std::make_unique<TText3DPosition>()),
      rotation_(std::make_unique<TFloatXYZ>())
{
    font_->SetSize(24);
    font_->GetOutLine()->SetColor(clWhite);
    font_->GetOutLine()->SetVisible(true);
    Brush().SetColor(clWhite);
    // Copied once; a later change of the font colour does not carry over.
    Brush().SetBackColor(font_->Color());
    position_->OnChange = [this](TObject*) { PositionChanged(); };
    rotation_->OnChange = [this](TObject*) { RequestRepaint(); };
}

// Detaches while the font, position and rotation still exist; in the base destructor they would
// already be gone.
TText3DTool::~TText3DTool() { SetParentChart(nullptr); }

void TText3DTool::DeclareProperties(TPropertyDeclarer<TText3DTool>& p)
{
    using T = TText3DTool;
    using E = TCustomChartElement;
    // Always stored, so an angle of 0 is written too.
    p.Float("Angle", &T::Angle, &T::SetAngle).Stored([](T&) { return true; });
    p.Object("Brush", &E::Brush, &E::SetBrush);
    p.Object("Font", &T::Font, &T::SetFont);
    p.Object("Pen", &E::Pen, &E::SetPen);
    p.Object("Position", &T::Position, &T::SetPosition);
    p.Object("Rotation", &T::Rotation, &T::SetRotation);
    p.String("Text", &T::Text, &T::SetText);
}

std::string TText3DTool::GetDescription() const { return DuvMsgToolText3D; }
std::string TText3DTool::GetSummary() const { return DuvMsgToolText3DSummary; }

void TText3DTool::SetAngle(double value)
{
    if (value == angle_) return;
    angle_ = value;
    rebuild_ = true;
    RequestRepaint();
}

void TText3DTool::SetFont(const TDuvFont* value)
{
    // Sets no flag itself: marking the cache stale is left to the font's change callback.
    if (value && value != font_.get()) font_->Assign(value);
}

void TText3DTool::SetText(const std::string& value)
{
    if (value == text_) return;
    text_ = value;
    rebuild_ = true;
    RequestRepaint();
}

void TText3DTool::SetPosition(const TFloatXYZ* value)
{
    if (!value || value == position_.get()) return;
    position_->Assign(value);
    PositionChanged();
}

void TText3DTool::SetRotation(const TFloatXYZ* value)
{
    if (!value || value == rotation_.get()) return;
    rotation_->Assign(value);
    RequestRepaint();
}

void TText3DTool::PositionChanged()
{
    // A change of Z alone finds X and Y equal to the recorded values and only repaints.
    if (position_->X() != recordedX_ || position_->Y() != recordedY_) rebuild_ = true;
    RequestRepaint();
}

void TText3DTool::Assign(const TPersistent* source)
{
    if (dynamic_cast<const TText3DTool*>(source)) rebuild_ = true;
    TDuvCustomTool::Assign(source);
}

void TText3DTool::Rebuild()
{
    // Kept unrounded, because PositionChanged compares them with the unrounded position.
    recordedX_ = position_->X();
    recordedY_ = position_->Y();
    polygons_ = RecordTextOutline(*font_, text_, Round(recordedX_), Round(recordedY_), angle_);
    ++recordings_;
    rebuild_ = false;
}

void TText3DTool::HandleChartEvent(TChartEventCode code)
{
    TDuvCustomTool::HandleChartEvent(code);
    if (code != TChartEventCode::AfterDraw || !ParentChart()) return;
    // Recording waits for the paint, so several changes between two paints cost one recording.
    if (rebuild_) Rebuild();
    if (!polygons_.empty()) DrawText(*ParentChart());
}

// All figures make one path filled by the alternate rule, so every counter of a letter stays
// empty and an island inside a counter is filled again, however many there are.
void TText3DTool::DrawPolygons(TCanvas3D& canvas, int dx, int dy) const
{
    const int z = Round(position_->Z());
    std::unique_ptr<TDuvBasePath> path = canvas.CreatePath();
    path->SetFillRule(TPathFillRule::Alternate);
    TPointArray moved, projected;
    for (const TPointArray& polygon : polygons_) {
        // Works on a copy, since the cached polygons serve both the shadow and the text. The shift
        // comes before the projection, so a shadow offset turns with the text.
        moved = polygon;
        for (TPoint& p : moved) p = {p.X + dx, p.Y + dy};
        canvas.ProjectPoints(moved, static_cast<int>(moved.size()) - 1, z, projected);
        path->AddPolygon(projected);
    }
    path->Draw(canvas);
}

void TText3DTool::DrawText(TCustomAxisPanel& chart)
{
    TCanvas3D& canvas = chart.Canvas();
    const bool rotated = rotation_->X() != 0 || rotation_->Y() != 0 || rotation_->Z() != 0;
    // The chart's own view options stay untouched: the turned projection is computed from a copy.
    const auto project = [&](bool turned) {
        TView3DOptions view;
        view.Assign(&chart.View3DOptions());
        if (turned) {
            view.SetRotation(view.RotationValue() + rotation_->X());
            view.SetElevation(view.ElevationValue() + rotation_->Y());
            view.SetTilt(view.TiltValue() + Round(rotation_->Z()));
        }
        canvas.RecomputeProjection(&view, chart.View3D(), chart.DepthWidth, chart.PanelBounds, chart.ChartRect);
    };
    // Without a rotation of its own the text uses the projection already on the canvas.
    if (rotated) project(true);
    canvas.SetBackMode(TRANSPARENT);
    TDuvShadow* shadow = font_->PeekShadow();
    if (shadow && shadow->Visible()) {
        TDuvBrush solid;
        canvas.AssignBrushColor(solid, shadow->Color(), shadow->Color());
        // No outline for the shadow. The pen assigned below must follow this, or the text would
        // lose its outline too.
        canvas.Pen().SetStyle(psClear);
        DrawPolygons(canvas, shadow->HorizSize(), shadow->VertSize());
    }
    canvas.AssignBrushColor(*font_->Brush(), font_->Color(), font_->Brush()->BackColor());
    canvas.AssignPen(*font_->GetOutLine());
    DrawPolygons(canvas, 0, 0);
    if (rotated) project(false);
    // The turned view was a local copy; this leaves the canvas pointing at the chart's own
    // options, which outlive the call.
    canvas.View3DOptions = &chart.View3DOptions();
}

// Start and stop share one counter and must name the same classes.
void DuvText3DInitialization() { StartToolUnit(Text3DStarts, {&TText3DTool::StaticClass()}); }

void DuvText3DFinalization() { StopToolUnit(Text3DStarts, {&TText3DTool::StaticClass()}); }
