// The map editor driven as a user would: the shape list with add, delete and sort, the values,
// format and points of the selected shape (a point dragged in the small chart with the mouse, a
// grid cell typed), the map's options, marks, shadow and emboss; and the double bar editor with
// its options, the two bar editors and the left chart's editor, both found by the series tab.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <functional>

#include "chart/editor/DuvBarEdit.h"
#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvEdiSeri.h"
#include "chart/editor/DuvSourceEdit.h"
#include "chart/editor/DuvEdit.h"
#include "chart/editor/DuvEditCha.h"
#include "chart/editor/DuvEditTools.h"
#include "chart/editor/DuvLisB.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvShadowEditor.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "chart/output/widgets/ChartGrid.h"
#include "chart/series-ext/DuvDoubleHorizBar.h"
#include "chart/series-ext/DuvMapSeries.h"
#include "chart/series-ext/widgets/DuvDoubleHorizBarEditor.h"
#include "chart/series-ext/widgets/DuvMapSeriesEdit.h"
#include "chart/editor/support_SeriesEditors.h"
#include "chart/series-ext/widgets/support_SeriesExtEditors.h"
#include "chart/series/Series.h"
#include "chart/tools/DuvSubChart.h"
#include "chart/tools/support_ToolsTest.h"
#include "platform/ui/ScriptedUiServices.h"

