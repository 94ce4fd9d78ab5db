// The editors of the candle, volume, equi-volume, Renko, Kagi and point-and-figure series
// offscreen, inside the chart editor's series page: what each control shows and writes, the
// enabled states, typed numbers with their fallback, the pages made on their first visit and the
// pointer tabs added to the series page once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRadioButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <typeinfo>

#include "chart/editor/DuvEditTools.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPoEdi.h"
#include "chart/editor/support_SeriesEditors.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "chart/series-ext/BigCandl.h"
#include "chart/series-ext/CandleCh.h"
#include "chart/series-ext/DuvEquiVolume.h"
#include "chart/series-ext/DuvFibonacci.h"
#include "chart/series-ext/DuvKagiSeries.h"
#include "chart/series-ext/DuvRenkoSeries.h"
#include "chart/series-ext/support_SeriesExtTest.h"
#include "chart/series-ext/widgets/DuvCandlEdi.h"
#include "chart/series-ext/widgets/DuvEquiVolEdi.h"
#include "chart/series-ext/widgets/DuvFibonacciEditor.h"
#include "chart/series-ext/widgets/DuvKagiSeriesEditor.h"
#include "chart/series-ext/widgets/DuvPointFigure.h"
#include "chart/series-ext/widgets/DuvRenkoSeriesEditor.h"
#include "chart/series-ext/widgets/DuvVolEd.h"
#include "chart/series-ext/widgets/support_SeriesPageEditors.h"
#include "chart/series/OHLChart.h"
#include "chart/tools/support_ToolEditorTest.h"
#include "chart/tools/support_ToolsTest.h"
#include "platform/ui/ScriptedUiServices.h"
#include "support/WindowChecks.h"

namespace {

using namespace seriesexteditortest;
using editortest::Change;

// Drives the financial series' editors through their own controls and compares the result with the
// series' properties. A typical test adds a series, opens the series page on it, fetches the
// editor made there, changes controls and reads the series back. Colour buttons ask the scripted
// services for a colour, so an answer has to be pushed before the click that uses it. Later tests
// check how long things live: sub-pages, pointer tabs and embedded forms must appear once and go
// with the editor or its page. The last one walks the pages for naming and layout faults.
class FinancialSeriesEditors : public SeriesPageFixture {
public:
    // A series of the class, alone in the chart.
    template <class S>
    TChartSeries* Fresh()
    {
        // The page goes first, so no open editor still refers to a series while it is freed. The
        // loop asks for series 0 on every pass because freeing a series takes it out of the chart,
        // which is also what ends the loop.
        page.reset();
        while (chart->CountSeries() > 0) FreeComponent(chart->GetSeries(0));
        return Add<S>("S");
    }

protected:
    // Counts by caption, so a pointer tab added a second time shows up as 2.
    int Tabs(const char* caption) const { return editortest::TabCount(page->PageSeries, caption); }

