/*
 * Builds a two-tab form for a shadow from a static table of rows. Rows that name a property are
 * bound to it; the constructor adds what no single property covers: a bar for both sizes, a
 * lightness bar and the colour button. RefreshControls takes the shadow, and LoadControls fills
 * the controls from it. The slider handlers then write straight to the shadow, unless Guarded()
 * finds the form loading or without one. The first FormShow has to finish before they write,
 * because loading_ starts true.
 */
#include "chart/editor/DuvShadowEditor.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <cstdlib>

#include "chart/engine/DuvProcs.h"
#include "chart/graphics/DuvFilters.h"
#include "chart/graphics/DuvShadow.h"
#include "platform/core/ScopeGuard.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

namespace {

// The cast is unchecked, so the object must be a TDuvShadow, the class the table names in Edited.
TDuvShadow& ShadowOf(TObject& object) { return static_cast<TDuvShadow&>(object); }
bool ShadowShown(TObject& shadow) { return ShadowOf(shadow).Visible(); }
bool ShadowSmooth(TObject& shadow) { return ShadowOf(shadow).Smooth(); }

const TControlTable& ShadowEditorTable()
{
    using K = TControlKind;
    // Built on the first call and kept until the program ends, so the reference stays valid for
    // the registry too. Each Parent names a row above its own, while Buddy and ShownIn name rows
    // below. The constructor looks controls up by these names, so a renamed row has to be renamed
    // there as well.
    static const TControlTable table{
        .Name = "DuvShadowEditor",
        .Caption = "Shadow editor",
        .DesignClient = {300, 232},
        .Edited = &TDuvShadow::StaticClass,
        .Rows = {
            {.Kind = K::VBox, .Name = "LayoutForm", .Margin = 4},
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Shadow pages", .Parent = "LayoutForm",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = "TabFormat", .Caption = "Format", .Parent = "PageControl1"},
            {.Kind = K::Custom, .Name = "BShadowColor", .Caption = "&Color...", .Place = {8, 6, 90, 27},
             .Parent = "TabFormat", .Class = "TButtonColor"},
            // The lightness bar shares the colour button's row: a caption of its own says what it sets.
            {.Kind = K::Label, .Name = "LColor", .Caption = "&Lightness:", .Place = {104, 12, 66, 16},
             .Parent = "TabFormat", .Buddy = "TBColor"},
            {.Kind = K::TrackBar, .Name = "TBColor", .Accessible = "Lightness", .Place = {172, 4, 108, 28},
             .Parent = "TabFormat", .Min = 0, .Max = 240, .Frequency = 20, .PageStep = 20,
             .Unbound = "sets the lightness of the colour, keeping its hue"},
            {.Kind = K::Label, .Name = "LTransp", .Caption = "&Transparency:", .Place = {8, 42, 90, 16},
             .Parent = "TabFormat", .Buddy = "TBTransp"},
            {.Kind = K::TrackBar, .Name = "TBTransp", .Accessible = "Transparency", .Place = {104, 36, 176, 28},
             .Parent = "TabFormat", .Property = "Transparency", .Min = 0, .Max = 100, .Frequency = 5, .PageStep = 5,
             .WhileShown = true},
            {.Kind = K::GroupBox, .Name = "GroupSize", .Caption = "Size:", .Place = {8, 68, 272, 84}, .Parent = "TabFormat"},
            {.Kind = K::Label, .Name = "LHoriz", .Caption = "&Horiz:", .Place = {8, 24, 44, 16}, .Parent = "GroupSize",
             .Buddy = "EHorizSize"},
            {.Kind = K::SpinEdit, .Name = "EHorizSize", .Caption = "&Horiz:", .Place = {54, 20, 70, 22},
             .Parent = "GroupSize", .Property = "HorizSize", .Min = -1000, .Max = 1000, .EnabledWhen = &ShadowShown,
             .WhileShown = true},
            {.Kind = K::Label, .Name = "LVert", .Caption = "V&ert:", .Place = {134, 24, 40, 16}, .Parent = "GroupSize",
             .Buddy = "EVertSize"},
            {.Kind = K::SpinEdit, .Name = "EVertSize", .Caption = "V&ert:", .Place = {176, 20, 70, 22},
             .Parent = "GroupSize", .Property = "VertSize", .Min = -1000, .Max = 1000, .EnabledWhen = &ShadowShown,
             .WhileShown = true},
            {.Kind = K::TrackBar, .Name = "TBSize", .Accessible = "Size", .Place = {8, 48, 256, 28}, .Parent = "GroupSize",
             .Min = -30, .Max = 30, .Frequency = 5, .Unbound = "sets both sizes at once"},
            {.Kind = K::CheckBox, .Name = "CBVisible", .Caption = "&Visible", .Place = {8, 158, 100, 20},
             .Parent = "TabFormat", .Property = "Visible"},
            {.Kind = K::TabSheet, .Name = "TabOptions", .Caption = "Options", .Parent = "PageControl1"},
            {.Kind = K::CheckBox, .Name = "CBSmooth", .Caption = "&Smooth", .Place = {8, 8, 100, 20},
             .Parent = "TabOptions", .Property = "Smooth"},
            {.Kind = K::Label, .Name = "LBlur", .Caption = "&Blur:", .Place = {8, 42, 40, 16}, .Parent = "TabOptions",
             .Buddy = "TBBlur", .EnabledWhen = &ShadowSmooth},
            {.Kind = K::TrackBar, .Name = "TBBlur", .Accessible = "Blur", .Place = {50, 36, 180, 28}, .Parent = "TabOptions",
             .Property = "SmoothBlur", .Min = -75, .Max = 75, .Frequency = 10, .PageStep = 10, .ShownIn = "LBlurValue",
             .EnabledWhen = &ShadowSmooth,
             .WhileShown = true},
            {.Kind = K::Label, .Name = "LBlurValue", .Caption = "0", .Accessible = "Blur value", .Place = {236, 42, 40, 16},
             .Parent = "TabOptions"},
            {.Kind = K::CheckBox, .Name = "CBClip", .Caption = "Cl&ip", .Place = {8, 72, 100, 20},
             .Parent = "TabOptions", .Property = "Clip", .EnabledWhen = &ShadowSmooth},
            {.Kind = K::Panel, .Name = "PanelButtons", .Accessible = "Shadow editor buttons", .Parent = "LayoutForm",
             .Hidden = true},
            {.Kind = K::HBox, .Name = "LayoutButtons", .Parent = "PanelButtons", .Margin = 2},
            {.Kind = K::Stretch, .Name = "ButtonsGap", .Parent = "LayoutButtons"},
            {.Kind = K::Button, .Name = "ButtonOK", .Caption = "OK", .Parent = "LayoutButtons"},
        },
    };
    return table;
}

}  // namespace

