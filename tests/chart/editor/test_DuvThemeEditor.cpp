/*
 * Drives the theme selector window and checks what reaches its preview chart and what reaches the
 * chart it was opened for. A typical test opens the window with Shown(), picks a tree node with
 * Choose() and compares the two charts by property or by their saved text. A theme passes to the
 * target chart when OK is pressed, while the fonts and colours pages write to it at once. Dialogs
 * are answered from a queue in ui that must be filled before the action that asks, and an emptied
 * queue shows that the question came. Tree nodes, gallery charts and images share one numbering: 0
 * to 12 for the standard themes, 13 onwards for theme files.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QVBoxLayout>
#include <QColor>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QSlider>
#include <QTest>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "chart/editor/DuvEdiSeri.h"
#include "chart/editor/DuvEditCha.h"
#include "chart/editor/DuvGDIPlusEditor.h"
#include "chart/editor/DuvGalleryPanel.h"
#include "chart/editor/DuvLisB.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvThemeEditor.h"
#include "chart/editor/DuvThemes.h"
#include "chart/editor/support_ChartEditor.h"
#include "chart/editor/support_EditorTest.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartPalettes.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/graphics/DuvBlend.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "chart/output/widgets/ChartGrid.h"
#include "chart/output/ChartGridModel.h"
#include "chart/output/DuvGDIPlus.h"
#include "chart/output/DuvStore.h"
#include "chart/series/ChartSeriesCopy.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesBar.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Streams.h"
#include "platform/ui/ScriptedUiServices.h"
#include "platform/ui/Application.h"
#include "support/TestSupport.h"
#include "support/WindowChecks.h"

namespace {

// A 600 x 400 chart of a bar and a line series of five points, with a title; a fresh settings
// store (so no themes folder unless a test sets one) and scripted dialogs.
class ThemeSelectorTest : public testing::Test {
protected:
    ThemeSelectorTest()
    {
        editortest::StartEditorModules();
        chart->SetName("Chart1");
        chart->SetBounds(0, 0, 600, 400);
        chart->Title()->AssignText("Sales");
        auto* bar = new TBarSeries(&owner);
        auto* line = new TLineSeries(&owner);
        bar->SetName("Series1");
        line->SetName("Series2");
        // The order of these two calls gives the series their index: the bar is series 0 and the
        // line series 1, which later tests rely on when they call GetSeries(1).
        bar->SetParentChart(chart);
        line->SetParentChart(chart);
        const double ys[] = {3, 5, 2, 6, 4};
        for (int i = 0; i < 5; ++i) {
            bar->AddPointXY(i, ys[i]);
            line->AddPointXY(i, 7 - ys[i]);
        }
    }
    // Saves the chart to memory and returns the bytes, so that two calls can be compared to prove
    // that nothing saved about the chart changed in between. A test takes one snapshot before the
    // action and compares it with a second one after it.
    static std::string Text(TCustomChart* c)
    {
        TMemoryStream stream;
        SaveChartToStream(*c, stream, true, true);
        return stream.Bytes();
    }
    // Opens a selector on the given chart, or on the fixture's chart when none is given. The
    // pending events are run before it returns, so the work done on showing is finished when the
    // test looks. The caller owns the window, and the target chart has to outlive it, so tests
    // declare their own target first.
    std::unique_ptr<TChartThemeSelector> Shown(TCustomChart* target = nullptr)
    {
        auto selector = std::make_unique<TChartThemeSelector>();
        selector->SetTargetChart(target ? target : chart);
        selector->show();
        QApplication::processEvents();
        return selector;
    }
    // Goes through the tree's current item, as a click or an arrow key would, so the window's own
    // handler does the work. Qt reports a change only when the node differs from the current one,
    // so choosing the same node twice in a row does not trigger it again.
    static void Choose(TChartThemeSelector& selector, QTreeWidgetItem* node)
    {
        selector.LBThemes->setCurrentItem(node);
        QApplication::processEvents();
    }

    // The order of these members matters. They are destroyed from the last to the first, so owner
    // deletes the chart and its series while the scripted dialogs and the settings store are still
    // in place. The chart's initialiser uses owner, which must therefore stand above it.
    qbtest::ScopedConfigDir config;
    TScriptedUiServices ui;
    TScopedUiServices scope{ui};
    TComponent owner{nullptr};
    TChart* chart = new TChart(&owner);
};

// Texts of the direct children only, in tree order, so a comparison checks the sorting as well as
// the names.
std::vector<std::string> ChildTexts(const QTreeWidgetItem* root)
{
    std::vector<std::string> texts;
    for (int i = 0; i < root->childCount(); ++i) texts.push_back(root->child(i)->text(0).toStdString());
    return texts;
}

// Creates a throwaway theme without a chart just to ask for its name, which Description writes
// into its argument. The cast is to a reference, so a registered class that is no chart theme
// throws std::bad_cast instead of giving an empty name.
std::string DescriptionOf(const TClassInfo* themeClass)
{
    std::unique_ptr<TPersistent> created(themeClass->Create(nullptr));
    std::string text;
    dynamic_cast<TChartTheme&>(*created).Description(text);
    return text;
}

TEST_F(ThemeSelectorTest, TreeListsTheStandardThemesThenTheFilesOfTheThemesFolder)
{
    qbtest::TempDir folder;
    // Ocean is saved before Autumn, yet the last case expects Autumn first: the list goes by name,
    // not by the order of writing. The third file has another extension and must not be listed.
    SaveChartToFile(*chart, folder.file("Ocean.duv"), false, false);
    SaveChartToFile(*chart, folder.file("Autumn.duv"), false, false);
    SaveChartToFile(*chart, folder.file("notes.txt"), false, false);
    struct Case {
        const char* Name;
        std::string Option;
        std::vector<std::string> Custom;
    };
    const Case cases[] = {
        {"no option", "", {}},
        {"missing folder", folder.file("gone"), {}},
        {"folder with two theme files", folder.path().string(), {"Autumn", "Ocean"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The option is set before the window opens, because each case expects the tree of a newly
        // opened selector to reflect it.
        WriteEditorString("VCLThemesPath", c.Option);
        auto selector = Shown();
        QTreeWidget* tree = selector->LBThemes;
        // The three roots are "Current", the standard themes and the custom themes. They are there
        // even when no folder is set or the folder does not exist; the custom root is then just
        // empty.
        ASSERT_EQ(tree->topLevelItemCount(), 3);
        EXPECT_EQ(tree->currentItem(), selector->CurrentNode());
        EXPECT_EQ(TChartThemeSelector::ImageOf(selector->CurrentNode()), CurrentThemeImage);
        QTreeWidgetItem* standard = selector->StandardNode();
        ASSERT_EQ(standard->childCount(), 13);
        EXPECT_TRUE(standard->isExpanded());
        for (int i = 0; i < 13; ++i) {
            // Ties the tree to ThemesList by position: child i must be theme i. Other tests, and
            // the gallery, pick themes by this index.
            EXPECT_EQ(standard->child(i)->text(0).toStdString(), DescriptionOf(ThemesList->ThemeAt(i)));
            EXPECT_EQ(TChartThemeSelector::ImageOf(standard->child(i)), i);
        }
        EXPECT_EQ(ChildTexts(selector->CustomNode()), c.Custom);
        for (int i = 0; i < selector->CustomNode()->childCount(); ++i)
            EXPECT_EQ(TChartThemeSelector::ImageOf(selector->CustomNode()->child(i)), 13 + i);
        // At opening "Current" is selected, so there is nothing to apply, but the chart as it
        // stands can be saved as a theme.
        EXPECT_FALSE(selector->BOK->isEnabled());
        EXPECT_TRUE(selector->BSaveAs->isEnabled());
    }
}

// A property each theme sets to a value the fixture chart does not have.
struct TThemeMark {
    // Position of the theme among the children of the standard node, which is also its position in
    // ThemesList.
    int Index;
    const char* Path;
    TVariant Value;
};
const TThemeMark kMarks[] = {
    {2, "Title.Font.Name", "Times New Roman"},  // classic
    {3, "Border.Width", 6},                      // business
    {4, "Color", 0xC4C4C4},                      // web
};

TEST_F(ThemeSelectorTest, ChoosingAThemeChangesThePreviewAndOnlyOKChangesTheChart)
{
    for (const TThemeMark& mark : kMarks) {
        SCOPED_TRACE(mark.Path);
        // Each case themes a copy of the fixture chart.
        TChart target;
        target.SetBounds(0, 0, 600, 400);
        CloneChartContents(&target, chart, &target, true);
        const std::string before = Text(&target);
        // Without this check a mark that the chart already had would let the later comparisons
        // succeed even if the theme did nothing.
        ASSERT_NE(GetPropValue(&target, mark.Path), mark.Value);
        auto selector = Shown(&target);
        Choose(*selector, selector->StandardNode()->child(mark.Index));
        EXPECT_EQ(GetPropValue(selector->PreviewChart(), mark.Path), mark.Value);
        EXPECT_EQ(selector->PreviewChart()->CountSeries(), 2);
        // The whole saved text is compared, not just the marked property, so any other saved
        // change that leaks from the preview into the target is caught too.
        EXPECT_EQ(Text(&target), before);
        EXPECT_TRUE(selector->BOK->isEnabled());
        // Save As is for the chart's own look, so it goes off while another theme is selected and
        // comes back with "Current".
        EXPECT_FALSE(selector->BSaveAs->isEnabled());

        // Calls the handler directly. The window object stays usable afterwards, which lets the
        // test go on to look at the buttons and at "Current".
        selector->BOKClick();
        EXPECT_EQ(GetPropValue(&target, mark.Path), mark.Value);
        // Once applied, nothing is pending, so OK goes off again until another choice is made.
        EXPECT_FALSE(selector->BOK->isEnabled());
        EXPECT_EQ(target.CountSeries(), 2);

        // "Current" shows the chart as it now is.
        Choose(*selector, selector->CurrentNode());
        EXPECT_EQ(GetPropValue(selector->PreviewChart(), mark.Path), mark.Value);
        EXPECT_FALSE(selector->BOK->isEnabled());
        EXPECT_TRUE(selector->BSaveAs->isEnabled());
    }
}

TEST_F(ThemeSelectorTest, RootsAndNothingSelectedShowNothing)
{
    auto selector = Shown();
    Choose(*selector, selector->StandardNode()->child(4));
    // Snapshot of the preview with a theme on it. The two roots stand for no theme, so selecting
    // them has to leave this picture and the pending theme as they are.
    const std::string shown = Text(selector->PreviewChart());
    for (QTreeWidgetItem* node : {selector->StandardNode(), selector->CustomNode()}) {
        Choose(*selector, node);
        EXPECT_EQ(Text(selector->PreviewChart()), shown);
        // The theme chosen before the root is still waiting to be applied, so OK stays enabled.
        EXPECT_TRUE(selector->BOK->isEnabled());
    }
}

TEST_F(ThemeSelectorTest, ClosingWithAThemeNotAppliedAsks)
{
    // Pressed is the answer given to the question; Closed and Themed are what must follow from it.
    // Cancel is the one answer that leaves the window open.
    struct Case {
        const char* Name;
        int Pressed;
        bool Closed;
        bool Themed;
    };
    const Case cases[] = {
        {"yes applies and closes", mrYes, true, true},
        {"no closes without applying", mrNo, true, false},
        {"cancel stays open", mrCancel, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The colour before the theme, needed both to prove that "no" and "cancel" changed nothing
        // and to reset the chart at the end of the turn.
        const TVariant colour = GetPropValue(chart, "Color");
        auto selector = Shown();
        Choose(*selector, selector->StandardNode()->child(4));
        // The answer has to be queued before reject(), because the question is asked and answered
        // inside that call. Pending() being 0 afterwards proves that it was asked.
        ui.Push(TUiAnswer::Press(c.Pressed));
        selector->reject();
        EXPECT_EQ(ui.Pending(), 0);
        EXPECT_EQ(selector->isVisible(), !c.Closed);
        EXPECT_EQ(GetPropValue(chart, "Color") == TVariant(0xC4C4C4), c.Themed);
        if (!c.Themed) {
            EXPECT_EQ(GetPropValue(chart, "Color"), colour);
        }
        // Nothing pending: no question.
        if (!c.Closed) {
            // After "cancel" the theme is still pending. Applying it clears that, so the second
            // reject() has to close with no answer queued.
            selector->BOKClick();
            selector->reject();
            EXPECT_FALSE(selector->isVisible());
        }
        // The chart is shared by all cases. Without putting the colour back, the one after "yes"
        // would start with 0xC4C4C4 and look themed although its answer was "no".
        SetPropValue(chart, "Color", colour);
    }
}

TEST_F(ThemeSelectorTest, GalleryShowsEveryThemeOnCopiesAndPicksTheTreeNode)
{
    qbtest::TempDir folder;
    SaveChartToFile(*chart, folder.file("Mine.duv"), false, false);
    // One theme file in the folder makes the gallery 13 standard charts plus 1, so 14, with the
    // file's chart at index 13.
    WriteEditorString("VCLThemesPath", folder.path().string());
    const std::string before = Text(chart);
    auto selector = Shown();
    selector->PageControl1->setCurrentWidget(selector->TabGallery);
    QApplication::processEvents();
    TChartGalleryPanel* gallery = selector->ChartGalleryPanel1;
    ASSERT_EQ(gallery->Charts().Count(), 14);
    for (int i = 0; i < 14; ++i) {
        TGalleryChart* mini = gallery->GetChart(i);
        // The tag carries the theme's index, the link from a mini chart back to its tree node.
        EXPECT_EQ(mini->Tag(), i);
        EXPECT_TRUE(mini->GetBackImage()->HasGraphic()) << i;
    }
    EXPECT_EQ(gallery->GetChart(13)->Caption(), "Mine");
    // Filling the gallery applies each theme to a copy. The chart being edited must come out of it
    // byte for byte the same.
    EXPECT_EQ(Text(chart), before);
    // "Current" selected: the first chart is, and "Current" can still be saved.
    EXPECT_EQ(gallery->SelectedChart, gallery->GetChart(0));
    EXPECT_TRUE(selector->BSaveAs->isEnabled());

    // The handler is passed the gallery and not the mini chart, so the selection has to be made
    // before the handler is called.
    gallery->SelectChart(gallery->GetChart(4));
    gallery->OnSelectedChart(gallery);
    EXPECT_EQ(selector->PageControl1->currentWidget(), selector->TabPreview) << "a chosen chart is previewed";
    EXPECT_EQ(selector->LBThemes->currentItem(), selector->StandardNode()->child(4));
    EXPECT_EQ(GetPropValue(selector->PreviewChart(), "Color"), TVariant(0xC4C4C4));
    EXPECT_TRUE(selector->BOK->isEnabled());
    EXPECT_FALSE(selector->BSaveAs->isEnabled());
    // Picking in the gallery is still only a choice: the chart waits for OK, just as with a pick
    // in the tree.
    EXPECT_EQ(Text(chart), before);

    // Choosing a tree node selects its mini chart.
    Choose(*selector, selector->CustomNode()->child(0));
    EXPECT_EQ(gallery->SelectedChart, gallery->GetChart(13));
    EXPECT_EQ(Text(chart), before);
}

TEST_F(ThemeSelectorTest, SaveAsProposesAFreeNameAndTheFileComesBackAsATheme)
{
    qbtest::TempDir folder;
    // A colour that marks this chart, so that it can be recognised later on another chart themed
    // from the saved file.
    SetPropValue(chart, "Color", 0x2468ACLL);
    // No themes folder yet: the user picks one and it is kept.
    auto selector = Shown();
    // Three answers serve two saves. The first save asks for the folder and then for a name; the
    // second finds the folder in the settings and asks for a name only.
    ui.Push(TUiAnswer::Directory(folder.path().string()));
    ui.Push(TUiAnswer::Input("My Theme"));
    ui.Push(TUiAnswer::Input("My Theme 1"));
    // click() does nothing on a disabled button, so this also shows that Save As is available;
    // calling the handler directly would not.
    selector->BSaveAs->click();
    EXPECT_EQ(ReadEditorString("VCLThemesPath", ""), folder.path().string());
    selector->BSaveAs->click();
    EXPECT_EQ(ui.Pending(), 0);
    // Collects the name that each input dialog offered. The log also holds the folder question,
    // hence the filter by kind.
    std::vector<std::string> proposed;
    for (const TUiCall& call : ui.Log())
        if (call.Kind == TUiCallKind::Input) {
            proposed.push_back(call.Default);
            EXPECT_EQ(call.Caption, "New Chart");
            EXPECT_EQ(call.Text, "Chart Name:");
        }
    // The first proposal is the plain name. After that file exists the next free one is "My Theme
    // 1", and with both on disk FreeThemeName gives "My Theme 2".
    EXPECT_EQ(proposed, (std::vector<std::string>{"My Theme", "My Theme 1"}));
    EXPECT_EQ(ChildTexts(selector->CustomNode()), (std::vector<std::string>{"My Theme", "My Theme 1"}));
    // The second custom theme has image 13 + 1 = 14. The node was added while the window was open,
    // so the numbering has to hold there as well as at opening.
    EXPECT_EQ(TChartThemeSelector::ImageOf(selector->CustomNode()->child(1)), 14);
    EXPECT_EQ(FreeThemeName(folder.path().string()), "My Theme 2");

    // The file holds the look without the points, and themes another chart.
    TChart other;
    auto* series = new TLineSeries(&other);
    series->SetParentChart(&other);
    // One point, against five in each series of the chart that was saved. If the file carried
    // points, the count checked below would not stay at 1.
    series->AddPointXY(0, 1);
    ThemesList->ApplyThemeFile(&other, folder.file("My Theme.duv"));
    EXPECT_EQ(GetPropValue(&other, "Color").AsInteger(), 0x2468AC);
    EXPECT_EQ(series->PointCount(), 1);

    // Shown again, the saved files are listed and load on the preview.
    selector->close();
    auto again = Shown();
    ASSERT_EQ(ChildTexts(again->CustomNode()), (std::vector<std::string>{"My Theme", "My Theme 1"}));
    Choose(*again, again->CustomNode()->child(0));
    EXPECT_TRUE(again->BOK->isEnabled());
    EXPECT_EQ(again->PreviewChart()->CountSeries(), 2);
}

TEST_F(ThemeSelectorTest, SaveAsWritesNothingWithoutAFolderOrAName)
{
    qbtest::TempDir folder;
    struct Case {
        const char* Name;
        std::vector<TUiAnswer> Answers;
        // True when the selector has to show an error message, which needs one more answer.
        bool Error;
    };
    const Case cases[] = {
        {"folder choice cancelled", {TUiAnswer::Cancel(TUiCallKind::Directory)}, false},
        {"name cancelled", {TUiAnswer::Directory(folder.path().string()), TUiAnswer::Cancel(TUiCallKind::Input)}, false},
        {"name with a folder", {TUiAnswer::Directory(folder.path().string()), TUiAnswer::Input("../Escaped")}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case must start with no folder set. If a folder from an earlier case were still
        // stored, the folder question would not come, its answer would stay queued and Pending()
        // would not reach 0.
        WriteEditorString("VCLThemesPath", "");
        auto selector = Shown();
        for (const TUiAnswer& answer : c.Answers) ui.Push(answer);
        if (c.Error) ui.Push(TUiAnswer::Press(mrOk));
        selector->BSaveAsClick();
        EXPECT_EQ(ui.Pending(), 0);
        EXPECT_EQ(selector->CustomNode()->childCount(), 0);
        EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
        // "../Escaped" would land next to the theme folder rather than in it, so the parent is
        // checked as well: an empty theme folder alone would not prove that nothing was written.
        EXPECT_FALSE(std::filesystem::exists(folder.path().parent_path() / "Escaped.duv"));
    }
}

TEST_F(ThemeSelectorTest, ScaledViewIsThePreviewAtTheChartsSizeResampled)
{
    auto selector = Shown();
    EXPECT_TRUE(selector->ScaleView->isChecked());
    // The hosts are looked up by object name because the test needs the widgets around the charts,
    // while PreviewChart() returns the chart itself.
    QWidget* previewHost = selector->findChild<QWidget*>("PreviewChart");
    QWidget* scaledHost = selector->findChild<QWidget*>("ScaledChart");
    ASSERT_NE(previewHost, nullptr);
    ASSERT_NE(scaledHost, nullptr);
    // isHidden() tells whether the widget itself was hidden, whatever its parents do. isVisible()
    // would also depend on which tab is in front.
    EXPECT_TRUE(previewHost->isHidden());
    EXPECT_FALSE(scaledHost->isHidden());
    // The preview has the size of the target chart, not of the window, so text and margins keep
    // their real proportions before the picture is reduced.
    EXPECT_EQ(selector->PreviewChart()->Width(), 600);
    EXPECT_EQ(selector->PreviewChart()->Height(), 400);

    Choose(*selector, selector->StandardNode()->child(4));
    const std::unique_ptr<QImage> full = selector->PreviewChart()->RenderBitmap(clWhite, TRect{0, 0, 600, 400}, 0);
    ASSERT_TRUE(full);
    // 210 x 140 has the same 3 to 2 shape as 600 x 400, so the picture fills the box with no
    // border and can be compared pixel for pixel.
    QImage expected(210, 140, QImage::Format_ARGB32_Premultiplied);
    // Repeats the reduction independently of the selector: render at full size, convert to the
    // destination's pixel format, resample. Drawing the chart directly at 210 x 140 would give
    // another layout and so another picture.
    ResampleBitmap(full->convertToFormat(QImage::Format_ARGB32_Premultiplied), expected);
    const QImage scaled = selector->ScaledPicture(210, 140);
    ASSERT_EQ(scaled.size(), expected.size());
    EXPECT_EQ(scaled, expected);
    // The themed background shows in the scaled picture, not the chart's own.
    EXPECT_EQ(QColor(scaled.pixel(105, 3)), QColor(QColor(0xC4, 0xC4, 0xC4)));

    // Triggering the ticked action unticks it, which swaps the two hosts: exactly one of them is
    // shown at a time.
    selector->ScaleView->trigger();
    EXPECT_FALSE(previewHost->isHidden());
    EXPECT_TRUE(scaledHost->isHidden());
}

// A long strip of a chart stays a strip in the scaled view: the picture keeps the chart's
// proportions inside the box, centred, and the box shows its own background around it.
TEST_F(ThemeSelectorTest, TheScaledViewKeepsTheChartsProportions)
{
    // At this shape the width decides the scale: 300 / 1320 is about 0.227, so 122 rows become
    // about 27.7 in a box 240 high.
    chart->SetBounds(0, 0, 1320, 122);
    auto selector = Shown();
    QWidget* scaledHost = selector->findChild<QWidget*>("ScaledChart");
    ASSERT_NE(scaledHost, nullptr);
    scaledHost->resize(300, 240);
    Choose(*selector, selector->StandardNode()->child(4));
    const QImage shown = scaledHost->grab().toImage();
    // Rows the picture covers differ from the box's own colour in the middle column (inside the
    // box's bevels).
    const QRgb box = shown.pixel(shown.width() / 2, 4);
    // First and last row that differ from the box colour. Rows inside the picture that happen to
    // match the box do no harm, because only the two ends are kept. With the expected height the
    // picture runs from about row 106 to row 133.
    int first = -1, last = -1;
    for (int y = 4; y < shown.height() - 4; ++y)
        if (shown.pixel(shown.width() / 2, y) != box) {
            if (first < 0) first = y;
            last = y;
        }
    // Still -1 if no row differed, which means that no picture was drawn at all.
    ASSERT_GE(first, 0);
    const double height = last - first + 1, expected = 300.0 * 122 / 1320;
    // A few rows of slack take up the rounding and the softened edges of the reduced picture.
    // Stretching it to the box would give a height far beyond that.
    EXPECT_NEAR(height, expected, 6) << first << " .. " << last;
    EXPECT_NEAR((first + last) / 2.0, shown.height() / 2.0, 4);
}

// Stands in for the rotate tool of the tools library, found by its class name.
class TRotateTool : public TDuvCustomTool {
    QB_CLASS(TRotateTool, TDuvCustomTool)
public:
    explicit TRotateTool(TComponent* owner = nullptr) : TDuvCustomTool(owner) {}
};

// Counts by type instead of by position, because the chart may hold other tools as well.
int RotateTools(TCustomChart* c)
{
    int count = 0;
    for (int i = 0; i < c->Tools()->Count(); ++i) count += dynamic_cast<TRotateTool*>(c->Tools()->GetTool(i)) ? 1 : 0;
    return count;
}

TEST_F(ThemeSelectorTest, PreviewTurnsWithARotateToolOnceItsClassIsRegistered)
{
    // Makes the starting state certain: the class registry is shared by the whole program, so the
    // outcome must not depend on what was registered before.
    UnregisterClass(TRotateTool::StaticClass());
    {
        // The inner block destroys this window before the class is registered, so the two
        // selectors never live side by side.
        auto selector = Shown();
        EXPECT_EQ(RotateTools(selector->PreviewChart()), 0);
    }
    RegisterClass(TRotateTool::StaticClass());
    // Runs on each way out of the test, a failed assertion included. The selector below is
    // declared later and so is destroyed first, while its tool's class is still registered.
    TScopeGuard unregister([] { UnregisterClass(TRotateTool::StaticClass()); });
    auto selector = Shown();
    EXPECT_EQ(RotateTools(selector->PreviewChart()), 1);
    // Each theme shown keeps one, and the chart itself gets none.
    Choose(*selector, selector->StandardNode()->child(4));
    // Two themes in a row show whether tools pile up: a preview that gained one with each theme
    // would now hold more than one.
    Choose(*selector, selector->StandardNode()->child(7));
    EXPECT_EQ(RotateTools(selector->PreviewChart()), 1);
    selector->BOKClick();
    EXPECT_EQ(RotateTools(chart), 0);
}

// Every page of the selector, as a dialog and embedded in a sheet, and the canvas options page:
// every control named, nothing overlapping, each window within a 1366 x 768 screen. With
// QB_EDITOR_SHOTS naming a folder a picture of each page goes there for a person to look at
// (the gallery of the thirteen themes and the colour scheme rows among them).
void WalkWindow(QWidget* window, QTabWidget* pages, const std::string& name)
{
    const QString shots = qEnvironmentVariable("QB_EDITOR_SHOTS");
    const int count = pages ? pages->count() : 1;
    for (int i = 0; i < count; ++i) {
        if (pages) pages->setCurrentIndex(i);
        QApplication::processEvents();
        const std::string page = name + (pages ? " / " + pages->tabText(i).toStdString() : std::string());
        SCOPED_TRACE(page);
        std::vector<std::string> faults;
        int controls = 0;
        // Adds its findings to faults and counts the controls it looked at. All faults are
        // gathered first and reported one by one, so a run shows the whole list for a page.
        qbtest::AppendAccessibilityFaults(window, faults, controls);
        for (const std::string& fault : qbtest::LayoutFaults(window)) faults.push_back(fault);
        for (const std::string& fault : faults) ADD_FAILURE() << fault;
        // A page on which no control was found would have no faults either; the minimum keeps such
        // a walk from passing.
        EXPECT_GE(controls, 3);
        const QSize frame = window->frameGeometry().size();
        EXPECT_LE(frame.width(), 1366);
        EXPECT_LE(frame.height(), 768);
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            QString file = QString::fromStdString(page + ".png");
            // The order of the two replacements matters. "themes_dialog / Some Page" becomes
            // "themes_dialog_Some_Page.png". With spaces replaced first, the separator would turn
            // into "_/_" and the slash would be read as a folder.
            file.replace(" / ", "_").replace(' ', '_');
            window->grab().save(shots + "/" + file);
        }
    }
}

TEST_F(ThemeSelectorTest, ThemeSelectorWindowsNameEveryControlAndFit)
{
    {
        auto selector = Shown();
        selector->resize(640, 480);
        WalkWindow(selector.get(), selector->PageControl1, "themes_dialog");
    }
    QTabWidget host;
    host.resize(700, 520);
    auto* sheet = new QWidget;
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    host.addTab(sheet, "Themes");
    host.show();
    // No smart pointer here: once it is in the sheet's layout the selector is a child of the
    // sheet, which belongs to the tab widget, so Qt deletes it along with host.
    TChartThemeSelector* embedded = TChartThemeSelector::CreateEmbedded(&host, chart);
    EmbedForm(embedded, sheet);
    layout->addWidget(embedded);
    WalkWindow(&host, embedded->PageControl1, "themes_embedded");

    auto* smooth = new TDuvGDIPlus(&owner);
    smooth->SetDuvPanel(chart);
    smooth->SetActive(true);
    // Declared after the canvas options object was made, and destroyed at the end of the test,
    // before the fixture's owner deletes that object.
    TGDIPlusEditor gdiPlus;
    gdiPlus.RefreshControls(smooth);
    gdiPlus.show();
    WalkWindow(&gdiPlus, nullptr, "gdiplus_editor");
}

// Both size steps show at once in the scaled view, which keeps its picture until told to repaint.
TEST_F(ThemeSelectorTest, FontSizeStepsRepaintTheScaledView)
{
    auto selector = Shown();
    selector->resize(640, 480);
    selector->PageControl1->setCurrentWidget(selector->TabFonts);
    QApplication::processEvents();
    QWidget* scaledHost = selector->findChild<QWidget*>("ScaledChart");
    ASSERT_NE(scaledHost, nullptr);
    scaledHost->resize(400, 300);
    // Up, down, down: the second round returns to the starting size and the third goes below it,
    // so both directions are seen and the picture may not simply switch between two states.
    for (QPushButton* step : {selector->SBFontUp, selector->SBFontDown, selector->SBFontDown}) {
        SCOPED_TRACE(step->text().toStdString());
        const QImage before = scaledHost->grab().toImage();
        // Four clicks change the size by four. At this box's scale of 400 / 600 that is still
        // close to three, enough to alter the reduced picture.
        for (int i = 0; i < 4; ++i) step->click();
        EXPECT_NE(scaledHost->grab().toImage(), before);
    }
}

TEST_F(ThemeSelectorTest, AThemeFileThatDoesNotLoadIsReportedAndThePreviewKeepsItsCopy)
{
    qbtest::TempDir folder;
    {
        // The block closes the stream, and with that writes the text to disk, before the selector
        // opens the file.
        std::ofstream bad(folder.file("Broken.duv"), std::ios::binary);
        bad << "not a chart at all";
    }
    WriteEditorString("VCLThemesPath", folder.path().string());
    const std::string before = Text(chart);
    auto selector = Shown();
    // The file is listed although it cannot be read: the tree goes by file name and extension, and
    // the contents matter only when the node is chosen.
    ASSERT_EQ(ChildTexts(selector->CustomNode()), (std::vector<std::string>{"Broken"}));
    const TVariant colour = GetPropValue(selector->PreviewChart(), "Color");
    // Answers the error message that choosing the node brings up. It has to be queued first, since
    // the message appears inside Choose().
    ui.Push(TUiAnswer::Press(mrOk));
    Choose(*selector, selector->CustomNode()->child(0));
    EXPECT_EQ(ui.Pending(), 0) << "the loader's error is shown";
    EXPECT_EQ(GetPropValue(selector->PreviewChart(), "Color"), colour);
    EXPECT_EQ(selector->PreviewChart()->CountSeries(), 2);
    // With nothing loaded there is nothing to apply, so OK must not offer the failed theme.
    EXPECT_FALSE(selector->BOK->isEnabled());
    EXPECT_EQ(Text(chart), before);
}

TEST_F(ThemeSelectorTest, View3DGoesToThePreviewAndWithOKToTheChart)
{
    chart->SetView3D(true);
    auto selector = Shown();
    EXPECT_TRUE(selector->View3D->isChecked());
    // The tick and the preview change together, but the chart waits for OK just as it does for a
    // theme.
    selector->View3D->trigger();
    EXPECT_FALSE(selector->PreviewChart()->View3D());
    EXPECT_TRUE(chart->View3D());
    EXPECT_TRUE(selector->BOK->isEnabled());
    // Shown in the gallery, the mini charts are drawn in 2D too: still one per theme.
    selector->PageControl1->setCurrentWidget(selector->TabGallery);
    // Two triggers, so the tick goes on and off again and ends in 2D. Each one may refill the
    // gallery, and 13 charts afterwards show that the old ones were replaced and not added to.
    selector->View3D->trigger();
    selector->View3D->trigger();
    EXPECT_EQ(selector->ChartGalleryPanel1->Charts().Count(), 13);
    selector->BOKClick();
    EXPECT_FALSE(chart->View3D());
}

// Applied, a theme keeps the chart as flat or as deep as the "View 3D" tick shows it, as the
// preview did: the theme's own 3D setting does not decide.
TEST_F(ThemeSelectorTest, ApplyKeepsTheViewTheTickShows)
{
    for (const bool deep : {false, true}) {
        TChart target;
        target.SetBounds(0, 0, 600, 400);
        CloneChartContents(&target, chart, &target, true);
        target.SetView3D(deep);
        auto selector = Shown(&target);
        // The tick takes its first state from the target chart. The rest of the loop means nothing
        // if this does not hold, hence an assertion.
        ASSERT_EQ(selector->View3D->isChecked(), deep);
        // One theme after another on the same chart, as a user tries them.
        for (int i = 0; i < ThemesList->Count(); ++i) {
            const std::string name = DescriptionOf(ThemesList->ThemeAt(i));
            SCOPED_TRACE(name + (deep ? " in 3D" : " in 2D"));
            Choose(*selector, selector->StandardNode()->child(i));
            EXPECT_EQ(selector->PreviewChart()->View3D(), deep);
            selector->BOKClick();
            EXPECT_EQ(target.View3D(), deep);
            EXPECT_EQ(selector->View3D->isChecked(), deep);
            // "Current" shows the chart as it now is: the tick stays.
            Choose(*selector, selector->CurrentNode());
            EXPECT_EQ(selector->View3D->isChecked(), deep);
        }
    }
}

namespace {

// Every series' colour and every point's colour, as the chart draws them.
std::vector<TColor> ShownColours(TCustomChart& c)
{
    std::vector<TColor> colours;
    for (int i = 0; i < c.CountSeries(); ++i) {
        TCustomChartSeries* series = c.GetSeries(i);
        colours.push_back(series->GetSeriesColor());
        for (int p = 0; p < series->GetPointCount(); ++p) colours.push_back(series->GetPointColor(p));
    }
    return colours;
}

// The chart saved as a chart file and opened again.
std::vector<TColor> ColoursComingBack(TCustomChart& c)
{
    TMemoryStream stream;
    SaveChartToStream(c, stream);
    // Saving leaves the position at the end of the stream, so without this the load would find
    // nothing to read.
    stream.SetPosition(0);
    TComponent owner(nullptr);
    TChart* opened = new TChart(&owner);
    // The loader returns its messages as a list; an empty one means that the file was read without
    // complaint.
    EXPECT_EQ(LoadChartFromStream(*opened, stream), std::vector<std::string>{});
    // The colours are returned by value, so they outlast the opened chart, which owner deletes on
    // return.
    return ShownColours(*opened);
}

}  // namespace

// The colours a theme or a palette gives the chart are the colours its file keeps: themes
// applied one after another, then each palette of the "Palette" page with a theme, on bars, a
// line, an area and a series of a colour of its own.
TEST_F(ThemeSelectorTest, AppliedColoursAreTheColoursSavedAndOpenedAgain)
{
    auto* area = new TAreaSeries(&owner);
    area->SetName("Series3");
    area->SetParentChart(chart);
    auto* own = new TLineSeries(&owner);
    own->SetName("Series4");
    own->SetParentChart(chart);
    // This series has an explicit colour, which a palette must not be expected to replace. The
    // checks below leave it out for that reason.
    own->SetSeriesColor(0x123456);
    for (int i = 0; i < 5; ++i) {
        area->AddPointXY(i, i + 1);
        own->AddPointXY(i, 5 - i);
    }
    auto selector = Shown();
    // Makes two checks on the chart as it is now: its colours survive saving and opening, and each
    // series without a colour of its own has one from the palette in use, different from those of
    // the series before it.
    auto expectSame = [&](const std::string& what) {
        SCOPED_TRACE(what);
        const std::vector<TColor> shown = ShownColours(*chart);
        EXPECT_EQ(ColoursComingBack(*chart), shown);
        // The palette's colours, one per series in order, where the palette has enough.
        const std::vector<TColor>& palette = chart->CustomPalette.empty() ? DefaultColorPalette : chart->CustomPalette;
        std::vector<TColor> taken;
        for (int i = 0; i < chart->CountSeries(); ++i) {
            TCustomChartSeries* series = chart->GetSeries(i);
            const TColor colour = series->GetSeriesColor();
            const auto* data = dynamic_cast<const TChartSeries*>(series);
            // Only series that take their colour from the palette are held to it.
            if (data && !data->HasExplicitColor()) {
                EXPECT_NE(std::find(palette.begin(), palette.end(), colour), palette.end())
                    << series->Name() << " keeps a colour of another palette";
                EXPECT_EQ(std::find(taken.begin(), taken.end(), colour), taken.end())
                    << series->Name() << " shares a colour with a series before it";
            }
            // Added for each series, the ones with an explicit colour too, so a later series is
            // compared with all colours before it.
            taken.push_back(colour);
        }
    };
    expectSame("as made");
    for (int i = 0; i < ThemesList->Count(); ++i) {
        Choose(*selector, selector->StandardNode()->child(i));
        selector->BOKClick();
        expectSame("theme " + DescriptionOf(ThemesList->ThemeAt(i)));
    }
    selector->PageControl1->setCurrentWidget(selector->TabPalette);
    QApplication::processEvents();
    const int excel = 1, opera = 9;
    for (const int theme : {excel, opera}) {
        // Starts at 1 because row 0 is not a palette but the chosen node's own colours. Row r is
        // palette r - 1, which the check after OK confirms.
        for (int row = 1; row < selector->LBPalette->count(); ++row) {
            Choose(*selector, selector->StandardNode()->child(theme));
            selector->LBPalette->setCurrentRow(row);
            selector->LBPaletteClick();
            // Compared before OK: the preview must hold as many series and points as the chart,
            // whatever their colours are at this moment.
            EXPECT_EQ(ShownColours(*selector->PreviewChart()).size(), ShownColours(*chart).size());
            selector->BOKClick();
            EXPECT_EQ(chart->ColorPaletteIndex(), row - 1);
            expectSame("theme " + DescriptionOf(ThemesList->ThemeAt(theme)) + ", palette " +
                       selector->LBPalette->item(row)->text().toStdString());
            // The chart shows what the preview showed.
            EXPECT_EQ(ShownColours(*chart), ShownColours(*selector->PreviewChart()));
        }
    }
}

// The preview's legend names each series as the chart's does, on every node and again.
TEST_F(ThemeSelectorTest, ThePreviewNamesTheSeriesAsTheChartDoes)
{
    chart->GetSeries(1)->SetTitle("Rain");
    auto selector = Shown();
    // "Current" comes both after a theme and directly after itself. The preview's series are
    // copies, and their names must not pick up a suffix or get lost along the way.
    for (QTreeWidgetItem* node : {selector->StandardNode()->child(2), selector->CurrentNode(), selector->CurrentNode()}) {
        Choose(*selector, node);
        // Fetched anew for each node, so the check does not depend on the chart or its series
        // staying the same objects.
        TCustomChart& preview = *selector->PreviewChart();
        ASSERT_EQ(preview.CountSeries(), 2);
        // Series 0 has no title, so its name stands in for it; series 1 has one, and the title
        // wins over the name "Series2".
        EXPECT_EQ(SeriesTitleOrName(*preview.GetSeries(0), false), "Series1");
        EXPECT_EQ(SeriesTitleOrName(*preview.GetSeries(1), false), "Rain");
    }
    qbtest::ScreenShotIfAsked("theme-preview-legend");
}

// "Current" has no theme to apply, but a palette picked for it shows on the preview: Apply gives
// the chart that palette, also right after a theme was applied (whose palette is a custom one).
TEST_F(ThemeSelectorTest, APaletteChosenForTheCurrentChartIsApplied)
{
    auto selector = Shown();
    const int classic = 2;
    Choose(*selector, selector->StandardNode()->child(classic));
    selector->BOKClick();
    Choose(*selector, selector->CurrentNode());
    selector->PageControl1->setCurrentWidget(selector->TabPalette);
    QApplication::processEvents();
    // The higher row comes first and row 1, palette 0, last, so the second turn has to replace a
    // palette that was itself just applied.
    for (const int row : {3, 1}) {
        SCOPED_TRACE(selector->LBPalette->item(row)->text().toStdString());
        selector->LBPalette->setCurrentRow(row);
        selector->LBPaletteClick();
        // Picking a palette counts as a pending change even on "Current", where no theme is
        // waiting.
        ASSERT_TRUE(selector->BOK->isEnabled());
        selector->BOKClick();
        EXPECT_FALSE(selector->BOK->isEnabled());
        EXPECT_EQ(chart->ColorPaletteIndex(), row - 1);
        EXPECT_EQ(ShownColours(*chart), ShownColours(*selector->PreviewChart()));
        EXPECT_EQ(ColoursComingBack(*chart), ShownColours(*chart));
    }
}

TEST(SchemeRows, BoxesFillTheItemAndHitsFindThem)
{
    struct Case {
        const char* Name;
        TRect Item;
        int Count;
        int Width;
        // Expected left edges. The first box starts 2 inside the item and each next one lies a
        // width plus 2 further on: with seven boxes of 12 the step is 14, so the last starts at 2
        // + 6 * 14 = 86 and ends at 98.
        std::vector<int> Lefts;
    };
    const Case cases[] = {
        {"five boxes at the origin", {0, 0, 102, 20}, 5, 18, {2, 22, 42, 62, 82}},
        {"five boxes in an offset item", {10, 40, 112, 60}, 5, 18, {12, 32, 52, 72, 92}},
        {"seven boxes, width rounded down", {0, 0, 100, 20}, 7, 12, {2, 16, 30, 44, 58, 72, 86}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(SchemeBoxWidth(c.Item.Right - c.Item.Left, c.Count), c.Width);
        for (int i = 0; i < c.Count; ++i) {
            const TRect box = SchemeBoxRect(c.Item, c.Count, i);
            EXPECT_EQ(box.Left, c.Lefts[static_cast<std::size_t>(i)]);
            EXPECT_EQ(box.Right - box.Left, c.Width);
            // Above and below the margin is 2 as well: an item from 40 to 60 gets boxes from 42 to
            // 58, 16 high.
            EXPECT_EQ(box.Top, c.Item.Top + 2);
            EXPECT_EQ(box.Bottom - box.Top, c.Item.Bottom - c.Item.Top - 4);
        }
    }
    struct Hit {
        int X;
        int Box;
    };
    // Five boxes of 18 in a 102-wide item: box i covers 2 + 20 i .. 19 + 20 i.
    const Hit hits[] = {{0, -1}, {1, -1}, {2, 0}, {19, 0}, {20, -1}, {21, -1}, {22, 1}, {99, 4}, {100, -1}, {150, -1}};
    // The x values sit on both sides of the edges: 19 is the last column of box 0, 20 and 21 are
    // the gap, 22 starts box 1, 99 ends box 4 and 100 is the right margin.
    for (const Hit& h : hits) EXPECT_EQ(SchemeBoxAt({0, 0, 102, 20}, 5, h.X), h.Box) << "x " << h.X;
    // With no boxes the answer is -1 for a position that would otherwise fall inside one.
    EXPECT_EQ(SchemeBoxAt({0, 0, 102, 20}, 0, 10), -1);
}

TEST(SchemeRows, RowDrawsEachColourInsideABlackOutline)
{
    QImage image(102, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read. The canvas only borrows the
        // painter, so it is detached from it before both go.
        QPainter painter(&image);
        TDuvCanvas3D canvas;
        canvas.SetBufferedDisplay(false);
        canvas.SetCanvas(&painter);
        DrawSchemeRow(canvas, {0, 0, 102, 20}, {clRed, clLime, clBlue, clYellow, clFuchsia});
        canvas.SetCanvas(nullptr);
    }
    const QRgb inside[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0), qRgb(255, 0, 255)};
    for (int i = 0; i < 5; ++i) {
        // Box i starts at 2 + 20 * i. Nine columns further, in row 10, lies its inside, while the
        // left column and row 2 belong to the outline.
        const int left = 2 + 20 * i;
        EXPECT_EQ(image.pixel(left + 9, 10), inside[i]) << i;
        EXPECT_EQ(image.pixel(left, 10), qRgb(0, 0, 0)) << i;
        EXPECT_EQ(image.pixel(left + 9, 2), qRgb(0, 0, 0)) << i;
    }
    EXPECT_EQ(image.pixel(21, 10), qRgb(255, 255, 255)) << "the gap stays";
}

TEST_F(ThemeSelectorTest, PaletteListSetsThePreviewsPaletteAndTheGridFollows)
{
    const std::string before = Text(chart);
    auto selector = Shown();
    selector->PageControl1->setCurrentWidget(selector->TabPalette);
    QApplication::processEvents();
    QListWidget* list = selector->LBPalette;
    // One row more than there are palettes, because the first row stands for the chosen node's own
    // colours.
    ASSERT_EQ(list->count(), ChartPaletteNames->Count() + 1);
    EXPECT_EQ(list->currentRow(), 0);
    TChartGrid* grid = selector->ChartGrid1;
    ASSERT_NE(grid->Series(), nullptr);
    const std::vector<TColor>& own = selector->PreviewChart()->CustomPalette;
    EXPECT_EQ(grid->Series()->PointCount(), static_cast<int>((own.empty() ? DefaultColorPalette : own).size()));
    // The first palette, one in between and the last. Row k shows palette k - 1, so
    // BuiltInPaletteCount is the last built-in row.
    for (int k : {1, 5, BuiltInPaletteCount}) {
        SCOPED_TRACE(k);
        list->setCurrentRow(k);
        selector->LBPaletteClick();
        EXPECT_EQ(selector->PreviewChart()->ColorPaletteIndex(), k - 1);
        const std::vector<TColor> colors = TColorPalettes::BuiltInPalette(k - 1);
        // A built-in palette may be empty, which stands for the default colours; the grid then has
        // to list those and not stay blank.
        const std::vector<TColor>& shown = colors.empty() ? DefaultColorPalette : colors;
        ASSERT_EQ(grid->Series()->PointCount(), static_cast<int>(shown.size()));
        for (int i = 0; i < grid->Series()->PointCount(); ++i) {
            EXPECT_EQ(grid->Series()->StoredPointColor(i), shown[static_cast<std::size_t>(i)]);
            // Each colour sits at its own index, so a grid row leads straight back to its place in
            // the palette.
            EXPECT_EQ(grid->Series()->MandatoryList()->GetValueAt(i), i);
        }
        EXPECT_TRUE(selector->BOK->isEnabled());
    }
    // The first entry shows the chosen node again, with its own palette.
    list->setCurrentRow(0);
    selector->LBPaletteClick();
    EXPECT_EQ(selector->PreviewChart()->CustomPalette, chart->CustomPalette);
    // A colour changed in the grid reaches the preview's palette at that place.
    grid->SetCurrentCell(grid->Model().ColorColumn(), grid->Model().HeaderRowCount() + 2);
    grid->SetCurrentColor(0x123456);
    EXPECT_EQ(selector->PreviewChart()->CustomPalette.at(2), 0x123456);
    // OK was never pressed, so after all these choices and the edited colour the chart itself is
    // still as it was.
    EXPECT_EQ(Text(chart), before);
}

// A palette reached by the arrow keys is chosen as one clicked: the grid, the preview and OK
// follow the highlight, so OK never gives another palette than the one highlighted.
TEST_F(ThemeSelectorTest, APaletteReachedByKeysIsTheOneShownAndApplied)
{
    auto selector = Shown();
    selector->PageControl1->setCurrentWidget(selector->TabPalette);
    QApplication::processEvents();
    QListWidget* list = selector->LBPalette;
    // Looked up by text, so the test does not depend on where in the list the palette stands; it
    // only needs the next row to be the one named below.
    const QList<QListWidgetItem*> found = list->findItems("Modern", Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    const int modern = list->row(found.front()), rainbow = modern + 1;
    ASSERT_EQ(list->item(rainbow)->text(), "Rainbow");
    // Real mouse and key events are used and LBPaletteClick() is not called, since the question is
    // whether the list itself passes on a change made by key.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(modern)).center());
    ASSERT_EQ(selector->PreviewChart()->ColorPaletteIndex(), modern - 1);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->currentRow(), rainbow);
    EXPECT_EQ(selector->PreviewChart()->ColorPaletteIndex(), rainbow - 1);
    const std::vector<TColor> colors = TColorPalettes::BuiltInPalette(rainbow - 1);
    TChartGrid* grid = selector->ChartGrid1;
    ASSERT_EQ(grid->Series()->PointCount(), static_cast<int>(colors.size()));
    for (int i = 0; i < grid->Series()->PointCount(); ++i)
        EXPECT_EQ(grid->Series()->StoredPointColor(i), colors[static_cast<std::size_t>(i)]) << i;
    ASSERT_TRUE(selector->BOK->isEnabled());
    selector->BOKClick();
    EXPECT_EQ(chart->ColorPaletteIndex(), rainbow - 1);
}

// On the Preview tab, Tab from the tabs reaches the theme list before the buttons below.
TEST_F(ThemeSelectorTest, TabReachesTheThemeListBeforeSaveAs)
{
    auto selector = Shown();
    selector->activateWindow();
    // Keyboard focus exists only in the active window; before that focusWidget() could be null and
    // the key presses would have no target.
    ASSERT_TRUE(QTest::qWaitForWindowActive(selector.get()));
    selector->PageControl1->setCurrentWidget(selector->PageControl1->findChild<QWidget*>("TabPreview"));
    QApplication::processEvents();
    selector->PageControl1->tabBar()->setFocus(Qt::TabFocusReason);
    std::vector<QWidget*> stops;
    // Records where the focus goes with each press of Tab, starting from the tab bar.
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        stops.push_back(QApplication::focusWidget());
    }
    // Gives the number of the first stop at a widget, or stops.size(), here 12, for one that was
    // not reached. The assertion therefore comes first: a list that was missed must not be
    // compared as if it had a place.
    const auto at = [&stops](QWidget* w) { return std::find(stops.begin(), stops.end(), w) - stops.begin(); };
    ASSERT_LT(at(selector->LBThemes), static_cast<long>(stops.size())) << "Tab never reached the theme list";
    EXPECT_LT(at(selector->LBThemes), at(selector->BSaveAs));
}

TEST_F(ThemeSelectorTest, FontsGoToEveryTextOfTheChartAndThePreview)
{
    auto selector = Shown();
    selector->PageControl1->setCurrentWidget(selector->TabFonts);
    QApplication::processEvents();
    QListWidget* list = selector->LBFonts;
    ASSERT_GT(list->count(), 1);
    // The last font in the list, so the row picked is not the first one.
    const QString name = list->item(list->count() - 1)->text();
    list->setCurrentRow(list->count() - 1);
    selector->LBFontsClick();
    for (const char* path : {"Legend.Font.Name", "Title.Font.Name", "LeftAxis.LabelsFont.Name"}) {
        // The chart is checked without pressing OK: this page writes to the chart itself as well
        // as to the preview.
        EXPECT_EQ(GetPropValue(chart, path), TVariant(name.toStdString())) << path;
        EXPECT_EQ(GetPropValue(selector->PreviewChart(), path), TVariant(name.toStdString())) << path;
    }
    const long long size = GetPropValue(chart, "Title.Font.Size").AsInteger();
    struct Step {
        QPushButton* Button;
        long long Size;
    };
    // Up, up, down from size s gives s + 1, s + 2, s + 1. Going past the first step shows that
    // each click starts from the current size and not from the one at opening.
    const Step steps[] = {{selector->SBFontUp, size + 1}, {selector->SBFontUp, size + 2}, {selector->SBFontDown, size + 1}};
    for (const Step& step : steps) {
        step.Button->click();
        EXPECT_EQ(GetPropValue(chart, "Title.Font.Size").AsInteger(), step.Size);
        EXPECT_EQ(GetPropValue(selector->PreviewChart(), "Title.Font.Size").AsInteger(), step.Size);
    }
}

TEST_F(ThemeSelectorTest, ColorsPageFindsTheChartsSchemeAndAppliesFromTheOffset)
{
    ASSERT_GE(ThemePalettes.size(), 4u);
    // A copy, not a reference: the test edits ThemePalettes[3] later and needs the old colours to
    // compare with and to put back.
    const TThemePalette scheme = ThemePalettes[3];
    ASSERT_GE(scheme.size(), 5u);
    // These five properties, in this order, are what the page compares with a scheme, so setting
    // them makes the chart match scheme 3.
    SetPropValue(chart, "Legend.Color", static_cast<long long>(scheme[0]));
    SetPropValue(chart, "Legend.Frame.Color", static_cast<long long>(scheme[1]));
    SetPropValue(chart, "Legend.Font.Color", static_cast<long long>(scheme[2]));
    SetPropValue(chart, "BackWall.Color", static_cast<long long>(scheme[3]));
    SetPropValue(chart, "BottomWall.Color", static_cast<long long>(scheme[4]));
    auto selector = Shown();
    selector->PageControl1->setCurrentWidget(selector->TabColors);
    QApplication::processEvents();
    ASSERT_EQ(selector->LBColors->count(), static_cast<int>(ThemePalettes.size()) + 1);
    // Scheme 3 is in row 4, because row 0 holds the chart's own colours.
    EXPECT_EQ(selector->LBColors->currentRow(), 4);
    EXPECT_EQ(selector->CurrentColors(), scheme);

    // Offset 2: the background starts with the scheme's third colour.
    selector->TBOffset->setValue(2);
    EXPECT_EQ(GetPropValue(chart, "Color").AsInteger(), scheme[2]);
    EXPECT_EQ(GetPropValue(selector->PreviewChart(), "Color").AsInteger(), scheme[2]);

    // A double click on the second box edits that colour and applies the scheme again.
    selector->TBOffset->setValue(1);
    const QRect item = selector->LBColors->visualItemRect(selector->LBColors->item(4));
    const int w = SchemeBoxWidth(item.width(), static_cast<int>(scheme.size()));
    ui.Push(TUiAnswer::ChooseColor(0x00AB12));
    // Works out the middle of the second box: 2 of margin, one whole box with its gap, then half a
    // box. With boxes of 18 that is 2 + 20 + 9 = 31 from the item's left edge, between 22 and 39.
    selector->LBColorsDblClick(item.left() + 2 + (w + 2) + w / 2);
    EXPECT_EQ(ui.Pending(), 0);
    EXPECT_EQ(ThemePalettes[3][1], 0x00AB12);
    // With offset 1 the background takes the scheme's second colour, the very one just edited, so
    // the new value shows that the scheme was applied again.
    EXPECT_EQ(GetPropValue(chart, "Color").AsInteger(), 0x00AB12);
    // ThemePalettes is shared by the whole program, so the edited colour has to be taken back for
    // the tests that run later.
    ThemePalettes[3] = scheme;
}

TEST_F(ThemeSelectorTest, ColorsPageWithoutAMatchingSchemeShowsTheChartsColours)
{
    // A colour chosen to keep the chart from matching a scheme, so the page has to fall back to
    // row 0. The legend's colour comes first among the five it reads, hence index 0 below.
    SetPropValue(chart, "Legend.Color", 0x010203LL);
    auto selector = Shown();
    selector->PageControl1->setCurrentWidget(selector->TabColors);
    QApplication::processEvents();
    EXPECT_EQ(selector->LBColors->currentRow(), 0);
    ASSERT_EQ(selector->CurrentColors().size(), 5u);
    EXPECT_EQ(selector->CurrentColors()[0], 0x010203);
}

using ThemesSheet = editortest::ChartEditorFixture;

TEST_F(ThemesSheet, ChartEditorGetsAThemesSheetWithTheSelectorEmbedded)
{
    AddLine("One");
    auto form = Open();
    QTabWidget* pages = form->MainPage;
    QWidget* active = pages->currentWidget();
    int themes = -1;
    for (int i = 0; i < pages->count(); ++i)
        if (pages->tabText(i) == "Themes") themes = i;
    ASSERT_GE(themes, 0);
    // Adding the sheet must not bring it to the front: the editor still opens on its usual page.
    EXPECT_EQ(pages->currentWidget(), active);
    QWidget* sheet = pages->widget(themes);
    // The selector is made when the sheet is first shown, so opening the editor alone creates
    // none.
    EXPECT_EQ(sheet->findChild<TChartThemeSelector*>(), nullptr);

    pages->setCurrentWidget(sheet);
    QApplication::processEvents();
    auto* selector = sheet->findChild<TChartThemeSelector*>();
    ASSERT_NE(selector, nullptr);
    EXPECT_TRUE(selector->Embedded());
    EXPECT_EQ(selector->TargetChart(), chart);
    // Inside the editor there is no window of its own to cancel, and OK becomes an Apply that can
    // be pressed repeatedly.
    EXPECT_FALSE(selector->BCancel->isVisible());
    EXPECT_EQ(selector->BOK->text().toStdString(), "&Apply");
    EXPECT_TRUE(selector->isVisible());

    // Applying themes the edited chart and closes nothing.
    selector->LBThemes->setCurrentItem(selector->StandardNode()->child(4));
    selector->BOK->click();
    EXPECT_EQ(GetPropValue(chart, "Color"), TVariant(0xC4C4C4));
    EXPECT_TRUE(selector->isVisible());
    EXPECT_FALSE(selector->BOK->isEnabled());

    // Every page inside the chart editor names its controls and fits.
    WalkWindow(form.get(), selector->PageControl1, "chart_editor_themes");

    // At the editor's size the palette grid shows every column whole, "Index" the last of them.
    selector->PageControl1->setCurrentWidget(selector->TabPalette);
    QApplication::processEvents();
    TChartGrid* grid = selector->ChartGrid1;
    ASSERT_TRUE(grid->model() && grid->model()->columnCount() > 2);
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        SCOPED_TRACE(grid->model()->headerData(c, Qt::Horizontal).toString().toStdString());
        // Both edges are checked: a column that starts left of the view has been scrolled out, and
        // one that ends beyond the viewport's width is cut off.
        EXPECT_GE(grid->columnViewportPosition(c), 0);
        EXPECT_LE(grid->columnViewportPosition(c) + grid->columnWidth(c), grid->viewport()->width());
    }

    // Coming back to the sheet keeps the one selector.
    pages->setCurrentIndex(0);
    pages->setCurrentWidget(sheet);
    EXPECT_EQ(sheet->findChildren<TChartThemeSelector*>().size(), 1);
}

// The series page's colour button shows the series' colour as it is after a theme recoloured it.
TEST_F(ThemesSheet, TheSeriesPagesColourButtonFollowsATheme)
{
    auto* bar = new TBarSeries(&owner);
    bar->SetName("Bars");
    bar->SetParentChart(chart);
    for (double y : {3.0, 5.0, 2.0}) bar->AddPointY(y);
    auto form = Open();
    form->LBSeries->SelectSeries(bar);
    form->LBSeriesEditSeries();
    QApplication::processEvents();
    auto* page = dynamic_cast<TFormDuvSeries*>(form->SeriesPageForm());
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->EditedSeries(), bar);
    // Reads the middle pixel of the button's icon, clear of any frame around it. It is a lambda
    // because the icon has to be read afresh after each theme.
    auto swatchCentre = [&] {
        const QImage image = page->PaintBox1->icon().pixmap(page->PaintBox1->iconSize()).toImage();
        return image.pixelColor(image.width() / 2, image.height() / 2).rgb();
    };
    // The button is right before a theme is involved, so a later difference comes from the theme.
    EXPECT_EQ(swatchCentre(), ToQColor(bar->GetSeriesColor()).rgb());

    QWidget* sheet = nullptr;
    for (int i = 0; i < form->MainPage->count(); ++i)
        if (form->MainPage->tabText(i) == "Themes") sheet = form->MainPage->widget(i);
    ASSERT_NE(sheet, nullptr);
    for (const char* theme : {"Microsoft\u00ae Excel", "Opera", "Gray scale"}) {
        SCOPED_TRACE(theme);
        // Read anew on each turn, since each theme is compared with the one before it and not with
        // the first colour.
        const TColor before = bar->GetSeriesColor();
        form->MainPage->setCurrentWidget(sheet);
        // Showing the sheet creates the selector the first time; on later turns the same one is
        // found again.
        QApplication::processEvents();
        auto* selector = sheet->findChild<TChartThemeSelector*>();
        ASSERT_NE(selector, nullptr);
        // Found by its text, and still null if no theme has that name, which the assertion reports
        // before the node is used.
        QTreeWidgetItem* node = nullptr;
        for (int i = 0; i < selector->StandardNode()->childCount(); ++i)
            if (selector->StandardNode()->child(i)->text(0) == QString::fromUtf8(theme)) node = selector->StandardNode()->child(i);
        ASSERT_NE(node, nullptr);
        selector->LBThemes->setCurrentItem(node);
        selector->BOK->click();
        EXPECT_NE(bar->GetSeriesColor(), before) << "the theme's palette recolours the bars";
        // The series page was in the background while the colour changed. Coming back must refresh
        // the button and keep the same series selected.
        form->MainPage->setCurrentWidget(form->TabSeries);
        QApplication::processEvents();
        EXPECT_EQ(page->EditedSeries(), bar);
        EXPECT_EQ(swatchCentre(), ToQColor(bar->GetSeriesColor()).rgb());
    }
}

}  // namespace

// Each theme's name shows whole in the list beside the preview, in the program's font.
TEST_F(ThemeSelectorTest, EveryThemeNameShowsWhole)
{
    // Set before the selector is made, so that the list is laid out in this font from the start.
    // The font belongs to the whole application.
    QApplication::setFont(FormFont());
    // Puts the font back however the test ends. The selector is declared after it and is therefore
    // gone before the font changes again.
    const struct RestoreFont {
        ~RestoreFont() { qbtest::RestoreApplicationFont(); }
    } restore;
    auto selector = Shown();
    selector->resize(640, 480);
    QApplication::processEvents();
    QTreeWidget* list = selector->LBThemes;
    const QFontMetrics metrics(list->font());
    for (QTreeWidgetItem* root : {selector->StandardNode(), selector->CurrentNode()}) {
        for (int i = 0; root && i < root->childCount(); ++i) {
            QTreeWidgetItem* node = root->child(i);
            const QRect place = list->visualItemRect(node);
            // Compares the full width of the text with the room in the list instead of looking for
            // an ellipsis: a name that starts at 60 and needs 120 fits only if the view is at
            // least 180 wide.
            const int needed = metrics.horizontalAdvance(node->text(0));
            EXPECT_LE(place.left() + needed, list->viewport()->width()) << node->text(0).toStdString();
        }
    }
}
