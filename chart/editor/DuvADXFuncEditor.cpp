/*
 * Builds the option page of a directional index function from a control table, carries the period
 * between the function and an up-down, and embeds a pen editor when the tab of a line becomes
 * current. Loading fills the up-down and applying writes it back, each after the base class has
 * done its part. The pens take another path: the tab handler looks them up on the function by
 * property name.
 */
#include "chart/editor/DuvADXFuncEditor.h"

#include <QLineEdit>
#include <QTabWidget>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/graphics/Graphics.h"
#include "platform/core/NumText.h"
#include "platform/ui/Application.h"
#include "platform/ui/UpDown.h"

const TControlTable& TADXFuncEditor::Table()
{
    using K = TControlKind;
    static const TControlTable table{
        .Name = "ADXFuncEditor",
        .Caption = "Function",
        .DesignClient = {312, 213},
        .Rows = {
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Directional index pages",
             .Place = {0, 0, 312, 213}, .Anchors = faAll},
            {.Kind = K::TabSheet, .Name = "TabPeriod", .Caption = "Period", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabUp", .Caption = "Up", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabDown", .Caption = "Down", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LPeriod", .Caption = "&Period:", .Place = {8, 12, 70, 16},
             .Parent = "TabPeriod", .Buddy = "EPeriod"},
            {.Kind = K::Edit, .Name = "EPeriod", .Caption = "Period", .Place = {82, 8, 60, 22}, .Parent = "TabPeriod",
             .Text = "2", .Unbound = kUnboundTakenAtApply},
            {.Kind = K::UpDown, .Name = "UDPeriod", .Caption = "Period", .Place = {142, 8, 16, 22},
             .Parent = "TabPeriod", .Buddy = "EPeriod", .Min = 2, .Max = 32767},
        },
    };
    return table;
}

TADXFuncEditor::TADXFuncEditor(QWidget* owner) : TBaseFunctionEditor(owner, Table())
{
    PageControl1 = Built().Get<QTabWidget>("PageControl1");
    TabPeriod = Built().Control("TabPeriod");
    TabUp = Built().Control("TabUp");
    TabDown = Built().Control("TabDown");
    EPeriod = Built().Get<QLineEdit>("EPeriod");
    UDPeriod = Built().Get<TUpDown>("UDPeriod");
    EnableApplyOnChange({EPeriod}, true);
    connect(PageControl1, &QTabWidget::currentChanged, this, Guarded(this, &TADXFuncEditor::PageControl1Change));
}

void TADXFuncEditor::LoadFromFunction()
{
    TBaseFunctionEditor::LoadFromFunction();
    // The up-down holds whole positions, so the period is rounded before it is shown. Without a
    // function the control keeps its value.
    if (const TDuvFunction* function = Function()) UDPeriod->SetPosition(static_cast<int>(Rnd(function->Period())));
}

void TADXFuncEditor::ApplyToFunction()
{
    TBaseFunctionEditor::ApplyToFunction();
    // The period is taken from the up-down, not parsed from the text of EPeriod.
    if (TDuvFunction* function = Function()) function->SetPeriod(UDPeriod->Position());
}

void TADXFuncEditor::PageControl1Change()
{
    TDuvFunction* function = Function();
    QWidget* tab = PageControl1->currentWidget();
    // The period tab has no pen, so it leaves here, as does a page with no function.
    if (!function || (tab != TabUp && tab != TabDown)) return;
    const char* property = tab == TabUp ? "UpLinePen" : "DownLinePen";
    // The property is looked up before it is read, so a function that lacks it leaves the tab
    // empty.
    if (GetPropInfo(function, property)) EmbedPenTab(tab, dynamic_cast<TPen*>(GetPropValue(function, property).AsObject()));
}

void DuvADXFuncEditorInitialization()
{
    // Table() returns a static, so the address registered here stays valid after the call.
    RegisterEditorFormClass("TADXFuncEditor", &CreateEditorFormOf<TADXFuncEditor>, &TADXFuncEditor::Table());
}

void DuvADXFuncEditorFinalization() { UnregisterEditorFormClass("TADXFuncEditor"); }
