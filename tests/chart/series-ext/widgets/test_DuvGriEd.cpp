/*
 * Drives the property page for palette-coloured 3D series through its own widgets and checks that
 * each action arrives in the series, and that the series' state arrives in the widgets. A test
 * opens the page on a surface series, acts on a control, then reads the series back. Where the
 * series is changed behind the page, LoadSeries has to run before the controls are looked at.
 * Buttons that open a dialog block until it closes, so the answer is queued before the click:
 * WhenModal for the gradient dialog, scripted UI services for file dialogs.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <set>

#include "chart/editor/DuvEdiGrad.h"
#include "chart/graphics/DuvCanvas.h"
#include "chart/output/widgets/ChartGrid.h"
#include "chart/series-ext/DuvSurfaBubbleCloud.h"
#include "chart/series-ext/DuvSurfaSurface.h"
#include "chart/series-ext/DuvSurfaVector.h"
#include "chart/series-ext/widgets/DuvGriEd.h"
#include "chart/series-ext/widgets/support_SeriesExtEditors.h"
#include "platform/ui/ScriptedUiServices.h"
#include "support/TestSupport.h"

namespace {

using seriesexteditortest::EditorFixture;

// The surface belongs to the fixture and the page to the test body, so the page is destroyed
// before the series it edits. GoogleTest builds a new fixture for each test, so no colouring or
// palette carries over.
class Grid3DPage : public EditorFixture {
protected:
    // The page of series, shown as the user first sees it (the layout tick run).
    std::unique_ptr<TGrid3DSeriesEditor> Open(TCustom3DPaletteSeries* series)
    {
        // The series is handed over through the tag before the page is shown. The timer handler is
        // called directly, so no test has to wait for the event loop to finish the layout. The
        // caller owns the page.
        auto page = std::make_unique<TGrid3DSeriesEditor>();
        page->SetTag(series);
        page->show();
        page->Timer1Timer();
        return page;
    }

    // The initializer runs after the base fixture is constructed, which is what makes Add usable
    // here.
    TSurfaceSeries* surface = Add<TSurfaceSeries>("Surface1");
};

TEST_F(Grid3DPage, LoadingWritesNothingAndOpensThePageOfTheColouring)
{
    // The last row turns both flags on and expects the range page, so range wins over palette.
    // Page is compared with the tab index as well, which ties the order of the tabs to the values
    // of TGrid3DColoring.
    const struct {
        bool Range, Palette;
        TGrid3DColoring Page;
    } cases[] = {{true, false, gcRange}, {false, true, gcPalette}, {false, false, gcSingle}, {true, true, gcRange}};
    for (const auto& c : cases) {
        surface->SetUseColorRange(c.Range);
        surface->SetUsePalette(c.Palette);
        // Taken after the setters and before the page exists, so a difference can come from
        // nothing but the opening of the page.
        const std::string before = Saved();
        auto page = Open(surface);
        EXPECT_EQ(Saved(), before) << "loading wrote to the series";
        EXPECT_EQ(page->PageControl1->currentIndex(), c.Page);
        EXPECT_EQ(TGrid3DSeriesEditor::ColoringOf(*surface), c.Page);
    }
}

TEST_F(Grid3DPage, TheColouringPagesSwitchTheModes)
{
    auto page = Open(surface);
    // Selecting a tab is itself the edit. Palette comes first so that the single-colour page then
    // has a flag to clear, and range last so that it starts from a series with both flags off.
    page->PageControl1->setCurrentWidget(page->TabPalette);
    EXPECT_TRUE(surface->UsePalette());
    EXPECT_FALSE(surface->UseColorRange());
    EXPECT_FALSE(surface->Palette().empty()) << "the palette grid builds a palette for its style";
    page->PageControl1->setCurrentWidget(page->TabSingle);
    EXPECT_FALSE(surface->UsePalette());
    EXPECT_FALSE(surface->UseColorRange());
    EXPECT_FALSE(surface->ColorEachPoint());
    page->PageControl1->setCurrentWidget(page->TabRange);
    EXPECT_TRUE(surface->UseColorRange());
    EXPECT_FALSE(surface->UsePalette());
}

TEST_F(Grid3DPage, OnlyACustomPaletteCanBeColouredInTheGrid)
{
    auto page = Open(surface);
    page->PageControl1->setCurrentWidget(page->TabPalette);
    // The style constant serves as the combo box index, so the entries must stay in the order of
    // the enumeration.
    page->Built().Get<QComboBox>("CBPalStyle")->setCurrentIndex(psPale);
    EXPECT_TRUE(page->ChartGrid1->ReadOnly());
    EXPECT_FALSE(page->CBPalettes->isEnabled());
    EXPECT_EQ(page->PaletteGridSeries()->PointCount(), static_cast<int>(surface->Palette().size()));
    page->Built().Get<QComboBox>("CBPalStyle")->setCurrentIndex(psCustom);
    EXPECT_EQ(surface->PaletteStyle(), psCustom);
    EXPECT_FALSE(page->ChartGrid1->ReadOnly());
    EXPECT_TRUE(page->CBPalettes->isEnabled());
    // Only the colour column takes an edit.
    bool allow = true;
    // The flag is passed in and out. The second call starts with the false left by the first and
    // still expects true, so the handler has to write the flag in both cases and not merely clear
    // it.
    page->ChartGrid1->OnEditingCell(page->ChartGrid1, page->ChartGrid1->Model().ColorColumn() + 1, 2, allow);
    EXPECT_FALSE(allow);
    page->ChartGrid1->OnEditingCell(page->ChartGrid1, page->ChartGrid1->Model().ColorColumn(), 2, allow);
    EXPECT_TRUE(allow);
    // A colour edited in the grid reaches the palette entry of its row.
    const int header = page->ChartGrid1->Model().HeaderRowCount();
    // Grid rows count the header rows first, so palette entry 2 lies at header + 2; with one
    // header row that is row 3.
    page->ChartGrid1->SetCurrentCell(page->ChartGrid1->Model().ColorColumn(), header + 2);
    page->ChartGrid1->SetCurrentColor(0x123456);
    EXPECT_EQ(surface->Palette()[2].Color, 0x123456u);
}

TEST_F(Grid3DPage, TheNumberEditsKeepTheirValueForTextThatIsNoNumber)
{
    surface->SetPaletteMin(2.5);
    surface->SetPaletteStep(0.5);
    surface->SetUsePaletteMin(true);  // the minimum is typed only while it is used
    auto page = Open(surface);
    // The rows share one page and run in order, so each relies on the value left by the one
    // before: the minimum stays 2.5 through "abc" and the empty text, then becomes 7. The member
    // pointer lets one table read both properties.
    const struct {
        QLineEdit* Edit;
        const char* Text;
        double (TCustom3DPaletteSeries::*Read)() const;
        double Expected;
    } cases[] = {
        {page->Built().Get<QLineEdit>("EPaletteMin"), "abc", &TCustom3DPaletteSeries::PaletteMin, 2.5},
        {page->Built().Get<QLineEdit>("EPaletteMin"), "", &TCustom3DPaletteSeries::PaletteMin, 2.5},
        {page->Built().Get<QLineEdit>("EPaletteMin"), "7", &TCustom3DPaletteSeries::PaletteMin, 7},
        {page->EPaletteStep, "x1", &TCustom3DPaletteSeries::PaletteStep, 0.5},
        {page->EPaletteStep, "1.25", &TCustom3DPaletteSeries::PaletteStep, 1.25},
    };
    for (const auto& c : cases) {
        // Selecting everything makes the first key replace the old text instead of adding to it.
        // The keys arrive one at a time, so "1.25" passes through "1", "1." and "1.2" on its way.
        c.Edit->selectAll();
        // An empty string would send no key at all, so Backspace deletes the selection instead.
        if (*c.Text)
            QTest::keyClicks(c.Edit, c.Text);
        else
            QTest::keyClick(c.Edit, Qt::Key_Backspace);
        // Exact comparison is sound here, because 2.5, 7, 0.5 and 1.25 all have exact binary
        // forms.
        EXPECT_EQ((surface->*c.Read)(), c.Expected) << c.Text;
    }
}

TEST_F(Grid3DPage, AutoStepSetsZeroAndWaitsForAnotherStep)
{
    // A step other than zero is needed first, since a step of zero is what the check box shows as
    // automatic.
    surface->SetPaletteStep(5);
    auto page = Open(surface);
    EXPECT_FALSE(page->CBAutoStep->isChecked());
    EXPECT_TRUE(page->CBAutoStep->isEnabled());
    page->CBAutoStep->click();
    EXPECT_EQ(surface->PaletteStep(), 0);
    EXPECT_EQ(page->EPaletteStep->text(), "0");
    EXPECT_TRUE(page->CBAutoStep->isChecked());
    // The box locks itself once checked, so it cannot be clicked off again. Typing another step is
    // the way back, as the next lines show.
    EXPECT_FALSE(page->CBAutoStep->isEnabled());
    page->EPaletteStep->setText("3");
    EXPECT_EQ(surface->PaletteStep(), 3);
    EXPECT_FALSE(page->CBAutoStep->isChecked());
    EXPECT_TRUE(page->CBAutoStep->isEnabled());
}

TEST_F(Grid3DPage, RangeColoursSwapLoseTheirMiddleAndTakeTheirTopByte)
{
    auto page = Open(surface);
    page->PageControl1->setCurrentWidget(page->TabRange);
    // The two ends trade places, so the expected values are the former end colour first and the
    // former start colour second.
    page->Button1->click();
    EXPECT_EQ(surface->StartColor(), 0xFFFFFFu);
    EXPECT_EQ(surface->EndColor(), 0x800000u);

    // The middle colour is set on the series directly, so the page must be loaded again before its
    // check box and slider reflect it.
    surface->SetMidColor(0x00FF00);
    page->LoadSeries(surface);
    EXPECT_FALSE(page->CheckBox1->isChecked());
    EXPECT_TRUE(page->CheckBox1->isEnabled());
    // The slider value goes into the top byte of the colour and the lower 24 bits keep the colour
    // itself. That is why the start colour is masked with 0xFFFFFF further down.
    page->TBMid->setValue(40);
    EXPECT_EQ(surface->MidColor(), TDuvCanvas::ColorWithAlpha(0x00FF00, 40));
    page->CheckBox1->click();
    // Dropping the middle colour stores clNone, resets the slider to 0 and locks both controls. A
    // new middle colour followed by a load unlocks the slider.
    EXPECT_EQ(surface->MidColor(), clNone);
    EXPECT_EQ(page->TBMid->value(), 0);
    EXPECT_TRUE(page->CheckBox1->isChecked());
    EXPECT_FALSE(page->CheckBox1->isEnabled());
    EXPECT_FALSE(page->TBMid->isEnabled()) << "no middle colour to make transparent";
    surface->SetMidColor(0x00FF00);
    page->LoadSeries(surface);
    EXPECT_TRUE(page->TBMid->isEnabled());

    page->TBStart->setValue(128);
    EXPECT_EQ(TDuvCanvas::ColorAlpha(surface->StartColor()), 128);
    EXPECT_EQ(surface->StartColor() & 0xFFFFFF, 0xFFFFFFu);
    page->TBEnd->setValue(7);
    EXPECT_EQ(surface->EndColor(), TDuvCanvas::ColorWithAlpha(0x800000, 7));
}

TEST_F(Grid3DPage, RemoveCustomColorsOnlyWhenAPointHasOne)
{
    auto page = Open(surface);
    EXPECT_FALSE(page->BRemove->isEnabled());
    surface->SetPointColor(3, 0x0000FF);
    page->LoadSeries(surface);
    // Stops the test here if the button is disabled, because clicking a disabled button does
    // nothing and the later checks would mislead.
    ASSERT_TRUE(page->BRemove->isEnabled());
    page->BRemove->click();
    // clDefault marks a point without a colour of its own. The button then goes grey without
    // another LoadSeries.
    EXPECT_EQ(surface->StoredPointColor(3), clDefault);
    EXPECT_FALSE(page->BRemove->isEnabled());
}

// The gradient dialog of "New palette" and "Gallery...", answered by a person's OK or Cancel.
TEST_F(Grid3DPage, NewPaletteTakesTheChosenRangeAndKeepsTheOldOne)
{
    surface->SetUsePalette(true);
    auto page = Open(surface);
    // Copies of the range and the palette, taken before the dialog runs. The new palette is built
    // from the range chosen in the dialog, while the series' own three colours must come out
    // unchanged.
    const TColor start = surface->StartColor(), mid = surface->MidColor(), end = surface->EndColor();
    const TCustom3DPalette before = surface->Palette();
    QStringList pages;
    qbtest::WhenModal([&](QWidget* window) {
        auto* editor = dynamic_cast<TDuvGradientEditor*>(window);
        ASSERT_TRUE(editor);
        // Hidden tabs still count towards count(), so they are filtered out to get the pages a
        // person can reach.
        for (int i = 0; i < editor->PageControl1->count(); ++i)
            if (editor->PageControl1->isTabVisible(i)) pages << editor->PageControl1->tabText(i);
        editor->BCancel->click();
    });
    page->SBNew->click();
    EXPECT_EQ(pages, QStringList({"Default", "Colors"}));
    EXPECT_EQ(surface->PaletteStyle(), psPale) << "Cancel changes nothing";
    EXPECT_EQ(surface->Palette().size(), before.size());

    // OK is pressed without touching a colour, so the palette is built from the range the dialog
    // starts with, whose ends are red and green.
    qbtest::WhenModal([](QWidget* window) { dynamic_cast<TDuvGradientEditor*>(window)->BOK->click(); });
    page->SBNew->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);  // the style box shows the announced change
    EXPECT_EQ(surface->PaletteStyle(), psCustom);
    EXPECT_EQ(page->Built().Get<QComboBox>("CBPalStyle")->currentIndex(), psCustom);
    EXPECT_TRUE(surface->UsePalette());
    EXPECT_FALSE(surface->UseColorRange());
    EXPECT_EQ(surface->StartColor(), start);
    EXPECT_EQ(surface->MidColor(), mid);
    EXPECT_EQ(surface->EndColor(), end);
    // The palette runs through the chosen range: its ends are the range's ends.
    const TCustom3DPalette& palette = surface->Palette();
    ASSERT_GE(palette.size(), 2u);
    // A set leaves open which end comes first, and the mask drops the top byte. Two equal ends
    // would collapse into one element and fail.
    const std::set<TColor> ends{palette.front().Color & 0xFFFFFF, palette.back().Color & 0xFFFFFF};
    EXPECT_EQ(ends, (std::set<TColor>{clRed, clGreen}));
}

TEST_F(Grid3DPage, TheGalleryGivesTheRangeItsColours)
{
    auto page = Open(surface);
    qbtest::WhenModal([](QWidget* window) {
        auto* editor = dynamic_cast<TDuvGradientEditor*>(window);
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->PageControl1->currentWidget(), editor->TabDefault);
        // Unlike the new palette button, the gallery button writes the chosen ends into the
        // series' own start and end colours.
        editor->Gradient()->SetStartColor(0x0000AA);
        editor->Gradient()->SetEndColor(0x00AA00);
        editor->BOK->click();
    });
    page->Button2->click();
    EXPECT_EQ(surface->StartColor(), 0x0000AAu);
    EXPECT_EQ(surface->EndColor(), 0x00AA00u);
}

TEST_F(Grid3DPage, InvertMakesThePaletteCustomAndReversed)
{
    surface->SetUsePalette(true);
    auto page = Open(surface);
    // Has the palette built before it is copied, so there are entries to compare with after the
    // inversion.
    page->RefreshPaletteGrid();
    const TCustom3DPalette before = surface->Palette();
    ASSERT_GE(before.size(), 2u);
    page->Button4->click();
    EXPECT_EQ(surface->PaletteStyle(), psCustom);
    EXPECT_EQ(surface->Palette().front().Color, before.back().Color);
    EXPECT_EQ(surface->Palette().back().Color, before.front().Color);
    // Colours are reversed while the limits stay in place: entries (1, red), (2, green), (3, blue)
    // become (1, blue), (2, green), (3, red).
    EXPECT_EQ(surface->Palette().front().UpToValue, before.front().UpToValue);
}

TEST_F(Grid3DPage, PaletteFilesGoThroughTheFileDialogsAndReadBackEqual)
{
    qbtest::TempDir dir;
    surface->SetUsePalette(true);
    auto page = Open(surface);
    page->RefreshPaletteGrid();
    // Made custom before the copy is taken, so the copy, the saved file and the palette read back
    // all describe the same custom entries.
    page->MakePaletteCustom();
    const TCustom3DPalette saved = surface->Palette();
    TScriptedUiServices ui;
    // Declared after the script it refers to, so it is destroyed first and the script outlives its
    // use.
    TScopedUiServices scope(ui);
    ui.Push(TUiAnswer::SaveFile(dir.file("colors.txt")));
    page->SBSave->click();
    ASSERT_EQ(ui.Log().back().Caption, "Save color palette");
    // Changes the palette in memory, so that a load which did nothing would not pass the
    // comparison below.
    InvertPalette(surface);
    ui.Push(TUiAnswer::OpenFile(dir.file("colors.txt")));
    page->SBLoad->click();
    ASSERT_EQ(surface->Palette().size(), saved.size());
    for (std::size_t i = 0; i < saved.size(); ++i) EXPECT_EQ(surface->Palette()[i].Color, saved[i].Color) << i;
    // The file read back is written again byte for byte.
    ui.Push(TUiAnswer::SaveFile(dir.file("again.txt")));
    page->SBSave->click();
    EXPECT_EQ(qbtest::ReadFileBytes(dir.file("again.txt")), qbtest::ReadFileBytes(dir.file("colors.txt")));
    EXPECT_EQ(page->PaletteGridSeries()->PointCount(), static_cast<int>(saved.size()));
    ui.Push(TUiAnswer::Cancel(TUiCallKind::OpenFile));
    page->SBLoad->click();
}

TEST_F(Grid3DPage, APictureFillsTheGrid)
{
    qbtest::TempDir dir;
    // 6 by 4 pixels give the 24 points expected below, one for each pixel. A new QImage holds
    // uninitialised data, hence the fill.
    QImage picture(6, 4, QImage::Format_RGB32);
    picture.fill(QColor(10, 20, 30));
    ASSERT_TRUE(picture.save(QString::fromStdString(dir.file("heights.png"))));
    auto page = Open(surface);
    TScriptedUiServices ui;
    TScopedUiServices scope(ui);
    ui.Push(TUiAnswer::OpenFile(dir.file("heights.png")));
    page->BLoad->click();
    EXPECT_EQ(surface->PointCount(), 24);
    EXPECT_EQ(page->SEXGrid->value(), surface->NumXValues());
    ui.Push(TUiAnswer::Cancel(TUiCallKind::OpenFile));
    page->BLoad->click();
    EXPECT_EQ(surface->PointCount(), 24);
}

TEST_F(Grid3DPage, TheGridSizeIsShownForGridSeriesOnly)
{
    // All three take a palette, but the surface alone is laid out as a grid. The panel's isVisible
    // is true only while its parents are visible too, so the check depends on Open having shown
    // the page.
    const struct {
        TCustom3DPaletteSeries* Series;
        bool Shown;
    } cases[] = {
        {surface, true},
        {Add<TVector3DSeries>("Vector1"), false},
        {Add<TBubbleCloudSeries>("Cloud1"), false},
    };
    for (const auto& c : cases) {
        auto page = Open(c.Series);
        EXPECT_EQ(page->PanelGrid->isVisible(), c.Shown) << c.Series->ClassName();
    }
}

TEST_F(Grid3DPage, TheGridSizeMakesValuesOnlyWhereTheSeriesMay)
{
    auto page = Open(surface);
    // Both flags are changed while the page is already open, so the page must ask the series at
    // the moment of the edit and cannot rely on what it found when loading.
    surface->Sampling = true;  // the series makes its own values, as with a height handler
    ASSERT_TRUE(surface->CanCreateValues());
    page->SEXGrid->setValue(7);
    EXPECT_EQ(surface->NumXValues(), 7);
    EXPECT_EQ(surface->PointCount(), 7 * surface->NumZValues());
    surface->NoSamples = true;
    // With samples forbidden, the edit must leave both the point count and the Z count as they
    // were.
    const int points = surface->PointCount();
    page->SEZGrid->setValue(3);
    EXPECT_EQ(surface->PointCount(), points);
    EXPECT_NE(surface->NumZValues(), 3);
}

TEST_F(Grid3DPage, StepsDepthAndLegendReachTheSeries)
{
    auto page = Open(surface);
    // Counted after opening, so repaints caused by the opening itself do not satisfy the final
    // check.
    const int repaints = Repaints();
    page->Built().Get<QSpinBox>("EDepth")->setValue(9);
    EXPECT_EQ(surface->TimesZOrder(), 9);
    page->Built().Get<QSpinBox>("Edit1")->setValue(4);
    EXPECT_EQ(surface->LegendEvery(), 4);
    page->Built().Get<QCheckBox>("CBIrreg")->click();
    EXPECT_TRUE(surface->IrregularGrid());
    page->Built().Get<QCheckBox>("CBUseMin")->click();
    EXPECT_TRUE(surface->UsePaletteMin());
    EXPECT_TRUE(page->Built().Get<QLineEdit>("EPaletteMin")->isEnabled());
    // The palette page has to be current first, since that turns the palette on. Its grid then
    // shows one row for each of the 12 steps.
    page->PageControl1->setCurrentWidget(page->TabPalette);
    page->Built().Get<QSpinBox>("SEPalette")->setValue(12);
    EXPECT_EQ(surface->PaletteSteps(), 12);
    EXPECT_EQ(page->PaletteGridSeries()->PointCount(), 12);
    EXPECT_GT(Repaints(), repaints);
}

}  // namespace
