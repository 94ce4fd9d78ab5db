/*
 * Builds the iso-surface editor out of the surface editor's rows, changed once in a static table,
 * and keeps the band position box in step with the series by hand. The constructor hands the table
 * to the base, which builds the controls, and then finds its own by name. FormShow writes the
 * series' position into the box, and EYPosChange carries typed text back to the series.
 */
#include "chart/series-ext/widgets/DuvIsoSurface.h"

#include <QCheckBox>
#include <QLineEdit>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "platform/core/NumText.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

namespace {

using K = TControlKind;

// The rows come by value, so the changes below touch this copy and no other list.
std::vector<TControlRow> IsoRows(std::vector<TControlRow> rows)
{
    // The row stays in the list and is only marked hidden.
    for (TControlRow& row : rows)
        if (std::string(row.Name) == "CBSmooth") row.Hidden = true;
    rows.push_back({.Kind = K::GroupBox, .Name = "GBYPosition", .Caption = "Position:", .Place = {8, 140, 220, 54},
                    .Parent = "TabOptions"});
    rows.push_back({.Kind = K::CheckBox, .Name = "CBUseY", .Caption = "Use &Y", .Place = {8, 22, 80, 20},
                    .Parent = "GBYPosition", .Property = "UseYPosition"});
    rows.push_back({.Kind = K::Edit, .Name = "EYPos", .Accessible = "Y position", .Place = {92, 20, 116, 22},
                    .Parent = "GBYPosition", .EnabledBy = "CBUseY",
                    .Unbound = "shows the position in the series' value format and reports a text that is no number"});
    rows.push_back({.Kind = K::TabSheet, .Name = "TabBands", .Caption = "Bands", .Parent = "PageControl1"});
    return rows;
}

}  // namespace

const TControlTable& TIsoSurfaceEditor::Table()
{
    static const TControlTable table{
        .Name = "IsoSurfaceEditor",
        .Caption = "Iso-Surface",
        .DesignClient = {340, 250},
        .Edited = &TIsoSurfaceSeries::StaticClass,
        .Rows = IsoRows(Rows()),
    };
    return table;
}

TIsoSurfaceEditor::TIsoSurfaceEditor(QWidget* owner) : TSurfaceSeriesEditor(owner, Table())
{
    const TBuiltForm& b = Built();
    EYPos = b.Get<QLineEdit>("EYPos");
    TabBands = b.Control("TabBands");
    // The pen is asked for when the callback runs, not here, so a series has to be set by then.
    AddTab(TabBands, [this](QWidget* tab) { return TPenDialog::Embed(IsoSeries()->BandPen(), tab); });
    connect(EYPos, &QLineEdit::textChanged, this, Guarded(this, &TIsoSurfaceEditor::EYPosChange));
}

void TIsoSurfaceEditor::FormShow()
{
    TSurfaceSeriesEditor::FormShow();
    TIsoSurfaceSeries* series = IsoSeries();
    if (!series) return;
    // Without the blocker the formatted text would come back through EYPosChange as an edit. With
    // a format of two decimals, a position of 1.236 would show as 1.24 and then become 1.24.
    const QSignalBlocker blocker(EYPos);
    EYPos->setText(QString::fromStdString(FormatFloat(series->ValueFormat(), series->YPosition())));
}

void TIsoSurfaceEditor::EYPosChange()
{
    TIsoSurfaceSeries* series = IsoSeries();
    if (!series || Loading()) return;
    // Not a number: the conversion error is shown and the position stays.
    series->SetYPosition(StrToFloat(EYPos->text().toStdString()));
}

void DuvIsoSurfaceInitialization()
{
    RegisterEditorFormClass("TIsoSurfaceEditor", &CreateEditorFormOf<TIsoSurfaceEditor>, &TIsoSurfaceEditor::Table());
}

void DuvIsoSurfaceFinalization() { UnregisterEditorFormClass("TIsoSurfaceEditor"); }
