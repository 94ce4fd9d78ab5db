// The editors of the calendar, organisation chart, tree map, tag cloud, volume pipe, line point
// and bar join series driven offscreen: what each control writes, the item tree the
// organisation editor edits, and the series page finding each editor by its class name.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <string_view>

#include "chart/editor/DuvCustomShapeEditor.h"
#include "chart/editor/DuvEdiFont.h"
#include "chart/editor/DuvEdiSeri.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvMargins.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvSourceEdit.h"
#include "chart/editor/support_SeriesEditors.h"
#include "chart/series-ext/DuvSurfaPalette.h"
#include "chart/series-ext/MyPoint.h"
#include "chart/series-ext/widgets/DuvBarJoinEditor.h"
#include "chart/series-ext/widgets/DuvCalendarEditor.h"
#include "chart/series-ext/widgets/DuvGriEd.h"
#include "chart/series-ext/widgets/DuvLinePointEditor.h"
#include "chart/series-ext/widgets/DuvOrgSeriesEditor.h"
#include "chart/series-ext/widgets/DuvTagCloudEditor.h"
#include "chart/series-ext/widgets/DuvTreeMapSeriesEditor.h"
#include "chart/series-ext/widgets/DuvVolumePipeEditor.h"
#include "chart/series-ext/widgets/support_SeriesExtEditors.h"
#include "chart/series/ChartSeriesCopy.h"
#include "platform/ui/FormTable.h"

namespace {

using seriesexteditortest::EditorFixture;

using seriesexteditortest::TChange;

class SpecialEditors : public EditorFixture {
protected:
    template <class E>
    std::unique_ptr<E> Open(TPersistent* series)
    {
        return OpenEditor<E>(series, 480, 340);
    }
};

// ---------------------------------------------------------------- calendar

TEST_F(SpecialEditors, CalendarEditorBindsItsBoxesAndEmbedsTheCellPages)
{
    auto* series = Add<TCalendarSeries>("Calendar1");
    auto editor = Open<TCalendarSeriesEditor>(series);
    EXPECT_TRUE(editor->Built().Get<QCheckBox>("CBWeekDays")->isChecked());
    EXPECT_FALSE(editor->Built().Get<QCheckBox>("CBWeekUpper")->isChecked());
    EXPECT_TRUE(editor->Built().Get<QCheckBox>("CBNext")->isChecked());
    using C = TChange<TCalendarSeriesEditor, TCalendarSeries>;
    Drive(*editor, *series, std::vector<C>{
        {"weekdays", [](auto& e) { e.Built().template Get<QCheckBox>("CBWeekDays")->click(); },
         [](auto& s) { return !s.WeekDays()->Visible(); }},
        {"weekdays upper", [](auto& e) { e.Built().template Get<QCheckBox>("CBWeekUpper")->click(); },
         [](auto& s) { return s.WeekDays()->UpperCase(); }},
        {"trailing", [](auto& e) { e.Built().template Get<QCheckBox>("CBTrailing")->click(); },
         [](auto& s) { return !s.Trailing()->Visible(); }},
        {"today", [](auto& e) { e.Built().template Get<QCheckBox>("CBToday")->click(); },
         [](auto& s) { return !s.Today()->Visible(); }},
        {"months", [](auto& e) { e.Built().template Get<QCheckBox>("CBMonths")->click(); },
         [](auto& s) { return !s.Months()->Visible(); }},
        {"months upper", [](auto& e) { e.Built().template Get<QCheckBox>("CBMonthUpper")->click(); },
         [](auto& s) { return s.Months()->UpperCase(); }},
        {"previous", [](auto& e) { e.Built().template Get<QCheckBox>("CBPrevious")->click(); },
         [](auto& s) { return !s.PreviousButtonVisible(); }},
        {"next", [](auto& e) { e.Built().template Get<QCheckBox>("CBNext")->click(); },
         [](auto& s) { return !s.NextButtonVisible(); }},
    });
    // Every cell page holds the shape pages of its own cell.
    const TCalendarCell* cells[] = {series->Days(), series->WeekDays(), series->Today(),
                                    series->Sunday(), series->Trailing(), series->Months()};
    for (int i = 0; i < TCalendarSeriesEditor::kCellPages; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(editor->ShapeEditor(i), nullptr);
        EXPECT_EQ(editor->ShapeEditor(i)->Shape(), cells[i]);
        EXPECT_GT(editor->CellPages[static_cast<std::size_t>(i)]->count(), 3);
    }
    // The "Lines" page edits the grid pen, made on its first visit.
    EXPECT_EQ(editor->LinesEditor(), nullptr);
    editor->PageControl1->setCurrentWidget(editor->TabLines);
    ASSERT_NE(editor->LinesEditor(), nullptr);
    EXPECT_EQ(editor->LinesEditor()->Tag(), &series->Pen());
    // Shown again, the pages stay and the boxes show the series.
    series->WeekDays()->SetVisible(true);
    editor->hide();
    editor->show();
    EXPECT_TRUE(editor->Built().Get<QCheckBox>("CBWeekDays")->isChecked());
    EXPECT_EQ(editor->ShapeEditor(0)->Shape(), series->Days());
}

// ---------------------------------------------------------------- organisation chart

class OrgEditor : public SpecialEditors {
protected:
    // Boss with Ann and Bob under it, Dan under Ann, and a second top item Eve.
    OrgEditor()
    {
        series = new TOrgSeries(&owner);
        series->SetName("Org1");
        series->SetParentChart(chart);
        series->AddOrgItem("Boss\rof all", -1);
        series->AddOrgItem("Ann", 0);
        series->AddOrgItem("Bob", 0);
        series->AddOrgItem("Dan", 1);
        series->AddOrgItem("Eve", -1);
    }
    // "caption(item)" of every node, depth first, children in brackets.
    static std::string TreeText(QTreeWidget* tree)
    {
        std::function<std::string(QTreeWidgetItem*)> text = [&](QTreeWidgetItem* node) {
            std::string s = node->text(0).toStdString() + "(" + std::to_string(node->data(0, Qt::UserRole).toInt()) + ")";
            if (node->childCount() == 0) return s;
            s += "[";
            for (int i = 0; i < node->childCount(); ++i) s += (i ? " " : "") + text(node->child(i));
            return s + "]";
        };
        std::string s;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) s += (i ? " " : "") + text(tree->topLevelItem(i));
        return s;
    }
    static void Select(TOrgSeriesEditor& editor, int item)
    {
        for (QTreeWidgetItemIterator it(editor.TreeNodes); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toInt() == item) editor.TreeNodes->setCurrentItem(*it);
    }
    TOrgSeries* series = nullptr;
};

