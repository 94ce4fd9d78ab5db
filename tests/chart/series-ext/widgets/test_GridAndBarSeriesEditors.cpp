/*
 * Checks the editor pages of the vector, tower, waterfall, colour grid, histogram and image bar
 * series against the series they edit. A typical test adds a series, gives it settings, opens it
 * in the series page, then works named controls and compares what they show and what the series
 * stores afterwards. Dialogs are answered from a scripted queue, so an answer has to be pushed
 * before the click that opens the dialog. Two tests build an editor without the page, because they
 * need to act between binding the series and the first show.
 */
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
#include <QTimer>

#include "chart/editor/DuvBarEdit.h"
#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvFiltersEditor.h"
#include "chart/editor/DuvGalleryPanel.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/graphics/DuvPicture.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "chart/series-ext/ImageBar.h"
#include "chart/series-ext/widgets/DuvColorGridEditor.h"
#include "chart/series-ext/widgets/DuvHistoEdit.h"
#include "chart/series-ext/widgets/DuvImaEd.h"
#include "chart/series-ext/widgets/DuvTowerEdit.h"
#include "chart/series-ext/widgets/DuvVectorEdit.h"
#include "chart/series-ext/widgets/DuvWaterFallEdit.h"
#include "chart/editor/support_SeriesEditors.h"
#include "chart/series-ext/widgets/support_SeriesPageEditors.h"
#include "chart/series/StatCharHistogram.h"
#include "platform/ui/ScriptedUiServices.h"
#include "support/TestSupport.h"

namespace {

using namespace seriesexteditortest;

// Three pixels wide and two high: the tests below count on this size, as six grid points and as
// QSize(3, 2).
const std::string kGridPicture = "chart/series-ext/widgets/grid_3x2.png";

// Puts scripted answers in place of real dialogs for the whole life of a test, so a click that
// asks for a file, a colour or a confirmation returns without a user.
class GridAndBarEditors : public SeriesPageFixture {
protected:
    // Has to stay declared before the scope: the scope is built from a reference to it, and
    // members are destroyed in reverse order, so the scope goes first.
    TScriptedUiServices ui;
    TScopedUiServices scope{ui};
};

TEST_F(GridAndBarEditors, VectorEditorShowsAndWritesEachControl)
{
    auto* series = Add<TVector3DSeries>("Vector1");
    series->SetArrowWidth(7);
    series->SetArrowHeight(9);
    // Gives the start arrow a colour of its own while the end arrow keeps the default, so the two
    // cases below begin from opposite box states.
    series->StartArrow()->SetColor(clRed);
    Open(series);
    auto& editor = Editor<TVectorSeriesEditor>();
    // A row reads: control name, text shown on opening, text to enter, property, value expected in
    // that property. The first one finds 7 in Edit1, enters 12 and expects ArrowWidth to be 12.
    Drive(*series, {
        {"Edit1", "7", "12", "ArrowWidth", "12"},
        {"Edit2", "9", "3", "ArrowHeight", "3"},
    });
    // Compares pointers, not colours: the buttons must work on the series' own pens, or edits
    // would land in a copy.
    EXPECT_EQ(editor.BStart->LinkedPen(), series->StartArrow());
    EXPECT_EQ(editor.BEnd->LinkedPen(), series->EndArrow());
    // The boxes stand for the series' own colour (0x20000000) and switch the pen to it or to black.
    struct Case {
        const char* Name;
        QCheckBox* Box;
        TPen* Pen;
        TColor Before;
    } cases[] = {
        {"start", editor.CBStart, series->StartArrow(), clRed},
        {"end", editor.CBEnd, series->EndArrow(), clDefault},
    };
    // The start pen goes red, default, black: the box does not remember red, so unchecking falls
    // back to black. The end pen goes default, black, default.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Box->isChecked(), c.Before == clDefault);
        c.Box->click();
        EXPECT_EQ(c.Pen->Color(), c.Before == clDefault ? clBlack : clDefault);
        c.Box->click();
        EXPECT_EQ(c.Pen->Color(), c.Before == clDefault ? clDefault : clBlack);
    }
    ASSERT_NE(page->PageByCaption("Grid 3D"), nullptr);
}

