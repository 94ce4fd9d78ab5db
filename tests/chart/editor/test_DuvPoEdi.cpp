/*
 * Drives the pointer editor form as a user would and checks both directions: control changes must
 * reach the pointer, and pointer values must show in the controls. Most tests make a series, set
 * its pointer up, then call Show, which embeds an editor in a visible sheet and runs the event
 * loop so that it has loaded before anything is read. Control edits write to the pointer at once,
 * while controls that follow the pointer's own announcements are read after another processEvents.
 * The style gallery is compared with the combo and with stored pictures, and the combo's line
 * drawing is checked on a canvas that records its calls.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <functional>
#include <memory>

#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvGalleryPanel.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvPoEdi.h"
#include "chart/editor/support_ChartEditor.h"
#include "chart/graphics/RecordingCanvas.h"
#include "chart/series/Series.h"
#include "support/TestSupport.h"

using namespace editortest;

namespace {

// Holds one sheet at a time. A test may call Show repeatedly, but each call ends the life of the
// editor returned by the one before.
class PointerEditor : public ChartEditorFixture {
protected:
    // The editor embedded in a sheet, given object (a pointer or a series), as a series tab shows it.
    TSeriesPointerEditor* Show(TPersistent* object)
    {
        // Assigning a new sheet deletes the old one, and Qt deletes its child editor with it.
        // Pointers from an earlier Show must not be used after this.
        sheet = std::make_unique<QWidget>();
        sheet->resize(360, 300);
        sheet->show();
        auto* editor = new TSeriesPointerEditor(sheet.get());
        EmbedFormWithTag(editor, sheet.get(), object);
        QApplication::processEvents();
        return editor;
    }
    // As a member of the derived fixture this is destroyed before the members of
    // ChartEditorFixture, so the last editor goes before whatever the base holds until its own
    // destructor.
    std::unique_ptr<QWidget> sheet;
};

// indexOf gives -1 for a page that is not in the tab widget, and isTabVisible answers false for
// that index, so a removed page and a hidden one both read as not shown.
bool PointerTabShown(const TSeriesPointerEditor& e, QWidget* tab)
{
    return e.PageControl1->isTabVisible(e.PageControl1->indexOf(tab));
}

// The cast proves that the name leads to the concrete editor class and not just to some form. The
// form is handed to owner, so the test does not delete it.
TEST_F(PointerEditor, RegisteredByNameAndMadeThroughTheRegistry)
{
    QWidget owner;
    TDuvEditorForm* form = CreateEditorFormByName("TSeriesPointerEditor", &owner);
    ASSERT_NE(form, nullptr);
    EXPECT_NE(dynamic_cast<TSeriesPointerEditor*>(form), nullptr);
}

// Sorting makes a combo row differ from the enum value, so the style has to be read from the
// item's data. Row 0 is "Arrow" whichever style has the value 0. The loop runs through the values
// 0 to 15 and expects both the text and SelectedStyle to match.
TEST_F(PointerEditor, EveryStyleIsFoundThroughItsItemAlthoughTheComboIsSorted)
{
    TLineSeries* line = AddLine("A");
    TSeriesPointerEditor* e = Show(&line->Pointer());
    EXPECT_EQ(e->CBStyle->itemText(0).toStdString(), "Arrow");
    for (int i = 0; i < 16; ++i) {
        const auto style = static_cast<TSeriesPointerStyle>(i);
        SCOPED_TRACE(PointerStyleNames()[i]);
        line->Pointer().SetStyle(style);
        // The editor is already visible, so FormShow is called directly to load the new style into
        // the controls.
        e->FormShow();
        EXPECT_EQ(e->CBStyle->currentText().toStdString(), PointerStyleNames()[i]);
        EXPECT_EQ(e->SelectedStyle(), style);
    }
    // Choosing a line writes its style back.
    e->CBStyle->setCurrentIndex(e->CBStyle->findText("Hexagon"));
    EXPECT_EQ(line->Pointer().Style(), psHexagon);
}

// Starting from 4 by 3, "Size" shows the horizontal 4. With 8 by 3 and then 6 by 3 the two differ
// and it stays at 4; only when the vertical size also becomes 6 does it move to 6.
TEST_F(PointerEditor, SizeFollowsWidthAndHeightOnlyWhenTheyAgree)
{
    TLineSeries* line = AddLine("A");
    TSeriesPointer& p = line->Pointer();
    p.SetHorizSize(4);
    p.SetVertSize(3);
    TSeriesPointerEditor* e = Show(&p);
    EXPECT_EQ(e->ESize->value(), 4);
    e->SEPointHorizSize->setValue(8);
    EXPECT_EQ(p.HorizSize(), 8);
    EXPECT_EQ(e->ESize->value(), 4);
    e->SEPointHorizSize->setValue(6);
    e->SEPointVertSize->setValue(6);
    EXPECT_EQ(e->ESize->value(), 6);
    // "Size" sets both sizes and both edits.
    e->ESize->setValue(11);
    QApplication::processEvents();  // the editor shows what the pointer announced
    EXPECT_EQ(p.HorizSize(), 11);
    EXPECT_EQ(p.VertSize(), 11);
    EXPECT_EQ(e->SEPointHorizSize->value(), 11);
    EXPECT_EQ(e->SEPointVertSize->value(), 11);
}

// The 3D box needs both a 3D chart and a solid style, here the square or the triangle. The dark
// box needs these and also Draw3D switched on, which is why "3D square flat" enables the first and
// not the second.
TEST_F(PointerEditor, ThreeDIsOfferedOnlyForSolidStylesInA3DChart)
{
    const struct {
        const char* Name;
        bool View3D;
        TSeriesPointerStyle Style;
        bool Draw3D;
        bool Enabled3D;
        bool EnabledDark;
    } cases[] = {
        {"2D chart", false, psRectangle, true, false, false},
        {"3D square", true, psRectangle, true, true, true},
        {"3D square flat", true, psRectangle, false, true, false},
        {"3D triangle", true, psTriangle, true, true, true},
        {"3D cross", true, psCross, true, false, false},
        {"3D circle without full rotation", true, psCircle, true, false, false},
    };
    TLineSeries* line = AddLine("A");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The same line serves every row, so each pass sets all the inputs again, and does so
        // before Show because the new editor loads them as it appears.
        chart->SetView3D(c.View3D);
        line->Pointer().SetVisible(true);
        line->Pointer().SetStyle(c.Style);
        line->Pointer().SetDraw3D(c.Draw3D);
        TSeriesPointerEditor* e = Show(&line->Pointer());
        EXPECT_EQ(e->Built().Get<QCheckBox>("CB3dPoint")->isEnabled(), c.Enabled3D);
        EXPECT_EQ(e->Built().Get<QCheckBox>("CBPoDark")->isEnabled(), c.EnabledDark);
    }
    // Choosing a cross in a 3D chart takes the offer away.
    chart->SetView3D(true);
    line->Pointer().SetStyle(psRectangle);
    TSeriesPointerEditor* e = Show(&line->Pointer());
    ASSERT_TRUE(e->Built().Get<QCheckBox>("CB3dPoint")->isEnabled());
    e->CBStyle->setCurrentIndex(e->CBStyle->findText("Cross"));
    QApplication::processEvents();
    EXPECT_FALSE(e->Built().Get<QCheckBox>("CB3dPoint")->isEnabled());
}

// Each row pairs one control change with a test on the pointer. Inflate and Visible are negated
// because a click clears a box that starts checked.
TEST_F(PointerEditor, EachControlWritesItsProperty)
{
    const struct {
        const char* Name;
        std::function<void(TSeriesPointerEditor&)> Change;
        std::function<bool(const TSeriesPointer&)> Holds;
    } cases[] = {
        {"Units", [](TSeriesPointerEditor& e) { e.Built().Get<QComboBox>("CBPointUnits")->setCurrentIndex(1); },
         [](const TSeriesPointer& p) { return p.SizeUnits() == suAxis; }},
        {"Depth", [](TSeriesPointerEditor& e) { e.Built().Get<QSpinBox>("SEPointDepth")->setValue(7); },
         [](const TSeriesPointer& p) { return p.Depth() == 7; }},
        {"Inflate", [](TSeriesPointerEditor& e) { e.Built().Get<QCheckBox>("CBInflate")->click(); },
         [](const TSeriesPointer& p) { return !p.InflateMargins(); }},
        {"DarkPen", [](TSeriesPointerEditor& e) { e.Built().Get<QSlider>("TBDarkPen")->setValue(-64); },
         [](const TSeriesPointer& p) { return p.DarkPen() == -64; }},
        {"FullGradient", [](TSeriesPointerEditor& e) { e.Built().Get<QCheckBox>("CBFullGradient")->click(); },
         [](const TSeriesPointer& p) { return p.FullGradient(); }},
        {"Transparency", [](TSeriesPointerEditor& e) { e.Built().Get<QSlider>("TBTransp")->setValue(40); },
         [](const TSeriesPointer& p) { return p.Transparency() == 40; }},
        {"Visible", [](TSeriesPointerEditor& e) { e.Built().Get<QCheckBox>("CBDrawPoint")->click(); },
         [](const TSeriesPointer& p) { return !p.Visible(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new series for each row keeps one row's change from satisfying or upsetting the next.
        TLineSeries* line = AddLine(c.Name);
        line->Pointer().SetVisible(true);
        TSeriesPointerEditor* e = Show(&line->Pointer());
        // The property must not hold yet, or the row would pass even if its control wrote nothing.
        ASSERT_FALSE(c.Holds(line->Pointer()));
        c.Change(*e);
        EXPECT_TRUE(c.Holds(line->Pointer()));
    }
}

// Fixing the size hides the separate width and height edits and the width label, but keeps the
// common "Size" edit.
TEST_F(PointerEditor, TransparencyLabelAndHiddenControlsFollowThePointer)
{
    TLineSeries* line = AddLine("A");
    TSeriesPointerEditor* e = Show(&line->Pointer());
    e->Built().Get<QSlider>("TBTransp")->setValue(25);
    EXPECT_EQ(e->LTranspValue->text().toStdString(), "25 %");
    EXPECT_FALSE(PointerTabShown(*e, e->TabVisual));
    // isHidden reports the widget's own hidden flag, so the answer does not depend on which tab
    // page is in front.
    EXPECT_TRUE(!e->SEPointHorizSize->isHidden());

    // This is a plain field that is read when an editor loads, so a second Show follows to see its
    // effect. From then on e no longer points to a live editor.
    line->Pointer().SizeChangeAllowed = false;
    TSeriesPointerEditor* fixed = Show(&line->Pointer());
    EXPECT_FALSE(!fixed->SEPointHorizSize->isHidden());
    EXPECT_FALSE(!fixed->SEPointVertSize->isHidden());
    EXPECT_FALSE(!fixed->LHorizSize->isHidden());
    EXPECT_TRUE(!fixed->ESize->isHidden());
}

// The pen starts at clDefault and the brush at red, and the box is unchecked, so a default pen
// alone does not check it. The first click makes both colours default; the second gives the pen a
// real colour, black.
TEST_F(PointerEditor, DefaultColorSetsBothColoursAndUncheckingGivesABlackPen)
{
    TLineSeries* line = AddLine("A");
    TSeriesPointer& p = line->Pointer();
    p.SetVisible(true);
    p.Brush().SetColor(clRed);
    p.Pen().SetColor(clDefault);
    TSeriesPointerEditor* e = Show(&p);
    EXPECT_FALSE(e->CBDefBrushColor->isChecked());
    e->CBDefBrushColor->click();
    EXPECT_EQ(p.Brush().Color(), clDefault);
    EXPECT_EQ(p.Pen().Color(), clDefault);
    e->CBDefBrushColor->click();
    EXPECT_EQ(p.Pen().Color(), clBlack);
}

// Given a series, the editor finds the pointer itself and adds the options that belong to the
// series. The null box switches between tnIgnore when checked and tnDontPaint when unchecked.
TEST_F(PointerEditor, GivenASeriesItAlsoEditsColourEachAndNulls)
{
    TLineSeries* line = AddLine("A");
    line->SetTreatNulls(tnIgnore);
    TSeriesPointerEditor* e = Show(line);
    EXPECT_EQ(e->Pointer(), &line->Pointer());
    // isVisibleTo also takes in the parents between the box and the editor, so the page the box
    // lies on must not be hidden either.
    EXPECT_TRUE(e->CBIgnoreNulls->isVisibleTo(e));
    EXPECT_TRUE(e->CBIgnoreNulls->isChecked());
    e->CBIgnoreNulls->click();
    EXPECT_EQ(line->TreatNulls(), tnDontPaint);
    e->CBIgnoreNulls->click();
    EXPECT_EQ(line->TreatNulls(), tnIgnore);
    // The starting value is read and not assumed, so the test holds whatever the series defaults
    // to.
    const bool each = line->ColorEachPoint();
    e->CBColorEach->click();
    EXPECT_EQ(line->ColorEachPoint(), !each);

    // A bare pointer has neither.
    TSeriesPointerEditor* bare = Show(&line->Pointer());
    EXPECT_FALSE(bare->CBIgnoreNulls->isVisibleTo(bare));
    EXPECT_FALSE(bare->CBColorEach->isVisibleTo(bare));
}

// The two pointers differ in style, size and transparency, so a control left with the first
// pointer's value shows up. The switch also goes from a bare pointer to a series, which must bring
// out the null box.
TEST_F(PointerEditor, RefreshControlsOnAShownEditorLoadsTheOtherPointer)
{
    TLineSeries* first = AddLine("A");
    TLineSeries* second = AddLine("B");
    first->Pointer().SetStyle(psStar);
    first->Pointer().SetBothSizes(6);
    first->Pointer().SetTransparency(10);
    second->Pointer().SetStyle(psDiamond);
    second->Pointer().SetBothSizes(9);
    second->Pointer().SetTransparency(60);
    second->SetTreatNulls(tnDontPaint);
    TSeriesPointerEditor* e = Show(&first->Pointer());
    // The pen editor is made when its page is first opened. Opening it now leaves an existing pen
    // editor that RefreshControls has to point at the second pen.
    e->PageControl1->setCurrentWidget(e->TabBorder);
    ASSERT_NE(e->PenEditor(), nullptr);
    ASSERT_EQ(e->SelectedStyle(), psStar);

    e->RefreshControls(second);
    EXPECT_EQ(e->Pointer(), &second->Pointer());
    EXPECT_EQ(e->SelectedStyle(), psDiamond);
    EXPECT_EQ(e->ESize->value(), 9);
    EXPECT_EQ(e->SEPointHorizSize->value(), 9);
    EXPECT_EQ(e->Built().Get<QSlider>("TBTransp")->value(), 60);
    EXPECT_EQ(e->LTranspValue->text().toStdString(), "60 %");
    EXPECT_FALSE(e->CBIgnoreNulls->isHidden()) << "a series has its null option";
    EXPECT_FALSE(e->CBIgnoreNulls->isChecked());
    EXPECT_EQ(e->PenEditor()->Pen(), &second->Pointer().Pen()) << "the pages made so far follow";
    // Loading wrote nothing back; edits go to the pointer now shown.
    EXPECT_EQ(first->Pointer().Transparency(), 10);
    EXPECT_EQ(first->Pointer().Style(), psStar);
    e->ESize->setValue(12);
    EXPECT_EQ(second->Pointer().HorizSize(), 12);
    EXPECT_EQ(first->Pointer().HorizSize(), 6);
}

// Sub-editors are made lazily: BrushEditor is null until the pattern page comes to the front. The
// test relies on setCurrentWidget changing the page, since QTabWidget signals only a real change.
TEST_F(PointerEditor, PagesGetTheirEditorsOnFirstShow)
{
    TLineSeries* line = AddLine("A");
    TSeriesPointerEditor* e = Show(&line->Pointer());
    EXPECT_EQ(e->BrushEditor(), nullptr);
    e->PageControl1->setCurrentWidget(e->TabPattern);
    ASSERT_NE(e->BrushEditor(), nullptr);
    e->PageControl1->setCurrentWidget(e->TabBorder);
    ASSERT_NE(e->PenEditor(), nullptr);
    EXPECT_EQ(e->PenEditor()->Pen(), &line->Pointer().Pen());
    e->PageControl1->setCurrentWidget(e->TabShadow);
    e->PageControl1->setCurrentWidget(e->TabEmboss);
    // Nothing is asked of the picture page beyond opening without trouble; the expectations below
    // concern the shadow and emboss pages opened just before.
    e->PageControl1->setCurrentWidget(e->TabPicture);
    EXPECT_NE(line->Pointer().PeekShadow(), nullptr);
    EXPECT_NE(line->Pointer().PeekEmboss(), nullptr);
}

// The tab keeps the whole series as its tag, not the series' pointer, and takes the given text as
// its window title.
TEST_F(PointerEditor, InsertedIntoTheSeriesEditorOutsideASeriesPage)
{
    TLineSeries* line = AddLine("A");
    QWidget caller;
    TSeriesPointerEditor* e = InsertPointerEditorTab(&caller, line, "Point");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Tag(), static_cast<TPersistent*>(line));
    EXPECT_EQ(e->windowTitle().toStdString(), "Point");
}

// Gallery cells and combo rows share one order, so an index from either can be used in the other.
// Each pointer is a quarter of the cell width, rounded and at least 1: a panel 320 wide in 4
// columns has cells of 80 and pointers of 20.
TEST_F(PointerEditor, TheGalleryShowsEveryStyleAndPicksLikeTheCombo)
{
    TLineSeries* line = AddLine("A");
    line->Pointer().SetVisible(true);
    line->Pointer().SetStyle(psStar);
    TSeriesPointerEditor* e = Show(&line->Pointer());
    e->PageControl1->setCurrentWidget(e->TabStyle);
    QApplication::processEvents();
    TChartGalleryPanel* g = e->StyleGallery;
    ASSERT_EQ(g->Charts().Count(), 16);
    for (int i = 0; i < 16; ++i) {
        // This local hides the fixture's chart inside the loop.
        TGalleryChart* chart = g->GetChart(i);
        ASSERT_EQ(chart->CountSeries(), 1);
        auto* series = dynamic_cast<TCustomSeries*>(chart->GetSeries(0));
        ASSERT_NE(series, nullptr);
        EXPECT_EQ(static_cast<int>(series->Pointer().Style()), e->CBStyle->itemData(i).toInt());
        EXPECT_EQ(series->PointCount(), 1);
        // Pointers follow the cell width.
        EXPECT_EQ(series->Pointer().HorizSize(),
                  std::max(1, static_cast<int>(std::lround(g->width() / static_cast<double>(g->NumCols()) * 0.25))));
    }
    // The star set before Show is already the selected cell, so loading marks the gallery as well
    // as the combo.
    EXPECT_EQ(g->SelectedChart, g->GetChart(e->CBStyle->currentIndex()));
    const int diamond = e->CBStyle->findText("Diamond");
    // Selecting a cell moves the combo, and the style reaches the pointer as if the user had
    // picked that line.
    g->SelectChart(g->GetChart(diamond));
    EXPECT_EQ(e->CBStyle->currentIndex(), diamond);
    EXPECT_EQ(line->Pointer().Style(), psDiamond);
}

// The gallery as a person looked at it, flat and solid.
TEST_F(PointerEditor, GalleryPictures)
{
    const struct {
        const char* Fixture;
        bool View3D;
    } cases[] = {{"chart/editor/pointer_styles_2d.png", false}, {"chart/editor/pointer_styles_3d.png", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Fixture);
        // The view is set before the editor is made, so the gallery is built for the flat or the
        // solid case.
        chart->SetView3D(c.View3D);
        TLineSeries* line = AddLine(c.View3D ? "Solid" : "Flat");
        line->Pointer().SetVisible(true);
        line->Pointer().Brush().SetColor(clTeal);
        TSeriesPointerEditor* e = Show(&line->Pointer());
        e->PageControl1->setCurrentWidget(e->TabStyle);
        // A fixed size makes the picture independent of the sheet's layout. The cells are then
        // arranged again for that size before the widget is grabbed.
        e->StyleGallery->resize(320, 320);
        e->StyleGallery->ArrangeCharts();
        QApplication::processEvents();
        EXPECT_TRUE(qbtest::LooksLikePicture(e->StyleGallery->grab().toImage(), c.Fixture, 100));
    }
}

// ---------------------------------------------------------------- the style combo's lines

TEST_F(PointerEditor, StyleLinesDrawTheShapeThenTheText)
{
    TLineSeries* line = AddLine("A");
    // A clDefault brush falls back on the series colour, so green is what the third row expects.
    line->SetSeriesColor(clGreen);
    TSeriesPointer& p = line->Pointer();
    const struct {
        const char* Name;
        bool PenVisible;
        TColor Brush;
        TColor Expected;  // the colour line styles draw with when the pen is hidden
    } cases[] = {
        {"visible pen, own colour", true, clRed, clRed},
        {"hidden pen, own colour", false, clRed, clRed},
        {"hidden pen, default colour", false, clDefault, clGreen},
    };
    for (const auto& c : cases) {
        p.Pen().SetVisible(c.PenVisible);
        p.Pen().SetColor(clBlue);
        p.Brush().SetColor(c.Brush);
        // A unit other than the one used for drawing is set here, so the check after each draw can
        // tell whether it was put back.
        p.SetSizeUnits(suAxis);
        for (int i = 0; i < 16; ++i) {
            const auto style = static_cast<TSeriesPointerStyle>(i);
            SCOPED_TRACE(std::string(c.Name) + " " + PointerStyleNames()[i]);
            TRecordingCanvas canvas;
            DrawPointerStyleItem(canvas, p, style, PointerStyleNames()[i], TRect{10, 20, 150, 36}, clWhite, clBlack);
            // Stops here on an empty recording, because front and back below need at least one
            // call.
            ASSERT_FALSE(canvas.Calls.empty());
            EXPECT_EQ(canvas.Calls.front().Text(), "FillRect(10,20,150,36)");
            EXPECT_EQ(canvas.Calls.back().Text(), "TextOut(24,22,\"" + PointerStyleNames()[i] + "\")");
            // The size units are borrowed only while drawing.
            EXPECT_EQ(p.SizeUnits(), suAxis);
            // These four must be recorded with a visible pen even when the pointer's own pen is
            // hidden. The brush colour then stands in for the pen colour, or the series colour if
            // the brush is default.
            const bool lineStyle = style == psCross || style == psDiagCross || style == psStar || style == psSmallDot;
            // No shape is required of these two, so only the background, the text and the restored
            // units are checked for them.
            if (style == psNothing || style == psVisual) continue;
            // Background, shape and text make three calls at least. With fewer, the call at index
            // 1 would be the text and not the shape.
            ASSERT_GE(canvas.Calls.size(), 3u);
            const TRecordedCall& shape = canvas.Calls[1];
            if (lineStyle) {
                EXPECT_TRUE(shape.PenVisible);
                // A visible pen keeps its own blue, so Expected matters only in the rows with a
                // hidden pen.
                if (c.PenVisible)
                    EXPECT_EQ(shape.PenColor, clBlue);
                else
                    EXPECT_EQ(shape.PenColor, c.Expected);
            } else {
                EXPECT_EQ(shape.PenVisible, c.PenVisible);
            }
        }
    }
}

}  // namespace
