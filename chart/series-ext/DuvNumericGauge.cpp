/*
 * Draws a gauge series that shows its value as text markers over an optional framed face. The
 * value is the series' first Y point; setting it, the value format or random samples also rewrites
 * the text of marker 0. A draw works out the gauge's bounds, insets them by the frame, paints
 * frame and face, then places and paints the markers inside InnerRect. Marker text in one of the
 * two digital fonts is laid out character by character, and the same layout serves both measuring
 * and output. The marker list travels in component streams as a count followed by whole
 * components, and reading replaces the old list only once all of the new one has been read.
 */
#include "chart/series-ext/DuvNumericGauge.h"

#include <QGuiApplication>
#include <QString>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "chart/texts/DuvProCo.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/graphics/Canvas3D.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvDeviceFont.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvShadow.h"
#include "chart/graphics/PixelRange.h"
#include "chart/series/RuRazaziMarks.h"
#include "chart/series/SeriesCircled.h"
#include "chart/tools/DuvAnimate.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/ComponentReader.h"
#include "platform/core/ComponentWriter.h"
#include "platform/core/NumText.h"
#include "platform/core/Random.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Streams.h"

// These two names also act as the switch for digital layout: IsDigital compares the font name with
// them exactly, so a marker given another font is drawn as ordinary text.
const std::string DigitalBarFontName = "DS-Digital";
const std::string DigitalDotFontName = "Elektra";

namespace {

constexpr TColor kNone = clNone;

// Rows are roles; columns the numeric default, numeric dot, min/max and knob schemes.
constexpr std::array<std::array<TColor, 4>, GaugeColorCount> kSchemes = {{
    {0x282828, 0x7D3705, 0x282828, 0xFE0000},
    {0x323232, 0xC8780A, 0x323232, 0xFFCEAA},
    {0x646464, 0xA05A05, 0x646464, 0x683A1A},
    {0x82AAAA, 0x0A0A0A, 0x0F0F0F, 0xD1AC93},
    {0xC8DBDB, 0x0A0A0A, 0x484848, 0xE9DCCF},
    {0x82AAAA, 0x0A0A0A, 0x0F0F0F, 0xD1AC93},
    {0x282864, 0x282864, 0x282864, 0x282864},
    {0x000000, 0x000000, kNone, 0xDCDCF0},
    {0x646464, 0x646464, 0x646464, 0xDCDCF0},
    {0x646464, 0x646464, 0x646464, 0x1EC81E},
    {0x000000, 0x000000, kNone, 0xCDFACD},
    {0x1EC81E, 0x1EC81E, 0x1EC81E, 0xCDFACD},
    {0x3C73C8, 0x3C73C8, 0x3C73C8, 0x488BAB},
    {0x3C73C8, 0x3C73C8, 0x0000FF, 0x5BBEFD},
    {0x3C73C8, 0x3C73C8, 0x3C73C8, 0x000000},
    {0x0A3296, 0x0A3296, 0x0A3296, 0x8ED5FF},
    {0x828282, 0x828282, 0x828282, 0x835504},
    {0x828282, 0x828282, 0x828282, 0x8A5C09},
    {0x000000, 0x000000, kNone, 0x000000},
    {0x1E1E1E, 0x1E1E1E, 0x1E1E1E, 0x704216},
    {0x282828, 0x1E1EFF, 0x646464, 0x835504},
    {0x646464, 0x646464, 0x646464, 0x835504},
    {0x646464, 0x646464, 0x646464, 0x646464},
    {0x646464, 0x646464, 0x646464, 0x646464},
}};

// The constructor sets this format and the property's stored test compares with it, so a gauge
// that still has the default writes no ValueFormat.
const std::string kDefaultNumericFormat = "#,##0.00#";

// The smallest marker a stream can hold: signature, class and name lengths, two end marks.
constexpr std::int64_t kMinMarkerBytes = 9;

// Malformed marker data ends here as an EReadError. Since it does not return, callers go on after
// a failed check without an else branch.
[[noreturn]] void BadMarkers(const std::string& why)
{
    throw EReadError("Invalid numeric gauge markers: " + why);
}

// The class a component stream at the stream's position names; the position is kept.
std::string StreamClassName(TMemoryStream& stream)
{
    // The header is four signature bytes and one length byte, followed by the name. The position
    // goes back to the start afterwards because ReadComponentFromStream has to meet the signature
    // again.
    const std::int64_t start = stream.Position();
    char head[5] = {};
    if (stream.Read(head, 5) != 5 || std::memcmp(head, kFilerSignature, 4) != 0) BadMarkers("a marker is cut short");
    // The length is taken as unsigned, so a byte such as 0xC8 means 200 and not a negative size.
    // Values from 0xF0 up are refused below, which leaves 239 as the longest name.
    const auto length = static_cast<std::uint8_t>(head[4]);
    // Markers are written as roots, which carry no filer prefix.
    if ((length & 0xF0) == 0xF0) BadMarkers("a marker is not a plain component");
    std::string name(length, '\0');
    if (stream.Read(name.data(), length) != length) BadMarkers("a marker is cut short");
    stream.SetPosition(start);
    return name;
}

// Counts start-ups not yet matched by a finalization; registration happens on the step from 0 to 1
// and is undone on the step back to 0.
int numericGaugeStarted = 0;

}  // namespace

