/*
 * Edits how a bar series shares its categories, either from a combo box or by picking a preview
 * chart. Both selectors are held by modes_, which is told to follow the series after loading and
 * after the gallery is filled, and is told when a preview is picked. Previews are not built in
 * FormShow but by a one-shot timer it starts, whose handler is FillGallery. The origin is handled
 * apart from the table's bindings, in LoadSeries and EOriginChange.
 */
#include "chart/editor/DuvStackBarEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimer>

#include "chart/editor/DuvFormRegistry.h"
#include "platform/ui/Application.h"
#include "chart/editor/DuvGalleryPanel.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/series/SeriesBar.h"
#include "platform/core/NumText.h"
#include "platform/ui/TypedNumber.h"

namespace {

// A stack group means something only while the bars stack.
bool Stacked(TObject& edited)
{
    // A series of another kind gives a null cast and so counts as not stacked, which leaves the
    // stack group disabled.
    auto* bar = dynamic_cast<TCustomBarSeries*>(&edited);
    return bar && (bar->MultiBar() == mbStacked || bar->MultiBar() == mbStacked100);
}

const TControlTable& StackBarSeriesEditorTable()
{
    using K = TControlKind;
    static const TControlTable table{
        .Name = "StackBarSeriesEditor",
        .Caption = "Stack",
        .DesignClient = {420, 240},
        .Edited = &TBarSeries::StaticClass,
        .Rows = {
            {.Kind = K::HBox, .Name = "LayoutForm", .Margin = 4},
            {.Kind = K::VBox, .Name = "LayoutLeft", .Parent = "LayoutForm"},
            {.Kind = K::ComboBox, .Name = "CBMultiBar", .Accessible = "Multiple bar", .Parent = "LayoutLeft",
             .Property = "MultiBar", .Choices = MultiBarChoices()},
            {.Kind = K::CheckBox, .Name = "CBUseOrigin", .Caption = "Use &Origin:", .Parent = "LayoutLeft",
             .Property = "UseYOrigin"},
            {.Kind = K::Edit, .Name = "EOrigin", .Accessible = "Origin", .Parent = "LayoutLeft",
             .EnabledBy = "CBUseOrigin", .Unbound = "a text that is no number leaves the origin as it was, unrefused"},
            {.Kind = K::Label, .Name = "LStackGroup", .Caption = "&Stack Group:", .Parent = "LayoutLeft",
             .Buddy = "SEStackGroup"},
            {.Kind = K::SpinEdit, .Name = "SEStackGroup", .Caption = "&Stack Group:", .Parent = "LayoutLeft",
             .Property = "StackGroup", .Min = 0, .Max = 100, .EnabledWhen = &Stacked},
            {.Kind = K::Stretch, .Name = "LeftGap", .Parent = "LayoutLeft"},
            {.Kind = K::Custom, .Name = "Gallery", .Accessible = "Multiple bar modes", .Parent = "LayoutForm",
             .Stretch = 1, .Class = "TChartGalleryPanel"},
        }};
    return table;
}

}  // namespace

const std::vector<std::string>& MultiBarChoices()
{
    // The order matters: FillGallery casts the index of an entry to TMultiBar, and the table uses
    // the same list for the MultiBar property. A new entry needs its enumerator at the same
    // position.
    static const std::vector<std::string> choices{"None", "Side", "Stacked", "Stacked 100%", "Side All", "Self Stack"};
    return choices;
}

const TControlTable& TStackBarSeriesEditor::Table() { return StackBarSeriesEditorTable(); }

TStackBarSeriesEditor::TStackBarSeriesEditor(QWidget* owner) : TSeriesEditorForm(owner, Table(), "", "", {})
{
    const TBuiltForm& b = Built();
    CBMultiBar = b.Get<QComboBox>("CBMultiBar");
    CBUseOrigin = b.Get<QCheckBox>("CBUseOrigin");
    EOrigin = b.Get<QLineEdit>("EOrigin");
    Gallery = b.Get<TChartGalleryPanel>("Gallery");
    Gallery->setStyleSheet(QStringLiteral("background: white"));
    // Two columns by three rows give six cells, one for each entry of MultiBarChoices; a longer
    // list needs a larger grid.
    Gallery->SetNumCols(2);
    Gallery->SetNumRows(3);
    modes_ = {CBMultiBar, Gallery};
    Gallery->OnChangeChart = TNotifyEvent(this, &TStackBarSeriesEditor::GalleryChangeChart);
    TimerGallery = new QTimer(this);
    TimerGallery->setSingleShot(true);
    // One millisecond is enough to return to the event loop first, so pending layout work can run
    // before the previews are made.
    TimerGallery->setInterval(1);
    connect(TimerGallery, &QTimer::timeout, this, [this] { RunHandler([this] { FillGallery(); }); });
    // The signal comes on Enter or when the focus leaves, not on each key, so a half-typed number
    // is not written to the series.
    connect(EOrigin, &QLineEdit::editingFinished, this, [this] { EOriginChange(); });
    connect(CBUseOrigin, &QCheckBox::toggled, this, [this](bool on) {
        // Loading a series can tick the box as well; the focus may move only when the user did it.
        if (on && !Loading()) EOrigin->setFocus();
    });
}

