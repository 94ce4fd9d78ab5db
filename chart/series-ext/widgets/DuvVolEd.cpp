/*
 * Edits a volume series by reusing the pen dialog on the series' pen and adding a page with a
 * second, separately bound form. The series arrives as the Tag or as the argument of
 * RefreshControls; it is remembered in series_, and its pen is handed to the base class in its
 * place. LoadControls then fills both halves, and SetEnabledStates follows each load and each
 * bound write.
 */
#include "chart/series-ext/widgets/DuvVolEd.h"

#include <QLineEdit>
#include <QTabWidget>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "chart/series-ext/CandleCh.h"
#include "chart/series-ext/widgets/DuvEditorTabs.h"
#include "platform/core/NumText.h"
#include "platform/ui/TypedNumber.h"

const TControlTable& TVolumeSeriesEditor::Table()
{
    using K = TControlKind;
    static const TControlTable table{
        .Name = "VolumeSeriesEditor",
        .Caption = "Volume",
        .DesignClient = {300, 90},
        .Edited = &TVolumeSeries::StaticClass,
        .Rows = {
            {.Kind = K::CheckBox, .Name = "CBColorEach", .Caption = "Color &Each", .Place = {8, 8, 140, 20},
             .Property = "ColorEachPoint"},
            {.Kind = K::CheckBox, .Name = "CBUseOrigin", .Caption = "&Use Origin", .Place = {8, 36, 110, 20},
             .Property = "UseYOrigin"},
            {.Kind = K::Edit, .Name = "EOrigin", .Accessible = "Origin", .Place = {124, 34, 100, 22},
             .Unbound = kTakenOnLeaving},
        }};
    return table;
}

TVolumeSeriesEditor::TVolumeSeriesEditor(QWidget* owner) : TPenDialog(owner)
{
    PanelButtons->hide();
    auto* tab = new QWidget;
    tab->setObjectName("TabVolume");
    PageControl1->addTab(tab, QStringLiteral("Volume"));
    // The added page has its own form and binder because Built() belongs to the pen controls. The
    // binder works on options_, so the form has to be built first.
    options_ = BuildForm(tab, Table());
    optionsBinder_ = std::make_unique<TFormBinder>(options_);
    EOrigin = options_.Get<QLineEdit>("EOrigin");
    // Ticking a box on the page can change which controls apply, for example "Use Origin" opens
    // the origin field.
    optionsBinder_->OnWritten = [this](const TControlRow&) { SetEnabledStates(); };
    connect(EOrigin, &QLineEdit::editingFinished, this, [this] {
        TVolumeSeries* series = series_.Get();
        if (!series || Loading() || !isVisible()) return;
        // Text that is no number leaves the origin as it was.
        if (const std::optional<double> origin = TypedNumber(EOrigin)) series->SetYOrigin(*origin);
        // The text is rewritten from the series after good and bad input alike, so the field ends
        // up showing the origin in force.
        EOrigin->setText(QString::fromStdString(FloatToStr(series->YOrigin())));
    });
    BColor->OnClick = [this] {
        // The base handler has to run first, because the series colour is then copied from the pen
        // it edits.
        BColorClick();
        if (TVolumeSeries* series = series_.Get()) series->SetSeriesColor(series->Pen().Color());
        CBStyle->update();
    };
}

TVolumeSeriesEditor::~TVolumeSeriesEditor() = default;

void TVolumeSeriesEditor::TakeSeries(TPersistent* object)
{
    // Once the Tag has been swapped for the pen, this cast fails on a later showing and series_
    // keeps the series found before.
    if (auto* series = dynamic_cast<TVolumeSeries*>(object)) {
        series_ = series;
        SetTag(&series->Pen());
    }
}

void TVolumeSeriesEditor::RefreshControls(TPersistent* object)
{
    if (auto* series = dynamic_cast<TVolumeSeries*>(object)) {
        series_ = series;
        object = &series->Pen();
    }
    TPenDialog::RefreshControls(object);
}

void TVolumeSeriesEditor::FormShow()
{
    TakeSeries(Tag());
    TPenDialog::FormShow();
}

void TVolumeSeriesEditor::LoadControls()
{
    TPenDialog::LoadControls();
    TVolumeSeries* series = series_.Get();
    // Binding is done when the series has changed, or is gone; for the same series a refresh of
    // the values is enough.
    if (optionsBinder_->Object() != series) optionsBinder_->Bind(series);
    else optionsBinder_->Refresh();
    if (series) EOrigin->setText(QString::fromStdString(FloatToStr(series->YOrigin())));
    SetEnabledStates();
}

void TVolumeSeriesEditor::SetEnabledStates()
{
    TVolumeSeries* series = series_.Get();
    BColor->setEnabled(series && !series->ColorEachPoint());
    EOrigin->setEnabled(series && series->UseYOrigin());
}

void DuvVolEdInitialization()
{
    RegisterEditorFormClass("TVolumeSeriesEditor", &CreateEditorFormOf<TVolumeSeriesEditor>,
                            &TVolumeSeriesEditor::Table());
}

void DuvVolEdFinalization() { UnregisterEditorFormClass("TVolumeSeriesEditor"); }