// Converts a computed size to a pixel coordinate. NaN and infinities become 0, and the rest is
// clamped before the cast, because casting a double that does not fit an int is undefined.
int GaugeRound(double value)
{
    if (!std::isfinite(value)) return 0;
    constexpr double limit = DrawingCoordinateLimit;
    return static_cast<int>(Rnd(std::clamp(value, -limit, limit)));
}

const TGaugeColors& GaugeSchemeColors(TGaugeScheme scheme)
{
    // Turns the role rows of kSchemes into one colour list per scheme, once, on the first call.
    // The returned reference stays valid for later calls. The enumerator's number is the column,
    // so the order of TGaugeScheme and of the columns must change together.
    static const std::array<TGaugeColors, 4> schemes = [] {
        std::array<TGaugeColors, 4> all;
        for (std::size_t column = 0; column < all.size(); ++column)
            for (const auto& row : kSchemes) all[column].push_back(row[column]);
        return all;
    }();
    return schemes[static_cast<std::size_t>(scheme)];
}

// ---------------------------------------------------------------- gauge base

void TGaugeFace::DrawShapeRect(TCustomDuvPanel* panel, const TRect& r, int z, int angle)
{
    // The gauge may turn the gradient to suit its shape. The turned direction is given to the
    // canvas' brush gradient and not to the face's own, so the stored Direction property keeps
    // what the user set.
    if (TDuvGradient* own = PeekGradient(); gauge_ && own && own->Visible() && !Transparent()) {
        const TGradientDirection direction = gauge_->FaceGradientDirection(own->Direction());
        if (direction != own->Direction()) panel->Canvas().GetBrushGradient()->SetDirection(direction);
    }
    TDuvShape::DrawShapeRect(panel, r, z, angle);
}

// The face starts hidden but with its gradient ready, so making it visible is enough to show the
// gradient. The one random point gives a new gauge a value to display.
TCustomGauge::TCustomGauge(TComponent* owner) : TChartSeries(owner), face_(std::make_unique<TGaugeFace>(this))
{
    SetShowInLegend(false);
    ComputeVisiblePoints = false;
    face_->InitVisible(false);
    TDuvGradient* gradient = face_->GetGradient();
    gradient->InitVisible(true);
    gradient->InitDirection(gdBottomTop);
    face_->SetColor(static_cast<TColor>(0xFFFFFF));
    for (TDuvShadow* effect : {face_->GetShadow(), static_cast<TDuvShadow*>(face_->GetEmboss())})
        effect->SetDefaultValues(false, effect->Color(), effect->HorizSize());
    AddPointY(Random() * 100);
}

TCustomGauge::~TCustomGauge()
{
    // The animation writes Value: it lets go of this gauge before its player stops it.
    if (valueAnimation_) valueAnimation_->SetInstance(nullptr);
    if (player_) FreeComponent(player_);
}

void TCustomGauge::DeclareProperties(TPropertyDeclarer<TCustomGauge>& p)
{
    using G = TCustomGauge;
    p.Object("Face", &G::Face, &G::SetFace);
    p.Object("Frame", &G::Frame, &G::SetFrame).Peek(&G::PeekFrame);
    // The first point, which the data copy takes.
    p.Float("Value", &G::Value, &G::SetValue).Default(TVariant(0.0)).ViewOfState();
    p.Event("OnChange", &G::OnChange);
}

void TCustomGauge::SetFace(const TDuvShape* value) { face_->Assign(value); }

// Creates the frame on first request, hidden, and ties it to the current chart. Code that only
// wants to know whether there is a frame tests frame_ instead, since calling this makes one.
TFramedBorder* TCustomGauge::Frame()
{
    if (!frame_) {
        frame_ = CreateFrame();
        frame_->AttachToPanel(ParentChart());
    }
    return frame_.get();
}

// Null removes the frame altogether. Otherwise the gauge keeps its own frame object and assigns
// from the given one, so the caller's pointer is not adopted.
void TCustomGauge::SetFrame(const TFramedBorder* value)
{
    if (!value) {
        frame_.reset();
        RequestRepaint();
        return;
    }
    Frame()->Assign(value);
}

std::unique_ptr<TFramedBorder> TCustomGauge::CreateFrame()
{
    auto frame = std::make_unique<TFramedBorder>();
    frame->InitVisible(false);
    // Inside its bands the gauge shows its face: the frame fills nothing there.
    frame->Brush().InitStyle(bsClear);
    return frame;
}

// With no value list or no points the gauge reads as 0.
double TCustomGauge::Value() const
{
    const TChartValueList* y = YValues();
    return y && y->Count() > 0 ? y->GetValueAt(0) : 0;
}

void TCustomGauge::SetValue(double value)
{
    const TChartValueList* y = YValues();
    // An unchanged value causes neither a repaint nor OnChange. An empty list goes on to
    // StoreValue even for 0, so that a point comes into being.
    if (y->Count() > 0 && y->GetValueAt(0) == value) return;
    StoreValue(value);
}

