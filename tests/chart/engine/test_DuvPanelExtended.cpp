/*
 * Checks the extended chart panel: its zoom, scroll, gradient and back image settings, how they
 * are copied and streamed, and what the panel paints. Setting tests rely on a split between Peek
 * calls, which may return null, and Get calls, which create the part on demand, so a Peek check
 * has to come before the first Get. Streaming tests turn a panel into component text, read that
 * into a second panel and compare the two. Painting tests render a small panel into a QImage,
 * which runs DrawContents, and then read single pixels whose positions follow from the sizes
 * chosen. Pictures with marked corners show where a back image landed and where it was cut.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chart/engine/DuvPanelExtended.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvShadow.h"
#include "platform/core/ChangeNotice.h"
#include "platform/core/ComponentReader.h"
#include "platform/core/ComponentText.h"
#include "platform/core/ComponentWriter.h"
#include "platform/core/Streams.h"
#include "support_ChartEngine.h"

using enginetest::ComponentTextOf;
using enginetest::ReadComponentText;

namespace {

// An extended panel whose contents are its background, then whatever Draw adds.
class TExtendedTestPanel : public TCustomDuvPanelExtended {
public:
    // The panel sits at 0, 0, so panel coordinates and bitmap coordinates are the same. The bevel
    // is off because the tests read pixels right at the edges, where a bevel would show instead of
    // the background.
    explicit TExtendedTestPanel(int width, int height) : TCustomDuvPanelExtended(nullptr)
    {
        SetBounds(0, 0, width, height);
        SetBevelOuter(bvNone);
        SetColor(kPanelColor);
    }
    // TColor keeps red in the lowest byte, so this is red 0x99, green 0x66, blue 0x33. It differs
    // from the picture's blue, magenta and green, so a pixel tells background and picture apart.
    static constexpr TColor kPanelColor = 0x336699;
    // Optional extra drawing for one test. It stays empty by default, and DrawContents tests it
    // first because calling an empty std::function throws.
    std::function<void(TExtendedTestPanel&, const TRect&)> Draw;
    void DrawContents(const TRect& r) override
    {
        // The background goes first, so whatever Draw adds lies on top of it and can combine with
        // the colours already there.
        DrawPanelBackground(r);
        if (Draw) Draw(*this, r);
    }
};

// A window around the panel, of another colour.
class TFakeWindow : public IPanelWindow {
public:
    // Keeps a reference to the panel, so the panel has to outlive this window. The parent colour
    // is the value a test picks; the other answers are fixed or follow the panel.
    TFakeWindow(TCustomDuvPanel& panel, TColor parent) : panel_(panel), parent_(parent) {}
    void RepaintWindow() override {}
    // Worked out on each call from the panel's current size, so a resized panel needs no update
    // here.
    TRect ClientRect() const override { return {0, 0, panel_.Width(), panel_.Height()}; }
    void SetRoundRegion(int) override {}
    void ShowCursor(TCursor) override {}
    bool CanFocus() const override { return false; }
    bool Focused() const override { return false; }
    bool ParentFocused() const override { return false; }
    void TakeFocus() override {}
    TPoint MousePos() const override { return {}; }
    TColor ParentBackground() const override { return parent_; }

private:
    TCustomDuvPanel& panel_;
    TColor parent_;
};

// Swaps the byte order: TColor has red lowest, QRgb has red above green and blue. For example
// 0x336699 becomes red 0x99, green 0x66, blue 0x33, which is 0xFF996633 with the opaque alpha that
// qRgb adds.
QRgb Rgb(TColor color) { return qRgb(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF); }

// Forces the alpha byte to 0xFF, so a comparison with qRgb values and the constants below depends
// on the colour alone, whatever alpha the rendered image holds.
QRgb PixelAt(const QImage& image, int x, int y) { return image.pixel(x, y) | 0xFF000000u; }

// Green, with a blue top-left and a magenta bottom-right pixel to find where it landed.
QImage MarkedPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(qRgb(0, 160, 0));
    picture.setPixel(0, 0, qRgb(0, 0, 255));
    // Right and bottom are exclusive, so the last pixel is at width - 1, height - 1. The two marks
    // stay apart only when the picture is larger than one pixel; at 1 x 1 the magenta would
    // replace the blue.
    picture.setPixel(width - 1, height - 1, qRgb(255, 0, 255));
    return picture;
}

// Written as 0xAARRGGBB and opaque, to match what PixelAt returns. The green is the fill of
// MarkedPicture: 160 is 0xA0.
constexpr QRgb kBlue = 0xFF0000FF, kMagenta = 0xFFFF00FF, kGreen = 0xFF00A000;

class ExtendedPanelTest : public testing::Test {
protected:
    // Runs before each test of this fixture, so the chart modules are started before a test builds
    // its first panel.
    void SetUp() override { enginetest::StartChartModules(); }
};

// Wraps property lines in the text form of one component. The body has to bring its own
// indentation and line ends, since "end" is appended directly after it.
std::string PanelObject(const std::string& body)
{
    return "object Panel1: TCustomDuvPanelExtended\r\n" + body + "end\r\n";
}

// ---------------------------------------------------------------- zoom settings

TEST_F(ExtendedPanelTest, ANewPanelHasItsDefaultZoomAndScrollSettings)
{
    TCustomDuvPanelExtended panel(nullptr);
    EXPECT_EQ(panel.AllowPanning(), pmBoth);
    EXPECT_EQ(panel.ScrollMouseButton(), mbRight);
    EXPECT_EQ(panel.ZoomWheel(), pmwNone);
    EXPECT_FALSE(panel.Zoomed);
    // Nothing has asked for a gradient or back image yet, so both are still null. A Get call
    // placed above these lines would create the object and break the checks.
    EXPECT_EQ(panel.PeekGradient(), nullptr);
    EXPECT_EQ(panel.PeekBackImage(), nullptr);
    EXPECT_FALSE(panel.HasBackImage());

    TDuvZoom& zoom = panel.Zoom();
    EXPECT_TRUE(zoom.Allow());
    EXPECT_FALSE(zoom.Animated());
    EXPECT_EQ(zoom.AnimatedSteps(), 8);
    EXPECT_EQ(zoom.Direction(), tzdBoth);
    EXPECT_FALSE(zoom.FullRepaint);
    EXPECT_FALSE(zoom.History());
    EXPECT_FALSE(zoom.KeepAspectRatio());
    EXPECT_TRUE(zoom.KeyShift().Empty());
    EXPECT_EQ(zoom.MinimumPixels(), 16);
    EXPECT_EQ(zoom.MouseButton(), mbLeft);
    EXPECT_EQ(zoom.MouseWheel(), pmwNone);
    EXPECT_FALSE(zoom.UpLeftZooms());
    EXPECT_EQ(zoom.PeekPen(), nullptr);
    EXPECT_EQ(zoom.PeekBrush(), nullptr);
    EXPECT_EQ(zoom.PeekZoomHistory(), nullptr);

    // From here on the getters create the pen and brush, which is why the null checks on PeekPen
    // and PeekBrush stand above. The values are the zoom's own defaults for them.
    EXPECT_EQ(zoom.GetPen()->Color(), clSilver);
    EXPECT_EQ(zoom.GetPen()->Width(), 3);
    EXPECT_EQ(zoom.GetPen()->EndStyle(), esFlat);
    EXPECT_EQ(zoom.GetBrush()->Color(), clWhite);
    EXPECT_EQ(zoom.GetBrush()->Style(), bsClear);
}

TEST_F(ExtendedPanelTest, SwitchingHistoryOffEmptiesTheSnapshots)
{
    TDuvZoom zoom;
    zoom.SetHistory(true);
    TZoomSnapshot* snapshot = zoom.ZoomHistory().Add();
    // A new snapshot already has its eight axis ranges, while ranges for custom axes are appended
    // by the caller, as the next line does.
    EXPECT_EQ(snapshot->AxisRanges.size(), 8u);
    zoom.ZoomHistory().Add()->CustomAxisRanges.push_back({1.0, 2.0});
    // Asserted before history is switched off, so that the zero at the end proves that two
    // snapshots were removed and not that none were ever stored.
    ASSERT_EQ(zoom.ZoomHistory().Count(), 2);
    zoom.SetHistory(false);
    EXPECT_EQ(zoom.ZoomHistory().Count(), 0);
}

TEST_F(ExtendedPanelTest, UndoZoomAlwaysTellsAndClearsZoomed)
{
    TCustomDuvPanelExtended panel(nullptr);
    struct Handler {
        int told = 0;
        void Undone(TObject*) { ++told; }
    } handler;
    // The event is a pair of object and member function, so the handler has to live as long as the
    // panel can still fire it.
    panel.OnUndoZoom = {&handler, &Handler::Undone};
    panel.UndoZoom();
    EXPECT_EQ(handler.told, 1) << "even when nothing was zoomed";
    // The first call ran with Zoomed false. This one starts from true, which is what makes the
    // final check on the cleared flag mean something.
    panel.Zoomed = true;
    panel.UndoZoom();
    EXPECT_EQ(handler.told, 2);
    EXPECT_FALSE(panel.Zoomed);
}

TEST_F(ExtendedPanelTest, OldStreamsSetTheZoomThroughTheirOwnPropertyNames)
{
    // One old property line and a test of the state it should leave. The lambdas ask the zoom or
    // back image object, since the old names belong to the panel but the values live in those
    // parts.
    struct Case {
        const char* line;
        std::function<bool(TCustomDuvPanelExtended&)> holds;
    } const cases[] = {
        {"  AllowZoom = False\r\n", [](TCustomDuvPanelExtended& p) { return !p.Zoom().Allow() && !p.GetAllowZoom(); }},
        {"  AllowZoom = True\r\n", [](TCustomDuvPanelExtended& p) { return p.Zoom().Allow(); }},
        {"  AnimatedZoom = True\r\n", [](TCustomDuvPanelExtended& p) { return p.Zoom().Animated(); }},
        {"  AnimatedZoomSteps = 20\r\n", [](TCustomDuvPanelExtended& p) { return p.Zoom().AnimatedSteps() == 20; }},
        {"  PrintMargins = (\r\n    10\r\n    11\r\n    12\r\n    13)\r\n",
         [](TCustomDuvPanelExtended& p) { return p.PrintMargins == TRect{10, 11, 12, 13}; }},
        {"  BackImageMode = pbmTile\r\n",
         [](TCustomDuvPanelExtended& p) { return p.GetBackImage()->Mode() == pbmTile; }},
        {"  BackImageInside = True\r\n",
         [](TCustomDuvPanelExtended& p) { return p.PeekBackImage() && p.PeekBackImage()->Inside(); }},
    };
    for (const Case& c : cases) {
        TCustomDuvPanelExtended panel(nullptr);
        // Allow is true on a new panel, so reading "AllowZoom = True" would prove nothing. Setting
        // it to false first means that only the line being read can turn it on again.
        if (std::string(c.line).find("AllowZoom = True") != std::string::npos) panel.Zoom().SetAllow(false);
        ReadComponentText(panel, PanelObject(c.line));
        EXPECT_TRUE(c.holds(panel)) << c.line;
        const std::string written = ComponentTextOf(panel);
        // The search strings match the old names but not the new paths: "BackImage.Mode" has a dot
        // where "BackImageMode" has none, and "Zoom.Animated" does not contain "AnimatedZoom".
        // PrintMargins is left out of the list because it is still written under that name.
        for (const char* old : {"AllowZoom", "AnimatedZoom", "BackImageMode", "BackImageInside"})
            EXPECT_EQ(written.find(old), std::string::npos) << old << " is never written: " << written;
    }
}

TEST_F(ExtendedPanelTest, PrintMarginsAreWrittenOnlyWhenNotFifteen)
{
    // Margins and whether they should appear in the text. The last two rows change a single side,
    // 14 at the bottom or 0 at the left, to show that one side off 15 is enough to write all four.
    struct Case {
        TRect margins;
        bool written;
    } const cases[] = {
        {{15, 15, 15, 15}, false}, {{10, 10, 10, 10}, true}, {{15, 15, 15, 14}, true}, {{0, 15, 15, 15}, true}};
    for (const Case& c : cases) {
        TCustomDuvPanelExtended panel(nullptr);
        panel.SetName("Panel1");
        panel.PrintMargins = c.margins;
        const std::string text = ComponentTextOf(panel);
        EXPECT_EQ(text.find("PrintMargins") != std::string::npos, c.written) << text;
        TCustomDuvPanelExtended copy(nullptr);
        // Starts from margins that no case uses, so a match after reading can only have come from
        // the text.
        copy.PrintMargins = {1, 2, 3, 4};
        ReadComponentText(copy, text);
        // Margins of 15 on all sides are left out of the text, so there is nothing to read back
        // and only the written cases are compared.
        if (c.written) {
            EXPECT_EQ(copy.PrintMargins, c.margins);
        }
    }
}

// ---------------------------------------------------------------- copying

TEST_F(ExtendedPanelTest, AssigningAZoomCopiesEverySetting)
{
    // Each value set here differs from the default, such as 30 for 16 minimum pixels or 3 for 8
    // steps. A setting that Assign forgot would therefore show up in the checks on dest.
    TDuvZoom source;
    source.SetAllow(false);
    source.SetAnimated(true);
    source.SetAnimatedSteps(3);
    source.SetDirection(tzdVertical);
    source.FullRepaint = true;
    source.SetHistory(true);
    source.SetKeepAspectRatio(true);
    source.SetKeyShift(TShiftState{ssCtrl});
    source.SetMinimumPixels(30);
    source.SetMouseButton(mbMiddle);
    source.SetMouseWheel(pmwInverted);
    source.SetUpLeftZooms(true);
    source.GetPen()->SetColor(clRed);
    source.GetBrush()->SetStyle(bsSolid);

    TDuvZoom dest;
    dest.Assign(&source);
    EXPECT_FALSE(dest.Allow());
    EXPECT_TRUE(dest.Animated());
    EXPECT_EQ(dest.AnimatedSteps(), 3);
    EXPECT_EQ(dest.Direction(), tzdVertical);
    EXPECT_TRUE(dest.FullRepaint);
    EXPECT_TRUE(dest.History());
    EXPECT_TRUE(dest.KeepAspectRatio());
    EXPECT_EQ(dest.KeyShift(), TShiftState{ssCtrl});
    EXPECT_EQ(dest.MinimumPixels(), 30);
    EXPECT_EQ(dest.MouseButton(), mbMiddle);
    EXPECT_EQ(dest.MouseWheel(), pmwInverted);
    EXPECT_TRUE(dest.UpLeftZooms());
    // An ASSERT and not an EXPECT, because the next line dereferences the pen: the test has to
    // stop here if it is null.
    ASSERT_NE(dest.PeekPen(), nullptr);
    EXPECT_EQ(dest.PeekPen()->Color(), clRed);
    ASSERT_NE(dest.PeekBrush(), nullptr);
    EXPECT_EQ(dest.PeekBrush()->Style(), bsSolid);

    // A fresh zoom resets a used one to the defaults, the file's as well.
    TDuvZoom fresh;
    dest.Assign(&fresh);
    EXPECT_EQ(dest.MinimumPixels(), 16);
    EXPECT_EQ(dest.MouseWheel(), pmwNone);
    EXPECT_FALSE(dest.UpLeftZooms());
    // The fresh zoom never made a pen or brush, so after the copy dest has none either; the red
    // pen from the first copy must not linger.
    EXPECT_EQ(dest.PeekPen(), nullptr);
    EXPECT_EQ(dest.PeekBrush(), nullptr);

    TDuvPanning other;
    dest.Assign(&other);  // another class: ignored
    EXPECT_EQ(dest.MinimumPixels(), 16);
}

// A wheel, zoom or panning setting changed through its setter is announced once by the object
// that holds it, so an open form shows it; the value it already holds announces nothing.
TEST_F(ExtendedPanelTest, EachMouseSettingAnnouncesAChangeOnlyWhenItChanges)
{
    // A property path and a value that differs from its default. Enumerations are given by name
    // and sets in bracket form, which is also how GetPropValue has to return them for the
    // comparison below.
    const struct {
        const char* path;
        TVariant other;
    } cases[] = {
        {"AllowPanning", "pmNone"},        {"ScrollMouseButton", "mbLeft"}, {"ZoomWheel", "pmwNormal"},
        {"Zoom.Allow", false},             {"Zoom.Animated", true},         {"Zoom.AnimatedSteps", 3},
        {"Zoom.Direction", "tzdVertical"}, {"Zoom.History", true},          {"Zoom.KeepAspectRatio", true},
        {"Zoom.KeyShift", "[ssCtrl]"},     {"Zoom.MinimumPixels", 30},      {"Zoom.MouseButton", "mbRight"},
        {"Zoom.MouseWheel", "pmwNormal"},  {"Zoom.UpLeftZooms", true},      {"Panning.InsideBounds", true},
        {"Panning.MouseWheel", "pmwNone"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        TCustomDuvPanelExtended panel(nullptr);
        // Starts at the panel and is passed to ResolvePropertyPath together with the name, so that
        // for "Zoom.Allow" the watch below is put on the zoom object and not on the panel.
        TObject* holder = &panel;
        std::string name = c.path;
        ASSERT_NE(ResolvePropertyPath(holder, name), nullptr);
        std::vector<const TObject*> heard;
        TChangeWatch watch([&](const TObject* changed) { heard.push_back(changed); });
        watch.Watch({holder});
        // Writes the current value back first. This has to come before the real change, while the
        // list of notices is still empty, to show that an equal value stays silent.
        SetPropValue(&panel, c.path, GetPropValue(&panel, c.path));
        EXPECT_TRUE(heard.empty()) << "the same value";
        SetPropValue(&panel, c.path, c.other);
        EXPECT_EQ(GetPropValue(&panel, c.path), c.other);
        // Comparing the whole list checks two things at once: exactly one notice arrived, and it
        // came from the object that holds the property.
        EXPECT_EQ(heard, std::vector<const TObject*>{holder});
    }
}

TEST_F(ExtendedPanelTest, AssigningAPanelCopiesBackImageGradientAndZoom)
{
    TCustomDuvPanelExtended source(nullptr);
    const QImage picture = MarkedPicture(8, 6);
    source.GetBackImage()->SetGraphic(&picture);
    source.GetBackImage()->SetMode(pbmCenter);
    source.GetGradient()->SetVisible(true);
    source.GetGradient()->SetStartColor(clRed);
    source.SetAllowPanning(pmVertical);
    source.SetScrollMouseButton(mbMiddle);
    source.Zoom().SetMinimumPixels(30);
    source.SetMarginLeft(9);

    TCustomDuvPanelExtended dest(nullptr);
    // Assign has to carry the parts over as well as plain values: dest had no back image or
    // gradient of its own before this call.
    dest.Assign(&source);
    ASSERT_TRUE(dest.HasBackImage());
    EXPECT_EQ(dest.PeekBackImage()->Mode(), pbmCenter);
    // The picture's top-left mark proves that the pixels were copied along, not only the mode.
    EXPECT_EQ(dest.PeekBackImage()->Graphic()->pixel(0, 0), kBlue);
    ASSERT_NE(dest.PeekGradient(), nullptr);
    EXPECT_TRUE(dest.PeekGradient()->Visible());
    EXPECT_EQ(dest.PeekGradient()->StartColor(), clRed);
    EXPECT_EQ(dest.AllowPanning(), pmVertical);
    EXPECT_EQ(dest.ScrollMouseButton(), mbMiddle);
    EXPECT_EQ(dest.Zoom().MinimumPixels(), 30);
    EXPECT_EQ(dest.MarginLeft(), 9) << "the base panel's settings come along";

    TCustomDuvPanelExtended plain(nullptr);
    // Assigning from an untouched panel takes parts away again. Dest owns a back image and a
    // gradient by now, and both have to be gone afterwards, with the zoom back at its defaults.
    dest.Assign(&plain);
    EXPECT_EQ(dest.PeekBackImage(), nullptr) << "no back image frees the own one";
    EXPECT_EQ(dest.PeekGradient(), nullptr);
    EXPECT_EQ(dest.Zoom().MinimumPixels(), 16);
}

TEST_F(ExtendedPanelTest, AssigningABackImageCopiesItsPlacement)
{
    TBackImage source;
    source.SetRect({1, 2, 3, 4});
    source.SetMode(pbmCustom);
    source.SetInside(true);
    source.SetDrawQuality(sqLow);
    TBackImage dest;
    dest.Assign(&source);
    EXPECT_EQ(dest.Left(), 1);
    EXPECT_EQ(dest.Top(), 2);
    EXPECT_EQ(dest.Right(), 3);
    EXPECT_EQ(dest.Bottom(), 4);
    EXPECT_EQ(dest.Mode(), pbmCustom);
    EXPECT_TRUE(dest.Inside());
    EXPECT_EQ(dest.DrawQuality(), sqLow);

    int notified = 0;
    // Attached only after the Assign above, so the count covers nothing but the two SetRect calls
    // that follow.
    dest.OnChange = [&notified](TObject*) { ++notified; };
    dest.SetRect({5, 6, 7, 8});
    // Same four values again. The first call changed all four sides and still gave one notice;
    // this one must not add a second.
    dest.SetRect({5, 6, 7, 8});
    EXPECT_EQ(notified, 1) << "one notice for the four, none without a change";
}

// ---------------------------------------------------------------- streaming

TEST_F(ExtendedPanelTest, ANewPanelWritesNoneOfItsOwnSettings)
{
    TCustomDuvPanelExtended panel(nullptr);
    panel.SetName("Panel1");
    // Made but untouched, they are still at their defaults.
    panel.GetGradient();
    panel.GetBackImage();
    panel.Zoom().GetPen();
    panel.Zoom().GetBrush();
    panel.Zoom().ZoomHistory();
    const std::string text = ComponentTextOf(panel);
    // These are substrings searched in the whole text, so short ones cover many properties:
    // "Allow" would catch both "Zoom.Allow" and "AllowPanning", and "Zoom." any setting below the
    // zoom.
    for (const char* name : {"AllowPanning", "ScrollMouseButton", "ZoomWheel", "Zoom.", "Zoom =", "Gradient",
                             "BackImage",
                             "PrintMargins", "Pen", "Brush", "Mode", "Allow"})
        EXPECT_EQ(text.find(name), std::string::npos) << name << " in " << text;
}

TEST_F(ExtendedPanelTest, EachChangedSettingIsWrittenAndReadBack)
{
    // The name to look for in the text, a change away from the default, and a check on the copy.
    // The checks use Peek first, so a part that was not read back gives false instead of a null
    // dereference.
    struct Case {
        const char* name;
        std::function<void(TCustomDuvPanelExtended&)> change;
        std::function<bool(TCustomDuvPanelExtended&)> holds;
    } const cases[] = {
        {"AllowPanning", [](auto& p) { p.SetAllowPanning(pmNone); },
         [](auto& p) { return p.AllowPanning() == pmNone; }},
        {"ScrollMouseButton", [](auto& p) { p.SetScrollMouseButton(mbLeft); },
         [](auto& p) { return p.ScrollMouseButton() == mbLeft; }},
        {"ZoomWheel", [](auto& p) { p.SetZoomWheel(pmwNormal); }, [](auto& p) { return p.ZoomWheel() == pmwNormal; }},
        {"Zoom.Allow", [](auto& p) { p.Zoom().SetAllow(false); }, [](auto& p) { return !p.Zoom().Allow(); }},
        {"Zoom.Animated", [](auto& p) { p.Zoom().SetAnimated(true); }, [](auto& p) { return p.Zoom().Animated(); }},
        {"Zoom.AnimatedSteps", [](auto& p) { p.Zoom().SetAnimatedSteps(4); },
         [](auto& p) { return p.Zoom().AnimatedSteps() == 4; }},
        {"Zoom.Direction", [](auto& p) { p.Zoom().SetDirection(tzdHorizontal); },
         [](auto& p) { return p.Zoom().Direction() == tzdHorizontal; }},
        {"Zoom.History", [](auto& p) { p.Zoom().SetHistory(true); }, [](auto& p) { return p.Zoom().History(); }},
        {"Zoom.KeepAspectRatio", [](auto& p) { p.Zoom().SetKeepAspectRatio(true); },
         [](auto& p) { return p.Zoom().KeepAspectRatio(); }},
        {"Zoom.KeyShift", [](auto& p) { p.Zoom().SetKeyShift(TShiftState{ssShift, ssAlt}); },
         [](auto& p) { return p.Zoom().KeyShift() == TShiftState{ssShift, ssAlt}; }},
        {"Zoom.MinimumPixels", [](auto& p) { p.Zoom().SetMinimumPixels(30); },
         [](auto& p) { return p.Zoom().MinimumPixels() == 30; }},
        {"Zoom.MouseButton", [](auto& p) { p.Zoom().SetMouseButton(mbRight); },
         [](auto& p) { return p.Zoom().MouseButton() == mbRight; }},
        {"Zoom.MouseWheel", [](auto& p) { p.Zoom().SetMouseWheel(pmwInverted); },
         [](auto& p) { return p.Zoom().MouseWheel() == pmwInverted; }},
        {"Zoom.UpLeftZooms", [](auto& p) { p.Zoom().SetUpLeftZooms(true); },
         [](auto& p) { return p.Zoom().UpLeftZooms(); }},
        {"Zoom.Pen.Color", [](auto& p) { p.Zoom().GetPen()->SetColor(clBlue); },
         [](auto& p) { return p.Zoom().PeekPen() && p.Zoom().PeekPen()->Color() == clBlue; }},
        {"Zoom.Pen.Width", [](auto& p) { p.Zoom().GetPen()->SetWidth(1); },
         [](auto& p) { return p.Zoom().PeekPen() && p.Zoom().PeekPen()->Width() == 1; }},
        {"Zoom.Pen.EndStyle", [](auto& p) { p.Zoom().GetPen()->SetEndStyle(esRound); },
         [](auto& p) { return p.Zoom().PeekPen() && p.Zoom().PeekPen()->EndStyle() == esRound; }},
        {"Zoom.Brush.Color", [](auto& p) { p.Zoom().GetBrush()->SetColor(clYellow); },
         [](auto& p) { return p.Zoom().PeekBrush() && p.Zoom().PeekBrush()->Color() == clYellow; }},
        {"Zoom.Brush.Style", [](auto& p) { p.Zoom().GetBrush()->SetStyle(bsSolid); },
         [](auto& p) { return p.Zoom().PeekBrush() && p.Zoom().PeekBrush()->Style() == bsSolid; }},
        {"Gradient.Visible", [](auto& p) { p.GetGradient()->SetVisible(true); },
         [](auto& p) { return p.PeekGradient() && p.PeekGradient()->Visible(); }},
        {"BackImage.Mode", [](auto& p) { p.GetBackImage()->SetMode(pbmTile); },
         [](auto& p) { return p.PeekBackImage() && p.PeekBackImage()->Mode() == pbmTile; }},
        {"BackImage.Inside", [](auto& p) { p.GetBackImage()->SetInside(true); },
         [](auto& p) { return p.PeekBackImage() && p.PeekBackImage()->Inside(); }},
        {"BackImage.DrawQuality", [](auto& p) { p.GetBackImage()->SetDrawQuality(sqLow); },
         [](auto& p) { return p.PeekBackImage() && p.PeekBackImage()->DrawQuality() == sqLow; }},
        {"BackImage.Left", [](auto& p) { p.GetBackImage()->SetLeft(7); },
         [](auto& p) { return p.PeekBackImage() && p.PeekBackImage()->Left() == 7; }},
        {"BackImage.Top", [](auto& p) { p.GetBackImage()->SetTop(-3); },
         [](auto& p) { return p.PeekBackImage() && p.PeekBackImage()->Top() == -3; }},
        {"BackImage.Right", [](auto& p) { p.GetBackImage()->SetRight(40); },
         [](auto& p) { return p.PeekBackImage() && p.PeekBackImage()->Right() == 40; }},
        {"BackImage.Bottom", [](auto& p) { p.GetBackImage()->SetBottom(20); },
         [](auto& p) { return p.PeekBackImage() && p.PeekBackImage()->Bottom() == 20; }},
        {"BackImage.Data",
         [](auto& p) {
             // At 5 x 4 pixels the magenta mark sits at 4, 3. Finding it there after reading shows
             // that size and pixel data both survived the text form.
             const QImage picture = MarkedPicture(5, 4);
             p.GetBackImage()->SetGraphic(&picture);
         },
         [](auto& p) { return p.HasBackImage() && p.PeekBackImage()->Graphic()->pixel(4, 3) == kMagenta; }},
    };
    for (const Case& c : cases) {
        TCustomDuvPanelExtended panel(nullptr);
        panel.SetName("Panel1");
        c.change(panel);
        const std::string text = ComponentTextOf(panel);
        // Keeps the part after the last dot, so "Zoom.Pen.Color" gives "Color". A name without a
        // dot works too: rfind returns npos, adding 1 wraps to 0, and the whole name is kept.
        const std::string name = std::string(c.name).substr(std::string(c.name).rfind('.') + 1);
        EXPECT_NE(text.find(name), std::string::npos) << c.name << " not written: " << text;
        TCustomDuvPanelExtended copy(nullptr);
        ReadComponentText(copy, text);
        EXPECT_TRUE(c.holds(copy)) << c.name << " not read back from " << text;
        // Writing the copy has to give the very same text, which also catches other settings that
        // changed on the way through.
        EXPECT_EQ(ComponentTextOf(copy), text) << c.name;
    }
}

// ---------------------------------------------------------------- back image on the real canvas

TEST_F(ExtendedPanelTest, AThirtyTwoPixelPictureTilesFourColumnsAndThreeRowsOver100By70)
{
    // Tiles start every 32 pixels from the top left: at 0, 32, 64 and 96 across a width of 100,
    // and at 0, 32 and 64 down a height of 70. The last column is 4 pixels wide and the last row 6
    // high.
    TExtendedTestPanel panel(100, 70);
    const QImage picture = MarkedPicture(32, 32);
    panel.GetBackImage()->SetGraphic(&picture);
    panel.GetBackImage()->SetMode(pbmTile);
    const std::unique_ptr<QImage> image = panel.CreatePanelBitmap();
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(PixelAt(*image, column * 32, row * 32), kBlue) << "tile " << column << "," << row;
    EXPECT_EQ(PixelAt(*image, 31, 31), kMagenta);
    // The bottom-right mark of the third column and second row: 64 + 31 = 95 and 32 + 31 = 63.
    EXPECT_EQ(PixelAt(*image, 95, 63), kMagenta);
    EXPECT_EQ(PixelAt(*image, 99, 69), kGreen) << "the last tiles are cut at the edge";
}

TEST_F(ExtendedPanelTest, TilesAreClippedToTheRectangleTheyFill)
{
    // A shadow of 3, 3 leaves a 96 x 66 body: the fourth column and the third row are cut by it.
    TExtendedTestPanel panel(100, 70);
    // The body ends one pixel more than the shadow size before the edge: 100 - 3 - 1 = 96 columns
    // and 70 - 3 - 1 = 66 rows.
    panel.Shadow().SetHorizSize(3);
    panel.Shadow().SetVertSize(3);
    const QImage picture = MarkedPicture(32, 32);
    panel.GetBackImage()->SetGraphic(&picture);
    panel.GetBackImage()->SetMode(pbmTile);
    const std::unique_ptr<QImage> image = panel.CreatePanelBitmap();
    // The third tile of the third row starts at 64, 64 and still has two rows inside the body, so
    // its blue mark is visible.
    EXPECT_EQ(PixelAt(*image, 64, 64), kBlue);
    EXPECT_EQ(PixelAt(*image, 95, 10), kGreen);
    // Points just past column 95 or row 65. The shadow's colour is not fixed in this test, so it
    // only asks that the picture's green and blue do not show there.
    for (const auto& [x, y] : {std::pair{96, 10}, {98, 20}, {10, 66}, {97, 40}}) {
        EXPECT_NE(PixelAt(*image, x, y), kGreen) << x << "," << y;
        EXPECT_NE(PixelAt(*image, x, y), kBlue) << x << "," << y;
    }
}

TEST_F(ExtendedPanelTest, BackImageModesPlaceThePicture)
{
    struct Case {
        const char* name;
        int panelWidth, panelHeight, pictureWidth, pictureHeight;
        std::function<void(TBackImage&)> setUp;
        // In panel pixels, with right and bottom exclusive. Centring halves the spare room: (100 -
        // 50) / 2 = 25 and (60 - 30) / 2 = 15. For the larger picture the room is negative, (40 -
        // 50) / 2 = -5, so it starts outside the panel.
        TRect expected;  // where the picture lands
    } const cases[] = {
        {"centred", 100, 60, 50, 30, [](TBackImage& b) { b.SetMode(pbmCenter); }, {25, 15, 75, 45}},
        {"centred, larger than the panel", 40, 30, 50, 40, [](TBackImage& b) { b.SetMode(pbmCenter); },
         {-5, -5, 45, 35}},
        {"custom at its own size", 100, 60, 20, 10,
         [](TBackImage& b) {
             // Only left and top are set. With right and bottom left at their defaults the picture
             // keeps its own 20 x 10 size and ends at 30, 15.
             b.SetMode(pbmCustom);
             b.SetLeft(10);
             b.SetTop(5);
         },
         {10, 5, 30, 15}},
        {"custom stretched", 100, 60, 20, 10,
         [](TBackImage& b) {
             b.SetMode(pbmCustom);
             b.SetDrawQuality(sqLow);
             // In this mode the last two numbers act as width and height, not as edges: 10 + 40 =
             // 50 and 5 + 20 = 25 give the expected right and bottom.
             b.SetRect({10, 5, 40, 20});
         },
         {10, 5, 50, 25}},
        {"stretched over the panel", 100, 60, 20, 10,
         [](TBackImage& b) {
             b.SetMode(pbmStretch);
             // The corners are compared with exact colours after enlarging 20 x 10 to 100 x 60, so
             // a scaling that blended neighbouring pixels would fail the check.
             b.SetDrawQuality(sqLow);
         },
         {0, 0, 100, 60}},
    };
    const QRgb background = Rgb(TExtendedTestPanel::kPanelColor);
    for (const Case& c : cases) {
        TExtendedTestPanel panel(c.panelWidth, c.panelHeight);
        const QImage picture = MarkedPicture(c.pictureWidth, c.pictureHeight);
        panel.GetBackImage()->SetGraphic(&picture);
        c.setUp(*panel.GetBackImage());
        const std::unique_ptr<QImage> image = panel.CreatePanelBitmap();
        const TRect& e = c.expected;
        // Guards pixel reads outside the image. For the picture larger than its panel both marked
        // corners fall outside, at -5, -5 and 44, 34, so that case is judged by its middle alone.
        const auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && x < c.panelWidth && y < c.panelHeight; };
        if (inside(e.Left, e.Top)) {
            EXPECT_EQ(PixelAt(*image, e.Left, e.Top), kBlue) << c.name;
        }
        if (inside(e.Right - 1, e.Bottom - 1)) {
            EXPECT_EQ(PixelAt(*image, e.Right - 1, e.Bottom - 1), kMagenta) << c.name;
        }
        const int midX = (e.Left + e.Right) / 2, midY = (e.Top + e.Bottom) / 2;
        EXPECT_EQ(PixelAt(*image, midX, midY), kGreen) << c.name;
        // One pixel beyond each side, taken at the middle of that side. Right and bottom are
        // exclusive, so they are already the first pixels outside. A picture that covers the whole
        // panel has no such pixel inside it, and all four are skipped.
        for (const auto& [x, y] : {std::pair{e.Left - 1, midY}, {e.Right, midY}, {midX, e.Top - 1}, {midX, e.Bottom}})
            if (inside(x, y)) {
                EXPECT_EQ(PixelAt(*image, x, y), background) << c.name << " outside at " << x << "," << y;
            }
    }
}

TEST_F(ExtendedPanelTest, AnInsideBackImageIsLeftToTheWalls)
{
    TExtendedTestPanel panel(60, 40);
    // As large as the panel, so if it were drawn here pixel 0, 0 would be blue and 30, 20 green.
    // Both must show the panel colour, because an inside image is not part of the panel
    // background.
    const QImage picture = MarkedPicture(60, 40);
    panel.GetBackImage()->SetGraphic(&picture);
    panel.GetBackImage()->SetInside(true);
    EXPECT_TRUE(panel.BackImageInside());
    const std::unique_ptr<QImage> image = panel.CreatePanelBitmap();
    EXPECT_EQ(PixelAt(*image, 30, 20), Rgb(TExtendedTestPanel::kPanelColor));
    EXPECT_EQ(PixelAt(*image, 0, 0), Rgb(TExtendedTestPanel::kPanelColor));
}

TEST_F(ExtendedPanelTest, ABackImageWithoutAPictureIsNotDrawnAndReportsNoTransparency)
{
    TExtendedTestPanel panel(40, 30);
    panel.GetBackImage()->SetMode(pbmCenter);
    panel.SetBackImageTransp(true);  // ignored without a picture
    EXPECT_FALSE(panel.BackImageTransp());
    EXPECT_FALSE(panel.BackImageInside());
    const std::unique_ptr<QImage> image = panel.CreatePanelBitmap();
    EXPECT_EQ(PixelAt(*image, 20, 15), Rgb(TExtendedTestPanel::kPanelColor));

    const QImage picture = MarkedPicture(10, 10);
    // Now there is a picture for the flag to apply to, so the same call that was ignored above
    // takes effect and can be undone again.
    panel.GetBackImage()->SetGraphic(&picture);
    panel.SetBackImageTransp(true);
    EXPECT_TRUE(panel.BackImageTransp());
    panel.SetBackImageTransp(false);
    EXPECT_FALSE(panel.BackImageTransp());
}

// ---------------------------------------------------------------- panel background

TEST_F(ExtendedPanelTest, AShadowOfThreeEndsTheBodyFourPixelsEarly)
{
    TExtendedTestPanel panel(100, 60);
    panel.Shadow().SetHorizSize(3);
    panel.Shadow().SetVertSize(3);
    panel.Shadow().SetColor(clBlack);
    // Without smoothing and with zero transparency the shadow is plain black, which lets the test
    // compare exact colours at its edges.
    panel.Shadow().SetSmooth(false);
    panel.Shadow().SetTransparency(0);
    const std::unique_ptr<QImage> image = panel.CreatePanelBitmap();
    const QRgb body = Rgb(TExtendedTestPanel::kPanelColor), shadow = 0xFF000000;
    // Column 95 is the last of the body and 96 the first of the shadow: 100 - 3 - 1 = 96.
    // Downwards the same sum gives 60 - 3 - 1 = 56.
    EXPECT_EQ(PixelAt(*image, 95, 30), body);
    EXPECT_EQ(PixelAt(*image, 96, 30), shadow) << "the body ends 4 pixels before the right edge";
    EXPECT_EQ(PixelAt(*image, 50, 55), body);
    EXPECT_EQ(PixelAt(*image, 50, 56), shadow);
    EXPECT_EQ(PixelAt(*image, 98, 58), shadow) << "the shadow lies 3 pixels to the right and below";
    // The shadow is the body moved by 3, so it covers columns 3 to 98 and rows 3 to 58. Column 99
    // and row 59 lie outside it and keep the erased colour.
    EXPECT_EQ(PixelAt(*image, 99, 1), body) << "above the shadow the panel's erased colour";
    EXPECT_EQ(PixelAt(*image, 1, 59), body);
}

TEST_F(ExtendedPanelTest, ARoundedPanelShowsItsParentsColourInTheCorners)
{
    constexpr TColor parent = 0x00C000;
    TExtendedTestPanel panel(100, 60);
    panel.SetBorderRound(20);
    TFakeWindow window(panel, parent);
    // The parent's colour comes from ParentBackground of the window, so the window has to be
    // attached before the bitmap is made.
    panel.SetWindow(&window);
    const std::unique_ptr<QImage> image = panel.CreatePanelBitmap();
    // Detached before the test ends: locals go in reverse order, so the window is destroyed before
    // the panel, which must not be left pointing to it.
    panel.SetWindow(nullptr);
    EXPECT_EQ(PixelAt(*image, 0, 0), Rgb(parent));
    EXPECT_EQ(PixelAt(*image, 99, 59), Rgb(parent));
    EXPECT_EQ(PixelAt(*image, 50, 30), Rgb(TExtendedTestPanel::kPanelColor));
}

TEST_F(ExtendedPanelTest, TheZoomRectangleDrawnTwiceRestoresEveryPixel)
{
    TExtendedTestPanel panel(120, 80);
    panel.Zoom().GetBrush();  // an inverted fill too
    // Fixes one corner at 20, 15; X1 and Y1 then give the opposite one at 90, 60. The checks
    // further down read the left side at 20, 40 and the top side at 55, 15.
    panel.Zoom().Activate(20, 15);
    panel.Zoom().X1 = 90;
    panel.Zoom().Y1 = 60;
    int times = 0;
    // Captures times by reference, so one hook serves all three renderings: changing the variable
    // between them draws the rectangle zero, one or two times.
    panel.Draw = [&times](TExtendedTestPanel& p, const TRect&) {
        for (int i = 0; i < times; ++i) p.DrawZoomRect();
    };
    const QImage plain = *panel.RenderBitmap(clWhite, panel.GetPanelRect(), 0);
    times = 1;
    const QImage once = *panel.RenderBitmap(clWhite, panel.GetPanelRect(), 0);
    times = 2;
    const QImage twice = *panel.RenderBitmap(clWhite, panel.GetPanelRect(), 0);
    EXPECT_EQ(PixelAt(once, 20, 40), Rgb(clSilver)) << "on the background the frame shows the pen colour";
    EXPECT_EQ(PixelAt(once, 55, 15), Rgb(clSilver));
    // Makes sure that one pass does change the image. Otherwise the last check would also hold for
    // a rectangle that was never drawn.
    EXPECT_NE(once, plain);
    // Counts differing pixels through PixelAt, so alpha is ignored and a failure reports how much
    // was left behind.
    int changed = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (PixelAt(plain, x, y) != PixelAt(twice, x, y)) ++changed;
    EXPECT_EQ(changed, 0);
}

TEST_F(ExtendedPanelTest, AVisibleGradientGivesTheBackgroundColour)
{
    // A setup and the colour GetBackgroundColor should give. The second row creates a gradient
    // with a red start but leaves it hidden, so it shows that visibility decides and not the mere
    // existence of the object.
    struct Case {
        const char* name;
        std::function<void(TCustomDuvPanelExtended&)> setUp;
        TColor expected;
    } const cases[] = {
        {"no gradient", [](auto&) {}, TExtendedTestPanel::kPanelColor},
        {"hidden gradient", [](auto& p) { p.GetGradient()->SetStartColor(clRed); }, TExtendedTestPanel::kPanelColor},
        {"visible gradient",
         [](auto& p) {
             p.GetGradient()->SetStartColor(clRed);
             p.GetGradient()->SetVisible(true);
         },
         clRed},
    };
    for (const Case& c : cases) {
        TExtendedTestPanel panel(50, 40);
        c.setUp(panel);
        EXPECT_EQ(panel.GetBackgroundColor(), c.expected) << c.name;
    }
}

TEST_F(ExtendedPanelTest, APanelWithoutColourPaintsNoBackground)
{
    TExtendedTestPanel panel(60, 40);
    panel.SetColor(clNone);
    // A black shadow of 4 would be plain to see at 58, 38, near the bottom-right corner of the 60
    // x 40 panel. That point is read below to show that without a panel colour the shadow is left
    // out too.
    panel.Shadow().SetSize(4);
    panel.Shadow().SetColor(clBlack);
    // Rendered over white, so a pixel the panel does not paint stays 0xFFFFFFFF.
    const QImage image = *panel.RenderBitmap(clWhite, panel.GetPanelRect(), 0);
    for (const auto& [x, y] : {std::pair{30, 20}, {58, 38}, {0, 0}})
        EXPECT_EQ(PixelAt(image, x, y), 0xFFFFFFFFu) << x << "," << y;
}

}  // namespace