namespace {

using seriesexteditortest::EditorFixture;
using seriesexteditortest::TChange;
using editortest::Reveal;

// Fixture for the map cases: a test builds its map with AddMap, opens the editor on it and reads
// the list back with Rows. ui holds the scripted answers for dialogs and scope refers to it, so
// scope has to stay declared after ui: members are destroyed in reverse order, and ui must outlive
// it.
class MapEditor : public EditorFixture {
protected:
    // Makes one triangle per text, with Z counting up from 1. For {"A", "B"} shape 0 has the
    // corners (1,0), (2,0), (2,2) and Z 1, and shape 1 has (2,0), (3,0), (3,2) and Z 2. Several
    // tests rely on these numbers, so changing the geometry here breaks their expectations. An
    // empty list gives a map without shapes.
    TMapSeries* AddMap(std::initializer_list<const char*> texts)
    {
        auto* map = new TMapSeries(&owner);
        map->SetName("Map1");
        map->SetParentChart(chart);
        double z = 1;
        for (const char* text : texts) {
            TDuvPolygon* shape = map->Shapes()->AddPolygon();
            shape->AddXY(z, 0);
            shape->AddXY(z + 1, 0);
            shape->AddXY(z + 1, 2);
            shape->SetText(text);
            // The shape takes the current z and the increment serves the next one; the corners
            // above must therefore be added before this line.
            shape->SetZ(z++);
        }
        return map;
    }
    // The caller owns the editor, so a test can drop it before it frees the map.
    std::unique_ptr<TMapSeriesEditor> Open(TMapSeries* map) { return OpenEditor<TMapSeriesEditor>(map, 520, 360); }
    // Reads the texts in the order the list shows them, which is the sorted order while sorting is
    // on and not the order of the map's shapes.
    static std::vector<std::string> Rows(const TMapSeriesEditor& editor)
    {
        std::vector<std::string> rows;
        for (int i = 0; i < editor.ListShapes->count(); ++i) rows.push_back(editor.ListShapes->item(i)->text().toStdString());
        return rows;
    }
    TScriptedUiServices ui;
    TScopedUiServices scope{ui};
};

// With no shape there is nothing to bind, so the three shape pages and Delete are disabled and the
// Z field falls back to "0" instead of staying blank.
TEST_F(MapEditor, WithoutShapesTheShapeControlsAreOff)
{
    auto editor = Open(AddMap({}));
    for (QWidget* tab : {editor->TabValues, editor->TabFormat, editor->TabPoints}) EXPECT_FALSE(tab->isEnabled());
    EXPECT_FALSE(editor->BDelete->isEnabled());
    EXPECT_EQ(editor->ListShapes->count(), 0);
    EXPECT_EQ(editor->EZ->text(), "0");
}

// Follows the selection through the whole life of the list: none, row 0, row 1, back to row 0, and
// none again at -1. The controls that need a shape must switch on and off with it.
TEST_F(MapEditor, AddAndDeleteShapes)
{
    TMapSeries* map = AddMap({});
    auto editor = Open(map);
    editor->PageControl1->setCurrentWidget(editor->TabShapes);
    editor->BAdd->click();
    editor->BAdd->click();
    // Fatal on purpose, since the rows and the selection checked below presume two shapes.
    ASSERT_EQ(map->Shapes()->Count(), 2);
    // Each new shape is named by the point count, selected and loaded.
    EXPECT_EQ(Rows(*editor), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(editor->ListShapes->ItemIndex(), 1);
    EXPECT_EQ(editor->EText->text(), "2");
    EXPECT_TRUE(editor->TabValues->isEnabled());
    EXPECT_TRUE(editor->BDelete->isEnabled());
    // The last one deleted: the new last one is selected; the only one: nothing is.
    editor->BDelete->click();
    EXPECT_EQ(map->Shapes()->Count(), 1);
    EXPECT_EQ(editor->ListShapes->ItemIndex(), 0);
    EXPECT_EQ(editor->EText->text(), "1");
    editor->BDelete->click();
    EXPECT_EQ(map->Shapes()->Count(), 0);
    // Removing the shapes must also take the map's own points with them, or the series would still
    // count points that no shape draws.
    EXPECT_EQ(map->PointCount(), 0);
    EXPECT_EQ(editor->ListShapes->ItemIndex(), -1);
    EXPECT_FALSE(editor->BDelete->isEnabled());
    EXPECT_FALSE(editor->TabValues->isEnabled());
}

// The shape's border and pattern editors let go of the pen and brush of a shape deleted: with
// no shape left they edit nothing and are disabled; the next shape binds them again.
TEST_F(MapEditor, DeletingTheLastShapeUnbindsItsBorderAndPatternEditors)
{
    TMapSeries* map = AddMap({"A"});
    auto editor = Open(map);
    editor->PageControl1->setCurrentWidget(editor->TabShapes);
    editor->ListShapes->SetItemIndex(0);
    // The border and pattern pages are visited first so that their editors exist and are bound to
    // shape "A" when it is deleted.
    for (QWidget* tab : {editor->TabShapeBorder, editor->TabShapePattern}) Reveal(tab, editor.get());
    // These pointers are used again after the deletion and after the next Add, so the two forms
    // have to survive the shape they edit; only their binding may change.
    TDuvEditorForm* pen = editor->TabEditor(editor->TabShapeBorder);
    TDuvEditorForm* brush = editor->TabEditor(editor->TabShapePattern);
    ASSERT_NE(pen, nullptr);
    ASSERT_NE(brush, nullptr);
    editor->BDelete->click();
    ASSERT_EQ(map->Shapes()->Count(), 0);
    for (TDuvEditorForm* part : {pen, brush}) {
        EXPECT_EQ(part->Tag(), nullptr);
        EXPECT_FALSE(part->isEnabled());
    }
    // Both pages are looked at once more while the map is empty, so that the Add below has to
    // rebind editors that were last shown with nothing to edit.
    for (QWidget* tab : {editor->TabShapeBorder, editor->TabShapePattern}) Reveal(tab, editor.get());
    editor->PageControl1->setCurrentWidget(editor->TabShapes);
    editor->BAdd->click();
    // The same pen form as before must now hold the new shape's pen, which shows it was bound
    // again and not left empty.
    EXPECT_EQ(pen->Tag(), map->Shape(0)->GetPen());
    EXPECT_TRUE(pen->isEnabled());
}

// Two shapes deleted one after the other, the border and pattern pages looked at before, between
// or not at all: with none left the pages are off and their editors hold no pen or brush.
TEST_F(MapEditor, WithBothShapesDeletedTheBorderAndPatternPagesHoldNothing)
{
    // visitFirst opens the two pages while "A" is selected, visitBetween opens them once only "B"
    // is left. The editors are thus made for a shape about to be deleted, for the survivor, or
    // made for one and shown again for the other.
    const struct {
        const char* name;
        bool visitFirst, visitBetween;
    } cases[] = {
        {"pages visited first", true, false},
        {"pages visited between", false, true},
        {"pages visited before and between", true, true},
    };
    for (const auto& c : cases) {
        TMapSeries* map = AddMap({"A", "B"});
        auto editor = Open(map);
        QWidget* tabs[] = {editor->TabShapeBorder, editor->TabShapePattern};
        // Ends on the shape list again, so every case goes on from the same page whether it
        // visited the others or not.
        const auto visit = [&] {
            for (QWidget* tab : tabs) Reveal(tab, editor.get());
            editor->PageControl1->setCurrentWidget(editor->TabShapes);
        };
        editor->PageControl1->setCurrentWidget(editor->TabShapes);
        editor->ListShapes->SetItemIndex(0);
        if (c.visitFirst) visit();
        // Row 0 is "A", so "B" moves up and is Shape(0) from here on.
        editor->BDelete->click();
        ASSERT_EQ(map->Shapes()->Count(), 1) << c.name;
        if (c.visitBetween) visit();
        // The concrete dialog types are needed because the pen and brush they hold are read apart
        // from Tag(): both pointers must follow the selection, and both must be null when no shape
        // is left.
        auto* pen = dynamic_cast<TPenDialog*>(editor->TabEditor(editor->TabShapeBorder));
        auto* brush = dynamic_cast<TBrushDialog*>(editor->TabEditor(editor->TabShapePattern));
        ASSERT_NE(pen, nullptr) << c.name;
        ASSERT_NE(brush, nullptr) << c.name;
        // Shape(0) is now "B"; an editor still on the deleted shape's pen would fail here.
        EXPECT_EQ(pen->Pen(), map->Shape(0)->GetPen()) << c.name << ": the shape left";
        EXPECT_EQ(brush->Brush(), map->Shape(0)->GetBrush()) << c.name;
        editor->BDelete->click();
        ASSERT_EQ(map->Shapes()->Count(), 0) << c.name;
        for (QWidget* tab : tabs) EXPECT_FALSE(tab->isEnabled()) << c.name;
        EXPECT_EQ(pen->Tag(), nullptr) << c.name;
        EXPECT_EQ(pen->Pen(), nullptr) << c.name;
        EXPECT_EQ(brush->Tag(), nullptr) << c.name;
        EXPECT_EQ(brush->Brush(), nullptr) << c.name;
        EXPECT_FALSE(pen->isEnabled()) << c.name;
        EXPECT_FALSE(brush->isEnabled()) << c.name;
        editor->BAdd->click();
        // A new shape must bring the pages back without the list or the tabs being touched again.
        for (QWidget* tab : tabs) EXPECT_TRUE(tab->isEnabled()) << c.name << ": a new shape";
        EXPECT_EQ(pen->Pen(), map->Shape(0)->GetPen()) << c.name;
        // The editor goes before the map it edits. Freeing the map as well lets the next case
        // start with a new "Map1" instead of piling up maps in the chart.
        editor.reset();
        map->Free();
    }
}

// Row and shape index part company here. Shape 2 is "Bb"; sorted, the list reads Aa, Bb, Cc and
// "Bb" stands in row 1, yet the selected shape must still be Shape(2). The map's own order is left
// alone, so unticking the box brings back Cc, Aa, Bb and row 2.
TEST_F(MapEditor, SortingKeepsTheSelectedShape)
{
    TMapSeries* map = AddMap({"Cc", "Aa", "Bb"});
    auto editor = Open(map);
    editor->SelectShape(2);
    editor->CBSort->click();
    EXPECT_EQ(Rows(*editor), (std::vector<std::string>{"Aa", "Bb", "Cc"}));
    EXPECT_EQ(editor->SelectedShape(), map->Shape(2));
    editor->CBSort->click();
    EXPECT_EQ(Rows(*editor), (std::vector<std::string>{"Cc", "Aa", "Bb"}));
    EXPECT_EQ(editor->ListShapes->ItemIndex(), 2);
    EXPECT_EQ(editor->LIndex->text(), "2");
}

// Goes through text, code and Z of the second shape, whose Z is 2 because AddMap counts from 1.
TEST_F(MapEditor, ValuesOfTheSelectedShape)
{
    TMapSeries* map = AddMap({"Alpha", "Beta"});
    auto editor = Open(map);
    editor->SelectShape(1);
    EXPECT_EQ(editor->EZ->text(), "2");
    // The text renames the list's row.
    editor->EText->setText("Gamma");
    // QLineEdit sends textEdited only for a user's typing and not for setText, so the signal is
    // raised by hand; the same goes for editingFinished below.
    emit editor->EText->textEdited("Gamma");
    EXPECT_EQ(map->Shape(1)->Text(), "Gamma");
    EXPECT_EQ(editor->ListShapes->item(1)->text(), "Gamma");
    editor->ECode->setText("GM");
    emit editor->ECode->textEdited("GM");
    EXPECT_EQ(map->Shape(1)->Code(), "GM");
    // The value it has already: no repaint.
    int repaints = Repaints();
    // The field still reads "2", which is the shape's Z, so finishing the edit must not count as a
    // change.
    emit editor->EZ->editingFinished();
    EXPECT_EQ(Repaints(), repaints);
    editor->EZ->setText("7.5");
    emit editor->EZ->editingFinished();
    EXPECT_EQ(map->Shape(1)->Z(), 7.5);
    EXPECT_GT(Repaints(), repaints);
    // No number: the conversion error shows and Z stays.
    ui.Push(TUiAnswer::Press(mrOk));
    editor->EZ->setText("seven");
    emit editor->EZ->editingFinished();
    EXPECT_EQ(map->Shape(1)->Z(), 7.5);
    // One entry for the whole test also means that the valid edits above brought up no message.
    ASSERT_EQ(ui.Log().size(), 1u);
    EXPECT_NE(ui.Log().back().Text.find("seven"), std::string::npos) << ui.Log().back().Text;
}

// A text that is no number leaves the size at 3, and the field still accepts a valid number
// afterwards. Unlike the Z field's case, no dialog answer is queued here.
TEST_F(MapEditor, PointSizeKeepsItsValueForNoNumber)
{
    TMapSeries* map = AddMap({"A"});
    map->SetPointSize(3);
    auto editor = Open(map);
    EXPECT_EQ(editor->Built().Get<QLineEdit>("EPointSize")->text(), "3");
    editor->Built().Get<QLineEdit>("EPointSize")->setText("big");
    emit editor->Built().Get<QLineEdit>("EPointSize")->editingFinished();
    EXPECT_EQ(map->PointSize(), 3);
    editor->Built().Get<QLineEdit>("EPointSize")->setText("4.5");
    emit editor->Built().Get<QLineEdit>("EPointSize")->editingFinished();
    // The size is compared as a float; 4.5 has an exact float value, so plain equality holds.
    EXPECT_EQ(map->PointSize(), 4.5f);
}

// The box can only be used to give up a shape's own colour. Shape 0 has none, so its box is ticked
// and disabled; shape 1 was given one, so its box is unticked and enabled until the click removes
// the colour.
TEST_F(MapEditor, DefaultColourBox)
{
    TMapSeries* map = AddMap({"A", "B"});
    map->Shape(1)->SetColor(0x0000FF);
    auto editor = Open(map);
    editor->SelectShape(0);
    EXPECT_TRUE(editor->CBDefault->isChecked());
    EXPECT_FALSE(editor->CBDefault->isEnabled()) << "no colour of its own to give up";
    editor->SelectShape(1);
    EXPECT_FALSE(editor->CBDefault->isChecked());
    ASSERT_TRUE(editor->CBDefault->isEnabled());
    editor->CBDefault->click();
    EXPECT_FALSE(map->Shape(1)->ColorStored());
    EXPECT_TRUE(editor->CBDefault->isChecked());
    EXPECT_FALSE(editor->CBDefault->isEnabled());
}

// A colour given in the shape list's colour column is the shape's own: "Default" follows.
TEST_F(MapEditor, DefaultColourBoxFollowsTheListsColour)
{
    TMapSeries* map = AddMap({"A", "B"});
    auto editor = Open(map);
    editor->PageControl1->setCurrentWidget(editor->TabShapes);
    editor->PageShape->setCurrentWidget(editor->TabFormat);
    editor->SelectShape(1);
    // Lets pending layout work finish before the column's position is read for the mouse click.
    QApplication::processEvents();
    ASSERT_TRUE(editor->CBDefault->isChecked());
    ASSERT_FALSE(editor->CBDefault->isEnabled());
    TChartListBox* list = editor->ListShapes;
    // Aims 5 pixels into the colour column and 12 pixels below the top of row 1, which is one item
    // height down; the selected shape and the row clicked are therefore the same.
    const QPoint colour(list->ColumnLeft(lcColor) + 5, 1 * TChartListBox::kItemHeight + 12);
    // Cancelled, nothing changes.
    ui.Push(TUiAnswer::Cancel(TUiCallKind::Color));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, colour);
    EXPECT_FALSE(map->Shape(1)->ColorStored());
    EXPECT_TRUE(editor->CBDefault->isChecked());
    // The count is taken after the cancelled dialog, so only the chosen colour can account for the
    // rise.
    const int repaints = Repaints();
    ui.Push(TUiAnswer::ChooseColor(0x00C000));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, colour);
    // Both queued answers must have been used. Without this, a double click that missed the column
    // would pass for a cancelled dialog.
    EXPECT_EQ(ui.Pending(), 0);
    EXPECT_EQ(map->Shape(1)->Color(), TColor(0x00C000));
    EXPECT_TRUE(map->Shape(1)->ColorStored());
    EXPECT_FALSE(map->Shape(0)->ColorStored()) << "only the row's shape";
    EXPECT_GT(Repaints(), repaints);
    EXPECT_FALSE(editor->CBDefault->isChecked());
    EXPECT_TRUE(editor->CBDefault->isEnabled());
    editor->CBDefault->click();
    EXPECT_FALSE(map->Shape(1)->ColorStored());
    EXPECT_FALSE(editor->CBDefault->isEnabled());
}

