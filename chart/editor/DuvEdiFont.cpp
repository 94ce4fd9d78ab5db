/*
 * Edits one font through controls built from a table of rows: the constructor builds them and
 * wires their signals, RefreshControls binds a font, and LoadControls copies its values into the
 * controls. After that the handlers write straight into the bound font, and most of them do
 * nothing while a load is running or no font is bound. Editors for the font's parts are created
 * when their page is first chosen and are bound again on later loads. For a modal run, FormShow
 * saves a copy of the font, and EditFont puts it back unless the result is OK.
 */
#include "chart/editor/DuvEdiFont.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "chart/editor/DuvBackImage.h"
#include "chart/editor/DuvEdiGrad.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvShadowEditor.h"
#include "chart/engine/DuvProcs.h"
#include "chart/graphics/DuvFont.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvPen.h"
#include "chart/graphics/DuvPicture.h"
#include "chart/graphics/DuvShadow.h"
#include "chart/graphics/ResourceFonts.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "platform/core/StringList.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

namespace {

// Why input rows of the editor are not bound through the table.
constexpr const char* kStyleElement = "one check box per element of the style set";

// The constructor fetches the controls by the row names given here, so a row renamed here must be
// renamed there too. A row's Parent names a row above it, while a Buddy may name one below.
const TControlTable& FontEditorTable()
{
    using K = TControlKind;
    // Built on the first call and kept until the program ends, so the address handed to the form
    // registry stays valid.
    static const TControlTable table{
        .Name = "DuvFontEditor",
        .Caption = "DuvFont Editor",
        .DesignClient = {300, 240},
        .Edited = &TDuvFont::StaticClass,
        .Rows = {
            {.Kind = K::VBox, .Name = "LayoutForm", .Margin = 4},
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Font pages", .Parent = "LayoutForm",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = "TabFont", .Caption = "Font", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LName", .Caption = "&Name:", .Place = {8, 10, 50, 16}, .Parent = "TabFont",
             .Buddy = "CBName"},
            {.Kind = K::ComboBox, .Name = "CBName", .Caption = "&Name:", .Place = {62, 6, 212, 22}, .Parent = "TabFont",
             .Unbound = "puts a name the list lacks into it before showing it"},
            {.Kind = K::Label, .Name = "LSize", .Caption = "&Size:", .Place = {8, 40, 50, 16}, .Parent = "TabFont",
             .Buddy = "TBSize"},
            {.Kind = K::TrackBar, .Name = "TBSize", .Accessible = "Size", .Place = {62, 34, 170, 28}, .Parent = "TabFont",
             .Min = 1, .Max = 160, .Frequency = 10, .Unbound = "the size in points; the font publishes its height"},
            {.Kind = K::Label, .Name = "LSizeValue", .Caption = "8", .Accessible = "Size value",
             .Place = {238, 40, 36, 16}, .Parent = "TabFont"},
            {.Kind = K::GroupBox, .Name = "GBStyle", .Caption = "Style:", .Place = {8, 68, 130, 108}, .Parent = "TabFont"},
            {.Kind = K::CheckBox, .Name = "CBItalic", .Caption = "&Italic", .Place = {8, 20, 114, 20},
             .Parent = "GBStyle", .Unbound = kStyleElement},
            {.Kind = K::CheckBox, .Name = "CBBold", .Caption = "&Bold", .Place = {8, 41, 114, 20}, .Parent = "GBStyle",
             .Unbound = kStyleElement},
            {.Kind = K::CheckBox, .Name = "CBStrike", .Caption = "Strikeout", .Place = {8, 62, 114, 20},
             .Parent = "GBStyle", .Unbound = kStyleElement},
            {.Kind = K::CheckBox, .Name = "CBUnder", .Caption = "&Underline", .Place = {8, 83, 114, 20},
             .Parent = "GBStyle", .Unbound = kStyleElement},
            {.Kind = K::Custom, .Name = "BColor", .Caption = "&Color...", .Place = {150, 76, 124, 27}, .Parent = "TabFont",
             .Class = "TButtonColor"},
            {.Kind = K::Button, .Name = "BFont", .Caption = "&Edit...", .Place = {150, 112, 124, 27}, .Parent = "TabFont"},
            {.Kind = K::Label, .Name = "LTransp", .Caption = "&Transparency:", .Place = {150, 146, 124, 16},
             .Parent = "TabFont", .Buddy = "TBTransp"},
            {.Kind = K::TrackBar, .Name = "TBTransp", .Accessible = "Transparency", .Place = {146, 162, 128, 28},
             .Parent = "TabFont", .Min = 0, .Max = 100, .Frequency = 10,
             .Unbound = "sets the transparency byte of the font's colour"},
            {.Kind = K::TabSheet, .Name = "TabOptions", .Caption = "Options", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LInter", .Caption = "&Inter-char spacing:", .Place = {8, 12, 124, 16},
             .Parent = "TabOptions", .Buddy = "EInter"},
            {.Kind = K::SpinEdit, .Name = "EInter", .Caption = "&Inter-char spacing:", .Place = {136, 8, 70, 22},
             .Parent = "TabOptions", .Property = "InterCharSize", .Min = -100, .Max = 1000, .WhileShown = true},
            {.Kind = K::Label, .Name = "LQuality", .Caption = "&Quality:", .Place = {8, 44, 124, 16},
             .Parent = "TabOptions", .Buddy = "CBQuality"},
            {.Kind = K::ComboBox, .Name = "CBQuality", .Caption = "&Quality:", .Place = {136, 40, 120, 22},
             .Parent = "TabOptions", .Property = "Quality", .Choices = {"Best", "Normal", "Default", "Clear Type"}},
            {.Kind = K::Label, .Name = "LDepth", .Caption = "&Depth:", .Place = {8, 76, 124, 16}, .Parent = "TabOptions",
             .Buddy = "EDepth"},
            {.Kind = K::SpinEdit, .Name = "EDepth", .Caption = "&Depth:", .Place = {136, 72, 70, 22},
             .Parent = "TabOptions", .Property = "Depth", .Min = -1000, .Max = 1000, .WhileShown = true},
            {.Kind = K::TabSheet, .Name = "TabShadow", .Caption = "Shadow", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabEmboss", .Caption = "Emboss", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabGradient", .Caption = "Gradient", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabPicture", .Caption = "Picture", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabOutline", .Caption = "Outline", .Parent = "PageControl1"},
            {.Kind = K::Panel, .Name = "PanelButtons", .Accessible = "Font editor buttons", .Parent = "LayoutForm",
             .Hidden = true},
            {.Kind = K::HBox, .Name = "LayoutButtons", .Parent = "PanelButtons", .Margin = 2},
            {.Kind = K::Stretch, .Name = "ButtonsGap", .Parent = "LayoutButtons"},
            {.Kind = K::Button, .Name = "Button1", .Caption = "OK", .Parent = "LayoutButtons"},
            {.Kind = K::Button, .Name = "Button2", .Caption = "Cancel", .Parent = "LayoutButtons"},
        },
    };
    return table;
}



}  // namespace

