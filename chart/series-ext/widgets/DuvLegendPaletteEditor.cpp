/*
 * Edits a legend palette tool through table-bound rows, a units box handled by hand, and page
 * editors made when a page is visited. The constructor finds the controls, connects the two
 * handlers and registers a maker for each page that needs an editor. LoadControls fills the series
 * chooser and the units box from the tool, while CBUnitsChange writes the units back and holds the
 * position within range. Everything reaches the tool through Palette(), which reads the form's tag
 * anew on each call, so the form can serve one tool after another.
 */
#include "chart/series-ext/widgets/DuvLegendPaletteEditor.h"

#include <QComboBox>
#include <QTabWidget>

#include "chart/editor/DuvEdiAxis.h"
#include "chart/editor/DuvEdiPane.h"
#include "chart/editor/DuvEdiTitl.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvPoEdi.h"
#include "chart/engine/DuvProcs.h"
#include "chart/series-ext/DuvLegendPalette.h"
#include "chart/series-ext/DuvPolarGrid.h"
#include "chart/series-ext/DuvSurfaPalette.h"
#include "chart/series-ext/widgets/DuvEditorTabs.h"
#include "chart/tools/widgets/DuvAnnToolEdit.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

const TControlTable& TLegendPaletteEditor::Table()
{
    using K = TControlKind;
    constexpr int top = TopHeight;
    // The page control starts TopHeight down and is 300 high, so a client height of top + 300 ends
    // at its lower edge: a top of 40 would give pages from 40 to 340. The order of the units'
    // choices matters too, because LoadControls and CBUnitsChange take index 0 for percent and
    // index 1 for pixels. The tab sheets from "TabPanel" on have no rows of their own, as
    // AddPageEditors supplies their content.
    static const TControlTable table = Extended(
        "LegendPaletteEditor", &TLegendPaletteTool::StaticClass, {420, top + 300},
        {
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Legend palette pages",
             .Place = {0, top, 420, 300}, .Anchors = faAll},
            {.Kind = K::TabSheet, .Name = "TabOptions", .Caption = "Options", .Parent = "PageControl1"},
            {.Kind = K::RadioGroup, .Name = "RGAxis", .Caption = "Axis:", .Place = {8, 8, 130, 100},
             .Parent = "TabOptions", .Property = "Axis"},
            {.Kind = K::RadioButton, .Name = "RBDefault", .Caption = "&Default", .Place = {10, 22, 110, 20},
             .Parent = "RGAxis", .Value = laDefault},
            {.Kind = K::RadioButton, .Name = "RBOther", .Caption = "Oth&er", .Place = {10, 46, 110, 20},
             .Parent = "RGAxis", .Value = laOther},
            {.Kind = K::RadioButton, .Name = "RBBoth", .Caption = "Bo&th", .Place = {10, 70, 110, 20},
             .Parent = "RGAxis", .Value = laBoth},
            {.Kind = K::CheckBox, .Name = "CBTransp", .Caption = "&Transparent", .Place = {150, 14, 150, 20},
             .Parent = "TabOptions", .Property = "Transparent"},
            {.Kind = K::CheckBox, .Name = "CBSmooth", .Caption = "Sm&ooth", .Place = {150, 38, 150, 20},
             .Parent = "TabOptions", .Property = "Smooth"},
            {.Kind = K::CheckBox, .Name = "CBVertical", .Caption = "&Vertical", .Place = {150, 62, 150, 20},
             .Parent = "TabOptions", .Property = "Vertical"},
            {.Kind = K::CheckBox, .Name = "CBInverted", .Caption = "&Inverted", .Place = {150, 86, 150, 20},
             .Parent = "TabOptions", .Property = "Inverted"},
            {.Kind = K::TabSheet, .Name = "TabPosition", .Caption = "Position", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LLeft", .Caption = "L&eft:", .Place = {8, 12, 60, 16}, .Parent = "TabPosition",
             .Buddy = "UDLeft"},
            {.Kind = K::SpinEdit, .Name = "UDLeft", .Accessible = "Left", .Place = {72, 8, 80, 22},
             .Parent = "TabPosition", .Property = "Left", .Min = -32000, .Max = 32000, .Frequency = 5},
            {.Kind = K::Label, .Name = "LTop", .Caption = "T&op:", .Place = {8, 42, 60, 16}, .Parent = "TabPosition",
             .Buddy = "UDTop"},
            {.Kind = K::SpinEdit, .Name = "UDTop", .Accessible = "Top", .Place = {72, 38, 80, 22},
             .Parent = "TabPosition", .Property = "Top", .Min = -32000, .Max = 32000, .Frequency = 5},
            {.Kind = K::Label, .Name = "LUnits", .Caption = "&Units:", .Place = {8, 72, 60, 16},
             .Parent = "TabPosition", .Buddy = "CBUnits"},
            {.Kind = K::ComboBox, .Name = "CBUnits", .Accessible = "Units", .Place = {72, 68, 100, 22},
             .Parent = "TabPosition", .Choices = {"Percent", "Pixels"},
             .Unbound = "also holds the position within 100 when it turns to percent"},
            {.Kind = K::TabSheet, .Name = "TabSize", .Caption = "Size", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LWidth", .Caption = "&Width:", .Place = {8, 12, 60, 16}, .Parent = "TabSize",
             .Buddy = "UDWidth"},
            {.Kind = K::SpinEdit, .Name = "UDWidth", .Accessible = "Width", .Place = {72, 8, 80, 22},
             .Parent = "TabSize", .Property = "Width", .Min = 0, .Max = 32000},
            {.Kind = K::Label, .Name = "LHeight", .Caption = "&Height:", .Place = {8, 42, 60, 16}, .Parent = "TabSize",
             .Buddy = "UDHeight"},
            {.Kind = K::SpinEdit, .Name = "UDHeight", .Accessible = "Height", .Place = {72, 38, 80, 22},
             .Parent = "TabSize", .Property = "Height", .Min = 0, .Max = 32000},
            {.Kind = K::TabSheet, .Name = "TabPanel", .Caption = "Panel", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabAxes", .Caption = "Axes", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabLines", .Caption = "Lines", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabBorder", .Caption = "Border", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabPointer", .Caption = "Pointer", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabTitles", .Caption = "Titles", .Parent = "PageControl1"},
        });
    return table;
}