// Each row of the table names a change, performs it through the control and states what must hold
// on the map afterwards. The first five rows act on shape 1, which is selected before, and the
// others on the map or its marks. A box is clicked once, so its check expects the opposite of the
// state it starts in.
TEST_F(MapEditor, EachControlReachesTheMapOrItsShape)
{
    TMapSeries* map = AddMap({"A", "B"});
    auto editor = Open(map);
    editor->SelectShape(1);
    using C = TChange<TMapSeriesEditor, TMapSeries>;
    // The name is captured by value because the returned lambda runs later, when the helper's own
    // parameter is gone.
    auto box = [](const char* name) {
        return [name](TMapSeriesEditor& e) { e.Built().Get<QCheckBox>(name)->click(); };
    };
    auto combo = [](const char* name, int index) {
        return [name, index](TMapSeriesEditor& e) { e.Built().Get<QComboBox>(name)->setCurrentIndex(index); };
    };
    Drive(*editor, *map, std::vector<C>{
        {"Closed", box("CBClosed"), [](const TMapSeries& m) { return !m.Shape(1)->Closed(); }},
        {"Visible", box("CBVisible"), [](const TMapSeries& m) { return !m.Shape(1)->Points().Active(); }},
        {"Global Border", box("CBGlobalPen"), [](const TMapSeries& m) { return !m.Shape(1)->ParentPen(); }},
        {"Global Pattern", box("CBGlobalBrush"), [](const TMapSeries& m) { return !m.Shape(1)->ParentBrush(); }},
        {"shape transparency", [](TMapSeriesEditor& e) { e.TBShapeTransp->setValue(40); },
         [](const TMapSeries& m) { return m.Shape(1)->Transparency() == 40; }},
        {"Transparent", box("CBTransparent"), [](const TMapSeries& m) { return m.Transparent(); }},
        {"Render", combo("CBRender", 2), [](const TMapSeries& m) { return m.RenderMode() == rm3D; }},
        {"marks text", combo("CBMarksStyle", 2), [](const TMapSeries& m) { return m.MapMarks()->TextStyle() == mtBoth; }},
        {"UpperCase", box("CBUpperCase"), [](const TMapSeries& m) { return m.MapMarks()->Uppercase(); }},
        {"Centroids", box("CBCentroids"), [](const TMapSeries& m) { return !m.MapMarks()->Centroid(); }},
    });
    // These last two controls stand outside the table, and only their property is checked.
    editor->Built().Get<QCheckBox>("CBAutoSize")->click();
    EXPECT_FALSE(map->MapMarks()->AutoSize());
    editor->CBPointUnits->setCurrentIndex(1);
    EXPECT_EQ(map->GetPointer()->SizeUnits(), suAxis);
}

