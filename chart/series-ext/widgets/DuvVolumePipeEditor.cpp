/*
 * Builds the options form of the volume pipe series, with general options on top and three pages
 * of pen and brush editors below. Cone percent, gradient visibility and transparency are tied to
 * series properties in the table; the direction list and the clear-brush box are loaded in
 * LoadControls and written by their own handlers. Each page's editor is created when the page is
 * first visited, and every visit is made behind a check that a series is present.
 */
#include "chart/series-ext/widgets/DuvVolumePipeEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QTabWidget>

#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

namespace {

const TControlTable& VolumePipeTable()
{
    using K = TControlKind;
    // The page control sits 4 pixels inside the design area on the left, right and bottom: 4 + 352
    // = 356 of 360 across and 134 + 152 = 286 of 290 down. The three sheets name it as Parent, and
    // the constructor finds the controls by these Name strings.
    static const TControlTable table{
        .Name = "VolumePipeSeriesEditor",
        .Caption = "Volume Pipe",
        .DesignClient = {360, 290},
        .Edited = &TVolumePipeSeries::StaticClass,
        .Rows = {
            {.Kind = K::Label, .Name = "LCone", .Caption = "&Cone Percent:", .Place = {8, 12, 120, 16},
             .Buddy = "SECone"},
            {.Kind = K::SpinEdit, .Name = "SECone", .Caption = "&Cone Percent:", .Place = {130, 8, 70, 22},
             .Property = "ConePercent", .Min = 0, .Max = 100, .Frequency = 5},
            {.Kind = K::CheckBox, .Name = "CBGradient", .Caption = "&Gradient", .Place = {210, 10, 140, 20},
             .Property = "Gradient.Visible"},
            {.Kind = K::Label, .Name = "LDirection", .Caption = "Gradient &Direction:", .Place = {8, 42, 120, 16},
             .Buddy = "CBDirection"},
            {.Kind = K::ComboBox, .Name = "CBDirection", .Caption = "Gradient &Direction:", .Place = {130, 38, 120, 22},
             .Choices = {"Top Bottom", "Left Right"}, .Unbound = "chooses between two of the gradient's directions"},
            {.Kind = K::CheckBox, .Name = "CBBrushClear", .Caption = "&Brush Back Clear", .Place = {8, 70, 200, 20},
             .Unbound = "chooses between a clear and a solid brush"},
            {.Kind = K::Label, .Name = "LTransp", .Caption = "Tra&nsparency:", .Place = {8, 104, 120, 16},
             .Buddy = "TBTransp"},
            {.Kind = K::TrackBar, .Name = "TBTransp", .Caption = "Tra&nsparency:", .Place = {130, 98, 170, 28},
             .Property = "Transparency", .Min = 0, .Max = 100, .Frequency = 10, .ShownIn = "LTranspValue"},
            {.Kind = K::Label, .Name = "LTranspValue", .Caption = "0", .Accessible = "Transparency value",
             .Place = {306, 104, 50, 16}},
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Volume pipe pages",
             .Place = {4, 134, 352, 152}, .Anchors = faAll},
            {.Kind = K::TabSheet, .Name = "TabBorder", .Caption = "Border", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabLines", .Caption = "Lines", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabPattern", .Caption = "Pattern", .Parent = "PageControl1"},
        },
    };
    return table;
}

}  // namespace

TVolumePipeSeriesEditor::TVolumePipeSeriesEditor(QWidget* owner) : TDuvEditorForm(owner)
{
    BuildControls(VolumePipeTable());
    SetAlign(alClient);
    const TBuiltForm& b = Built();
    CBDirection = b.Get<QComboBox>("CBDirection");
    CBBrushClear = b.Get<QCheckBox>("CBBrushClear");
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabBorder = b.Control("TabBorder");
    TabLines = b.Control("TabLines");
    TabPattern = b.Control("TabPattern");
    // These functions run at the first visit, not here, so the series may still be absent during
    // construction. They dereference Series() unchecked, which is why each caller of Visit must
    // test it beforehand.
    tabs_.Add(TabBorder, [this](QWidget* tab) { return TPenDialog::Embed(&Series()->Pen(), tab); });
    tabs_.Add(TabLines, [this](QWidget* tab) { return TPenDialog::Embed(Series()->LinesPen(), tab); });
    tabs_.Add(TabPattern, [this](QWidget* tab) { return TBrushDialog::Embed(&Series()->Brush(), tab); });
    // Turning to a page creates its editor if it has none yet. Without a series the visit is
    // skipped, and LoadControls makes it up for the page then in front.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        RunHandler([this] {
            if (Series()) tabs_.Visit(PageControl1->currentWidget());
        });
    });
    // Qt sends currentIndexChanged for changes made by code as well as by the user, unlike the
    // clicked signal below, so loading has to set this list quietly.
    connect(CBDirection, &QComboBox::currentIndexChanged, this,
            Guarded(this, &TVolumePipeSeriesEditor::CBDirectionChange));
    connect(CBBrushClear, &QCheckBox::clicked, this, Guarded(this, &TVolumePipeSeriesEditor::CBBrushClearClick));
}

const TControlTable& TVolumePipeSeriesEditor::Table() { return VolumePipeTable(); }

void TVolumePipeSeriesEditor::LoadControls()
{
    TDuvEditorForm::LoadControls();
    TVolumePipeSeries* series = Series();
    if (!series) return;
    // Every direction but top-to-bottom shows as the second item.
    SetIndexQuietly(CBDirection, series->Gradient()->Direction() == gdTopBottom ? 0 : 1);
    // Solid and hatched brushes both show as a cleared box, since the test is for bsClear alone.
    SetCheckedQuietly(CBBrushClear, series->Brush().Style() == bsClear);
    // The page already in front sends no currentChanged signal, so its editor is brought up here.
    tabs_.Visit(PageControl1->currentWidget());
}

void TVolumePipeSeriesEditor::CBDirectionChange()
{
    // A combo box with nothing selected has index -1, which is no choice and is ignored.
    if (Writable() && CBDirection->currentIndex() >= 0)
        Series()->Gradient()->SetDirection(CBDirection->currentIndex() == 0 ? gdTopBottom : gdRightLeft);
}

void TVolumePipeSeriesEditor::CBBrushClearClick()
{
    // Clearing the box gives a solid brush whatever the style was before, so a hatched brush that
    // is ticked clear and then unticked comes back solid.
    if (Writable()) Series()->Brush().SetStyle(CBBrushClear->isChecked() ? bsClear : bsSolid);
}

void DuvVolumePipeEditorInitialization()
{
    RegisterEditorFormClass("TVolumePipeSeriesEditor", &CreateEditorFormOf<TVolumePipeSeriesEditor>,
                            &TVolumePipeSeriesEditor::Table());
}

// The string must match the one given at registration, as the name is what identifies the entry.
void DuvVolumePipeEditorFinalization() { UnregisterEditorFormClass("TVolumePipeSeriesEditor"); }
