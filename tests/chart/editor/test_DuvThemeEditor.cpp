#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <memory>
#include <string>
#include <vector>

#include "chart/editor/DuvEditCha.h"
#include "chart/editor/DuvGalleryPanel.h"
#include "chart/editor/DuvThemeEditor.h"
#include "chart/editor/DuvThemes.h"
#include "chart/editor/support_ChartEditor.h"
#include "chart/editor/support_EditorTest.h"
#include "chart/engine/Chart.h"
#include "chart/engine/DuvProcs.h"
#include "chart/output/DuvStore.h"
#include "chart/series/ChartSeriesCopy.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesBar.h"
#include "platform/core/Streams.h"
#include "platform/ui/ScriptedUiServices.h"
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
        bar->SetParentChart(chart);
        line->SetParentChart(chart);
        const double ys[] = {3, 5, 2, 6, 4};
        for (int i = 0; i < 5; ++i) {
            bar->AddPointXY(i, ys[i]);
            line->AddPointXY(i, 7 - ys[i]);
        }
    }
    static std::string Text(TCustomChart* c)
    {
        TMemoryStream stream;
        SaveChartToStream(*c, stream, true, true);
        return stream.Bytes();
    }
    std::unique_ptr<TChartThemeSelector> Shown(TCustomChart* target = nullptr)
    {
        auto selector = std::make_unique<TChartThemeSelector>();
        selector->SetTargetChart(target ? target : chart);
        selector->show();
        QApplication::processEvents();
        return selector;
    }
    static void Choose(TChartThemeSelector& selector, QTreeWidgetItem* node)
    {
        selector.LBThemes->setCurrentItem(node);
        QApplication::processEvents();
    }

    qbtest::ScopedConfigDir config;
    TScriptedUiServices ui;
    TScopedUiServices scope{ui};
    TComponent owner{nullptr};
    TChart* chart = new TChart(&owner);
};

std::vector<std::string> ChildTexts(const QTreeWidgetItem* root)
{
    std::vector<std::string> texts;
    for (int i = 0; i < root->childCount(); ++i) texts.push_back(root->child(i)->text(0).toStdString());
    return texts;
}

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
        WriteEditorString("VCLThemesPath", c.Option);
        auto selector = Shown();
        QTreeWidget* tree = selector->LBThemes;
        ASSERT_EQ(tree->topLevelItemCount(), 3);
        EXPECT_EQ(tree->currentItem(), selector->CurrentNode());
        EXPECT_EQ(TChartThemeSelector::ImageOf(selector->CurrentNode()), CurrentThemeImage);
        QTreeWidgetItem* standard = selector->StandardNode();
        ASSERT_EQ(standard->childCount(), 13);
        EXPECT_TRUE(standard->isExpanded());
        for (int i = 0; i < 13; ++i) {
            EXPECT_EQ(standard->child(i)->text(0).toStdString(), DescriptionOf(ThemesList->ThemeAt(i)));
            EXPECT_EQ(TChartThemeSelector::ImageOf(standard->child(i)), i);
        }
        EXPECT_EQ(ChildTexts(selector->CustomNode()), c.Custom);
        for (int i = 0; i < selector->CustomNode()->childCount(); ++i)
            EXPECT_EQ(TChartThemeSelector::ImageOf(selector->CustomNode()->child(i)), 13 + i);
        EXPECT_FALSE(selector->BOK->isEnabled());
        EXPECT_TRUE(selector->BSaveAs->isEnabled());
    }
}

// A property each theme sets to a value the fixture chart does not have.
struct TThemeMark {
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
        ASSERT_NE(GetPropValue(&target, mark.Path), mark.Value);
        auto selector = Shown(&target);
        Choose(*selector, selector->StandardNode()->child(mark.Index));
        EXPECT_EQ(GetPropValue(selector->PreviewChart(), mark.Path), mark.Value);
        EXPECT_EQ(selector->PreviewChart()->CountSeries(), 2);
        EXPECT_EQ(Text(&target), before);
        EXPECT_TRUE(selector->BOK->isEnabled());
        EXPECT_FALSE(selector->BSaveAs->isEnabled());
        EXPECT_EQ(selector->SelectedThemeClass(), ThemesList->ThemeAt(mark.Index));

        selector->BOKClick();
        EXPECT_EQ(GetPropValue(&target, mark.Path), mark.Value);
        EXPECT_FALSE(selector->BOK->isEnabled());
        EXPECT_EQ(target.CountSeries(), 2);

        // "Current" shows the chart as it now is.
        Choose(*selector, selector->CurrentNode());
        EXPECT_EQ(GetPropValue(selector->PreviewChart(), mark.Path), mark.Value);
        EXPECT_FALSE(selector->BOK->isEnabled());
        EXPECT_TRUE(selector->BSaveAs->isEnabled());
        EXPECT_EQ(selector->SelectedThemeClass(), nullptr);
    }
}

