// The tools gallery and the chart editor's tools page offscreen: which classes each gallery tab
// lists, the demo area, and adding, deleting, cloning, switching, ordering and editing tools.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "chart/editor/DuvEditTools.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvToolsGallery.h"
#include "chart/editor/support_ChartEditor.h"
#include "chart/editor/support_EditorDialogs.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "chart/graphics/RecordingCanvas.h"
#include "chart/output/DuvStore.h"
#include "platform/core/Streams.h"
#include "platform/ui/ScriptedUiServices.h"
#include "support/TestSupport.h"
#include "support/WindowChecks.h"

namespace {

// Overrides the summary as well as the description, so the gallery has a known text to show for
// the tool in its description memo.
class TTestSeriesTool : public TDuvCustomToolSeries {
    QB_CLASS(TTestSeriesTool, TDuvCustomToolSeries)
public:
    explicit TTestSeriesTool(TComponent* owner = nullptr) : TDuvCustomToolSeries(owner) {}
    std::string GetDescription() const override { return "Series test tool"; }
    std::string GetSummary() const override { return "Works on a series."; }
};

class TTestAxisTool : public TDuvCustomToolAxis {
    QB_CLASS(TTestAxisTool, TDuvCustomToolAxis)
public:
    explicit TTestAxisTool(TComponent* owner = nullptr) : TDuvCustomToolAxis(owner) {}
    std::string GetDescription() const override { return "Axis test tool"; }
};

// Names its editor by class name, the same string under which TScopedTestTools registers the form.
// The axis and series tools override no such name, so they serve as the tools without an editor
// here.
class TTestOtherTool : public TDuvCustomTool {
    QB_CLASS(TTestOtherTool, TDuvCustomTool)
public:
    explicit TTestOtherTool(TComponent* owner = nullptr) : TDuvCustomTool(owner) {}
    std::string GetDescription() const override { return "Other test tool"; }
    std::string GetEditorClassName() const override { return "TTestToolEditor"; }
};

// Named after a bitmap the editor ships, so its picture is found by name; its child has none
// and finds its parent's.
class DuvArrowUp : public TTestOtherTool {
    QB_CLASS(DuvArrowUp, TTestOtherTool)
public:
    using TTestOtherTool::TTestOtherTool;
};
class TArrowChildTool : public DuvArrowUp {
    QB_CLASS(TArrowChildTool, DuvArrowUp)
public:
    using DuvArrowUp::DuvArrowUp;
};

// The editor of the other tool: it may refuse to close.
class TTestToolEditor : public TDuvEditorForm {
public:
    explicit TTestToolEditor(QWidget* owner) : TDuvEditorForm(owner) { setAccessibleName("Test tool editor"); }
    // Static because the code under test creates the editor itself and a test holds no pointer to
    // it beforehand. The values outlive an editor, so TScopedTestTools resets them for each test.
    static inline bool Refuse = false;
    static inline int Shown = 0;
    static inline TPersistent* LastTag = nullptr;

protected:
    // Records the tag as it stands at show time, so LastTag holds the tool only if the tag was set
    // before the form was shown.
    void FormShow() override
    {
        ++Shown;
        LastTag = Tag();
    }
    bool FormCloseQuery() override { return !Refuse; }
    // Closing the window goes by the same flag as FormCloseQuery. The ignored event never reaches
    // the base class, so the form stays open.
    void closeEvent(QCloseEvent* event) override
    {
        if (Refuse) event->ignore();
        else TDuvEditorForm::closeEvent(event);
    }
};

// The three test classes listed alone, the test editor registered, for its life.
struct TScopedTestTools {
    // Swaps the global tool class list for the three test classes and resets the editor's static
    // counters. Whatever was listed before is kept in its order for the destructor.
    TScopedTestTools()
    {
        while (GetToolClassList().Count() > 0) {
            // The entry is saved before it is removed, and index 0 is read each time because the
            // rest move up. The loop ends only if Remove really shortens the list.
            kept.push_back(GetToolClassList().ToolClassAt(0));
            GetToolClassList().Remove(kept.back());
        }
        for (const TClassInfo* cls : {&TTestSeriesTool::StaticClass(), &TTestAxisTool::StaticClass(),
                                      &TTestOtherTool::StaticClass()})
            GetToolClassList().Add(cls);
        RegisterEditorFormClass("TTestToolEditor", &CreateEditorFormOf<TTestToolEditor>);
        TTestToolEditor::Refuse = false;
        TTestToolEditor::Shown = 0;
        TTestToolEditor::LastTag = nullptr;
    }
    // Empties the list of whatever it now holds before putting the kept classes back in their
    // first order, so that a later test finds the global list as it was.
    ~TScopedTestTools()
    {
        UnregisterEditorFormClass("TTestToolEditor");
        while (GetToolClassList().Count() > 0) GetToolClassList().Remove(GetToolClassList().ToolClassAt(0));
        for (const TClassInfo* cls : kept) GetToolClassList().Add(cls);
    }
    std::vector<const TClassInfo*> kept;
};

// Returns the row texts from top to bottom, so comparing the result checks the order as well as
// the contents.
std::vector<std::string> ListTexts(QListWidget* list)
{
    std::vector<std::string> texts;
    for (int i = 0; i < list->count(); ++i) texts.push_back(list->item(i)->text().toStdString());
    return texts;
}

// A demo of one chart holding one tool of the class.
struct TStubDemo : public TToolDemo {
    TChart chart;
    // Declared after the chart, so it is destroyed first: the host was built on a reference to
    // that chart.
    std::unique_ptr<TDuvPanelHost> host;
    // The panel must already have a layout, as it is used without a check. The host is also a Qt
    // child of the panel; deleting it through the unique_ptr first detaches it, so the demo has to
    // go before the panel does.
    TStubDemo(QWidget* panel, const TClassInfo& cls)
    {
        // Starting flat gives the gallery's 3D box a known unchecked state, which one click then
        // turns on.
        chart.SetView3D(false);
        chart.Tools()->CreateTool(cls);
        host = std::make_unique<TDuvPanelHost>(chart, panel);
        panel->layout()->addWidget(host.get());
    }
};

class ToolsGalleryTest : public editortest::ChartEditorFixture {
protected:
    // A fixture is built anew for each test, so each one starts with exactly the three test
    // classes and an editor that agrees to close.
    TScopedTestTools tools;
    // The gallery has no parent and belongs to the caller. Events are processed after show() so
    // that pending layout work is done before a test reads sizes or visibility.
    std::unique_ptr<TDuvToolsGallery> Shown()
    {
        auto gallery = std::make_unique<TDuvToolsGallery>();
        gallery->show();
        QApplication::processEvents();
        return gallery;
    }
};

using ToolsPage = ToolsGalleryTest;

}  // namespace