TEST_F(GridAndBarEditors, TowerEditorShowsAndWritesEachControl)
{
    auto* series = Add<TTowerSeries>("Tower1");
    series->SetTowerStyle(tsCone);
    series->SetDark3D(false);
    series->SetUseOrigin(true);
    series->SetOrigin(2.5);
    series->SetPercentDepth(60);
    series->SetPercentWidth(70);
    series->SetStacked(TTowerStacked::tsStacked);
    series->SetTransparency(20);
    Open(series);
    auto& editor = Editor<TTowerSeriesEditor>();
    // Read before the rows below move the slider to 55; the same label is read again afterwards to
    // see that it follows.
    EXPECT_EQ(editor.Built().Get<QLabel>("LTransp")->text(), "20");
    // The values set above show up here as display texts, such as 2.5 for the origin. The origin
    // edit is worked before its box is cleared, since clearing Use Origin disables that edit.
    Drive(*series, {
        {"CBStyle", "Cone", "Visual", "TowerStyle", "tsVisual"},
        {"CBDark3D", "0", "1", "Dark3D", "True"},
        {"EOrigin", "2.5", "-4.25", "Origin", "-4.25"},
        {"CBOrigin", "1", "0", "UseOrigin", "False"},
        {"Edit1", "60", "35", "PercentDepth", "35"},
        {"Edit2", "70", "45", "PercentWidth", "45"},
        {"CBStacked", "Stacked", "Stacked 100%", "Stacked", "tsStacked100"},
        {"TBTransp", "20", "55", "Transparency", "55"},
    });
    EXPECT_EQ(editor.Built().Get<QLabel>("LTransp")->text(), "55");
    EXPECT_FALSE(editor.Built().Get<QLineEdit>("EOrigin")->isEnabled()) << "no origin to edit without Use Origin";
    // Drive left the box clear, so this click turns the origin back on and the edit must come
    // alive again.
    editor.findChild<QCheckBox*>("CBOrigin")->click();
    EXPECT_TRUE(editor.Built().Get<QLineEdit>("EOrigin")->isEnabled());
    // The nine styles in the order of their values.
    ASSERT_EQ(editor.Built().Get<QComboBox>("CBStyle")->count(), 9);
    // Uses the list index as the enum value, so this holds only while the combo lists the styles
    // in enum order without gaps. The count alone would not notice two swapped entries.
    for (int style = tsCube; style <= tsVisual; ++style) {
        editor.Built().Get<QComboBox>("CBStyle")->setCurrentIndex(style);
        EXPECT_EQ(series->TowerStyle(), static_cast<TTowerStyle>(style));
    }
    // A text that is no number keeps the origin.
    editor.Built().Get<QLineEdit>("EOrigin")->setText("four");
    // The value is still the -4.25 entered through the edit earlier; neither the box clicks nor
    // the bad text may replace it.
    EXPECT_EQ(series->Origin(), -4.25);
    // An empty log means the unreadable number was dropped silently, with no message box asking to
    // be closed.
    EXPECT_TRUE(ui.Log().empty());
    ASSERT_NE(page->PageByCaption("Grid 3D"), nullptr);
}

TEST_F(GridAndBarEditors, TowerEditorEmbedsPenAndBrushOnTheFirstVisit)
{
    auto* series = Add<TTowerSeries>("Tower1");
    Open(series);
    // Each pair names a tab and the very object its embedded editor has to work on, here the
    // series' own pen and brush.
    ExpectTabEditors(Editor<TTowerSeriesEditor>(), {{"TabBorder", &series->Pen()}, {"TabPattern", &series->Brush()}});
}

