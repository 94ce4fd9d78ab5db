/*
 * Extends the organization series' editor for tree maps, reusing its table, pages and item
 * selection. The table is a changed copy of the base one with more rows, and most new controls are
 * bound to properties. The value edit is the exception: ItemLoaded fills it for an item, and
 * EValueChange writes typed numbers back to the selected one. The palette page embeds the 3D grid
 * series' editor.
 */
#include "chart/series-ext/widgets/DuvTreeMapSeriesEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <string_view>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/series-ext/DuvSurfaPalette.h"
#include "chart/series-ext/widgets/DuvGriEd.h"
#include "platform/core/NumText.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"
#include "platform/ui/TypedNumber.h"

namespace {

const TControlTable& TreeMapTable()
{
    using K = TControlKind;
    // The lambda runs once, on the first call, and works on a copy, so the organization editor's
    // own table stays as it is.
    static const TControlTable table = [] {
        TControlTable t = TOrgSeriesEditor::Table();
        t.Name = "TreeMapSeriesEditor";
        t.Caption = "Tree Map";
        t.Edited = &TTreeMapSeries::StaticClass;
        const std::vector<TControlRow> rows{
            {.Kind = K::Label, .Name = "LTiling", .Caption = "&Tiling style:", .Place = {8, 134, 100, 16},
             .Parent = "TabOptions", .Buddy = "CBTilingStyle"},
            {.Kind = K::ComboBox, .Name = "CBTilingStyle", .Caption = "&Tiling style:", .Place = {110, 130, 120, 22},
             .Parent = "TabOptions", .Property = "MapStyle", .Choices = {"Slice & Dice", "Strip"}},
            {.Kind = K::Label, .Name = "LFlat2", .Caption = "Text &alignment:", .Place = {8, 164, 100, 16},
             .Parent = "TabOptions", .Buddy = "ComboFlat2"},
            {.Kind = K::ComboBox, .Name = "ComboFlat2", .Caption = "Text &alignment:", .Place = {110, 160, 120, 22},
             .Parent = "TabOptions", .Property = "Format.TextAlignment", .Choices = {"Left", "Right", "Center"}},
            {.Kind = K::CheckBox, .Name = "CBoxColorEach", .Caption = "&Color each point", .Place = {8, 190, 200, 20},
             .Parent = "TabOptions", .Property = "ColorEachPoint"},
            {.Kind = K::Label, .Name = "LColorStyle", .Caption = "Color &Style:", .Place = {8, 222, 100, 16},
             .Parent = "TabOptions", .Buddy = "CBColorStyle"},
            {.Kind = K::ComboBox, .Name = "CBColorStyle", .Caption = "Color &Style:", .Place = {110, 218, 120, 22},
             .Parent = "TabOptions", .Property = "ColorStyle", .Choices = {"By Level", "By Value"}},
            // Beside "Visible": a row below it would end past the item pages' sheet.
            {.Kind = K::Label, .Name = "LValue", .Caption = "Value:", .Place = {130, 166, 44, 16}, .Parent = "TabText",
             .Buddy = "EValue"},
            {.Kind = K::Edit, .Name = "EValue", .Caption = "Value:", .Place = {176, 162, 100, 22}, .Parent = "TabText",
             .Unbound = TOrgSeriesEditor::kOfTheItem},
            {.Kind = K::TabSheet, .Name = "TabPalette", .Caption = "Palette", .Parent = "PageControl1"},
        };
        // The inherited row stays in the table but loses its binding, because the edited class is
        // now TTreeMapSeries. The text in Unbound records why no property is named.
        for (TControlRow& row : t.Rows)
            if (std::string_view(row.Name) == "CBLineStyle") {
                row.Property = "";
                row.Unbound = "an organization chart's line style; a tree map has none";
            }
        // Appended at the end, the new rows come after the inherited sheets and page control they
        // name as Parent.
        t.Rows.insert(t.Rows.end(), rows.begin(), rows.end());
        return t;
    }();
    return table;
}

}  // namespace

TTreeMapSeriesEditor::TTreeMapSeriesEditor(QWidget* owner) : TOrgSeriesEditor(owner, TreeMapTable())
{
    const TBuiltForm& b = Built();
    TabPalette = b.Control("TabPalette");
    EValue = b.Get<QLineEdit>("EValue");
    // The palette's colours are those of its hidden series.
    tabs_.Add(TabPalette, [this](QWidget* tab) {
        return TDuvEditorForm::Embed<TGrid3DSeriesEditor>(&TreeMap()->Palette()->Series(), tab);
    });
    // textEdited fires for the user's typing but not for setText, so loading an item does not
    // write its value back.
    connect(EValue, &QLineEdit::textEdited, this, Guarded(this, &TTreeMapSeriesEditor::EValueChange));
}

const TControlTable& TTreeMapSeriesEditor::Table() { return TreeMapTable(); }

// Shows the value of the given item in the series' own ValueFormat. The text may therefore be
// rounded: with a format of one decimal, 2.345 appears as 2.3, while the series keeps 2.345 until
// the user types.
void TTreeMapSeriesEditor::ItemLoaded(int item)
{
    TTreeMapSeries* series = TreeMap();
    if (!series) return;
    const QSignalBlocker quiet(EValue);
    EValue->setText(QString::fromStdString(FormatFloat(series->ValueFormat(), series->GetYValue(item))));
}

void TTreeMapSeriesEditor::EValueChange()
{
    TTreeMapSeries* series = TreeMap();
    // A negative index means that no item is selected, and the upper test rejects an index beyond
    // the points: with 5 points, 0 to 4 pass.
    const int item = SelectedItem();
    if (!Writable() || item < 0 || item >= series->PointCount()) return;
    // Text that is no number yet, such as a lone minus sign, gives no value, so the item keeps its
    // old one while the user goes on typing.
    const std::optional<double> value = TypedNumber(EValue);
    if (!value) return;
    series->SetYValue(item, *value);
    series->RequestRepaint();
}

void DuvTreeMapSeriesEditorInitialization()
{
    RegisterEditorFormClass("TTreeMapSeriesEditor", &CreateEditorFormOf<TTreeMapSeriesEditor>,
                            &TTreeMapSeriesEditor::Table());
}

void DuvTreeMapSeriesEditorFinalization() { UnregisterEditorFormClass("TTreeMapSeriesEditor"); }