    // Declared before the scope that refers to it: members are destroyed in reverse order, so the
    // services outlive the scope.
    TScriptedUiServices ui;
    TScopedUiServices scope{ui};
};

TEST_F(FinancialSeriesEditors, EverySeriesOpensItsRegisteredEditorWithItselfInTag)
{
    struct TCase {
        // The fixture is passed in by reference, and a test body is a class derived from it.
        // Protected members can't be reached through such a base reference, which is why Fresh has
        // to be public.
        std::function<TChartSeries*(FinancialSeriesEditors&)> Add;
        const char* Editor;
    };
    const TCase cases[] = {
        {[](FinancialSeriesEditors& t) { return t.Fresh<TCandleSeries>(); }, "TCandleEditor"},
        {[](FinancialSeriesEditors& t) { return t.Fresh<TDarvasSeries>(); }, "TCandleEditor"},
        {[](FinancialSeriesEditors& t) { return t.Fresh<TBigCandleSeries>(); }, "TCandleEditor"},
        {[](FinancialSeriesEditors& t) { return t.Fresh<TVolumeSeries>(); }, "TVolumeSeriesEditor"},
        {[](FinancialSeriesEditors& t) { return t.Fresh<TEquiVolumeSeries>(); }, "TEquiVolumeEditor"},
        {[](FinancialSeriesEditors& t) { return t.Fresh<TRenkoSeries>(); }, "TRenkoSeriesEditor"},
        {[](FinancialSeriesEditors& t) { return t.Fresh<TKagiSeries>(); }, "TKagiSeriesEditor"},
        {[](FinancialSeriesEditors& t) { return t.Fresh<TPointFigureSeries>(); }, "TPointFigureEditor"},
    };
    for (const TCase& c : cases) {
        // Making the next series also closes the page and frees the series of the case before.
        TChartSeries* series = c.Add(*this);
        SCOPED_TRACE(series->ClassName());
        EXPECT_EQ(series->GetEditorClassName(), c.Editor);
        ASSERT_NE(FindEditorFormClass(c.Editor), nullptr);
        Open(series);
        ASSERT_NE(page->SeriesEditor(), nullptr);
        const TDuvEditorForm* made = page->SeriesEditor();
        // The volume editor edits the series through its pen.
        if (std::string(c.Editor) != "TVolumeSeriesEditor") EXPECT_EQ(made->Tag(), series);
        else EXPECT_EQ(dynamic_cast<const TVolumeSeriesEditor*>(made)->Series(), series);

        // Alone and without a series the form shows and writes nothing.
        const std::string before = Saved();
        std::unique_ptr<TDuvEditorForm> alone(CreateEditorFormByName(c.Editor, nullptr));
        ASSERT_NE(alone, nullptr);
        // typeid applied to a reference of a polymorphic type gives the type of the actual object,
        // so this compares the two concrete forms and not their common base.
        const TDuvEditorForm& registered = *alone;
        EXPECT_EQ(typeid(*made), typeid(registered)) << "the page made the registered form";
        alone->resize(400, 300);
        alone->show();
        // Pending events run before the comparison, so a write caused by showing the form would be
        // caught as well.
        QApplication::processEvents();
        EXPECT_EQ(Saved(), before);
    }
}

TEST_F(FinancialSeriesEditors, CandleEditorShowsAndWritesEachControl)
{
    auto* candle = Add<TCandleSeries>("Candle1");
    // The tick boxes are enabled in the bar style and the 3D boxes are not, so the rows below
    // start with the ticks and reach the 3D boxes after RBStick has changed the style.
    candle->SetCandleStyle(csCandleBar);
    candle->SetTransparency(20);
    Open(candle);
    // A row gives the control, the value it shows at first, the value to enter, the property and
    // its text afterwards. TBTransp, for example, starts at the 20 set above and writes 45.
    // CBAutoSize is cleared before UDWidth is changed, because the width is disabled while the
    // size is automatic.
    Drive(*candle, {
                       {"CBShowOpen", "1", "0", "ShowOpenTick", "False"},
                       {"CBShowClose", "1", "0", "ShowCloseTick", "False"},
                       {"CBRemoveGaps", "0", "1", "RemoveGaps", "True"},
                       {"TBTransp", "20", "45", "Transparency", "45"},
                       {"CBColorStyle", "Relative to Open", "Relative to previous Close", "ColorStyle",
                        "cssRelativeToClose"},
                       {"CBAutoSize", "1", "0", "AutoSize", "False"},
                       {"UDWidth", "4", "9", "CandleWidth", "9"},
                       {"CBBorderColor", "Use Color", "Same as Candle", "BorderColor", "cbSameAsCandle"},
                       {"CBHighLowColor", "Use Color", "Same as Candle", "HighLowColor", "cbSameAsCandle"},
                       {"RBStick", "0", "1", "CandleStyle", "csCandleStick"},
                       {"CBDraw3D", "1", "0", "Draw3D", "False"},
                       {"CBDark3D", "1", "0", "Dark3D", "False"},
                       {"RBOpenClose", "0", "1", "CandleStyle", "csOpenClose"},
                       {"RBLine", "0", "1", "CandleStyle", "csLine"},
                   });
    auto& editor = Editor<TCandleEditor>();
    // Taken before both pointer changes, so the later check asks for at least one repaint from the
    // two together.
    const int repaints = Repaints();
    Change(Control(editor, "UDDepth"), "12");
    EXPECT_EQ(candle->Pointer().Depth(), 12) << "the depth is the pointer's";
    // The new state is the opposite of the pointer's present one, so this is a real change
    // whatever the default is.
    Change(Control(editor, "CBInflate"), candle->Pointer().InflateMargins() ? "0" : "1");
    EXPECT_GT(Repaints(), repaints);
    // The answer is queued first because the click asks for the colour and takes it from the queue
    // at once.
    ui.Push(TUiAnswer::ChooseColor(0x00AA00));
    editor.BUpClose->Click();
    EXPECT_EQ(candle->UpCloseColor(), 0x00AA00u);
    ui.Push(TUiAnswer::ChooseColor(0x0000AA));
    editor.BDownClose->Click();
    EXPECT_EQ(candle->DownCloseColor(), 0x0000AAu);
}

TEST_F(FinancialSeriesEditors, CandleEditorEnablesWhatTheStyleAndWidthUse)
{
    struct TCase {
        TCandleStyle Style;
        bool AutoSize;
        // Index into the button names in the check below, in the order stick, bar, open-close,
        // line.
        int StyleItem;
        bool Ticks, ThreeD, Width;
    };
    // The first and last rows differ in AutoSize alone, and the width box follows it: disabled
    // when true, enabled when false. The line style shows the second condition, as its width stays
    // disabled although AutoSize is false.
    const TCase cases[] = {
        {csCandleStick, true, 0, false, true, false},  {csCandleBar, false, 1, true, false, true},
        {csOpenClose, false, 2, false, true, true},    {csLine, false, 3, false, false, false},
        {csCandleStick, false, 0, false, true, true},
    };
    auto* candle = Add<TCandleSeries>("Candle1");
    const auto check = [](const TCandleEditor& e, const TCase& c) {
        const char* const buttons[] = {"RBStick", "RBBar", "RBOpenClose", "RBLine"};
        EXPECT_TRUE(e.Built().Get<QRadioButton>(buttons[c.StyleItem])->isChecked());
        EXPECT_EQ(e.Built().Get<QCheckBox>("CBShowOpen")->isEnabled(), c.Ticks);
        EXPECT_EQ(e.Built().Get<QCheckBox>("CBShowClose")->isEnabled(), c.Ticks);
        EXPECT_EQ(e.Built().Get<QCheckBox>("CBDraw3D")->isEnabled(), c.ThreeD);
        EXPECT_EQ(e.Built().Get<QCheckBox>("CBDark3D")->isEnabled(), c.ThreeD);
        EXPECT_EQ(e.Built().Get<QSpinBox>("UDWidth")->isEnabled(), c.Width);
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Style) + (c.AutoSize ? " auto" : ""));
        // After showing.
        candle->SetCandleStyle(c.Style);
        candle->SetAutoSize(c.AutoSize);
        Open(candle);
        check(Editor<TCandleEditor>(), c);
    }
    // After a style change and after a width change made in the form.
    candle->SetCandleStyle(csCandleStick);
    candle->SetAutoSize(true);
    Open(candle);
    auto& editor = Editor<TCandleEditor>();
    editor.Built().Get<QRadioButton>("RBBar")->click();
    // The bar style turns the ticks on and the 3D boxes off at once, while the width stays
    // disabled because AutoSize is still true.
    check(editor, {csCandleBar, true, 1, true, false, false});
    Change(Control(editor, "CBAutoSize"), "0");
    check(editor, {csCandleBar, false, 1, true, false, true});
    // And after a change made elsewhere, once it is shown.
    candle->SetCandleStyle(csOpenClose);
    QApplication::processEvents();
    // AutoSize is still false from the step before, so the width remains enabled under the new
    // style.
    check(editor, {csOpenClose, false, 2, false, true, true});
}