TEST_F(ToolsGalleryTest, EachTabListsItsKindAndTheLastAll)
{
    // One row per tab. The classes are registered as series, axis, other, while the last tab is
    // expected in alphabetical order of the descriptions: axis, other, series.
    const std::vector<std::vector<std::string>> expected = {
        {"Series test tool"}, {"Axis test tool"}, {"Other test tool"},
        {"Axis test tool", "Other test tool", "Series test tool"}};
    auto gallery = Shown();
    ASSERT_EQ(gallery->TabControl1->count(), 4);
    for (int tab = 0; tab < 4; ++tab) {
        SCOPED_TRACE(tab);
        gallery->TabControl1->setCurrentIndex(tab);
        EXPECT_EQ(ListTexts(gallery->LBTool), expected[static_cast<std::size_t>(tab)]);
        // Switching tabs must leave the first row selected, since other tests press OK straight
        // after a switch and rely on that choice.
        EXPECT_EQ(gallery->LBTool->currentRow(), 0);
        EXPECT_TRUE(gallery->BOk->isEnabled());
    }
}

TEST_F(ToolsGalleryTest, WithoutDemosTheGalleryIsNarrowAndShowsNoDemo)
{
    auto gallery = Shown();
    EXPECT_EQ(gallery->width(), 300);
    // The tabs stand above the list, not over it.
    const QRect tabs(gallery->TabControl1->mapTo(gallery.get(), QPoint(0, 0)), gallery->TabControl1->size());
    // Both rectangles are mapped to the gallery's coordinates, because positions relative to
    // different parents could not be compared.
    const QRect list(gallery->LBTool->mapTo(gallery.get(), QPoint(0, 0)), gallery->LBTool->size());
    // QRect::bottom() is the last row inside the rectangle: tabs at y 0 that are 24 high give 23,
    // and a list starting at 24 passes.
    EXPECT_LE(tabs.bottom(), list.top());
    EXPECT_EQ(tabs.left(), list.left());
    EXPECT_EQ(tabs.width(), list.width());
    EXPECT_FALSE(gallery->PanelDemos->isVisible());
    EXPECT_FALSE(gallery->CBView3D->isVisible());
    // The first tab opens with its first row selected, so the text is what
    // TTestSeriesTool::GetSummary returns.
    EXPECT_EQ(gallery->MemoDesc->toPlainText().toStdString(), "Works on a series.");
}