TLegendPaletteEditor::TLegendPaletteEditor(QWidget* owner) : TSeriesToolEditor(owner, Table())
{
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabOptions = b.Control("TabOptions");
    TabPosition = b.Control("TabPosition");
    TabSize = b.Control("TabSize");
    TabPanel = b.Control("TabPanel");
    TabAxes = b.Control("TabAxes");
    TabLines = b.Control("TabLines");
    TabBorder = b.Control("TabBorder");
    TabPointer = b.Control("TabPointer");
    TabTitles = b.Control("TabTitles");
    CBUnits = b.Get<QComboBox>("CBUnits");
    // The first page is chosen before currentChanged is connected, so this call does not run
    // PageControl1Change while the page makers are still missing.
    PageControl1->setCurrentWidget(TabOptions);
    connect(CBUnits, &QComboBox::currentIndexChanged, this, Guarded(this, &TLegendPaletteEditor::CBUnitsChange));
    connect(PageControl1, &QTabWidget::currentChanged, this, Guarded(this, &TLegendPaletteEditor::PageControl1Change));
    // Only hands over the makers; no page editor is built by the callbacks until they are called.
    AddPageEditors();
}

// Gives null when there is no tag or the tag is an object of another class. The handlers here stop
// on null, and PageControl1Change tests for it before it visits a page, since the page makers use
// the result directly.
TLegendPaletteTool* TLegendPaletteEditor::Palette() const { return dynamic_cast<TLegendPaletteTool*>(Tag()); }

TDuvEditorForm* TLegendPaletteEditor::PageEditor(QWidget* page) const { return pageEditors_.Editor(page); }