// Stores without the equality test of SetValue: the first point is overwritten in place, or added
// when there is none. OnChange fires last, so a handler that reads Value gets the new one.
void TCustomGauge::StoreValue(double value)
{
    if (YValues()->Count() == 0) {
        AddPointY(value);
    } else {
        YValues()->SetValueAt(0, value);
        RequestRepaint();
    }
    if (OnChange) OnChange(this);
}

TColor TCustomGauge::GetColor(int index) const
{
    // An index outside the list is clamped to its ends: with ten colours, 20 gives the last and -1
    // the first. This lets short lists be used with high role numbers. Without a list the chart's
    // palette decides, and without a chart the result is 0.
    if (!colors_.empty()) return colors_[static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(colors_.size()) - 1))];
    if (TCustomAxisPanel* chart = ParentChart()) return chart->ColorFromPalette(index);
    return 0;
}

void TCustomGauge::SetColors(const TGaugeColors& colors)
{
    // Entries past GaugeColorCount are dropped. The list is stored before the gradient is set
    // because GetColor reads it: roles 3, 4 and 5 are the start, middle and end of the face
    // gradient.
    colors_.assign(colors.begin(), colors.begin() + std::min<std::ptrdiff_t>(colors.size(), GaugeColorCount));
    TDuvGradient* gradient = face_->GetGradient();
    gradient->SetStartColor(GetColor(3));
    gradient->SetMidColor(GetColor(4));
    gradient->SetEndColor(GetColor(5));
    gradient->SetVisible(true);
    RequestRepaint();
}

// Custom bounds win when they have a positive width and height. Otherwise the chart rectangle,
// less the frame's effects, is shared among the visible gauges, side by side if they are all
// circled and the area is wider than high, stacked if not.
void TCustomGauge::CalcGaugeBounds()
{
    if (CustomBounds.Right > CustomBounds.Left && CustomBounds.Bottom > CustomBounds.Top) {
        Bounds = CustomBounds;
        return;
    }
    TCustomAxisPanel* chart = ParentChart();
    // Effect sizes come from files: the edges are moved in 64 bits and held on the drawing area.
    std::int64_t left = chart->ChartRect.Left, top = chart->ChartRect.Top;
    std::int64_t right = chart->ChartRect.Right, bottom = chart->ChartRect.Bottom;
    if (frame_ && frame_->Visible()) {
        // The sign tells which side an effect takes its room from. A shadow of size 4 moves the
        // right and bottom edges in by 4, and an emboss of size 4 moves the left and top edges in
        // by 4.
        const std::pair<const TDuvShadow*, int> effects[] = {{&frame_->Shadow(), 1}, {&frame_->Emboss(), -1}};
        for (const auto& [effect, sign] : effects) {
            if (!effect->Visible()) continue;
            const std::int64_t h = effect->HorizSize(), v = effect->VertSize();
            if (sign * h > 0) right -= h; else left += h;
            if (sign * v > 0) bottom -= v; else top += v;
        }
    }
    int n = 0, p = 0;
    bool allCircled = true;
    for (int i = 0; i < chart->CountSeries(); ++i) {
        auto* gauge = dynamic_cast<TCustomGauge*>(chart->GetSeries(i));
        // Inactive gauges and those hidden from lists get no cell. n ends as the number of cells
        // and p as this gauge's place among them, in series order.
        if (!gauge || !gauge->Active() || gauge->HiddenFromLists) continue;
        if (gauge == this) p = n;
        ++n;
        allCircled = allCircled && gauge->IsCircled;
    }
    if (n > 0) {
        // Three gauges in a 400 by 300 area: if all are circled, each part is 133 wide, the gauge
        // 130, and the second starts 133 to the right. Otherwise each part is 100 high, the gauge
        // 97, and the second starts 100 further down. The 3 pixels taken off keep neighbours
        // apart.
        const std::int64_t w = right - left, h = bottom - top;
        std::int64_t width = w, height = h;
        if (w > h && allCircled) {
            const std::int64_t part = w / n;
            width = std::min(w, part) - 3;
            if (n != 1) left += p * part;
        } else {
            const std::int64_t part = h / n;
            height = std::min(h, part) - 3;
            if (n != 1) top += p * part;
        }
        right = left + width;
        bottom = top + height;
    }
    auto held = [](std::int64_t v) { return DrawingCoordinate(SaturatedInt(v)); };
    Bounds = {held(left), held(top), held(right), held(bottom)};
}

// Expects InnerRect to hold the outer bounds on entry, as DrawAllPoints sets it, and shrinks it in
// place. The inset is one less than the thickness, 9 for a band of 10, so the face reaches one
// pixel under the frame's inner edge.
void TCustomGauge::CalcInnerBounds()
{
    if (!frame_ || !frame_->Visible()) return;
    const int d = GaugeRound(frame_->Thickness(InnerRect)) - 1;
    InnerRect = {InnerRect.Left + d, InnerRect.Top + d, InnerRect.Right - d, InnerRect.Bottom - d};
}

void TCustomGauge::DrawFace()
{
    if (face_->Visible()) face_->DrawInPanel(ParentChart(), InnerRect, 0, 0);
}

