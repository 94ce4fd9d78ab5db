/*
 * Checks the brush dialog together with the hatch and texture tables it draws on. ShownBrushDialog
 * gives the dialog a brush and shows it; from then on clicks, slider moves and gallery picks reach
 * that brush at once, and the tests read the brush and the captions after each step. Cancelling
 * puts back the state the brush had at the show. Hatch bitmaps are numbered from 1, while textures
 * and gallery charts count from 0. LoadOrClearPicture and ChooseImage work on a plain picture,
 * with no brush from the caller.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <fstream>
#include <functional>
#include <memory>

#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvGalleryPanel.h"
#include "chart/editor/support_EditorTest.h"
#include "chart/graphics/DuvBrush.h"
#include "chart/graphics/DuvCanvas.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvPicture.h"
#include "chart/graphics/GraphicClasses.h"
#include "chart/graphics/JpegCodec.h"
#include "platform/ui/ScriptedUiServices.h"
#include "support/TestSupport.h"

namespace {

class BrushDialog : public testing::Test {
protected:
    void SetUp() override { editortest::StartEditorModules(); }
};

QImage Filled(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

std::unique_ptr<TGraphic> GraphicOf(const char* className, const QImage& image)
{
    std::unique_ptr<TGraphic> graphic = FindGraphicClass(className)->Create();
    graphic->SetImage(image);
    return graphic;
}

// The dialog as the modal routine makes it, shown.
std::unique_ptr<TBrushDialog> ShownBrushDialog(TDuvBrush& brush)
{
    std::unique_ptr<TBrushDialog> dialog(CreateEditorForm<TBrushDialog>(nullptr));
    // The tag must be set before the show, because that is when the dialog backs up the brush for
    // a later reject. The caller owns the dialog, and the tests declare the brush first, so the
    // dialog is destroyed before it.
    dialog->SetTag(&brush);
    dialog->show();
    QApplication::processEvents();
    return dialog;
}

QWidget* PageOf(TBrushDialog& d) { return d.PageControl1->currentWidget(); }

}  // namespace

TEST_F(BrushDialog, HatchBitmapsAreSixteenSquareInkOnSeeThrough)
{
    for (int n = 1; n <= HatchBitmapCount; ++n) {
        SCOPED_TRACE(n);
        const QImage& bitmap = HatchBitmap(n);
        ASSERT_EQ(bitmap.size(), QSize(16, 16));
        int ink = 0, clear = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const QRgb p = bitmap.pixel(x, y);
                if (qAlpha(p) == 0) ++clear;
                else if ((p & 0xFFFFFF) == 0) ++ink;
                else ADD_FAILURE() << "pixel neither black nor see-through at " << x << "," << y;
            }
        EXPECT_GT(ink, 0);
        EXPECT_GT(clear, 0);
        EXPECT_EQ(HatchBitmapOf(bitmap), n) << "every bitmap differs from those before it";
    }
    EXPECT_THROW(HatchBitmap(0), EListError);
    // The last valid number is 12, so 0 and 13 are the nearest ones outside, and both must throw
    // rather than return an empty image.
    EXPECT_THROW(HatchBitmap(13), EListError);
}

TEST_F(BrushDialog, TexturesHaveTheirSizesAndFireStaysReachable)
{
    for (int i = 0; i < BrushTextureCount; ++i) {
        SCOPED_TRACE(BrushTextures[i].Name);
        EXPECT_EQ(BrushTexture(i).size(), QSize(BrushTextures[i].Width, BrushTextures[i].Height));
    }
    EXPECT_EQ(ImageFire().size(), QSize(32, 32));
    // Addresses are compared, not pixels: ImageFire has to return the very object in texture slot
    // 5, so reordering the table breaks this.
    EXPECT_EQ(&ImageFire(), &BrushTexture(5));
}

TEST_F(BrushDialog, HatchBrushTest)
{
    struct Case {
        const char* Name;
        TBrushStyle Style;
        std::function<QImage()> Bitmap;
        bool Hatch;
    };
    // A line style such as bsCross is a hatch by itself. With bsSolid or bsClear the bitmap
    // decides: it must match a hatch bitmap in size and pattern, with white standing for clear.
    const Case cases[] = {
        {"system style", bsCross, [] { return QImage(); }, true},
        {"solid without bitmap", bsSolid, [] { return QImage(); }, false},
        {"clear without bitmap", bsClear, [] { return QImage(); }, false},
        {"hatch bitmap 3", bsSolid, [] { return HatchBitmap(3); }, true},
        // The same pattern read back without its see-through flag: white where it was clear.
        {"hatch bitmap 12 opaque", bsSolid, [] { return HatchBitmap(12).convertToFormat(QImage::Format_RGB32); }, true},
        {"one pixel off", bsSolid,
         [] {
             QImage b = HatchBitmap(4).convertToFormat(QImage::Format_RGB32);
             // Flips one pixel between opaque black and opaque white. Both colours occur in an
             // opaque hatch, so only the pattern is wrong.
             b.setPixel(0, 0, b.pixel(0, 0) == 0xFF000000u ? 0xFFFFFFFFu : 0xFF000000u);
             return b;
         },
         false},
        {"other size", bsClear, [] { return HatchBitmap(4).copy(0, 0, 8, 8); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TDuvBrush brush;
        brush.SetStyle(c.Style);
        const QImage bitmap = c.Bitmap();
        if (!bitmap.isNull()) brush.SetBitmap(&bitmap);
        EXPECT_EQ(IsHatchBrush(brush), c.Hatch);
    }
}

TEST_F(BrushDialog, OpensOnThePageOfWhatTheBrushHolds)
{
    struct Case {
        const char* Name;
        std::function<void(TDuvBrush&)> Make;
        const char* Page;
        const char* Label;
    };
    // The rows fix which content wins. A hatch bitmap beats an image, so the second brush opens on
    // TabHatch although its label gives the image as 5x4. A style alone is not enough:
    // bsHorizontal opens on TabSolid.
    const Case cases[] = {
        {"horizontal hatch without image", [](TDuvBrush& b) { b.SetStyle(bsHorizontal); }, "TabSolid", ""},
        {"hatch bitmap 3 with an image",
         [](TDuvBrush& b) {
             b.SetBitmap(&HatchBitmap(3));
             b.GetImage()->SetGraphic(GraphicOf("TPngImage", Filled(5, 4, qRgb(1, 2, 3))));
         },
         "TabHatch", "5x4"},
        {"JPEG image",
         [](TDuvBrush& b) { b.GetImage()->SetGraphic(GraphicOf("TJPEGImage", Filled(37, 21, qRgb(200, 10, 10)))); },
         "TabCustom", "37x21"},
        {"visible gradient", [](TDuvBrush& b) { b.GetGradient()->SetVisible(true); }, "TabGradient", ""},
        {"plain", [](TDuvBrush&) {}, "TabSolid", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TDuvBrush brush;
        c.Make(brush);
        auto dialog = ShownBrushDialog(brush);
        EXPECT_EQ(PageOf(*dialog)->objectName().toStdString(), c.Page);
        EXPECT_EQ(dialog->LImage->text().toStdString(), c.Label);
        // An empty label means no image: *c.Label is then the terminating 0 and the browse caption
        // is expected. "37x21" starts with '3', which selects the clear caption.
        EXPECT_EQ(dialog->Button1->text().toStdString(), *c.Label ? "Clea&r" : "B&rowse...");
    }
}

TEST_F(BrushDialog, ImageButtonLoadsAnyPictureAsABitmapOfItsSizeThenClears)
{
    qbtest::TempDir dir;
    struct Case {
        const char* File;
        const char* ClassName;
    };
    const Case cases[] = {{"picture.png", "TPngImage"}, {"picture.jpg", "TJPEGImage"},
                          {"picture.bmp", "TBitmap"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        QImage image = Filled(23, 17, qRgb(0, 128, 255));
        image.setPixel(0, 0, qRgb(255, 0, 0));
        GraphicOf(c.ClassName, image)->SaveToFile(dir.file(c.File));
        TDuvBrush brush;
        auto dialog = ShownBrushDialog(brush);
        TScriptedUiServices ui;
        TScopedUiServices scope(ui);
        ui.Push(TUiAnswer::OpenFile(dir.file(c.File)));
        dialog->Button1->click();
        ASSERT_TRUE(brush.HasImage());
        const TGraphic* graphic = brush.GetImage()->GetGraphic();
        // Whatever class wrote the file, the brush ends up with a TBitmap. Only the size is
        // compared; JPEG is lossy and may alter pixel values.
        EXPECT_EQ(graphic->ClassName(), "TBitmap");
        EXPECT_EQ(graphic->Image().size(), QSize(23, 17));
        EXPECT_EQ(dialog->LImage->text(), "23x17");
        EXPECT_EQ(dialog->Button1->text(), "Clea&r");
        dialog->Button1->click();
        EXPECT_FALSE(brush.HasImage());
        EXPECT_TRUE(dialog->LImage->text().isEmpty());
        EXPECT_EQ(dialog->Button1->text(), "B&rowse...");
    }
}

TEST_F(BrushDialog, AFileThatIsNoPictureLeavesTheBrushAsItWas)
{
    qbtest::TempDir dir;
    {
        // The enclosing block closes the stream, so the text is on disk before anything tries to
        // load it.
        std::ofstream out(dir.file("broken.png"), std::ios::binary);
        out << "not a picture at all";
    }
    TDuvPicture picture;
    TScriptedUiServices ui;
    TScopedUiServices scope(ui);
    ui.Push(TUiAnswer::OpenFile(dir.file("broken.png")));
    // An unreadable file is reported by exception, not by the result: false stands for a cancelled
    // choice, as the last call shows, and true for a picture that was cleared.
    EXPECT_THROW(LoadOrClearPicture(nullptr, picture), EInvalidGraphic);
    EXPECT_FALSE(picture.HasGraphic());
    // A picture that holds a graphic is cleared without asking for a file.
    picture.SetGraphic(GraphicOf("TBitmap", Filled(3, 3, 0xFF000000)));
    EXPECT_TRUE(LoadOrClearPicture(nullptr, picture));
    EXPECT_FALSE(picture.HasGraphic());
    ui.Push(TUiAnswer::Cancel(TUiCallKind::OpenFile));
    EXPECT_FALSE(LoadOrClearPicture(nullptr, picture));
}

TEST_F(BrushDialog, TheOpenDialogOffersEveryRegisteredPictureKind)
{
    TScriptedUiServices ui;
    TScopedUiServices scope(ui);
    ui.Push(TUiAnswer::Cancel(TUiCallKind::OpenFile));
    EXPECT_EQ(ChoosePictureFile(nullptr), "");
    ASSERT_EQ(ui.Log().size(), 1u);
    const std::string filter = ui.Log()[0].Text;
    // The expected patterns come from the registered classes themselves, so a newly registered
    // class is covered without an edit here.
    for (const TGraphicClass& kind : GraphicClasses())
        for (const std::string& extension : kind.Extensions)
            EXPECT_NE(filter.find("*." + extension), std::string::npos) << extension;
}

TEST_F(BrushDialog, HatchPicks)
{
    struct Case {
        int Chart;
        TBrushStyle Style;  // after the pick
        int Bitmap;         // the hatch bitmap in Image, 0: none
    };
    // Charts 0 to 4 set a style. The later rows give a bitmap numbered chart minus 4: chart 5
    // gives 1, 6 gives 2 and 15, the last chart, gives 11.
    const Case cases[] = {{0, bsHorizontal, 0}, {1, bsVertical, 0}, {2, bsFDiagonal, 0}, {3, bsBDiagonal, 0},
                          {4, bsCross, 0},      {5, bsSolid, 1},    {6, bsSolid, 2},     {15, bsSolid, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Chart);
        TDuvBrush brush;
        // Starting with an image gives a style pick something to clear and a bitmap pick something
        // to replace.
        brush.GetImage()->SetGraphic(GraphicOf("TBitmap", Filled(4, 4, 0xFF00FF00)));
        auto dialog = ShownBrushDialog(brush);
        dialog->PageControl1->setCurrentWidget(dialog->TabHatch);
        ASSERT_EQ(dialog->HatchGallery->Charts().Count(), 16);
        dialog->HatchGallery->SelectChart(dialog->HatchGallery->GetChart(c.Chart));
        EXPECT_EQ(brush.Style(), c.Style);
        if (c.Bitmap == 0) {
            EXPECT_FALSE(brush.HasImage()) << "a style pick clears the image";
        } else {
            ASSERT_TRUE(brush.HasImage());
            EXPECT_EQ(HatchBitmapOf(*brush.GetImage()->Graphic()), c.Bitmap);
        }
    }
}

TEST_F(BrushDialog, HatchColoursSwapTransparentAndDefault)
{
    TDuvBrush brush;
    brush.SetColor(clRed);
    brush.SetBackColor(clBlue);
    auto dialog = ShownBrushDialog(brush);
    dialog->PageControl1->setCurrentWidget(dialog->TabHatch);
    EXPECT_FALSE(dialog->CBTransp->isChecked());
    EXPECT_TRUE(dialog->CBTransp->isEnabled());

    dialog->BSwap->click();
    EXPECT_EQ(brush.Color(), clBlue);
    EXPECT_EQ(brush.BackColor(), clRed);
    // Every swatch hatches in the brush's colour over its back colour.
    for (TGalleryChart* chart : dialog->HatchGallery->Charts()) {
        // The roles cross over here: the wall's own Color carries the brush colour, while the
        // wall's brush carries the back colour in both Color and BackColor. After the swap that is
        // blue over red.
        EXPECT_EQ(chart->BackWall()->Color(), clBlue);
        EXPECT_EQ(chart->BackWall()->Brush().Color(), clRed);
        EXPECT_EQ(chart->BackWall()->Brush().BackColor(), clRed);
    }

    dialog->CBTransp->click();  // Hatch page: no back colour
    EXPECT_EQ(brush.BackColor(), clNone);
    EXPECT_FALSE(dialog->CBTransp->isEnabled()) << "only the back colour button brings it back";
    EXPECT_EQ(dialog->HatchGallery->GetChart(0)->BackWall()->Brush().BackColor(), clNone);
    EXPECT_EQ(dialog->HatchGallery->GetChart(0)->BackWall()->Brush().Color(), GalleryColor) << "the gallery shows through";

    dialog->PageControl1->setCurrentWidget(dialog->TabSolid);
    // The box switches the style between bsClear and bsSolid, and the colour button is off while
    // the brush is clear. Clicking it back lets the colour steps below start from a solid brush.
    dialog->CBClear->click();  // Solid page: a clear brush
    EXPECT_EQ(brush.Style(), bsClear);
    EXPECT_FALSE(dialog->BColor->isEnabled());
    dialog->CBClear->click();
    EXPECT_EQ(brush.Style(), bsSolid);
    EXPECT_TRUE(dialog->BColor->isEnabled());

    // The slider value goes into the colour unchanged, and the label gives it as a share of 255:
    // 102 / 255 is 0.4, hence 40%.
    dialog->TBTransp->setValue(102);
    EXPECT_EQ(TDuvCanvas::ColorAlpha(brush.Color()), 102);
    EXPECT_EQ(dialog->LTransp->text(), "40%");

    // The default replaces the whole colour value, including the 102 set by the slider. The box
    // then locks, so a second click cannot untick it.
    dialog->CBDefColor->click();
    EXPECT_EQ(brush.Color(), static_cast<TColor>(0x20000000));
    EXPECT_TRUE(dialog->CBDefColor->isChecked());
    EXPECT_FALSE(dialog->CBDefColor->isEnabled());
}

TEST_F(BrushDialog, TexturePickSetsTheImage)
{
    TDuvBrush brush;
    auto dialog = ShownBrushDialog(brush);
    dialog->PageControl1->setCurrentWidget(dialog->TabTexture);
    ASSERT_EQ(dialog->TextureGallery->Charts().Count(), BrushTextureCount);
    dialog->TextureGallery->SelectChart(dialog->TextureGallery->GetChart(7));
    ASSERT_TRUE(brush.HasImage());
    // The pick lands in the brush's image, the same place the image button fills, so the size
    // label follows it.
    EXPECT_EQ(brush.GetImage()->Graphic()->size(), QSize(83, 78));
    EXPECT_EQ(dialog->LImage->text(), "83x78");
}

TEST_F(BrushDialog, CancelRestoresTheBrushEvenWithoutChanges)
{
    for (bool change : {false, true}) {
        SCOPED_TRACE(change);
        TDuvBrush brush;
        brush.SetColor(clRed);
        brush.SetStyle(bsCross);
        auto dialog = ShownBrushDialog(brush);
        if (change) {
            dialog->PageControl1->setCurrentWidget(dialog->TabHatch);
            // Chart 7 is hatch bitmap 3 by the chart minus 4 rule, so the reject has to undo both
            // an image and a solid style.
            dialog->HatchGallery->SelectChart(dialog->HatchGallery->GetChart(7));
            dialog->BSwap->click();
        }
        // Changed behind the dialog's back: the backup taken at the show still wins.
        brush.SetColor(clLime);
        int told = 0;
        // Attached only after the test's own SetColor, so the count covers just what the reject
        // sets off. Restoring must notify listeners, not merely put the values back.
        brush.OnChange = [&](TObject*) { ++told; };
        dialog->reject();
        EXPECT_EQ(brush.Color(), clRed);
        EXPECT_EQ(brush.Style(), bsCross);
        EXPECT_FALSE(brush.HasImage());
        EXPECT_GT(told, 0);
    }
}

TEST_F(BrushDialog, ChooseImage)
{
    struct Case {
        const char* Name;
        bool Pick;
        bool Expected;
    };
    for (const Case& c : {Case{"cancelled", false, false}, Case{"picked", true, true}}) {
        SCOPED_TRACE(c.Name);
        TDuvPicture picture;
        picture.SetGraphic(GraphicOf("TBitmap", Filled(2, 2, 0xFF123456)));
        // ChooseImage blocks in a modal event loop, so these steps are queued first and run inside
        // it. The dialog is looked up as the active modal widget because the call hands out no
        // pointer to it.
        QTimer::singleShot(0, [&] {
            auto* dialog = dynamic_cast<TBrushDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_FALSE(dialog->PageControl1->isTabVisible(0));
            EXPECT_TRUE(dialog->PageControl1->isTabVisible(dialog->PageControl1->indexOf(dialog->TabTexture)));
            if (!c.Pick) {
                dialog->reject();
                return;
            }
            // A double click on Fire chooses it.
            dialog->TextureGallery->SelectChart(dialog->TextureGallery->GetChart(5));
            // The handler is called directly in place of a real double click. Nothing later closes
            // the dialog, so the selection and this call must end the modal loop for ChooseImage
            // to return.
            dialog->TextureGallerySelectedChart(dialog->TextureGallery->GetChart(5));
        });
        EXPECT_EQ(TBrushDialog::ChooseImage(nullptr, picture), c.Expected);
        if (c.Pick)
            EXPECT_EQ(*picture.Graphic(), ImageFire());
        else
            EXPECT_EQ(picture.Graphic()->size(), QSize(2, 2));
    }
}

namespace {

// A dialog refreshed for another brush while its gradient tab shows: the gradient editor moves to
// the new brush's gradient, so nothing reads the first brush once it is gone.
TEST_F(BrushDialog, GradientEditorMovesToTheGradientOfTheBrushRefreshedFor)
{
    // Declared before the sheet, so both brushes are destroyed after it.
    TDuvBrush first, second;
    QWidget sheet;
    sheet.resize(400, 300);
    sheet.show();
    TBrushDialog* dialog = TBrushDialog::Embed(&first, &sheet);
    dialog->PageControl1->setCurrentWidget(dialog->TabGradient);
    QApplication::processEvents();
    ASSERT_NE(dialog->GradientEditor(), nullptr);
    // Tag is compared as a pointer: the editor must work on the gradient object inside the brush,
    // not on a copy.
    EXPECT_EQ(dialog->GradientEditor()->Tag(), first.GetGradient());

    dialog->RefreshControls(&second);
    EXPECT_EQ(dialog->GradientEditor()->Tag(), second.GetGradient());
}

}  // namespace