TEST_F(FinancialSeriesEditors, CandleEditorMakesItsGradientAndPenPagesOnTheirFirstVisit)
{
    // A Darvas series opens the candle editor too, so this also covers a class other than the
    // plain candle.
    auto* candle = Add<TDarvasSeries>("Darvas1");
    Open(candle);
    // A row pairs the name of a page or panel with the object that the form made there has to
    // edit.
    ExpectSubEditors(Editor<TCandleEditor>(), {
                                                  {"TabUpGradient", candle->UpCloseGradient()},
                                                  {"TabDownGradient", candle->DownCloseGradient()},
                                                  {"PanelBorderPen", candle->CandlePen()},
                                                  {"PanelHighLowPen", candle->HighLowPen()},
                                              });
}

TEST_F(FinancialSeriesEditors, VolumeEditorColoursTheSeriesAndTakesNumbersOnly)
{
    auto* volume = Add<TVolumeSeries>("Volume1");
    // Set before opening, while UseYOrigin is off: the box must show the stored 2.5 even though it
    // can't be edited yet.
    volume->SetYOrigin(2.5);
    Open(volume);
    auto& editor = Editor<TVolumeSeriesEditor>();
    EXPECT_EQ(editor.EOrigin->text().toStdString(), "2.5");
    EXPECT_FALSE(editor.EOrigin->isEnabled()) << "the origin needs UseYOrigin";
    // Compared with the series' own state, not a fixed value, so the check doesn't depend on the
    // default of ColorEachPoint.
    EXPECT_EQ(editor.BColor->isEnabled(), !volume->ColorEachPoint());
    ui.Push(TUiAnswer::ChooseColor(0x0080FF));
    editor.BColor->click();
    EXPECT_EQ(volume->Pen().Color(), 0x0080FFu);
    EXPECT_EQ(volume->SeriesColor(), 0x0080FFu) << "the pen colour is the series colour";

    int repaints = Repaints();
    Change(editor.BuiltOptions().Get<QCheckBox>("CBUseOrigin"), "1");
    EXPECT_TRUE(volume->UseYOrigin());
    Change(editor.EOrigin, "-4");
    EXPECT_EQ(volume->YOrigin(), -4);
    EXPECT_GT(Repaints(), repaints);
    EXPECT_TRUE(editor.EOrigin->isEnabled());
    // Text that isn't a number is dropped and the box goes back to the last accepted value, here
    // the -4 typed just before.
    Change(editor.EOrigin, "low");
    EXPECT_EQ(volume->YOrigin(), -4) << "no number keeps the origin";
    EXPECT_EQ(editor.EOrigin->text().toStdString(), "-4");
    // Runs on and then off, so both directions are checked. The repaint count is read again in
    // each pass, so a repaint from the first can't satisfy the second.
    for (const bool each : {true, false}) {
        repaints = Repaints();
        Change(editor.BuiltOptions().Get<QCheckBox>("CBColorEach"), each ? "1" : "0");
        EXPECT_GT(Repaints(), repaints);
        EXPECT_EQ(volume->ColorEachPoint(), each);
        EXPECT_EQ(editor.BColor->isEnabled(), !each);
    }
    Change(editor.BuiltOptions().Get<QCheckBox>("CBUseOrigin"), "0");
    EXPECT_FALSE(editor.EOrigin->isEnabled());
}