TEST_F(GridAndBarEditors, WaterFallEditorAddsTheLinesPage)
{
    auto* series = Add<TWaterFallSeries>("WaterFall1");
    Open(series);
    auto& editor = Editor<TWaterFallEditor>();
    std::vector<std::string> tabs;
    // Collects the captions in tab order, so the comparison fails on a missing, extra or moved
    // page alike. Lines has to come last, after the pages that precede it.
    for (int i = 0; i < editor.PageControl1->count(); ++i) tabs.push_back(editor.PageControl1->tabText(i).toStdString());
    EXPECT_EQ(tabs, (std::vector<std::string>{"Options", "Border", "Pattern", "Sides", "Lines"}));
    Drive(*series, {
        {"CBSmooth", "0", "1", "SmoothPalette", "True"},
        {"TBTransp", "0", "35", "Transparency", "35"},
    });
    // The surface editor's own pages still get theirs.
    ExpectTabEditors(editor, {{"TabLines", series->WaterLines()}, {"TabSideBorder", series->SideLines()}});
}

TEST_F(GridAndBarEditors, ColorGridEditorShowsAndWritesEachControl)
{
    auto* series = Add<TColorGridSeries>("Grid1");
    series->SetSmoothBitmap(true);
    series->SetTransparency(30);
    series->SetXGridEvery(3);
    series->SetZGridEvery(4);
    series->SetDrawPosition(12);
    series->SetDrawPlane3D(cpY);
    series->SetCenteredPoints(true);
    Open(series);
    auto& editor = Editor<TColorGridEditor>();
    // The grid page holds the pen editor of the grid lines below its edits, the frame page the frame's.
    ExpectTabEditors(editor, {{"TabGrid", &series->Pen()}, {"TabFrame", series->Frame()}});
    // The pen editor sits in a panel within the tab rather than directly on it, which leaves the
    // tab's other controls their room.
    EXPECT_EQ(editor.TabEditor(editor.TabGrid)->parentWidget(), editor.PanelGridPen);
    // Note the crossed names: Edit2 holds the X spacing and Edit1 the Z spacing. Their starting
    // values 3 and 4 differ so that a swap of the two would show.
    Drive(*series, {
        {"CBSmooth", "1", "0", "SmoothBitmap", "False"},
        {"Edit3", "30", "45", "Transparency", "45"},
        {"Edit2", "3", "5", "XGridEvery", "5"},
        {"Edit1", "4", "2", "ZGridEvery", "2"},
        {"Edit4", "12", "-250", "DrawPosition", "-250"},
        {"CBPlane", "Y", "X", "DrawPlane3D", "cpX"},
        {"CBCentered", "1", "0", "CenteredPoints", "False"},
    });
    // A spacing of zero cannot be entered, while the draw position takes negative values, as the
    // -250 above needs.
    EXPECT_EQ(editor.Built().Get<QSpinBox>("Edit2")->minimum(), 1);
    EXPECT_EQ(editor.Built().Get<QSpinBox>("Edit4")->minimum(), -10000);
    EXPECT_EQ(editor.Built().Get<QSpinBox>("Edit4")->maximum(), 10000);
}

TEST_F(GridAndBarEditors, ColorGridEveryEditsWaitForTheFirstShow)
{
    auto* series = Add<TColorGridSeries>("Grid1");
    series->SetXGridEvery(3);
    // Snapshot of the saved state, compared twice below: once after edits made while hidden and
    // once after the show that loads the controls.
    const std::string before = Saved();
    // Built directly instead of through Open, so the test decides when the first show happens.
    TColorGridEditor editor;
    editor.SetTag(series);
    editor.Built().Get<QSpinBox>("Edit2")->setValue(9);
    editor.Built().Get<QSpinBox>("Edit1")->setValue(8);
    EXPECT_EQ(Saved(), before);
    editor.show();
    // The first show loads the series' 3 over the 9 typed earlier. That load changes the spin box
    // too, and the next check makes sure it is not written back as an edit.
    EXPECT_EQ(editor.Built().Get<QSpinBox>("Edit2")->value(), 3);
    EXPECT_EQ(Saved(), before);
    // From here on a change counts as the user's and reaches the series at once.
    editor.Built().Get<QSpinBox>("Edit2")->setValue(6);
    EXPECT_EQ(series->XGridEvery(), 6);
}