void TCustomGauge::DrawAllPoints()
{
    if (!ParentChart()) return;
    // Bounds must be fresh before InnerRect is copied from them, and InnerRect inset before the
    // face is drawn. The frame is painted first in the full rectangle, then the face inside it.
    CalcGaugeBounds();
    InnerRect = Bounds;
    const TRect frameRect = Bounds;
    CalcInnerBounds();
    if (frame_ && frame_->Visible()) frame_->Draw(ParentChart()->Canvas(), frameRect);
    DrawFace();
}

// The gauge has one point of interest, so a hit anywhere in the bounds of the last calculation
// reports point 0.
int TCustomGauge::PointAtScreen(int x, int y) { return PointInRect(Bounds, x, y) ? 0 : -1; }

void TCustomGauge::SetParentChart(TCustomAxisPanel* value)
{
    TChartSeries::SetParentChart(value);
    // During destruction the base class still gets the change, but the face and frame are not
    // attached to anything again.
    if (HasState(csDestroying)) return;
    face_->AttachToPanel(value);
    if (frame_) frame_->AttachToPanel(value);
}

void TCustomGauge::SetGalleryView3D(bool value)
{
    TChartSeries::SetGalleryView3D(value);
    // The chart goes flat whatever value is passed.
    if (ParentChart()) ParentChart()->SetView3D(false);
}

void TCustomGauge::SetGalleryLook()
{
    TChartSeries::SetGalleryLook();
    if (SkipGalleryAnimation) return;
    // Built once and reused on later calls. The player is owned by this gauge and the animation by
    // the player.
    if (!valueAnimation_) {
        player_ = new TDuvAnimate(this);
        player_->SetSpeed(20);
        player_->SetLoop(true);
        valueAnimation_ = new TNumberAnimation(player_);
        valueAnimation_->SetInstance(this);
        // The animation finds the value by this name, so it must match the one in
        // DeclareProperties.
        valueAnimation_->SetPropertyName("Value");
        valueAnimation_->SetStartValue(0.0);
        valueAnimation_->SetEndValue(100.0);
        valueAnimation_->SetDuration(150000);
        valueAnimation_->SetTwoWay(true);
        valueAnimation_->SetKeepEndValue(true);
        player_->Animations().Add(valueAnimation_);
    }
    // The sweep is ready but not started: twenty frames a second, each a new picture of a chart
    // that barely moves, kept a gallery page busy for as long as it was open.
}

void TCustomGauge::Assign(const TPersistent* source)
{
    // The clock declares the value again, as the time it shows: another class's value is
    // taken by hand.
    const auto* gauge = dynamic_cast<const TCustomGauge*>(source);
    if (gauge && &gauge->ClassType() != &ClassType()) SetValue(gauge->Value());
    TChartSeries::Assign(source);
    ResetFrameCircled(source, false);
}

// The frame first falls back to the given default. The source's setting is taken only if it was
// explicitly stored there, so a source that merely uses its own default does not impose it on a
// gauge of another class.
void TCustomGauge::ResetFrameCircled(const TPersistent* source, bool circled)
{
    if (!frame_) return;
    const auto* gauge = dynamic_cast<const TCustomGauge*>(source);
    const TFramedBorder* from = gauge ? gauge->frame_.get() : nullptr;
    frame_->InitCircled(circled);
    if (from && from->IsCircledStored()) frame_->SetCircled(from->Circled());
}

// ---------------------------------------------------------------- digital text

bool TNumericShape::IsDigital() const
{
    const std::string& name = Font()->Name();
    return name == DigitalBarFontName || name == DigitalDotFontName;
}

// The cell sizes that LayOut steps by. In the dot font a digit 20 pixels wide with a character
// spacing of 2 gets a cell of 16 + 2 = 18; the spacing is added to digit cells alone. A separator
// takes half the width of a point.
TNumericShape::TDigitalMetrics TNumericShape::Metrics(TCustomDuvPanel* panel) const
{
    TCanvas3D& canvas = panel->Canvas();
    const double factor = Font()->Name() == DigitalDotFontName ? 0.8 : 1.0;
    TDigitalMetrics m;
    // A self-blending canvas draws the bar font's "1" as wide as any digit.
    m.Digit = GaugeRound(canvas.TextWidth(canvas.NativeBlending ? "1" : "5") * factor) + Font()->InterCharSize();
    m.Separator = GaugeRound(canvas.TextWidth(".") * 0.5);
    m.Apostrophe = canvas.TextWidth("'");
    return m;
}

namespace {

// The characters of a UTF-8 text, each as its bytes.
template <class F>
void ForEachCharacter(const std::string& text, F&& visit)
{
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = 1;
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length: 0xE2, which starts the euro sign, means 3 bytes. A stray
        // continuation byte counts as a character of one byte, so the loop still moves on.
        if (lead >= 0xF0) n = 4; else if (lead >= 0xE0) n = 3; else if (lead >= 0xC0) n = 2;
        // A character cut off at the end of the text is passed on with the bytes that are left.
        n = std::min(n, text.size() - i);
        visit(std::string_view(text).substr(i, n));
        i += n;
    }
}

// Where a character's ink lies from its drawing origin, in the canvas' font; known only on a
// canvas that draws on a device (not on one that records calls) and with a GUI application,
// whose font database the outlines need (a file check draws without one).
bool InkOf(TCanvas3D& canvas, const std::string& character, int& left, int& right)
{
    if (!canvas.GetHandle() || !qGuiApp) return false;
    return TextInkOf(PlatformFontOf(canvas.Font(), 0), QString::fromStdString(character), left, right);
}

}  // namespace

