/*
 * Builds the editor of a framed border: one general page whose controls are bound to the border's
 * own properties, and six pages that each hold an embedded editor for a brush or shadow of that
 * border. The control table lays out the pages, while kFrameTabs says which part of the border
 * each embedded editor works on. Embed hands the border over and shows the form; showing it fills
 * five of the six pages, and the pattern page is filled when it becomes current. The border
 * travels as the form's tag, so without one no sub-editor is made. Other editors reach Embed
 * through the embedder set at initialization.
 */
#include "chart/editor/DuvFrames.h"

#include <QCheckBox>
#include <QSpinBox>
#include <QTabWidget>

#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvSeriesEditorScheme.h"
#include "chart/engine/DuvProcs.h"
#include "chart/series/SeriesCircled.h"

namespace {

const TControlTable& FramedBorderEditorTable()
{
    using K = TControlKind;
    const char* g = "TabGeneral";
    static const TControlTable table{
        .Name = "FramedBorderEditor",
        .Caption = "Frame",
        .DesignClient = {420, 240},
        .Edited = &TFramedBorder::StaticClass,
        .Rows = {
            {.Kind = K::VBox, .Name = "LayoutForm", .Margin = 2},
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Frame pages", .Parent = "LayoutForm",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = g, .Caption = "General", .Parent = "PageControl1"},
            {.Kind = K::CheckBox, .Name = "CBVisible", .Caption = "&Visible", .Place = {10, 10, 120, 20}, .Parent = g,
             .Property = "Visible"},
            {.Kind = K::Label, .Name = "LWidth", .Caption = "&Width:", .Place = {10, 42, 60, 16}, .Parent = g,
             .Buddy = "SEWidth"},
            {.Kind = K::SpinEdit, .Name = "SEWidth", .Caption = "&Width:", .Place = {76, 38, 70, 22}, .Parent = g,
             .Property = "Width", .Min = 0, .Max = 100},
            {.Kind = K::RadioGroup, .Name = "GBStyle", .Caption = "&Style:", .Place = {170, 6, 130, 74}, .Parent = g, .Property = "Circled"},
            {.Kind = K::RadioButton, .Name = "RBCircle", .Caption = "Circle", .Place = {10, 22, 110, 20},
             .Parent = "GBStyle", .Value = 1},
            {.Kind = K::RadioButton, .Name = "RBRectangle", .Caption = "Rectangle", .Place = {10, 46, 110, 20},
             .Parent = "GBStyle", .Value = 0},
            {.Kind = K::TabSheet, .Name = "TabOuter", .Caption = "Outer", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabMiddle", .Caption = "Middle", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabInner", .Caption = "Inner", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabPattern", .Caption = "Pattern", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabShadow", .Caption = "Shadow", .Parent = "PageControl1"},
            {.Kind = K::TabSheet, .Name = "TabEmboss", .Caption = "Emboss", .Parent = "PageControl1"},
        }};
    return table;
}

// The sheets that hold a sub-editor and what each edits; the pattern sheet last, made only
// when first shown.
struct TFrameTab {
    const char* Sheet;
    TSubEditorKind Kind;
    // Gives the address of a part inside the border, so the sub-editor changes the border itself
    // and not a copy.
    TPersistent* (*Object)(TFramedBorder& border);
};
// The row order sets the index into made_, not the order of the tabs on screen, which comes from
// the control table. The "TabPattern" row has to stay last, because kPatternTab is taken from the
// array's size.
const TFrameTab kFrameTabs[] = {
    {"TabOuter", TSubEditorKind::Pattern, [](TFramedBorder& b) -> TPersistent* { return &b.OuterBrush(); }},
    {"TabMiddle", TSubEditorKind::Pattern, [](TFramedBorder& b) -> TPersistent* { return &b.MiddleBrush(); }},
    {"TabInner", TSubEditorKind::Pattern, [](TFramedBorder& b) -> TPersistent* { return &b.InnerBrush(); }},
    {"TabShadow", TSubEditorKind::Shadow, [](TFramedBorder& b) -> TPersistent* { return &b.Shadow(); }},
    {"TabEmboss", TSubEditorKind::Shadow, [](TFramedBorder& b) -> TPersistent* { return &b.Emboss(); }},
    {"TabPattern", TSubEditorKind::Pattern, [](TFramedBorder& b) -> TPersistent* { return &b.Brush(); }},
};
// With the six rows above this is 5, the index of "TabPattern".
constexpr std::size_t kPatternTab = std::size(kFrameTabs) - 1;

}  // namespace

