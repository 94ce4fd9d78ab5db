/*
 * Shows and edits the drawing settings of a smoothing component or of the canvas a panel draws on.
 * LoadControls first calls Resolve, which turns the form's Tag into a component, a canvas and a
 * panel, any of which may be missing, and then fills or disables the controls to match. The click
 * handlers write one setting back, to the component when there is one and otherwise to the bare
 * canvas, and then invalidate the panel. The handlers rely on what Resolve found last, so the
 * controls have to be loaded before they act on a new Tag.
 */
#include "chart/editor/DuvGDIPlusEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/engine/DuvPanel.h"
#include "chart/output/DuvGDIPlus.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

namespace {

// The canvas draws at the screen's logical resolution.
constexpr int kCanvasDotsPerInch = 96;

// The editor is shown for the smoothing component or for a panel drawing on its canvas.
constexpr const char* kComponentOrCanvas = "sets the component's setting, or the canvas' when a panel is edited";

// The constructor looks the controls up by the names given here, so a renamed row needs the same
// change there. The rows of CBTextQuality are cast by position to and from TGDIPlusFontQuality,
// which ties their order to that enumeration.
const TControlTable& GDIPlusEditorTable()
{
    using K = TControlKind;
    static const TControlTable table{
        .Name = "GDIPlusEditor",
        .Caption = "GDI+ Editor",
        .DesignClient = {260, 196},
        .Rows = {
            {.Kind = K::CheckBox, .Name = "CBActive", .Caption = "&Active", .Place = {12, 8, 180, 20},
             .Unbound = "turns the component on, which makes or frees the canvas the others edit"},
            {.Kind = K::CheckBox, .Name = "CBAntiAlias", .Caption = "A&nti alias", .Place = {12, 32, 180, 20},
             .Unbound = kComponentOrCanvas},
            {.Kind = K::Label, .Name = "LabelQuality", .Caption = "&Text Quality:", .Place = {12, 60, 90, 20},
             .Buddy = "CBTextQuality"},
            {.Kind = K::ComboBox, .Name = "CBTextQuality", .Caption = "Text Quality", .Place = {104, 58, 140, 24},
             .Choices = {"Best", "Default", "ClearType", "Normal"}, .Unbound = kComponentOrCanvas},
            {.Kind = K::CheckBox, .Name = "CBBuffered", .Caption = "Buffered display", .Place = {12, 88, 180, 20},
             .Unbound = "a setting of the canvas, which publishes none"},
            {.Kind = K::GroupBox, .Name = "GroupDPI", .Caption = "Dots per inch:", .Place = {12, 114, 232, 74}},
            {.Kind = K::Label, .Name = "LabelHorizontal", .Caption = "Horizontal:", .Place = {10, 22, 90, 20},
             .Parent = "GroupDPI"},
            {.Kind = K::Label, .Name = "XDPI", .Accessible = "Horizontal dots per inch", .Place = {110, 22, 80, 20},
             .Parent = "GroupDPI"},
            {.Kind = K::Label, .Name = "LabelVertical", .Caption = "Vertical:", .Place = {10, 46, 90, 20},
             .Parent = "GroupDPI"},
            {.Kind = K::Label, .Name = "YDPI", .Accessible = "Vertical dots per inch", .Place = {110, 46, 80, 20},
             .Parent = "GroupDPI"},
        },
    };
    return table;
}

}  // namespace

TDuvGDIPlus* TGDIPlusEditor::Component() const { return component_; }

TGDIPlusEditor::TGDIPlusEditor(QWidget* owner) : TDuvEditorForm(owner)
{
    // The controls exist only after BuildControls has run; the lookups and connections below
    // depend on it.
    BuildControls(GDIPlusEditorTable());
    const TBuiltForm& b = Built();
    CBActive = b.Get<QCheckBox>("CBActive");
    CBAntiAlias = b.Get<QCheckBox>("CBAntiAlias");
    CBTextQuality = b.Get<QComboBox>("CBTextQuality");
    CBBuffered = b.Get<QCheckBox>("CBBuffered");
    XDPI = b.Get<QLabel>("XDPI");
    YDPI = b.Get<QLabel>("YDPI");
    connect(CBActive, &QCheckBox::clicked, this, [this] { RunUnlessLoading(this, [this] { CBActiveClick(); }); });
    connect(CBAntiAlias, &QCheckBox::clicked, this, [this] { RunUnlessLoading(this, [this] { CBAntiAliasClick(); }); });
    // Unlike clicked, currentIndexChanged is also emitted when code sets the index, as
    // LoadControls does. RunUnlessLoading stands between that and writing the loaded value
    // straight back.
    connect(CBTextQuality, &QComboBox::currentIndexChanged, this,
            [this] { RunUnlessLoading(this, [this] { CBTextQualityChange(); }); });
    connect(CBBuffered, &QCheckBox::clicked, this, [this] { RunUnlessLoading(this, [this] { CBBufferedClick(); }); });
}