// Gives each character its offset from the line's start, plus the line's width. With digit cells
// of 18 and a separator of 4, "12.5" gets offsets 0, 18, 36 and 40 and a width of 58, if no glyph
// has to be pushed. DigitalWidth and OutputText both come here, so the measured width and the
// drawn places agree.
TNumericShape::TDigitalLine TNumericShape::LayOut(TCustomDuvPanel* panel, const std::string& text) const
{
    TCanvas3D& canvas = panel->Canvas();
    const TDigitalMetrics m = Metrics(panel);
    const bool bar = Font()->Name() == DigitalBarFontName;
    const bool centred = TextAlignment() == taCenter;
    // The stand-in segment fonts draw wider than these advances allow (a digit cell narrowed to
    // 0.8, a decimal point of no advance drawn into the gap before it, a comma the bar face
    // lacks): a glyph whose ink would meet the ink before it moves right until a gap shows.
    int inkLeft = 0, inkRight = 0, gap = 0;
    const bool inkKnown = InkOf(canvas, "8", inkLeft, inkRight);
    // An eighth of the ink of "8", but at least one pixel: ink 16 wide asks for a gap of 2. Where
    // ink cannot be measured, nothing is pushed and the plain advances stand.
    if (inkKnown) gap = std::max(1, (inkRight - inkLeft) / 8);
    TDigitalLine line;
    long long x = 0, pushed = 0, measured = 0, lastInk = 0;
    bool separated = false, anyInk = false;
    ForEachCharacter(text, [&](std::string_view c) {
        std::string character(c);
        const bool separator = c == "." || c == ",";
        if (!separator) measured += m.Digit;
        else if (!separated) measured += m.Separator;
        separated = separated || separator;
        int left = 0, right = 0;
        if (inkKnown && InkOf(canvas, character, left, right)) {
            // Centred text is drawn about x by the glyph's own advance.
            const long long shift = centred ? canvas.TextExtent(character).cx / 2 : 0;
            if (anyInk && x - shift + left < lastInk + gap) {
                // With the last ink ending at 20, a gap of 2 and this glyph's ink due to start at
                // 19, x moves right by 3 so that the ink starts at 22. The characters after it
                // move along, since x carries on from here, and pushed adds the same 3 to the
                // width.
                const long long by = lastInk + gap - (x - shift + left);
                x += by;
                pushed += by;
            }
            // A narrow glyph may end left of ink already drawn, so the furthest edge is kept. The
            // first ink is taken as it is, having nothing to compare with.
            lastInk = anyInk ? std::max(lastInk, x - shift + right) : x - shift + right;
            anyInk = true;
        }
        line.X.push_back(GaugeRound(static_cast<double>(x)));
        line.Characters.push_back(std::move(character));
        // Some marks keep a full digit cell: the comma in the dot font and the apostrophe in the
        // bar font.
        if (c == "." || (c == "," && bar)) x += m.Separator;
        else if (c == "'" && !bar) x += m.Apostrophe;
        else x += m.Digit;
    });
    // A last glyph drawn past its advance still belongs to the line.
    line.Width = GaugeRound(static_cast<double>(std::max(measured + pushed, anyInk ? lastInk : 0)));
    return line;
}

int TNumericShape::DigitalWidth(TCustomDuvPanel* panel, const std::string& text) const
{
    return LayOut(panel, text).Width;
}

void TNumericShape::MeasureText(TCustomDuvPanel* panel, const std::string& text, TSize& size, int& lines,
                                TTextFormat format)
{
    // The base call supplies the height and line count; for digital fonts the width alone is
    // replaced.
    TTextShape::MeasureText(panel, text, size, lines, format);
    if (IsDigital()) size.cx = DigitalWidth(panel, text);
}

// Sets the alignment and the origin x to which OutputText adds the layout's offsets. For a text 60
// wide in a rectangle from 0 to 200 without margins, x is 71 when centred and 140 when
// right-justified.
void TNumericShape::DrawTextLine(TCustomDuvPanel* panel, int& x, const std::string& text, const TRect& rect)
{
    if (!IsDigital()) return TTextShape::DrawTextLine(panel, x, text, rect);
    TCanvas3D& canvas = panel->Canvas();
    const TRect& m = Margins()->ComputedMargins;
    const int width = DigitalWidth(panel, text);
    switch (TextAlignment()) {
    case taLeftJustify:
        canvas.SetTextAlign(TA_LEFT);
        x = rect.Left + m.Left + (Pen().Visible() ? Pen().Width() : 0);
        break;
    case taCenter:
        canvas.SetTextAlign(TA_CENTER);
        x = (rect.Right - m.Right - width + rect.Left + m.Left) / 2 + 1;
        break;
    case taRightJustify:
        // Right-justified text still draws with left alignment, because x already allows for the
        // full width. Right alignment would hang each character to the left of its own offset.
        canvas.SetTextAlign(TA_LEFT);
        x = rect.Right - m.Right - width;
        break;
    }
}

