/*
 * Edits one picture: shows it with its size, file type and stored size, loads or clears it, and
 * sets its transparency, drawing quality, filters and place, or takes a texture from a gallery.
 * The picture arrives through RefreshControls or the form's Tag and is kept in picture_, which is
 * null when the object is no picture. A new graphic goes through GraphicChanged, which renews the
 * filters editor and then calls UpdateInformation; other changes call UpdateInformation directly.
 * The filters and gallery pages are filled when first opened, so filtersEditor_ and textures_ stay
 * null until then.
 */
#include "chart/editor/DuvBackImage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvFiltersEditor.h"
#include "chart/editor/DuvGalleryPanel.h"
#include "chart/engine/DuvPanelExtended.h"
#include "chart/engine/DuvProcs.h"
#include "chart/graphics/DuvBlend.h"
#include "chart/graphics/DuvConst.h"
#include "chart/graphics/DuvPicture.h"
#include "chart/graphics/GraphicClasses.h"
#include "chart/output/DuvExport.h"
#include "platform/core/Streams.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

namespace {


// A plain picture (a font's or shape's) has no drawing quality.
bool IsBackImage(TObject& picture) { return dynamic_cast<TBackImage*>(&picture) != nullptr; }

const TControlTable& BackImageEditorTable()
{
    using K = TControlKind;
    // Rows with a Property are bound to TBackImage by that name, and the radio buttons carry the
    // pbm value each stands for in Mode. CBTransp has no property, so LoadControls,
    // UpdateInformation and CBTranspClick handle it by hand.
    static const TControlTable table{
        .Name = "BackImageEditor",
        .Caption = "Picture",
        .DesignClient = {400, 300},
        .Edited = &TBackImage::StaticClass,
        .Rows = {
            {.Kind = K::VBox, .Name = "LayoutForm", .Margin = 0},
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Picture pages", .Parent = "LayoutForm",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = "TabOptions", .Caption = "Options", .Parent = "PageControl1"},
            {.Kind = K::Picture, .Name = "Image1", .Accessible = "Picture", .Place = {8, 8, 150, 150},
             .Parent = "TabOptions"},
            {.Kind = K::Label, .Name = "LSize", .Caption = "0x0", .Accessible = "Picture size",
             .Place = {8, 164, 150, 16}, .Parent = "TabOptions"},
            {.Kind = K::Label, .Name = "LExtension", .Accessible = "File type", .Place = {8, 184, 150, 16},
             .Parent = "TabOptions"},
            {.Kind = K::Label, .Name = "LStoredSize", .Accessible = "Stored size", .Place = {8, 204, 150, 16},
             .Parent = "TabOptions"},
            {.Kind = K::Button, .Name = "BBrowse", .Caption = "B&rowse...", .Place = {172, 8, 110, 27},
             .Parent = "TabOptions"},
            {.Kind = K::CheckBox, .Name = "CBTransp", .Caption = "&Transparent", .Place = {172, 46, 150, 20},
             .Parent = "TabOptions", .Unbound = "makes the picture's own pixels see-through or opaque"},
            {.Kind = K::Label, .Name = "LQuality", .Caption = "Draw &Quality:", .Place = {172, 80, 100, 16},
             .Parent = "TabOptions", .Buddy = "CBQuality", .VisibleWhen = &IsBackImage},
            {.Kind = K::ComboBox, .Name = "CBQuality", .Accessible = "Draw Quality", .Place = {172, 98, 110, 22},
             .Parent = "TabOptions", .Property = "DrawQuality", .Choices = {"High", "Low"}, .VisibleWhen = &IsBackImage,
             .WhileShown = true},
            {.Kind = K::TabSheet, .Name = "TabFilters", .Caption = "Filters", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabGallery", .Caption = "Gallery", .Parent = "PageControl1"},
            {.Kind = K::VBox, .Name = "LayoutGallery", .Parent = "TabGallery", .Margin = 0},
            {.Kind = K::TabSheet, .Name = "TabBounds", .Caption = "Bounds", .Parent = "PageControl1"},
            {.Kind = K::RadioGroup, .Name = "RGBitmap", .Caption = "St&yle", .Place = {8, 8, 120, 130},
             .Parent = "TabBounds", .Property = "Mode"},
            {.Kind = K::RadioButton, .Name = "RBStretch", .Caption = "Stretch", .Place = {10, 22, 100, 20},
             .Parent = "RGBitmap", .Value = pbmStretch},
            {.Kind = K::RadioButton, .Name = "RBTile", .Caption = "Tile", .Place = {10, 48, 100, 20},
             .Parent = "RGBitmap", .Value = pbmTile},
            {.Kind = K::RadioButton, .Name = "RBCenter", .Caption = "Center", .Place = {10, 74, 100, 20},
             .Parent = "RGBitmap", .Value = pbmCenter},
            {.Kind = K::RadioButton, .Name = "RBCustom", .Caption = "C&ustom", .Place = {10, 100, 100, 20},
             .Parent = "RGBitmap", .Value = pbmCustom},
            {.Kind = K::GroupBox, .Name = "GBPosition", .Caption = "&Position:", .Place = {140, 8, 170, 150},
             .Parent = "TabBounds"},
            {.Kind = K::Label, .Name = "LLeft", .Caption = "&Left:", .Place = {10, 26, 60, 16}, .Parent = "GBPosition",
             .Buddy = "ELeft"},
            {.Kind = K::SpinEdit, .Name = "ELeft", .Caption = "&Left:", .Place = {74, 22, 80, 22}, .Parent = "GBPosition",
             .Property = "Left", .Min = 0, .Max = 100, .WhileShown = true},
            {.Kind = K::Label, .Name = "LTop", .Caption = "&Top:", .Place = {10, 56, 60, 16}, .Parent = "GBPosition",
             .Buddy = "ETop"},
            {.Kind = K::SpinEdit, .Name = "ETop", .Caption = "&Top:", .Place = {74, 52, 80, 22}, .Parent = "GBPosition",
             .Property = "Top", .Min = 0, .Max = 100, .WhileShown = true},
            {.Kind = K::Label, .Name = "LRight", .Caption = "&Right:", .Place = {10, 86, 60, 16}, .Parent = "GBPosition",
             .Buddy = "ERight"},
            {.Kind = K::SpinEdit, .Name = "ERight", .Caption = "&Right:", .Place = {74, 82, 80, 22},
             .Parent = "GBPosition", .Property = "Right", .Min = 0, .Max = 100, .WhileShown = true},
            {.Kind = K::Label, .Name = "LBottom", .Caption = "&Bottom:", .Place = {10, 116, 60, 16},
             .Parent = "GBPosition", .Buddy = "EBottom"},
            {.Kind = K::SpinEdit, .Name = "EBottom", .Caption = "&Bottom:", .Place = {74, 112, 80, 22},
             .Parent = "GBPosition", .Property = "Bottom", .Min = 0, .Max = 100, .WhileShown = true},
        },
    };
    return table;
}

// The graphic made see-through where it has the colour of its bottom-left pixel, or opaque.
QImage WithTransparency(const QImage& picture, bool transparent)
{
    // RGB32 keeps no alpha, so every pixel comes out opaque. The other way, a white bottom-left
    // pixel makes the white ones see-through.
    if (!transparent) return picture.convertToFormat(QImage::Format_RGB32);
    return BottomLeftColourTransparent(picture);
}

}  // namespace

TBackImageEditor::TBackImageEditor(QWidget* owner) : TDuvEditorForm(owner)
{
    BuildControls(BackImageEditorTable());
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabOptions = b.Control("TabOptions");
    TabFilters = b.Control("TabFilters");
    TabGallery = b.Control("TabGallery");
    TabBounds = b.Control("TabBounds");
    Image1 = b.Get<QLabel>("Image1");
    // The preview is stretched to its label whatever the picture's proportions; LSize tells the
    // real ones.
    Image1->setScaledContents(true);
    LSize = b.Get<QLabel>("LSize");
    LExtension = b.Get<QLabel>("LExtension");
    LStoredSize = b.Get<QLabel>("LStoredSize");
    BBrowse = b.Get<QPushButton>("BBrowse");
    CBTransp = b.Get<QCheckBox>("CBTransp");
    RGBitmap = b.Get<QGroupBox>("RGBitmap");
    GBPosition = b.Get<QGroupBox>("GBPosition");
    // Chosen before currentChanged is connected below, so PageControl1Change does not run during
    // construction.
    PageControl1->setCurrentWidget(TabOptions);

    // Wraps a member handler so that a signal raised while the controls are being loaded is
    // dropped and not taken for an edit.
    auto unlessLoading = [this](void (TBackImageEditor::*handler)()) {
        return [this, handler] { RunUnlessLoading(this, [this, handler] { (this->*handler)(); }); };
    };
    connect(BBrowse, &QPushButton::clicked, this, unlessLoading(&TBackImageEditor::BBrowseClick));
    // clicked is not raised by setChecked, so showing the state in LoadControls or
    // UpdateInformation never rewrites the pixels.
    connect(CBTransp, &QCheckBox::clicked, this, unlessLoading(&TBackImageEditor::CBTranspClick));
    // Showing the object enables its rows; the style and place follow the picture and its mode.
    Binder()->OnWritten = [this](const TControlRow&) { UpdateInformation(); };
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { RunHandler([this] { PageControl1Change(); }); });
}

