/*
 * Extends the annotation editor with a page for the buttons of a page number tool, which holds an
 * inner page control of its own. The constructor registers a factory for each inner tab in
 * buttonPages_, and PageButtonsChange asks that object to visit the current tab, from the tab
 * signal or when the form shows. The accessors read the editors back from buttonPages_ and cast
 * them to the type their factory makes, so a factory and its accessor must change together.
 */
#include "chart/tools/widgets/DuvPageNumToolEditor.h"

#include <QCheckBox>
#include <QSpinBox>
#include <QTabWidget>

#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/tools/DuvPageNumTool.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

const TControlTable& TPageNumToolEdit::Table()
{
    using K = TControlKind;
    // The rows name PageControl1 as a parent without declaring it: that control comes from the
    // annotation editor's rows, which this table extends. PageButtons is declared here and must
    // precede the three sheets that name it.
    static const TControlTable table = Extended(
        "PageNumToolEdit", &TPageNumTool::StaticClass,
        {
            {.Kind = K::TabSheet, .Name = "TabButtons", .Caption = "Buttons", .Parent = "PageControl1"},
            {.Kind = K::CheckBox, .Name = "CBButtons", .Caption = "&Show buttons", .Place = {8, 8, 110, 20},
             .Parent = "TabButtons", .Property = "ShowButtons"},
            {.Kind = K::Label, .Name = "LButtonWidth", .Caption = "Button &width:", .Place = {122, 10, 88, 16},
             .Parent = "TabButtons", .Buddy = "UDButtonWidth"},
            {.Kind = K::SpinEdit, .Name = "UDButtonWidth", .Accessible = "Button width", .Place = {212, 6, 70, 22},
             .Parent = "TabButtons", .Property = "ButtonWidth", .Min = 0, .Max = 1000},
            {.Kind = K::PageControl, .Name = "PageButtons", .Accessible = "Button pages", .Place = {2, 34, 290, 186},
             .Parent = "TabButtons"},
            {.Kind = K::TabSheet, .Name = "TabEnabled", .Caption = "Enabled Button", .Parent = "PageButtons"},
            {.Kind = K::TabSheet, .Name = "TabDisabled", .Caption = "Disabled Button", .Parent = "PageButtons"},
            {.Kind = K::TabSheet, .Name = "TabButtonBorder", .Caption = "Border", .Parent = "PageButtons"},
        });
    return table;
}

TPageNumToolEdit::TPageNumToolEdit(QWidget* owner) : TAnnotationToolEdit(owner, Table())
{
    const TBuiltForm& b = Built();
    TabButtons = b.Control("TabButtons");
    PageButtons = b.Get<QTabWidget>("PageButtons");
    TabEnabled = b.Control("TabEnabled");
    TabDisabled = b.Control("TabDisabled");
    TabButtonBorder = b.Control("TabButtonBorder");
    // Looks the tool up at the time of the call. The factories below each keep a copy of this
    // lambda, so they work on the tool shown when a tab is visited and not on whatever was set
    // during construction.
    auto tool = [this] { return dynamic_cast<TPageNumTool*>(Tool()); };
    buttonPages_.Add(TabEnabled, [tool](QWidget* tab) -> TDuvEditorForm* {
        return tool() ? EmbedScrolled<TBrushDialog>(&tool()->EnabledBrush(), tab) : nullptr;
    });
    buttonPages_.Add(TabDisabled, [tool](QWidget* tab) -> TDuvEditorForm* {
        return tool() ? EmbedScrolled<TBrushDialog>(&tool()->DisabledBrush(), tab) : nullptr;
    });
    // The border is drawn with a pen, so this tab gets a pen dialog where the other two get brush
    // dialogs; BorderEditor() depends on that.
    buttonPages_.Add(TabButtonBorder, [tool](QWidget* tab) -> TDuvEditorForm* {
        return tool() ? EmbedScrolled<TPenDialog>(static_cast<TPen*>(&tool()->ButtonPen()), tab) : nullptr;
    });
    connect(PageButtons, &QTabWidget::currentChanged, this, Guarded(this, &TPageNumToolEdit::PageButtonsChange));
}

void TPageNumToolEdit::FormShow()
{
    TAnnotationToolEdit::FormShow();
    // The inner tab that is already current when the form opens sends no currentChanged signal, so
    // its visit has to be requested here, once the base has done its own showing.
    PageButtonsChange();
}

void TPageNumToolEdit::PageButtonsChange()
{
    // Without a page number tool the factories would return null, so the visit is not even
    // started.
    if (dynamic_cast<TPageNumTool*>(Tool())) buttonPages_.Visit(PageButtons->currentWidget());
}

// The static_cast is valid because the factory added for TabEnabled makes nothing but a
// TBrushDialog; a null editor stays null.
TBrushDialog* TPageNumToolEdit::EnabledEditor() const { return static_cast<TBrushDialog*>(buttonPages_.Editor(TabEnabled)); }

TBrushDialog* TPageNumToolEdit::DisabledEditor() const
{
    return static_cast<TBrushDialog*>(buttonPages_.Editor(TabDisabled));
}

TPenDialog* TPageNumToolEdit::BorderEditor() const { return static_cast<TPenDialog*>(buttonPages_.Editor(TabButtonBorder)); }

void DuvPageNumToolEditorInitialization()
{
    RegisterEditorFormClass("TPageNumToolEdit", &CreateEditorFormOf<TPageNumToolEdit>, &TPageNumToolEdit::Table());
}

void DuvPageNumToolEditorFinalization() { UnregisterEditorFormClass("TPageNumToolEdit"); }