TEST_F(FinancialSeriesEditors, EquiVolumeGapTellsOfTheDataOnceAndRepaintsOnce)
{
    auto* equi = Add<TEquiVolumeSeries>("Equi1");
    Open(equi);
    auto& editor = Editor<TEquiVolumeEditor>();
    // Done before the listener is added, so the event for the fill style isn't in the count below.
    Drive(*equi, {{"CBColorStyle", "FillToClose", "Outline", "BoxFillStyle", "bfsOutline"}});
    seriesexttest::TSeriesEventCount log;
    chart->Listeners().Add(&log);
    const int repaints = Repaints();
    // Adding 30 makes the value differ from the present gap; a spin box given the value it already
    // holds emits no change signal.
    editor.UDPGap->setValue(equi->PointGap() + 30);
    // Removed before the local log goes out of scope, since the chart was given its address.
    chart->Listeners().RemoveListener(&log);
    EXPECT_EQ(equi->PointGap(), editor.UDPGap->value());
    EXPECT_EQ(log.Heard, 1);
    // An exact count: a second repaint for one change of the gap fails just as none would.
    EXPECT_EQ(Repaints(), repaints + 1);
    EXPECT_EQ(editor.UDPGap->maximum(), 1200);

    ui.Push(TUiAnswer::ChooseColor(0x00AA00));
    editor.BUpColor->Click();
    EXPECT_EQ(equi->UpCloseColor(), 0x00AA00u);
    ui.Push(TUiAnswer::ChooseColor(0x0000AA));
    editor.BDownColor->Click();
    EXPECT_EQ(equi->DownCloseColor(), 0x0000AAu);

    // The "Volume" pointer tab comes once, for the volume pointer.
    ASSERT_EQ(editor.PointerTabs().size(), 1u);
    // A cast to a reference throws when the tab is some other form, so a wrong type can't pass
    // unnoticed.
    EXPECT_EQ(dynamic_cast<TSeriesPointerEditor&>(*editor.PointerTabs()[0]).Pointer(), equi->VolumePointer());
    // Showing the editor again goes through its showing code a second time; a tab added on every
    // show would bring the count to 2.
    editor.hide();
    editor.show();
    QApplication::processEvents();
    EXPECT_EQ(Tabs("Volume"), 1);
}

