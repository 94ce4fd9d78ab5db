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

const TControlTable& ShadowEditorTable()
{
    using K = TControlKind;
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
            {.Kind = K::TrackBar, .Name = "TBColor", .Accessible = "Lightness", .Place = {104, 4, 176, 28},
             .Parent = "TabFormat", .Min = 0, .Max = 240, .Frequency = 20},
            {.Kind = K::Label, .Name = "LTransp", .Caption = "&Transparency:", .Place = {8, 42, 90, 16},
             .Parent = "TabFormat", .Buddy = "TBTransp"},
            {.Kind = K::TrackBar, .Name = "TBTransp", .Accessible = "Transparency", .Place = {104, 36, 176, 28},
             .Parent = "TabFormat", .Min = 0, .Max = 100, .Frequency = 5},
            {.Kind = K::GroupBox, .Name = "GroupSize", .Caption = "Size:", .Place = {8, 68, 272, 84}, .Parent = "TabFormat"},
            {.Kind = K::Label, .Name = "LHoriz", .Caption = "&Horiz:", .Place = {8, 24, 44, 16}, .Parent = "GroupSize",
             .Buddy = "EHorizSize"},
            {.Kind = K::SpinEdit, .Name = "EHorizSize", .Caption = "&Horiz:", .Place = {54, 20, 70, 22},
             .Parent = "GroupSize", .Min = -1000, .Max = 1000},
            {.Kind = K::Label, .Name = "LVert", .Caption = "V&ert:", .Place = {134, 24, 40, 16}, .Parent = "GroupSize",
             .Buddy = "EVertSize"},
            {.Kind = K::SpinEdit, .Name = "EVertSize", .Caption = "V&ert:", .Place = {176, 20, 70, 22},
             .Parent = "GroupSize", .Min = -1000, .Max = 1000},
            {.Kind = K::TrackBar, .Name = "TBSize", .Accessible = "Size", .Place = {8, 48, 256, 28}, .Parent = "GroupSize",
             .Min = -30, .Max = 30, .Frequency = 5},
            {.Kind = K::CheckBox, .Name = "CBVisible", .Caption = "&Visible", .Place = {8, 158, 100, 20},
             .Parent = "TabFormat"},
            {.Kind = K::TabSheet, .Name = "TabOptions", .Caption = "Options", .Parent = "PageControl1"},
            {.Kind = K::CheckBox, .Name = "CBSmooth", .Caption = "&Smooth", .Place = {8, 8, 100, 20},
             .Parent = "TabOptions"},
            {.Kind = K::Label, .Name = "LBlur", .Caption = "&Blur:", .Place = {8, 42, 40, 16}, .Parent = "TabOptions",
             .Buddy = "TBBlur"},
            {.Kind = K::TrackBar, .Name = "TBBlur", .Accessible = "Blur", .Place = {50, 36, 180, 28}, .Parent = "TabOptions",
             .Min = -75, .Max = 75, .Frequency = 10},
            {.Kind = K::Label, .Name = "LBlurValue", .Caption = "0", .Accessible = "Blur value", .Place = {236, 42, 40, 16},
             .Parent = "TabOptions"},
            {.Kind = K::CheckBox, .Name = "CBClip", .Caption = "Cl&ip", .Place = {8, 72, 100, 20}, .Parent = "TabOptions"},
            {.Kind = K::Panel, .Name = "PanelButtons", .Accessible = "Shadow editor buttons", .Parent = "LayoutForm",
             .Hidden = true},
            {.Kind = K::HBox, .Name = "LayoutButtons", .Parent = "PanelButtons", .Margin = 2},
            {.Kind = K::Stretch, .Name = "ButtonsGap", .Parent = "LayoutButtons"},
            {.Kind = K::Button, .Name = "ButtonOK", .Caption = "OK", .Parent = "LayoutButtons"},
        },
    };
    return table;
}

void SetQuietly(QSpinBox* edit, int value)
{
    const QSignalBlocker blocker(edit);
    edit->setValue(value);
}

}  // namespace

