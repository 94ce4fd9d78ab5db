/*
 * Edits a series region tool through a form built from a static table. The check boxes and the
 * transparency are tied to properties by their rows, while the two bounds and the origin pass
 * through text boxes handled by code. LoadControls copies these three numbers from the tool in
 * Tag, and each box writes its own number back when editing ends. The border, pattern and origin
 * line editors are made when their pages are first opened, and LoadControls then moves them to
 * whichever tool is current.
 */
#include "chart/tools/widgets/DuvSeriesRegionEditor.h"

#include <QLineEdit>
#include <QTabWidget>

#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/graphics/DuvPen.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "chart/tools/DuvSeriesRegion.h"
#include "chart/tools/widgets/DuvAnnToolEdit.h"
#include "chart/tools/widgets/DuvAxisToolEdit.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

const TControlTable& TSeriesRegionEditor::Table()
{
    using K = TControlKind;
    // The page control starts below the base class's strip and fills the rest of the 260 design
    // height.
    constexpr int top = TopHeight;
    // ELower and EUpper can be edited only while CBAutoBounds is unticked. EOrigin has no such
    // rule in its row, so an origin can be typed whether or not CBUseOrigin is ticked. Controls
    // inside a group box are placed from the corner of that box, not of the page.
    static const TControlTable table = Extended(
        "SeriesRegionEditor", &TSeriesRegionTool::StaticClass, {360, 260},
        {
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Series region pages",
             .Place = {0, top, 360, 260 - top}, .Anchors = faAll},
            {.Kind = K::TabSheet, .Name = "TabOptions", .Caption = "Options", .Parent = "PageControl1"},
            {.Kind = K::GroupBox, .Name = "GBBounds", .Caption = "&Bounds:", .Place = {8, 6, 160, 100},
             .Parent = "TabOptions"},
            {.Kind = K::CheckBox, .Name = "CBAutoBounds", .Caption = "&Automatic", .Place = {10, 20, 120, 20},
             .Parent = "GBBounds", .Property = "AutoBounds"},
            {.Kind = K::Label, .Name = "LLower", .Caption = "&Lower:", .Place = {10, 48, 50, 16}, .Parent = "GBBounds",
             .Buddy = "ELower"},
            {.Kind = K::Edit, .Name = "ELower", .Accessible = "Lower", .Place = {64, 44, 86, 22}, .Parent = "GBBounds",
             .EnabledBy = "!CBAutoBounds", .Unbound = kDotNumber},
            {.Kind = K::Label, .Name = "LUpper", .Caption = "&Upper:", .Place = {10, 74, 50, 16}, .Parent = "GBBounds",
             .Buddy = "EUpper"},
            {.Kind = K::Edit, .Name = "EUpper", .Accessible = "Upper", .Place = {64, 70, 86, 22}, .Parent = "GBBounds",
             .EnabledBy = "!CBAutoBounds", .Unbound = kDotNumber},
            {.Kind = K::GroupBox, .Name = "GBOrigin", .Caption = "Origin:", .Place = {176, 6, 136, 100},
             .Parent = "TabOptions"},
            {.Kind = K::CheckBox, .Name = "CBUseOrigin", .Caption = "&Use origin", .Place = {10, 20, 116, 20},
             .Parent = "GBOrigin", .Property = "UseOrigin"},
            {.Kind = K::Label, .Name = "LOrigin", .Caption = "&Origin:", .Place = {10, 48, 50, 16}, .Parent = "GBOrigin",
             .Buddy = "EOrigin"},
            {.Kind = K::Edit, .Name = "EOrigin", .Accessible = "Origin", .Place = {10, 70, 116, 22}, .Parent = "GBOrigin",
             .Unbound = kDotNumber},
            {.Kind = K::TabSheet, .Name = "TabFormat", .Caption = "Format", .Parent = "PageControl1"},
            {.Kind = K::Custom, .Name = "ButtonColor1", .Caption = "&Color...", .Place = {8, 8, 100, 25},
             .Parent = "TabFormat", .Class = "TButtonColor"},
            {.Kind = K::CheckBox, .Name = "CBBehind", .Caption = "&Draw Behind", .Place = {8, 42, 200, 20},
             .Parent = "TabFormat", .Property = "DrawBehindSeries"},
            {.Kind = K::Label, .Name = "LTranspCaption", .Caption = "&Transparency:", .Place = {8, 76, 90, 16},
             .Parent = "TabFormat", .Buddy = "TBTransp"},
            {.Kind = K::TrackBar, .Name = "TBTransp", .Accessible = "Transparency", .Place = {100, 70, 150, 28},
             .Parent = "TabFormat", .Property = "Transparency", .Min = 0, .Max = 100, .ShownIn = "LTransp"},
            {.Kind = K::Label, .Name = "LTransp", .Accessible = "Transparency value", .Place = {256, 76, 36, 16},
             .Parent = "TabFormat"},
            {.Kind = K::TabSheet, .Name = "TabBorder", .Caption = "Border", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabPattern", .Caption = "Pattern", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabOrigin", .Caption = "Origin", .Parent = "PageControl1"},
        });
    return table;
}

