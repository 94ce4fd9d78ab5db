/*
 * Drives the editors of the polar, radar, polar bar, polar grid, rose, wind rose, clock, Smith and
 * polar contour series through their widgets and checks what reaches the series. The fixture makes
 * a series in its chart and opens a new series page on it, failing if the opening alone writes or
 * repaints. Cases then find controls by name, reveal their page, change them and read the property
 * or the bound object back. The page has to go before the series it shows, so each new case starts
 * by clearing both.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <functional>
#include <memory>

#include "chart/editor/DuvCircledEdit.h"
#include "chart/editor/DuvCustomShapeEditor.h"
#include "chart/editor/DuvEdiFont.h"
#include "chart/editor/DuvEdiSeri.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvPoEdi.h"
#include "chart/editor/support_SeriesEditors.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "chart/series-ext/widgets/DuvClockEditor.h"
#include "chart/series-ext/widgets/DuvContourEdit.h"
#include "chart/series-ext/widgets/DuvGriEd.h"
#include "chart/series-ext/widgets/DuvPolarContourEditor.h"
#include "chart/series-ext/widgets/DuvPolarEditor.h"
#include "chart/series-ext/widgets/DuvPolarGridEditor.h"
#include "chart/series-ext/widgets/DuvRoseEditor.h"
#include "chart/series-ext/widgets/DuvSmithEdit.h"
#include "chart/series-ext/widgets/DuvWindRoseEditor.h"
#include "chart/series-ext/widgets/support_SeriesExtEditors.h"
#include "platform/ui/ScriptedUiServices.h"
#include "support/TestSupport.h"
#include "support/WindowChecks.h"

namespace {

using editortest::Change;
using editortest::Reveal;
using editortest::TabCount;

// The editors' series, made in the fixture's chart and set up as a case needs.
using TMake = std::function<TChartSeries*(seriesexteditortest::EditorFixture&)>;

// Keeps at most one series page open at a time and owns it. Tests that run through several series
// call Clear between them, and TearDown does the same at the end.
class PolarEditors : public seriesexteditortest::EditorFixture {
public:
    // Gives back a recipe and not a series: nothing is made until it is called, so a table can
    // list many series while the chart stays empty. setup is a plain function pointer, so only
    // lambdas without captures fit.
    template <class S>
    static TMake Made(const char* name, void (*setup)(S&) = nullptr)
    {
        return [name, setup](seriesexteditortest::EditorFixture& f) -> TChartSeries* {
            // The cast holds only for a fixture that is a PolarEditors, so a recipe must be called
            // with one; the tests here pass *this.
            S* series = static_cast<PolarEditors&>(f).Add<S>(name);
            if (setup) setup(*series);
            return series;
        };
    }

    // The series page on series, its editor in "Format"; opening it writes nothing and asks no
    // repaint.
    TDuvEditorForm* Open(TChartSeries* series)
    {
        // The previous page is closed before the state is noted, so nothing it does on closing can
        // be blamed on the new one.
        page.reset();
        // The saved form of the series is compared as a whole, which catches a write to a property
        // that no case names.
        const std::string before = Saved();
        const int repaints = Repaints();
        page = editortest::SeriesEditors::Page(series);
        EXPECT_EQ(Saved(), before) << "showing the editor wrote to the series";
        // A clock of the running time repaints itself each second anyway.
        auto* clock = dynamic_cast<TClockSeries*>(series);
        // The cast gives null for other series, which are held to the rule, and so is a clock
        // whose timer is off.
        if (!clock || !clock->TimerRunning()) {
            EXPECT_EQ(Repaints(), repaints) << "showing the editor changed the series";
        }
        // Use the pointer only until the next Open or Clear, since both reset the page that shows
        // the editor.
        return page->SeriesEditor();
    }

    // Opens the series and casts the editor to the class the test needs. A fatal gtest assertion
    // cannot be used in a function that returns a value, so a wrong class gives a failure and a
    // null pointer, and callers must assert on the result before using it.
    template <class E>
    E* OpenAs(TChartSeries* series)
    {
        auto* editor = dynamic_cast<E*>(Open(series));
        EXPECT_NE(editor, nullptr);
        return editor;
    }

    // The page goes first because its editor is bound to the series. The loop takes index 0 each
    // time and ends only because freeing a series also removes it from the chart.
    void Clear()
    {
        page.reset();
        while (chart->CountSeries() > 0) FreeComponent(chart->GetSeries(0));
    }

    // Runs before any member is destroyed, so the page and the series go while the chart and the
    // scripted dialogs still exist.
    void TearDown() override { Clear(); }

    // Declared first and so destroyed last, after ui and scope; that is harmless only because
    // TearDown has emptied it by then.
    std::unique_ptr<TFormDuvSeries> page;
    TScriptedUiServices ui;
    TScopedUiServices scope{ui};
};

// Where a control of a case lives: the series editor itself or its "Circled" tab.
enum class TOn { Editor, Circled };

// Resolves where a case's control is to be found. The first cast also takes the editors derived
// from the polar one, such as the clock's. Any other class gives null, which callers have to
// assert against.
TDuvEditorForm* FormOn(TDuvEditorForm* editor, TOn on)
{
    if (on == TOn::Editor) return editor;
    if (auto* polar = dynamic_cast<TPolarSeriesEditor*>(editor)) return polar->CircledEditor();
    if (auto* smith = dynamic_cast<TSmithSeriesEdit*>(editor)) return smith->CircledEditor();
    return nullptr;
}

// Needed by the cases for rotation and direction, whose boxes are disabled while the labels are
// hidden.
void LabelsShown(TCustomPolarSeries& s) { s.SetCircleLabels(true); }
// Needed by the "Color Each Line" cases, whose box is enabled only while each point has its own
// colour.
void EachColoured(TChartSeries& s) { s.SetColorEachPoint(true); }

// Every control writes its property as the user changes it, and opening writes nothing.
TEST_F(PolarEditors, EachControlWritesItsPropertyAndShowingWritesNothing)
{
    // These recipes are shared by the rows below. Several use the same series name, which works
    // because the chart is cleared before each row makes its own.
    const TMake polar = Made<TPolarSeries>("Polar1");
    // The lambda is needed although it only forwards: a pointer to a function taking the base
    // class does not convert to one taking TPolarSeries.
    const TMake labelled = Made<TPolarSeries>("Polar1", [](TPolarSeries& s) { LabelsShown(s); });
    const TMake eachPolar = Made<TPolarSeries>("Polar1", [](TPolarSeries& s) { EachColoured(s); });
    const TMake radar = Made<TRadarSeries>("Radar1");
    const TMake polarBar = Made<TPolarBarSeries>("PolarBar1");
    const TMake grid = Made<TPolarGridSeries>("Grid1");
    const TMake rose = Made<TRoseSeries>("Rose1");
    const TMake windRose = Made<TWindRoseSeries>("Wind1", [](TWindRoseSeries& s) { LabelsShown(s); });
    const TMake clock = Made<TClockSeries>("Clock1");
    const TMake smith = Made<TSmithSeries>("Smith1");
    const TMake eachSmith = Made<TSmithSeries>("Smith1", [](TSmithSeries& s) { EachColoured(s); });
    const TMake contour = Made<TPolarContourSeries>("PolarContour1");
    // A row reads: on this form, give Control the text Value, and Property must then read
    // Expected. For "labels margin" that is EMargin set to 12 and AngleLabels.Margin read back as
    // "12". A dot leads into a sub-object. Values must differ from what the series starts with, or
    // the change would do nothing and no repaint would follow.
    const struct {
        const char* Name;
        TMake Make;
        TOn On;
        const char* Control;
        const char* Value;
        const char* Property;
        const char* Expected;
    } cases[] = {
        {"angle increment", polar, TOn::Editor, "SEAngleInc", "30", "AngleIncrement", "30"},
        {"radius increment", polar, TOn::Editor, "SERadiusInc", "5", "RadiusIncrement", "5"},
        {"close circle", polar, TOn::Editor, "CBClose", "0", "CloseCircle", "False"},
        {"transparency", polar, TOn::Editor, "TBTransp", "30", "Transparency", "30"},
        {"treat nulls", polar, TOn::Editor, "CBNulls", "Skip", "TreatNulls", "tnSkip"},
        {"pointer behind", polar, TOn::Editor, "CBPointerBehind", "1", "PointerBehind", "True"},
        {"draw style all", polar, TOn::Editor, "CBDrawStyle", "All", "DrawStyle", "dsAll"},
        {"draw style curve", polar, TOn::Editor, "CBDrawStyle", "Curve", "DrawStyle", "dsCurve"},
        {"colour each", polar, TOn::Editor, "CBColorEach", "1", "ColorEachPoint", "True"},
        {"colour each line", eachPolar, TOn::Editor, "CBEachLine", "0", "ColorEachLine", "False"},
        {"labels visible", labelled, TOn::Editor, "CBAngleLabels", "0", "AngleLabels.Visible", "False"},
        {"labels rotated", labelled, TOn::Editor, "CBLabelsRot", "1", "AngleLabels.Rotated", "True"},
        {"labels clockwise", labelled, TOn::Editor, "CBClockWise", "1", "AngleLabels.ClockWise", "True"},
        {"labels inside", polar, TOn::Editor, "CBInside", "1", "AngleLabels.Inside", "True"},
        {"labels anti-overlap", polar, TOn::Editor, "CBAntiOverlap", "0", "AngleLabels.AntiOverlap", "False"},
        {"labels margin", polar, TOn::Editor, "EMargin", "12", "AngleLabels.Margin", "12"},
        {"circled", polar, TOn::Circled, "CBCircled", "0", "Circled", "False"},
        {"radar radius increment", radar, TOn::Editor, "SERadiusInc", "4", "RadiusIncrement", "4"},
        {"radar close circle", radar, TOn::Editor, "CBClose", "0", "CloseCircle", "False"},
        {"polar bar nulls", polarBar, TOn::Editor, "CBNulls", "Ignore", "TreatNulls", "tnIgnore"},
        {"grid centered", grid, TOn::Editor, "CBCentered", "0", "Centered", "False"},
        {"grid angle labels", grid, TOn::Editor, "CBInside", "1", "AngleLabels.Inside", "True"},
        {"rose stacking", rose, TOn::Editor, "CBStack", "Stacked", "MultiRose", "mrStacked"},
        {"wind rose mirror angles", windRose, TOn::Editor, "CBMirrorAngles", "1", "MirrorAngles", "True"},
        {"wind rose mirrored labels", windRose, TOn::Editor, "CBMirrored", "1", "MirrorLabels", "True"},
        {"clock custom time", clock, TOn::Editor, "CBCustomTime", "1", "CustomTime", "True"},
        {"clock decimal", clock, TOn::Editor, "CBRoman", "0", "Style", "cssDecimal"},
        {"clock hand visible", clock, TOn::Editor, "CBHandVisible", "0", "Hours.Visible", "False"},
        {"clock hand size", clock, TOn::Editor, "TBSize", "55", "Hours.Size", "55"},
        {"clock hand width", clock, TOn::Editor, "TBWidth", "33", "Hours.Width", "33"},
        {"clock hand height", clock, TOn::Editor, "TBHeight", "44", "Hours.Height", "44"},
        {"clock hand arrow", clock, TOn::Editor, "TBArrow", "70", "Hours.Arrow", "70"},
        {"clock angle increment", clock, TOn::Editor, "SEAngleInc", "15", "AngleIncrement", "15"},
        {"smith C labels", smith, TOn::Editor, "CBCLabels", "0", "CLabels", "False"},
        {"smith R labels", smith, TOn::Editor, "CBRLabels", "0", "RLabels", "False"},
        {"smith imaginary symbol", smith, TOn::Editor, "EImagSymbol", "j", "ImagSymbol", "j"},
        {"smith colour each", smith, TOn::Editor, "CBColorEach", "1", "ColorEachPoint", "True"},
        {"smith colour each line", eachSmith, TOn::Editor, "CBEachLine", "0", "ColorEachLine", "False"},
        {"smith transparency", smith, TOn::Editor, "TBTransp", "40", "Transparency", "40"},
        {"smith treat nulls", smith, TOn::Editor, "CBNulls", "Skip", "TreatNulls", "tnSkip"},
        {"smith pointer behind", smith, TOn::Editor, "CBPointerBehind", "1", "PointerBehind", "True"},
        {"smith draw style", smith, TOn::Editor, "CBDrawStyle", "All", "DrawStyle", "dsAll"},
        {"smith circled", smith, TOn::Circled, "CBCircled", "0", "Circled", "False"},
        {"polar contour close circle", contour, TOn::Editor, "CBClose", "0", "CloseCircle", "False"},
    };
    // Each row gets a new series and a new page, so no row depends on what an earlier one changed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Clear();
        TChartSeries* series = c.Make(*this);
        // The null check follows at once, because FormOn has no answer for an editor without a
        // "Circled" form.
        TDuvEditorForm* form = FormOn(Open(series), c.On);
        ASSERT_NE(form, nullptr);
        QWidget* control = form->Built().Control(c.Control);
        Reveal(control, page.get());
        // A hidden or disabled control can still be set from code, so a row counts only if a user
        // could reach the control too.
        ASSERT_TRUE(control->isVisible());
        ASSERT_TRUE(control->isEnabled());
        // Taken after the page is revealed, so that only the change itself can raise the count.
        const int repaints = Repaints();
        Change(control, c.Value);
        // Read by name as text, the way the property is published, so one loop serves numbers,
        // flags and enumerations alike.
        EXPECT_EQ(GetPropValue(series, c.Property).AsString(), c.Expected);
        EXPECT_GT(Repaints(), repaints) << "no repaint";
    }
}

// Each series finds its editor by the name it gives; the "Circled" and "Point" tabs are added
// once, however often the editor shows, and go with the editor.
TEST_F(PolarEditors, EachSeriesFindsItsEditorAndItsTabsOnce)
{
    // Point tells whether the series page gets a "Point" tab. The Smith editor is the exception,
    // as it keeps its pointer page among its own tabs.
    const struct {
        TMake Make;
        const char* Editor;
        bool Point;
    } cases[] = {
        {Made<TPolarSeries>("A"), "TPolarSeriesEditor", true},
        {Made<TRadarSeries>("A"), "TPolarSeriesEditor", true},
        {Made<TPolarBarSeries>("A"), "TPolarSeriesEditor", true},
        {Made<TPolarGridSeries>("A"), "TPolarGridEditor", true},
        {Made<TRoseSeries>("A"), "TRoseSeriesEditor", true},
        {Made<TWindRoseSeries>("A"), "TWindRoseEditor", true},
        {Made<TClockSeries>("A"), "TClockEditor", true},
        {Made<TSmithSeries>("A"), "TSmithSeriesEdit", false},
        {Made<TPolarContourSeries>("A"), "TPolarContourSeriesEditor", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Editor);
        Clear();
        TChartSeries* series = c.Make(*this);
        // A QPointer turns null when its form is deleted, which the end of this pass depends on.
        QPointer<TDuvEditorForm> editor = Open(series);
        ASSERT_NE(editor, nullptr);
        // A second form made directly from the expected name, owned here and used only to compare
        // classes.
        const std::unique_ptr<TDuvEditorForm> named(CreateEditorFormByName(c.Editor, nullptr));
        ASSERT_NE(named, nullptr);
        // typeid on a reference to a polymorphic object gives the class it really has, so the
        // comparison is exact and a derived editor would not pass for its base.
        const TDuvEditorForm& shown = *editor;
        const TDuvEditorForm& made = *named;
        EXPECT_EQ(typeid(shown), typeid(made));
        EXPECT_EQ(editor->Tag(), series);
        // Showing the form again must find the tabs already there; adding them on every show would
        // give counts of 2 and 3.
        for (int shows = 0; shows < 2; ++shows) {
            editor->hide();
            editor->show();
            QApplication::processEvents();
            EXPECT_EQ(TabCount(page->PageSeries, "Circled"), 1);
            EXPECT_EQ(TabCount(page->PageSeries, "Point"), c.Point ? 1 : 0);
        }
        // Fetched through the same helper as the property cases and watched by a QPointer, so its
        // deletion can be seen below.
        QPointer<TDuvEditorForm> circled = FormOn(editor, TOn::Circled);
        ASSERT_NE(circled, nullptr);
        EXPECT_EQ(circled->Tag(), series);
        if (auto* polar = dynamic_cast<TPolarSeriesEditor*>(editor.data())) {
            ASSERT_NE(polar->PointEditor(), nullptr);
            EXPECT_EQ(polar->PointEditor()->Pointer(), &polar->PolarSeries()->Pointer());
        }
        // Deletes the editor under the open page. The "Circled" form and both tabs stand outside
        // the editor, on the series page, so they have to be taken away with it and not left bound
        // to nothing.
        delete editor.data();
        EXPECT_EQ(circled, nullptr);
        EXPECT_EQ(TabCount(page->PageSeries, "Circled"), 0);
        EXPECT_EQ(TabCount(page->PageSeries, "Point"), 0);
    }
}

// The polar options' rules: what a typed text, a hidden form or a box changes.
TEST_F(PolarEditors, PolarOptionsFollowTheirRules)
{
    // Starts from labels shown, a colour of its own and 30 percent transparency, so that each rule
    // below has a state to leave.
    auto* series = Add<TPolarSeries>("Polar1");
    series->SetCircleLabels(true);
    series->SetSeriesColor(0x0000FF);
    series->SetTransparency(30);
    auto* e = OpenAs<TPolarSeriesEditor>(series);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Built().Get<QLabel>("LTransp")->text(), "30 %");

    // A text that is no number keeps the increment.
    Change(e->SEAngleInc, "45");
    Change(e->Built().Get<QLineEdit>("SERadiusInc"), "2.5");
    // Starts with a digit on purpose: reading only the leading number would give 4, whereas the
    // whole text has to be refused and 45 kept.
    e->SEAngleInc->setText("4x5");
    e->Built().Get<QLineEdit>("SERadiusInc")->setText("abc");
    EXPECT_EQ(series->AngleIncrement(), 45);
    EXPECT_EQ(series->RadiusIncrement(), 2.5);

    // "Visible" gates rotation and direction only.
    Reveal(e->Built().Get<QCheckBox>("CBAngleLabels"), page.get());
    Change(e->Built().Get<QCheckBox>("CBAngleLabels"), "0");
    EXPECT_FALSE(e->Built().Get<QCheckBox>("CBLabelsRot")->isEnabled());
    EXPECT_FALSE(e->Built().Get<QCheckBox>("CBClockWise")->isEnabled());
    // Position inside the circle and overlap handling stay open to editing even while the labels
    // are hidden.
    EXPECT_TRUE(e->Built().Get<QCheckBox>("CBInside")->isEnabled());
    EXPECT_TRUE(e->Built().Get<QCheckBox>("CBAntiOverlap")->isEnabled());
    Change(e->Built().Get<QCheckBox>("CBAngleLabels"), "1");
    EXPECT_TRUE(e->Built().Get<QCheckBox>("CBLabelsRot")->isEnabled());
    EXPECT_TRUE(e->Built().Get<QCheckBox>("CBClockWise")->isEnabled());

    // "Color Each Line" only while each point is coloured.
    Reveal(e->Built().Get<QCheckBox>("CBColorEach"), page.get());
    // Disabled at the start because the points share one colour; it has to follow the other box in
    // both directions.
    EXPECT_FALSE(e->Built().Get<QCheckBox>("CBEachLine")->isEnabled());
    Change(e->Built().Get<QCheckBox>("CBColorEach"), "1");
    EXPECT_TRUE(e->Built().Get<QCheckBox>("CBEachLine")->isEnabled());
    Change(e->Built().Get<QCheckBox>("CBColorEach"), "0");
    EXPECT_FALSE(e->Built().Get<QCheckBox>("CBEachLine")->isEnabled());

    // "Default" gives the colour back to the chart, shows it and cannot be unticked.
    EXPECT_FALSE(e->CBDefColor->isChecked());
    EXPECT_TRUE(e->CBDefColor->isEnabled());
    EXPECT_EQ(e->BColor->GetSymbolColor(), 0x0000FFu);
    Change(e->CBDefColor, "1");
    EXPECT_FALSE(series->HasExplicitColor());
    EXPECT_TRUE(e->CBDefColor->isChecked());
    EXPECT_FALSE(e->CBDefColor->isEnabled());
    // The button must show the colour the series now gets from the chart, and the next check makes
    // sure that this is not the old one by chance.
    EXPECT_EQ(e->BColor->GetSymbolColor(), series->GetSeriesColor());
    EXPECT_NE(series->GetSeriesColor(), 0x0000FFu);

    Change(e->Built().Get<QSlider>("TBTransp"), "65");
    EXPECT_EQ(e->Built().Get<QLabel>("LTransp")->text(), "65 %");

    // Hidden, the increments, the margin and the draw style write nothing.
    e->hide();
    e->SEAngleInc->setText("90");
    e->Built().Get<QSpinBox>("EMargin")->setValue(40);
    e->Built().Get<QComboBox>("CBDrawStyle")->setCurrentIndex(2);
    // 45 is the last value typed while the form was showing; the margin and the style are what the
    // series has had since it was made.
    EXPECT_EQ(series->AngleIncrement(), 45);
    EXPECT_EQ(series->AngleLabels().Margin(), 3);
    EXPECT_EQ(series->DrawStyle(), dsSegments);
}

// Each line of the draw style list gives the series its style, and the list shows the series' style.
TEST_F(PolarEditors, DrawStyleLines)
{
    auto* series = Add<TPolarSeries>("Polar1");
    auto* e = OpenAs<TPolarSeriesEditor>(series);
    ASSERT_NE(e, nullptr);
    const std::pair<int, TCustomSeriesDrawStyle> cases[] = {{2, dsCurve}, {1, dsAll}, {0, dsSegments}};
    for (const auto& [line, style] : cases) {
        e->Built().Get<QComboBox>("CBDrawStyle")->setCurrentIndex(line);
        EXPECT_EQ(series->DrawStyle(), style) << line;
    }
    series->SetDrawStyle(dsAll);
    e->RefreshControls(series);
    EXPECT_EQ(e->Built().Get<QComboBox>("CBDrawStyle")->currentIndex(), 1);
}

// "Pen", "Pattern", "Background", "Border" and the labels' "Format" get their editor on their first
// visit, on the series' own object.
TEST_F(PolarEditors, FormatTabsAreMadeOnTheirFirstVisit)
{
    auto* series = Add<TPolarSeries>("Polar1");
    auto* e = OpenAs<TPolarSeriesEditor>(series);
    ASSERT_NE(e, nullptr);
    // Pairs each sheet's name with the address of the object its editor must be bound to, so an
    // editor on a copy would fail.
    const std::pair<const char*, const TPersistent*> tabs[] = {
        {"TabPen", &series->Pen()},
        {"TabPattern", &series->Brush()},
        {"TabBackground", &series->CircleBrush()},
        {"TabBorder", &series->CirclePen()},
    };
    for (const auto& [sheet, edited] : tabs) {
        SCOPED_TRACE(sheet);
        EXPECT_EQ(e->SubEditor(sheet), nullptr) << "made before its visit";
        Reveal(e->Built().Control(sheet), page.get());
        TDuvEditorForm* made = e->SubEditor(sheet);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->Tag(), edited);
        // Leaves and comes back, which must bring up the same form; a second one would show as a
        // different pointer.
        e->PageControl1->setCurrentIndex(0);
        Reveal(e->Built().Control(sheet), page.get());
        EXPECT_EQ(e->SubEditor(sheet), made) << "made again";
    }
    EXPECT_EQ(e->TabEditor(e->TabFormat), nullptr);
    // The labels tab holds pages of its own. Showing it opens the options page, and the format
    // editor has to wait until its own page is chosen.
    Reveal(e->TabLabelsOptions, page.get());
    EXPECT_EQ(e->TabEditor(e->TabFormat), nullptr) << "made with the labels' options";
    e->PageControl3->setCurrentWidget(e->TabFormat);
    // The shape editor is checked through Shape(), so the cast comes first and also settles the
    // editor's class.
    auto* shape = dynamic_cast<TFormDuvShape*>(e->TabEditor(e->TabFormat));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->Shape(), &series->AngleLabels());
    // Back on the labels later, the format page opens where it was left, still the one made.
    e->PageControl1->setCurrentIndex(0);
    e->PageControl1->setCurrentWidget(e->TabLabels);
    EXPECT_EQ(e->TabEditor(e->TabFormat), shape);
}

TEST_F(PolarEditors, PolarGridEditsCentringAndItsPalette)
{
    auto* series = Add<TPolarGridSeries>("Grid1");
    auto* e = OpenAs<TPolarGridEditor>(series);
    ASSERT_NE(e, nullptr);
    // isHidden tells whether the control itself was hidden. isVisible would not do, as it is also
    // false for a control on a page that is not in front.
    EXPECT_TRUE(e->Built().Get<QCheckBox>("CBClose")->isHidden());
    EXPECT_FALSE(e->Built().Get<QCheckBox>("CBCentered")->isHidden());
    // "Centered" stands exactly where the hidden "Close" box was, so no gap is left and nothing
    // overlaps.
    EXPECT_EQ(e->Built().Get<QCheckBox>("CBCentered")->geometry().topLeft(), e->Built().Get<QCheckBox>("CBClose")->geometry().topLeft());
    EXPECT_TRUE(e->Built().Get<QCheckBox>("CBCentered")->isChecked());

    EXPECT_EQ(e->PaletteEditor(), nullptr) << "made before its visit";
    Reveal(e->TabPalette, page.get());
    TGrid3DSeriesEditor* palette = e->PaletteEditor();
    ASSERT_NE(palette, nullptr);
    // The palette is edited on the series the grid keeps inside it for its colours, and not on the
    // grid series itself.
    EXPECT_EQ(palette->Series(), &series->Palette().Series());
    EXPECT_TRUE(e->TabPalette->isAncestorOf(palette));
    Reveal(palette->TabPalette, page.get());
    // Starts from a known palette, so the step to the rainbow below is a real change whatever the
    // default is.
    palette->Built().Get<QComboBox>("CBPalStyle")->setCurrentIndex(psPale);
    // A value 30 percent of the way from the lowest to the highest cell is looked up; for cells
    // from 0 to 10 that would be 3.
    const double low = series->CellValues()->GetMinimum(), high = series->CellValues()->GetMaximum();
    series->PrepareToDraw();
    const TColor before = series->ValueColor(low + (high - low) * 0.3);
    const int repaints = Repaints();
    palette->Built().Get<QComboBox>("CBPalStyle")->setCurrentIndex(psRainbow);
    EXPECT_EQ(series->Palette().PaletteStyle(), psRainbow);
    // The colours are prepared again before the second look, as a drawing would do, so the
    // comparison is with the new palette.
    series->PrepareToDraw();
    EXPECT_NE(series->ValueColor(low + (high - low) * 0.3), before) << "the cells keep their colours";
    EXPECT_GT(Repaints(), repaints);
}

TEST_F(PolarEditors, RoseAndWindRoseEditors)
{
    auto* rose = Add<TRoseSeries>("Rose1");
    // Set before the editor opens, so the first check shows that the list is loaded from the
    // series and the second that it writes back.
    rose->SetMultiRose(TMultiRose::mrStacked);
    auto* r = OpenAs<TRoseSeriesEditor>(rose);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Built().Get<QComboBox>("CBStack")->currentText(), "Stacked");
    Change(r->Built().Get<QComboBox>("CBStack"), "None");
    EXPECT_EQ(rose->MultiRose(), TMultiRose::mrNone);
    // The wind rose below needs a new page, and the rose may be freed only once its own is closed.
    Clear();

    auto* wind = Add<TWindRoseSeries>("Wind1");
    wind->SetMirrorAngles(true);
    auto* w = OpenAs<TWindRoseEditor>(wind);
    ASSERT_NE(w, nullptr);
    // Direction is not offered for a wind rose. The two mirror boxes are separate: turning on the
    // angles before opening ticks the first and must leave the second alone.
    EXPECT_TRUE(w->Built().Get<QCheckBox>("CBClockWise")->isHidden());
    EXPECT_TRUE(w->Built().Get<QCheckBox>("CBMirrorAngles")->isChecked());
    EXPECT_FALSE(w->Built().Get<QCheckBox>("CBMirrored")->isChecked());
}

// Opens the editor on a new clock before every test. A fatal failure in SetUp skips the test body,
// so tests may use e without checking it; it stays good while the page is open, which ends in
// TearDown.
class ClockEditor : public PolarEditors {
protected:
    void SetUp() override
    {
        clock = Add<TClockSeries>("Clock1");
        e = OpenAs<TClockEditor>(clock);
        ASSERT_NE(e, nullptr);
    }
    TClockSeries* clock = nullptr;
    TClockEditor* e = nullptr;
};

TEST_F(ClockEditor, HidesWhatAClockHasNot)
{
    // Labels are listed with their fields, since hiding only the field would leave its caption
    // standing.
    for (const char* name : {"CBColorEach", "SERadiusInc", "LRadiusInc", "CBNulls", "LNulls", "CBClose"})
        EXPECT_TRUE(e->Built().Control(name)->isHidden()) << name;
    for (const char* name : {"SEAngleInc", "CBDrawStyle", "CBCustomTime", "BRadius", "BColor"})
        EXPECT_FALSE(e->Built().Control(name)->isHidden()) << name;
    // With "Color Each" hidden, nothing could enable "Color Each Line" again.
    EXPECT_TRUE(e->Built().Get<QCheckBox>("CBEachLine")->isEnabled());
}

// What a clock has not leaves no empty rows: the first control under hidden ones stands
// close under the one above it, and no control is moved over another.
TEST_F(ClockEditor, TheOptionsLeaveNoRoomForWhatIsHidden)
{
    // Each pair names a control and the one that should follow close under it once the rows
    // between are hidden. The gap runs from the bottom of the upper to the top of the lower and
    // may be 20 pixels at most. Both positions are relative to the parent, so a pair has to share
    // one.
    const TBuiltForm& b = e->Built();
    const struct {
        const char *Above, *Below;
    } rows[] = {{"LAngleInc", "LDrawStyle"}, {"SEAngleInc", "CBDrawStyle"}, {"BColor", "CBEachLine"},
                {"CBPointerBehind", "LTransparency"}, {"LTransparency", "TBTransp"}};
    for (const auto& r : rows)
        EXPECT_LE(b.Control(r.Below)->y() - b.Control(r.Above)->geometry().bottom(), 20) << r.Below;
    std::vector<QWidget*> shown;
    // Only direct children are taken, because positions can be compared only among widgets with
    // the same parent.
    for (QWidget* w : e->TabOptions->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!w->isHidden()) shown.push_back(w);
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                << shown[i]->objectName().toStdString() << " " << shown[j]->objectName().toStdString();
}

TEST_F(ClockEditor, CustomTimeAndItsPicker)
{
    auto* customTime = e->Built().Get<QCheckBox>("CBCustomTime");
    Reveal(customTime, page.get());
    // A running clock has no time to pick, so the picker waits for the custom time box.
    EXPECT_FALSE(e->DateTimePicker->isEnabled());
    Change(customTime, "1");
    EXPECT_TRUE(e->DateTimePicker->isEnabled());
    const QDateTime picked(QDate(2024, 3, 15), QTime(10, 9, 30));
    e->DateTimePicker->setDateTime(picked);
    // The picked time must arrive to the second, with no milliseconds added, and picking must not
    // switch the custom time off.
    EXPECT_EQ(clock->Time(), EncodeDateTime(2024, 3, 15, 10, 9, 30, 0));
    EXPECT_TRUE(clock->CustomTime());
    // Shown again, the picker shows the stored time.
    clock->SetTime(EncodeDateTime(2001, 12, 31, 23, 59, 58, 0));
    // The form reads the clock again when it is shown, so hiding and showing it is what brings the
    // time set from code into the picker.
    e->hide();
    e->show();
    EXPECT_EQ(e->DateTimePicker->dateTime(), QDateTime(QDate(2001, 12, 31), QTime(23, 59, 58)));
    Change(customTime, "0");
    EXPECT_FALSE(e->DateTimePicker->isEnabled());
}

TEST_F(ClockEditor, PickerTimesAndFormat)
{
    // Chosen at the edges: the zero of the TDateTime day count at midnight, a time with a fraction
    // of a second, and the last millisecond before midnight, where rounding up would move the
    // date. Each has to survive the way to the picker and back exactly.
    const TDateTime times[] = {EncodeDateTime(1899, 12, 30, 0, 0, 0, 0), EncodeDateTime(2026, 12, 12, 10, 36, 12, 250),
                               EncodeDateTime(1999, 2, 28, 23, 59, 59, 999)};
    for (const TDateTime time : times) EXPECT_EQ(TClockEditor::TimeOfPicker(TClockEditor::PickerTime(time)), time);
    for (const char* name : {"en_US", "de_DE", "cs_CZ", "ja_JP"}) {
        // Locales order and abbreviate differently, but the format must always carry seconds. It
        // may not contain a "t", which stands for the time zone in a Qt format.
        const QString format = TClockEditor::PickerFormat(QLocale(QString::fromLatin1(name)));
        EXPECT_TRUE(format.contains("ss")) << name << " " << format.toStdString();
        EXPECT_FALSE(format.contains('t')) << name << " " << format.toStdString();
    }
}

TEST_F(ClockEditor, RadiusPenRomanAndCenter)
{
    // "Radius..." edits the pen of the horizontal axis' grid, which draws the radius lines.
    EXPECT_EQ(e->BRadius->LinkedPen(), clock->HorizAxisObject()->Grid());
    const TPersistent* edited = nullptr;
    // Set up before the click, because the click does not return until the modal dialog closes.
    // The callback notes what the dialog edits and accepts it; any other modal window is closed so
    // that the test cannot hang, and edited then stays null and fails the check.
    qbtest::WhenModal([&edited](QWidget* modal) {
        if (auto* dialog = dynamic_cast<TDuvEditorForm*>(modal)) {
            edited = dialog->Tag();
            dialog->SetModalResult(mrOk);
        } else if (modal) {
            modal->close();
        }
    });
    Reveal(e->BRadius, page.get());
    e->BRadius->Click();
    EXPECT_EQ(edited, clock->HorizAxisObject()->Grid());
    Reveal(e->CBRoman, page.get());
    EXPECT_TRUE(e->CBRoman->isChecked());
    // Switched off and on again, so both styles are seen to be written and the box is not a
    // one-way switch.
    Change(e->CBRoman, "0");
    EXPECT_EQ(clock->Style(), cssDecimal);
    Change(e->CBRoman, "1");
    EXPECT_EQ(clock->Style(), cssRoman);

    EXPECT_EQ(e->TabEditor(e->TabCenter), nullptr);
    e->PageControl1->setCurrentWidget(e->TabCenter);
    // The center has a pointer of its own, apart from the one of the series' points, so the editor
    // must be bound to that one.
    auto* center = dynamic_cast<TSeriesPointerEditor*>(e->TabEditor(e->TabCenter));
    ASSERT_NE(center, nullptr);
    EXPECT_EQ(center->Pointer(), &clock->Center());
}

// The hands' tabs choose the hand the options, border and brush pages edit.
TEST_F(ClockEditor, HandsTabsChooseTheHand)
{
    e->PageControl1->setCurrentWidget(e->TabHands);
    e->PageHands->setCurrentWidget(e->TabHandBorder);
    auto* border = dynamic_cast<TPenDialog*>(e->TabEditor(e->TabHandBorder));
    ASSERT_NE(border, nullptr);
    // The hours are the hand chosen when the editor opens.
    EXPECT_EQ(border->Tag(), &clock->Hours().Pen());
    EXPECT_EQ(e->TabEditor(e->TabHandBrush), nullptr);
    // The hours come last since they are already chosen: every step is then a real change of tab,
    // and the last one shows the way back.
    const struct {
        int Line;
        TClockHand* Hand;
    } hands[] = {{1, &clock->Minutes()}, {2, &clock->Seconds()}, {0, &clock->Hours()}};
    for (const auto& h : hands) {
        SCOPED_TRACE(h.Line);
        e->TabHand->setCurrentIndex(h.Line);
        // This is the dialog made for the hours, bound to another pen; it is not made again for
        // each hand.
        EXPECT_EQ(border->Tag(), &h.Hand->Pen());
        // The sliders stand in the order size, width, height, and must be loaded from the hand
        // just chosen.
        EXPECT_EQ(e->TBHand[0]->value(), h.Hand->Size());
        EXPECT_EQ(e->Built().Get<QLabel>("LSizeValue")->text(), QString::number(h.Hand->Size()) + " %");
        EXPECT_EQ(e->TBHand[1]->value(), h.Hand->Width());
        // Back to the options page, since the pass began on the border page and the slider is to
        // be changed where a user would see it.
        e->PageHands->setCurrentWidget(e->TabHandOptions);
        Change(e->TBHand[2], "12");
        EXPECT_EQ(h.Hand->Height(), 12);
        EXPECT_EQ(e->Built().Get<QLabel>("LHeightValue")->text(), "12 %");
        e->PageHands->setCurrentWidget(e->TabHandBrush);
        // The first pass makes the brush editor on the minutes; the later ones have to find it
        // moved on to their own hand.
        EXPECT_EQ(e->TabEditor(e->TabHandBrush)->Tag(), &h.Hand->Brush());
        // The next pass expects to change hands with the border page in front, so that the visible
        // editor is the one to be rebound.
        e->PageHands->setCurrentWidget(e->TabHandBorder);
    }
    // Checked once more after the other hands were edited, so a value lost on switching would
    // show.
    EXPECT_EQ(clock->Minutes().Height(), 12);
    EXPECT_EQ(clock->Seconds().Height(), 12);
}

TEST_F(PolarEditors, SmithEditorPensFontsAndTabs)
{
    auto* series = Add<TSmithSeries>("Smith1");
    auto* e = OpenAs<TSmithSeriesEdit>(series);
    ASSERT_NE(e, nullptr);
    // The two pen buttons must lead to different pens, one for each set of circles.
    EXPECT_EQ(e->BCPen->LinkedPen(), series->CCirclePen());
    EXPECT_EQ(e->BRPen->LinkedPen(), series->RCirclePen());
    EXPECT_FALSE(e->Built().Get<QCheckBox>("CBEachLine")->isEnabled());

    // The font buttons open the font editor modally on their labels' font.
    const struct {
        QPushButton* Button;
        TDuvFont* Font;
    } fonts[] = {{e->BCFont, series->CLabelsFont()}, {e->BRFont, series->RLabelsFont()}};
    for (const auto& f : fonts) {
        SCOPED_TRACE(f.Button->text().toStdString());
        const int size = f.Font->Size();
        const TPersistent* edited = nullptr;
        // Installed before the click, which blocks until the dialog ends. The size is changed on
        // the labels' font while the dialog is open and must still be three larger after OK, so
        // accepting may not put the old font back.
        qbtest::WhenModal([&](QWidget* modal) {
            auto* editor = dynamic_cast<TDuvFontEditor*>(modal);
            if (editor) {
                edited = editor->Tag();
                f.Font->SetSize(size + 3);
                editor->SetModalResult(mrOk);
            } else if (modal) {
                modal->close();
            }
        });
        f.Button->click();
        EXPECT_EQ(edited, f.Font);
        EXPECT_EQ(f.Font->Size(), size + 3);
    }

    const std::pair<QWidget*, const TPersistent*> tabs[] = {
        {e->TabPoint, &series->Pointer()},
        {e->TabBorder, &series->Pen()},
        {e->TabBackground, &series->CircleBrush()},
        {e->TabCircle, &series->CirclePen()},
    };
    for (const auto& [tab, edited] : tabs) {
        SCOPED_TRACE(e->PageControl1->tabText(e->PageControl1->indexOf(tab)).toStdString());
        // No form before the first visit; the next steps then have to make it, and the second
        // visit has to find it again.
        EXPECT_EQ(e->TabEditor(tab), nullptr);
        e->PageControl1->setCurrentWidget(tab);
        TDuvEditorForm* made = e->TabEditor(tab);
        ASSERT_NE(made, nullptr);
        // The pointer editor is asked for its pointer, while the other editors are identified by
        // their Tag.
        if (auto* pointer = dynamic_cast<TSeriesPointerEditor*>(made))
            EXPECT_EQ(pointer->Pointer(), edited);
        else
            EXPECT_EQ(made->Tag(), edited);
        e->PageControl1->setCurrentIndex(0);
        e->PageControl1->setCurrentWidget(tab);
        EXPECT_EQ(e->TabEditor(tab), made);
    }
}

// The "Levels" tab holds the contour editor's levels controls, bound to the inner contour, whose
// levels the polar contour publishes; its "Grid 3D" page colours the inner contour.
TEST_F(PolarEditors, PolarContourLevelsAndGrid3D)
{
    auto* series = Add<TPolarContourSeries>("PolarContour1");
    // Drawn before the editor opens, so the levels this makes are already there when Open notes
    // the state of the series.
    chart->CreatePanelBitmap();  // the automatic levels
    auto* e = OpenAs<TPolarContourSeriesEditor>(series);
    ASSERT_NE(e, nullptr);
    TContourSeriesEditor* levels = e->LevelsEditor();
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(levels->Tag(), &series->Contour());
    // The controls have been moved over from the contour editor's own page, so their parent is now
    // the polar contour's tab and the page they came from must be empty.
    for (QWidget* control : {static_cast<QWidget*>(levels->CBAutomatic), static_cast<QWidget*>(levels->SENum),
                             static_cast<QWidget*>(levels->GBLevel)})
        EXPECT_EQ(control->parentWidget(), e->TabLevels) << control->objectName().toStdString();
    EXPECT_TRUE(levels->TabLevels->findChildren<QWidget*>().empty());

    Reveal(levels->CBAutomatic, page.get());
    ASSERT_TRUE(levels->CBAutomatic->isChecked());
    // Turned off first, as the level below is then set by hand.
    Change(levels->CBAutomatic, "0");
    EXPECT_FALSE(series->AutomaticLevels());
    // Index 1 is the second level, and the value typed next belongs to the level chosen here.
    Change(levels->SEIndex, "1");
    Change(levels->EUpTo, "1.5");
    // Guards the access to level 1 on the next line.
    ASSERT_GT(series->GetLevels()->Count(), 1);
    EXPECT_EQ(series->GetLevels()->GetLevel(1)->UpToValue(), 1.5);
    EXPECT_EQ(GetPropValue(series, "AutomaticLevels").AsString(), "False");

    QWidget* gridTab = page->PageByCaption("Grid 3D");
    ASSERT_NE(gridTab, nullptr);
    // The page sits in the series tab beside the editor and not inside it, yet the editor must
    // know the same form.
    ASSERT_EQ(e->Grid3DPage(), gridTab->findChild<TGrid3DSeriesEditor*>());
    EXPECT_EQ(e->Grid3DPage()->Series(), &series->Contour());
    page->PageSeries->setCurrentWidget(gridTab);
    e->Grid3DPage()->PageControl1->setCurrentWidget(e->Grid3DPage()->TabPalette);
    e->Grid3DPage()->Built().Get<QComboBox>("CBPalStyle")->setCurrentIndex(psRainbow);
    // The palette has to land on the inner contour, which is what the polar contour takes its
    // colours from.
    EXPECT_EQ(series->Contour().PaletteStyle(), psRainbow);
}

// Every editor as the user sees it in the series tab: every page named and fitting, pictures for a
// person to look at.
TEST_F(PolarEditors, EveryPageFitsAndIsNamed)
{
    // The short names lead the names of the pictures and failures, as in "Clock-" followed by the
    // tab's caption.
    const std::pair<TMake, const char*> cases[] = {
        {Made<TPolarSeries>("Polar1"), "Polar"},
        {Made<TRadarSeries>("Radar1"), "Radar"},
        {Made<TPolarBarSeries>("PolarBar1"), "PolarBar"},
        {Made<TPolarGridSeries>("Grid1"), "PolarGrid"},
        {Made<TRoseSeries>("Rose1"), "Rose"},
        {Made<TWindRoseSeries>("Wind1"), "WindRose"},
        {Made<TClockSeries>("Clock1"), "Clock"},
        {Made<TSmithSeries>("Smith1"), "Smith"},
        {Made<TPolarContourSeries>("PolarContour1"), "PolarContour"},
    };
    for (const auto& [make, name] : cases) {
        SCOPED_TRACE(name);
        Clear();
        TDuvEditorForm* editor = Open(make(*this));
        ASSERT_NE(editor, nullptr);
        page->resize(620, 460);
        // Looks at the page as it stands and reports each fault as a failure of its own without
        // stopping, so a single run lists all of them.
        auto check = [&](const std::string& shot) {
            QApplication::processEvents();
            std::vector<std::string> faults;
            int controls = 0;
            qbtest::AppendAccessibilityFaults(page.get(), faults, controls);
            for (const std::string& fault : qbtest::LayoutFaults(page.get())) faults.push_back(fault);
            for (const std::string& fault : faults) ADD_FAILURE() << shot << ": " << fault;
            seriesexteditortest::Shoot(page.get(), shot);
        };
        auto* pages = editor->findChild<QTabWidget*>("PageControl1");
        ASSERT_NE(pages, nullptr);
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            QWidget* sheet = pages->widget(i);
            const std::string base = std::string(name) + "-" + pages->tabText(i).toStdString();
            check(base);
            // The inner pages of labels and hands too.
            for (QTabWidget* inner : sheet->findChildren<QTabWidget*>()) {
                // findChildren goes down into nested forms as well, so a tab control found may
                // belong to another editor. Only one that the editor's own table lists, and that
                // is the very widget behind that name, is gone through here.
                const TControlRow* row = editor->Built().Table().Find(inner->objectName().toStdString());
                if (!row || editor->Built().Control(row->Name) != inner) continue;
                // Starts at 1 because the first inner page was in front when the outer page was
                // checked.
                for (int j = 1; j < inner->count(); ++j) {
                    inner->setCurrentIndex(j);
                    check(base + "-" + inner->tabText(j).toStdString());
                }
                // Put back to the first page so that a second inner tab control on this sheet is
                // checked with the others in their starting state.
                inner->setCurrentIndex(0);
            }
        }
        pages->setCurrentIndex(0);
    }
}

}  // namespace