TEST_F(OrgEditor, TreeOperationsOnTheSeries)
{
    const std::vector<TOrgTreeNode> nodes = series->TreeNodes();
    std::string order;
    for (const TOrgTreeNode& node : nodes) order += node.Caption + ":" + std::to_string(node.Parent) + " ";
    EXPECT_EQ(order, "Boss:-1 Ann:0 Dan:1 Bob:0 Eve:-1 ");
    series->ManualData = false;
    EXPECT_EQ(series->AddItemByHand(-1), 5);
    EXPECT_EQ(series->Labels().GetLabelText(5), "#5");
    EXPECT_EQ(series->Item(5)->Superior(), -1);
    EXPECT_TRUE(series->ManualData);
    EXPECT_EQ(series->AddItemByHand(3), 6);
    EXPECT_EQ(series->Item(6)->Superior(), 3);
    // Ann goes with Dan and Dan's new item; Boss comes before her.
    series->ManualData = false;
    EXPECT_EQ(series->DeleteItemByHand(1), 0);
    EXPECT_TRUE(series->ManualData);
    EXPECT_EQ(series->PointCount(), 4);
    order.clear();
    for (const TOrgTreeNode& node : series->TreeNodes()) order += node.Caption + " ";
    EXPECT_EQ(order, "Boss Bob Eve #5 ");
    EXPECT_EQ(series->DeleteItemByHand(0), 0);
    EXPECT_EQ(series->DeleteItemByHand(7), -1);
    series->UseDefaultFormat(0, false);
    EXPECT_NE(series->Item(0)->PeekFormat(), nullptr);
    series->UseDefaultFormat(0, true);
    EXPECT_EQ(series->Item(0)->PeekFormat(), nullptr);
    EXPECT_EQ(series->ItemShape(0), series->Format());
}

TEST_F(OrgEditor, TreeFromTheHierarchyAndSelectionLoadsWithoutWriting)
{
    auto editor = Open<TOrgSeriesEditor>(series);
    EXPECT_EQ(TreeText(editor->TreeNodes), "Boss(0)[Ann(1)[Dan(3)] Bob(2)] Eve(4)");
    EXPECT_TRUE(editor->TreeNodes->topLevelItem(0)->isExpanded());
    EXPECT_TRUE(editor->TreeNodes->isEnabled());
    const std::string before = Saved();
    Select(*editor, 0);
    EXPECT_EQ(editor->Memo1->toPlainText(), "Boss\nof all");
    EXPECT_TRUE(editor->CBDefault->isChecked());
    Select(*editor, 3);
    EXPECT_EQ(editor->Memo1->toPlainText(), "Dan");
    EXPECT_EQ(Saved(), before) << "selecting wrote to the series";
    // The pages from the third on show only an item's own format.
    ASSERT_GT(editor->PageItem->count(), 3);
    EXPECT_EQ(editor->PageItem->tabText(editor->PageItem->count() - 1), "Margins");
    for (int i = 2; i < editor->PageItem->count(); ++i) EXPECT_FALSE(editor->PageItem->isTabVisible(i)) << i;
}