// Runs once with the edit button wanted and once without. The demo comes from a scripted factory,
// and the scripted tool editor notes which tool it was given.
TEST_F(ToolsGalleryTest, ADemoChartShowsAndItsToolGoesToTheEditor)
{
    struct Case {
        bool showEdit;
    } cases[] = {{true}, {false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.showEdit);
        TScriptedEditorDialogs dialogs;
        dialogs.Demos = [](TDuvToolsGallery&, QWidget* panel, const TClassInfo& cls) {
            return std::unique_ptr<TToolDemo>(new TStubDemo(panel, cls));
        };
        TDuvCustomTool* edited = nullptr;
        dialogs.ToolEditor = [&](QWidget*, TDuvCustomTool& tool) { edited = &tool; };
        // Declared after the dialogs and before the gallery, so at the end of a case the gallery
        // goes first, then the installation, and the dialogs it refers to go last.
        TScopedChartEditorServices installed(dialogs);
        auto gallery = std::make_unique<TDuvToolsGallery>();
        // Set before show(), so the button's visibility is already decided when the window
        // appears.
        gallery->ShowEditButton = c.showEdit;
        gallery->show();
        QApplication::processEvents();
        ASSERT_NE(gallery->DemoChart(), nullptr);
        EXPECT_TRUE(gallery->CBView3D->isVisible());
        EXPECT_FALSE(gallery->CBView3D->isChecked());
        gallery->CBView3D->click();
        EXPECT_TRUE(gallery->DemoChart()->View3D());
        EXPECT_EQ(gallery->BEditTool->isVisible(), c.showEdit);
        // The handler is called directly, so passing on the demo's tool is checked in both cases,
        // also when the button is hidden.
        gallery->BEditToolClick();
        // TStubDemo creates one tool in its chart, so index 0 is the tool on show.
        EXPECT_EQ(edited, gallery->DemoChart()->Tools()->GetTool(0));
    }
}

TEST_F(ToolsPage, OnlyToolsShownInTheEditorAreListed)
{
    auto* shown = new TTestOtherTool(&owner);
    shown->SetParentChart(chart);
    auto* hidden = new TTestAxisTool(&owner);
    // Cleared before the tool joins the chart and before the page reads it, so the page never sees
    // this tool as listable.
    hidden->ShowInEditor = false;
    hidden->SetParentChart(chart);
    // Created by name through the form registry, which also proves that the page is registered.
    // The cast relies on that name yielding a TFormDuvTools.
    std::unique_ptr<TFormDuvTools> page(static_cast<TFormDuvTools*>(CreateEditorFormByName("TFormDuvTools", nullptr)));
    page->SetTag(chart);
    page->show();
    QApplication::processEvents();
    EXPECT_EQ(ListTexts(page->LBTools), std::vector<std::string>{"Other test tool"});
    // Showing the page selects the one listed tool and shows its editor with that tool as the tag.
    EXPECT_EQ(TTestToolEditor::LastTag, shown);
    // The editor sits in the scrolled host of the panel, not directly in the panel.
    EXPECT_EQ(page->ToolEditor()->parentWidget(), ScrolledHost(page->PanelToolEditor));
}