TBackImageEditor::~TBackImageEditor() = default;

const TControlTable& TBackImageEditor::Table() { return BackImageEditorTable(); }

TBackImageEditor* TBackImageEditor::Embed(QWidget* parent, TDuvPicture* picture)
{
    auto* editor = new TBackImageEditor;
    editor->SetAlign(alClient);
    EmbedForm(editor, parent);
    editor->RefreshControls(picture);
    return editor;
}

// Null for a plain picture, which is how the rest of the form tells that there is no mode or place
// to edit.
TBackImage* TBackImageEditor::BackImage() const { return dynamic_cast<TBackImage*>(picture_); }

void TBackImageEditor::RefreshControls(TPersistent* picture)
{
    // An object of another class becomes null here, and the base is given that null too.
    picture_ = dynamic_cast<TDuvPicture*>(picture);
    TDuvEditorForm::RefreshControls(picture_);
}

void TBackImageEditor::FormShow()
{
    if (Tag()) LoadUnderFlag();
    TranslateControl(this);
}

void TBackImageEditor::LoadControls()
{
    // Taken from Tag again, because a load started by FormShow has not been through
    // RefreshControls.
    picture_ = dynamic_cast<TDuvPicture*>(Tag());
    if (!picture_) return;
    // A plain picture has no place nor quality: the binder leaves those rows off.
    TDuvEditorForm::LoadControls();
    UpdateInformation();
    const bool graphic = picture_->HasGraphic();
    // Set here in any case, as UpdateInformation passes over a box that is hidden.
    CBTransp->setEnabled(graphic);
    CBTransp->setChecked(graphic && picture_->GetGraphic()->Transparent());
}