TEST_F(GridAndBarEditors, ColorGridLoadsAPictureAndTellsTheGridPage)
{
    auto* series = Add<TColorGridSeries>("Grid1");
    Open(series);
    auto& editor = Editor<TColorGridEditor>();
    TGrid3DSeriesEditor* grid = editor.Grid3DPage();
    ASSERT_NE(grid, nullptr);
    EXPECT_FALSE(grid->BRemove->isEnabled());
    // Cancelled: nothing changes.
    const std::string before = Saved();
    // The cancel is queued first because the click runs the whole file request before it returns.
    ui.Push(TUiAnswer::Cancel(TUiCallKind::OpenFile));
    editor.Button2->click();
    EXPECT_EQ(Saved(), before);

    ui.Push(TUiAnswer::OpenFile(qbtest::DataPath(kGridPicture)));
    editor.Button2->click();
    // Three columns by two rows give six points. Stops the test on a different count, since the
    // colour checks below index into these points.
    ASSERT_EQ(series->PointCount(), 6);
    EXPECT_TRUE(series->CenteredPoints());
    EXPECT_EQ(series->NumXValues(), 3);
    EXPECT_EQ(series->NumZValues(), 2);
    // Columns outer, rows inner: the second point is the first column's second row.
    EXPECT_EQ(series->StoredPointColor(0), 0x0000FFu);
    EXPECT_EQ(series->StoredPointColor(1), 0x00FFFFu);
    // With two rows to a column the index is column * 2 + row, so index 2 is the second column's
    // first row.
    EXPECT_EQ(series->StoredPointColor(2), 0x00FF00u);
    // The load has to reach the embedded grid page as well: its remove button was disabled at the
    // start and must now be usable without reopening the editor.
    EXPECT_TRUE(grid->BRemove->isEnabled());
}

TEST_F(GridAndBarEditors, ColorGridRefusesAFileThatIsNoPicture)
{
    auto* series = Add<TColorGridSeries>("Grid1");
    Open(series);
    auto& editor = Editor<TColorGridEditor>();
    const std::string before = Saved();
    qbtest::TempDir dir;
    const std::string file = dir.file("not_a_picture.png");
    // The name ends in .png but the content is plain text, so the refusal has to come from reading
    // the file, not from its extension.
    qbtest::WriteFileBytes(file, "plain text");
    // Two answers in the order they are used up: the chosen file, then OK on the error message
    // that follows.
    ui.Push(TUiAnswer::OpenFile(file));
    ui.Push(TUiAnswer::Press(mrOk));
    editor.Button2->click();
    EXPECT_EQ(Saved(), before);
    // Log entry 0 is the file request and entry 1 the message. The size is asserted first so that
    // reading entry 1 cannot run past the end.
    ASSERT_EQ(ui.Log().size(), 2u);
    EXPECT_EQ(ui.Log()[1].MsgType, TMsgDlgType::mtError);
}

TEST_F(GridAndBarEditors, HistogramEditorShowsAndWritesEachControl)
{
    auto* series = Add<THistogramSeries>("Histogram1");
    // Starts with a colour per bar, which is what keeps the single colour button disabled until
    // the first row below clears the box.
    series->SetColorEachPoint(true);
    series->SetTransparency(25);
    series->SetUseYOrigin(true);
    series->SetYOrigin(12);
    Open(series);
    auto& editor = Editor<THistogramSeriesEditor>();
    EXPECT_FALSE(editor.BAreaColor->isEnabled()) << "colour button while every bar has its own colour";
    // The origin is changed while still in use; the last row then switches it off, which leaves
    // the spin box disabled for the check after it.
    Drive(*series, {
        {"CBColorEach", "1", "0", "ColorEachPoint", "False"},
        {"Edit1", "25", "40", "Transparency", "40"},
        {"EOrigin", "12", "-250", "YOrigin", "-250"},
        {"CBUseOrigin", "1", "0", "UseYOrigin", "False"},
    });
    EXPECT_TRUE(editor.BAreaColor->isEnabled());
    EXPECT_FALSE(editor.Built().Get<QSpinBox>("EOrigin")->isEnabled()) << "origin while it is not used";
    EXPECT_EQ(editor.Built().Get<QSpinBox>("EOrigin")->minimum(), -30000);
    EXPECT_EQ(editor.Built().Get<QSpinBox>("EOrigin")->maximum(), 30000);
    // The button only became usable when ColorEachPoint was cleared above, so this step depends on
    // the Drive rows having run.
    ui.Push(TUiAnswer::ChooseColor(0x123456));
    editor.BAreaColor->click();
    EXPECT_EQ(series->SeriesColor(), 0x123456u);
    // Pages: outline, separator lines and fill.
    ExpectSubEditors(editor, {{"TabBorder", &series->Pen()}, {"TabLines", series->LinesPen()}, {"TabPattern", &series->Brush()}});
}