TEST_F(ThemeSelectorTest, RootsAndNothingSelectedShowNothing)
{
    auto selector = Shown();
    Choose(*selector, selector->StandardNode()->child(4));
    const std::string shown = Text(selector->PreviewChart());
    for (QTreeWidgetItem* node : {selector->StandardNode(), selector->CustomNode()}) {
        Choose(*selector, node);
        EXPECT_EQ(Text(selector->PreviewChart()), shown);
        EXPECT_TRUE(selector->BOK->isEnabled());
    }
}

TEST_F(ThemeSelectorTest, ClosingWithAThemeNotAppliedAsks)
{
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
        const TVariant colour = GetPropValue(chart, "Color");
        auto selector = Shown();
        Choose(*selector, selector->StandardNode()->child(4));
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
            selector->BOKClick();
            selector->reject();
            EXPECT_FALSE(selector->isVisible());
        }
        SetPropValue(chart, "Color", colour);
    }
}

TEST_F(ThemeSelectorTest, GalleryShowsEveryThemeOnCopiesAndPicksTheTreeNode)
{
    qbtest::TempDir folder;
    SaveChartToFile(*chart, folder.file("Mine.duv"), false, false);
    WriteEditorString("VCLThemesPath", folder.path().string());
    const std::string before = Text(chart);
    auto selector = Shown();
    selector->PageControl1->setCurrentWidget(selector->TabGallery);
    QApplication::processEvents();
    TChartGalleryPanel* gallery = selector->ChartGalleryPanel1;
    ASSERT_EQ(gallery->Charts().Count(), 14);
    for (int i = 0; i < 14; ++i) {
        TGalleryChart* mini = gallery->GetChart(i);
        EXPECT_EQ(mini->Tag(), i);
        EXPECT_TRUE(mini->GetBackImage()->HasGraphic()) << i;
    }
    EXPECT_EQ(gallery->GetChart(13)->Caption(), "Mine");
    EXPECT_EQ(Text(chart), before);
    // "Current" selected: the first chart is.
    EXPECT_EQ(gallery->SelectedChart, gallery->GetChart(0));

    gallery->SelectChart(gallery->GetChart(4));
    EXPECT_EQ(selector->LBThemes->currentItem(), selector->StandardNode()->child(4));
    EXPECT_EQ(GetPropValue(selector->PreviewChart(), "Color"), TVariant(0xC4C4C4));
    EXPECT_TRUE(selector->BOK->isEnabled());
    EXPECT_FALSE(selector->BSaveAs->isEnabled());
    EXPECT_EQ(Text(chart), before);

    // Choosing a tree node selects its mini chart.
    Choose(*selector, selector->CustomNode()->child(0));
    EXPECT_EQ(gallery->SelectedChart, gallery->GetChart(13));
    EXPECT_EQ(Text(chart), before);
}

TEST_F(ThemeSelectorTest, ModalRunAnswersTheChosenStandardTheme)
{
    ASSERT_EQ(ThemeSelectorHook, &ShowThemeSelector);
    struct Case {
        const char* Name;
        bool PressOK;
        const TClassInfo* Answer;
    };
    const Case cases[] = {
        {"ok", true, ThemesList->ThemeAt(4)},
        {"cancel", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QTimer::singleShot(0, [&] {
            TChartThemeSelector* selector = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* s = dynamic_cast<TChartThemeSelector*>(w); s && s->isVisible()) selector = s;
            ASSERT_NE(selector, nullptr);
            selector->LBThemes->setCurrentItem(selector->StandardNode()->child(4));
            if (c.PressOK) {
                selector->BOK->click();
            } else {
                ui.Push(TUiAnswer::Press(mrNo));
                selector->BCancel->click();
            }
        });
        TChart target;
        CloneChartContents(&target, chart, &target, true);
        EXPECT_EQ(ThemeSelectorHook(&target), c.Answer);
        EXPECT_EQ(GetPropValue(&target, "Color") == TVariant(0xC4C4C4), c.PressOK);
    }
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
    EXPECT_EQ(pages->currentWidget(), active);
    QWidget* sheet = pages->widget(themes);
    EXPECT_EQ(sheet->findChild<TChartThemeSelector*>(), nullptr);

    pages->setCurrentWidget(sheet);
    QApplication::processEvents();
    auto* selector = sheet->findChild<TChartThemeSelector*>();
    ASSERT_NE(selector, nullptr);
    EXPECT_TRUE(selector->Embedded());
    EXPECT_EQ(selector->TargetChart(), chart);
    EXPECT_FALSE(selector->BCancel->isVisible());
    EXPECT_EQ(selector->BOK->text().toStdString(), "&Apply");
    EXPECT_TRUE(selector->isVisible());

    // Applying themes the edited chart and closes nothing.
    selector->LBThemes->setCurrentItem(selector->StandardNode()->child(4));
    selector->BOK->click();
    EXPECT_EQ(GetPropValue(chart, "Color"), TVariant(0xC4C4C4));
    EXPECT_TRUE(selector->isVisible());
    EXPECT_FALSE(selector->BOK->isEnabled());

    // Coming back to the sheet keeps the one selector.
    pages->setCurrentIndex(0);
    pages->setCurrentWidget(sheet);
    EXPECT_EQ(sheet->findChildren<TChartThemeSelector*>().size(), 1);
}

}  // namespace