// Each tab's controls write to its own object of the map, and only to it.
TEST_F(MapEditor, ShadowAndEmbossTabsEditTheMaps)
{
    TMapSeries* map = AddMap({"A"});
    auto editor = Open(map);
    // Pairs each tab with the object it edits and the one it must leave alone; the second row is
    // the first with the two swapped.
    const struct {
        QWidget* Tab;
        TDuvShadow* Edited;
        TDuvShadow* Other;
    } tabs[] = {{editor->TabShadow, map->Shadow(), map->Emboss()}, {editor->TabEmboss, map->Emboss(), map->Shadow()}};
    for (const auto& t : tabs) {
        SCOPED_TRACE(editor->PageControl1->tabText(editor->PageControl1->indexOf(t.Tab)).toStdString());
        editor->PageControl1->setCurrentWidget(t.Tab);
        QApplication::processEvents();
        // Searched inside the tab and not the whole editor, since both tabs hold a form of this
        // same class.
        auto* form = t.Tab->findChild<TDuvShadowEditor*>();
        ASSERT_TRUE(form);
        EXPECT_EQ(form->Shadow(), t.Edited);
        // Shadow and emboss need not start with the same visibility, so the state is noted and the
        // click is expected to flip it.
        const bool visible = t.Edited->Visible();
        const int otherSize = t.Other->HorizSize(), otherTransparency = t.Other->Transparency();
        const bool otherVisible = t.Other->Visible();
        // The lambdas refer to this pass's locals and are run before the pass ends, so the
        // references stay valid.
        const struct {
            const char* Name;
            std::function<void()> Act;
            std::function<bool()> Holds;
        } changes[] = {
            {"Visible", [&] { form->Built().Get<QCheckBox>("CBVisible")->click(); }, [&] { return t.Edited->Visible() != visible; }},
            {"horizontal size", [&] { form->Built().Get<QSpinBox>("EHorizSize")->setValue(9); }, [&] { return t.Edited->HorizSize() == 9; }},
            {"transparency", [&] { form->Built().Get<QSlider>("TBTransp")->setValue(40); }, [&] { return t.Edited->Transparency() == 40; }},
        };
        for (const auto& c : changes) {
            SCOPED_TRACE(c.Name);
            const int repaints = Repaints();
            c.Act();
            EXPECT_TRUE(c.Holds());
            EXPECT_GT(Repaints(), repaints) << "no repaint";
        }
        // Compared after all three changes, so a control wired to the wrong object shows up
        // whichever it is.
        EXPECT_EQ(t.Other->Visible(), otherVisible);
        EXPECT_EQ(t.Other->HorizSize(), otherSize);
        EXPECT_EQ(t.Other->Transparency(), otherTransparency);
    }
}

