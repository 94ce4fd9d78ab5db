/*
 * Tests the editors of bar and pie series inside the chart editor's series page, by working their
 * controls and reading back the series, the chart or the drawing. Open makes the page for a
 * series, Form finds the editor form a control belongs to, and Control brings the control into
 * view so that Change can act on it. The preview tests redraw gallery charts on a recording canvas
 * and judge the calls made, while others compare real pictures with stored ones. TearDown drops
 * the page before Clear frees the series it edits.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QPainter>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <sstream>

#include "chart/editor/DuvBarEdit.h"
#include "chart/editor/DuvCircledEdit.h"
#include "chart/editor/DuvEdiLege.h"
#include "chart/editor/DuvFrames.h"
#include "chart/editor/DuvGalleryPanel.h"
#include "chart/editor/DuvPieEdit.h"
#include "chart/editor/DuvStackBarEdit.h"
#include "chart/editor/support_SeriesEditors.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/RecordingCanvas.h"
#include "chart/series/SeriesBar.h"
#include "chart/series/SeriesPie.h"
#include "support/TestSupport.h"

using namespace editortest;

namespace {

// The form of the series page a control belongs to.
enum class TForm { Editor, Stack, Circled, Frame };

// Holds one open page at a time. Form and Control read it, so Open must come first, and the
// pointers they return are dead once the page is reset or another series is opened.
class BarPieEditors : public SeriesEditors {
public:
    // The series page on series, kept for the test.
    TFormDuvSeries& Open(TChartSeries* series)
    {
        // The new page is complete before the assignment frees the old one, so for a moment both
        // exist.
        page = Page(series);
        return *page;
    }

    // The form of the open page that holds the controls of kind form (the frame editor is made
    // as the user first opens the pie's "Frame" tab).
    TDuvEditorForm* Form(TForm form)
    {
        TDuvEditorForm* editor = page->SeriesEditor();
        // The casts to references throw std::bad_cast when the open series has another kind of
        // editor: Stack needs a bar series, Circled and its tab a pie.
        switch (form) {
        case TForm::Editor: return editor;
        case TForm::Stack: return dynamic_cast<TBarSeriesEditor&>(*editor).StackEditor();
        case TForm::Circled: return dynamic_cast<TPieSeriesEditor&>(*editor).CircledEditor();
        case TForm::Frame:
            Reveal(editor->findChild<QWidget*>("TabFrame"), page.get());
            return editor->findChild<TFramedBorderEditor*>();
        }
        return nullptr;
    }

    // The control of that form, on its page as the user reaches it.
    template <class W = QWidget>
    W* Control(TForm form, const char* name)
    {
        TDuvEditorForm* owner = Form(form);
        EXPECT_NE(owner, nullptr);
        if (!owner) return nullptr;
        // The form's own control, not one of the same name in a sub-editor.
        auto* control = dynamic_cast<W*>(owner->Built().Control(name));
        // A control that is not of type W also ends up null here, so asking for the wrong widget
        // class fails the test by name.
        EXPECT_NE(control, nullptr) << name;
        if (control) Reveal(control, page.get());
        return control;
    }

    void TearDown() override
    {
        page.reset();
        Clear();
    }

    std::unique_ptr<TFormDuvSeries> page;
};

// A bar drawn by a series: its last rectangle or cube (left, top, right, bottom, any order of the
// value ends) on the recording canvas.
TRect DrawnBar(TRecordingCanvas& canvas, TCustomBarSeries& series, int index)
{
    // Clears the earlier calls, so that only those of this one point are read below.
    canvas.Clear();
    series.DrawPoint(index);
    TRect r;
    for (const TRecordedCall& call : canvas.Calls) {
        std::vector<int> n;
        std::stringstream args(call.Args);
        // Splits "10,20,30,40" at the commas into four numbers; atoi turns a part that is no
        // number into 0, so the positions of the others stay right.
        for (std::string part; std::getline(args, part, ',');) n.push_back(std::atoi(part.c_str()));
        if (call.Name == "Rectangle" && n.size() >= 4) r = TRect{n[0], n[1], n[2], n[3]};
        // Cube lists left, right, top, bottom, so the middle two change places: 10,30,5,80 becomes
        // left 10, top 5, right 30, bottom 80.
        if (call.Name == "Cube" && n.size() >= 4) r = TRect{n[0], n[2], n[1], n[3]};
    }
    // Puts the ends in order, since a bar may be drawn from its value end: top 80 and bottom 20
    // come back as 20 and 80. The comparisons in the tests rely on it.
    return TRect{std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
                 std::max(r.Top, r.Bottom)};
}

// The names of the shape calls a series makes for its first point.
std::string ShapeNames(TRecordingCanvas& canvas, TChartSeries& series)
{
    // Only these calls and Path.Draw are named; pen, brush and text calls are passed over. A shape
    // drawn twice is named twice, as "Polygon Polygon", so the rows also check how many shapes a
    // style draws.
    static const char* const shapes[] = {"Rectangle", "RoundRect",    "Polygon", "Ellipse", "Cube",
                                         "Pyramid",   "Cone",         "Cylinder", "EllipseWithZ", "Arrow3D"};
    canvas.Clear();
    series.DrawPoint(0);
    std::string names;
    for (const TRecordedCall& call : canvas.Calls)
        if (std::find(std::begin(shapes), std::end(shapes), call.Name) != std::end(shapes))
            names += (names.empty() ? "" : " ") + call.Name;
        else if (call.Name == "Path.Draw")
            names += (names.empty() ? "" : " ") + std::string("Path");
    return names;
}

// The previews of a gallery side by side, each drawn 120 x 120 on the real canvas.
QImage GalleryPicture(TChartGalleryPanel& gallery, int columns)
{
    const int size = 120;
    const int count = gallery.Charts().Count();
    // The rows are rounded up: 15 charts in 5 columns give 19 / 5 = 3 rows and a picture of 600 x
    // 360, 6 charts in 3 columns give 2 rows and 360 x 240.
    QImage picture(columns * size, (count + columns - 1) / columns * size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    for (int i = 0; i < count; ++i) {
        TGalleryChart& chart = *gallery.GetChart(i);
        chart.SetBounds(0, 0, size, size);
        const std::unique_ptr<QImage> one = chart.CreatePanelBitmap();
        // With 5 columns, chart 7 goes to column 2 of row 1, at (240, 120). A chart that gives no
        // bitmap leaves its cell white.
        if (one) painter.drawImage(i % columns * size, i / columns * size, *one);
    }
    return picture;
}

// A gallery chart drawn on the recording canvas once, ready for its series' calls (the caller
// gives the chart its own canvas back with SelectCanvasClass).
TRecordingCanvas& RecordChart(TGalleryChart& chart)
{
    chart.ReplaceCanvas(std::make_unique<TRecordingCanvas>(), "TRecordingCanvas");
    chart.SetBounds(0, 0, 160, 160);
    // The full drawing lays out axes and bars, which the single DrawPoint calls made afterwards
    // depend on.
    chart.DrawToCanvas(nullptr, chart.GetPanelRect());
    // The cast holds only because this function has just put a recording canvas into the chart.
    return static_cast<TRecordingCanvas&>(chart.Canvas());
}

// Every control of the bar, stack, pie, circled and frame forms writes its property, and showing
// the forms writes nothing.
TEST_F(BarPieEditors, EachControlWritesItsPropertyAndShowingWritesNothing)
{
    // These are makers, not series, because each case starts with an empty chart and needs a
    // series of its own. The variants with a setup put the series into the state a control needs:
    // the location list is enabled only with marks on the bar, the stack group only when stacked.
    // The fixed radius of 40 gives the automatic box something to set back to 0.
    const TMake bar = Made<TBarSeries>("Bar1");
    const TMake lying = Made<THorizBarSeries>("Bar1");
    const TMake onBar = Made<TBarSeries>("Bar1", [](TBarSeries& s) { s.SetMarksOnBar(true); });
    const TMake bevel = Made<TBarSeries>("Bar1", [](TBarSeries& s) { s.SetBarStyle(bsBevel); });
    const TMake round = Made<TBarSeries>("Bar1", [](TBarSeries& s) { s.SetBarStyle(bsRoundRectangle); });
    const TMake stacked = Made<TBarSeries>("Bar1", [](TBarSeries& s) { s.SetMultiBar(mbStacked); });
    const TMake pie = Made<TPieSeries>("Pie1");
    const TMake flat = Made<TPieSeries>("Pie1", [](TPieSeries& s) { s.SetEdgeStyle(edFlat); });
    const TMake grouped = Made<TPieSeries>("Pie1", [](TPieSeries& s) { s.OtherSlice().SetStyle(poBelowPercent); });
    const TMake fixedRadius = Made<TPieSeries>("Pie1", [](TPieSeries& s) { s.SetCustomXRadius(40); });
    // One control to work: Make builds the series, Change gives Value to Control on Form, and then
    // Property must read Expected. Property may be a path into an object of the series, such as
    // "Frame.Width".
    struct Case {
        const char* Name;
        TMake Make;
        TForm Form;
        const char* Control;
        const char* Value;
        const char* Property;
        const char* Expected;
        // Set for the pie's dark 3D box alone, which is enabled only while the chart is in 3D.
        bool View3D = false;
    };
    using F = TForm;
    // Value is what the user picks or types, Expected the property as text. The two differ for
    // lists and boxes: the entry "Invert. Pyramid" reads back as bsInvPyramid, and "0" as False.
    const Case cases[] = {
        {"bar colour each", bar, F::Editor, "CBColorEach", "1", "ColorEachPoint", "True"},
        {"bar transparency", bar, F::Editor, "TBTransp", "30", "Transparency", "30"},
        {"bar sides", bar, F::Editor, "TBSides", "12", "Sides", "12"},
        {"bar dark", bar, F::Editor, "CBDark", "0", "Dark3D", "False"},
        {"bar cone", bar, F::Editor, "TBCone", "100", "ConePercent", "100"},
        {"bar relative gradient", bar, F::Editor, "CBGradientRelative", "1", "GradientRelative", "True"},
        {"bar style", bar, F::Editor, "CBBarStyle", "Invert. Pyramid", "BarStyle", "bsInvPyramid"},
        {"horizontal bar style", lying, F::Editor, "CBBarStyle", "Slant Cube", "BarStyle", "bsSlantCube"},
        {"bar width", bar, F::Editor, "SEBarWidth", "40", "BarWidthPercent", "40"},
        {"bar offset", bar, F::Editor, "SEBarOffset", "-20", "OffsetPercent", "-20"},
        {"bar depth", bar, F::Editor, "SEBarDepth", "55", "DepthPercent", "55"},
        {"bar side margins", bar, F::Editor, "CBSideMargins", "0", "SideMargins", "False"},
        {"bar auto mark position", bar, F::Editor, "CBAutoMark", "0", "AutoMarkPosition", "False"},
        {"bar marks on bar", bar, F::Editor, "CBMarksOnBar", "1", "MarksOnBar", "True"},
        {"bar marks location", onBar, F::Editor, "CBLocation", "Center", "MarksLocation", "mlCenter"},
        {"bar bevel size", bevel, F::Editor, "SEBevel", "7", "BevelSize", "7"},
        {"bar dark border", bar, F::Editor, "SEDarkBorder", "40", "DarkPen", "40"},
        {"bar round", bar, F::Editor, "CBRound", "1", "BarStyle", "bsRoundRectangle"},
        {"bar round size", round, F::Editor, "SERoundSize", "30", "RoundSize", "30"},
        {"bar round style", round, F::Editor, "CBRoundStyle", "Both Ends", "BarRound", "brBothEnds"},
        {"stack mode", bar, F::Stack, "CBMultiBar", "Stacked 100%", "MultiBar", "mbStacked100"},
        {"stack use origin", bar, F::Stack, "CBUseOrigin", "0", "UseYOrigin", "False"},
        {"stack origin", bar, F::Stack, "EOrigin", "12.5", "YOrigin", "12.5"},
        {"stack group", stacked, F::Stack, "SEStackGroup", "3", "StackGroup", "3"},
        {"pie dark 3D", pie, F::Editor, "CBDark3D", "0", "Dark3D", "False", true},
        {"pie explode biggest", pie, F::Editor, "SEExplode", "15", "ExplodeBiggest", "15"},
        {"pie patterns", pie, F::Editor, "CBPatterns", "1", "UsePatterns", "True"},
        {"pie total angle", pie, F::Editor, "SEAngle", "180", "AngleSize", "180"},
        {"pie multiple pies", pie, F::Editor, "CBMultiPie", "Concentric", "MultiPie", "mpConcentric"},
        {"pie flat edges", pie, F::Editor, "CBEdgeStyle", "Flat", "EdgeStyle", "edFlat"},
        {"pie curved edges", pie, F::Editor, "CBEdgeStyle", "Curved", "EdgeStyle", "edCurved"},
        {"pie no edges", flat, F::Editor, "CBEdgeStyle", "None", "EdgeStyle", "edNone"},
        {"pie transparency", pie, F::Editor, "TBTransp", "45", "Transparency", "45"},
        {"pie bevel percent", pie, F::Editor, "TBBevelPercent", "20", "BevelPercent", "20"},
        {"pie bevel bright", pie, F::Editor, "TBBright", "-40", "Bevel.Bright", "-40"},
        {"pie dark border", pie, F::Editor, "TBDarkPen", "60", "DarkPen", "60"},
        {"pie bevel border", pie, F::Editor, "CBUseBorder", "0", "Bevel.UseBorder", "False"},
        {"pie group style", pie, F::Editor, "CBOtherStyle", "Below Value", "OtherSlice.Style", "poBelowValue"},
        {"pie group value", grouped, F::Editor, "EOtherValue", "7.5", "OtherSlice.Value", "7.5"},
        {"pie group label", grouped, F::Editor, "EOtherLabel", "Rest", "OtherSlice.Text", "Rest"},
        {"pie colour each", pie, F::Editor, "CBColorEach", "0", "ColorEachPoint", "False"},
        {"pie auto mark position", pie, F::Editor, "CBAutoMark", "0", "AutoMarkPosition", "False"},
        {"pie vertical centre", pie, F::Editor, "CBVertCenter", "1", "PieMarks.VertCenter", "True"},
        {"pie leg size", pie, F::Editor, "TBLegSize", "25", "PieMarks.LegSize", "25"},
        {"pie inside slice", pie, F::Editor, "CBInside", "1", "PieMarks.InsideSlice", "True"},
        {"pie rotated marks", pie, F::Editor, "CBRotated", "1", "PieMarks.Rotated", "True"},
        {"pie empty slices", pie, F::Editor, "CBEmpty", "1", "PieMarks.EmptySlice", "True"},
        {"pie gradient bright", pie, F::Editor, "TBGradBright", "100", "GradientBright", "100"},
        {"circled", pie, F::Circled, "CBCircled", "0", "Circled", "False"},
        {"circled rotation", pie, F::Circled, "TBRotation", "90", "RotationAngle", "90"},
        {"circled horizontal radius", pie, F::Circled, "SEXRadius", "40", "CustomXRadius", "40"},
        {"circled vertical radius", pie, F::Circled, "SEYRadius", "35", "CustomYRadius", "35"},
        {"circled automatic radius", fixedRadius, F::Circled, "CBAutoX", "1", "CustomXRadius", "0"},
        {"circled same radius", pie, F::Circled, "CBSameAll", "0", "UniqueCustomRadius", "False"},
        {"frame visible", pie, F::Frame, "CBVisible", "1", "Frame.Visible", "True"},
        {"frame width", pie, F::Frame, "SEWidth", "25", "Frame.Width", "25"},
        {"frame rectangle", pie, F::Frame, "RBRectangle", "1", "Frame.Circled", "False"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts afresh: the page goes first, then the series it was showing, so that no
        // setting is carried over from the row before.
        page.reset();
        Clear();
        chart->SetView3D(c.View3D);
        TChartSeries* series = c.Make(*this);
        // Taken before the page opens, so that a property written while the editor fills its
        // controls shows up as a difference in the saved text.
        const std::string before = ChartText(*chart);
        Open(series);
        EXPECT_EQ(ChartText(*chart), before) << "showing the editor wrote something";
        QWidget* control = Control(c.Form, c.Control);
        // These assertions end the whole test, so the rows after a missing, hidden or disabled
        // control are not run. The comparisons by EXPECT let the remaining rows go on.
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(control->isVisible());
        ASSERT_TRUE(control->isEnabled());
        Change(control, c.Value);
        // Read from the series by property name, not from the control, so a control that only
        // changed its own look would fail.
        EXPECT_EQ(GetPropValue(series, c.Property).AsString(), c.Expected);
    }
}

TEST_F(BarPieEditors, BarAndPieSeriesFindTheirEditorsByTheNamesTheyGive)
{
    const std::pair<TMake, const char*> cases[] = {
        {Made<TBarSeries>("A"), "TBarSeriesEditor"},
        {Made<THorizBarSeries>("A"), "TBarSeriesEditor"},
        {Made<TPieSeries>("A"), "TPieSeriesEditor"},
    };
    // Compares two ways to the same editor: the one the page makes for the series, and the one
    // made from the name written in the row.
    for (const auto& [make, name] : cases) {
        Clear();
        TChartSeries* series = make(*this);
        SCOPED_TRACE(series->ClassName());
        TFormDuvSeries& p = Open(series);
        ASSERT_NE(p.SeriesEditor(), nullptr);
        const std::unique_ptr<TDuvEditorForm> named(CreateEditorFormByName(name, nullptr));
        const TDuvEditorForm& shown = *p.SeriesEditor();
        const TDuvEditorForm& made = *named;
        // The references matter: typeid of a reference gives the class of the object itself, while
        // typeid of a pointer would give only the declared pointer type, the same for any editor.
        EXPECT_EQ(typeid(shown), typeid(made));
        EXPECT_EQ(p.SeriesEditor()->findChild<QTabWidget*>("PageControl1")->currentIndex(), 0);
    }
}

// Moving the cone to a middle value makes a cone; the list and the gallery follow, so choosing
// the style shown before works again.
TEST_F(BarPieEditors, AConeBarShowsAsConeInTheListAndTheGallery)
{
    auto* bar = Add<TBarSeries>("Bar1");
    bar->SetBarStyle(bsPyramid);
    Open(bar);
    auto* e = dynamic_cast<TBarSeriesEditor*>(page->SeriesEditor());
    Reveal(e->StyleGallery, page.get());
    ASSERT_EQ(e->StyleGallery->Charts().Count(), 15);
    // The order counts. From a pyramid, 0 and 100 leave the style as it is; 50 then makes it a
    // cone, and 99 keeps it one.
    const struct {
        int Cone;
        TBarStyle Style;
    } cases[] = {{0, bsPyramid}, {100, bsPyramid}, {50, bsCone}, {99, bsCone}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Cone);
        Change(Control<QSlider>(TForm::Editor, "TBCone"), std::to_string(c.Cone));
        EXPECT_EQ(bar->ConePercent(), c.Cone);
        EXPECT_EQ(bar->BarStyle(), c.Style);
        // The entries of the list and the previews of the gallery stand in the order of the
        // enumeration, so the style's number is also its index in both.
        EXPECT_EQ(e->CBBarStyle->currentIndex(), c.Style);
        EXPECT_EQ(e->StyleGallery->Charts().IndexOf(e->StyleGallery->SelectedChart), c.Style);
    }
    // Qt reports a list choice only when the index changes. Had the list stayed on "Pyramid" while
    // the bar became a cone, this choice would do nothing.
    Change(Control(TForm::Editor, "CBBarStyle"), "Pyramid");
    EXPECT_EQ(bar->BarStyle(), bsPyramid);
}

// "&Round" and the style list follow each other; bevel and round controls only for their styles.
TEST_F(BarPieEditors, RoundAndBevelFollowTheStyle)
{
    auto* bar = Add<TBarSeries>("Bar1");
    Open(bar);
    auto* e = dynamic_cast<TBarSeriesEditor*>(page->SeriesEditor());
    Reveal(e->StyleGallery, page.get());
    // Gives the position of the selected preview, which is compared with the style's number below.
    auto selected = [e] { return e->StyleGallery->Charts().IndexOf(e->StyleGallery->SelectedChart); };
    EXPECT_EQ(selected(), bsRectangle);
    // Ticking comes first, so that the second round starts from the rounded style and shows that
    // clearing the box leads back to a plain rectangle.
    for (const bool round : {true, false}) {
        SCOPED_TRACE(round);
        Change(Control(TForm::Editor, "CBRound"), round ? "1" : "0");
        EXPECT_EQ(bar->BarStyle(), round ? bsRoundRectangle : bsRectangle);
        EXPECT_EQ(e->Built().Get<QSpinBox>("SERoundSize")->isEnabled(), round);
        EXPECT_EQ(e->Built().Get<QComboBox>("CBRoundStyle")->isEnabled(), round);
        EXPECT_EQ(e->CBBarStyle->currentText().toStdString(), round ? "Round Rectangle" : "Rectangle");
        EXPECT_EQ(selected(), round ? bsRoundRectangle : bsRectangle);
    }
    // Bevel stands on both sides of the cone, so the size box is seen enabled, disabled and
    // enabled again.
    for (const TBarStyle style : {bsBevel, bsCone, bsBevel}) {
        Change(Control(TForm::Editor, "CBBarStyle"), BarStyleChoices()[style]);
        EXPECT_EQ(e->Built().Get<QSpinBox>("SEBevel")->isEnabled(), style == bsBevel);
        EXPECT_FALSE(e->CBRound->isChecked());
        EXPECT_EQ(selected(), style);
    }
    // Choosing a preview picks its style.
    e->StyleGallery->SelectChart(e->StyleGallery->GetChart(bsEllipse));
    EXPECT_EQ(bar->BarStyle(), bsEllipse);
    EXPECT_EQ(e->CBBarStyle->currentIndex(), bsEllipse);
}

// The location can be chosen only while the marks are on the bar, but the choice outlives the
// switch: after the box is cleared the list is disabled and the series still has mlStart.
TEST_F(BarPieEditors, MarksOnBarGatesTheLocation)
{
    auto* bar = Add<TBarSeries>("Bar1");
    Open(bar);
    auto* e = dynamic_cast<TBarSeriesEditor*>(page->SeriesEditor());
    auto* location = Control<QComboBox>(TForm::Editor, "CBLocation");
    EXPECT_FALSE(location->isEnabled());
    EXPECT_EQ(location->currentText().toStdString(), "End");
    Change(e->Built().Get<QCheckBox>("CBMarksOnBar"), "1");
    EXPECT_TRUE(location->isEnabled());
    Change(location, "Start");
    EXPECT_EQ(bar->MarksLocation(), mlStart);
    Change(e->Built().Get<QCheckBox>("CBMarksOnBar"), "0");
    EXPECT_FALSE(location->isEnabled());
    EXPECT_EQ(bar->MarksLocation(), mlStart);
}

// One row per preview: the class of the edited series, the style it stands for, one bar of 100,
// and what it draws on the recording canvas; flat in a flat chart, in depth after switching.
TEST_F(BarPieEditors, EveryStylePreviewDrawsItsStyle)
{
    // The shapes the first bar draws, flat and in depth.
    const struct {
        TBarStyle Style;
        // Also the title and the hint the preview has to carry.
        const char* Caption;
        // Flat and Deep are texts as ShapeNames builds them. The empty ones of the custom style
        // mean that none of the listed shapes is drawn.
        const char* Flat;
        const char* Deep;
    } rows[] = {
        {bsRectangle, "Rectangle", "Rectangle", "Cube"},
        {bsPyramid, "Pyramid", "Polygon", "Pyramid"},
        {bsInvPyramid, "Invert. Pyramid", "Polygon", "Pyramid"},
        {bsCilinder, "Cylinder", "Rectangle", "Cylinder"},
        {bsEllipse, "Ellipse", "Ellipse", "EllipseWithZ"},
        {bsArrow, "Arrow", "Arrow3D", "Arrow3D"},
        {bsRectGradient, "Rect. Gradient", "Rectangle", "Cube"},
        {bsCone, "Cone", "Polygon", "Cone"},
        {bsBevel, "Bevel", "Rectangle", "Cube"},
        {bsSlantCube, "Slant Cube", "Rectangle", "Cylinder"},
        {bsDiamond, "Diamond", "Polygon", "Polygon"},
        {bsInvArrow, "Invert. Arrow", "Arrow3D", "Arrow3D"},
        {bsInvCone, "Invert. Cone", "Polygon", "Cone"},
        {bsCustom, "Custom", "", ""},
        // Rounded at the value end only: a path.
        {bsRoundRectangle, "Round Rectangle", "Path", "Cube"},
    };
    for (const bool horizontal : {false, true}) {
        SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
        page.reset();
        Clear();
        chart->SetView3D(false);
        TCustomBarSeries* bar = horizontal ? static_cast<TCustomBarSeries*>(Add<THorizBarSeries>("Bar1"))
                                           : Add<TBarSeries>("Bar1");
        // A new bar is a rectangle, so another style shows that the gallery takes its selection
        // from the series.
        bar->SetBarStyle(bsDiamond);
        Open(bar);
        auto* e = dynamic_cast<TBarSeriesEditor*>(page->SeriesEditor());
        for (const bool deep : {false, true}) {
            SCOPED_TRACE(deep ? "3D" : "2D");
            // The depth changes while the page is open, so the second round checks that the
            // gallery follows the chart and not just the state it was opened in.
            chart->SetView3D(deep);
            e->Pages()->setCurrentIndex(0);
            Reveal(e->StyleGallery, page.get());
            TChartGalleryPanel& gallery = *e->StyleGallery;
            ASSERT_EQ(gallery.Charts().Count(), 15);
            EXPECT_EQ(gallery.View3D(), deep);
            EXPECT_EQ(gallery.Charts().IndexOf(gallery.SelectedChart), bsDiamond);
            // One picture is enough here, the vertical bars in depth; the other three combinations
            // are judged by the recorded calls below. The 15 previews fill 5 columns and 3 rows.
            if (!horizontal && deep) {
                EXPECT_TRUE(qbtest::LooksLikePicture(GalleryPicture(gallery, 5), "chart/editor/bar_styles.png", 100));
            }
            for (const auto& row : rows) {
                SCOPED_TRACE(row.Caption);
                TGalleryChart& preview = *gallery.GetChart(row.Style);
                ASSERT_EQ(preview.CountSeries(), 1);
                auto& shown = dynamic_cast<TCustomBarSeries&>(*preview.GetSeries(0));
                // Comparing the addresses of the class objects tests for the very same class, so a
                // horizontal series must get horizontal bars in its previews.
                EXPECT_EQ(&shown.ClassType(), &bar->ClassType());
                EXPECT_EQ(shown.BarStyle(), row.Style);
                EXPECT_EQ(shown.PointCount(), 1);
                EXPECT_EQ(shown.GetMandatoryValue(0), 100);
                EXPECT_FALSE(shown.Marks().Visible());
                EXPECT_EQ(preview.Title()->Lines()[0], row.Caption);
                EXPECT_EQ(preview.Hint(), row.Caption);
                EXPECT_EQ(preview.View3D(), deep);
                TRecordingCanvas& canvas = RecordChart(preview);
                EXPECT_EQ(ShapeNames(canvas, shown), deep ? row.Deep : row.Flat);
                // The preview lives on in the gallery, so it gets its own canvas back as soon as
                // the calls have been read; canvas is not used after this.
                preview.SelectCanvasClass();
            }
        }
    }
}

// One row per mode: two series of 50, 80 and 20, 60 in the edited orientation, placed as the mode
// places them on the recording canvas; the current mode is selected.
TEST_F(BarPieEditors, EveryMultipleBarPreviewPlacesItsBars)
{
    // first, second: the two bars of a category of each series; same: two rectangles on one
    // category span; apart: on disjoint spans; onTop: the second starts where the first ends.
    auto same = [](const TRect& a, const TRect& b) { return a.Left == b.Left && a.Right == b.Right; };
    // Neighbours may share their edge pixel.
    auto apart = [](const TRect& a, const TRect& b) { return a.Right <= b.Left + 1 || b.Right <= a.Left + 1; };
    // Pixel rows grow downwards, so the upper bar's bottom meets the lower bar's top. One pixel of
    // rounding is let pass: with a low top of 100, a bottom of 99 is on top and 98 is not.
    auto onTop = [](const TRect& low, const TRect& high) { return std::abs(high.Bottom - low.Top) <= 1; };
    // Bars that start from the same origin share their bottom row; no rounding is allowed for
    // here.
    auto base = [](const TRect& a, const TRect& b) { return a.Bottom == b.Bottom; };
    struct Row {
        TMultiBar Mode;
        const char* Caption;
        // first series' bars a0, a1, second's b0, b1 (flipped so values grow upwards)
        std::function<bool(const TRect&, const TRect&, const TRect&, const TRect&)> Placed;
    };
    // The lambdas hold same, apart, onTop and base by reference, so the rows may be used only
    // while these are in scope.
    const Row rows[] = {
        {mbNone, "None", [&](auto& a0, auto&, auto& b0, auto&) { return same(a0, b0) && base(a0, b0); }},
        {mbSide, "Side", [&](auto& a0, auto&, auto& b0, auto&) { return apart(a0, b0) && base(a0, b0); }},
        {mbStacked, "Stacked", [&](auto& a0, auto& a1, auto& b0, auto& b1) {
             // The totals are 50 + 20 = 70 and 80 + 60 = 140, so the second category's stack must
             // reach higher, which means a smaller Top.
             return same(a0, b0) && onTop(a0, b0) && onTop(a1, b1) && b1.Top < b0.Top;
         }},
        {mbStacked100, "Stacked 100%", [&](auto& a0, auto&, auto& b0, auto& b1) {
             // Each total is stretched to 100%, whatever it adds up to: 70 and 140 both end at the
             // same height, give or take a pixel.
             return same(a0, b0) && onTop(a0, b0) && std::abs(b0.Top - b1.Top) <= 1;
         }},
        {mbSideAll, "Side All", [&](auto& a0, auto& a1, auto& b0, auto& b1) {
             // Unlike Side, where the categories are not compared, here the first series' own two
             // bars must also stand apart.
             return apart(a0, b0) && apart(a0, b1) && apart(a1, b0) && apart(a1, b1) && apart(a0, a1);
         }},
        {mbSelfStack, "Self Stack", [&](auto& a0, auto& a1, auto&, auto&) { return same(a0, a1) && onTop(a0, a1); }},
    };
    for (const bool horizontal : {false, true}) {
        SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
        page.reset();
        Clear();
        // A palette set on the edited chart before the page opens; the previews are checked below
        // for having taken it over.
        chart->SetColorPaletteIndex(3);
        TCustomBarSeries* bar = horizontal ? static_cast<TCustomBarSeries*>(Add<THorizBarSeries>("Bar1"))
                                           : Add<TBarSeries>("Bar1");
        // Any mode but the one a series starts with would do: the selected preview must be the one
        // for the mode set here.
        bar->SetMultiBar(mbStacked);
        Open(bar);
        auto* stack = dynamic_cast<TStackBarSeriesEditor*>(Form(TForm::Stack));
        ASSERT_NE(stack, nullptr);
        Reveal(stack, page.get());
        // The previews come a moment after the show; the wait only catches a timer that never fires.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !stack->TimerGallery->isActive(); }, 60000));
        TChartGalleryPanel& gallery = *stack->Gallery;
        ASSERT_EQ(gallery.Charts().Count(), 6);
        EXPECT_EQ(gallery.Charts().IndexOf(gallery.SelectedChart), mbStacked);
        if (!horizontal) {
            EXPECT_TRUE(qbtest::LooksLikePicture(GalleryPicture(gallery, 3), "chart/editor/multiple_bars.png", 100));
        }
        for (const Row& row : rows) {
            SCOPED_TRACE(row.Caption);
            TGalleryChart& preview = *gallery.GetChart(row.Mode);
            EXPECT_EQ(preview.Title()->Lines()[0], row.Caption);
            EXPECT_EQ(preview.Hint(), row.Caption);
            EXPECT_EQ(preview.ColorPaletteIndex(), 3);
            EXPECT_FALSE(preview.LeftAxis()->Labels().Visible());
            ASSERT_EQ(preview.CountSeries(), 2);
            TRecordingCanvas& canvas = RecordChart(preview);
            // Indexed by series, then by category: bars[1][0] is the second series' bar in the
            // first category.
            TRect bars[2][2];
            for (int s = 0; s < 2; ++s) {
                auto& series = dynamic_cast<TCustomBarSeries&>(*preview.GetSeries(s));
                EXPECT_EQ(dynamic_cast<THorizBarSeries*>(&series) != nullptr, horizontal);
                EXPECT_EQ(series.MultiBar(), row.Mode);
                EXPECT_FALSE(series.Marks().Visible());
                for (int i = 0; i < 2; ++i) {
                    // For lying bars the rectangle is turned below, so that one set of rules
                    // serves both directions. Left 10, top 20, right 60, bottom 30 becomes left
                    // 20, top -60, right 30, bottom -10: the span across is 20 to 30, and the
                    // longer the bar, the smaller its top.
                    const TRect r = DrawnBar(canvas, series, i);
                    // Lying bars turned upright: categories across, values up.
                    bars[s][i] = horizontal ? TRect{r.Top, -r.Right, r.Bottom, -r.Left} : r;
                }
            }
            // Done before the placing is judged, so the preview has its own canvas again even when
            // a check fails, and for SelectChart further down.
            preview.SelectCanvasClass();
            EXPECT_TRUE(row.Placed(bars[0][0], bars[0][1], bars[1][0], bars[1][1]))
                << bars[0][0].Left << "," << bars[0][0].Top << "," << bars[0][0].Right << "," << bars[0][0].Bottom
                << " " << bars[1][0].Left << "," << bars[1][0].Top << "," << bars[1][0].Right << ","
                << bars[1][0].Bottom;
        }
        // Choosing a preview writes its mode and the list follows.
        gallery.SelectChart(gallery.GetChart(mbSideAll));
        EXPECT_EQ(bar->MultiBar(), mbSideAll);
        EXPECT_EQ(stack->CBMultiBar->currentText().toStdString(), "Side All");
    }
}

TEST_F(BarPieEditors, TheStackGroupIsForStackedModesAndTheOriginTakesNumbersOnly)
{
    auto* bar = Add<TBarSeries>("Bar1");
    bar->SetYOrigin(5);
    Open(bar);
    auto* mode = Control<QComboBox>(TForm::Stack, "CBMultiBar");
    auto* stack = dynamic_cast<TStackBarSeriesEditor*>(Form(TForm::Stack));
    // Stacked and unstacked modes take turns at the start, so the group box has to switch both
    // ways and cannot pass by keeping its first state.
    for (const auto& [choice, enabled] : std::vector<std::pair<const char*, bool>>{
             {"Stacked", true}, {"Side", false}, {"Stacked 100%", true}, {"Self Stack", false}, {"None", false}}) {
        SCOPED_TRACE(choice);
        Change(mode, choice);
        EXPECT_EQ(stack->Built().Get<QSpinBox>("SEStackGroup")->isEnabled(), enabled);
    }
    EXPECT_EQ(stack->EOrigin->text().toStdString(), "5");
    // Change types the text and presses Enter. A text that is no number leaves the origin at 5 and
    // the box goes back to "5", without the message the pie's group value gives in the same case.
    Change(stack->EOrigin, "seven");
    EXPECT_EQ(bar->YOrigin(), 5);
    EXPECT_EQ(stack->EOrigin->text().toStdString(), "5");
    EXPECT_TRUE(ui.Log().empty()) << "no message for a text that is no number";
    Change(stack->CBUseOrigin, "0");
    EXPECT_FALSE(stack->EOrigin->isEnabled());
    Change(stack->CBUseOrigin, "1");
    EXPECT_TRUE(stack->EOrigin->isEnabled());
    // Ticking the box not only enables the origin but also moves the focus there, ready for
    // typing.
    EXPECT_TRUE(stack->EOrigin->hasFocus());
}

// The tabs an editor adds come once however often it shows, and go with it; outside the
// series page the pie makes its own "Circled" tab.
TEST_F(BarPieEditors, StackAndCircledTabsComeOnceAndGoWithTheirEditor)
{
    const std::pair<TMake, const char*> cases[] = {
        {Made<TBarSeries>("A"), "Stack"},
        {Made<THorizBarSeries>("A"), "Stack"},
        {Made<TPieSeries>("A"), "Circled"},
    };
    for (const auto& [make, caption] : cases) {
        SCOPED_TRACE(caption);
        page.reset();
        Clear();
        TFormDuvSeries& p = Open(make(*this));
        EXPECT_EQ(TabCount(p.PageSeries, caption), 1);
        // The added tab stands at index 1, right behind the first tab of the page.
        EXPECT_EQ(p.PageSeries->indexOf(p.PageByCaption(caption)), 1);
        // Leaves the editor's tab and comes back twice. Each return shows the editor again, and a
        // tab added at each show would raise the count above one.
        for (int round = 0; round < 2; ++round) {
            p.PageSeries->setCurrentWidget(p.TabGeneral);
            p.PageSeries->setCurrentWidget(p.TheTabSheet);
            QApplication::processEvents();
        }
        EXPECT_EQ(TabCount(p.PageSeries, caption), 1);
        // Deletes the editor alone and keeps the page, which shows that the editor takes its added
        // tab along when it goes.
        delete p.SeriesEditor();
        EXPECT_EQ(TabCount(p.PageSeries, caption), 0);
    }
    // Alone, the pie editor holds the circled editor on a tab of its own pages.
    Clear();
    auto* pie = Add<TPieSeries>("Pie1");
    auto* e = dynamic_cast<TPieSeriesEditor*>(Show(pie));
    ASSERT_NE(e, nullptr);
    // Hiding and showing the sheet shows the editor a second time, for the same check as above:
    // still one "Circled" tab.
    sheet->hide();
    sheet->show();
    QApplication::processEvents();
    EXPECT_EQ(TabCount(e->Pages(), "Circled"), 1);
    ASSERT_NE(e->CircledEditor(), nullptr);
    EXPECT_EQ(e->CircledEditor()->Tag(), pie);
    // Counts on the added tab being the last of the editor's pages. Without such a tab the first
    // page is chosen, and the check on the box below fails.
    e->Pages()->setCurrentIndex(TabCount(e->Pages(), "Circled") ? e->Pages()->count() - 1 : 0);
    QApplication::processEvents();
    EXPECT_TRUE(e->CircledEditor()->Built().Get<QCheckBox>("CBCircled")->isVisible());
}

TEST_F(BarPieEditors, TheCircledTabSwitchesTheChartAndTracksAutomaticRadii)
{
    chart->SetView3D(false);
    auto* pie = Add<TPieSeries>("Pie1");
    Open(pie);
    auto* view = Control<QCheckBox>(TForm::Circled, "CB3D");
    EXPECT_FALSE(view->isChecked());
    // The box belongs to the chart, not the pie, so the result is read from the chart in both
    // directions.
    Change(view, "1");
    EXPECT_TRUE(chart->View3D());
    Change(view, "0");
    EXPECT_FALSE(chart->View3D());
    auto* circled = dynamic_cast<TCircledSeriesEditor*>(Form(TForm::Circled));
    Reveal(circled->Built().Get<QSpinBox>("SEXRadius"), page.get());
    EXPECT_TRUE(circled->CBAutoX->isChecked());
    // A radius of 0 stands for automatic: 40 clears the automatic box, 0 ticks it and 25 clears it
    // again, so the box is seen changing each way.
    const std::pair<const char*, bool> typed[] = {{"40", false}, {"0", true}, {"25", false}};
    for (const auto& [text, automatic] : typed) {
        SCOPED_TRACE(text);
        Change(circled->Built().Get<QSpinBox>("SEXRadius"), text);
        EXPECT_EQ(circled->CBAutoX->isChecked(), automatic);
        Change(circled->Built().Get<QSpinBox>("SEYRadius"), text);
        EXPECT_EQ(circled->CBAutoY->isChecked(), automatic);
    }
    // Ticking one automatic box sets only its own radius to 0; the horizontal one keeps the 25
    // typed last.
    Change(circled->CBAutoY, "1");
    EXPECT_EQ(pie->CustomYRadius(), 0);
    EXPECT_EQ(pie->CustomXRadius(), 25);
    auto* rotation = circled->Built().Get<QSlider>("TBRotation");
    Reveal(rotation, page.get());
    Change(rotation, "120");
    // The label beside the track bar must follow the value.
    EXPECT_EQ(circled->Built().Get<QLabel>("LRotationValue")->text().toStdString(), "120");
}

TEST_F(BarPieEditors, PieListsShowTheirValues)
{
    // The edge styles in list order against the enumeration's.
    const std::pair<TEdgeStyle, const char*> edges[] = {{edNone, "None"}, {edFlat, "Flat"}, {edCurved, "Curved"}};
    for (const auto& [style, text] : edges) {
        SCOPED_TRACE(text);
        page.reset();
        Clear();
        auto* pie = Add<TPieSeries>("Pie1");
        // The style is set in code before the page opens, so this tests how the list is filled,
        // the opposite way to the table test, which writes through it.
        pie->SetEdgeStyle(style);
        Open(pie);
        EXPECT_EQ(Control<QComboBox>(TForm::Editor, "CBEdgeStyle")->currentText().toStdString(), text);
    }
    // "&Dark 3D" only in a 3D chart.
    for (const bool deep : {false, true}) {
        page.reset();
        Clear();
        chart->SetView3D(deep);
        Open(Add<TPieSeries>("Pie1"));
        EXPECT_EQ(Control(TForm::Editor, "CBDark3D")->isEnabled(), deep);
    }
}

TEST_F(BarPieEditors, TheGroupedSliceValueTakesNumbersAndKeepsItsValueOtherwise)
{
    auto* pie = Add<TPieSeries>("Pie1");
    // A known value, set while the group style is still off, so that refused texts can be told
    // from accepted ones.
    pie->OtherSlice().SetValue(10);
    Open(pie);
    auto* style = Control<QComboBox>(TForm::Editor, "CBOtherStyle");
    auto* value = Control<QLineEdit>(TForm::Editor, "EOtherValue");
    auto* label = Control<QLineEdit>(TForm::Editor, "EOtherLabel");
    EXPECT_FALSE(value->isEnabled());
    EXPECT_FALSE(label->isEnabled());
    Change(style, "Below %");
    EXPECT_TRUE(value->isEnabled());
    EXPECT_TRUE(label->isEnabled());
    EXPECT_EQ(value->text().toStdString(), "10");
    // Change selects the text, deletes it and presses Enter, so the edit is left empty; the slice
    // keeps its 10.
    Change(value, "");
    EXPECT_EQ(pie->OtherSlice().Value(), 10) << "an empty text is passed over";
    EXPECT_TRUE(ui.Log().empty());
    // The answer is queued beforehand, because the message comes up while Change is still running.
    ui.Push(TUiAnswer::Press(mrOk));
    Change(value, "lots");
    EXPECT_EQ(pie->OtherSlice().Value(), 10);
    // Exactly one entry: the log was empty up to here, so neither the empty text nor the list
    // choice said anything.
    ASSERT_EQ(ui.Log().size(), 1u);
    EXPECT_EQ(ui.Log().back().Text, "'lots' is not a valid floating point value");
    Change(value, "2.5");
    EXPECT_EQ(pie->OtherSlice().Value(), 2.5);
    // The "Legend" sub-tab edits the grouped slice's own legend.
    auto* legendTab = page->SeriesEditor()->findChild<QWidget*>("TabGroupLegend");
    Reveal(legendTab, page.get());
    auto* legend = legendTab->findChild<TFormDuvLegend*>();
    ASSERT_NE(legend, nullptr);
    // Compared by address, so a form that edits the chart's legend or a copy would fail.
    EXPECT_EQ(legend->Legend(), pie->OtherSlice().PeekLegend());
}

TEST_F(BarPieEditors, ThePaletteListPicksThePaletteBeforeItsEntry)
{
    chart->SetColorPaletteIndex(4);
    auto* pie = Add<TPieSeries>("Pie1");
    pie->SetColorEachPoint(true);
    Open(pie);
    auto* palette = Control<QComboBox>(TForm::Editor, "CBPalette");
    // The list has one entry ahead of the palettes, so its index is the palette's number plus one:
    // palette 4 shows at entry 5, and choosing entry 8 below sets palette 7.
    EXPECT_EQ(palette->currentIndex(), 5);
    EXPECT_TRUE(palette->isEnabled());
    palette->setCurrentIndex(8);
    EXPECT_EQ(chart->ColorPaletteIndex(), 7);
    // With one colour for the whole pie the palette has no use, so the list is disabled and the
    // colour button enabled in its place.
    Change(Control(TForm::Editor, "CBColorEach"), "0");
    EXPECT_FALSE(palette->isEnabled());
    EXPECT_TRUE(Control(TForm::Editor, "BColor")->isEnabled());
}

TEST_F(BarPieEditors, TheFrameTabEditsThePiesFrameWithItsBandsAndEffects)
{
    auto* pie = Add<TPieSeries>("Pie1");
    Open(pie);
    auto* frame = dynamic_cast<TFramedBorderEditor*>(Form(TForm::Frame));
    ASSERT_NE(frame, nullptr);
    // Read after Form has opened the frame tab, and checked for null before its parts are used
    // below.
    TFramedBorder* border = pie->PeekFrame();
    ASSERT_NE(border, nullptr);
    EXPECT_EQ(frame->Border(), border);
    EXPECT_TRUE(frame->Built().Get<QRadioButton>("RBCircle")->isChecked());
    // Each sub-tab of the frame editor with the part of the frame it must edit. The parts are
    // compared by address, so an editor bound to the wrong band fails even if both bands look
    // alike.
    const std::pair<const char*, TPersistent*> tabs[] = {{"TabOuter", &border->OuterBrush()},
                                                         {"TabMiddle", &border->MiddleBrush()},
                                                         {"TabInner", &border->InnerBrush()},
                                                         {"TabShadow", &border->Shadow()},
                                                         {"TabEmboss", &border->Emboss()}};
    for (const auto& [name, object] : tabs) {
        SCOPED_TRACE(name);
        ASSERT_NE(frame->SubEditor(name), nullptr);
        EXPECT_EQ(frame->SubEditor(name)->Tag(), object);
    }
    // Has to come before Reveal, since showing the tab is what makes this editor.
    EXPECT_EQ(frame->SubEditor("TabPattern"), nullptr) << "made when first shown";
    Reveal(frame->findChild<QWidget*>("TabPattern"), page.get());
    ASSERT_NE(frame->SubEditor("TabPattern"), nullptr);
    EXPECT_EQ(frame->SubEditor("TabPattern")->Tag(), &border->Brush());
}

// Bars and a pie after edits through their editors, on the real canvas, against pictures a
// person has looked at (QB_UPDATE_PICTURES writes them anew).
TEST_F(BarPieEditors, EditedBarsAndPiesLookAsTheirPictures)
{
    // A fixed size, no legend and an orthogonal view, all set before the edits, keep the picture
    // the same from run to run apart from what the editors change.
    chart->SetBounds(0, 0, 520, 300);
    chart->Legend()->SetVisible(false);
    chart->SetView3D(true);
    chart->View3DOptions().SetOrthogonal(true);
    auto* first = Add<TBarSeries>("Bar1");
    auto* second = Add<TBarSeries>("Bar2");
    for (TBarSeries* s : {first, second}) {
        s->ClearPoints();
        // The second series has half of each value, 6, 9, 4.5 and 11, so the two parts of each
        // stack can be told apart.
        for (const double v : {12.0, 18.0, 9.0, 22.0}) s->AddBar(s == first ? v : v / 2);
    }
    Open(first);
    Change(Control(TForm::Editor, "CBBarStyle"), "Cylinder");
    Change(Control(TForm::Stack, "CBMultiBar"), "Stacked");
    // Replaces the first bar's page. The stacking chosen there is not chosen again here.
    Open(second);
    Change(Control(TForm::Editor, "CBBarStyle"), "Cone");
    // The page is closed before the drawing, so the picture shows what the edits left in the
    // chart.
    page.reset();
    std::unique_ptr<QImage> picture = chart->CreatePanelBitmap();
    ASSERT_TRUE(picture);
    EXPECT_TRUE(qbtest::LooksLikePicture(*picture, "chart/editor/edited_bars.png", 100));

    Clear();
    chart->SetView3D(false);
    auto* pie = Add<TPieSeries>("Pie1");
    pie->ClearPoints();
    // The values add up to 86. With the limit of 5% typed below, 3, 2 and 1 (about 3.5%, 2.3% and
    // 1.2%) fall into the group, which makes a slice of 6, while 15 (about 17%) stays on its own.
    for (const double v : {40.0, 25.0, 15.0, 3.0, 2.0, 1.0}) pie->AddPointY(v);
    Open(pie);
    // The style comes first, because the value and label edits are disabled until a group style is
    // chosen.
    Change(Control(TForm::Editor, "CBOtherStyle"), "Below %");
    Change(Control(TForm::Editor, "EOtherValue"), "5");
    Change(Control(TForm::Editor, "EOtherLabel"), "Rest");
    Change(Control(TForm::Editor, "TBBevelPercent"), "30");
    Change(Control(TForm::Frame, "CBVisible"), "1");
    Change(Control(TForm::Frame, "SEWidth"), "12");
    page.reset();
    picture = chart->CreatePanelBitmap();
    ASSERT_TRUE(picture);
    EXPECT_TRUE(qbtest::LooksLikePicture(*picture, "chart/editor/edited_pie.png", 100));
}

}  // namespace