// The base constructor is given the table, so the controls exist by the time Built() is read. A
// row that is renamed must be renamed in these lookups too.
TSeriesRegionEditor::TSeriesRegionEditor(QWidget* owner) : TSeriesToolEditor(owner, Table())
{
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabOptions = b.Control("TabOptions");
    TabFormat = b.Control("TabFormat");
    TabBorder = b.Control("TabBorder");
    TabPattern = b.Control("TabPattern");
    TabOrigin = b.Control("TabOrigin");
    ELower = b.Get<QLineEdit>("ELower");
    EUpper = b.Get<QLineEdit>("EUpper");
    EOrigin = b.Get<QLineEdit>("EOrigin");
    ButtonColor1 = b.Get<TButtonColor>("ButtonColor1");
    // The page is chosen before currentChanged is connected, so PageControl1Change does not run
    // while the form is being constructed.
    PageControl1->setCurrentWidget(TabOptions);
    // Connected to editingFinished rather than textChanged, so a half-typed number such as "-" is
    // not read while the user is still typing.
    connect(ELower, &QLineEdit::editingFinished, this, Guarded(this, &TSeriesRegionEditor::ELowerChange));
    connect(EUpper, &QLineEdit::editingFinished, this, Guarded(this, &TSeriesRegionEditor::EUpperChange));
    connect(EOrigin, &QLineEdit::editingFinished, this, Guarded(this, &TSeriesRegionEditor::EOriginChange));
    connect(PageControl1, &QTabWidget::currentChanged, this, Guarded(this, &TSeriesRegionEditor::PageControl1Change));
}

// Null when Tag is empty or holds another kind of tool, so each caller tests for it.
TSeriesRegionTool* TSeriesRegionEditor::Region() const { return dynamic_cast<TSeriesRegionTool*>(Tag()); }

// Runs after the base class has loaded its own controls. The embedded editors need attention here
// because they are kept when the tool changes.
void TSeriesRegionEditor::LoadControls()
{
    TSeriesToolEditor::LoadControls();
    TSeriesRegionTool* region = Region();
    // Comes ahead of the null test, so that the button is handed a null link when there is no
    // region.
    ButtonColor1->LinkProperty(region, "Color");
    if (!region) return;
    // The numbers are shown whether or not the bounds are automatic; the tick box decides only
    // whether the two boxes can be edited.
    ShowDotNumber(ELower, region->LowerBound());
    ShowDotNumber(EUpper, region->UpperBound());
    ShowDotNumber(EOrigin, region->Origin());
    // An editor exists only if its page has been opened, hence the tests. One that does exist must
    // be given this region's pen or brush, or it would go on changing the region shown before.
    if (borderEditor_) borderEditor_->RefreshControls(region->GetPen());
    if (patternEditor_) patternEditor_->RefreshControls(region->GetBrush());
    if (originEditor_) originEditor_->RefreshControls(region->OriginPen());
}

// Writes the lower bound alone. It is not compared with the upper bound here, so the order of the
// two is left to the tool. The Loading() test keeps a load from writing to the region.
void TSeriesRegionEditor::ELowerChange()
{
    TSeriesRegionTool* region = Region();
    if (!region || Loading()) return;
    region->SetLowerBound(ReadDotNumber(ELower, region->LowerBound()));
}

void TSeriesRegionEditor::EUpperChange()
{
    TSeriesRegionTool* region = Region();
    if (!region || Loading()) return;
    // The current upper bound is handed over with the box, and the result is set on the tool even
    // if it equals the old value.
    region->SetUpperBound(ReadDotNumber(EUpper, region->UpperBound()));
}

// Sets the number only; whether the origin is used is a separate property, tied to CBUseOrigin by
// the table.
void TSeriesRegionEditor::EOriginChange()
{
    TSeriesRegionTool* region = Region();
    if (!region || Loading()) return;
    region->SetOrigin(ReadDotNumber(EOrigin, region->Origin()));
}

// At most one of the three tests can pass in a call, as a single page is in front. Opening Border
// the first time makes its editor, and coming back to it finds the pointer set and does nothing.
void TSeriesRegionEditor::PageControl1Change()
{
    TSeriesRegionTool* region = Region();
    if (!region) return;
    QWidget* page = PageControl1->currentWidget();
    if (page == TabBorder && !borderEditor_)
        borderEditor_ = EmbedScrolled<TPenDialog>(static_cast<TPen*>(region->GetPen()), TabBorder);
    // The pattern page edits the region's brush, while the pages tested before and after it edit
    // pens.
    if (page == TabPattern && !patternEditor_)
        patternEditor_ = EmbedScrolled<TBrushDialog>(region->GetBrush(), TabPattern);
    // This is a second pen editor, separate from the border's: it works on OriginPen, so the two
    // lines can be styled independently.
    if (page == TabOrigin && !originEditor_)
        originEditor_ = EmbedScrolled<TPenDialog>(static_cast<TPen*>(region->OriginPen()), TabOrigin);
}

void DuvSeriesRegionEditorInitialization()
{
    // Passes the address of the function static table, which is made by this call if no form has
    // needed it yet.
    RegisterEditorFormClass("TSeriesRegionEditor", &CreateEditorFormOf<TSeriesRegionEditor>,
                            &TSeriesRegionEditor::Table());
}

// Removes the entry by the same class name it was registered under.
void DuvSeriesRegionEditorFinalization() { UnregisterEditorFormClass("TSeriesRegionEditor"); }