const TControlTable& TFramedBorderEditor::Table() { return FramedBorderEditorTable(); }

// made_ starts with one null pointer for each row of kFrameTabs, and the two are read with the
// same index from then on.
TFramedBorderEditor::TFramedBorderEditor(QWidget* owner) : TDuvEditorForm(owner), made_(std::size(kFrameTabs))
{
    BuildControls(Table());
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    PageControl1->setCurrentIndex(0);
    // Connected after the first page is chosen, so that choice does not run the handler. A page
    // change passes false, which can make the pattern editor but none of the others.
    connect(PageControl1, &QTabWidget::currentChanged, this,
            [this] { RunUnlessLoading(this, [this] { MakeSubEditors(false); }); });
}

TFramedBorderEditor* TFramedBorderEditor::Embed(QWidget* sheet, TFramedBorder* border)
{
    auto* editor = new TFramedBorderEditor(sheet);
    editor->SetAlign(alClient);
    // The border is handed over before the form is embedded and shown, since FormShow finds
    // nothing to make sub-editors for while Border() is null.
    editor->RefreshControls(border);
    TranslateControl(editor);
    EmbedForm(editor, sheet);
    return editor;
}

// Null when there is no tag or when the tag is some other kind of object; callers test for it.
TFramedBorder* TFramedBorderEditor::Border() const { return dynamic_cast<TFramedBorder*>(Tag()); }

// Gives null for a name that is not in kFrameTabs, such as "TabGeneral", as well as for a page
// whose editor is not made yet.
TDuvEditorForm* TFramedBorderEditor::SubEditor(const std::string& sheet) const
{
    for (std::size_t i = 0; i < std::size(kFrameTabs); ++i)
        if (sheet == kFrameTabs[i].Sheet) return made_[i];
    return nullptr;
}

void TFramedBorderEditor::FormShow()
{
    TDuvEditorForm::FormShow();
    MakeSubEditors(true);
}

void TFramedBorderEditor::LoadControls()
{
    TDuvEditorForm::LoadControls();
    TFramedBorder* border = Border();
    if (!border) return;
    // A border class without a brush of its own has nothing for the pattern page to edit.
    QWidget* pattern = Built().Control("TabPattern");
    // Hiding the tab keeps the page in the control, so lookups by its row name and indexOf go on
    // working.
    PageControl1->setTabVisible(PageControl1->indexOf(pattern), BoundProperty(border, "Brush") != nullptr);
}

// Can be called repeatedly: a slot that already holds an editor is skipped. With shown true and
// the general page in front, rows 0 to 4 are made and row 5 waits; with shown false only row 5 can
// be made, and only while its page is current.
void TFramedBorderEditor::MakeSubEditors(bool shown)
{
    TFramedBorder* border = Border();
    if (!border) return;
    for (std::size_t i = 0; i < std::size(kFrameTabs); ++i) {
        QWidget* sheet = Built().Control(kFrameTabs[i].Sheet);
        const bool wanted = i == kPatternTab ? PageControl1->currentWidget() == sheet : shown;
        if (made_[i] || !wanted) continue;
        made_[i] = EmbedSubEditor(kFrameTabs[i].Kind, kFrameTabs[i].Object(*border), sheet);
    }
}

void DuvFramesInitialization()
{
    RegisterControlTable(TFramedBorderEditor::Table());
    // A border that is no TFramedBorder reaches Embed as null, which gives an editor without
    // sub-editors.
    SetFrameEditorEmbedder([](QWidget* sheet, TPersistent* border) -> TDuvEditorForm* {
        return TFramedBorderEditor::Embed(sheet, dynamic_cast<TFramedBorder*>(border));
    });
}

void DuvFramesFinalization() { SetFrameEditorEmbedder(nullptr); }