// Brings what depends on the graphic or the mode up to date. It runs after a load, after each row
// the binder writes and after a change of filters, so it has to work with and without a graphic.
void TBackImageEditor::UpdateInformation()
{
    if (!picture_) return;
    const TGraphic* graphic = picture_->HasGraphic() ? picture_->GetGraphic() : nullptr;
    RGBitmap->setEnabled(graphic != nullptr);
    // isHidden is true only for a box hidden itself; isVisible would also be false while another
    // page is in front.
    if (!CBTransp->isHidden()) {
        CBTransp->setEnabled(graphic != nullptr);
        CBTransp->setChecked(graphic && graphic->Transparent());
    }
    TBackImage* image = BackImage();
    // The four edges count only in custom mode, so choosing Stretch, Tile or Center greys them
    // out.
    if (image) GBPosition->setEnabled(image->Mode() == pbmCustom);
    // A plain picture has no place within a background, so its Bounds page is taken away
    // altogether.
    PageControl1->setTabVisible(PageControl1->indexOf(TabBounds), image != nullptr);
    for (QLabel* label : {LSize, LExtension, LStoredSize}) label->setVisible(graphic != nullptr);
    if (graphic) {
        LSize->setText(QString("%1x%2").arg(graphic->Width()).arg(graphic->Height()));
        // The file type is the first extension registered for the graphic's class, and stays empty
        // for a class that is unknown or has none.
        const TGraphicClass* kind = FindGraphicClass(graphic->ClassName());
        LExtension->setText(kind && !kind->Extensions.empty() ? QString::fromStdString(kind->Extensions.front()) : "");
        // The stored size is measured by really saving the graphic to memory, so each refresh
        // costs one full save of the picture.
        TMemoryStream stored;
        graphic->SaveToStream(stored);
        LStoredSize->setText(QString::fromStdString(BytesToText(stored.Size())));
        // The preview shows the picture with its filters applied, while the size and type above
        // describe the graphic itself.
        if (const QImage* filtered = picture_->GetFiltered()) Image1->setPixmap(QPixmap::fromImage(*filtered));
    } else {
        Image1->clear();
    }
    // One button does both jobs: it offers to clear while there is a graphic and to browse while
    // there is none.
    BBrowse->setText(QString::fromStdString(graphic ? DuvMsgClear : DuvMsgBrowse));
    // The ampersand only marks the shortcut key and should not be part of the name a screen reader
    // speaks.
    BBrowse->setAccessibleName(BBrowse->text().remove('&'));
}

