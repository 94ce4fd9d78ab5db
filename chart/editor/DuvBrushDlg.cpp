/*
 * Edits a brush in place: the handlers write straight to the brush, then call small helpers that
 * bring the other controls back in line with it. LoadControls goes the other way, reading the
 * brush, choosing the page that fits it and filling the controls. Both galleries are filled when
 * first needed, and a swatch's position is its only link to a style or picture, so gallery order
 * and table order must agree. Hatch and texture pictures are loaded from resources on first use
 * and kept in static arrays, which lets other code hold references to them.
 */
#include "chart/editor/DuvBrushDlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <array>
#include <cmath>

#include "chart/editor/DuvGalleryPanel.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartEditorServices.h"
#include "chart/engine/DuvProcs.h"
#include "chart/graphics/DuvBrush.h"
#include "chart/graphics/DuvCanvas.h"
#include "chart/graphics/DuvConst.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvPicture.h"
#include "chart/graphics/GraphicClasses.h"
#include "platform/core/ScopeGuard.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

// The position carries the meaning: names 0 to 4 belong to the system styles counted from
// bsHorizontal, and name 5, "Diagonal Cross", belongs to hatch bitmap 1. Reordering the names
// alone would mislabel the swatches.
const char* const HatchNames[18] = {
    "Horizontal", "Vertical", "Diagonal", "Back Diagonal", "Cross", "Diagonal Cross", "Fill 80%", "Fill 60%",
    "Fill 40%", "Fill 20%", "Fill 10%", "Zig zag", "Vertical small", "Horiz. small", "Diag. small",
    "Back Diag. small", "Cross small", "Diag. Cross small"};

// Name serves as the swatch title and, without its blanks, as the end of the resource name. The
// index is what the gallery and kFireTexture go by, so a new entry belongs at the end.
const TBrushTexture BrushTextures[BrushTextureCount] = {
    {"Metal", 16, 16}, {"Wood", 43, 56},   {"Stone", 16, 16},    {"Clouds", 32, 32},  {"Grass", 32, 32},
    {"Fire", 32, 32},  {"Snow", 32, 32},   {"Carbon", 83, 78},   {"Carbon 2", 90, 90}, {"Paper", 128, 85},
    {"Me", 150, 413}};

namespace {

constexpr TColor kDefaultBrushColor = static_cast<TColor>(0x20000000);  // the owner's colour
constexpr int kHatchStyles = 5;  // gallery charts 0..4 are system hatch styles
// Position of "Fire" in BrushTextures; it has to move with that entry.
constexpr int kFireTexture = 5;

// Throws rather than returning a null image, so the caches below never take a missing picture for
// a loaded one.
QImage LoadResource(const QString& name)
{
    QImage image(":/bitmaps/" + name + ".png");
    if (image.isNull()) throw Exception("Resource " + name.toStdString() + " not found");
    return image;
}

// A see-through pixel counts as the white it lets through.
QRgb Seen(QRgb pixel) { return qAlpha(pixel) == 0 ? 0xFFFFFFFFu : (pixel | 0xFF000000u); }

// Compares colours as seen, not stored bytes: 0x00FFFFFF and 0xFFFFFFFF both become 0xFFFFFFFF and
// match. Alpha counts only when it is zero; a half-transparent pixel compares as if it were
// opaque. QImage::pixel hides the storage format, so images of different formats can be equal.
bool SamePixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size()) return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (Seen(a.pixel(x, y)) != Seen(b.pixel(x, y))) return false;
    return true;
}

