/*
 * Edits the colours, fill style and point gap of an equi-volume series. The fill style is bound
 * through the table, the colour buttons are linked to their properties at each show, and the gap
 * has its own handler because the series must also announce changed data. Loading sets the gap
 * quietly, so that showing a series does not count as an edit.
 */
#include "chart/series-ext/widgets/DuvEquiVolEdi.h"

#include <QComboBox>
#include <QSpinBox>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "chart/series-ext/DuvEquiVolume.h"

namespace {

const TControlTable& EquiVolumeEditorTable()
{
    using K = TControlKind;
    static const TControlTable table{
        .Name = "EquiVolumeEditor",
        .Caption = "Equi Volume",
        .DesignClient = {300, 130},
        .Edited = &TEquiVolumeSeries::StaticClass,
        .Rows = {
            {.Kind = K::Custom, .Name = "BUpColor", .Caption = "&Up Close...", .Place = {8, 8, 130, 25},
             .Class = "TButtonColor"},
            {.Kind = K::Custom, .Name = "BDownColor", .Caption = "&Down Close...", .Place = {144, 8, 130, 25},
             .Class = "TButtonColor"},
            {.Kind = K::Label, .Name = "LColorStyle", .Caption = "&Box Fill Style:", .Place = {8, 48, 96, 16},
             .Buddy = "CBColorStyle"},
            {.Kind = K::ComboBox, .Name = "CBColorStyle", .Caption = "&Box Fill Style:", .Place = {108, 44, 120, 22},
             .Property = "BoxFillStyle", .Choices = {"FillToClose", "Outline"}},
            {.Kind = K::Label, .Name = "LPGap", .Caption = "&PointGap:", .Place = {8, 82, 96, 16}, .Buddy = "UDPGap"},
            {.Kind = K::SpinEdit, .Name = "UDPGap", .Caption = "&PointGap:", .Place = {108, 78, 64, 22}, .Min = 0,
             .Max = 1200, .Unbound = "also tells the series its data changed: the boxes' places come from it"},
        }};
    return table;
}

}  // namespace

const TControlTable& TEquiVolumeEditor::Table() { return EquiVolumeEditorTable(); }

TEquiVolumeEditor::TEquiVolumeEditor(QWidget* owner) : TFinancialSeriesEditor(owner, Table(), "", "", {})
{
    const TBuiltForm& b = Built();
    BUpColor = b.Get<TButtonColor>("BUpColor");
    BDownColor = b.Get<TButtonColor>("BDownColor");
    UDPGap = b.Get<QSpinBox>("UDPGap");
    // The setter repaints; the boxes' places come from the data, which the series tells about.
    connect(UDPGap, &QSpinBox::valueChanged, this, [this](int value) {
        Edit<TEquiVolumeSeries>([value](TEquiVolumeSeries& s) {
            // An unchanged gap stops here, so the series does not announce new data for nothing.
            if (s.PointGap() == value) return;
            s.SetPointGap(value);
            // Must follow SetPointGap, so that whoever reacts to the notice already reads the new
            // gap.
            s.NotifyDataChanged();
        });
    });
}

void TEquiVolumeEditor::FormShow()
{
    auto* series = dynamic_cast<TEquiVolumeSeries*>(Series());
    if (series) {
        // The button rows in the table name no Property, so this is where they learn which colour
        // they edit. It is repeated at each show, as the form may by then have another series.
        BUpColor->LinkProperty(series, "UpCloseColor");
        BDownColor->LinkProperty(series, "DownCloseColor");
    }
    TFinancialSeriesEditor::FormShow();
    if (series) InsertPointerTabsOnce({{"Volume", series->VolumePointer()}});
}

void TEquiVolumeEditor::LoadSeries()
{
    TFinancialSeriesEditor::LoadSeries();
    // Set without valueChanged, which would otherwise run the edit handler connected in the
    // constructor.
    if (const auto* series = dynamic_cast<TEquiVolumeSeries*>(Series())) SetValueQuietly(UDPGap, series->PointGap());
    // The buttons draw a colour that lives in the series, so they are repainted in case it changed
    // elsewhere.
    BUpColor->update();
    BDownColor->update();
}

void DuvEquiVolEdiInitialization()
{
    RegisterEditorFormClass("TEquiVolumeEditor", &CreateEditorFormOf<TEquiVolumeEditor>, &TEquiVolumeEditor::Table());
}

void DuvEquiVolEdiFinalization() { UnregisterEditorFormClass("TEquiVolumeEditor"); }