// Digital text is drawn one character at a time at a common y. The centre, angle, html and z
// arguments matter only to the ordinary text branch.
void TNumericShape::OutputText(TCustomDuvPanel* panel, int x, const TPoint& center, int angle, bool html,
                               const std::string& text, int z, int y)
{
    if (!IsDigital()) return TTextShape::OutputText(panel, x, center, angle, html, text, z, y);
    TCanvas3D& canvas = panel->Canvas();
    const TDigitalLine line = LayOut(panel, text);
    for (std::size_t i = 0; i < line.Characters.size(); ++i)
        canvas.TextOut(GaugeRound(static_cast<double>(x) + line.X[i]), y, line.Characters[i]);
}

// ---------------------------------------------------------------- markers

TNumericMarker::TNumericMarker(TComponent* owner) : TAnnotationTool(owner), layout_(std::make_unique<TNumericShape>()) {}

TNumericMarker::~TNumericMarker() = default;

std::unique_ptr<TTextShape> TNumericMarker::CreateShape() { return std::make_unique<TNumericShape>(); }

// Measures a working copy, so the marker's own shape does not take on the computed size. The
// reference is to the marker's single layout object, which the next call fills anew.
TNumericShape& TNumericMarker::Layout(TCustomDuvPanel* panel)
{
    layout_->Assign(&Shape());
    layout_->AttachToPanel(panel);
    layout_->CalcSize(panel);
    return *layout_;
}

TRect TNumericMarker::CalcShapeBounds(TCustomDuvPanel* panel, const TRect& reference, int& left, int& top)
{
    TTextShape& shape = Shape();
    if (!panel || !shape.AutoSize()) return TAnnotationTool::CalcShapeBounds(panel, reference, left, top);
    const TNumericShape& layout = Layout(panel);
    if (!layout.IsDigital()) return TAnnotationTool::CalcShapeBounds(panel, reference, left, top);
    // The annotation sizes its shape as plain text unless the shape keeps its own size: it keeps
    // the digital size for the placing.
    const TRepaintHold hold(panel);
    shape.SetAutoSize(false);
    // Declared after the hold and so run before it ends: automatic sizing is back on before
    // repaints are let through, also when the placing throws.
    const TScopeGuard back([&shape] { shape.SetAutoSize(true); });
    shape.SetBoundsWidth(layout.BoundsWidth());
    shape.SetBoundsHeight(layout.BoundsHeight());
    return TAnnotationTool::CalcShapeBounds(panel, reference, left, top);
}

void TNumericMarker::SetActive(bool value)
{
    TAnnotationTool::SetActive(value);
    // The gauge paints the marker, so it is the gauge that has to be redrawn. A marker not yet
    // given to a gauge just keeps the new state.
    if (gauge_) gauge_->RequestRepaint();
}

TNumericMarker* TNumericMarkers::AddMarker(const std::string& text)
{
    // Created without an owner; the list takes the marker over in AddTool, and the returned
    // pointer is for setting it up further.
    auto* marker = new TNumericMarker(nullptr);
    marker->SetGauge(Gauge);
    AddTool(marker);
    TTextShape& shape = marker->Shape();
    shape.SetTransparent(true);
    shape.Font()->SetName(DigitalBarFontName);
    shape.Pen().SetVisible(false);
    shape.GetEmboss()->SetVisible(false);
    shape.GetShadow()->SetVisible(false);
    shape.AttachToPanel(Gauge ? Gauge->ParentChart() : nullptr);
    marker->SetText(text);
    return marker;
}

TNumericMarker* TNumericMarkers::AddMarker(const std::string& text, int fontSize, int shapeColorIndex,
                                           int fontColorIndex, TAlignment alignment, TAnnotationPosition position)
{
    TNumericMarker* marker = AddMarker(text);
    TTextShape& shape = marker->Shape();
    marker->SetPosition(position);
    shape.Font()->SetSize(fontSize);
    // Colours are given as role numbers in the gauge's list, so this overload needs a Gauge, while
    // the shorter one also works without.
    shape.Font()->SetColor(Gauge->GetColor(fontColorIndex));
    shape.SetColor(Gauge->GetColor(shapeColorIndex));
    marker->SetTextAlignment(alignment);
    return marker;
}

// Replaces the whole list and keeps the order, which carries meaning: the gauge treats marker 0 as
// the value and marker 2 as the caption.
void TNumericMarkers::CopyFrom(const TNumericMarkers& other)
{
    Clear();
    for (int i = 0; i < other.Count(); ++i) AddMarker({})->Assign(other.Marker(i));
}

void TNumericMarkers::AttachToChart(TCustomAxisPanel* chart)
{
    for (int i = 0; i < Count(); ++i) Marker(i)->Shape().AttachToPanel(chart);
}

// ---------------------------------------------------------------- numeric gauge

