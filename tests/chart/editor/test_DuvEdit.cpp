// The editor components: TChartEditor's Execute as the window that holds a chart runs it, the
// series and chart it keeps consistent, the print previewer's options on the preview dialog,
// and the panel that carries the editor embedded.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <functional>
#include <stdexcept>

#include "chart/editor/DuvEdit.h"
#include "chart/editor/DuvLisB.h"
#include "chart/editor/support_ChartEditor.h"
#include "chart/engine/ChartEditorServices.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/support_TestSeries.h"
#include "chart/output/widgets/DuvPrevi.h"
#include "platform/ui/Printers.h"

namespace {

using Components = editortest::ChartEditorFixture;

// Runs look on the modal window once it shows, then closes it.
void LookThenClose(const std::function<void(QWidget*)>& look)
{
    // Must be called before Execute, which blocks. The zero timer waits until an event loop runs,
    // and that is the dialog's own modal loop. The function is copied into the timer, but
    // variables it captures by reference must still be alive then, which holds while the caller is
    // blocked in Execute.
    QTimer::singleShot(0, [look] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // With no modal dialog up when the timer fires, nothing is looked at, so results keep the
        // values they were given beforehand.
        if (!dialog) return;
        look(dialog);
        // The editor form is closed through its own button, as a user would do it; other dialogs,
        // such as the preview, are rejected. Without either, Execute would not return.
        if (auto* editor = dynamic_cast<TChartEditForm*>(dialog))
            editor->BClose->click();
        else
            dialog->reject();
    });
}

// What the dialog events saw.
struct TEventLog {
    std::vector<std::string> Events;
    std::function<void(QWidget*)> OnShown;
    void Shown(QWidget* form)
    {
        // The visibility is recorded with the event so that a test can tell whether the handler
        // ran before the window appeared or while it was on screen.
        Events.push_back(std::string("show ") + (form->isVisible() ? "visible" : "hidden"));
        if (OnShown) OnShown(form);
    }
    void Closed(QWidget* form) { Events.push_back(std::string("close ") + (form->isVisible() ? "visible" : "hidden")); }
    // Hears the component's show and close; with fail, the show handler throws after noting the form.
    QPointer<QWidget> Form;
    // The component keeps pointers to this log, so the log must outlive any Execute that can still
    // fire the handlers. Form is a QPointer and turns null when the widget is destroyed, which is
    // how the failure tests see that the form was freed.
    void Watch(TCustomChartEditor& component, bool fail)
    {
        component.OnShow = {this, &TEventLog::Shown};
        component.OnClose = {this, &TEventLog::Closed};
        // Clearing OnShown lets one log watch a failing run and then a normal one.
        if (!fail) {
            OnShown = nullptr;
            return;
        }
        OnShown = [this](QWidget* shown) {
            Form = shown;
            throw std::runtime_error("the handler failed");
        };
    }
    void Ordered(TObject* sender, TCustomChartSeries* a, TCustomChartSeries* b)
    {
        // The sender is part of the entry: a change reported by something other than the form's
        // list box would read "order ? " and not match.
        Events.push_back(std::string("order ") + (dynamic_cast<TChartListBox*>(sender) ? "list " : "? ") + a->Name() +
                         " " + b->Name());
    }
};

}  // namespace

TEST_F(Components, ExecuteWithoutAChartDoesNothing)
{
    TChartEditor editor;
    TEventLog log;
    editor.OnShow = {&log, &TEventLog::Shown};
    editor.Execute();
    EXPECT_TRUE(log.Events.empty());

    AddLine("One");
    editor.SetChart(chart);
    // The owner deletes the chart behind the editor's back. The fixture's pointer now dangles and
    // is nulled by hand, while the editor has to drop its own reference; Execute then behaves as
    // if no chart had been set.
    owner.DestroyComponents();  // the chart goes while the editor refers to it
    chart = nullptr;
    EXPECT_EQ(editor.Chart(), nullptr);
    editor.Execute();
    EXPECT_TRUE(log.Events.empty());
}