// Drags point 1, which starts at (2,0), with real mouse events in the small chart. The new
// position must reach both the line shown there and the shape on the map, with equal values.
TEST_F(MapEditor, DraggingAPointMovesTheShapesOutline)
{
    TMapSeries* map = AddMap({"A"});
    auto editor = Open(map);
    editor->PageControl1->setCurrentWidget(editor->TabShapes);
    editor->PageShape->setCurrentWidget(editor->TabPoints);
    editor->SelectShape(0);
    QApplication::processEvents();
    TDuvPanelHost* host = editor->PolygonHost();
    ASSERT_TRUE(host->isVisible());
    // Paints at once, so the line's screen positions are worked out before they are read for the
    // press.
    host->repaint();
    TLineSeries* line = editor->PolygonLine();
    ASSERT_EQ(line->PointCount(), 3);
    const QPoint from(line->GetPointScreenX(1), line->GetPointScreenY(1));
    // Left by 25 and down by 20 pixels. Screen Y grows downwards while the axis grows upwards, so
    // X must fall below 2 and Y below 0.
    const QPoint to = from + QPoint(-25, 20);
    QTest::mousePress(host, Qt::LeftButton, Qt::NoModifier, from);
    // One step on the way before the end point, as in a drag by hand.
    QTest::mouseMove(host, from + QPoint(-10, 8));
    QTest::mouseMove(host, to);
    QTest::mouseRelease(host, Qt::LeftButton, Qt::NoModifier, to);
    seriesexteditortest::Shoot(editor.get(), "Map1-Points-dragged");
    const TPolygonSeries& points = map->Shape(0)->Points();
    EXPECT_LT(points.XValues()->GetValueAt(1), 2);
    EXPECT_LT(points.YValues()->GetValueAt(1), 0);
    EXPECT_EQ(points.XValues()->GetValueAt(1), line->XValues()->GetValueAt(1));
    EXPECT_EQ(points.YValues()->GetValueAt(1), line->YValues()->GetValueAt(1));
    EXPECT_EQ(points.XValues()->GetValueAt(0), 1) << "only the dragged point moves";
}

