/*
 * Drives TBackImageEditor through its own widgets and checks what they show and what reaches the
 * picture behind them. The fixture keeps one sheet on screen, and Embedded puts an editor for a
 * given picture into it and runs pending events before a test looks at anything. Edits reach the
 * picture at once, so tests read it straight after a click, with no apply step. Graphics come from
 * Picture, which makes a real bitmap, or from TSizedGraphic, where the saved size is what matters.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <functional>
#include <memory>

#include "chart/editor/DuvBackImage.h"
#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvFiltersEditor.h"
#include "chart/editor/DuvGalleryPanel.h"
#include "chart/editor/support_EditorTest.h"
#include "chart/engine/DuvPanelExtended.h"
#include "chart/graphics/DuvFilters.h"
#include "chart/graphics/DuvPicture.h"
#include "chart/graphics/GraphicClasses.h"
#include "platform/core/Streams.h"
#include "platform/ui/ScriptedUiServices.h"
#include "support/TestSupport.h"

namespace {

class BackImageEditor : public testing::Test {
protected:
    void SetUp() override
    {
        editortest::StartEditorModules();
        sheet.resize(460, 360);
        sheet.show();
    }
    // The picture is passed by address and stays the test's own. The tests that embed several
    // editors in turn delete each one while its picture is still alive.
    TBackImageEditor* Embedded(TDuvPicture& picture)
    {
        TBackImageEditor* editor = TBackImageEditor::Embed(&sheet, &picture);
        QApplication::processEvents();
        return editor;
    }
    // Constructed with the fixture, before SetUp runs. Qt needs a QApplication before the first
    // widget, so one must exist by then.
    QWidget sheet;
    qbtest::ScopedConfigDir config;
};

// A graphic whose saved bytes are exactly the given count.
class TSizedGraphic : public TGraphic {
public:
    explicit TSizedGraphic(std::size_t bytes) : bytes_(bytes), image_(4, 3, QImage::Format_RGB32) { image_.fill(0); }
    std::string ClassName() const override { return "TBitmap"; }
    // A clone is built from the byte count alone: the saved size carries over, an image given to
    // SetImage does not.
    std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TSizedGraphic>(bytes_); }
    const QImage& Image() const override { return image_; }
    void SetImage(const QImage& image) override { image_ = image; }
    void LoadFromStream(TStream&) override {}
    void SaveToStream(TStream& stream) const override { stream.WriteString(std::string(bytes_, 'x')); }

private:
    std::size_t bytes_;
    QImage image_;
};

// FindGraphicClass must already know "TBitmap" when this runs, as its result is used at once. The
// tests call it from their bodies, after SetUp.
std::unique_ptr<TGraphic> Picture(int width, int height)
{
    std::unique_ptr<TGraphic> graphic = FindGraphicClass("TBitmap")->Create();
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(30, 60, 90));
    graphic->SetImage(image);
    return graphic;
}

}  // namespace

TEST_F(BackImageEditor, APlainPictureHasNoBoundsAndNoQuality)
{
    struct Case {
        const char* Name;
        std::function<std::unique_ptr<TDuvPicture>()> Make;
        bool Bounds;
    };
    const Case cases[] = {
        {"plain picture", [] { return std::make_unique<TDuvPicture>(); }, false},
        {"back image", [] { return std::unique_ptr<TDuvPicture>(std::make_unique<TBackImage>()); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Either type is held by the same base pointer, so the editor has to tell a TBackImage
        // from a plain picture at run time.
        std::unique_ptr<TDuvPicture> picture = c.Make();
        picture->SetGraphic(Picture(10, 10));
        TBackImageEditor* editor = Embedded(*picture);
        EXPECT_EQ(editor->PageControl1->isTabVisible(editor->PageControl1->indexOf(editor->TabBounds)), c.Bounds);
        // isVisibleTo asks whether the widget would show if the editor did, so the answer does not
        // depend on the sheet being on screen.
        EXPECT_EQ(editor->Built().Get<QComboBox>("CBQuality")->isVisibleTo(editor), c.Bounds);
        EXPECT_EQ(editor->Built().Get<QLabel>("LQuality")->isVisibleTo(editor), c.Bounds);
        delete editor;
    }
}

TEST_F(BackImageEditor, WithoutAGraphicNothingToSetAndTheButtonBrowses)
{
    TBackImage picture;
    TBackImageEditor* editor = Embedded(picture);
    EXPECT_FALSE(editor->RGBitmap->isEnabled());
    EXPECT_FALSE(editor->CBTransp->isEnabled());
    EXPECT_FALSE(editor->CBTransp->isChecked());
    for (QLabel* label : {editor->LSize, editor->LExtension, editor->LStoredSize}) EXPECT_FALSE(label->isVisibleTo(editor));
    EXPECT_EQ(editor->BBrowse->text(), "B&rowse...");

    // Browsing loads a file; the button then clears.
    qbtest::TempDir dir;
    Picture(12, 7)->SaveToFile(dir.file("p.bmp"));
    TScriptedUiServices ui;
    TScopedUiServices scope(ui);
    // Queued before the click, because the click runs the whole exchange from asking for a name to
    // loading the file. The second click has no answer queued: it clears and needs no file name.
    ui.Push(TUiAnswer::OpenFile(dir.file("p.bmp")));
    editor->BBrowse->click();
    ASSERT_TRUE(picture.HasGraphic());
    EXPECT_EQ(editor->LSize->text(), "12x7");
    EXPECT_EQ(editor->LExtension->text(), "bmp");
    EXPECT_TRUE(editor->RGBitmap->isEnabled());
    EXPECT_EQ(editor->BBrowse->text(), "Clea&r");
    editor->BBrowse->click();
    EXPECT_FALSE(picture.HasGraphic());
    EXPECT_EQ(editor->BBrowse->text(), "B&rowse...");
}

TEST_F(BackImageEditor, StoredSizeText)
{
    struct Case {
        std::size_t Bytes;
        const char* Text;
    };
    // The unit changes at 1048576 bytes, 1024 times 1024; one byte less is still given in bytes.
    // Kilobytes are cut, not rounded: 1500000 / 1024 is 1464.8 and shows as 1464.
    const Case cases[] = {{1500000, "1464 KB"}, {1048575, "1048575 bytes"}, {1048576, "1024 KB"}, {52, "52 bytes"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Bytes);
        TDuvPicture picture;
        picture.SetGraphic(std::make_unique<TSizedGraphic>(c.Bytes));
        TBackImageEditor* editor = Embedded(picture);
        EXPECT_EQ(editor->LStoredSize->text().toStdString(), c.Text);
        delete editor;
    }
}

TEST_F(BackImageEditor, ModeAndPosition)
{
    TBackImage picture;
    picture.SetGraphic(Picture(10, 10));
    TBackImageEditor* editor = Embedded(picture);
    editor->PageControl1->setCurrentWidget(editor->TabBounds);
    EXPECT_TRUE(editor->Built().Get<QRadioButton>("RBStretch")->isChecked());
    EXPECT_FALSE(editor->GBPosition->isEnabled());
    editor->Built().Get<QRadioButton>("RBCustom")->click();
    EXPECT_EQ(picture.Mode(), pbmCustom);
    EXPECT_TRUE(editor->GBPosition->isEnabled()) << "the custom mode enables the position";
    // A spin box signals only when its number changes, so the values written here must differ from
    // those the boxes start with.
    editor->Built().Get<QSpinBox>("ELeft")->setValue(5);
    editor->Built().Get<QSpinBox>("EBottom")->setValue(40);
    EXPECT_EQ(picture.Left(), 5);
    EXPECT_EQ(picture.Bottom(), 40);
    editor->Built().Get<QRadioButton>("RBTile")->click();
    EXPECT_EQ(picture.Mode(), pbmTile);
    EXPECT_FALSE(editor->GBPosition->isEnabled());
    editor->Built().Get<QComboBox>("CBQuality")->setCurrentIndex(1);
    EXPECT_EQ(picture.DrawQuality(), sqLow);
}

TEST_F(BackImageEditor, TransparentMakesTheCornerColourSeeThrough)
{
    TDuvPicture picture;
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(qRgb(0, 255, 0));
    // The red pixel lies inside the image and all four corners are green, so green must turn clear
    // whichever corner is read.
    image.setPixel(2, 1, qRgb(255, 0, 0));
    std::unique_ptr<TGraphic> graphic = FindGraphicClass("TBitmap")->Create();
    graphic->SetImage(image);
    picture.SetGraphic(std::move(graphic));
    TBackImageEditor* editor = Embedded(picture);
    EXPECT_TRUE(editor->CBTransp->isEnabled());
    EXPECT_FALSE(editor->CBTransp->isChecked());
    editor->CBTransp->click();
    EXPECT_TRUE(picture.GetGraphic()->Transparent());
    EXPECT_EQ(qAlpha(picture.Graphic()->pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(picture.Graphic()->pixel(2, 1)), 255);
    editor->CBTransp->click();
    EXPECT_FALSE(picture.GetGraphic()->Transparent());
}

TEST_F(BackImageEditor, ATexturePickedInTheGalleryReplacesTheGraphicAndFiltersPreviewIt)
{
    TBackImage picture;
    picture.SetGraphic(Picture(10, 10));
    picture.GetFilters()->AddFilter(TInvertFilter::StaticClass());
    TBackImageEditor* editor = Embedded(picture);
    // Opening the filters page first means its editor exists when the texture is picked on another
    // page; its preview then has to follow while hidden.
    editor->PageControl1->setCurrentWidget(editor->TabFilters);
    ASSERT_NE(editor->FiltersEditor(), nullptr);
    EXPECT_EQ(editor->FiltersEditor()->PreviewBitmap().size(), QSize(10, 10));
    editor->PageControl1->setCurrentWidget(editor->TabGallery);
    ASSERT_NE(editor->TextureDialog(), nullptr);
    TChartGalleryPanel* gallery = editor->TextureDialog()->TextureGallery;
    EXPECT_TRUE(editor->TabGallery->isAncestorOf(gallery)) << "the brush dialog's gallery is taken over";
    ASSERT_EQ(gallery->Charts().Count(), BrushTextureCount);
    gallery->SelectChart(gallery->GetChart(1));  // Wood
    ASSERT_TRUE(picture.HasGraphic());
    EXPECT_EQ(picture.Graphic()->size(), QSize(43, 56));
    EXPECT_EQ(editor->LSize->text(), "43x56");
    // QImage shares pixels until one side writes, so filtering this copy leaves the picture's own
    // graphic unfiltered. The preview must equal the texture after inversion.
    QImage expected = *picture.Graphic();
    picture.GetFilters()->ApplyAll(expected);
    EXPECT_EQ(editor->FiltersEditor()->PreviewBitmap(), expected);
}