TEST_F(Components, ExecuteHandsItsPropertiesToTheForm)
{
    AddLine("One");
    TLineSeries* second = AddLine("Two");
    // TreeView is given the opposite of the stored mode in both passes, so neither the stored
    // value nor a fixed default could satisfy the two of them.
    for (bool storedTree : {true, false}) {
        SCOPED_TRACE(storedTree ? "stored tree mode on" : "stored tree mode off");
        WriteEditorBool("TreeMode", storedTree);
        TChartEditor editor;
        editor.SetChart(chart);
        editor.SetTitle("Heights");
        editor.Options = TChartEditorOptions{ceAdd, ceTitle};
        editor.HighLightTabs = true;
        editor.SetSeries(second);
        editor.DefaultTab = cetLegend;
        editor.HideTabs = {cetWalls};
        editor.TreeView = !storedTree;
        editor.GalleryWidth = 300;
        editor.GalleryHeight = 200;
        // The form is freed before Execute returns, so its state is copied into this struct while
        // the dialog is up and compared afterwards.
        struct Seen {
            bool tree = false;
            std::string title;
            std::uint64_t options = 0;
            bool highlight = false;
            TChartSeries* series = nullptr;
            int start = -1;
            std::uint64_t hidden = 0;
            int galleryWidth = 0, galleryHeight = 0;
            TCustomChart* chart = nullptr;
        } seen;
        LookThenClose([&](QWidget* w) {
            auto* form = dynamic_cast<TChartEditForm*>(w);
            // The list fills Seen by position, so its order must follow the order of the struct's
            // members.
            seen = {form->TreeMode(), form->windowTitle().toStdString(), form->Options.Mask(), form->HighLightTabs,
                    form->EditSeries.Get(), form->DefaultTab, form->HideTabs.Mask(), form->GalleryWidth,
                    form->GalleryHeight, form->Chart()};
        });
        editor.Execute();
        EXPECT_EQ(seen.tree, !storedTree) << "the component's TreeView wins over the stored mode";
        EXPECT_EQ(seen.title, "Heights");
        // The extra parentheses keep the preprocessor from splitting the macro argument at the
        // comma inside the braces.
        EXPECT_EQ(seen.options, (TChartEditorOptions{ceAdd, ceTitle}.Mask()));
        EXPECT_TRUE(seen.highlight);
        EXPECT_EQ(seen.series, second);
        EXPECT_EQ(seen.start, cetLegend);
        EXPECT_EQ(seen.hidden, TChartEditorHiddenTabs{cetWalls}.Mask());
        EXPECT_EQ(seen.galleryWidth, 300);
        EXPECT_EQ(seen.galleryHeight, 200);
        EXPECT_EQ(seen.chart, chart);
    }
}

TEST_F(Components, ShowAndCloseSeeTheFormAroundTheDialog)
{
    AddLine("One");
    TChartEditor editor;
    editor.SetChart(chart);
    TEventLog log;
    editor.OnShow = {&log, &TEventLog::Shown};
    editor.OnClose = {&log, &TEventLog::Closed};
    QPointer<QWidget> during;
    LookThenClose([&](QWidget* form) {
        during = form;
        log.Events.push_back("shown");
    });
    editor.Execute();
    // Show comes before the window appears and close after it has been hidden again, so both
    // handlers get a living form that is not on screen.
    EXPECT_EQ(log.Events, (std::vector<std::string>{"show hidden", "shown", "close hidden"}));
    EXPECT_TRUE(during.isNull()) << "the form is freed after closing";
    EXPECT_EQ(editor.Form(), nullptr);
}

TEST_F(Components, AFailureInsideTheDialogStillClosesAndFreesTheForm)
{
    AddLine("One");
    TChartEditor editor;
    editor.SetChart(chart);
    TEventLog log;
    log.Watch(editor, true);
    // No LookThenClose is queued here: the handler throws before the modal loop starts. If the
    // exception were swallowed, the dialog would open and wait with nothing to close it.
    EXPECT_THROW(editor.Execute(), std::runtime_error);
    // Close is still reported after the failed show, so handlers that pair the two events stay
    // balanced.
    EXPECT_EQ(log.Events, (std::vector<std::string>{"show hidden", "close hidden"}));
    EXPECT_TRUE(log.Form.isNull());
    EXPECT_EQ(editor.Form(), nullptr);
}