TEST_F(OrgEditor, AddAndDeleteItems)
{
    auto editor = Open<TOrgSeriesEditor>(series);
    editor->TreeNodes->setCurrentItem(nullptr);
    editor->SBAdd->click();
    EXPECT_EQ(series->PointCount(), 6);
    EXPECT_EQ(series->Labels().GetLabelText(5), "#5");
    EXPECT_EQ(series->Item(5)->Superior(), -1);
    EXPECT_EQ(editor->SelectedItem(), 5);
    EXPECT_TRUE(series->ManualData);
    // Under the selected item.
    Select(*editor, 2);
    editor->SBAdd->click();
    EXPECT_EQ(series->Item(6)->Superior(), 2);
    EXPECT_EQ(TreeText(editor->TreeNodes), "Boss(0)[Ann(1)[Dan(3)] Bob(2)[#6(6)]] Eve(4) #5(5)");
    // Ann with Dan goes; the item before her is selected.
    Select(*editor, 1);
    editor->SBDelete->click();
    EXPECT_EQ(series->PointCount(), 5);
    EXPECT_EQ(TreeText(editor->TreeNodes), "Boss(0)[Bob(1)[#6(4)]] Eve(2) #5(3)");
    EXPECT_EQ(editor->SelectedItem(), 0);
    while (series->PointCount() > 0) editor->SBDelete->click();
    EXPECT_FALSE(editor->TreeNodes->isEnabled());
    EXPECT_FALSE(editor->SBDelete->isEnabled());
    EXPECT_TRUE(editor->PageItem->isHidden());
}

TEST_F(OrgEditor, ItemPagesWriteTheSelectedItem)
{
    auto editor = Open<TOrgSeriesEditor>(series);
    Select(*editor, 1);
    static bool clipped;
    clipped = series->ItemShape(1)->ClipText();
    using C = TChange<TOrgSeriesEditor, TOrgSeries>;
    Drive(*editor, *series, std::vector<C>{
        {"text", [](auto& e) { e.Memo1->setPlainText("Ann\nSmith"); },
         [](auto& s) { return s.Item(1)->Text() == "Ann\rSmith" && s.ManualData; }},
        {"alignment", [](auto& e) { e.ComboAlign->setCurrentIndex(1); },
         [](auto& s) { return s.Item(1)->PeekFormat() && s.Item(1)->PeekFormat()->TextAlignment() == taRightJustify; }},
        {"visible", [](auto& e) { e.CBVisible->click(); }, [](auto& s) { return !s.ItemShape(1)->Visible(); }},
        {"clip", [](auto& e) { e.CBClip->click(); }, [](auto& s) { return s.ItemShape(1)->ClipText() != clipped; }},
        {"width", [](auto& e) { e.SEWidth->setValue(120); },
         [](auto& s) { return s.Item(1)->Width() == 120 && !s.ItemShape(1)->AutoSize(); }},
    });
    EXPECT_EQ(editor->TreeNodes->currentItem()->text(0), "Ann");
    EXPECT_FALSE(editor->CBDefault->isChecked());
    EXPECT_FALSE(editor->CBAuto->isChecked());
    // Only the selected item has a format of its own.
    EXPECT_EQ(series->Item(0)->PeekFormat(), nullptr);
    EXPECT_TRUE(series->Format()->Visible());
    // A cursor picked by name.
    const int hand = editor->CBCursor->findText("DuvHand");
    ASSERT_GE(hand, 0);
    editor->CBCursor->setCurrentIndex(hand);
    EXPECT_EQ(series->ItemShape(1)->Cursor(), crDuvHand);
}

TEST_F(OrgEditor, UseDefaultFormatFreesTheItemsOwn)
{
    auto editor = Open<TOrgSeriesEditor>(series);
    Select(*editor, 2);
    editor->CBDefault->click();
    ASSERT_NE(series->Item(2)->PeekFormat(), nullptr);
    for (int i = 2; i < editor->PageItem->count(); ++i) EXPECT_TRUE(editor->PageItem->isTabVisible(i)) << i;
    EXPECT_EQ(editor->ItemShapeEditor()->Shape(), series->Item(2)->PeekFormat());
    EXPECT_EQ(editor->ItemMarginsEditor()->Tag(), series->Item(2)->PeekFormat()->Margins());
    editor->CBDefault->click();
    EXPECT_EQ(series->Item(2)->PeekFormat(), nullptr);
    EXPECT_EQ(series->ItemShape(2), series->Format());
    EXPECT_EQ(editor->ItemShapeEditor()->Shape(), series->Format());
    for (int i = 2; i < editor->PageItem->count(); ++i) EXPECT_FALSE(editor->PageItem->isTabVisible(i)) << i;
}