TEST_F(MapEditor, AGridCellEditRepaintsTheMap)
{
    TMapSeries* map = AddMap({"A"});
    auto editor = Open(map);
    editor->SelectShape(0);
    const int repaints = Repaints();
    TChartGridModel& model = editor->ChartGrid1->Model();
    // Takes the last column, which holds Y, and the first row under the headers, which is point 0;
    // its value goes from 0 to 9.
    editor->ChartGrid1->SetEditText(model.ColCount() - 1, model.HeaderRowCount(), "9");
    EXPECT_EQ(map->Shape(0)->Points().YValues()->GetValueAt(0), 9);
    EXPECT_GT(Repaints(), repaints);
}

// ---------------------------------------------------------------- double bar

class DoubleBarEditor : public EditorFixture {
protected:
    // The name is fixed, so a test calls this once and names a second double bar itself.
    TDoubleHorizBarSeries* AddDoubleBar()
    {
        auto* series = Add<TDoubleHorizBarSeries>("Pyramid");
        series->FillSampleValues(4);
        return series;
    }
};

// The series itself is the right half and PeekLeftSeries the left one. Every option must keep the
// two in step, and the two horizontal axes have to run in opposite directions.
TEST_F(DoubleBarEditor, OptionsReachBothHalves)
{
    TDoubleHorizBarSeries* series = AddDoubleBar();
    auto editor = OpenEditor<TDoubleHorizBarEditor>(series, 420, 300);
    editor->Built().Get<QSlider>("TBSplit")->setValue(40);
    EXPECT_EQ(series->SplitSize(), 40);
    // The split is also the chart's left margin, which leaves the first 40 percent to the left
    // half.
    EXPECT_EQ(chart->MarginLeft(), 40);
    EXPECT_EQ(editor->LSplit->text(), "40 %");
    editor->Built().Get<QCheckBox>("CBInvertedHoriz")->click();
    EXPECT_TRUE(series->InvertedHoriz());
    // With the right half now inverted, the left one has to run the normal way, or both would grow
    // in the same direction.
    EXPECT_FALSE(series->PeekLeftSeries()->HorizAxisObject()->Inverted());
    editor->Built().Get<QCheckBox>("CBInvertedVert")->click();
    EXPECT_TRUE(series->InvertedVert());
    editor->ELeft->setText("Women");
    emit editor->ELeft->textEdited("Women");
    editor->ERight->setText("Men");
    emit editor->ERight->textEdited("Men");
    EXPECT_EQ(series->PeekLeftSeries()->HorizAxisObject()->GetTitle()->Caption(), "Women");
    EXPECT_EQ(series->HorizAxisObject()->GetTitle()->Caption(), "Men");
    editor->CBHorizAxis->setCurrentIndex(0);
    EXPECT_EQ(series->HorizAxis(), aTopAxis);
    THorizBarSeries* left = series->PeekLeftSeries();
    EXPECT_EQ(left->HorizAxis(), aTopAxis);
    EXPECT_EQ(left->HorizAxisObject()->Inverted(), !series->HorizAxisObject()->Inverted());
    EXPECT_EQ(left->HorizAxisObject()->GetTitle()->Caption(), "Women") << "titles are written again";
    EXPECT_EQ(series->HorizAxisObject()->GetTitle()->Caption(), "Men");
}