// Built once, on the first call, and shared by every dialog. Rows name their parent as text and
// the constructor fetches controls by the same names, so a rename has to be made in both places.
// Each parent row stands before the rows that name it.
const TControlTable& BrushDialogTable()
{
    using K = TControlKind;
    static const TControlTable table{
        .Name = "BrushDialog",
        .Caption = "Pattern Editor",
        .DesignClient = {420, 330},
        .Edited = &TDuvBrush::StaticClass,
        .Rows = {
            {.Kind = K::VBox, .Name = "LayoutForm", .Margin = 4},
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Pattern pages", .Parent = "LayoutForm",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = "TabSolid", .Caption = "Solid", .Parent = "PageControl1"},
            {.Kind = K::Custom, .Name = "BColor", .Caption = "&Color...", .Place = {8, 8, 100, 27}, .Parent = "TabSolid",
             .Class = "TButtonColor"},
            {.Kind = K::CheckBox, .Name = "CBClear", .Caption = "&Transparent", .Place = {124, 12, 140, 20},
             .Parent = "TabSolid", .Unbound = "a check box for two of the brush's styles, clear or solid"},
            {.Kind = K::Label, .Name = "LTranspCaption", .Caption = "T&ransparency:", .Place = {8, 50, 96, 16},
             .Parent = "TabSolid", .Buddy = "TBTransp"},
            {.Kind = K::TrackBar, .Name = "TBTransp", .Accessible = "Transparency", .Place = {106, 44, 200, 28},
             .Parent = "TabSolid", .Min = 0, .Max = 255, .Frequency = 16,
             .Unbound = "sets the transparency byte of the brush's colour"},
            {.Kind = K::Label, .Name = "LTransp", .Caption = "0%", .Accessible = "Transparency percent",
             .Place = {312, 50, 50, 16}, .Parent = "TabSolid"},
            {.Kind = K::CheckBox, .Name = "CBDefColor", .Caption = "&Default", .Place = {8, 84, 140, 20},
             .Parent = "TabSolid", .Unbound = "gives the brush its owner's colour; unticked it changes nothing"},
            {.Kind = K::TabSheet, .Name = "TabHatch", .Caption = "Hatch", .Parent = "PageControl1"},
            {.Kind = K::VBox, .Name = "LayoutHatch", .Parent = "TabHatch", .Margin = 4},
            {.Kind = K::HBox, .Name = "LayoutHatchTop", .Parent = "LayoutHatch"},
            {.Kind = K::Custom, .Name = "BColor2", .Caption = "&Color...", .Parent = "LayoutHatchTop",
             .Class = "TButtonColor"},
            {.Kind = K::Custom, .Name = "BBackColor", .Caption = "&Back...", .Parent = "LayoutHatchTop",
             .Class = "TButtonColor"},
            {.Kind = K::Button, .Name = "BSwap", .Caption = "&Swap", .Parent = "LayoutHatchTop"},
            {.Kind = K::CheckBox, .Name = "CBTransp", .Caption = "&Transparent", .Parent = "LayoutHatchTop",
             .Unbound = "clears the back colour; a colour chosen gives it one again"},
            {.Kind = K::Stretch, .Name = "HatchTopGap", .Parent = "LayoutHatchTop"},
            {.Kind = K::Custom, .Name = "HatchGallery", .Accessible = "Hatch styles", .Parent = "LayoutHatch",
             .Stretch = 1, .Class = "TChartGalleryPanel"},
            {.Kind = K::TabSheet, .Name = "TabGradient", .Caption = "Gradient", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabTexture", .Caption = "Texture", .Parent = "PageControl1"},
            {.Kind = K::VBox, .Name = "LayoutTexture", .Parent = "TabTexture", .Margin = 4},
            {.Kind = K::Custom, .Name = "TextureGallery", .Accessible = "Textures", .Parent = "LayoutTexture",
             .Stretch = 1, .Class = "TChartGalleryPanel"},
            {.Kind = K::TabSheet, .Name = "TabCustom", .Caption = "Custom", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LImage", .Accessible = "Picture size", .Place = {8, 8, 200, 16},
             .Parent = "TabCustom"},
            {.Kind = K::Picture, .Name = "Image1", .Accessible = "Picture", .Place = {8, 30, 220, 220},
             .Parent = "TabCustom"},
            {.Kind = K::Button, .Name = "Button1", .Caption = "&Image...", .Place = {240, 30, 110, 27},
             .Parent = "TabCustom"},
            {.Kind = K::Panel, .Name = "PanelOk", .Accessible = "Pattern Editor buttons", .Parent = "LayoutForm"},
            {.Kind = K::HBox, .Name = "LayoutButtons", .Parent = "PanelOk", .Margin = 2},
            {.Kind = K::Stretch, .Name = "ButtonsGap", .Parent = "LayoutButtons"},
            {.Kind = K::Button, .Name = "BOK", .Caption = "OK", .Parent = "LayoutButtons"},
            {.Kind = K::Button, .Name = "Button3", .Caption = "Cancel", .Parent = "LayoutButtons"},
        },
    };
    return table;
}

QImage AsBitmapOfItsSize(const QImage& picture)
{
    // Drawn at 0,0 over white, as a bitmap of the graphic's size.
    QImage bitmap(picture.size(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, and RGB32 keeps no alpha, so without the fill the
    // see-through parts of the picture would show garbage.
    bitmap.fill(Qt::white);
    QPainter painter(&bitmap);
    painter.drawImage(0, 0, picture);
    return bitmap;
}

}  // namespace

// ---------------------------------------------------------------- pictures

const QImage& HatchBitmap(int number)
{
    // A null entry means not loaded yet. The array lives until the program ends, so a returned
    // reference stays valid.
    static std::array<QImage, HatchBitmapCount> bitmaps;
    if (number < 1 || number > HatchBitmapCount) throw EListError("Hatch bitmap " + std::to_string(number) + " out of range");
    QImage& bitmap = bitmaps[static_cast<std::size_t>(number - 1)];
    if (bitmap.isNull()) {
        // White is the see-through colour of every hatch bitmap.
        QImage loaded = LoadResource("DuvBrush" + QString::number(number)).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < loaded.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(loaded.scanLine(y));
            // The mask leaves alpha out of the test, so white is caught whatever its alpha. The
            // stored value keeps the white colour bits and sets alpha to zero, which Seen turns
            // back into opaque white when pictures are compared.
            for (int x = 0; x < loaded.width(); ++x)
                if ((row[x] & 0xFFFFFFu) == 0xFFFFFFu) row[x] = 0x00FFFFFFu;
        }
        // Stored only once it is finished: if the load throws, the entry stays null and the next
        // call tries again.
        bitmap = loaded;
    }
    return bitmap;
}

// Goes through the bitmaps in order, loading those not yet cached, and returns the first match.
// SamePixels checks the size first, so a picture of another size costs no pixel reads.
int HatchBitmapOf(const QImage& picture)
{
    for (int n = 1; n <= HatchBitmapCount; ++n)
        if (SamePixels(picture, HatchBitmap(n))) return n;
    return 0;
}

bool IsHatchBrush(const TDuvBrush& brush)
{
    // Any style besides solid and clear counts as a hatch without a look at the bitmap.
    if (brush.Style() != bsSolid && brush.Style() != bsClear) return true;
    return brush.Bitmap() && HatchBitmapOf(*brush.Bitmap()) > 0;
}

const QImage& BrushTexture(int index)
{
    static std::array<QImage, BrushTextureCount> textures;
    // Counts from 0, unlike HatchBitmap, which counts from 1.
    if (index < 0 || index >= BrushTextureCount) throw EListError("Texture " + std::to_string(index) + " out of range");
    QImage& texture = textures[static_cast<std::size_t>(index)];
    if (texture.isNull()) {
        // Resource names have no blanks: "Carbon 2" is loaded as DuvTextureCarbon2.
        const QString name = QString(BrushTextures[index].Name).remove(' ');
        texture = LoadResource("DuvTexture" + name);
        // The textures are 24-bit bitmaps; only "Me" is a PNG picture of its own kind.
        if (name != "Me") texture = texture.convertToFormat(QImage::Format_RGB888);
    }
    return texture;
}

const QImage& ImageFire() { return BrushTexture(kFireTexture); }

namespace {

// Sets the texture as the picture's graphic, of the kind it is stored as.
void SetTextureGraphic(TDuvPicture& picture, int index)
{
    // Name is a plain char pointer, so it is wrapped in a std::string to compare the text and not
    // the addresses.
    const bool png = std::string(BrushTextures[index].Name) == "Me";
    std::unique_ptr<TGraphic> graphic = FindGraphicClass(png ? "TPngImage" : "TBitmap")->Create();
    graphic->SetImage(BrushTexture(index));
    picture.SetGraphic(std::move(graphic));
}

}  // namespace

std::string ChoosePictureFile(QWidget*)
{
    std::string masks;
    // Joins the extensions of every registered kind into one mask; bmp and png, for example, would
    // give "*.bmp;*.png".
    for (const TGraphicClass& kind : GraphicClasses())
        for (const std::string& extension : kind.Extensions) masks += (masks.empty() ? "*." : ";*.") + extension;
    TFileDialogOptions dialog;
    // Filter entries come in pairs split by bars, the text shown and then the pattern, so the
    // masks appear twice in the first pair.
    dialog.Filter = "All pictures (" + masks + ")|" + masks + "|All files (*.*)|*.*";
    // A cancelled dialog is reported as an empty name, which callers must test before loading.
    if (!UiServices().OpenFileDialog(dialog)) return {};
    return dialog.FileName;
}

bool LoadOrClearPicture(QWidget* owner, TDuvPicture& picture)
{
    if (picture.HasGraphic()) {
        // The typed empty pointer says which SetGraphic is meant, since the hatch code passes it
        // an image pointer instead.
        picture.SetGraphic(std::unique_ptr<TGraphic>());
        return true;
    }
    const std::string fileName = ChoosePictureFile(owner);
    if (fileName.empty()) return false;
    // Loaded aside first: a file that is no picture leaves the picture as it was.
    std::unique_ptr<TGraphic> graphic = LoadGraphicFile(fileName);
    if (graphic->Empty()) throw EInvalidGraphic("The file " + fileName + " holds no picture");
    picture.SetGraphic(std::move(graphic));
    return true;
}

// ---------------------------------------------------------------- the dialog

TBrushDialog::TBrushDialog(QWidget* owner) : TDuvEditorForm(owner)
{
    // Has to come first, because the lookups below find the controls this call creates.
    BuildControls(BrushDialogTable());
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabSolid = b.Control("TabSolid");
    TabHatch = b.Control("TabHatch");
    TabGradient = b.Control("TabGradient");
    TabTexture = b.Control("TabTexture");
    TabCustom = b.Control("TabCustom");
    BColor = b.Get<TButtonColor>("BColor");
    CBClear = b.Get<QCheckBox>("CBClear");
    TBTransp = b.Get<QSlider>("TBTransp");
    LTransp = b.Get<QLabel>("LTransp");
    CBDefColor = b.Get<QCheckBox>("CBDefColor");
    HatchGallery = b.Get<TChartGalleryPanel>("HatchGallery");
    BColor2 = b.Get<TButtonColor>("BColor2");
    BBackColor = b.Get<TButtonColor>("BBackColor");
    BSwap = b.Get<QPushButton>("BSwap");
    CBTransp = b.Get<QCheckBox>("CBTransp");
    TextureGallery = b.Get<TChartGalleryPanel>("TextureGallery");
    LImage = b.Get<QLabel>("LImage");
    Image1 = b.Get<QLabel>("Image1");
    // The picture is stretched to fill the label, so its proportions there may be wrong; LImage
    // gives the real size.
    Image1->setScaledContents(true);
    Button1 = b.Get<QPushButton>("Button1");
    PanelOk = b.Control("PanelOk");
    SetOKCancelPanel(PanelOk);
    RestoresOnCancel = true;
    BorderIcons = TBorderIcons{biSystemMenu, biMaximize};
    for (TChartGalleryPanel* gallery : {HatchGallery, TextureGallery}) {
        gallery->SetView3D(false);
        gallery->setStyleSheet("background: white");
        gallery->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    // Done before currentChanged is connected, so PageControl1Change does not run on a dialog that
    // has no brush yet.
    PageControl1->setCurrentWidget(TabSolid);

    auto* ok = b.Get<QPushButton>("BOK");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(b.Get<QPushButton>("Button3"), &QPushButton::clicked, this, [this] { reject(); });
    // Wraps a handler so that it goes through RunUnlessLoading, keeping values that LoadControls
    // puts into the controls from being written back to the brush.
    auto unlessLoading = [this](void (TBrushDialog::*handler)()) {
        return [this, handler] { RunUnlessLoading(this, [this, handler] { (this->*handler)(); }); };
    };
    connect(Button1, &QPushButton::clicked, this, unlessLoading(&TBrushDialog::Button1Click));
    connect(CBTransp, &QCheckBox::clicked, this, unlessLoading(&TBrushDialog::CBTranspClick));
    connect(BSwap, &QPushButton::clicked, this, unlessLoading(&TBrushDialog::BSwapClick));
    connect(CBClear, &QCheckBox::clicked, this, unlessLoading(&TBrushDialog::CBClearClick));
    // Unlike the clicked signals, valueChanged also fires when code moves the slider. Unguarded,
    // loading a brush of the default colour after the slider stood at 100 would set it to 0 and
    // replace the default with plain black.
    connect(TBTransp, &QSlider::valueChanged, this, unlessLoading(&TBrushDialog::TBTranspChange));
    connect(CBDefColor, &QCheckBox::clicked, this, unlessLoading(&TBrushDialog::CBDefColorClick));
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { RunHandler([this] { PageControl1Change(); }); });
    // Both colour buttons edit the same Color property, one on the Solid page and one on the Hatch
    // page, so they share a handler.
    BColor->OnClick = [this] { BColorClick(); };
    BColor2->OnClick = [this] { BColorClick(); };
    BBackColor->OnClick = [this] { BBackColorClick(); };
    HatchGallery->OnChangeChart = TNotifyEvent(this, &TBrushDialog::HatchGalleryChangeChart);
    TextureGallery->OnChangeChart = TNotifyEvent(this, &TBrushDialog::TextureGalleryChangeChart);
    TextureGallery->OnSelectedChart = TNotifyEvent(this, &TBrushDialog::TextureGallerySelectedChart);
}

TBrushDialog::~TBrushDialog() = default;

const TControlTable& TBrushDialog::Table() { return BrushDialogTable(); }

TBrushDialog* TBrushDialog::Embed(TDuvBrush* brush, QWidget* parent)
{
    return TDuvEditorForm::Embed<TBrushDialog>(brush, parent);
}

// An object of another class, or null, leaves brush_ null. The handlers test for that before they
// touch the brush.
void TBrushDialog::RefreshControls(TPersistent* brush)
{
    brush_ = dynamic_cast<TDuvBrush*>(brush);
    TDuvEditorForm::RefreshControls(brush_);
}

void TBrushDialog::FormShow()
{
    brush_ = dynamic_cast<TDuvBrush*>(Tag());
    TDuvEditorForm::FormShow();
}

void TBrushDialog::LoadControls()
{
    // Read from Tag again, so the controls are filled from the object the form holds now.
    brush_ = dynamic_cast<TDuvBrush*>(Tag());
    PageControl1->setEnabled(brush_ != nullptr);
    if (!brush_) return;
    // An image outranks a gradient when the brush has both, and the Solid page is what remains
    // when it has neither.
    QWidget* page = TabSolid;
    if (brush_->HasImage())
        page = IsHatchBrush(*brush_) ? TabHatch : TabCustom;
    else if (brush_->HasGradient())
        page = TabGradient;
    {
        // The handler is called directly below instead. That way it runs exactly once, even when
        // the page is already current and the tab control would send no signal.
        const QSignalBlocker blocker(PageControl1);
        PageControl1->setCurrentWidget(page);
    }
    PageControl1Change();
    BColor->LinkProperty(brush_, "Color");
    BColor2->LinkProperty(brush_, "Color");
    BBackColor->LinkProperty(brush_, "BackColor");
    SetDefColorBox();
    // The default colour is a marker and not a real colour, so it is shown as 0 and its bits are
    // not read as a transparency.
    const int alpha = brush_->Color() == kDefaultBrushColor ? 0 : TDuvCanvas::ColorAlpha(brush_->Color());
    TBTransp->setValue(alpha);
    // Scales 0..255 to a rounded percentage: 64 gives 25.1 and shows as 25%, 255 shows as 100%.
    LTransp->setText(QString::number(std::lround(alpha * 100.0 / 255)) + "%");
    CBClear->setChecked(brush_->Style() == bsClear);
    ImageInformation();
    SetEnabling();
}

// A ticked box is also disabled, because unticking names no colour to change to. Choosing a colour
// or moving the slider is the way out, and this method then releases the box.
void TBrushDialog::SetDefColorBox()
{
    const bool isDefault = brush_ && brush_->Color() == kDefaultBrushColor;
    const QSignalBlocker blocker(CBDefColor);
    CBDefColor->setChecked(isDefault);
    CBDefColor->setEnabled(!isDefault);
}

// A clear brush has its colour buttons disabled. The transparent box is ticked and locked while
// the back colour is clNone, since unticking it could not tell which colour to use.
void TBrushDialog::SetEnabling()
{
    if (!brush_) return;
    const bool colours = brush_->Style() != bsClear;
    BColor->setEnabled(colours);
    BColor2->setEnabled(colours);
    const bool noBack = brush_->BackColor() == clNone;
    CBTransp->setChecked(noBack);
    CBTransp->setEnabled(!noBack);
}

// Prefers the graphic of the brush's image and falls back on its bitmap. It also decides what the
// next press of Button1 does, so it must run after every change of the image, or the button would
// clear when it should browse, or the reverse.
void TBrushDialog::ImageInformation()
{
    const QImage* shown = nullptr;
    if (brush_ && brush_->HasImage())
        shown = brush_->GetImage()->Graphic();
    else if (brush_ && brush_->Bitmap())
        shown = brush_->Bitmap();
    clearing_ = shown != nullptr;
    Button1->setText(QString::fromStdString(shown ? DuvMsgClear : DuvMsgBrowse));
    // The ampersand marks the shortcut key and has no place in a spoken name. text() returns a
    // copy, so the caption keeps its mark.
    Button1->setAccessibleName(Button1->text().remove('&'));
    if (shown) {
        Image1->setPixmap(QPixmap::fromImage(*shown));
        LImage->setText(QString("%1x%2").arg(shown->width()).arg(shown->height()));
    } else {
        Image1->clear();
        LImage->clear();
    }
}

void TBrushDialog::Button1Click()
{
    if (!brush_) return;
    if (clearing_) {
        // Both sources have to go: with the bitmap left in place, ImageInformation would find it
        // and go on showing a picture.
        brush_->GetImage()->SetGraphic(std::unique_ptr<TGraphic>());
        brush_->SetBitmap(nullptr);
        LImage->clear();
    } else {
        const std::string fileName = ChoosePictureFile(this);
        if (!fileName.empty()) {
            std::unique_ptr<TGraphic> graphic = LoadGraphicFile(fileName);
            // Thrown before the brush is touched, so a failed load leaves the old state in place.
            if (graphic->Empty()) throw EInvalidGraphic("The file " + fileName + " holds no picture");
            // Whatever kind was loaded, the brush keeps a bitmap of its size.
            if (graphic->ClassName() != "TBitmap") {
                std::unique_ptr<TGraphic> bitmap = FindGraphicClass("TBitmap")->Create();
                // Flattens transparency onto white. The loaded graphic is read here and destroyed
                // by the assignment that follows, so the order matters.
                bitmap->SetImage(AsBitmapOfItsSize(graphic->Image()));
                graphic = std::move(bitmap);
            }
            brush_->GetImage()->SetGraphic(std::move(graphic));
        }
    }
    ImageInformation();
}

// Repaints the swatches in the brush's present colours. With an empty gallery the loop does
// nothing, so handlers may call it before the Hatch page was ever shown.
void TBrushDialog::HatchColors()
{
    if (!brush_) return;
    // A wall hatches in its own colour over its brush's colour.
    const TColor fore = brush_->Color() == kDefaultBrushColor ? clBlack : brush_->Color();
    const TColor back = brush_->BackColor();
    for (TGalleryChart* chart : HatchGallery->Charts()) {
        chart->BackWall()->SetColor(fore);
        TDuvBrush& wall = chart->BackWall()->Brush();
        // With no back colour the wall still needs something behind the hatch, so it takes the
        // gallery's own colour, while the wall's back colour stays clNone.
        wall.SetColor(back == clNone ? GalleryColor : back);
        wall.SetBackColor(back);
    }
}

// Writes nothing to the brush itself, as the buttons are linked to Color in LoadControls; it only
// brings the boxes and swatches into line.
void TBrushDialog::BColorClick()
{
    SetDefColorBox();
    SetEnabling();
    HatchColors();
}

void TBrushDialog::BBackColorClick()
{
    // A chosen back colour ends the transparent state, so the box is unticked and can be ticked
    // again.
    CBTransp->setChecked(false);
    CBTransp->setEnabled(true);
    HatchColors();
}

void TBrushDialog::CBTranspClick()
{
    if (!brush_) return;
    if (CBTransp->isChecked()) {
        brush_->SetBackColor(clNone);
        // The brush was changed behind the button's back, so the button has to be told to repaint.
        BBackColor->update();
    }
    // Locks itself once ticked: clNone has overwritten the former back colour, and there is
    // nothing to go back to.
    CBTransp->setEnabled(!CBTransp->isChecked());
    HatchColors();
}

void TBrushDialog::BSwapClick()
{
    if (!brush_) return;
    const TColor color = brush_->Color();
    brush_->SetColor(brush_->BackColor());
    brush_->SetBackColor(color);
    BColor2->update();
    BBackColor->update();
    // If the back colour was clNone before the swap, it no longer is, and the transparent box has
    // to be released.
    SetEnabling();
    HatchColors();
}

void TBrushDialog::CBClearClick()
{
    if (!brush_) return;
    // Unticking gives a solid brush, whatever hatch style it had before it was made clear.
    brush_->SetStyle(CBClear->isChecked() ? bsClear : bsSolid);
    SetDefColorBox();
    SetEnabling();
}

void TBrushDialog::TBTranspChange()
{
    if (!brush_) return;
    // The default marker cannot carry a transparency, so moving the slider turns it into explicit
    // black first. SetDefColorBox below then unticks the default box.
    const TColor base = brush_->Color() == kDefaultBrushColor ? clBlack : brush_->Color();
    // The cast loses nothing, because the table limits the slider to 0..255.
    brush_->SetColor(TDuvCanvas::ColorWithAlpha(base, static_cast<std::uint8_t>(TBTransp->value())));
    BColor->update();
    LTransp->setText(QString::number(std::lround(TBTransp->value() * 100.0 / 255)) + "%");
    SetDefColorBox();
}

void TBrushDialog::CBDefColorClick()
{
    if (!brush_ || !CBDefColor->isChecked()) return;
    brush_->SetColor(kDefaultBrushColor);
    BColor->update();
    SetDefColorBox();
}

// Adds one small chart whose back wall is the sample; the caller then fills the wall's brush. The
// chart is added to the end of the gallery, which gives it the index the change handlers look up.
TGalleryChart* TBrushDialog::MakeSwatch(TChartGalleryPanel* gallery, const std::string& name)
{
    auto* chart = new TGalleryChart(gallery->ChartOwner());
    chart->Title()->Lines().SetText(name);
    gallery->Charts().Add(chart);
    gallery->PrepareChart(chart, false);
    // View, axes and wall are set after PrepareChart, so these settings have the last word.
    chart->SetView3D(false);
    chart->SetAxisVisible(false);
    chart->BackWall()->SetTransparent(false);
    chart->SetParentWidget(gallery->ContentWidget());
    chart->Host()->setToolTip(QString::fromStdString(name));
    return chart;
}

void TBrushDialog::FillHatches()
{
    // Swatch 4 gets style bsHorizontal + 4, swatch 5 gets hatch bitmap 1 and swatch 15 gets bitmap
    // 11. There is no check for a filled gallery here; PageControl1Change makes it, and a second
    // run would add every swatch twice.
    for (int i = 0; i < 16; ++i) {
        TGalleryChart* chart = MakeSwatch(HatchGallery, HatchNames[i]);
        TDuvBrush& wall = chart->BackWall()->Brush();
        if (i < kHatchStyles)
            wall.SetStyle(static_cast<TBrushStyle>(i + bsHorizontal));
        else
            wall.GetImage()->SetGraphic(&HatchBitmap(i - kHatchStyles + 1));
    }
    // Comes after the loop because it colours the charts already in the gallery.
    HatchColors();
    HatchGallery->ArrangeCharts();
}

void TBrushDialog::FillTextures()
{
    // Checked here and not by the callers, as both PageControl1Change and ChooseImage call this.
    if (TextureGallery->Charts().Count() > 0) return;
    for (int i = 0; i < BrushTextureCount; ++i) {
        TGalleryChart* chart = MakeSwatch(TextureGallery, BrushTextures[i].Name);
        SetTextureGraphic(*chart->BackWall()->Brush().GetImage(), i);
    }
    TextureGallery->ArrangeCharts();
}

void TBrushDialog::PageControl1Change()
{
    QWidget* page = PageControl1->currentWidget();
    if (page == TabHatch && HatchGallery->Charts().Count() == 0) FillHatches();
    if (page == TabTexture) FillTextures();
    if (page == TabGradient && brush_) {
        // The gradient editor is embedded once and afterwards pointed at the present brush's
        // gradient, because RefreshControls can give this form another brush.
        if (gradientEditor_)
            gradientEditor_->RefreshControls(brush_->GetGradient());
        else
            gradientEditor_ = ChartEditorServices().EmbedGradientEditor(TabGradient, *brush_->GetGradient());
    }
}

void TBrushDialog::HatchGalleryChangeChart(TObject*)
{
    if (!brush_ || Loading() || !HatchGallery->SelectedChart) return;
    // Reverses FillHatches: index 2 sets bsHorizontal + 2, index 7 sets hatch bitmap 3.
    const int index = HatchGallery->Charts().IndexOf(HatchGallery->SelectedChart);
    if (index < 0) return;
    if (index < kHatchStyles) {
        brush_->SetStyle(static_cast<TBrushStyle>(index + bsHorizontal));
        // A system style needs the old image removed, or ImageInformation would go on showing it
        // and LoadControls would open the page of the image.
        brush_->GetImage()->SetGraphic(std::unique_ptr<TGraphic>());
    } else {
        brush_->GetImage()->SetGraphic(&HatchBitmap(index - kHatchStyles + 1));
    }
    ImageInformation();
    SetEnabling();
}

void TBrushDialog::TextureGalleryChangeChart(TObject*)
{
    if (!brush_ || Loading() || !TextureGallery->SelectedChart) return;
    // Swatches were added in the order of BrushTextures, so the gallery index is the texture
    // index.
    const int index = TextureGallery->Charts().IndexOf(TextureGallery->SelectedChart);
    if (index < 0) return;
    SetTextureGraphic(*brush_->GetImage(), index);
    ImageInformation();
    SetEnabling();
}

void TBrushDialog::TextureGallerySelectedChart(TObject*)
{
    // With the button panel showing, selecting a texture also confirms the dialog; without it the
    // choice stays an ordinary change of the brush.
    if (PanelOk->isVisible()) SetModalResult(mrOk);
}

bool TBrushDialog::ChooseImage(QWidget* owner, TDuvPicture& picture)
{
    std::unique_ptr<TBrushDialog> dialog(new TBrushDialog(owner));
    dialog->setWindowFlag(Qt::Window);
    // No brush is attached here, so there is nothing to give back on Cancel. For the same reason
    // the change handler returns early, and the choice is read from the gallery after the dialog
    // closes.
    dialog->RestoresOnCancel = false;
    QTabWidget* pages = dialog->PageControl1;
    for (QWidget* tab : {dialog->TabSolid, dialog->TabGradient, dialog->TabHatch, dialog->TabCustom})
        pages->setTabVisible(pages->indexOf(tab), false);
    // Filled by hand, since the page switch below is made with signals blocked and
    // PageControl1Change does not run.
    dialog->FillTextures();
    {
        const QSignalBlocker blocker(pages);
        pages->setCurrentWidget(dialog->TabTexture);
    }
    if (dialog->ShowModal() != mrOk) return false;
    TGalleryChart* chosen = dialog->TextureGallery->SelectedChart;
    const int index = chosen ? dialog->TextureGallery->Charts().IndexOf(chosen) : -1;
    // OK with no texture selected also ends here: the result is false and the picture is left
    // alone.
    if (index < 0) return false;
    SetTextureGraphic(picture, index);
    return true;
}

bool EditBrush(QWidget* owner, TDuvBrush* brush)
{
    std::unique_ptr<TBrushDialog> dialog(CreateEditorForm<TBrushDialog>(owner));
    // Must come before ShowModal, because FormShow and LoadControls take the brush from Tag.
    dialog->SetTag(brush);
    return dialog->ShowModal() == mrOk;
}

void DuvBrushDlgInitialization()
{
    // The name is the key that DuvBrushDlgFinalization uses to take the entry out again, so the
    // two must match.
    RegisterEditorFormClass("TBrushDialog", &CreateEditorFormOf<TBrushDialog>, &TBrushDialog::Table());
}

void DuvBrushDlgFinalization() { UnregisterEditorFormClass("TBrushDialog"); }