TEST_F(OrgEditor, TreeFollowsTheSeries)
{
    auto editor = Open<TOrgSeriesEditor>(series);
    // Points added elsewhere show when the user comes back to the tree.
    series->AddOrgItem("Fay", 4);
    editor->PageControl1->setCurrentWidget(editor->TabFormat);
    editor->PageControl1->setCurrentWidget(editor->TabNodes);
    EXPECT_EQ(TreeText(editor->TreeNodes), "Boss(0)[Ann(1)[Dan(3)] Bob(2)] Eve(4)[Fay(5)]");
    // A data-changed event of the series builds it at once.
    series->AddOrgItem("Gus", -1);
    TDuvSeriesEvent event(TSeriesEventKind::DataChanged, series);
    chart->DispatchEvent(event);
    EXPECT_NE(TreeText(editor->TreeNodes).find("Gus(6)"), std::string::npos);
    // The tabs of the series' format and pen.
    editor->PageControl1->setCurrentWidget(editor->TabFormat);
    ASSERT_NE(editor->TabEditor(editor->TabFormat), nullptr);
    EXPECT_EQ(editor->TabEditor(editor->TabFormat)->Tag(), series->Format());
    editor->PageControl1->setCurrentWidget(editor->TabLines);
    EXPECT_EQ(editor->TabEditor(editor->TabLines)->Tag(), &series->Pen());
    // Options.
    editor->PageControl1->setCurrentWidget(editor->TabOptions);
    editor->Built().Get<QComboBox>("CBLineStyle")->setCurrentIndex(1);
    EXPECT_EQ(series->LineStyle(), lsDiagonal);
    editor->Built().Get<QScrollBar>("SBHoriz")->setValue(30);
    EXPECT_EQ(series->Spacing()->Horizontal(), 30);
    // Gone, the editor leaves the chart's listeners.
    const int listeners = chart->Listeners().Count();
    editor.reset();
    EXPECT_EQ(chart->Listeners().Count(), listeners - 1);
}

// The item the user chose keeps what is typed next when the data changed under the tree:
// an earlier point deleted elsewhere moves it to a new number, and another series of the class
// shown in the same editor has no item chosen, whatever number was chosen before.
TEST_F(OrgEditor, WhatIsTypedGoesToTheItemChosen)
{
    auto* other = new TOrgSeries(&owner);
    other->SetName("Org2");
    other->SetParentChart(chart);
    for (const char* name : {"P", "Q", "R", "S", "T"}) other->AddOrgItem(name, -1);
    const auto texts = [](TOrgSeries* s) {
        std::string all;
        for (int i = 0; i < s->Items()->Count(); ++i) all += s->Item(i)->Text() + " ";
        return all;
    };
    auto editor = Open<TOrgSeriesEditor>(series);
    editor->PageControl1->setCurrentWidget(editor->TabNodes);
    Select(*editor, 3);  // Dan
    series->DeletePoint(2);  // Bob
    TDuvSeriesEvent event(TSeriesEventKind::DataChanged, series);
    chart->DispatchEvent(event);
    QApplication::processEvents();
    EXPECT_EQ(editor->SelectedItem(), 2);
    editor->Memo1->setPlainText("Dan2");
    EXPECT_EQ(texts(series), "Boss\rof all Ann Dan2 Eve ");

    editor->hide();
    editor->SetTag(other);
    editor->show();
    QApplication::processEvents();
    EXPECT_EQ(editor->SelectedItem(), -1);
    editor->Memo1->setPlainText("typed");
    EXPECT_EQ(texts(other), "P Q R S T ");
}