TEST_F(FinancialSeriesEditors, RenkoEditorShowsItsTransparencyAndKeepsABadBoxSize)
{
    auto* renko = Add<TRenkoSeries>("Renko1");
    // Gives the box size a known start, which the EBoxSize row below expects to see as "2".
    renko->SetBoxSize(2);
    Open(renko);
    auto& editor = Editor<TRenkoSeriesEditor>();
    Drive(*renko, {
                      {"CBDraw3D", "1", "0", "Draw3D", "False"},
                      {"EBoxSize", "2", "0.5", "BoxSize", "0.5"},
                      {"TBTransp", "0", "35", "Transparency", "35"},
                  });
    // The label has to follow the slider, which the transparency row has just moved from 0 to 35.
    EXPECT_EQ(editor.LTransp->text().toStdString(), "35");
    // The value kept is the 0.5 entered through the form, not the 2 the series was opened with.
    Change(editor.EBoxSize, "big");
    EXPECT_EQ(renko->BoxSize(), 0.5);
    EXPECT_EQ(editor.EBoxSize->text().toStdString(), "0.5");
    ui.Push(TUiAnswer::ChooseColor(0x00AA00));
    editor.BUp->Click();
    EXPECT_EQ(renko->UpSwingColor(), 0x00AA00u);
    ui.Push(TUiAnswer::ChooseColor(0x0000AA));
    editor.BDown->Click();
    EXPECT_EQ(renko->DownSwingColor(), 0x0000AAu);
    // Pen and brush are returned by reference, so their addresses are passed for the comparison by
    // identity.
    ExpectSubEditors(editor, {{"TabBorder", &renko->Pen()}, {"TabPattern", &renko->Brush()}});
}

TEST_F(FinancialSeriesEditors, KagiPagesEditTheirPensAndSymbols)
{
    auto* kagi = Add<TKagiSeries>("Kagi1");
    Open(kagi);
    auto& editor = Editor<TKagiSeriesEditor>();
    ASSERT_NE(editor.BuyEditor(), nullptr);
    ASSERT_NE(editor.SellEditor(), nullptr);
    EXPECT_EQ(editor.BuyEditor()->Pointer(), kagi->BuySymbol());
    EXPECT_EQ(editor.SellEditor()->Pointer(), kagi->SellSymbol());
    // The symbol editors are embedded in the Kagi editor's own pages, unlike the pointer editors
    // of the equi-volume and point-and-figure series, which become tabs of the series page.
    EXPECT_EQ(editor.BuyEditor()->parentWidget(), editor.Built().Control("TabBuy"));
    // This page is in front when the editor opens, so its form already exists and is checked
    // directly; TabDown goes through the check for pages that are still to be visited.
    ASSERT_NE(editor.SubEditor("TabUp"), nullptr) << "the page shown first";
    EXPECT_EQ(editor.SubEditor("TabUp")->Tag(), kagi->UpSwing());
    ExpectSubEditors(editor, {{"TabDown", kagi->DownSwing()}});
}

