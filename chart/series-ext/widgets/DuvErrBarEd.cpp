/*
 * Edits both the plain error series and the error bar with one form. The table joins the width
 * rows from ErrorWidthRows, which other editors can reuse, with colour, style and border rows of
 * its own. The pen editor is made on the first visit to the Border tab, and from then on colour
 * changes pass between it and the colour button. An error bar also gets a "Bar" tab, hides the
 * style choice and keeps its series colour apart from the pen.
 */
#include "chart/series-ext/widgets/DuvErrBarEd.h"

#include <QGroupBox>
#include <QSpinBox>
#include <QTabWidget>

#include "chart/editor/DuvBarEdit.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "chart/series-ext/ErrorBar.h"
#include "chart/series-ext/widgets/DuvEditorTabs.h"

namespace {

// The error bar always draws on top of its bar: the style is not its to choose.
bool ChoosesStyle(TObject& series) { return dynamic_cast<TErrorSeries*>(&series) != nullptr; }

const TControlTable& ErrorTable()
{
    using K = TControlKind;
    const char* o = "TabOptions";
    static const TControlTable table{
        .Name = "ErrorSeriesEditor",
        .Caption = "Error",
        .DesignClient = {340, 226},
        .Edited = &TErrorSeries::StaticClass,
        .Rows = [&] {
            // The shared rows come first because they contain PageControl1 and TabOptions, which
            // the rows added below name as their parents. The lambda runs once, when the static
            // table is first built.
            std::vector<TControlRow> rows = ErrorWidthRows("Error pages", "ErrorWidth", "ErrorWidthUnits");
            rows.insert(rows.end(), {
                {.Kind = K::Custom, .Name = "BColor", .Caption = "&Color...", .Place = {8, 138, 100, 25}, .Parent = o,
                 .Class = "TButtonColor"},
                {.Kind = K::RadioGroup, .Name = "RGStyle", .Caption = "Style:", .Place = {166, 4, 160, 160},
                 .Parent = o, .Property = "ErrorStyle", .EnabledWhen = &ChoosesStyle, .VisibleWhen = &ChoosesStyle},
                {.Kind = K::RadioButton, .Name = "RBLeft", .Caption = "&Left", .Place = {8, 18, 140, 20},
                 .Parent = "RGStyle", .Value = essLeft},
                {.Kind = K::RadioButton, .Name = "RBRight", .Caption = "&Right", .Place = {8, 40, 140, 20},
                 .Parent = "RGStyle", .Value = essRight},
                {.Kind = K::RadioButton, .Name = "RBLeftRight", .Caption = "Left &and Right", .Place = {8, 62, 140, 20},
                 .Parent = "RGStyle", .Value = essLeftRight},
                {.Kind = K::RadioButton, .Name = "RBTop", .Caption = "&Top", .Place = {8, 84, 140, 20},
                 .Parent = "RGStyle", .Value = essTop},
                {.Kind = K::RadioButton, .Name = "RBBottom", .Caption = "&Bottom", .Place = {8, 106, 140, 20},
                 .Parent = "RGStyle", .Value = essBottom},
                {.Kind = K::RadioButton, .Name = "RBTopBottom", .Caption = "T&op and Bottom", .Place = {8, 128, 140, 20},
                 .Parent = "RGStyle", .Value = essTopBottom},
                {.Kind = K::TabSheet, .Name = "TabBorder", .Caption = "Border", .Parent = "PageControl1"},
            });
            return rows;
        }(),
    };
    return table;
}

}  // namespace