TEST_F(Components, WithoutAutoRepaintTheChartRepaintsOnceAfterwards)
{
    AddLine("One");
    enginetest::TCountingWindow window;
    chart->SetWindow(&window);
    for (bool autoRepaint : {false, true}) {
        SCOPED_TRACE(autoRepaint ? "repainting" : "not repainting");
        TChartEditor editor;
        editor.SetChart(chart);
        editor.AutoRepaint = autoRepaint;
        const int before = window.Repaints;
        // Starting values no look could be expected to leave: if the dialog never opened, during
        // stays -1 and both passes fail.
        int during = -1;
        bool switchDuring = true;
        LookThenClose([&](QWidget*) {
            switchDuring = chart->AutoRepaint;
            // With the switch off this invalidation is held back, so the count rises by 0 during
            // the dialog and by 1 once Execute has returned. With the switch on it repaints at
            // once and during is 1.
            chart->Invalidate();  // an edit made in the dialog
            during = window.Repaints - before;
        });
        editor.Execute();
        EXPECT_TRUE(chart->AutoRepaint) << "the chart's switch is back";
        if (!autoRepaint) {
            EXPECT_FALSE(switchDuring);
            EXPECT_EQ(during, 0);
            EXPECT_EQ(window.Repaints - before, 1);
        } else {
            EXPECT_EQ(during, 1);
        }
    }
    // Detached because the window is a local and would otherwise be destroyed while the fixture's
    // chart still points to it.
    chart->SetWindow(nullptr);
}

TEST_F(Components, TheFormIsScaledToTheGivenResolution)
{
    AddLine("One");
    TChartEditor editor;
    editor.SetChart(chart);
    // An editor form that is never shown, used to learn the design width and resolution. Doubling
    // the resolution should then double the width of the form that Execute shows.
    TChartEditForm plain;
    const int designed = plain.width();
    editor.PixelsPerInch = plain.PixelsPerInch * 2;
    int resolution = 0, width = 0;
    LookThenClose([&](QWidget* w) {
        resolution = dynamic_cast<TChartEditForm*>(w)->PixelsPerInch;
        width = w->width();
    });
    editor.Execute();
    EXPECT_EQ(resolution, plain.PixelsPerInch * 2);
    EXPECT_EQ(width, designed * 2);
}