// The bar editors come into being with the first visit of their tab. The left one must be bound to
// the inner left series, the right one to the double bar itself, and the chart editor to the chart
// that holds the left half.
TEST_F(DoubleBarEditor, BarEditorsAndTheLeftChartEditor)
{
    TDoubleHorizBarSeries* series = AddDoubleBar();
    auto editor = OpenEditor<TDoubleHorizBarEditor>(series, 480, 360);
    EXPECT_FALSE(editor->LeftEditor());
    editor->PageControl1->setCurrentWidget(editor->TabLeft);
    ASSERT_TRUE(editor->LeftEditor());
    EXPECT_EQ(editor->LeftEditor()->Tag(), series->PeekLeftSeries());
    editor->PageControl1->setCurrentWidget(editor->TabRight);
    ASSERT_TRUE(editor->RightEditor());
    EXPECT_EQ(editor->RightEditor()->Tag(), series);
    editor->PageControl1->setCurrentWidget(editor->TabLeftChart);
    TChartEditorPanel* panel = editor->LeftChartEditor();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->Chart(), series->LeftChart());
    EXPECT_FALSE(panel->Form()->TreeMode());
}

// The series tab finds both editors by the names the series give, and the tool the double bar
// made stays out of the editor's tool list.
TEST_F(DoubleBarEditor, TheSeriesTabFindsTheEditors)
{
    TDoubleHorizBarSeries* bar = AddDoubleBar();
    auto* map = new TMapSeries(&owner);
    map->SetName("Map1");
    map->SetParentChart(chart);
    map->FillSampleValues(0);
    TFormDuvSeries page;
    page.resize(620, 460);
    page.show();
    // The element type is spelled out because the two pointers differ in type and the list could
    // not be deduced. One page serves both series, so the second pass also replaces the first
    // editor.
    for (TChartSeries* series : std::initializer_list<TChartSeries*>{bar, map}) {
        page.SetEditedSeries(series);
        page.RefreshSeries();
        QApplication::processEvents();
        ASSERT_NE(page.SeriesEditor(), nullptr);
        EXPECT_EQ(page.SeriesEditor()->Tag(), series);
        // Every tab of the editor names its controls and fits them.
        page.PageSeries->setCurrentWidget(page.TheTabSheet);
        // Looked up by object name, which both editors share, so the loop needs no knowledge of
        // the editor's class.
        auto* pages = page.SeriesEditor()->findChild<QTabWidget*>("PageControl1");
        ASSERT_NE(pages, nullptr);
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            seriesexteditortest::ExpectNamedAndFitting(&page, series->Name() + "-" + pages->tabText(i).toStdString());
        }
    }
    EXPECT_TRUE(dynamic_cast<TMapSeriesEditor*>(page.SeriesEditor()));
    EXPECT_FALSE(bar->SubChartTool()->ShowInEditor);
}