TDuvShadowEditor::TDuvShadowEditor(QWidget* owner) : TDuvEditorForm(owner)
{
    BuildControls(ShadowEditorTable());
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    BShadowColor = b.Get<TButtonColor>("BShadowColor");
    TBColor = b.Get<QSlider>("TBColor");
    TBSize = b.Get<QSlider>("TBSize");
    LBlur = b.Get<QLabel>("LBlur");
    PanelButtons = b.Control("PanelButtons");
    SetOKCancelPanel(PanelButtons);
    BorderStyle = TFormBorderStyle::bsDialog;
    TBColor->setSingleStep(5);

    // Makes a slot that runs a member handler through RunHandler. It takes no arguments and Qt
    // drops those a signal sends, so it fits both clicked(bool) and valueChanged(int).
    auto run = [this](void (TDuvShadowEditor::*handler)()) {
        return [this, handler] { RunHandler([this, handler] { (this->*handler)(); }); };
    };
    connect(b.Get<QPushButton>("ButtonOK"), &QPushButton::clicked, this, run(&TDuvShadowEditor::ButtonOKClick));
    connect(TBSize, &QSlider::valueChanged, this, run(&TDuvShadowEditor::TBSizeChange));
    connect(TBColor, &QSlider::valueChanged, this, run(&TDuvShadowEditor::TBColorChange));
    // A new horizontal size may need a wider size bar.
    Binder()->OnWritten = [this](const TControlRow& row) {
        // Only the horizontal size moves the bar, as that is the one PositionSizeBar shows.
        if (std::string(row.Name) == "EHorizSize") PositionSizeBar();
    };
    BShadowColor->OnClick = [this] { BShadowColorClick(); };
}

TDuvShadowEditor::~TDuvShadowEditor() = default;

const TControlTable& TDuvShadowEditor::Table() { return ShadowEditorTable(); }