// Each added tool gets the next free name of its owner, also on a chart made without an owner
// (as the program's windows make theirs), which then owns its tools itself.
TEST_F(ToolsPage, AddCreatesANamedToolForTheRightOwner)
{
    struct Case {
        const char* name;
        bool chartHasOwner;
        bool chartOwnsATool;
    } cases[] = {{"first tool: the chart's owner", true, false},
                 {"the chart owns one: the chart", true, true},
                 {"a chart without owner: the chart", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Frees the chart and tools of the round before. The fixture's chart pointer is stale from
        // here until it is set again just below.
        owner.DestroyComponents();
        // Keeps a chart without an owner alive for the round, as no component would free it.
        TComponentPtr<TChart> ownerless;
        if (c.chartHasOwner) {
            chart = new TChart(&owner);
        } else {
            ownerless = MakeComponent<TChart>(nullptr);
            chart = ownerless.get();
        }
        chart->SetName("Chart1");
        // This tool is left without a name, so the added tools still count from ChartTool1 in this
        // case too.
        if (c.chartOwnsATool) (new TTestAxisTool(chart))->SetParentChart(chart);
        std::unique_ptr<TFormDuvTools> page(new TFormDuvTools);
        std::vector<TDuvCustomTool*> added;
        struct TAddedLog : TObject {
            std::vector<TDuvCustomTool*>* log;
            void Added(TObject*, TDuvCustomTool* tool) { log->push_back(tool); }
        } logger;
        logger.log = &added;
        page->OnToolAdded = TToolEvent(&logger, &TAddedLog::Added);
        page->SetTag(chart);
        page->show();
        for (int i = 0; i < 3; ++i) {
            // Set up before the click, because adding opens the gallery modally and the click does
            // not return until it is closed.
            qbtest::WhenModal([](QWidget* window) {
                auto* gallery = dynamic_cast<TDuvToolsGallery*>(window);
                ASSERT_NE(gallery, nullptr);
                // Tab 2 lists just TTestOtherTool and selects its first row, so pressing OK picks
                // that class.
                gallery->TabControl1->setCurrentIndex(2);
                gallery->BOk->click();
            });
            page->BAdd->click();
        }
        ASSERT_EQ(added.size(), 3u);
        // The chart is expected when it already owns a tool or has no owner itself. Of the three
        // cases, the first therefore gives the fixture's owner, and the second and third give the
        // chart.
        const TComponent* expectedOwner = c.chartOwnsATool || !c.chartHasOwner ? static_cast<TComponent*>(chart) : &owner;
        for (std::size_t i = 0; i < added.size(); ++i) {
            TDuvCustomTool* tool = added[i];
            EXPECT_EQ(&tool->ClassType(), &TTestOtherTool::StaticClass());
            EXPECT_EQ(tool->Name(), "ChartTool" + std::to_string(i + 1));
            EXPECT_EQ(tool->Owner(), expectedOwner);
            EXPECT_EQ(tool->ParentChart(), chart);
        }
        // Adding moves the selection to the new tool, so after three rounds it is the third.
        EXPECT_EQ(page->SelectedTool(), added.back());
        // Destroyed here while the logger and the chart still exist. Left to the end of the scope,
        // the page would outlive the logger that its event points to.
        page.reset();
        // The chart without an owner dies with this round, so the fixture must not keep a pointer
        // to it.
        if (!c.chartHasOwner) chart = nullptr;
    }
}

TEST_F(ToolsPage, DeleteAsksAndSelectsAsTheListSays)
{
    struct Case {
        int deleted;   // row of four tools
        // Counted in the shortened list of rows 0 to 2. Deleting row 1 selects row 2, which was
        // row 3 before; deleting row 2 selects row 1, the tool just above it.
        int selected;  // row afterwards
    } cases[] = {{0, 2}, {1, 2}, {2, 1}, {3, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deleted);
        owner.DestroyComponents();
        chart = new TChart(&owner);
        std::vector<TDuvCustomTool*> made;
        for (int i = 0; i < 4; ++i) {
            made.push_back(new TTestSeriesTool(&owner));
            made.back()->SetParentChart(chart);
        }
        std::unique_ptr<TFormDuvTools> page(new TFormDuvTools);
        TDuvCustomTool* deleting = nullptr;
        struct TLog : TObject {
            TDuvCustomTool** seen;
            void Deleting(TObject*, TDuvCustomTool* tool) { *seen = tool; }
        } logger;
        logger.seen = &deleting;
        page->OnToolDeleting = TToolEvent(&logger, &TLog::Deleting);
        page->SetTag(chart);
        page->show();
        page->LBTools->setCurrentRow(c.deleted);
        // The answer is queued before the click, since the question is asked while the click is
        // being handled.
        ui.Push(TUiAnswer::Press(mrYes));
        page->BDelete->click();
        // Stops the test if nothing was asked, because back() on an empty log is undefined.
        ASSERT_FALSE(ui.Log().empty());
        EXPECT_NE(ui.Log().back().Text.find("Series test tool"), std::string::npos);
        // The pointers are only compared, never followed, as the tool may be gone by now. The
        // event must have named the tool of the chosen row.
        EXPECT_EQ(deleting, made[static_cast<std::size_t>(c.deleted)]);
        EXPECT_EQ(chart->Tools()->Count(), 3);
        EXPECT_EQ(page->LBTools->currentRow(), c.selected);
    }
}

TEST_F(ToolsPage, CloneActiveAndRefresh)
{
    auto* tool = new TTestOtherTool(&owner);
    tool->SetName("ChartTool1");
    tool->SetParentChart(chart);
    std::unique_ptr<TFormDuvTools> page(new TFormDuvTools);
    page->SetTag(chart);
    page->show();
    // The tool starts active, so one click on the box switches it off.
    page->CBActive->click();
    EXPECT_FALSE(tool->Active());
    page->BClone->click();
    ASSERT_EQ(chart->Tools()->Count(), 2);
    // The clone goes to the end of the chart's tools, here index 1 of two.
    TDuvCustomTool* copy = chart->Tools()->GetTool(1);
    EXPECT_EQ(page->SelectedTool(), copy);
    EXPECT_EQ(copy->Owner(), &owner);
    // Original and copy share an owner, so the copy needs a name of its own.
    EXPECT_NE(copy->Name(), tool->Name());
    // A tool added elsewhere shows after a refresh.
    (new TTestAxisTool(&owner))->SetParentChart(chart);
    page->RefreshTools();
    EXPECT_EQ(page->LBTools->count(), 3);
    // The refresh rebuilds the list to three rows but stays on the tool that was selected.
    EXPECT_EQ(page->SelectedTool(), copy);
}

TEST_F(ToolsPage, MovingChangesTheDrawingAndTheStoredOrder)
{
    auto* first = new TTestSeriesTool(&owner);
    first->SetName("ToolFirst");
    first->SetParentChart(chart);
    auto* second = new TTestOtherTool(&owner);
    second->SetName("ToolSecond");
    second->SetParentChart(chart);
    std::unique_ptr<TFormDuvTools> page(new TFormDuvTools);
    page->SetTag(chart);
    page->show();
    // The page opens on row 0, which has nothing above it.
    EXPECT_FALSE(page->BMoveUp->isEnabled());
    page->BMoveDown->click();
    EXPECT_EQ(chart->Tools()->GetTool(0), second);
    // The selection follows the moved tool to row 1. With two tools that is the last row, so
    // moving down must then be disabled.
    EXPECT_EQ(page->LBTools->currentRow(), 1);
    EXPECT_FALSE(page->BMoveDown->isEnabled());
    TMemoryStream stream;
    SaveChartToStream(*chart, stream, true, true);
    const std::string text = stream.Bytes();
    // Without this check a missing ToolFirst would give npos, the largest value, and the
    // comparison after it would pass for the wrong reason. A missing ToolSecond makes that
    // comparison fail by itself.
    ASSERT_NE(text.find("ToolFirst"), std::string::npos);
    EXPECT_LT(text.find("ToolSecond"), text.find("ToolFirst"));
}

TEST_F(ToolsPage, AnEditorThatRefusesToCloseKeepsItsTool)
{
    auto* a = new TTestOtherTool(&owner);
    a->SetParentChart(chart);
    auto* b = new TTestOtherTool(&owner);
    b->SetParentChart(chart);
    std::unique_ptr<TFormDuvTools> page(new TFormDuvTools);
    page->SetTag(chart);
    page->show();
    ASSERT_EQ(page->ToolEditor()->Tag(), a);
    // Set only once the page is open on the first tool, so the refusal meets the attempt to leave
    // it.
    TTestToolEditor::Refuse = true;
    page->LBTools->setCurrentRow(1);
    // The refused switch must leave the selection and the editor on the same tool; otherwise the
    // list would point at one tool while the editor changes another.
    EXPECT_EQ(page->SelectedTool(), a);
    EXPECT_EQ(page->ToolEditor()->Tag(), a);
    TTestToolEditor::Refuse = false;
    // Qt reports no change when the row is already current, so this switch works only because the
    // refusal put the list back on the first row.
    page->LBTools->setCurrentRow(1);
    EXPECT_EQ(page->ToolEditor()->Tag(), b);
}

TEST_F(ToolsPage, ShowToolEditorOpensOnlyARegisteredEditor)
{
    // Both tools live on the stack without an owner, so nothing else tries to free them.
    TTestOtherTool other(nullptr);
    TTestAxisTool axis(nullptr);
    struct Case {
        TDuvCustomTool* tool;
        int shown;
    } cases[] = {{&other, 1}, {&axis, 0}};
    for (const Case& c : cases) {
        TTestToolEditor::Shown = 0;
        // Rejecting the form ends the modal call below. A handler is set up only where a window is
        // expected, since the axis tool opens none that would use it up.
        if (c.shown) qbtest::WhenModal([](QWidget* window) { static_cast<TDuvEditorForm*>(window)->reject(); });
        ChartEditorServices().EditTool(nullptr, *c.tool);
        EXPECT_EQ(TTestToolEditor::Shown, c.shown);
    }
}

TEST_F(ToolsPage, EveryControlHasAName)
{
    std::unique_ptr<TFormDuvTools> page(new TFormDuvTools);
    page->SetTag(chart);
    page->show();
    auto gallery = std::make_unique<TDuvToolsGallery>();
    gallery->show();
    for (QWidget* window : {static_cast<QWidget*>(page.get()), static_cast<QWidget*>(gallery.get())}) {
        std::vector<std::string> faults;
        int controls = 0;
        qbtest::AppendAccessibilityFaults(window, faults, controls);
        // The streamed part is evaluated only when the check fails, so front() is never called on
        // an empty vector.
        EXPECT_TRUE(faults.empty()) << faults.front();
    }
}

TEST_F(ToolsGalleryTest, EachKindOfToolHasItsOwnPicture)
{
    // None of the test classes has a bitmap: each shows the glyph of its kind.
    const QImage series = ToolClassPicture(TTestSeriesTool::StaticClass());
    const QImage axis = ToolClassPicture(TTestAxisTool::StaticClass());
    const QImage other = ToolClassPicture(TTestOtherTool::StaticClass());
    for (const QImage* picture : {&series, &axis, &other}) EXPECT_FALSE(picture->isNull());
    EXPECT_NE(series, axis);
    EXPECT_NE(series, other);
    EXPECT_NE(axis, other);
    // The base class gives the same picture as its test subclass, so the glyph depends on the kind
    // of tool and not on the single class.
    EXPECT_EQ(ToolClassPicture(TDuvCustomToolSeries::StaticClass()), series);
    const QImage bitmap(":/bitmaps/DuvArrowUp");
    // Makes sure the resource really loaded, so the two comparisons below are against an actual
    // picture.
    ASSERT_FALSE(bitmap.isNull());
    EXPECT_EQ(ToolClassPicture(DuvArrowUp::StaticClass()), bitmap);
    // No bitmap bears the child's name, so the search goes on to its parent class.
    EXPECT_EQ(ToolClassPicture(TArrowChildTool::StaticClass()), bitmap);
    auto gallery = Shown();
    ASSERT_GT(gallery->LBTool->count(), 0);
    EXPECT_FALSE(gallery->LBTool->item(0)->icon().isNull());
}

TEST_F(ToolsGalleryTest, ADoubleClickAddsAndTheSizeIsRemembered)
{
    {
        // The inner block destroys this gallery before the next one is made, so the size can only
        // come from what was remembered between them.
        auto gallery = Shown();
        gallery->SetFrameBounds(0, 0, 640, 430);
    }
    auto gallery = std::make_unique<TDuvToolsGallery>();
    // Set up before ShowModal, which blocks until the handler has closed the window.
    qbtest::WhenModal([](QWidget* window) {
        auto* shown = static_cast<TDuvToolsGallery*>(window);
        EXPECT_EQ(shown->FrameSize(), QSize(640, 430));
        emit shown->LBTool->itemDoubleClicked(shown->LBTool->item(0));
        // If the double click fails to close the gallery, this ends the modal loop, and the test
        // fails on the result instead of hanging.
        if (shown->isVisible()) shown->reject();
    });
    EXPECT_EQ(gallery->ShowModal(), mrOk);
    // The gallery opens on the series tab, whose row 0 is this class.
    EXPECT_EQ(gallery->SelectedTool(), &TTestSeriesTool::StaticClass());
}

TEST_F(ToolsGalleryTest, AToolRowDrawsItsPictureAndText)
{
    TRecordingCanvas canvas;
    DrawToolItem(canvas, TRect{10, 20, 200, 44}, TTestAxisTool::StaticClass(), "Axis test tool");
    const std::vector<std::string> graphics = canvas.Texts("DrawGraphic");
    ASSERT_EQ(graphics.size(), 1u);
    // A search limited to position 0 is a prefix test, so the rest of the record is left open. The
    // row starts at 10,20 and the picture at 12,21: two to the right and one down.
    EXPECT_EQ(graphics[0].rfind("DrawGraphic(12,21", 0), 0u) << graphics[0];
    const std::vector<std::string> texts = canvas.Texts("TextOut");
    ASSERT_EQ(texts.size(), 1u);
    // The text starts 22 to the right of the row's left edge and 2 below its top, which leaves
    // room for the picture.
    EXPECT_EQ(texts[0], "TextOut(32,22,\"Axis test tool\")");
    // A clear brush keeps the text from painting a background over the row.
    EXPECT_EQ(canvas.Calls.back().BrushStyle, bsClear);
    // The lists paint their rows that way without failing offscreen.
    auto gallery = Shown();
    // Grabbing the list makes it paint its rows now, without waiting for a paint event.
    EXPECT_FALSE(gallery->LBTool->grab().isNull());
}

// With the focus in the list, Ctrl+Tab and Ctrl+PageDown turn to the next kind of tool (with
// Shift, Ctrl+PageUp, back), and the list keeps the focus.
TEST_F(ToolsGalleryTest, TheKeysTurnTheKindsFromTheList)
{
    auto gallery = Shown();
    gallery->activateWindow();
    // Qt reports a focus widget only while one of its windows is active, so the focus checks below
    // would mean nothing before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(gallery.get()));
    gallery->LBTool->setFocus();
    // The steps build on each other from tab 0: forward to 1 and 2, then back to 1 and 0.
    // Reordering them changes the expected tabs. Qt delivers Shift+Tab as Key_Backtab, hence that
    // key in the last step.
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        int tab;
    } cases[] = {
        {Qt::Key_Tab, Qt::ControlModifier, 1},
        {Qt::Key_PageDown, Qt::ControlModifier, 2},
        {Qt::Key_PageUp, Qt::ControlModifier, 1},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        QTest::keyClick(gallery->LBTool, Qt::Key(c.key), c.modifiers);
        EXPECT_EQ(gallery->TabControl1->currentIndex(), c.tab);
        // Checked after each key, because Tab would normally move the focus on and the next key is
        // meant to work from the list again.
        EXPECT_EQ(QApplication::focusWidget(), gallery->LBTool);
    }
}