// With no item chosen (on opening, after the chosen item went elsewhere, after its series was
// swapped for a smaller one, after the tree lost its current node) the item pages show no item:
// every control that would edit one is off and empty, the own-format pages hide, and nothing
// typed there reaches the series.
TEST_F(OrgEditor, WithNoItemChosenTheItemPagesShowNone)
{
    auto* other = new TOrgSeries(&owner);
    other->SetName("Org2");
    other->SetParentChart(chart);
    other->AddOrgItem("Solo", -1);
    const struct {
        const char* Name;
        std::function<void(TOrgSeriesEditor&, TOrgSeries*&)> Act;
    } cases[] = {
        {"opened", [](auto&, auto&) {}},
        {"the node let go",
         [](auto& e, auto&) {
             Select(e, 2);
             e.CBDefault->click();
             e.TreeNodes->setCurrentItem(nullptr);
         }},
        {"the chosen item deleted elsewhere",
         [](auto& e, auto& s) {
             Select(e, 4);
             e.CBDefault->click();
             s->DeletePoint(4);
             TDuvSeriesEvent event(TSeriesEventKind::DataChanged, s);
             s->ParentChart()->DispatchEvent(event);
         }},
        {"another series with fewer items",
         [other](auto& e, auto& s) {
             Select(e, 3);
             e.CBDefault->click();
             e.hide();
             s = other;
             e.SetTag(other);
             e.show();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TOrgSeries* edited = series;
        auto editor = Open<TOrgSeriesEditor>(edited);
        editor->PageControl1->setCurrentWidget(editor->TabNodes);
        c.Act(*editor, edited);
        QApplication::processEvents();
        ASSERT_EQ(editor->SelectedItem(), -1);
        ASSERT_TRUE(editor->PageItem->isVisible());
        for (QWidget* control : std::initializer_list<QWidget*>{
                 editor->CBDefault, editor->Memo1, editor->BEdit, editor->ComboAlign, editor->CBCursor, editor->BCursor,
                 editor->CBVisible, editor->CBAuto, editor->SEWidth, editor->SEHeight, editor->CBClip, editor->SBDelete})
            EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
        EXPECT_FALSE(editor->CBDefault->isChecked());
        EXPECT_EQ(editor->Memo1->toPlainText(), "");
        EXPECT_EQ(editor->SEWidth->text(), "");
        EXPECT_EQ(editor->ComboAlign->currentIndex(), -1);
        for (int i = 2; i < editor->PageItem->count(); ++i) EXPECT_FALSE(editor->PageItem->isTabVisible(i)) << i;
        const std::string before = Saved();
        editor->Memo1->setPlainText("lost");
        editor->SEWidth->setValue(77);
        EXPECT_EQ(Saved(), before);
        // An item chosen again shows its own values.
        Select(*editor, 0);
        EXPECT_TRUE(editor->Memo1->isEnabled());
        EXPECT_EQ(editor->Memo1->toPlainText().toStdString(), edited == series ? "Boss\nof all" : "Solo");
        EXPECT_EQ(editor->SEWidth->text().toStdString(), std::to_string(edited->Item(0)->Width()));
        EXPECT_TRUE(editor->CBDefault->isEnabled());
    }
}

// ---------------------------------------------------------------- tree map

TEST_F(SpecialEditors, TreeMapEditorOptionsPaletteAndValue)
{
    auto* series = new TTreeMapSeries(&owner);
    series->SetName("TreeMap1");
    series->SetParentChart(chart);
    series->AddTreeMapItem("Root", -1, 10);
    series->AddTreeMapItem("Leaf", 0, 4.5);
    auto editor = Open<TTreeMapSeriesEditor>(series);
    EXPECT_FALSE(editor->Built().Get<QComboBox>("CBLineStyle")->isEnabled());
    using C = TChange<TTreeMapSeriesEditor, TTreeMapSeries>;
    Drive(*editor, *series, std::vector<C>{
        {"tiling", [](auto& e) { e.Built().template Get<QComboBox>("CBTilingStyle")->setCurrentIndex(1); },
         [](auto& s) { return s.MapStyle() == tmStrip; }},
        {"alignment", [](auto& e) { e.Built().template Get<QComboBox>("ComboFlat2")->setCurrentIndex(1); },
         [](auto& s) { return s.Format()->TextAlignment() == taRightJustify; }},
        {"colour each", [](auto& e) { e.Built().template Get<QCheckBox>("CBoxColorEach")->click(); },
         [](auto& s) { return s.ColorEachPoint() != TTreeMapSeries().ColorEachPoint(); }},
        {"colour style", [](auto& e) { e.Built().template Get<QComboBox>("CBColorStyle")->setCurrentIndex(1); },
         [](auto& s) { return s.ColorStyle() == csByValue; }},
    });
    editor->PageControl1->setCurrentWidget(editor->TabPalette);
    ASSERT_NE(editor->TabEditor(editor->TabPalette), nullptr);
    EXPECT_EQ(editor->TabEditor(editor->TabPalette)->Tag(), &series->Palette()->Series());
    // The value of the selected item.
    editor->PageControl1->setCurrentWidget(editor->TabNodes);
    for (QTreeWidgetItemIterator it(editor->TreeNodes); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == 1) editor->TreeNodes->setCurrentItem(*it);
    EXPECT_EQ(editor->EValue->text(), "4.5");
    editor->EValue->setText("7");
    emit editor->EValue->textEdited("7");
    EXPECT_EQ(series->GetYValue(1), 7);
    editor->EValue->setText("seven");
    emit editor->EValue->textEdited("seven");
    EXPECT_EQ(series->GetYValue(1), 7);
}

// ---------------------------------------------------------------- tag cloud

TEST_F(SpecialEditors, TagCloudEditorWritesEachControlAndSorts)
{
    auto* series = new TTagCloudSeries(&owner);
    series->SetName("Tags1");
    series->SetParentChart(chart);
    series->AddTag("small", 1);
    series->AddTag("large", 9);
    series->AddTag("middle", 5);
    auto editor = Open<TTagCloudEditor>(series);
    using C = TChange<TTagCloudEditor, TTagCloudSeries>;
    Drive(*editor, *series, std::vector<C>{
        {"filter", [](auto& e) { e.Built().template Get<QLineEdit>("EFilter")->setText("la"); emit e.Built().template Get<QLineEdit>("EFilter")->editingFinished(); },
         [](auto& s) { return s.Filter() == "la"; }},
        {"separation", [](auto& e) { e.Built().template Get<QSpinBox>("SESeparation")->setValue(12); },
         [](auto& s) { return s.TagSeparation() == 12; }},
        {"transparency", [](auto& e) { e.Built().template Get<QSlider>("TBTransp")->setValue(40); },
         [](auto& s) { return s.Transparency() == 40; }},
    });
    const bool clip = chart->ClipPoints();
    editor->CBClip->click();
    EXPECT_NE(chart->ClipPoints(), clip);
    editor->PageControl1->setCurrentWidget(editor->TabFont);
    ASSERT_NE(editor->TabEditor(editor->TabFont), nullptr);
    EXPECT_EQ(editor->TabEditor(editor->TabFont)->Tag(), series->Font());
    editor->PageControl1->setCurrentWidget(editor->TabBorder);
    EXPECT_EQ(editor->TabEditor(editor->TabBorder)->Tag(), &series->Pen());
    ASSERT_NE(editor->Grid3DPage(), nullptr);
    // By value, descending: the largest first.
    editor->CBSortBy->setCurrentIndex(1);
    editor->CBSortOrder->setCurrentIndex(1);
    editor->BSort->click();
    EXPECT_EQ(series->Labels().GetLabelText(0), "large");
    EXPECT_EQ(series->GetYValue(0), 9);
    EXPECT_EQ(series->Labels().GetLabelText(2), "small");
    editor->CBSortBy->setCurrentIndex(0);
    editor->CBSortOrder->setCurrentIndex(0);
    editor->BSort->click();
    EXPECT_EQ(series->Labels().GetLabelText(0), "large");
    EXPECT_EQ(series->Labels().GetLabelText(2), "small");
}

// ---------------------------------------------------------------- volume pipe

TEST_F(SpecialEditors, VolumePipeEditorWritesEachControl)
{
    auto* series = Add<TVolumePipeSeries>("Pipe1");
    series->Gradient()->SetDirection(gdLeftRight);
    auto editor = Open<TVolumePipeSeriesEditor>(series);
    // Any direction but top to bottom shows as the second item.
    EXPECT_EQ(editor->CBDirection->currentIndex(), 1);
    using C = TChange<TVolumePipeSeriesEditor, TVolumePipeSeries>;
    Drive(*editor, *series, std::vector<C>{
        {"cone", [](auto& e) { e.Built().template Get<QSpinBox>("SECone")->setValue(45); },
         [](auto& s) { return s.ConePercent() == 45; }},
        {"gradient", [](auto& e) { e.Built().template Get<QCheckBox>("CBGradient")->click(); },
         [](auto& s) { return !s.Gradient()->Visible(); }},
        {"top bottom", [](auto& e) { e.CBDirection->setCurrentIndex(0); },
         [](auto& s) { return s.Gradient()->Direction() == gdTopBottom; }},
        {"left right", [](auto& e) { e.CBDirection->setCurrentIndex(1); },
         [](auto& s) { return s.Gradient()->Direction() == gdRightLeft; }},
        {"clear", [](auto& e) { e.CBBrushClear->click(); }, [](auto& s) { return s.Brush().Style() == bsClear; }},
        {"solid", [](auto& e) { e.CBBrushClear->click(); }, [](auto& s) { return s.Brush().Style() == bsSolid; }},
        {"transparency", [](auto& e) { e.Built().template Get<QSlider>("TBTransp")->setValue(25); },
         [](auto& s) { return s.Transparency() == 25; }},
    });
    EXPECT_EQ(editor->Built().Get<QSpinBox>("SECone")->singleStep(), 5);
    EXPECT_EQ(editor->Built().Get<QLabel>("LTranspValue")->text(), "25");
    const struct {
        QWidget* Tab;
        const TPersistent* Edited;
    } tabs[] = {{editor->TabLines, series->LinesPen()}, {editor->TabPattern, &series->Brush()}};
    for (const auto& t : tabs) {
        EXPECT_EQ(editor->TabEditor(t.Tab), nullptr);
        editor->PageControl1->setCurrentWidget(t.Tab);
        ASSERT_NE(editor->TabEditor(t.Tab), nullptr);
        EXPECT_EQ(editor->TabEditor(t.Tab)->Tag(), t.Edited);
    }
}

// ---------------------------------------------------------------- line point and bar join

TEST_F(SpecialEditors, LinePointAndBarJoinEditorsAddTheirPenButtons)
{
    auto* points = Add<TMyPointSeries>("LinePoint1");
    auto linePoint = Open<TLinePointEditor>(points);
    EXPECT_EQ(linePoint->BLines->LinkedPen(), points->LinesPen());
    EXPECT_EQ(linePoint->BLines->text(), "&Lines...");
    EXPECT_EQ(linePoint->Pointer(), &points->Pointer());
    // The pointer editor's own controls still write.
    linePoint->Built().Get<QCheckBox>("CB3dPoint")->click();
    EXPECT_EQ(points->Pointer().Draw3D(), linePoint->Built().Get<QCheckBox>("CB3dPoint")->isChecked());

    auto* bars = Add<TBarJoinSeries>("BarJoin1");
    auto barJoin = Open<TBarJoinEditor>(bars);
    EXPECT_EQ(barJoin->BJoin->LinkedPen(), bars->JoinPen());
    EXPECT_EQ(barJoin->BJoin->text(), "&Join...");
    barJoin->Built().Get<QSpinBox>("SEBarWidth")->setValue(55);
    EXPECT_EQ(bars->BarWidthPercent(), 55);
}

// ---------------------------------------------------------------- items chosen in a list or tree

// The controls a form shows for the item chosen in a list or tree: the rows in the list's sheet
// whose reason for being unbound is that they edit the item chosen.
std::vector<const TControlRow*> RowsOfTheChosen(const TControlTable& table, const TControlRow& picker)
{
    const auto parentOf = [&](const TControlRow& row) { return *row.Parent ? table.Find(row.Parent) : nullptr; };
    const TControlRow* sheet = parentOf(picker);
    while (sheet && sheet->Kind != TControlKind::TabSheet) sheet = parentOf(*sheet);
    std::vector<const TControlRow*> rows;
    for (const TControlRow& row : table.Rows) {
        const std::string_view reason = row.Unbound;
        if (&row == &picker || !reason.starts_with("edits the") || reason.find(" chosen in the ") == reason.npos) continue;
        const TControlRow* above = parentOf(row);
        while (sheet && above && above != sheet) above = parentOf(*above);
        if (!sheet || above == sheet) rows.push_back(&row);
    }
    return rows;
}

// A control that shows no value: an empty or designed text, no tick, no choice.
bool ShowsNothing(QWidget* control, const TControlRow& row)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->text() == QString(row.Text);
    if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) return memo->toPlainText().isEmpty();
    if (auto* box = qobject_cast<QAbstractButton*>(control)) return !box->isCheckable() || !box->isChecked();
    if (auto* combo = qobject_cast<QComboBox*>(control)) return combo->currentIndex() < 0;
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(control)) return spin->text().isEmpty();
    return true;  // a track bar always stands somewhere
}