// A form that goes must not build previews or read its origin edit (which loses the focus)
// half gone.
TStackBarSeriesEditor::~TStackBarSeriesEditor()
{
    TimerGallery->stop();
    EOrigin->blockSignals(true);
}

void TStackBarSeriesEditor::FormShow()
{
    TSeriesEditorForm::FormShow();
    // Starting a timer that is already running restarts it, so shows in quick succession build the
    // gallery once.
    if (Series()) TimerGallery->start();
}

void TStackBarSeriesEditor::LoadSeries()
{
    auto* bar = dynamic_cast<TCustomBarSeries*>(Series());
    if (!bar) return;
    // The text is set from the series here because EOrigin has no bound property in the table.
    EOrigin->setText(QString::fromStdString(FloatToStr(bar->YOrigin())));
    modes_.Follow();
}

void TStackBarSeriesEditor::EOriginChange()
{
    // A text that is no number leaves the origin as it was.
    Edit<TCustomBarSeries>([this](TCustomBarSeries& s) {
        if (const std::optional<double> origin = TypedNumber(EOrigin)) s.SetYOrigin(*origin);
    });
}

void TStackBarSeriesEditor::FillGallery()
{
    auto* edited = dynamic_cast<TCustomBarSeries*>(Series());
    if (!edited) return;
    const bool horizontal = dynamic_cast<THorizBarSeries*>(edited) != nullptr;
    const TCustomChart* owner = dynamic_cast<const TCustomChart*>(edited->ParentChart());
    // The gallery is rebuilt on each show; without this the six previews would pile up next to the
    // earlier ones.
    Gallery->ClearCharts();
    const std::vector<std::string>& modes = MultiBarChoices();
    for (int mode = 0; mode < static_cast<int>(modes.size()); ++mode) {
        TGalleryChart* chart = modes_.NewPreview(TranslateString(modes[mode]));
        // Each row is one series and each column a category. The first category holds 50 and 20,
        // the second 80 and 60, so "Stacked" reaches 70 and 140, while side by side the same bars
        // stand at their own heights.
        const double values[2][2] = {{50, 80}, {20, 60}};
        for (const auto& pair : values) {
            // The previews use the same direction as the edited series, so horizontal bars are
            // shown horizontal. The chart is passed as owner of each series.
            TCustomBarSeries* bar = horizontal ? static_cast<TCustomBarSeries*>(new THorizBarSeries(chart))
                                               : new TBarSeries(chart);
            bar->SetParentChart(chart);
            // Both series of a preview get the mode, index 2 being "Stacked" for example.
            bar->SetMultiBar(static_cast<TMultiBar>(mode));
            bar->Marks().SetVisible(false);
            for (double value : pair) bar->AddBar(value);
        }
        // The previews take the palette of the edited series' chart; a parent that is no
        // TCustomChart leaves them their default colours.
        if (owner) chart->SetColorPaletteIndex(owner->ColorPaletteIndex());
        chart->LeftAxis()->Labels().SetVisible(false);
        chart->View3DOptions().SetOrthogonal(true);
        modes_.AddPreview(chart);
    }
    Gallery->ArrangeCharts();
    // LoadSeries may have called this before these previews existed, so modes_ is asked again now
    // that they are in place.
    modes_.Follow();
}

void TStackBarSeriesEditor::GalleryChangeChart(TObject*) { RunHandler([this] { modes_.Chosen(); }); }

void DuvStackBarEditInitialization()
{
    RegisterEditorFormClass("TStackBarSeriesEditor", &CreateEditorFormOf<TStackBarSeriesEditor>,
                            &TStackBarSeriesEditor::Table());
}

void DuvStackBarEditFinalization() { UnregisterEditorFormClass("TStackBarSeriesEditor"); }