TEST_F(FinancialSeriesEditors, PointFigureEditorKeepsBadNumbersAndAddsItsSymbolTabsOnce)
{
    auto* pf = Add<TPointFigureSeries>("PF1");
    Open(pf);
    auto& editor = Editor<TPointFigureEditor>();
    Drive(*pf, {
                   {"EBoxSize", "1", "2.5", "BoxSize", "2.5"},
                   {"EReversal", "3", "4", "ReversalAmount", "4"},
               });
    // Both boxes get the bad text before either is checked; the values kept are the 2.5 and 4
    // entered by the rows above.
    for (QLineEdit* edit : {editor.EBoxSize, editor.EReversal}) Change(edit, "n/a");
    EXPECT_EQ(pf->BoxSize(), 2.5);
    EXPECT_EQ(pf->ReversalAmount(), 4);
    EXPECT_EQ(editor.EReversal->text().toStdString(), "4");
    // A fatal check, because the next lines index both entries.
    ASSERT_EQ(editor.PointerTabs().size(), 2u);
    EXPECT_EQ(dynamic_cast<TSeriesPointerEditor&>(*editor.PointerTabs()[0]).Pointer(), pf->UpSymbol());
    EXPECT_EQ(dynamic_cast<TSeriesPointerEditor&>(*editor.PointerTabs()[1]).Pointer(), pf->DownSymbol());
    // The positions are checked too: the symbol tabs follow the first tab directly, "Up" before
    // "Down".
    EXPECT_EQ(page->PageSeries->indexOf(page->PageByCaption("Up")), 1);
    EXPECT_EQ(page->PageSeries->indexOf(page->PageByCaption("Down")), 2);
    editor.hide();
    editor.show();
    QApplication::processEvents();
    EXPECT_EQ(Tabs("Up"), 1);
    EXPECT_EQ(Tabs("Down"), 1);
}

// Each editor opened, every page it shows visited, then closed, twice: first taken off the page
// that stays, then closed with its page. The tabs it added to the series page and the forms it
// embedded go with it (the sanitizer build finds what stays behind).
TEST_F(FinancialSeriesEditors, EditorsGoWithTheTabsTheyAdded)
{
    // Made once for the whole test, while the page that shows it is built anew in each round.
    auto* fibonacci = new TFibonacciTool(&owner);
    fibonacci->SetName("Fibonacci1");
    fibonacci->SetParentChart(chart);
    std::unique_ptr<TFormDuvTools> tools;
    struct TCase {
        const char* Name;
        std::function<TChartSeries*()> Make;  // none: the Fibonacci tool
        std::size_t Forms;  // at least: the editor and the forms its pages embed or its tabs hold
    };
    // The form counts add up from what the other tests find. The candle's 5 are the editor, two
    // gradient and two pen forms; the Kagi's 5 are the editor, two symbol and two swing forms.
    // Renko has the editor with border and pattern, and point and figure the editor with two
    // pointer tabs.
    const TCase cases[] = {
        {"candle", [this]() -> TChartSeries* { return Add<TCandleSeries>("Candle1"); }, 5},
        {"volume", [this]() -> TChartSeries* { return Add<TVolumeSeries>("Volume1"); }, 1},
        {"equi-volume", [this]() -> TChartSeries* { return Add<TEquiVolumeSeries>("Equi1"); }, 2},
        {"Renko", [this]() -> TChartSeries* { return Add<TRenkoSeries>("Renko1"); }, 3},
        {"Kagi", [this]() -> TChartSeries* { return Add<TKagiSeries>("Kagi1"); }, 5},
        {"point and figure", [this]() -> TChartSeries* { return Add<TPointFigureSeries>("PF1"); }, 3},
        {"Fibonacci", nullptr, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TChartSeries* series = c.Make ? c.Make() : nullptr;
        // Taken after the series is made, so that a difference at the end can come only from
        // opening, visiting and closing.
        const std::string before = Saved();
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round == 0 ? "editor taken off" : "page closed");
            TDuvEditorForm* editor = nullptr;
            QWidget* host = nullptr;
            if (series) {
                host = &Open(series);
                editor = page->SeriesEditor();
                ASSERT_NE(editor, nullptr);
                VisitEveryPage(*editor, c.Name, false);
            } else {
                tools = toolstest::ShownToolsPage(*chart);
                ASSERT_TRUE(tools);
                host = tools.get();
                // The Fibonacci tool is expected in the first row; the Tag check below confirms
                // that its editor was opened.
                tools->LBTools->setCurrentRow(0);
                tools->LBToolsClick();
                toolstest::Settle();
                editor = dynamic_cast<TFibonacciEditor*>(tools->ToolEditor());
                ASSERT_NE(editor, nullptr);
                EXPECT_EQ(editor->Tag(), fibonacci);
                for (QTabWidget* pages : editor->findChildren<QTabWidget*>())
                    for (int i = 0; i < pages->count(); ++i) editortest::Reveal(pages->widget(i), host);
            }
            QApplication::processEvents();
            // A QPointer turns null when its object is destroyed, so the list can be asked about
            // the forms after they are gone. It has to be filled while the editor is still alive.
            std::vector<QPointer<TDuvEditorForm>> made{editor};
            for (TDuvEditorForm* form : editor->findChildren<TDuvEditorForm*>()) made.emplace_back(form);
            // The pointer tabs sit on the series page and not inside the editor, so the search
            // through its children doesn't reach them.
            if (auto* f = dynamic_cast<TFinancialSeriesEditor*>(editor))
                for (const auto& tab : f->PointerTabs()) made.push_back(tab);
            EXPECT_GE(made.size(), c.Forms) << "the visit made what its pages embed";
            // Only a series editor has this round of its own. For the Fibonacci tool both rounds
            // close the whole tools page.
            if (series && round == 0) {
                delete editor;
                QApplication::processEvents();
                ExpectOnlyOwnTabs();
                for (const auto& form : made) EXPECT_TRUE(form.isNull());
            }
            // One of the two is empty in each case, and resetting an empty pointer does nothing.
            // After a first round with a series, the forms are already gone and the page closes
            // without its editor.
            page.reset();
            tools.reset();
            QApplication::processEvents();
            for (const auto& form : made) EXPECT_TRUE(form.isNull());
        }
        EXPECT_EQ(Saved(), before) << "visiting the pages wrote nothing";
    }
}

