/*
 * Edits one legend symbol on a set of pages built from a control table. Rows of the table that
 * name a property are tied to the symbol by the base form, while the border, gradient, shadow and
 * emboss pages start empty and get an editor of their own when first opened. The symbol arrives
 * through RefreshControls or the form's tag and is kept in symbol_, which the page handler needs
 * before it can make anything. A later load passes the new symbol's parts on to the page editors
 * that exist by then.
 */
#include "chart/editor/DuvSymbolEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QTabWidget>

#include "chart/editor/DuvEdiGrad.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvShadowEditor.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/DuvProcs.h"
#include "chart/graphics/DuvShadow.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

namespace {

const TControlTable& SymbolEditorTable()
{
    using K = TControlKind;
    // Built on the first call and shared by the constructor and the class registration. Parent,
    // Buddy and the constructor's lookups refer to rows by their Name, so a renamed row must be
    // changed in all of these places. The last four tab sheets have no rows of their own because
    // PageControl1Change fills them.
    static const TControlTable table{
        .Name = "SymbolEditor",
        .Caption = "Legend Symbol Editor",
        .DesignClient = {320, 230},
        .Edited = &TLegendSymbol::StaticClass,
        .Rows = {
            {.Kind = K::VBox, .Name = "LayoutForm", .Margin = 2},
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Symbol pages", .Parent = "LayoutForm",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = "TabOptions", .Caption = "Options", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LSymbolPos", .Caption = "&Position:", .Place = {8, 10, 60, 16},
             .Parent = "TabOptions", .Buddy = "CBSymbolPos"},
            {.Kind = K::ComboBox, .Name = "CBSymbolPos", .Caption = "&Position:", .Place = {72, 6, 100, 22},
             .Parent = "TabOptions", .Property = "Position", .Choices = {"Left", "Right"}, .WhileShown = true},
            {.Kind = K::CheckBox, .Name = "CBContinuous", .Caption = "&Continuous", .Place = {8, 36, 150, 20},
             .Parent = "TabOptions", .Property = "Continuous"},
            {.Kind = K::CheckBox, .Name = "CBVisible", .Caption = "&Visible", .Place = {8, 60, 150, 20},
             .Parent = "TabOptions", .Property = "Visible"},
            {.Kind = K::CheckBox, .Name = "CBSymPen", .Caption = "&Default border", .Place = {8, 84, 150, 20},
             .Parent = "TabOptions", .Property = "DefaultPen"},
            {.Kind = K::TabSheet, .Name = "TabSize", .Caption = "Size", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LColWi", .Caption = "&Width:", .Place = {8, 10, 56, 16}, .Parent = "TabSize",
             .Buddy = "SEColWi"},
            {.Kind = K::SpinEdit, .Name = "SEColWi", .Caption = "&Width:", .Place = {66, 6, 64, 22}, .Parent = "TabSize",
             .Property = "Width", .Min = 0, .Max = 100, .Frequency = 5, .WhileShown = true},
            {.Kind = K::ComboBox, .Name = "CBColWUnits", .Accessible = "Width units", .Place = {140, 6, 90, 22},
             .Parent = "TabSize", .Property = "WidthUnits", .Choices = {"Percent", "Pixels"},
             .WhileShown = true},
            {.Kind = K::Label, .Name = "LColHe", .Caption = "&Height:", .Place = {8, 38, 56, 16}, .Parent = "TabSize",
             .Buddy = "SEColHe"},
            {.Kind = K::SpinEdit, .Name = "SEColHe", .Caption = "&Height:", .Place = {66, 34, 64, 22}, .Parent = "TabSize",
             .Property = "Height", .Min = 0, .Max = 100, .Frequency = 5, .WhileShown = true},
            {.Kind = K::ComboBox, .Name = "CBColHUnits", .Accessible = "Height units", .Place = {140, 34, 90, 22},
             .Parent = "TabSize", .Property = "HeightUnits", .Choices = {"Percent", "Pixels"},
             .WhileShown = true},
            {.Kind = K::CheckBox, .Name = "CBSquared", .Caption = "&Squared", .Place = {8, 64, 150, 20},
             .Parent = "TabSize", .Property = "Squared"},
            {.Kind = K::TabSheet, .Name = "TabBorder", .Caption = "Border", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabGradient", .Caption = "Gradient", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabShadow", .Caption = "Shadow", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabEmboss", .Caption = "Emboss", .Parent = "PageControl1"},
        },
    };
    return table;
}

}  // namespace