TDuvShadowEditor* TDuvShadowEditor::Embed(TDuvShadow* shadow, QWidget* parent)
{
    auto* editor = new TDuvShadowEditor(parent);
    editor->RefreshControls(shadow);
    editor->SetAlign(alClient);
    EmbedForm(editor, parent);
    return editor;
}

void TDuvShadowEditor::RefreshControls(TPersistent* shadow)
{
    shadow_ = dynamic_cast<TDuvShadow*>(shadow);
    TDuvEditorForm::RefreshControls(shadow_);
}

void TDuvShadowEditor::LoadControls()
{
    // Read from Tag() again, so a load that did not start in RefreshControls also gets the current
    // shadow.
    shadow_ = dynamic_cast<TDuvShadow*>(Tag());
    if (!shadow_) return;
    TDuvShadow& s = *shadow_;
    TDuvEditorForm::LoadControls();
    PositionSizeBar();
    // The parts are kept because the lightness bar changes just one of them: TBColorChange joins
    // its value to the hue and saturation stored here.
    const THLS hls = ColorToHLS(s.Color());
    hue_ = static_cast<std::uint16_t>(hls.Hue);
    lightness_ = static_cast<std::uint16_t>(hls.Luminance);
    saturation_ = static_cast<std::uint16_t>(hls.Saturation);
    // The bar holds the luminance unscaled, so its range of 0 to 240 has to be that of THLS.
    // Setting it can fire TBColorChange, which Guarded() stops; a write at this point could shift
    // the colour by rounding.
    TBColor->setValue(lightness_);
    BShadowColor->LinkProperty(shadow_, "Color");
}

void TDuvShadowEditor::PositionSizeBar()
{
    const int h = std::abs(shadow_->HorizSize());
    // The bar starts at -30..30. A HorizSize of 40 makes it -80..80, with ticks 160 / 12 = 13
    // apart; a later 50 still fits and changes nothing. The new range contains the old one, so
    // setRange itself does not move the value.
    if (TBSize->maximum() < h) {
        TBSize->setRange(-2 * h, 2 * h);
        TBSize->setTickInterval((TBSize->maximum() - TBSize->minimum()) / 12);
    }
    // After a change in EHorizSize the form is not loading, so Guarded() alone would let
    // TBSizeChange through. With sizes 3 and 7 and 12 typed for the first, SetSize(12) would then
    // overwrite the 7 as well.
    positioningSize_ = true;
    const TScopeGuard done([this] { positioningSize_ = false; });
    TBSize->setValue(shadow_->HorizSize());
}

void TDuvShadowEditor::FormShow()
{
    if (Tag()) shadow_ = dynamic_cast<TDuvShadow*>(Tag());
    if (shadow_) LoadUnderFlag();
    TranslateControl(this);
    // Cleared last, so changes fired by the load or the translation above do not reach the shadow.
    // Without a shadow Guarded() still holds the handlers back.
    loading_ = false;
}

void TDuvShadowEditor::TBSizeChange()
{
    if (Guarded() || positioningSize_) return;
    shadow_->SetSize(TBSize->value());
}

void TDuvShadowEditor::TBColorChange()
{
    if (Guarded()) return;
    // Uses the stored hue and saturation instead of splitting the present colour. At lightness 0
    // the colour is black and has no hue left, so dragging the bar down and up again would
    // otherwise end in grey.
    shadow_->SetColor(ColorFromHLS(hue_, TBColor->value(), saturation_));
    BShadowColor->update();
}

void TDuvShadowEditor::BShadowColorClick()
{
    // Takes the parts of the colour the shadow has now, so the next move of the lightness bar
    // keeps this hue and not that of the last load.
    if (!shadow_) return;
    const THLS hls = ColorToHLS(shadow_->Color());
    hue_ = static_cast<std::uint16_t>(hls.Hue);
    lightness_ = static_cast<std::uint16_t>(hls.Luminance);
    saturation_ = static_cast<std::uint16_t>(hls.Saturation);
}

void TDuvShadowEditor::ButtonOKClick() { SetModalResult(mrOk); }

void DuvShadowEditorInitialization()
{
    RegisterEditorFormClass("TDuvShadowEditor", &CreateEditorFormOf<TDuvShadowEditor>, &TDuvShadowEditor::Table());
}

// Has to give the same name as the registration above.
void DuvShadowEditorFinalization() { UnregisterEditorFormClass("TDuvShadowEditor"); }