TEST_F(GridAndBarEditors, HistogramTransparencyWaitsForTheFirstShow)
{
    auto* series = Add<THistogramSeries>("Histogram1");
    series->SetTransparency(25);
    THistogramSeriesEditor editor;
    editor.SetTag(series);
    // Changes the spin box before the editor was ever shown: the series must keep its 25, and the
    // show must then put 25 back in place of the 70.
    editor.Built().Get<QSpinBox>("Edit1")->setValue(70);
    EXPECT_EQ(series->Transparency(), 25);
    editor.show();
    EXPECT_EQ(editor.Built().Get<QSpinBox>("Edit1")->value(), 25);
    EXPECT_EQ(series->Transparency(), 25);
}

// Adds the image bar setup. The series and editor pointers stay null until OpenImageBar runs, so a
// test calls it before anything else.
class ImageBarEditor : public GridAndBarEditors {
protected:
    // Opens the editor on a bar with the 3 by 2 test picture or with none. The picture is settled
    // before opening, so the editor's first display already reflects it.
    void OpenImageBar(bool withImage)
    {
        // The null passed below is cast to a QImage pointer to name the overload meant; it leaves
        // the bar without a picture.
        series = Add<TImageBarSeries>("ImageBar1");
        // A new image bar starts with the program's own picture.
        if (withImage)
            series->Image()->LoadFromFile(qbtest::DataPath(kGridPicture));
        else
            series->Image()->SetGraphic(static_cast<const QImage*>(nullptr));
        series->SetImageTransparent(true);
        // Which tab the user sees, as the editor opens and after.
        Open(series, [this](TFormDuvSeries& made) {
            // Connected from the callback that receives the form, so tab changes during opening
            // are recorded too, not just those after Open returns.
            QTabWidget* pages = made.PageSeries;
            QObject::connect(pages, &QTabWidget::currentChanged, pages,
                             [this, pages](int index) { visited.push_back(pages->tabText(index).toStdString()); });
        });
        editor = &Editor<TImageBarSeriesEditor>();
    }
    TImageBarSeries* series = nullptr;
    TImageBarSeriesEditor* editor = nullptr;
    // Captions of the tabs in the order they became current; repeated visits are kept.
    std::vector<std::string> visited;
};

TEST_F(ImageBarEditor, BrowseLoadsAPictureAndClearRemovesIt)
{
    OpenImageBar(false);
    EXPECT_EQ(editor->BBrowse->text(), "B&rowse...");
    EXPECT_FALSE(editor->Built().Get<QCheckBox>("CBTiled")->isEnabled()) << "tiled without a picture";
    ui.Push(TUiAnswer::OpenFile(qbtest::DataPath(kGridPicture)));
    // The same button loads or clears depending on whether a picture is present, and its caption
    // tells which. Here there is none, so it asks for a file.
    editor->BBrowse->click();
    ASSERT_TRUE(series->Image()->HasGraphic());
    EXPECT_EQ(series->Image()->Graphic()->size(), QSize(3, 2));
    EXPECT_EQ(editor->BBrowse->text(), "Clea&r");
    EXPECT_TRUE(editor->Built().Get<QCheckBox>("CBTiled")->isEnabled());
    EXPECT_FALSE(editor->Image1->pixmap().isNull());
    // The transparent box starts checked because OpenImageBar set the property before the editor
    // opened.
    Drive(*series, {
        {"CBTiled", "0", "1", "ImageTiled", "True"},
        {"CBTransp", "1", "0", "ImageTransparent", "False"},
    });
    // Now that a picture is present the click clears it, and no answer is queued because none is
    // needed.
    editor->BBrowse->click();
    EXPECT_FALSE(series->Image()->HasGraphic());
    EXPECT_EQ(editor->BBrowse->text(), "B&rowse...");
    EXPECT_FALSE(editor->Built().Get<QCheckBox>("CBTiled")->isEnabled());
    EXPECT_TRUE(editor->Image1->pixmap().isNull());
}