TSymbolEditor::TSymbolEditor(QWidget* owner) : TDuvEditorForm(owner)
{
    // The controls exist only after this call, so the lookups and the connection below must follow
    // it.
    BuildControls(SymbolEditorTable());
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabBorder = b.Control("TabBorder");
    TabGradient = b.Control("TabGradient");
    TabShadow = b.Control("TabShadow");
    TabEmboss = b.Control("TabEmboss");

    // Connected after the build, so the pages added while building do not reach the handler.
    connect(PageControl1, &QTabWidget::currentChanged, this, Guarded(this, &TSymbolEditor::PageControl1Change));
}

TSymbolEditor::~TSymbolEditor() = default;

const TControlTable& TSymbolEditor::Table() { return SymbolEditorTable(); }

TSymbolEditor* TSymbolEditor::Embed(TLegendSymbol* symbol, QWidget* sheet)
{
    auto* editor = new TSymbolEditor(sheet);
    editor->SetAlign(alClient);
    // The symbol is bound before the form is placed on the sheet, so symbol_ is set by the time a
    // page can be opened.
    editor->RefreshControls(symbol);
    EmbedForm(editor, sheet);
    return editor;
}

void TSymbolEditor::RefreshControls(TPersistent* symbol)
{
    auto* s = dynamic_cast<TLegendSymbol*>(symbol);
    // An object of another class is ignored like null: the editor stays on the symbol it had.
    if (!s) return;
    symbol_ = s;
    TDuvEditorForm::RefreshControls(s);
}

void TSymbolEditor::LoadControls()
{
    // A legend symbol in the tag takes the place of the one held so far; a tag of another kind
    // leaves symbol_ as it is. Without either there is nothing to load.
    if (auto* s = dynamic_cast<TLegendSymbol*>(Tag())) symbol_ = s;
    if (!symbol_) return;
    TLegendSymbol& s = *symbol_;
    TDuvEditorForm::LoadControls();
    // A page editor that does not exist yet needs no rebinding, since it will be made from the
    // symbol held when its page is opened.
    if (penEditor_) penEditor_->RefreshControls(s.Pen());
    if (gradientEditor_) gradientEditor_->RefreshControls(s.Gradient());
    if (shadowEditor_) shadowEditor_->RefreshControls(s.Shadow());
    if (embossEditor_) embossEditor_->RefreshControls(s.Emboss());
}

void TSymbolEditor::FormShow()
{
    // Without a tag there is no load here, and the form is only translated.
    if (Tag()) LoadUnderFlag();
    TranslateControl(this);
}

// Makes a page's editor on the first visit. The pointer serves as the mark that it was made, so a
// second visit finds it set and adds nothing. Shadow and emboss use the same editor class on two
// different objects, which is why each has its own pointer.
void TSymbolEditor::PageControl1Change()
{
    // With no symbol bound the pointers stay null, so a later visit can still make the editor.
    if (!symbol_) return;
    QWidget* page = PageControl1->currentWidget();
    if (page == TabBorder && !penEditor_)
        penEditor_ = TPenDialog::Embed(symbol_->Pen(), TabBorder);
    else if (page == TabGradient && !gradientEditor_)
        gradientEditor_ = TDuvGradientEditor::Embed(symbol_->Gradient(), TabGradient);
    else if (page == TabShadow && !shadowEditor_)
        shadowEditor_ = TDuvShadowEditor::Embed(symbol_->Shadow(), TabShadow);
    else if (page == TabEmboss && !embossEditor_)
        embossEditor_ = TDuvShadowEditor::Embed(symbol_->Emboss(), TabEmboss);
}

void DuvSymbolEditorInitialization()
{
    // The class name here is the key the form is found by, and the finalization must use the same
    // text.
    RegisterEditorFormClass("TSymbolEditor", &CreateEditorFormOf<TSymbolEditor>, &TSymbolEditor::Table());
}

void DuvSymbolEditorFinalization() { UnregisterEditorFormClass("TSymbolEditor"); }