TEST_F(Components, TheGivenSizeNeedsBothSides)
{
    AddLine("One");
    // Height comes first here as on the component, while QSize takes the width first: height 420
    // and width 520 become {520, 420}. A zero means that side was not given.
    struct Case {
        const char* name;
        int height, width;
        QSize shown;
    } cases[] = {
        {"height alone keeps the remembered size", 500, 0, {640, 480}},
        {"width alone keeps it too", 0, 500, {640, 480}},
        {"both sides are the size", 420, 520, {520, 420}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written afresh in each pass, so the outcome does not depend on what an earlier dialog
        // may have stored.
        WriteEditorInteger("Width", 640);
        WriteEditorInteger("Height", 480);
        TChartEditor editor;
        editor.SetChart(chart);
        editor.Height = c.height;
        editor.Width = c.width;
        QSize shown;
        LookThenClose([&](QWidget* w) { shown = w->size(); });
        editor.Execute();
        EXPECT_EQ(shown, c.shown);
        // In the third case the dialog stood at 520 by 420, yet the stored pair must still be 640
        // by 480.
        EXPECT_EQ(ReadEditorInteger("Width", 0), 640) << "a given size is not remembered";
        EXPECT_EQ(ReadEditorInteger("Height", 0), 480);
    }
}

TEST_F(Components, TheMouseActionThatOpenedTheEditorEndsThere)
{
    AddLine("One");
    TChartEditor editor;
    editor.SetChart(chart);
    TDuvMouseEvent event(TMouseEventKind::Down, mbLeft, {}, 10, 10);
    {
        // The scope makes this event the chart's current mouse action while the dialog runs, so
        // Execute has an action to cancel. The reply is read from the event after the scope has
        // ended.
        TPanelMouseScope scope(*chart, event);
        LookThenClose([](QWidget*) {});
        editor.Execute();
    }
    EXPECT_EQ(event.Reply, TEventReply::CancelChart);
}

TEST_F(Components, ReorderingInTheFormsListIsReported)
{
    AddLine("One");
    AddLine("Two");
    TChartEditor editor;
    editor.SetChart(chart);
    TEventLog log;
    editor.OnChangeSeriesOrder = {&log, &TEventLog::Ordered};
    LookThenClose([](QWidget* w) {
        TChartListBox* list = dynamic_cast<TChartEditForm*>(w)->LBSeries;
        // Selects "One" and moves it below "Two". The event names the pair in the order before the
        // move, while the chart afterwards has "Two" first.
        list->SetItemIndex(0);
        list->MoveDown();
    });
    editor.Execute();
    EXPECT_EQ(log.Events, std::vector<std::string>{"order list One Two"});
    EXPECT_EQ(chart->GetSeries(0)->Name(), "Two");
}

TEST_F(Components, SeriesAndChartStayConsistent)
{
    TLineSeries* mine = AddLine("Mine");
    TChart* other = new TChart(&owner);
    auto* theirs = new TLineSeries(&owner);
    // Puts this series on the other chart, which is what lets the cases tell a series' own chart
    // from the one given to the editor.
    theirs->SetParentChart(other);
    struct Case {
        const char* name;
        // Each case runs its setters on a fresh editor, since the result depends on their order:
        // setting the series last can change the chart, and setting the chart last can drop the
        // series.
        std::function<void(TChartEditor&)> act;
        TCustomChart* chart;
        TChartSeries* series;
    } cases[] = {
        {"a series of another chart moves the chart", [&](TChartEditor& e) { e.SetChart(chart); e.SetSeries(theirs); },
         other, theirs},
        {"a series without a chart set leaves it empty", [&](TChartEditor& e) { e.SetSeries(mine); }, nullptr, mine},
        {"another chart drops the series", [&](TChartEditor& e) { e.SetChart(chart); e.SetSeries(mine); e.SetChart(other); },
         other, nullptr},
        {"the series' own chart keeps it", [&](TChartEditor& e) { e.SetChart(chart); e.SetSeries(mine); e.SetChart(chart); },
         chart, mine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TChartEditor editor;
        c.act(editor);
        EXPECT_EQ(editor.Chart(), c.chart);
        EXPECT_EQ(editor.Series(), c.series);
    }
    TChartEditor editor;
    editor.SetChart(chart);
    editor.SetSeries(mine);
    // Has to follow the loop, because the cases above still use this series.
    mine->Free();
    EXPECT_EQ(editor.Series(), nullptr) << "a freed series is forgotten";
    EXPECT_EQ(editor.Chart(), chart);
}

TEST_F(Components, TheEditorsPropertiesHaveTheirStartingValues)
{
    TChartEditor editor;
    // The properties are read by name as text and turned back into a mask, so this covers their
    // published names as well as their defaults. 3967 is 4095 - 128, the twelve low bits with bit
    // 7 clear.
    EXPECT_EQ(StringToSet(EnumTypeInfo(ceAdd), GetPropValue(&editor, "Options").AsString()), 3967u);
    EXPECT_EQ(StringToSet(EnumTypeInfo(cetMain), GetPropValue(&editor, "HideTabs").AsString()), 0u);
    EXPECT_EQ(GetPropValue(&editor, "DefaultTab").AsString(), "cetMain");
    EXPECT_TRUE(GetPropValue(&editor, "AutoRepaint").AsBoolean());
    EXPECT_FALSE(GetPropValue(&editor, "TreeView").AsBoolean());
    TChartPreviewer previewer;
    EXPECT_EQ(StringToSet(EnumTypeInfo(cpoChangePrinter), GetPropValue(&previewer, "Options").AsString()), 255u);
    EXPECT_EQ(GetPropValue(&previewer, "PaperColor").AsInteger(), 0xFFFFFF);
    EXPECT_EQ(GetPropValue(&previewer, "WindowState").AsString(), "wsNormal");
}

// ---------------------------------------------------------------- previewer

TEST_F(Components, EachPreviewOptionReachesItsControl)
{
    AddLine("One");
    using Look = std::function<bool(TChartPreview&)>;
    // One row ties an option to a function that reads its effect from the open dialog, either an
    // enabled control or a property of the preview itself.
    struct Case {
        TChartPreviewOption option;
        Look shown;          // what the dialog shows for the option
        bool needsPrinter;   // the dialog keeps the control off without a printer
    } cases[] = {
        {cpoChangePrinter, [](TChartPreview& f) { return f.PrinterCombo()->isEnabled(); }, false},
        {cpoSetupPrinter, [](TChartPreview& f) { return f.SetupButton()->isEnabled(); }, true},
        {cpoResizeChart, [](TChartPreview& f) { return f.Preview().AllowResize; }, false},
        {cpoMoveChart, [](TChartPreview& f) { return f.Preview().AllowMove; }, false},
        {cpoChangeDetail, [](TChartPreview& f) { return f.DetailBar()->isEnabled(); }, false},
        {cpoChangePaperOrientation, [](TChartPreview& f) { return f.OrientationBox()->isEnabled(); }, true},
        {cpoChangeMargins, [](TChartPreview& f) { return f.MarginsBlock()->isEnabled(); }, false},
        {cpoDragChart, [](TChartPreview& f) { return f.Preview().DragImage; }, false},
        {cpoAsBitmap, [](TChartPreview& f) { return f.Preview().AsBitmap() && f.SmoothCheck()->isChecked(); }, false},
    };
    // The preview keeps the printer controls off on a machine without printers.
    bool printers = false;
    // Asking for printers may raise EPrinter; that counts as having none and leaves printers
    // false.
    try {
        printers = Printer().Installed();
    } catch (const EPrinter&) {
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(EnumTypeInfo(c.option).Name(c.option));
        for (bool present : {false, true}) {
            SCOPED_TRACE(present ? "present" : "absent");
            TChartPreviewer previewer;
            previewer.SetChart(chart);
            previewer.PaperColor = 0xC0FFC0;
            // Begins with the eleven low bits set (2048 - 1 = 2047) and then takes out the one
            // option under test, so a difference in the dialog can be put down to that option.
            previewer.Options = TChartPreviewOptions::FromMask((1u << 11) - 1);
            if (!present) previewer.Options.Exclude(c.option);
            // Starts at the opposite of the expected value, so a look that never ran fails the
            // comparison.
            bool shown = !present;
            bool reset = true;
            TColor paper = 0;
            TCustomDuvPanel* panel = nullptr;
            LookThenClose([&](QWidget* w) {
                auto* form = dynamic_cast<TChartPreview*>(w);
                shown = c.shown(*form);
                reset = form->ResetButton()->isEnabled();
                paper = form->Preview().PaperColor();
                panel = form->Preview().Panel();
            });
            previewer.Execute();
            // Skipped in one situation: the option is present, its control needs a printer and
            // there is none. An absent option is still checked then, because the control must be
            // off either way.
            if (!c.needsPrinter || printers || !present) {
                EXPECT_EQ(shown, present);
            }
            // The margins option also governs the reset button, which has no row of its own.
            if (c.option == cpoChangeMargins && !present) {
                EXPECT_FALSE(reset);
            }
            EXPECT_EQ(paper, TColor(0xC0FFC0));
            EXPECT_EQ(panel, chart);
        }
    }
}

TEST_F(Components, ThePrintPanelSwitchHoldsForTheDialogOnly)
{
    AddLine("One");
    for (bool present : {false, true}) {
        SCOPED_TRACE(present ? "with the option" : "without it");
        // The global starts at the opposite of what the option asks for, so the dialog has to
        // change it and then put it back. Without the option it goes true, false, true; with it
        // false, true, false.
        PrintPanelDecorations = !present;
        TChartPreviewer previewer;
        previewer.SetChart(chart);
        if (present)
            previewer.Options.Include(cpoPrintPanel);
        else
            previewer.Options.Exclude(cpoPrintPanel);
        bool during = !present;
        LookThenClose([&](QWidget*) { during = PrintPanelDecorations; });
        previewer.Execute();
        EXPECT_EQ(during, present);
        EXPECT_EQ(PrintPanelDecorations, !present) << "the former value is back";
    }
    // The last pass leaves the global false, so it is set to true for whatever runs next in this
    // process.
    PrintPanelDecorations = true;
}

TEST_F(Components, TheProportionalOptionCanOnlySwitchProportionalPrintingOff)
{
    AddLine("One");
    struct Case {
        const char* name;
        // The result is true just when both option and before are true: the option permits
        // proportional printing but does not turn it on.
        bool option, before, after;
    } cases[] = {
        {"absent switches it off for good", false, true, false},
        {"present leaves it on", true, true, true},
        {"present leaves a non-proportional chart so", true, false, false},
        {"absent on a non-proportional chart", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set in every pass because the chart is shared and the first case leaves it switched off;
        // unlike the print panel switch, this one is not put back after the dialog.
        chart->SetPrintProportional(c.before);
        TChartPreviewer previewer;
        previewer.SetChart(chart);
        if (!c.option) previewer.Options.Exclude(cpoProportional);
        LookThenClose([](QWidget*) {});
        previewer.Execute();
        EXPECT_EQ(chart->PrintProportional(), c.after);
    }
}

TEST_F(Components, APreviewFailureStillClosesAndFreesTheForm)
{
    AddLine("One");
    enginetest::TCountingWindow window;
    chart->SetWindow(&window);
    TChartPreviewer previewer;
    previewer.SetChart(chart);
    TEventLog log;
    log.Watch(previewer, true);
    const int before = window.Repaints;
    TDuvMouseEvent event(TMouseEventKind::Down, mbLeft, {}, 10, 10);
    {
        TPanelMouseScope scope(*chart, event);
        // Caught inside the scope, so the scope ends normally and the event's reply can be
        // examined afterwards.
        EXPECT_THROW(previewer.Execute(), std::runtime_error);
    }
    EXPECT_EQ(log.Events, (std::vector<std::string>{"show hidden", "close hidden"}));
    EXPECT_TRUE(log.Form.isNull());
    EXPECT_EQ(previewer.PreviewForm(), nullptr);
    EXPECT_GT(window.Repaints, before) << "the chart is repainted";
    EXPECT_EQ(event.Reply, TEventReply::PassOn) << "no cancel after a failure";

    // The same component and log run again without the failure, to show that the failed run left
    // nothing behind that blocks the next one.
    log.Watch(previewer, false);
    // The log still holds the two entries of the failed run, which would spoil the comparison
    // below.
    log.Events.clear();
    {
        TPanelMouseScope scope(*chart, event);
        LookThenClose([](QWidget*) {});
        previewer.Execute();
    }
    EXPECT_EQ(log.Events, (std::vector<std::string>{"show hidden", "close hidden"}));
    // The same event object was left at PassOn by the failure, so this reply comes from the
    // successful run.
    EXPECT_EQ(event.Reply, TEventReply::CancelChart);
    chart->SetWindow(nullptr);
}

// ---------------------------------------------------------------- embedded

TEST_F(Components, ThePanelCarriesTheEditorWithoutCloseButtonOrMemory)
{
    AddLine("One");
    TChartEditorPanel panel;
    EXPECT_EQ(panel.size(), QSize(409, 291));
    EXPECT_TRUE(panel.Lowered());
    TChartEditForm* form = panel.Form();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->parentWidget(), &panel);
    EXPECT_FALSE(form->isWindow());
    EXPECT_TRUE(form->PanBottom->isHidden());
    EXPECT_FALSE(form->RememberPosition);
    EXPECT_FALSE(form->RememberSize);
    // Stored before the chart is set, so a form that did restore its size on receiving the chart
    // would come out 700 wide.
    WriteEditorInteger("Width", 700);
    panel.SetChart(chart);
    EXPECT_EQ(form->Chart(), chart);
    EXPECT_EQ(panel.Chart(), chart);
    EXPECT_NE(form->width(), 700) << "no remembered size";
    panel.show();
    QApplication::processEvents();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->LBSeries->count(), 1);
    // Deleting the chart must clear the reference in the panel and in the embedded form, both of
    // which live on after it.
    owner.DestroyComponents();
    chart = nullptr;
    EXPECT_EQ(panel.Chart(), nullptr);
    EXPECT_EQ(form->Chart(), nullptr);
}

// The editor library's services: the toolbar's Edit reaches the editor, and a toolbar linked to
// an editor or previewer component runs that component.
TEST_F(Components, TheServicesOpenTheEditorAndRunLinkedComponents)
{
    AddLine("One");
    TChartEditorServices& services = ChartEditorServices();
    EXPECT_TRUE(services.CanEditChart());
    TChartEditor editor;
    editor.SetChart(chart);
    TChartPreviewer previewer;
    previewer.SetChart(chart);
    // The element type is spelled out because the two addresses have different pointer types, from
    // which a braced list could not deduce a common one.
    for (TCustomChartEditor* component : std::initializer_list<TCustomChartEditor*>{&editor, &previewer}) {
        SCOPED_TRACE(component->ClassType().Name());
        TEventLog log;
        log.Watch(*component, false);
        LookThenClose([](QWidget*) {});
        services.ExecuteChartComponent(*component);
        EXPECT_EQ(log.Events, (std::vector<std::string>{"show hidden", "close hidden"}));
    }
    // Filled in while the dialog is up, since the service returns after the form has been closed.
    TCustomChart* opened = nullptr;
    int startPage = -2;
    LookThenClose([&](QWidget* w) {
        auto* form = dynamic_cast<TChartEditForm*>(w);
        opened = form->Chart();
        startPage = form->DefaultTab;
    });
    // Opens the editor straight from a chart, with null as the first argument and no editor
    // component involved; it then starts on the main page.
    services.EditChart(nullptr, *chart);
    EXPECT_EQ(opened, chart);
    EXPECT_EQ(startPage, cetMain);
}