const TControlTable& TGDIPlusEditor::Table() { return GDIPlusEditorTable(); }

void TGDIPlusEditor::Resolve()
{
    // Cleared first, so that a Tag of another kind, or a panel drawing on another canvas, leaves
    // nothing of the previous target behind.
    component_ = nullptr;
    canvas_ = nullptr;
    panel_ = nullptr;
    if (auto* component = dynamic_cast<TDuvGDIPlus*>(Tag())) {
        component_ = component;
        canvas_ = component->GetCanvas();
        panel_ = component->DuvPanel();
    } else if (auto* panel = dynamic_cast<TCustomDuvPanel*>(Tag())) {
        if (auto* canvas = dynamic_cast<TGDIPlusCanvas*>(&panel->Canvas())) {
            canvas_ = canvas;
            // May be null: a canvas can be in use without a component, and the handlers then write
            // to the canvas itself.
            component_ = canvas->GDIPlus;
            panel_ = panel;
        }
    }
}

void TGDIPlusEditor::LoadControls()
{
    Resolve();
    // A bare canvas has no component to switch on or off, so the box is hidden rather than
    // disabled.
    CBActive->setVisible(component_ != nullptr);
    if (component_) {
        // The component's own values win over the canvas', since they can be read while it is
        // inactive and has no canvas.
        CBActive->setChecked(component_->Active());
        CBAntiAlias->setChecked(component_->Antialias());
        CBTextQuality->setCurrentIndex(static_cast<int>(component_->AntiAliasText()));
    } else if (canvas_) {
        CBAntiAlias->setChecked(canvas_->AntiAlias());
        CBTextQuality->setCurrentIndex(static_cast<int>(canvas_->GetTextQuality()));
    }
    CBAntiAlias->setEnabled(component_ || canvas_);
    CBTextQuality->setEnabled(component_ || canvas_);
    // Buffering and resolution belong to the canvas alone. With an inactive component these
    // controls are disabled while the two above stay usable.
    const bool withCanvas = canvas_ != nullptr;
    if (withCanvas) {
        CBBuffered->setChecked(canvas_->GetBufferedDisplay());
        XDPI->setText(QString::number(kCanvasDotsPerInch));
        YDPI->setText(QString::number(kCanvasDotsPerInch));
    } else {
        XDPI->clear();
        YDPI->clear();
    }
    CBBuffered->setEnabled(withCanvas);
    XDPI->setEnabled(withCanvas);
    YDPI->setEnabled(withCanvas);
}

void TGDIPlusEditor::CBAntiAliasClick()
{
    if (component_)
        component_->SetAntialias(CBAntiAlias->isChecked());
    else if (canvas_)
        canvas_->SetAntiAlias(CBAntiAlias->isChecked());
    if (panel_) panel_->Invalidate();
}

void TGDIPlusEditor::CBTextQualityChange()
{
    const int index = CBTextQuality->currentIndex();
    // A combo without a selected row reports -1, which must not be cast to a quality.
    if (index < 0) return;
    const auto quality = static_cast<TGDIPlusFontQuality>(index);
    if (component_)
        component_->SetAntiAliasText(quality);
    else if (canvas_)
        canvas_->SetTextQuality(quality);
    if (panel_) panel_->Invalidate();
}

void TGDIPlusEditor::CBBufferedClick()
{
    // An unchanged value ends here, without touching the canvas or repainting the panel.
    if (!canvas_ || canvas_->GetBufferedDisplay() == CBBuffered->isChecked()) return;
    canvas_->SetBufferedDisplay(CBBuffered->isChecked());
    if (panel_) panel_->Invalidate();
}

void TGDIPlusEditor::CBActiveClick()
{
    if (!component_) return;
    component_->SetActive(CBActive->isChecked());
    // Switching makes or frees the canvas, and canvas_ is a plain pointer that would not notice.
    // It is read again at once so that the other handlers do not use the old one.
    canvas_ = component_->Active() ? component_->GetCanvas() : nullptr;
}

void DuvGDIPlusEditorInitialization()
{
    RegisterEditorFormClass("TGDIPlusEditor", &CreateEditorFormOf<TGDIPlusEditor>, &TGDIPlusEditor::Table());
}

void DuvGDIPlusEditorFinalization() { UnregisterEditorFormClass("TGDIPlusEditor"); }