// The chart editor's Tools page lists a sub-chart tool the user added, never the one the double
// bar keeps its left half in.
TEST_F(DoubleBarEditor, TheToolsPageListsOnlyTheUsersSubChartTool)
{
    auto* own = new TSubChartTool(&owner);
    own->SetName("ChartTool1");
    own->SetParentChart(chart);
    own->Charts()->AddChart("Inset");
    TDoubleHorizBarSeries* bar = AddDoubleBar();
    ASSERT_NE(bar->SubChartTool(), own);
    // One tool is the user's and the other was made by the double bar; the list below must show
    // only the first although the chart has both.
    ASSERT_EQ(chart->Tools()->Count(), 2);
    const std::unique_ptr<TFormDuvTools> page = toolstest::ShownToolsPage(*chart);
    ASSERT_TRUE(page);
    // Selects every row in turn and collects the tool behind it. The last row stays selected
    // afterwards, and the check of the tool editor below depends on that.
    auto listed = [&page] {
        std::vector<TDuvCustomTool*> tools;
        for (int i = 0; i < page->LBTools->count(); ++i) {
            page->LBTools->setCurrentRow(i);
            tools.push_back(page->SelectedTool());
        }
        return tools;
    };
    EXPECT_EQ(listed(), (std::vector<TDuvCustomTool*>{own}));
    ASSERT_NE(page->ToolEditor(), nullptr);
    EXPECT_EQ(page->ToolEditor()->Tag(), own);
    // Entered again, and after a second double bar, the list stays the user's.
    Add<TDoubleHorizBarSeries>("Pyramid2")->FillSampleValues(4);
    ASSERT_EQ(chart->Tools()->Count(), 3);
    // The second double bar brought a third tool, so rebuilding the list has to filter again and
    // still give one row.
    page->RefreshTools();
    EXPECT_EQ(listed(), (std::vector<TDuvCustomTool*>{own}));
}

}  // namespace

// The left chart's editor, opened on a chart not yet drawn, edits a chart with the room its half
// has (it was 0 pixels wide, and its print preview stretched a 1-pixel picture).
TEST_F(DoubleBarEditor, TheLeftChartEditorEditsAChartWithItsRoom)
{
    TDoubleHorizBarSeries* series = AddDoubleBar();
    auto editor = OpenEditor<TDoubleHorizBarEditor>(series, 480, 360);
    editor->PageControl1->setCurrentWidget(editor->TabLeftChart);
    TChartEditorPanel* panel = editor->LeftChartEditor();
    ASSERT_TRUE(panel);
    // Read before anything has drawn the chart, so the width must come from the room set aside for
    // the left half and not from a drawing.
    const int width = panel->Chart()->Width();
    EXPECT_GT(width, 50);
    // Drawing lays out the left chart for real; the width must not move, or the editor would have
    // shown a different size from the chart's.
    ASSERT_TRUE(chart->CreatePanelBitmap());
    EXPECT_EQ(panel->Chart()->Width(), width) << "the room the chart's drawing gives";
}