TNumericGauge::TNumericGauge(TComponent* owner)
    : TCustomGauge(owner), markers_(std::make_unique<TNumericMarkers>(this))
{
    TChartSeries::SetValueFormat(kDefaultNumericFormat);
    // Colours are set before markers are added, because AddMarker looks its two roles up in them.
    // Format and colours also come before the early return, so a gauge being read from a stream
    // has them too.
    TNumericGauge::SetColors(GaugeSchemeColors(TGaugeScheme::NumericDefault));
    // A gauge read from a stream gets its markers from there.
    if (owner && owner->HasState(csReading)) return;
    // The numbers are font size, shape colour role and font colour role. The order of the three
    // calls fixes the indices used elsewhere, and the last one swaps roles 4 and 20 to give a
    // filled caption.
    markers_->AddMarker(FormatFloat(ValueFormat(), Value()), 36, 4, 20, taRightJustify, ppCenter);
    markers_->AddMarker("MHz", 18, 4, 20, taLeftJustify, ppLeftBottom);
    markers_->AddMarker("FREQ", 11, 20, 4, taLeftJustify, ppLeftTop)->Shape().SetTransparent(false);
}

// The markers point back to this gauge, so they go while it is still whole.
TNumericGauge::~TNumericGauge() { markers_->Clear(); }

void TNumericGauge::DeclareProperties(TPropertyDeclarer<TNumericGauge>& p)
{
    using G = TNumericGauge;
    p.Enum("DigitalFont", &G::DigitalFont, &G::SetDigitalFont).Default(dfBar);
    p.String("ValueFormat", &G::ValueFormat, &G::SetValueFormat)
        .Stored([](const G& g) { return g.ValueFormat() != kDefaultNumericFormat; });
}

void TNumericGauge::SetDigitalFont(TDigitalFont value)
{
    // Setting the same font again leaves markers alone, even if their fonts were changed one by
    // one. Choosing dfCustom also keeps the present names.
    if (value == digitalFont_) return;
    digitalFont_ = value;
    if (value != dfCustom) {
        const std::string& name = value == dfBar ? DigitalBarFontName : DigitalDotFontName;
        for (int i = 0; i < markers_->Count(); ++i) markers_->Marker(i)->Shape().Font()->SetName(name);
    }
    RequestRepaint();
}

// Fills the list with empty markers up to the index: asking for 2 on an empty list makes three.
// The index must not be negative.
TNumericMarker* TNumericGauge::MarkerAt(int index)
{
    while (markers_->Count() <= index) markers_->AddMarker({});
    return markers_->Marker(index);
}

// An empty list is normal here, as while a gauge is being read, and leaves nothing to update.
void TNumericGauge::UpdateValueText()
{
    if (markers_->Count() > 0) markers_->Marker(0)->SetText(FormatFloat(ValueFormat(), Value()));
}

void TNumericGauge::SetValue(double value)
{
    // OnChange fires inside this call, so a handler runs while marker 0 still shows the previous
    // text.
    TCustomGauge::SetValue(value);
    UpdateValueText();
}

void TNumericGauge::SetValueFormat(const std::string& value)
{
    TCustomGauge::SetValueFormat(value);
    UpdateValueText();
}

void TNumericGauge::SetColors(const TGaugeColors& colors)
{
    TCustomGauge::SetColors(colors);
    for (int i = 0; i < std::min(markers_->Count(), 3); ++i) {
        TTextShape& shape = markers_->Marker(i)->Shape();
        // The caption is drawn inverted: role 20 fills it and role 4 colours its text, the reverse
        // of the value and units. Markers after the third keep their own colours.
        const bool caption = i == 2;
        shape.Font()->SetColor(GetColor(caption ? 4 : 20));
        shape.SetColor(GetColor(caption ? 20 : 4));
    }
}

void TNumericGauge::DrawAllPoints()
{
    // The base draw comes first because it computes InnerRect, in which the markers are placed,
    // and paints the background they lie on.
    TCustomGauge::DrawAllPoints();
    TCustomAxisPanel* chart = ParentChart();
    if (!chart) return;
    TCanvas3D& canvas = chart->Canvas();
    canvas.BeginNoRotation();
    // Made right after BeginNoRotation, so the canvas gets its rotation back even if drawing a
    // marker throws.
    const TScopeGuard rotation([&canvas] { canvas.EndNoRotation(); });
    for (int i = 0; i < markers_->Count(); ++i) {
        TNumericMarker* marker = markers_->Marker(i);
        TTextShape& shape = marker->Shape();
        if (!marker->Active() || !shape.Visible()) continue;
        int left = 0, top = 0;
        const TRect rect = marker->CalcShapeBounds(chart, InnerRect, left, top);
        // CalcShapeBounds may have used the same layout object, with the shape temporarily
        // resized, so the copy is refreshed here before it is drawn.
        TNumericShape& layout = marker->Layout(chart);
        layout.DrawFlat = true;
        layout.DrawInPanel(chart, rect, marker->Z(), layout.Angle());
    }
}

void TNumericGauge::SetParentChart(TCustomAxisPanel* value)
{
    TCustomGauge::SetParentChart(value);
    if (!HasState(csDestroying)) markers_->AttachToChart(value);
}

void TNumericGauge::ListSubGalleryStyles(const TSubGalleryCallback& callback)
{
    TCustomGauge::ListSubGalleryStyles(callback);
    callback(DuvMsgSubLED);
}

void TNumericGauge::ApplySubGalleryStyle(int index)
{
    // Index 1 is the dot look; any other index leaves the gauge as it is.
    if (index != 1) return;
    SetDigitalFont(dfDot);
    SetColors(GaugeSchemeColors(TGaugeScheme::NumericDot));
}