int TransparencyPercentOf(TColor color)
{
    // The cast to unsigned makes the shift bring in zeros even when the colour has its top bit
    // set, so the result stays within 0..100. A top byte of 128 gives 128 / 2.55 = 50.2, shown as
    // 50.
    return static_cast<int>(std::lround((static_cast<std::uint32_t>(color) >> 24) / 2.55));
}

// There are fewer positions than byte values, so reading and writing back can alter the colour: a
// top byte of 129 shows as 51, and 51 writes 130. Loading the bar must therefore not write the
// font.
TColor WithTransparencyPercent(TColor color, int percent)
{
    // Clamping keeps the result in one byte: 150 counts as 100 and gives 255. A position of 40
    // gives 102, or 0x66, which turns 0x000000FF into 0x660000FF.
    const auto top = static_cast<std::uint32_t>(std::lround(std::clamp(percent, 0, 100) * 2.55));
    return static_cast<TColor>((static_cast<std::uint32_t>(color) & 0x00FFFFFFu) | (top << 24));
}

TDuvFontEditor::TDuvFontEditor(QWidget* owner) : TDuvEditorForm(owner)
{
    // Must come first: Built and the lookups by name below need the finished controls.
    BuildControls(FontEditorTable());
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabFont = b.Control("TabFont");
    TabOptions = b.Control("TabOptions");
    TabShadow = b.Control("TabShadow");
    TabEmboss = b.Control("TabEmboss");
    TabGradient = b.Control("TabGradient");
    TabPicture = b.Control("TabPicture");
    TabOutline = b.Control("TabOutline");
    CBName = b.Get<QComboBox>("CBName");
    TBSize = b.Get<QSlider>("TBSize");
    LSizeValue = b.Get<QLabel>("LSizeValue");
    CBItalic = b.Get<QCheckBox>("CBItalic");
    CBBold = b.Get<QCheckBox>("CBBold");
    CBStrike = b.Get<QCheckBox>("CBStrike");
    CBUnder = b.Get<QCheckBox>("CBUnder");
    BColor = b.Get<TButtonColor>("BColor");
    TBTransp = b.Get<QSlider>("TBTransp");
    BFont = b.Get<QPushButton>("BFont");
    PanelButtons = b.Control("PanelButtons");
    SetOKCancelPanel(PanelButtons);
    CBName->setMaxVisibleItems(20);
    TBSize->setPageStep(10);
    TBTransp->setPageStep(10);
    // Chosen before the page signal is connected, so PageControl1Change does not run during
    // construction.
    PageControl1->setCurrentWidget(TabFont);

    connect(b.Get<QPushButton>("Button1"), &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    // Cancel only closes the form; EditFont sees a result other than mrOk and calls Button2Click
    // to restore the font.
    connect(b.Get<QPushButton>("Button2"), &QPushButton::clicked, this, [this] { reject(); });
    // This signal, like the sliders' valueChanged, also fires when code changes the control, which
    // is why the loading code sets these controls quietly. The check boxes use clicked, which
    // setChecked does not emit.
    connect(CBName, &QComboBox::currentIndexChanged, this, Guarded(this, &TDuvFontEditor::CBNameChange));
    connect(TBSize, &QSlider::valueChanged, this, Guarded(this, &TDuvFontEditor::TBSizeChange));
    connect(CBBold, &QCheckBox::clicked, this, Guarded(this, &TDuvFontEditor::CBBoldClick));
    connect(CBItalic, &QCheckBox::clicked, this, Guarded(this, &TDuvFontEditor::CBItalicClick));
    connect(CBUnder, &QCheckBox::clicked, this, Guarded(this, &TDuvFontEditor::CBUnderClick));
    connect(CBStrike, &QCheckBox::clicked, this, Guarded(this, &TDuvFontEditor::CBStrikeClick));
    connect(TBTransp, &QSlider::valueChanged, this, Guarded(this, &TDuvFontEditor::TBTranspChange));
    connect(BFont, &QPushButton::clicked, this, Guarded(this, &TDuvFontEditor::BFontClick));
    connect(PageControl1, &QTabWidget::currentChanged, this, Guarded(this, &TDuvFontEditor::PageControl1Change));
    BColor->OnClick = [this] { BColorClick(); };
}

TDuvFontEditor::~TDuvFontEditor() = default;

const TControlTable& TDuvFontEditor::Table() { return FontEditorTable(); }

// Null both when no font is bound and when the bound one is a plain TFont. Callers use that to
// leave the options and the part editors alone.
TDuvFont* TDuvFontEditor::DuvFont() const { return dynamic_cast<TDuvFont*>(font_); }

void TDuvFontEditor::RefreshControls(TPersistent* font)
{
    // Anything that is not a TFont becomes null here, after which Idle is true and the handlers
    // write nothing.
    font_ = dynamic_cast<TFont*>(font);
    TDuvEditorForm::RefreshControls(font_);
}

void TDuvFontEditor::FillNames()
{
    // The list is filled once per editor. Names that LoadFontPage adds later are kept when another
    // font is bound.
    if (CBName->count() > 0) return;
    QStringList names = QFontDatabase::families();
    TStringList digital;
    ListDigitalFontNames(digital);
    for (int i = 0; i < digital.Count(); ++i) names << QString::fromStdString(digital[i]);
    // A digital font that is also among the system families would otherwise be listed twice.
    names.removeDuplicates();
    // LoadFontPage searches for its insertion place with the same case-insensitive order, so the
    // two must agree.
    names.sort(Qt::CaseInsensitive);
    // The first item added to an empty combo box becomes current and signals a change, which must
    // not look like a name the user picked.
    const QSignalBlocker blocker(CBName);
    for (const QString& name : names) {
        CBName->addItem(name);
        // Each name is shown in its own face.
        CBName->setItemData(CBName->count() - 1, QFont(name), Qt::FontRole);
    }
}

void TDuvFontEditor::LoadFontPage()
{
    TFont& f = *font_;
    // A slider limits the value to its range, so a font of size 200 leaves the bar at 160 while
    // the label shows 200. Since the bar is set quietly, the font keeps its size.
    SetValueQuietly(TBSize, f.Size());
    LSizeValue->setText(QString::number(f.Size()));
    SetCheckedQuietly(CBBold, f.Style().Contains(fsBold));
    SetCheckedQuietly(CBItalic, f.Style().Contains(fsItalic));
    SetCheckedQuietly(CBUnder, f.Style().Contains(fsUnderline));
    SetCheckedQuietly(CBStrike, f.Style().Contains(fsStrikeOut));
    const QString name = QString::fromStdString(f.Name());
    const QSignalBlocker blocker(CBName);
    // MatchFixedString ignores case, so a font named "arial" selects an existing "Arial" instead
    // of adding a second entry.
    int index = CBName->findText(name, Qt::MatchFixedString);
    if (index < 0) {
        // Keeps the list sorted: the name goes before the first that sorts after it.
        index = 0;
        // With Arial, Courier and Verdana listed, Georgia passes the first two, stops at Verdana
        // and is inserted at index 2. A name that sorts after all others ends at count and is
        // appended.
        while (index < CBName->count() && QString::compare(CBName->itemText(index), name, Qt::CaseInsensitive) < 0)
            ++index;
        CBName->insertItem(index, name);
        CBName->setItemData(index, QFont(name), Qt::FontRole);
    }
    CBName->setCurrentIndex(index);
}

void TDuvFontEditor::LoadControls()
{
    // A font in the Tag takes the place of the one bound earlier. If the Tag holds something else,
    // the cast gives null and the load stops at the next line.
    if (Tag()) font_ = dynamic_cast<TFont*>(Tag());
    if (!font_) return;
    // Must run before LoadFontPage, which may insert the font's own name: FillNames returns at
    // once when the list is not empty, so the other names would never be added.
    FillNames();
    // The button edits the Color property of the font itself, so by the time BColorClick runs the
    // chosen colour is already in the font.
    BColor->LinkProperty(font_, "Color");
    LoadFontPage();
    SetValueQuietly(TBTransp, TransparencyPercentOf(font_->Color()));
    TDuvEditorForm::LoadControls();
    TDuvFont* duv = DuvFont();
    TabOptions->setEnabled(duv != nullptr);
    if (!duv) return;
    // A part editor exists only once its page has been opened. Those that exist are pointed at the
    // new font's parts, or they would go on editing the previous font.
    if (gradientEditor_) gradientEditor_->RefreshControls(duv->GetGradient());
    if (shadowEditor_) shadowEditor_->RefreshControls(duv->GetShadow());
    if (embossEditor_) embossEditor_->RefreshControls(duv->GetEmboss());
    if (pictureEditor_) pictureEditor_->RefreshControls(duv->GetPicture());
    if (outlineEditor_) outlineEditor_->RefreshControls(duv->GetOutLine());
}

void TDuvFontEditor::FormShow()
{
    if (!shownOnce_ && !backup_) TranslateControl(this);
    shownOnce_ = true;
    if (font_ || Tag()) LoadUnderFlag();
    // isHidden tells whether the panel itself was hidden, not whether it is on screen yet. The
    // table hides it and EditFont shows it, so an embedded editor makes no backup.
    if (font_ && !PanelButtons->isHidden()) {
        if (!backup_) backup_ = std::make_unique<TDuvFont>();
        // Taken again at each show, so a cancel returns to the values the font had when the form
        // last opened.
        backup_->Assign(font_);
    }
}

void TDuvFontEditor::CBNameChange()
{
    if (Idle() || CBName->currentIndex() < 0) return;
    font_->SetName(CBName->currentText().toStdString());
}

void TDuvFontEditor::TBSizeChange()
{
    if (Idle() || !isVisible()) return;
    font_->SetSize(TBSize->value());
    // Shows the size the font reports after the write, which need not equal the bar's position.
    LSizeValue->setText(QString::number(font_->Size()));
}

// Changes one element in a copy of the style set and writes the whole set back, so the others
// stay: unchecking italic on a bold italic font leaves bold. The element is a TFontStyle passed as
// an int.
void TDuvFontEditor::ToggleStyle(QCheckBox* box, int element)
{
    if (Idle()) return;
    TFontStyles style = font_->Style();
    const auto e = static_cast<TFontStyle>(element);
    if (box->isChecked()) style.Include(e);
    else style.Exclude(e);
    font_->SetStyle(style);
}

void TDuvFontEditor::CBBoldClick() { ToggleStyle(CBBold, fsBold); }
void TDuvFontEditor::CBItalicClick() { ToggleStyle(CBItalic, fsItalic); }
void TDuvFontEditor::CBUnderClick() { ToggleStyle(CBUnder, fsUnderline); }
void TDuvFontEditor::CBStrikeClick() { ToggleStyle(CBStrike, fsStrikeOut); }

void TDuvFontEditor::TBTranspChange()
{
    // A value change on a form that is not visible does not come from the user, so it must not
    // reach the font.
    if (Idle() || !isVisible()) return;
    font_->SetColor(WithTransparencyPercent(font_->Color(), TBTransp->value()));
}

void TDuvFontEditor::BColorClick()
{
    // The colour dialog knows no transparency: the bar's is put back on the new colour.
    if (!font_) return;
    // The font's colour is already the one just picked. With the bar at 40, a picked 0x000000FF is
    // stored as 0x660000FF.
    font_->SetColor(WithTransparencyPercent(font_->Color(), TBTransp->value()));
}

void TDuvFontEditor::BFontClick()
{
    // PickFont works on the bound font directly, and a false result leaves the controls as they
    // are. Otherwise the font has changed behind them, so the button is repainted and the page
    // read again.
    if (!font_ || !PickFont(this, *font_)) return;
    BColor->update();
    LoadFontPage();
}

void TDuvFontEditor::PageControl1Change()
{
    TDuvFont* duv = DuvFont();
    if (!duv) return;
    QWidget* page = PageControl1->currentWidget();
    // Each part editor is made at most once, since its pointer is set here and tested first. Later
    // fonts reach it through LoadControls.
    if (page == TabShadow && !shadowEditor_) shadowEditor_ = TDuvShadowEditor::Embed(duv->GetShadow(), TabShadow);
    else if (page == TabEmboss && !embossEditor_) embossEditor_ = TDuvShadowEditor::Embed(duv->GetEmboss(), TabEmboss);
    else if (page == TabGradient && !gradientEditor_)
        gradientEditor_ = TDuvGradientEditor::Embed(duv->GetGradient(), TabGradient);
    else if (page == TabPicture && !pictureEditor_) {
        pictureEditor_ = TBackImageEditor::Embed(TabPicture, duv->GetPicture());
        pictureEditor_->RGBitmap->hide();
        pictureEditor_->GBPosition->hide();
    } else if (page == TabOutline && !outlineEditor_)
        outlineEditor_ = TPenDialog::Embed(duv->GetOutLine(), TabOutline);
}

void TDuvFontEditor::Button2Click()
{
    // Does nothing if the form was never shown with its button panel, because then there is no
    // backup.
    if (backup_ && font_) font_->Assign(backup_.get());
}

TDuvFontEditor* EmbedFontEditor(QWidget* tabSheet)
{
    // Created without an owner; EmbedForm puts it into the tab sheet. Its handlers stay idle until
    // a font is bound.
    auto* editor = new TDuvFontEditor(nullptr);
    editor->SetAlign(alClient);
    EmbedForm(editor, tabSheet);
    return editor;
}

bool EditFont(QWidget* owner, TFont* font)
{
    std::unique_ptr<TDuvFontEditor> editor(CreateEditorForm<TDuvFontEditor>(owner));
    editor->BorderStyle = TFormBorderStyle::bsSizeable;
    editor->RefreshControls(font);
    // The font must be bound and the panel shown before ShowModal, because FormShow makes the
    // backup only when both hold.
    editor->PanelButtons->show();
    // Grows the form by the height of the panel, so the pages keep the room they were designed
    // for.
    editor->resize(editor->width(), editor->height() + editor->PanelButtons->sizeHint().height());
    const int result = editor->ShowModal();
    // Any result but mrOk counts as a cancel, including closing the window. It must happen here,
    // while the editor that owns the backup still exists.
    if (result != mrOk) editor->Button2Click();
    return result == mrOk;
}

void DuvEdiFontInitialization()
{
    RegisterEditorFormClass("TDuvFontEditor", &CreateEditorFormOf<TDuvFontEditor>, &TDuvFontEditor::Table());
}

void DuvEdiFontFinalization() { UnregisterEditorFormClass("TDuvFontEditor"); }