// Every editor form of a series with a list or tree that chooses the item other controls edit:
// an item chosen, then none, those controls are off and show nothing of the item before.
TEST_F(SpecialEditors, WithNoItemChosenInAListItsControlsShowNothing)
{
    int walked = 0;
    for (const TEditorFormClass& entry : RegisteredEditorFormClasses()) {
        const TControlTable* table = entry.Table;
        if (!table || !table->Edited || !table->Edited().InheritsFrom(TChartSeries::StaticClass())) continue;
        std::unique_ptr<TDuvEditorForm> form;
        for (const TControlRow& picker : table->Rows) {
            if (picker.Kind != TControlKind::ListBox && picker.Kind != TControlKind::Custom) continue;
            const std::vector<const TControlRow*> rows = RowsOfTheChosen(*table, picker);
            if (rows.empty()) continue;
            SCOPED_TRACE(entry.Name + " / " + picker.Name);
            if (!form) {
                TChartSeries* series = CreateChartSeries(&owner, chart, table->Edited(), nullptr);
                series->FillSampleValues(0);
                form.reset(entry.Create(nullptr));
                // The series page around the editors: with no child chosen its rows edit the marks.
                if (dynamic_cast<TFormDuvSeries*>(form.get())) break;
                form->SetTag(series);
                form->resize(560, 400);
                form->show();
                QApplication::processEvents();
            }
            auto* view = qobject_cast<QAbstractItemView*>(form->Built().Control(picker.Name));
            if (!view) continue;
            editortest::Reveal(view, form.get());
            ASSERT_GT(view->model()->rowCount(), 0) << "no item to choose on the sample";
            view->setCurrentIndex(view->model()->index(0, 0));
            QApplication::processEvents();
            view->setCurrentIndex(QModelIndex());
            QApplication::processEvents();
            ++walked;
            for (const TControlRow* row : rows) {
                QWidget* control = form->Built().Control(row->Name);
                EXPECT_FALSE(control->isEnabled()) << row->Name;
                EXPECT_TRUE(ShowsNothing(control, *row)) << row->Name;
            }
        }
    }
    EXPECT_GE(walked, 5);
}