void TLegendPaletteEditor::LoadControls()
{
    TSeriesToolEditor::LoadControls();
    TLegendPaletteTool* tool = Palette();
    if (!tool) return;
    // Two calls fill one combo box, which has to end up with both kinds of series. Only the first
    // passes true, so keep their order and their flags together.
    FillSeriesCombo(CBSeries, TCustom3DPaletteSeries::StaticClass(), true);
    FillSeriesCombo(CBSeries, TPolarGridSeries::StaticClass(), false);
    // The units box is not bound by the table and is set here. It is set quietly, so that loading
    // does not run CBUnitsChange and cap the tool's position. Units other than muPixels show as
    // "Percent".
    SetIndexQuietly(CBUnits, tool->PositionUnits() == muPixels ? 1 : 0);
}

// Writes the chosen units to the tool and, for percent, brings a position that was counted in
// pixels back to 100 at most. Index 1 means pixels and returns early, as pixels have no such
// limit. Any other index takes the percent path.
void TLegendPaletteEditor::CBUnitsChange()
{
    TLegendPaletteTool* tool = Palette();
    if (!tool || Loading()) return;
    if (CBUnits->currentIndex() == 1) {
        tool->SetPositionUnits(muPixels);
        return;
    }
    tool->SetPositionUnits(muPercent);
    // Only the upper end is capped. A left of 250 and a top of 40 become 100 and 40, and a
    // negative position stays as it is.
    tool->SetLeft(CappedPercent(tool->Left()));
    tool->SetTop(CappedPercent(tool->Top()));
    // The capping changed the tool behind the position boxes, so the controls are loaded again to
    // show the new numbers.
    LoadUnderFlag();
}

void TLegendPaletteEditor::PageControl1Change()
{
    // The makers dereference Palette(), so no page is visited while the form has no tool.
    if (Palette()) pageEditors_.Visit(PageControl1->currentWidget());
}

// Pairs six pages with the callbacks that make their editors. "Options", "Position" and "Size" are
// not among them because the table gives them their controls. Each callback asks for the tool or
// its chart when it runs, so it must not keep a pointer taken while the form was being built.
void TLegendPaletteEditor::AddPageEditors()
{
    // Each made for the tool shown, again for each other tool shown.
    auto chart = [this]() -> TCustomChart& { return Palette()->PaletteChart(); };
    pageEditors_.Add(TabPanel, [chart](QWidget* page) { return TFormDuvPanel::Embed(page, &chart()); });
    // The axis page edits the left axis of the scale's chart. The form is made by hand here, so it
    // also has to be translated and put into the scrolling host by hand.
    pageEditors_.Add(TabAxes, [chart](QWidget* page) {
        auto* axis = new TFormDuvAxis(page, chart().LeftAxis());
        TranslateControl(axis);
        EmbedForm(axis, ScrolledHost(page));
        return axis;
    });
    // Pen() gives a reference and Border() a pointer, which is why only this one takes an address.
    // Both are passed on as a plain TPen pointer.
    pageEditors_.Add(TabLines, [this](QWidget* page) {
        return EmbedScrolled<TPenDialog>(static_cast<TPen*>(&Palette()->Pen()), page);
    });
    pageEditors_.Add(TabBorder, [this](QWidget* page) {
        return EmbedScrolled<TPenDialog>(static_cast<TPen*>(Palette()->Border()), page);
    });
    pageEditors_.Add(TabPointer, [this](QWidget* page) { return TSeriesPointerEditor::Embed(Palette()->Pointer(), page); });
    pageEditors_.Add(TabTitles, [chart](QWidget* page) {
        auto* titles = new TFormDuvTitle(page, chart().Title(), &chart());
        titles->SetAlign(alClient);
        // Its pages are lower than the title page's own: it scrolls.
        EmbedFormScrolled(titles, page, titles->Tag());
        return titles;
    });
}

void DuvLegendPaletteEditorInitialization()
{
    RegisterEditorFormClass("TLegendPaletteEditor", &CreateEditorFormOf<TLegendPaletteEditor>,
                            &TLegendPaletteEditor::Table());
}

void DuvLegendPaletteEditorFinalization() { UnregisterEditorFormClass("TLegendPaletteEditor"); }