// The rows keep the pointers passed in, not copies of the text, so the arguments must outlive the
// returned rows; string literals do. The two properties are parameters because series publish
// their width and units under different names, while the control names stay the same for every
// caller.
std::vector<TControlRow> ErrorWidthRows(const char* pages, const char* widthProperty, const char* unitsProperty)
{
    using K = TControlKind;
    const char* o = "TabOptions";
    return {
        {.Kind = K::VBox, .Name = "LayoutForm", .Margin = 2},
        {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = pages, .Parent = "LayoutForm", .Stretch = 1},
        {.Kind = K::TabSheet, .Name = o, .Caption = "Options", .Parent = "PageControl1"},
        {.Kind = K::Label, .Name = "LWidth", .Caption = "Error &Width:", .Place = {8, 12, 80, 16}, .Parent = o,
         .Buddy = "UDBarWidth"},
        {.Kind = K::SpinEdit, .Name = "UDBarWidth", .Caption = "Error &Width:", .Place = {90, 8, 64, 22}, .Parent = o,
         .Property = widthProperty, .Min = 0, .Max = 10000},
        {.Kind = K::RadioGroup, .Name = "RGWidthUnit", .Caption = "Width Units:", .Place = {8, 38, 146, 66}, .Parent = o,
         .Property = unitsProperty},
        {.Kind = K::RadioButton, .Name = "RBPercent", .Caption = "P&ercent", .Place = {8, 18, 120, 20},
         .Parent = "RGWidthUnit", .Value = ewuPercent},
        {.Kind = K::RadioButton, .Name = "RBPixels", .Caption = "P&ixels", .Place = {8, 40, 120, 20},
         .Parent = "RGWidthUnit", .Value = ewuPixels},
        {.Kind = K::CheckBox, .Name = "CBColorEach", .Caption = "&Color Each", .Place = {8, 114, 120, 20}, .Parent = o,
         .Property = "ColorEachPoint"},
    };
}

const TControlTable& TErrorSeriesEditor::Table() { return ErrorTable(); }

// "PageControl1" and "BColor" are row names handed to the base class, so they must match the
// table; Pages() is used below to reach the page control.
TErrorSeriesEditor::TErrorSeriesEditor(QWidget* owner) : TSeriesEditorForm(owner, Table(), "PageControl1", "BColor", {})
{
    const TBuiltForm& b = Built();
    UDBarWidth = b.Get<QSpinBox>("UDBarWidth");
    RGWidthUnit = b.Get<QGroupBox>("RGWidthUnit");
    BColor = b.Get<TButtonColor>("BColor");
    TabBorder = b.Control("TabBorder");
    BColor->OnClick = [this] {
        // The edit passed in is empty: the call is made for what EditSeries does around an edit,
        // not for a change made here.
        EditSeries([] {});
        // The whiskers' pen follows the series colour: its editor shows the new one.
        if (penEditor_ && ErrorSeries()) penEditor_->RefreshControls(ErrorSeries()->ErrorPen());
    };
    // Fires for each page change; BorderShown itself checks whether the new page is the Border
    // tab.
    connect(Pages(), &QTabWidget::currentChanged, this, [this] { RunUnlessLoading(this, [this] { BorderShown(); }); });
}

TCustomErrorSeries* TErrorSeriesEditor::ErrorSeries() const { return dynamic_cast<TCustomErrorSeries*>(Series()); }

void TErrorSeriesEditor::FormShow()
{
    TSeriesEditorForm::FormShow();
    // Only an error bar gets the "Bar" tab, and bar_ keeps a second show from adding it again. The
    // plain error series leaves here.
    if (!ErrorSeries() || bar_ || !dynamic_cast<TErrorBarSeries*>(Series())) return;
    bar_ = InsertBarEditorTab(*this, Series());
}

void TErrorSeriesEditor::BorderShown()
{
    TCustomErrorSeries* series = ErrorSeries();
    // The pen editor is built once, and only when the Border tab is really the current page, so a
    // user who never opens it pays nothing for it.
    if (!series || penEditor_ || Pages()->currentWidget() != TabBorder) return;
    penEditor_ = TPenDialog::Embed(series->ErrorPen(), TabBorder);
    // Connected only after embedding, so PenChanged hears changes made from this point on.
    penEditor_->OnChange = [this](TPenDialog*) { PenChanged(); };
}

void TErrorSeriesEditor::PenChanged()
{
    TCustomErrorSeries* series = ErrorSeries();
    // For an error bar the series colour is not tied to the pen: recolouring the whiskers must
    // leave it as it is, so the method stops here.
    if (!series || dynamic_cast<TErrorBarSeries*>(series)) return;
    // On the plain error series pen and series share one colour. A pen turned red makes the series
    // red, and the button is then repainted to show it. The opposite direction is handled by
    // BColor->OnClick.
    series->SetSeriesColor(series->ErrorPen()->Color());
    BColor->update();
}

void DuvErrBarEdInitialization()
{
    RegisterEditorFormClass("TErrorSeriesEditor", &CreateEditorFormOf<TErrorSeriesEditor>, &TErrorSeriesEditor::Table());
}

void DuvErrBarEdFinalization() { UnregisterEditorFormClass("TErrorSeriesEditor"); }