void TNumericGauge::SetGalleryLook()
{
    TCustomGauge::SetGalleryLook();
    SetValue(Random(30));
    ValueMarker()->SetPosition(ppCenter);
    SetValueFormat("0.0");
    const int sizes[] = {18, 16, 12};
    // MarkerAt adds markers that are missing, so the caption used below exists even in a gauge
    // that started without any.
    for (int i = 0; i < 3; ++i) MarkerAt(i)->Shape().Font()->SetSize(sizes[i]);
    // The caption stands in the corner: the margin a full-size display keeps around it would
    // leave a small cell's display short.
    TNumericMarker& caption = *MarkerAt(2);
    caption.SetPositionUnits(muPercent);
    caption.SetLeft(2);
    caption.SetTop(2);
}

void TNumericGauge::AddRandomSamples(int count, bool valuesOnly)
{
    TCustomGauge::AddRandomSamples(count, valuesOnly);
    // The samples arrive through the base class and not through SetValue, so the text is formatted
    // again from the first point.
    UpdateValueText();
}

void TNumericGauge::Assign(const TPersistent* source)
{
    if (const auto* gauge = dynamic_cast<const TNumericGauge*>(source)) {
        // A source of another class has no markers to give, and this gauge then keeps its own.
        // Copied markers are attached to this gauge's chart, not the source's.
        markers_->CopyFrom(*gauge->markers_);
        markers_->AttachToChart(ParentChart());
    }
    TCustomGauge::Assign(source);
    // The value came with the points, not through its setter: its text follows it here.
    UpdateValueText();
}

// Layout: a 4-byte count in the machine's byte order, then one component stream for each marker.
// ReadMarkerBytes expects exactly this, so the two change together.
std::string TNumericGauge::MarkerBytes() const
{
    TMemoryStream stream;
    const auto count = static_cast<std::int32_t>(markers_->Count());
    stream.WriteBuffer(&count, 4);
    for (int i = 0; i < markers_->Count(); ++i) WriteComponentToStream(stream, markers_->Marker(i));
    return stream.TakeBytes();
}

void TNumericGauge::ReadMarkerBytes(const std::string& bytes)
{
    TMemoryStream stream(bytes);
    std::int32_t count = 0;
    if (stream.Read(&count, 4) != 4) BadMarkers("the count is cut short");
    // Checked before anything is created: with 20 bytes after the count, 20 / 9 allows at most 2
    // markers, and a larger or negative count is refused at once.
    if (count < 0 || count > stream.Remaining() / kMinMarkerBytes)
        BadMarkers("the count " + std::to_string(count) + " does not fit the bytes that follow");
    std::vector<std::unique_ptr<TNumericMarker>> read;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::string className = StreamClassName(stream);
        const TClassInfo* cls = GetClass(className);
        // The class name comes from the data, so it must be registered and derive from
        // TNumericMarker; the static_cast below rests on this test.
        if (!cls || !cls->InheritsFrom(TNumericMarker::StaticClass()))
            BadMarkers(className + " is not a numeric marker");
        std::unique_ptr<TNumericMarker> marker(static_cast<TNumericMarker*>(cls->Create(nullptr)));
        try {
            ReadComponentFromStream(stream, marker.get());
        } catch (const Exception& e) {
            // Reading errors inside a marker are raised again with the common prefix. The markers
            // read so far are freed as the vector unwinds, and the gauge's own list is untouched.
            BadMarkers(e.Message());
        }
        read.push_back(std::move(marker));
    }
    // Only a whole list replaces the markers.
    markers_->Clear();
    for (auto& marker : read) {
        // Markers get their gauge only now, after they have been read in full; release then hands
        // each one over to the list.
        marker->SetGauge(this);
        markers_->AddTool(marker.release());
    }
    markers_->AttachToChart(ParentChart());
}

void TNumericGauge::DefineProperties(TFiler& filer)
{
    TCustomGauge::DefineProperties(filer);
    // The property takes the rest of its stream as one block and is written only when there are
    // markers. A gauge saved without any stays without them on reading, since the constructor adds
    // none under an owner that is being read.
    filer.DefineBinaryProperty(
        "InternalMarkers",
        [this](TStream& stream) {
            std::string bytes(static_cast<std::size_t>(stream.Remaining()), '\0');
            stream.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
            ReadMarkerBytes(bytes);
        },
        [this](TStream& stream) { stream.WriteString(MarkerBytes()); }, markers_->Count() > 0);
}

// ---------------------------------------------------------------- start-up

void DuvNumericGaugeInitialization()
{
    if (numericGaugeStarted++ != 0) return;
    // ReadMarkerBytes finds the marker class by name through this registration.
    RegisterClassForStreaming(TNumericMarker::StaticClass());
    RegisterSeriesType(&TNumericGauge::StaticClass(), &DuvMsgGalleryNumericGauge, &DuvMsgGalleryGauges, 1);
}

void DuvNumericGaugeFinalization()
{
    // Only the call that matches the first start-up unregisters: after two initializations, the
    // first finalization changes nothing but the count.
    if (--numericGaugeStarted != 0) return;
    UnregisterSeriesClasses({&TNumericGauge::StaticClass()});
}
