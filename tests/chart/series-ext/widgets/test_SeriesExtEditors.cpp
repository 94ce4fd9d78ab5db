/*
 * Drives the property editors of surface, contour, iso-surface, bubble cloud, triangle surface and
 * ternary series through their widgets. A test adds a series to the fixture's chart, opens an
 * editor on it, changes widgets and then reads the series back, or changes the series and reads
 * the widgets after a hide and show. Most plain controls are covered by tables whose rows pair an
 * action on the editor with a check on the series. Dialog answers come from a scripted queue that
 * has to be filled before the action that asks. The last test embeds the editors in the Series tab
 * and walks their pages.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <functional>

#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvEdiSeri.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvPoEdi.h"
#include "chart/editor/DuvSourceEdit.h"
#include "chart/editor/DuvTextShapeEditor.h"
#include "chart/editor/support_RangeBoxes.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "chart/series-ext/DuvSurfaColorGrid.h"
#include "chart/series-ext/widgets/DuvBubbleCloudEdit.h"
#include "chart/series-ext/widgets/DuvContourEdit.h"
#include "chart/series-ext/widgets/DuvIsoSurface.h"
#include "chart/series-ext/widgets/DuvSurfEdit.h"
#include "chart/series-ext/widgets/DuvTernaryEdit.h"
#include "chart/series-ext/widgets/DuvTriSurfEdit.h"
#include "chart/series-ext/widgets/support_SeriesExtEditors.h"
#include "platform/ui/ScriptedUiServices.h"

namespace {

using seriesexteditortest::EditorFixture;

using seriesexteditortest::TChange;

// Adds what the single-editor tests share to the common fixture: a fixed opening size and the
// check that tab editors are made lazily. ContourEditor builds on it as well.
class SeriesEditors : public EditorFixture {
protected:
    // E cannot be deduced, so the caller names the editor type. The caller owns the editor; the
    // tests declare it after the series pointer and let it go at the end of the test body, while
    // the fixture still exists.
    template <class E>
    std::unique_ptr<E> Open(TCustom3DPaletteSeries* series)
    {
        return OpenEditor<E>(series, 420, 320);
    }

    // Each tab gets its editor on its first visit only, editing the object given.
    template <class E>
    void ExpectFirstVisitEditors(E& editor, QTabWidget* pages,
                                 const std::vector<std::pair<QWidget*, const TPersistent*>>& tabs)
    {
        // The tabs passed in must not have been visited since the editor opened, or the first
        // expectation fails. They must not include page 0 either: that is the page used for
        // leaving a tab, and selecting the page already current is no visit.
        for (const auto& [tab, edited] : tabs) {
            SCOPED_TRACE(pages->tabText(pages->indexOf(tab)).toStdString());
            EXPECT_EQ(editor.TabEditor(tab), nullptr) << "made before its visit";
            pages->setCurrentWidget(tab);
            TDuvEditorForm* made = editor.TabEditor(tab);
            // A fatal assertion in a helper leaves only this helper, so the calling test carries
            // on after it.
            ASSERT_NE(made, nullptr);
            // Compares addresses: the tab's form has to edit the series' own pen or brush, not an
            // equal copy.
            EXPECT_EQ(made->Tag(), edited);
            pages->setCurrentIndex(0);
            pages->setCurrentWidget(tab);
            EXPECT_EQ(editor.TabEditor(tab), made) << "made again on a later visit";
        }
        pages->setCurrentIndex(0);
    }
};

TEST_F(SeriesEditors, SurfaceEditorWritesEachControl)
{
    auto* series = Add<TSurfaceSeries>("Surface1");
    auto editor = Open<TSurfaceSeriesEditor>(series);
    // RBMode is indexed by drawing mode: 0 solid, 1 wire frame, 2 dot frame. A new series opens as
    // solid.
    EXPECT_TRUE(editor->RBMode[0]->isChecked());
    using C = TChange<TSurfaceSeriesEditor, TSurfaceSeries>;
    // "solid" stands after the two frame modes on purpose: the series starts solid, so as a first
    // row it would pass without any write. A check box row clicks once, so its check states the
    // opposite of the starting value; HideCells starts on and is expected off. The word "template"
    // is needed because the type of e is a lambda parameter.
    Drive(*editor, *series, std::vector<C>{
        {"wire frame", [](auto& e) { e.RBMode[1]->click(); }, [](auto& s) { return s.WireFrame() && !s.DotFrame(); }},
        {"dot frame", [](auto& e) { e.RBMode[2]->click(); }, [](auto& s) { return s.DotFrame() && !s.WireFrame(); }},
        {"solid", [](auto& e) { e.RBMode[0]->click(); }, [](auto& s) { return !s.DotFrame() && !s.WireFrame(); }},
        {"smooth", [](auto& e) { e.Built().template Get<QCheckBox>("CBSmooth")->click(); },
         [](auto& s) { return s.SmoothPalette(); }},
        {"fast brush", [](auto& e) { e.Built().template Get<QCheckBox>("CBFastBrush")->click(); },
         [](auto& s) { return s.FastBrush(); }},
        {"hide cells", [](auto& e) { e.Built().template Get<QCheckBox>("CBHideCells")->click(); },
         [](auto& s) { return !s.HideCells(); }},
        {"transparency", [](auto& e) { e.Built().template Get<QSlider>("TBTransp")->setValue(30); },
         [](auto& s) { return s.Transparency() == 30; }},
    });
    EXPECT_EQ(editor->Built().Get<QLabel>("LTransp")->text(), "30");
    // The drawing mode the radio group shows on the next show.
    series->SetWireFrame(true);
    // SetWireFrame went straight to the series, past the editor. The hide and show make the editor
    // read the series again.
    editor->hide();
    editor->show();
    EXPECT_TRUE(editor->RBMode[1]->isChecked());
    // Hidden, the bar writes nothing.
    editor->hide();
    // The series must still hold the 30 written by the table, although the slider now stands at
    // 60.
    editor->Built().Get<QSlider>("TBTransp")->setValue(60);
    EXPECT_EQ(series->Transparency(), 30);
    editor->show();
    ExpectFirstVisitEditors(*editor, editor->PageControl1,
                            {{editor->TabBorder, &series->Pen()}, {editor->TabPattern, &series->Brush()}});
    // "Sides" fills the sub-page it opens on.
    editor->PageControl1->setCurrentWidget(editor->TabSides);
    ASSERT_NE(editor->TabEditor(editor->TabSideBorder), nullptr);
    EXPECT_EQ(editor->TabEditor(editor->TabSideBorder)->Tag(), series->SideLines());
    // Opening "Sides" fills just the sub-page in front. Its neighbour stays without an editor
    // until PageSides switches to it.
    EXPECT_EQ(editor->TabEditor(editor->TabSidePattern), nullptr);
    editor->PageSides->setCurrentWidget(editor->TabSidePattern);
    EXPECT_EQ(editor->TabEditor(editor->TabSidePattern)->Tag(), series->SideBrush());
}

// Moving an open editor to another series must keep its Grid 3D page and point that page at the
// new series. The page address is taken before the change and compared after it.
TEST_F(SeriesEditors, SurfaceEditorReusesItsGrid3DPage)
{
    auto* series = Add<TSurfaceSeries>("Surface1");
    auto editor = Open<TSurfaceSeriesEditor>(series);
    TGrid3DSeriesEditor* page = editor->Grid3DPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Tag(), series);
    editor->hide();
    auto* other = Add<TSurfaceSeries>("Surface2");
    // The new series is handed over while the editor is hidden, and the results are read after the
    // next show.
    editor->SetTag(other);
    editor->show();
    EXPECT_EQ(editor->Grid3DPage(), page) << "a second page was added";
    EXPECT_EQ(page->Series(), other);
}

TEST_F(SeriesEditors, BubbleCloudEditorWritesEachControl)
{
    auto* series = Add<TBubbleCloudSeries>("Cloud1");
    auto editor = Open<TBubbleCloudEditor>(series);
    // The slider counts hundredths of the ratio: 150 in the table below arrives as 150 / 100 =
    // 1.5, which the label then shows as "1.5". The exact comparison works because 1.5 has an
    // exact binary form.
    EXPECT_EQ(editor->TBRatio->value(), 120);
    using C = TChange<TBubbleCloudEditor, TBubbleCloudSeries>;
    Drive(*editor, *series, std::vector<C>{
        {"rotation", [](auto& e) { e.Built().template Get<QSlider>("TBRotation")->setValue(90); },
         [](auto& s) { return s.Rotation() == 90; }},
        {"separation", [](auto& e) { e.Built().template Get<QSlider>("TBSeparation")->setValue(20); },
         [](auto& s) { return s.Separation() == 20; }},
        {"units", [](auto& e) { e.Built().template Get<QComboBox>("CBUnits")->setCurrentIndex(1); },
         [](auto& s) { return s.SeparationUnits() == muPixels; }},
        {"size ratio", [](auto& e) { e.TBRatio->setValue(150); }, [](auto& s) { return s.SizeRatio() == 1.5; }},
        {"transparency", [](auto& e) { e.Built().template Get<QSlider>("TBTransp")->setValue(45); },
         [](auto& s) { return s.Transparency() == 45; }},
    });
    EXPECT_EQ(editor->LSizeRatio->text(), "1.5");
    EXPECT_EQ(editor->LRotation->text(), "90");
    editor->hide();
    // The slider moves to 10 while the editor is hidden, so the series has to keep the 90 from the
    // table.
    editor->Built().Get<QSlider>("TBRotation")->setValue(10);
    EXPECT_EQ(series->Rotation(), 90) << "a hidden editor wrote";
    editor->show();
    ExpectFirstVisitEditors(*editor, editor->PageControl1,
                            {{editor->TabBorder, &series->Pen()}, {editor->TabBrush, &series->Brush()}});
}

TEST_F(SeriesEditors, TriSurfaceEditorWritesEachControl)
{
    auto* series = Add<TTriSurfaceSeries>("Tri1");
    auto editor = Open<TTriSurfaceSeriesEditor>(series);
    // The box starts checked, which is why the first row below expects its click to turn
    // HideTriangles off.
    EXPECT_TRUE(editor->Built().Get<QCheckBox>("CBHide")->isChecked());
    using C = TChange<TTriSurfaceSeriesEditor, TTriSurfaceSeries>;
    Drive(*editor, *series, std::vector<C>{
        {"hide triangles", [](auto& e) { e.Built().template Get<QCheckBox>("CBHide")->click(); },
         [](auto& s) { return !s.HideTriangles(); }},
        {"fast brush", [](auto& e) { e.Built().template Get<QCheckBox>("CBFastBrush")->click(); },
         [](auto& s) { return s.FastBrush(); }},
        {"transparency", [](auto& e) { e.Built().template Get<QSlider>("TBTransp")->setValue(25); },
         [](auto& s) { return s.Transparency() == 25; }},
    });
    EXPECT_EQ(editor->Built().Get<QLabel>("LTransp")->text(), "25");
    editor->hide();
    editor->Built().Get<QSlider>("TBTransp")->setValue(70);
    EXPECT_EQ(series->Transparency(), 25);
    editor->show();
    ExpectFirstVisitEditors(*editor, editor->PageControl1,
                            {{editor->TabBorder, &series->Pen()},
                             {editor->TabPattern, &series->Brush()},
                             {editor->TabOutline, series->Border()}});
    ASSERT_NE(editor->Grid3DPage(), nullptr);
}

// Fixture with a contour series already drawn once and its editor open. Members are destroyed in
// reverse order: scope refers to ui and goes first, then ui, then the editor.
class ContourEditor : public SeriesEditors {
protected:
    // The ui and scope members are initialised before this body runs, so the scripted services are
    // in place when the editor opens. The body uses the chart, so the base class must have it
    // ready in its constructor; GoogleTest calls SetUp only later.
    ContourEditor()
    {
        series = Add<TContourSeries>("Contour1");
        // Has to come before Open, so that the editor finds the levels of a drawn series.
        chart->CreatePanelBitmap();  // the automatic levels and their lines
        editor = Open<TContourSeriesEditor>(series);
    }
    TContourSeries* series;
    std::unique_ptr<TContourSeriesEditor> editor;
    TScriptedUiServices ui;
    TScopedUiServices scope{ui};
};

TEST_F(ContourEditor, AutomaticLevelsDecideWhatCanBeEdited)
{
    ASSERT_TRUE(editor->CBAutomatic->isChecked());
    EXPECT_TRUE(editor->SENum->isEnabled());
    EXPECT_TRUE(editor->CBColorEach->isEnabled());
    editor->CBAutomatic->click();
    EXPECT_FALSE(series->AutomaticLevels());
    // The casts give the list one common element type, without which the loop could not deduce it
    // from a mix of widget classes.
    for (QWidget* control : {static_cast<QWidget*>(editor->SENum), static_cast<QWidget*>(editor->BPlus),
                             static_cast<QWidget*>(editor->CBColorEach)})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    editor->CBAutomatic->click();
    EXPECT_TRUE(series->AutomaticLevels());
    EXPECT_TRUE(editor->SENum->isEnabled());
}

TEST_F(ContourEditor, TheLevelGroupEditsOnlyLevelsThatExist)
{
    const int count = series->Levels().Count();
    ASSERT_GT(count, 0);
    // Valid levels run from 0 to count - 1, so count is the first index that must be refused. With
    // 10 levels, 9 is accepted and 10 is not.
    EXPECT_TRUE(TContourSeriesEditor::LevelGroupEnabled(*series, count - 1));
    EXPECT_FALSE(TContourSeriesEditor::LevelGroupEnabled(*series, count));
    editor->LoadLevel(count);
    EXPECT_FALSE(editor->EUpTo->isEnabled());
    EXPECT_FALSE(editor->CBEmpty->isEnabled());
    // Spin box and scroll bar mirror each other, and both directions are tried: 2 goes in through
    // the box, 3 through the bar. This relies on the series having at least four levels.
    editor->SEIndex->setValue(2);
    EXPECT_TRUE(editor->EUpTo->isEnabled());
    EXPECT_EQ(editor->ScrollBar1->value(), 2);
    EXPECT_EQ(editor->LSegments->text(), QString::number(series->Levels().GetLevel(2)->SegmentCount()));
    editor->ScrollBar1->setValue(3);
    EXPECT_EQ(editor->SEIndex->value(), 3);
}

// The editors open on series the chart has not drawn yet.
TEST_F(SeriesEditors, TheContourEditorOpensOnTheLevelsDrawingWouldMake)
{
    auto* series = Add<TContourSeries>("Contour1");
    // Only values are filled in here, with no drawing, unlike in ContourEditor. The levels checked
    // below must therefore exist as a result of opening the editor.
    series->FillSampleValues(10);
    series->SetColorEachPoint(false);
    series->SetStartColor(clRed);
    series->SetEndColor(clBlue);
    auto editor = Open<TContourSeriesEditor>(series);
    // With a single level, the first and last would be the same and the two colour checks would
    // contradict each other.
    ASSERT_GT(series->Levels().Count(), 1);
    EXPECT_TRUE(editor->EUpTo->isEnabled()) << "the level group of level 0";
    const int last = series->Levels().Count() - 1;
    // The colours run from the end colour at the lowest level to the start colour at the highest,
    // so level 0 is blue and the last one red.
    EXPECT_EQ(series->Levels().GetLevel(0)->Color(), clBlue);
    EXPECT_EQ(series->Levels().GetLevel(last)->Color(), clRed) << "colours span the values";
}

TEST_F(ContourEditor, ASwatchColourMakesTheLevelsManual)
{
    editor->SEIndex->setValue(1);
    // Queued before the click, because the click asks for the colour and returns only once it has
    // an answer.
    ui.Push(TUiAnswer::ChooseColor(0x00FF00));
    editor->LevelColor->click();
    EXPECT_EQ(series->Levels().GetLevel(1)->Color(), 0x00FF00u);
    EXPECT_FALSE(series->AutomaticLevels());
    EXPECT_FALSE(editor->CBAutomatic->isChecked());
    EXPECT_FALSE(editor->SENum->isEnabled());
}

TEST_F(ContourEditor, DefaultPenAndEmptyColour)
{
    editor->SEIndex->setValue(0);
    // The pointer is kept across all the clicks below, so these edits must change the level in
    // place and not rebuild the list.
    TContourLevel* level = series->Levels().GetLevel(0);
    ASSERT_TRUE(editor->CBDefault->isChecked());
    EXPECT_FALSE(editor->BPen->isEnabled());
    editor->CBDefault->click();
    EXPECT_TRUE(level->HasOwnPen());
    EXPECT_TRUE(editor->BPen->isEnabled());
    EXPECT_EQ(editor->BPen->LinkedPen(), level->PeekPen());
    // Checking the box again drops the level's own pen.
    editor->CBDefault->click();
    EXPECT_FALSE(level->HasOwnPen());

    // Emptying a level overwrites its colour: unchecking the box gives clDefault, not the colour
    // it had before.
    editor->CBEmpty->click();
    EXPECT_EQ(level->Color(), clNone);
    editor->CBEmpty->click();
    EXPECT_EQ(level->Color(), clDefault);
}

TEST_F(ContourEditor, NumbersOfTheLevelsTab)
{
    const int levels = series->NumLevels();
    editor->BPlus->click();
    EXPECT_EQ(series->NumLevels(), levels + 1);
    // The index box counts from 0. With levels + 1 levels after the click, the last index equals
    // the old count: 10 levels become 11, and the maximum is 10.
    EXPECT_EQ(editor->SEIndex->maximum(), levels);
    // Not a number: the conversion error, and the value stays.
    editor->SEIndex->setValue(0);
    editor->CBAutomatic->click();
    // Read after the switch to manual levels, so the comparison below sees just the effect of the
    // typing.
    const double upTo = series->Levels().GetLevel(0)->UpToValue();
    // Types as a user does: selecting all makes the first key replace the old text, and Return is
    // what submits the value.
    const auto type = [&](const char* text) {
        editor->EUpTo->selectAll();
        QTest::keyClicks(editor->EUpTo, text);
        QTest::keyClick(editor->EUpTo, Qt::Key_Return);
    };
    ui.Push(TUiAnswer::Press(mrOk));
    type("abc");
    EXPECT_EQ(series->Levels().GetLevel(0)->UpToValue(), upTo);
    ASSERT_EQ(ui.Log().size(), 1u) << "one message at Enter, none at the keys";
    EXPECT_EQ(ui.Log()[0].MsgType, TMsgDlgType::mtError);
    type("1.5");
    EXPECT_EQ(series->Levels().GetLevel(0)->UpToValue(), 1.5);
    // No Return is needed here: setting the text alone must reach the level.
    editor->EText->setText("low");
    EXPECT_EQ(series->Levels().GetLevel(0)->Text(), "low");
}

// Opens no editor itself. It supplies the scripted services that the walk over the registered
// forms uses to answer messages.
class ExtendedRangeBoxes : public EditorFixture {
protected:
    TScriptedUiServices ui;
    TScopedUiServices scope{ui};
};

// Every registered form, the extended series' ones with them (the contour levels' Up to Value
// among them): a number typed by keys is taken when the box is left, not at each key.
TEST_F(ExtendedRangeBoxes, EveryRangeBoxIsCheckedWhenLeftNotAtEachKey)
{
    bool contour = false;
    // The callback notes whether the contour editor came by and returns true for each form. That
    // flag and the minimum of 8 boxes keep the test from passing on an empty or shortened walk.
    const int boxes = editortest::WalkRangeBoxes(ui, [&](const TEditorFormClass& entry) {
        contour |= entry.Name == "TContourSeriesEditor";
        return true;
    });
    EXPECT_TRUE(contour) << "the contour editor is not registered";
    EXPECT_GE(boxes, 8) << "the walk met too few boxes";
}

TEST_F(ContourEditor, VerticalPositionAndAtBottom)
{
    editor->PageControl1->setCurrentWidget(editor->TabPosition);
    // This box writes as soon as its text changes, unlike EUpTo, which waits for Return.
    editor->EYPos->setText("4.5");
    EXPECT_EQ(series->YPosition(), 4.5);
    editor->EYPos->setText("four");
    EXPECT_EQ(series->YPosition(), 4.5) << "a text that is no number keeps the position";
    ASSERT_FALSE(editor->CBAtBottom->isChecked());
    // From 4.5 the click moves the position to the lowest Y value. The box then stays checked and
    // is disabled.
    editor->CBAtBottom->click();
    EXPECT_EQ(series->YPosition(), series->MinYValue());
    EXPECT_TRUE(editor->CBAtBottom->isChecked());
    EXPECT_FALSE(editor->CBAtBottom->isEnabled());
}

TEST_F(ContourEditor, OptionsAndMarksReachTheSeries)
{
    using C = TChange<TContourSeriesEditor, TContourSeries>;
    // Remembered beforehand, so the "colour each" row tests for a change without assuming the
    // starting value.
    const bool colorEach = series->ColorEachPoint();
    // "smooth" must come before "interpolate": the interpolate box is enabled only while smoothing
    // is on, and Qt ignores click() on a disabled button.
    Drive(*editor, *series, std::vector<C>{
        {"smooth", [](auto& e) { e.Built().template Get<QCheckBox>("CBSmooth")->click(); },
         [](auto& s) { return s.Smoothing()->Active(); }},
        {"interpolate", [](auto& e) { e.Built().template Get<QCheckBox>("CBInterpolate")->click(); },
         [](auto& s) { return s.Smoothing()->Interpolate(); }},
        {"filled", [](auto& e) { e.Built().template Get<QCheckBox>("CBFilled")->click(); },
         [](auto& s) { return s.Filled(); }},
        {"transparency", [](auto& e) { e.Built().template Get<QSlider>("TBTransp")->setValue(35); },
         [](auto& s) { return s.Transparency() == 35; }},
        {"colour each", [](auto& e) { e.CBColorEach->click(); }, [&](auto& s) { return s.ColorEachPoint() != colorEach; }},
    });
    EXPECT_TRUE(editor->Built().Get<QCheckBox>("CBInterpolate")->isEnabled());
    editor->Built().Get<QCheckBox>("CBSmooth")->click();
    EXPECT_FALSE(editor->Built().Get<QCheckBox>("CBInterpolate")->isEnabled());
    auto* density = editor->findChild<QSpinBox*>("SEDensity");
    density->setValue(9);
    EXPECT_EQ(series->ContourMarks()->Density(), 9);
    auto* colorLevel = editor->findChild<QCheckBox*>("CBColorLevel");
    EXPECT_TRUE(editor->BFontColor->isEnabled());
    // When marks take the colour of their level, the font colour button is disabled.
    colorLevel->click();
    EXPECT_TRUE(series->ContourMarks()->ColorLevel());
    EXPECT_FALSE(editor->BFontColor->isEnabled());
    // The pointer page holds its editor from the show on.
    ASSERT_NE(editor->PointerEditor(), nullptr);
    EXPECT_EQ(editor->PointerEditor()->Pointer(), &series->Pointer());
    // The pointer tab is left out of this list because its editor exists from the show on and
    // would fail the check for being made too early.
    ExpectFirstVisitEditors(*editor, editor->PageControl1,
                            {{editor->TabBorder, &series->Pen()},
                             {editor->TabFrame, series->Frame()},
                             {editor->TabCellsBorder, series->CellPen()}});
}

TEST_F(SeriesEditors, IsoSurfaceEditor)
{
    auto* series = Add<TIsoSurfaceSeries>("Iso1");
    auto editor = Open<TIsoSurfaceEditor>(series);
    EXPECT_FALSE(editor->Built().Get<QCheckBox>("CBSmooth")->isVisible());
    // The position box is locked until "CBUseY" makes the series use a position of its own.
    EXPECT_FALSE(editor->EYPos->isEnabled());
    editor->Built().Get<QCheckBox>("CBUseY")->click();
    EXPECT_TRUE(series->UseYPosition());
    EXPECT_TRUE(editor->EYPos->isEnabled());
    editor->EYPos->setText("2.25");
    EXPECT_EQ(series->YPosition(), 2.25);
    TScriptedUiServices ui;
    TScopedUiServices scope(ui);
    ui.Push(TUiAnswer::Press(mrOk));
    // Two commas keep this from being a number even where the comma is the decimal sign. The error
    // appears as soon as the text is set, so its answer is queued beforehand.
    editor->EYPos->setText("2,2,5");
    EXPECT_EQ(series->YPosition(), 2.25);
    ASSERT_EQ(ui.Log().size(), 1u);
    EXPECT_EQ(ui.Log()[0].MsgType, TMsgDlgType::mtError);
    ExpectFirstVisitEditors(*editor, editor->PageControl1,
                            {{editor->TabBorder, &series->Pen()}, {editor->TabBands, series->BandPen()}});
}

TEST_F(SeriesEditors, TernaryEditor)
{
    auto* series = Add<TTernarySeries>("Ternary1");
    auto editor = Open<TTernarySeriesEditor>(series);
    EXPECT_TRUE(editor->CBAutoIncrement->isChecked());
    // An increment of 0 means automatic: the box is then checked and locked. Entering 25 unchecks
    // and unlocks it, and clicking it puts 0 back.
    EXPECT_FALSE(editor->CBAutoIncrement->isEnabled());
    using C = TChange<TTernarySeriesEditor, TTernarySeries>;
    // The combo box rows depend on item order: index 1 must stay tsBubble and index 5 tlsWeight.
    Drive(*editor, *series, std::vector<C>{
        {"style", [](auto& e) { e.Built().template Get<QComboBox>("CBStyle")->setCurrentIndex(1); },
         [](auto& s) { return s.TernaryStyle() == tsBubble; }},
        {"legend style", [](auto& e) { e.Built().template Get<QComboBox>("CBLegendStyle")->setCurrentIndex(5); },
         [](auto& s) { return s.TernaryLegendStyle() == tlsWeight; }},
        {"rotate labels", [](auto& e) { e.template findChild<QCheckBox*>("CBRotateLabels")->click(); }, [](auto& s) { return !s.RotateLabels(); }},
        {"transparency", [](auto& e) { e.Built().template Get<QSlider>("TBTransp")->setValue(20); },
         [](auto& s) { return s.Transparency() == 20; }},
        {"title A", [](auto& e) { e.ETitle[0]->setText("Sand"); },
         [](auto& s) { return s.VertexTitles()[0] == std::vector<std::string>{"Sand"}; }},
    });
    // Only the first line of a title is replaced.
    series->SetVertexTitle(2, {"Clay", "fine"});
    // SetVertexTitle bypassed the editor, so it has to be shown again before the boxes hold the
    // new title.
    editor->hide();
    editor->show();
    EXPECT_EQ(editor->ETitle[2]->text(), "Clay");
    editor->ETitle[2]->setText("Silt");
    EXPECT_EQ(series->VertexTitles()[2], (std::vector<std::string>{"Silt", "fine"}));

    // The starting state is not assumed: the expected colour follows the box after each click, so
    // two clicks cover both clDefault and clBlack.
    editor->CBDefaultColor->click();
    EXPECT_EQ(series->Pointer().Pen().Color(), editor->CBDefaultColor->isChecked() ? clDefault : clBlack);
    editor->CBDefaultColor->click();
    EXPECT_EQ(series->Pointer().Pen().Color(), editor->CBDefaultColor->isChecked() ? clDefault : clBlack);

    // The increment edited here belongs to the chart's bottom axis, not to the series.
    TChartAxis* axis = chart->BottomAxis();
    editor->CBIncrement->setEditText("25");
    EXPECT_EQ(axis->Increment(), 25);
    EXPECT_FALSE(editor->CBAutoIncrement->isChecked());
    EXPECT_TRUE(editor->CBAutoIncrement->isEnabled());
    editor->CBIncrement->setEditText("2.5");
    EXPECT_EQ(axis->Increment(), 25) << "a text that is no whole number keeps the increment";
    editor->CBAutoIncrement->click();
    EXPECT_EQ(axis->Increment(), 0);
    EXPECT_TRUE(editor->CBAutoIncrement->isChecked());
    EXPECT_FALSE(editor->CBAutoIncrement->isEnabled());

    ExpectFirstVisitEditors(*editor, editor->PageControl1,
                            {{editor->TabPointer, &series->Pointer()}, {editor->TabBorder, &series->Pointer().Pen()}});
    editor->PageControl1->setCurrentWidget(editor->TabVertex);
    editor->PageVertex->setCurrentWidget(editor->TabVertexFormat);
    // TabEditor hands out the general form type, so the cast both proves which editor was made and
    // gives access to its shape.
    auto* shape = dynamic_cast<TTextShapeEditor*>(editor->TabEditor(editor->TabVertexFormat));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->Shape(), series->VertexTitle());
    // The text tab is hidden in this embedded shape editor; the titles are edited in the ETitle
    // boxes.
    EXPECT_FALSE(shape->PageControl1->isTabVisible(shape->PageControl1->indexOf(shape->TabText)));
}

// The Series tab finds each editor by the name its series gives, with the "Grid 3D" tab beside it.
TEST_F(SeriesEditors, TheSeriesTabEmbedsEachEditorWithItsGrid3DPage)
{
    const struct {
        TCustom3DPaletteSeries* Series;
        const char* Editor;
    } cases[] = {
        {Add<TSurfaceSeries>("Surface1"), "TSurfaceSeriesEditor"},
        {Add<TContourSeries>("Contour1"), "TContourSeriesEditor"},
        {Add<TIsoSurfaceSeries>("Iso1"), "TIsoSurfaceEditor"},
        {Add<TBubbleCloudSeries>("Cloud1"), "TBubbleCloudEditor"},
        {Add<TTriSurfaceSeries>("Tri1"), "TTriSurfaceSeriesEditor"},
        {Add<TTernarySeries>("Ternary1"), "TTernarySeriesEditor"},
    };
    // One page serves all the series in turn, so each pass also proves that the editor and tab of
    // the series before it were replaced.
    TFormDuvSeries page;
    page.resize(620, 460);
    page.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Editor);
        page.SetEditedSeries(c.Series);
        page.RefreshSeries();
        // Lets pending events run before the page is inspected.
        QApplication::processEvents();
        ASSERT_NE(page.SeriesEditor(), nullptr);
        EXPECT_EQ(page.SeriesEditor()->Tag(), c.Series);
        QWidget* grid = page.PageByCaption("Grid 3D");
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(page.PageSeries->indexOf(grid), 1);
        auto* gridPage = grid->findChild<TGrid3DSeriesEditor*>();
        ASSERT_NE(gridPage, nullptr);
        EXPECT_EQ(gridPage->Series(), c.Series);
        // Counts the tabs by caption, since a tab left over from the previous series would make it
        // 2.
        int tabs = 0;
        for (int i = 0; i < page.PageSeries->count(); ++i) tabs += page.PageSeries->tabText(i) == "Grid 3D";
        EXPECT_EQ(tabs, 1);

        // Every page as the user sees it: names and fit; pictures for a person to look at.
        const std::string name = std::string(c.Editor).substr(1);
        // Shot names combine the editor name without its leading T and the tab caption, such as
        // "SurfaceSeriesEditor-" plus the caption. The "grid3d" part added further down keeps
        // equal captions of the two tab sets apart.
        auto check = [&](const std::string& shot) { seriesexteditortest::ExpectNamedAndFitting(&page, shot); };
        // The outer tab must be in front first, so that the inner pages are on screen when they
        // are checked.
        page.PageSeries->setCurrentWidget(page.TheTabSheet);
        auto* pages = page.SeriesEditor()->findChild<QTabWidget*>("PageControl1");
        ASSERT_NE(pages, nullptr);
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            check(name + "-" + pages->tabText(i).toStdString());
        }
        page.PageSeries->setCurrentWidget(grid);
        for (int i = 0; i < gridPage->PageControl1->count(); ++i) {
            gridPage->PageControl1->setCurrentIndex(i);
            check(name + "-grid3d-" + gridPage->PageControl1->tabText(i).toStdString());
        }
    }
}

}  // namespace
