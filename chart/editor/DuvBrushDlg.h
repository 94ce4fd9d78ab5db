#pragma once
// The pattern editor: edits one chart brush (a solid colour with transparency, a hatch of the
// system styles or of the library's own hatch bitmaps with a back colour, a gradient, a built-in
// texture, or a picture from a file). It runs modally (EditBrush, Cancel gives the brush back as
// it was at the show), embedded as a "Pattern" page, or reduced to its texture gallery as a
// picker for pictures (ChooseImage). The unit also holds the picture-file choice every picture
// editor shares.
#include <QImage>
#include <string>

#include "chart/editor/DuvPenDlg.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class QTabWidget;
class TChartGalleryPanel;
class TGalleryChart;
class TDuvBrush;
class TDuvPicture;

// The hatch names in gallery order; the hatch gallery shows the first 16.
extern const char* const HatchNames[18];
constexpr int HatchBitmapCount = 12;
// Hatch bitmap 1..12 ("DuvBrush<n>"): 16 x 16, black ink, white shows through (transparent).
const QImage& HatchBitmap(int number);
// True for a brush of a system hatch style, or whose Bitmap equals a hatch bitmap pixel for
// pixel (a see-through pixel counts as white).
bool IsHatchBrush(const TDuvBrush& brush);
// The 1-based hatch bitmap equal to picture, 0 when none is.
int HatchBitmapOf(const QImage& picture);

struct TBrushTexture {
    const char* Name;
    int Width, Height;
};
constexpr int BrushTextureCount = 11;
extern const TBrushTexture BrushTextures[BrushTextureCount];
// Texture 0..10 as the gallery shows it (24-bit; "Me" keeps its PNG kind).
const QImage& BrushTexture(int index);
// The fire texture, for the editors of other libraries that fill with it.
const QImage& ImageFire();

// The open dialog for a picture, filtered to every registered picture kind; the chosen file or
// empty when cancelled.
std::string ChoosePictureFile(QWidget* owner);
// Clears a picture that holds a graphic; otherwise lets the user choose a file and loads it. A
// file that is no picture raises EInvalidGraphic (or the stream's error) and leaves the picture
// as it was. True when the picture changed.
bool LoadOrClearPicture(QWidget* owner, TDuvPicture& picture);

class TBrushDialog : public TDuvEditorForm {
public:
    explicit TBrushDialog(QWidget* owner = nullptr);
    ~TBrushDialog() override;

    static TBrushDialog* Embed(TDuvBrush* brush, QWidget* parent);
    // The texture gallery alone; on OK the picture takes the chosen texture. True on OK.
    static bool ChooseImage(QWidget* owner, TDuvPicture& picture);
    static const TControlTable& Table();

    void RefreshControls(TPersistent* brush) override;
    TDuvBrush* Brush() const { return brush_; }

    // Handlers a test drives as the controls do.
    void Button1Click();  // "&Image..." / "Clea&r"
    void CBTranspClick();
    void BBackColorClick();
    void BColorClick();
    void BSwapClick();
    void PageControl1Change();
    void HatchGalleryChangeChart(TObject* sender);
    void TextureGalleryChangeChart(TObject* sender);
    void TextureGallerySelectedChart(TObject* sender);
    void CBClearClick();
    void TBTranspChange();
    void CBDefColorClick();
    // Builds the Texture page's gallery when it is still empty.
    void FillTextures();

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSolid = nullptr;
    QWidget* TabHatch = nullptr;
    QWidget* TabGradient = nullptr;
    QWidget* TabTexture = nullptr;
    QWidget* TabCustom = nullptr;
    TButtonColor* BColor = nullptr;
    QCheckBox* CBClear = nullptr;
    QSlider* TBTransp = nullptr;
    QLabel* LTransp = nullptr;
    QCheckBox* CBDefColor = nullptr;
    TChartGalleryPanel* HatchGallery = nullptr;
    TButtonColor* BColor2 = nullptr;
    TButtonColor* BBackColor = nullptr;
    QPushButton* BSwap = nullptr;
    QCheckBox* CBTransp = nullptr;
    TChartGalleryPanel* TextureGallery = nullptr;
    QLabel* LImage = nullptr;
    QLabel* Image1 = nullptr;
    QPushButton* Button1 = nullptr;
    QWidget* PanelOk = nullptr;
    TDuvEditorForm* GradientEditor() const { return gradientEditor_; }
    bool ImageButtonClears() const { return clearing_; }

protected:
    void FormShow() override;
    void LoadControls() override;

private:
    void ImageInformation();
    void SetEnabling();
    void SetDefColorBox();
    void HatchColors();
    void FillHatches();
    TGalleryChart* MakeSwatch(TChartGalleryPanel* gallery, const std::string& name);

    TDuvBrush* brush_ = nullptr;
    TDuvEditorForm* gradientEditor_ = nullptr;
    bool clearing_ = false;
};

// Runs the pattern editor modally on brush; true on OK.
bool EditBrush(QWidget* owner, TDuvBrush* brush);

void DuvBrushDlgInitialization();
void DuvBrushDlgFinalization();