// Every page and sub-page of each editor inside the series page names its controls and fits.
TEST_F(FinancialSeriesEditors, EveryPageHasItsNamesAndFits)
{
    TChartSeries* const series[] = {Add<TCandleSeries>("Candle1"), Add<TVolumeSeries>("Volume1"),
                                    Add<TEquiVolumeSeries>("Equi1"), Add<TRenkoSeries>("Renko1"),
                                    Add<TKagiSeries>("Kagi1"), Add<TPointFigureSeries>("PF1")};
    for (TChartSeries* s : series) {
        Open(s);
        // Drops the leading "T", so "TCandleEditor" gives "CandleEditor" for the trace and the
        // picture names.
        const std::string name = s->GetEditorClassName().substr(1);
        SCOPED_TRACE(name);
        const auto check = [&](const std::string& shot) {
            // Lets the newly shown page finish its layout before it is measured and its picture
            // taken.
            QApplication::processEvents();
            std::vector<std::string> faults;
            int controls = 0;
            qbtest::AppendAccessibilityFaults(page.get(), faults, controls);
            for (const std::string& fault : qbtest::LayoutFaults(page.get())) faults.push_back(fault);
            // Each fault is reported as a failure of its own that doesn't stop the test, so one
            // run lists the faults of all pages.
            for (const std::string& fault : faults) ADD_FAILURE() << shot << ": " << fault;
            Shoot(page.get(), shot);
        };
        // Brings the editor's own tab to the front, so the first check sees the editor and not a
        // pointer tab beside it.
        page->PageSeries->setCurrentWidget(page->TheTabSheet);
        check(name);
        for (const char* pagesName : {"PageControl1", "PageColors", "PageGradients"}) {
            // An editor need not have all three controls; the search gives null for a missing one
            // and the loop moves on.
            auto* pages = page->SeriesEditor()->findChild<QTabWidget*>(pagesName);
            if (!pages) continue;
            for (int i = 0; i < pages->count(); ++i) {
                // Some of these tab controls may lie on a page of another, so the page is revealed
                // within the whole series page before it is checked.
                editortest::Reveal(pages->widget(i), page.get());
                check(name + "-" + pages->tabText(i).toStdString());
            }
        }
    }
}

}  // namespace