// What the current row of a list or tree shows (its item's name); empty with none chosen.
std::string ChosenText(QAbstractItemView* view)
{
    const QModelIndex at = view->currentIndex();
    return at.isValid() ? at.data().toString().toStdString() : std::string();
}

// The rows from the top down to the current row of a list or tree; empty with none chosen.
std::vector<int> ChosenPath(QAbstractItemView* view)
{
    std::vector<int> path;
    for (QModelIndex at = view->currentIndex(); at.isValid(); at = at.parent()) path.insert(path.begin(), at.row());
    return path;
}

// Every editor form with a list or tree that chooses an item, its last item chosen (the one an
// earlier point's deletion moves): the series' data changed elsewhere, the list shows that item
// or none, never another one at the old row; shown for another series of the class, it chooses
// what it chooses on opening for that series, not the old row.
class ChosenItemWalk : public SpecialEditors {
protected:
    struct TOpened {
        TChartSeries* Series = nullptr;
        std::unique_ptr<TDuvEditorForm> Form;
        QAbstractItemView* View = nullptr;
    };
    // The form of entry on a new sample series, with its list picker in sight; no view when
    // the form has none by that name.
    TOpened Open(const TEditorFormClass& entry, const TControlRow& picker)
    {
        TOpened opened;
        opened.Series = CreateChartSeries(&owner, chart, entry.Table->Edited(), nullptr);
        opened.Series->FillSampleValues(0);
        opened.Form.reset(entry.Create(nullptr));
        // The series page around the editors: with no child chosen its rows edit the marks.
        if (dynamic_cast<TFormDuvSeries*>(opened.Form.get())) return opened;
        opened.Form->SetTag(opened.Series);
        opened.Form->resize(560, 400);
        opened.Form->show();
        QApplication::processEvents();
        opened.View = qobject_cast<QAbstractItemView*>(opened.Form->Built().Control(picker.Name));
        if (opened.View) editortest::Reveal(opened.View, opened.Form.get());
        return opened;
    }
    // The last item depth first: the last row at each level down.
    static QModelIndex LastItem(const QAbstractItemModel& model)
    {
        QModelIndex at;
        while (model.rowCount(at) > 0) at = model.index(model.rowCount(at) - 1, 0, at);
        return at;
    }
    void Announce(TChartSeries* series)
    {
        TDuvSeriesEvent event(TSeriesEventKind::DataChanged, series);
        chart->DispatchEvent(event);
    }
};

