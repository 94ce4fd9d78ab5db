/*
 * Edits a fast line series as two objects at once: the inherited pen editor works on the series'
 * line pen, while the added tab works on the series itself through its own binder. TakeSeries and
 * RefreshControls split an incoming series in two, keeping it in series_ and handing its pen on as
 * the edited object. LoadControls then fills the pen controls first and the tab second.
 */
#include "chart/editor/DuvFLineEdi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvSeriesEditorScheme.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "chart/series/SeriesFastLine.h"

const TControlTable& TFastLineSeriesEditor::Table()
{
    using K = TControlKind;
    // Built on the first call and kept, so the form builder and the registry share one table.
    // CBInverted depends on CBStairs, and CBDrawAllStyle on the negated state of CBDrawAll.
    static const TControlTable table{
        .Name = "FastLineSeriesEditor",
        .Caption = "Options",
        .DesignClient = {330, 190},
        .Edited = &TFastLineSeries::StaticClass,
        .Rows = {
            {.Kind = K::GroupBox, .Name = "GBLineMode", .Caption = "Line Mode:", .Place = {8, 6, 120, 70}},
            {.Kind = K::CheckBox, .Name = "CBStairs", .Caption = "&Stairs", .Place = {10, 20, 100, 20},
             .Parent = "GBLineMode", .Property = "Stairs"},
            {.Kind = K::CheckBox, .Name = "CBInverted", .Caption = "&Inverted", .Place = {10, 44, 100, 20},
             .Parent = "GBLineMode", .Property = "InvertedStairs", .EnabledBy = "CBStairs"},
            {.Kind = K::Label, .Name = "LNulls", .Caption = "&Treat Nulls:", .Place = {140, 10, 90, 16},
             .Buddy = "CBNulls"},
            {.Kind = K::ComboBox, .Name = "CBNulls", .Caption = "&Treat Nulls:", .Place = {140, 28, 110, 22},
             .Property = "TreatNulls", .Choices = NullTreatmentChoices()},
            {.Kind = K::CheckBox, .Name = "CBDrawAll", .Caption = "Draw &All", .Place = {8, 88, 120, 20},
             .Property = "DrawAllPoints"},
            {.Kind = K::ComboBox, .Name = "CBDrawAllStyle", .Caption = "Draw all points style",
             .Place = {8, 112, 120, 22}, .Property = "DrawAllPointsStyle", .Choices = {"First", "Min and Max"},
             .EnabledBy = "!CBDrawAll"},
            {.Kind = K::CheckBox, .Name = "CBFastPen", .Caption = "&Fast Pen", .Place = {140, 60, 120, 20},
             .Property = "FastPen"},
            {.Kind = K::Label, .Name = "LDrawStyle", .Caption = "Dra&w Style:", .Place = {140, 92, 90, 16},
             .Buddy = "CBDrawStyle"},
            {.Kind = K::ComboBox, .Name = "CBDrawStyle", .Caption = "Dra&w Style:", .Place = {140, 110, 110, 22},
             .Property = "DrawStyle", .Choices = {"Segments", "All"}},
        }};
    return table;
}

TFastLineSeriesEditor::TFastLineSeriesEditor(QWidget* owner) : TPenDialog(owner)
{
    PanelButtons->hide();
    TabOptions = new QWidget;
    TabOptions->setObjectName("TabOptions");
    PageControl1->addTab(TabOptions, QStringLiteral("Options"));
    options_ = BuildForm(TabOptions, Table());
    optionsBinder_ = std::make_unique<TFormBinder>(options_);
    // The null treatment needs a second step after its property is written, because the series
    // also holds a flag for ignoring nulls: tnIgnore sets it, another choice clears it.
    optionsBinder_->OnWritten = [this](const TControlRow& row) {
        TFastLineSeries* series = series_.Get();
        if (!series || std::string(row.Name) != "CBNulls") return;
        series->SetIgnoreNulls(series->TreatNulls() == tnIgnore);
    };
    // The series colour has to follow the pen colour, so it is copied over after the inherited
    // handler has run, and the style box is repainted.
    BColor->OnClick = [this] {
        BColorClick();
        if (TFastLineSeries* series = series_.Get()) series->SetSeriesColor(series->LinePen().Color());
        CBStyle->update();
    };
}

TFastLineSeriesEditor::~TFastLineSeriesEditor() = default;

// An object that already is the pen fails the cast and leaves series_ as it was, so a second show
// keeps the series.
void TFastLineSeriesEditor::TakeSeries(TPersistent* object)
{
    if (auto* series = dynamic_cast<TFastLineSeries*>(object)) {
        series_ = series;
        SetTag(&series->LinePen());
    }
}

void TFastLineSeriesEditor::RefreshControls(TPersistent* object)
{
    if (auto* series = dynamic_cast<TFastLineSeries*>(object)) {
        series_ = series;
        object = &series->LinePen();
    }
    TPenDialog::RefreshControls(object);
}

void TFastLineSeriesEditor::FormShow()
{
    // The Tag has to be the pen before the inherited FormShow runs.
    TakeSeries(Tag());
    TPenDialog::FormShow();
}

void TFastLineSeriesEditor::LoadControls()
{
    TPenDialog::LoadControls();
    TFastLineSeries* series = series_.Get();
    // A new bind is needed only when the series has changed; for the same one the controls just
    // reread its values.
    if (optionsBinder_->Object() != series)
        optionsBinder_->Bind(series);
    else
        optionsBinder_->Refresh();
}

void DuvFLineEdiInitialization()
{
    RegisterEditorFormClass("TFastLineSeriesEditor", &CreateEditorFormOf<TFastLineSeriesEditor>,
                            &TFastLineSeriesEditor::Table());
}

void DuvFLineEdiFinalization() { UnregisterEditorFormClass("TFastLineSeriesEditor"); }