TDuvShadowEditor::TDuvShadowEditor(QWidget* owner) : TDuvEditorForm(owner)
{
    BuildControls(ShadowEditorTable());
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    BShadowColor = b.Get<TButtonColor>("BShadowColor");
    TBColor = b.Get<QSlider>("TBColor");
    TBTransp = b.Get<QSlider>("TBTransp");
    EHorizSize = b.Get<QSpinBox>("EHorizSize");
    EVertSize = b.Get<QSpinBox>("EVertSize");
    TBSize = b.Get<QSlider>("TBSize");
    CBVisible = b.Get<QCheckBox>("CBVisible");
    CBSmooth = b.Get<QCheckBox>("CBSmooth");
    TBBlur = b.Get<QSlider>("TBBlur");
    LBlur = b.Get<QLabel>("LBlur");
    LBlurValue = b.Get<QLabel>("LBlurValue");
    CBClip = b.Get<QCheckBox>("CBClip");
    PanelButtons = b.Control("PanelButtons");
    SetOKCancelPanel(PanelButtons);
    BorderStyle = TFormBorderStyle::bsDialog;
    CBSmooth->setChecked(true);
    TBColor->setSingleStep(5);
    TBColor->setPageStep(20);
    TBTransp->setPageStep(5);
    TBBlur->setPageStep(10);

    auto run = [this](void (TDuvShadowEditor::*handler)()) {
        return [this, handler] { RunHandler([this, handler] { (this->*handler)(); }); };
    };
    connect(b.Get<QPushButton>("ButtonOK"), &QPushButton::clicked, this, run(&TDuvShadowEditor::ButtonOKClick));
    connect(EHorizSize, &QSpinBox::valueChanged, this, run(&TDuvShadowEditor::Edit1Change));
    connect(EVertSize, &QSpinBox::valueChanged, this, run(&TDuvShadowEditor::EVertSizeChange));
    connect(TBSize, &QSlider::valueChanged, this, run(&TDuvShadowEditor::TBSizeChange));
    connect(TBColor, &QSlider::valueChanged, this, run(&TDuvShadowEditor::TBColorChange));
    connect(TBTransp, &QSlider::valueChanged, this, run(&TDuvShadowEditor::TBTranspChange));
    connect(TBBlur, &QSlider::valueChanged, this, run(&TDuvShadowEditor::TBBlurChange));
    connect(CBSmooth, &QCheckBox::clicked, this, run(&TDuvShadowEditor::CBSmoothClick));
    connect(CBVisible, &QCheckBox::clicked, this, run(&TDuvShadowEditor::CBVisibleClick));
    connect(CBClip, &QCheckBox::clicked, this, run(&TDuvShadowEditor::CBClipClick));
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
    shadow_ = dynamic_cast<TDuvShadow*>(Tag());
    if (!shadow_) return;
    TDuvShadow& s = *shadow_;
    SetQuietly(EHorizSize, s.HorizSize());
    SetQuietly(EVertSize, s.VertSize());
    PositionSizeBar();
    TBTransp->setValue(s.Transparency());
    CBSmooth->setChecked(s.Smooth());
    CBVisible->setChecked(s.Visible());
    EHorizSize->setEnabled(s.Visible());
    EVertSize->setEnabled(s.Visible());
    TBBlur->setValue(s.SmoothBlur());
    LBlurValue->setText(QString::number(s.SmoothBlur()));
    TBBlur->setEnabled(s.Smooth());
    LBlur->setEnabled(s.Smooth());
    const THLS hls = ColorToHLS(s.Color());
    hue_ = static_cast<std::uint16_t>(hls.Hue);
    lightness_ = static_cast<std::uint16_t>(hls.Luminance);
    saturation_ = static_cast<std::uint16_t>(hls.Saturation);
    TBColor->setValue(lightness_);
    CBClip->setChecked(s.Clip());
    CBClip->setEnabled(s.Smooth());
    BShadowColor->LinkProperty(shadow_, "Color");
}

void TDuvShadowEditor::PositionSizeBar()
{
    const int h = std::abs(shadow_->HorizSize());
    if (TBSize->maximum() < h) {
        TBSize->setRange(-2 * h, 2 * h);
        TBSize->setTickInterval((TBSize->maximum() - TBSize->minimum()) / 12);
    }
    positioningSize_ = true;
    const TScopeGuard done([this] { positioningSize_ = false; });
    TBSize->setValue(shadow_->HorizSize());
}

void TDuvShadowEditor::FormShow()
{
    if (Tag()) shadow_ = dynamic_cast<TDuvShadow*>(Tag());
    if (shadow_) LoadUnderFlag();
    TranslateControl(this);
    loading_ = false;
}

void TDuvShadowEditor::Edit1Change()
{
    if (Guarded()) return;
    shadow_->SetHorizSize(EHorizSize->value());
    PositionSizeBar();
}

void TDuvShadowEditor::EVertSizeChange()
{
    if (Guarded()) return;
    shadow_->SetVertSize(EVertSize->value());
}

void TDuvShadowEditor::TBSizeChange()
{
    if (Guarded() || positioningSize_) return;
    shadow_->SetSize(TBSize->value());
    SetQuietly(EHorizSize, shadow_->HorizSize());
    SetQuietly(EVertSize, shadow_->VertSize());
}

void TDuvShadowEditor::TBColorChange()
{
    if (Guarded()) return;
    shadow_->SetColor(ColorFromHLS(hue_, TBColor->value(), saturation_));
    BShadowColor->update();
}

void TDuvShadowEditor::BShadowColorClick()
{
    if (!shadow_) return;
    const THLS hls = ColorToHLS(shadow_->Color());
    hue_ = static_cast<std::uint16_t>(hls.Hue);
    lightness_ = static_cast<std::uint16_t>(hls.Luminance);
    saturation_ = static_cast<std::uint16_t>(hls.Saturation);
}

void TDuvShadowEditor::TBTranspChange()
{
    if (Guarded()) return;
    shadow_->SetTransparency(TBTransp->value());
}

void TDuvShadowEditor::TBBlurChange()
{
    if (Guarded()) return;
    shadow_->SetSmoothBlur(TBBlur->value());
    LBlurValue->setText(QString::number(TBBlur->value()));
}

void TDuvShadowEditor::CBSmoothClick()
{
    if (!shadow_) return;
    shadow_->SetSmooth(CBSmooth->isChecked());
    TBBlur->setEnabled(CBSmooth->isChecked());
    LBlur->setEnabled(CBSmooth->isChecked());
    CBClip->setEnabled(CBSmooth->isChecked());
}

void TDuvShadowEditor::CBVisibleClick()
{
    if (!shadow_) return;
    shadow_->SetVisible(CBVisible->isChecked());
    EHorizSize->setEnabled(CBVisible->isChecked());
    EVertSize->setEnabled(CBVisible->isChecked());
}

void TDuvShadowEditor::CBClipClick()
{
    if (shadow_) shadow_->SetClip(CBClip->isChecked());
}

void TDuvShadowEditor::ButtonOKClick() { SetModalResult(mrOk); }

void DuvShadowEditorInitialization()
{
    RegisterEditorFormClass("TDuvShadowEditor", &CreateEditorFormOf<TDuvShadowEditor>, &TDuvShadowEditor::Table());
}

void DuvShadowEditorFinalization() { UnregisterEditorFormClass("TDuvShadowEditor"); }