TEST_F(ChosenItemWalk, TheItemChosenStaysChosenOrNone)
{
    const struct {
        const char* Name;
        std::function<void(TChartSeries&)> Change;
    } changes[] = {
        {"point 0 deleted", [](TChartSeries& s) { s.DeletePoint(0); }},
        {"point 1 deleted", [](TChartSeries& s) { s.DeletePoint(1); }},
        {"point 2 deleted", [](TChartSeries& s) { s.DeletePoint(2); }},
        {"the series refilled", [](TChartSeries& s) { s.FillSampleValues(0); }},
        {"another series of the class", nullptr},
    };
    int walked = 0;
    for (const TEditorFormClass& entry : RegisteredEditorFormClasses()) {
        const TControlTable* table = entry.Table;
        if (!table || !table->Edited || !table->Edited().InheritsFrom(TChartSeries::StaticClass())) continue;
        for (const TControlRow& picker : table->Rows) {
            if (picker.Kind != TControlKind::ListBox && picker.Kind != TControlKind::Custom) continue;
            if (RowsOfTheChosen(*table, picker).empty()) continue;
            for (const auto& change : changes) {
                SCOPED_TRACE(entry.Name + " / " + picker.Name + " / " + change.Name);
                TOpened opened = Open(entry, picker);
                QAbstractItemView* view = opened.View;
                if (!view) break;
                const QModelIndex last = LastItem(*view->model());
                if (!last.isValid() || last == view->model()->index(0, 0)) break;  // one item: nothing moves
                view->setCurrentIndex(last);
                QApplication::processEvents();
                const std::string chosen = ChosenText(view);
                ASSERT_FALSE(chosen.empty());
                ++walked;
                if (!change.Change) {
                    TOpened fresh = Open(entry, picker);
                    opened.Form->hide();
                    opened.Form->SetTag(fresh.Series);
                    opened.Form->show();
                    QApplication::processEvents();
                    EXPECT_EQ(ChosenPath(view), ChosenPath(fresh.View)) << "chose " << chosen;
                    continue;
                }
                if (change.Name != std::string_view("the series refilled") && opened.Series->PointCount() < 3) continue;
                change.Change(*opened.Series);
                Announce(opened.Series);
                // Back from the data page, as the user would come.
                editortest::Reveal(view, opened.Form.get());
                QApplication::processEvents();
                const std::string now = ChosenText(view);
                EXPECT_TRUE(now.empty() || now == chosen) << "chose " << chosen << ", now " << now;
            }
        }
    }
    EXPECT_GE(walked, 5);
}

// ---------------------------------------------------------------- every editor

// Opening and closing each editor twice, the sanitizer build watching for leaks; each one is
// found by the series page through its series' class name and fits and names its controls.
TEST_F(SpecialEditors, TheSeriesTabEmbedsEachEditor)
{
    auto* org = Add<TOrgSeries>("Org1");
    org->AddOrgItem("Boss", -1);
    org->AddOrgItem("Ann", 0);
    const struct {
        TChartSeries* Series;
        const char* Editor;
    } cases[] = {
        {Add<TCalendarSeries>("Calendar1"), "TCalendarSeriesEditor"},
        {org, "TOrgSeriesEditor"},
        {Add<TTreeMapSeries>("TreeMap1"), "TTreeMapSeriesEditor"},
        {Add<TTagCloudSeries>("Tags1"), "TTagCloudEditor"},
        {Add<TVolumePipeSeries>("Pipe1"), "TVolumePipeSeriesEditor"},
        {Add<TMyPointSeries>("LinePoint1"), "TLinePointEditor"},
        {Add<TBarJoinSeries>("BarJoin1"), "TBarJoinEditor"},
    };
    for (int round = 0; round < 2; ++round) {
        TFormDuvSeries page;
        page.resize(620, 460);
        page.show();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.Editor);
            page.SetEditedSeries(c.Series);
            page.RefreshSeries();
            QApplication::processEvents();
            ASSERT_NE(page.SeriesEditor(), nullptr);
            EXPECT_EQ(page.SeriesEditor()->Tag(), c.Series);
            if (round == 1) continue;
            const std::string name = std::string(c.Editor).substr(1);
            auto check = [&](const std::string& shot) { seriesexteditortest::ExpectNamedAndFitting(&page, shot); };
            page.PageSeries->setCurrentWidget(page.TheTabSheet);
            auto* pages = page.SeriesEditor()->findChild<QTabWidget*>("PageControl1");
            ASSERT_NE(pages, nullptr);
            for (int i = 0; i < pages->count(); ++i) {
                if (!pages->isTabVisible(i)) continue;
                pages->setCurrentIndex(i);
                check(name + "-" + pages->tabText(i).toStdString());
            }
        }
    }
}

}  // namespace