TEST_F(ImageBarEditor, TheGalleryGivesTheChosenTexture)
{
    OpenImageBar(true);
    struct Case {
        const char* Name;
        bool Pick;
    };
    // Cancelled comes first on purpose: its check needs the 3 by 2 picture still in place, and the
    // second pass replaces it.
    for (const Case& c : {Case{"cancelled", false}, Case{"picked", true}}) {
        SCOPED_TRACE(c.Name);
        // Queued before the click because the dialog is modal: the click does not return until it
        // closes, and the timer fires inside the dialog's own event loop. The captured references
        // stay valid for that time.
        QTimer::singleShot(0, [&] {
            auto* dialog = dynamic_cast<TBrushDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            if (!c.Pick) {
                dialog->reject();
                return;
            }
            // Selects entry 5 and then calls the dialog's handler for a chosen entry directly,
            // standing in for the user's pick. The result expected below is the ImageFire picture.
            dialog->TextureGallery->SelectChart(dialog->TextureGallery->GetChart(5));
            dialog->TextureGallerySelectedChart(dialog->TextureGallery->GetChart(5));
        });
        editor->Button2->click();
        if (c.Pick)
            EXPECT_EQ(*series->Image()->Graphic(), ImageFire());
        else
            EXPECT_EQ(series->Image()->Graphic()->size(), QSize(3, 2));
    }
}

TEST_F(ImageBarEditor, TheFiltersEditorWorksOnTheImage)
{
    OpenImageBar(true);
    // Set from inside the modal dialog. Without it the test would also pass if the click opened
    // nothing, as the checks in the callback would not have run by then.
    bool opened = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<TDuvEditorForm*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        opened = true;
        // Closes the dialog so that the blocked click below can return.
        dialog->reject();
    });
    editor->Button1->click();
    EXPECT_TRUE(opened);
}

TEST_F(ImageBarEditor, TheBarTabComesOnceWithoutItsStyleList)
{
    OpenImageBar(true);
    EXPECT_EQ(editortest::TabCount(page->PageSeries, "Bar"), 1);
    TBarSeriesEditor* bar = editor->BarEditor();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->Tag(), series);
    EXPECT_TRUE(bar->LStyle->isHidden());
    EXPECT_TRUE(bar->CBBarStyle->isHidden());
    // Checks position as well as presence: Bar and Stack must stand directly after the first tab.
    EXPECT_EQ(page->PageSeries->indexOf(page->PageByCaption("Bar")), 1);
    EXPECT_EQ(page->PageSeries->indexOf(page->PageByCaption("Stack")), 2);
    // The timer visits the bar tab once and comes back to the image editor.
    const int index = page->PageSeries->indexOf(page->TheTabSheet);
    // Waiting runs the event loop, which the timer needs in order to fire. The limit is 60000 ms,
    // but the wait ends as soon as the timer stops.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !editor->Timer1->isActive(); }, 60000));
    EXPECT_EQ(page->PageSeries->currentIndex(), index);
    // Guards the subtraction below: with fewer than two visits, size() - 2 would wrap around to a
    // huge index.
    ASSERT_GE(visited.size(), 2u);
    // Looks at the last two visits only, since opening the form may have recorded others before
    // them.
    EXPECT_EQ(visited[visited.size() - 2], "Bar");
    EXPECT_EQ(visited.back(), page->PageSeries->tabText(index).toStdString());
    EXPECT_FALSE(editor->Timer1->isActive());
    // Showing again adds no second tab.
    editor->hide();
    editor->show();
    EXPECT_EQ(editortest::TabCount(page->PageSeries, "Bar"), 1);
}

}  // namespace