void TBackImageEditor::GraphicChanged()
{
    // The filters editor exists only once its page has been opened. It works on a bitmap, so the
    // new graphic is converted for it, and null tells it that there is none. The bitmap is local,
    // so the pointer holds only for the call.
    if (filtersEditor_) {
        QImage graphic;
        if (picture_->GetGraphic()) GraphicToBitmap(graphic, *picture_->GetGraphic());
        filtersEditor_->SetGraphic(picture_->HasGraphic() ? &graphic : nullptr);
    }
    UpdateInformation();
}

void TBackImageEditor::BBrowseClick()
{
    if (!picture_) return;
    // Nothing is asked about the outcome: the refresh runs whether or not the picture has changed.
    LoadOrClearPicture(this, *picture_);
    GraphicChanged();
}

void TBackImageEditor::CBTranspClick()
{
    if (!picture_ || !picture_->HasGraphic() || !CBTransp->isEnabled()) return;
    TGraphic* graphic = picture_->GetGraphic();
    // The graphic's own pixels are replaced, so this is a change of the picture and not just of
    // how it is drawn.
    graphic->SetImage(WithTransparency(graphic->Image(), CBTransp->isChecked()));
    // SetImage works on the graphic, so the picture that holds it is told separately.
    picture_->NotifyChanged();
    // The box is read back from the graphic and so shows what it reports, not merely what was
    // clicked.
    UpdateInformation();
}

void TBackImageEditor::PageControl1Change()
{
    if (!picture_) return;
    QWidget* page = PageControl1->currentWidget();
    // Built on the first visit only; later changes of the graphic reach it through GraphicChanged.
    if (page == TabFilters && !filtersEditor_) {
        filtersEditor_ = TFiltersEditor::Embed(picture_, TabFilters);
        filtersEditor_->OnChange = [this](TFiltersEditor*) { UpdateInformation(); };
    }
    if (page == TabGallery && !textures_) {
        // The brush dialog is never shown. It is created for its texture gallery, which addWidget
        // moves into this page, and it must live on because textures_ is still used to reach the
        // gallery.
        textures_ = new TBrushDialog(this);
        textures_->hide();
        textures_->FillTextures();
        TChartGalleryPanel* gallery = textures_->TextureGallery;
        Built().Layout("LayoutGallery")->addWidget(gallery);
        // From here on a pick in the gallery comes to this form, and the empty event leaves no
        // handler for OnSelectedChart.
        gallery->OnChangeChart = TNotifyEvent(this, &TBackImageEditor::GalleryChangeChart);
        gallery->OnSelectedChart = TNotifyEvent();
        // Arranged only after the move, so the charts are laid out in the page that now holds
        // them.
        gallery->ArrangeCharts();
    }
}

void TBackImageEditor::GalleryChangeChart(TObject*)
{
    if (!picture_ || Loading() || !textures_) return;
    TChartGalleryPanel* gallery = textures_->TextureGallery;
    // No selection and a selected chart that is not in the gallery's list both give -1 and are
    // ignored.
    const int index = gallery->SelectedChart ? gallery->Charts().IndexOf(gallery->SelectedChart) : -1;
    if (index < 0) return;
    // Each texture is a small chart whose back wall brush carries the picture; a brush without one
    // changes nothing.
    const TDuvPicture* texture = gallery->SelectedChart->BackWall()->Brush().PeekImage();
    if (!texture || !texture->GetGraphic()) return;
    // A clone is handed over, so the gallery's chart keeps its own graphic and later edits here do
    // not alter the texture.
    picture_->SetGraphic(texture->GetGraphic()->Clone());
    GraphicChanged();
}

// Registers the form under its class name with a creating function and its control table; the
// finalization must use the same name to remove it.
void DuvBackImageInitialization()
{
    RegisterEditorFormClass("TBackImageEditor", &CreateEditorFormOf<TBackImageEditor>, &TBackImageEditor::Table());
}

void DuvBackImageFinalization() { UnregisterEditorFormClass("TBackImageEditor"); }
