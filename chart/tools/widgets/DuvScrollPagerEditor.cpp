/*
 * Edits a scroll pager tool through a form that is described by a static table and built by the
 * base class. Rows that name a Property are tied to the tool by the table, while the division
 * ratio and the highlight colour are handled by code here. LoadControls carries values from the
 * tool in Tag to the form, and a click on either arrow carries the ratio back. The sub-chart,
 * colour band and pointer pages get their editors through parts_, which holds one factory for each
 * tab and is driven by the page change handler. Nothing is written to a tool unless Pager() finds
 * one.
 */
#include "chart/tools/widgets/DuvScrollPagerEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvPoEdi.h"
#include "chart/engine/DuvProcs.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "chart/tools/DuvScrollPagerTool.h"
#include "chart/tools/widgets/DuvColorBandEdit.h"
#include "chart/tools/widgets/DuvSubChartEditor.h"
#include "platform/core/NumText.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"
#include "platform/ui/TypedNumber.h"
#include "platform/ui/UpDown.h"

// Extends the base editor's table. The pages start at y = TopHeight, which leaves the strip above
// them to the base class's own controls, and the design height of top + 330 is that strip plus the
// 330 of the page control.
const TControlTable& TScrollPagerEditor::Table()
{
    using K = TControlKind;
    constexpr int top = TopHeight;
    // The table is made once, on the first call. The lambda is there because Caption has to be set
    // on the result of Extended before it becomes const. A static object also keeps the returned
    // reference good for the constructor and for the registration.
    static const TControlTable table = [] {
        TControlTable made = Extended(
            "ScrollPagerEditor", &TScrollPagerTool::StaticClass, {470, top + 330},
            {
                {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Scroll pager pages",
                 .Place = {0, top, 470, 330}, .Anchors = faAll},
                {.Kind = K::TabSheet, .Name = "tsOptions", .Caption = "Options", .Parent = "PageControl1"},
                {.Kind = K::Label, .Name = "LDivision", .Caption = "&Division Ratio:", .Place = {8, 12, 90, 16},
                 .Parent = "tsOptions", .Buddy = "Edit1"},
                {.Kind = K::Edit, .Name = "Edit1", .Accessible = "Division Ratio", .Place = {102, 8, 60, 22},
                 .Parent = "tsOptions", .Unbound = "the arrows beside it apply the ratio typed"},
                // The arrows apply the box: they step a position of their own, not the ratio.
                {.Kind = K::Edit, .Name = "EDivisionPosition", .Accessible = "Division position",
                 .Place = {0, 0, 10, 10}, .Parent = "tsOptions", .Text = "1",
                 .Unbound = "the arrows' own position, not a setting", .Hidden = true},
                {.Kind = K::UpDown, .Name = "udDivision", .Accessible = "Division Ratio arrows",
                 .Place = {164, 6, 18, 26}, .Parent = "tsOptions", .Buddy = "EDivisionPosition", .Min = 1,
                 .Max = 32767},
                {.Kind = K::Custom, .Name = "BHighlight", .Caption = "&Highlight...", .Place = {8, 40, 110, 25},
                 .Parent = "tsOptions", .Class = "TButtonColor"},
                {.Kind = K::Label, .Name = "LAlign", .Caption = "&Align:", .Place = {8, 78, 90, 16},
                 .Parent = "tsOptions", .Buddy = "CBAlign"},
                {.Kind = K::ComboBox, .Name = "CBAlign", .Accessible = "Align", .Place = {102, 74, 110, 22},
                 .Parent = "tsOptions", .Property = "Align", .Choices = {"After", "Before", "Custom"}},
                {.Kind = K::CheckBox, .Name = "CBNoLimitDrag", .Caption = "No &Limit Drag", .Place = {8, 106, 200, 20},
                 .Parent = "tsOptions", .Property = "NoLimitDrag"},
                {.Kind = K::TabSheet, .Name = "tsSubChartTool", .Caption = "Sub Chart", .Parent = "PageControl1"},
                {.Kind = K::TabSheet, .Name = "tsColorBandTool", .Caption = "Color Band", .Parent = "PageControl1"},
                {.Kind = K::TabSheet, .Name = "TabPointers", .Caption = "Pointers", .Parent = "PageControl1"},
                {.Kind = K::PageControl, .Name = "PagePointers", .Accessible = "Pointer pages",
                 .Place = {4, 4, 456, 292}, .Parent = "TabPointers"},
                {.Kind = K::TabSheet, .Name = "TabStart", .Caption = "Start", .Parent = "PagePointers"},
                {.Kind = K::TabSheet, .Name = "TabEnd", .Caption = "End", .Parent = "PagePointers"},
            });
        made.Caption = "ScrollPager Tool";
        return made;
    }();
    return table;
}

// The base constructor receives the table first, so Built() can already hand out the controls
// here. Each name looked up must match a Name in the table, and the type asked for must match that
// row's Kind.
TScrollPagerEditor::TScrollPagerEditor(QWidget* owner) : TSeriesToolEditor(owner, Table())
{
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    PagePointers = b.Get<QTabWidget>("PagePointers");
    tsOptions = b.Control("tsOptions");
    tsSubChartTool = b.Control("tsSubChartTool");
    tsColorBandTool = b.Control("tsColorBandTool");
    TabPointers = b.Control("TabPointers");
    TabStart = b.Control("TabStart");
    TabEnd = b.Control("TabEnd");
    Edit1 = b.Get<QLineEdit>("Edit1");
    udDivision = b.Get<TUpDown>("udDivision");
    BHighlight = b.Get<TButtonColor>("BHighlight");
    // The starting pages are set before currentChanged is connected, so this does not run
    // PageControl1Change during construction.
    PageControl1->setCurrentWidget(tsOptions);
    PagePointers->setCurrentWidget(TabStart);
    udDivision->UpButton()->setObjectName("udDivisionUp");
    udDivision->DownButton()->setObjectName("udDivisionDown");
    // Both arrows go to one handler because the direction does not matter: either click applies
    // the ratio in Edit1.
    for (QToolButton* arrow : {udDivision->UpButton(), udDivision->DownButton()})
        connect(arrow, &QToolButton::clicked, this, Guarded(this, &TScrollPagerEditor::udDivisionClick));
    // The outer and the inner page control share a handler, which works out for itself which tab
    // is now in view.
    connect(PageControl1, &QTabWidget::currentChanged, this, Guarded(this, &TScrollPagerEditor::PageControl1Change));
    connect(PagePointers, &QTabWidget::currentChanged, this, Guarded(this, &TScrollPagerEditor::PageControl1Change));
    // The pager's own tools, each in an editor filling its tab.
    const auto embedTool = [](TDuvEditorForm* editor, QWidget* tab, TPersistent* tool) {
        editor->SetAlign(alClient);
        TranslateControl(editor);
        EmbedFormWithTag(editor, tab, tool);
        return editor;
    };
    // Pager() is called inside the factory and not here, so an editor gets the pager that is in
    // Tag when it is made. The factories use Pager() without a null test and rely on
    // PageControl1Change having made that test before it calls Visit.
    parts_.Add(tsSubChartTool, [this, embedTool](QWidget* tab) {
        return embedTool(new TSubChartEditor(tab), tab, Pager()->SubChartTool());
    });
    parts_.Add(tsColorBandTool, [this, embedTool](QWidget* tab) {
        return embedTool(new TColorBandToolEditor(tab), tab, Pager()->ColorBandTool());
    });
    parts_.Add(TabStart, [this](QWidget* tab) { return TSeriesPointerEditor::Embed(Pager()->StartLinePointer(), tab); });
    parts_.Add(TabEnd, [this](QWidget* tab) { return TSeriesPointerEditor::Embed(Pager()->EndLinePointer(), tab); });
}

// Gives null when Tag is empty or holds some other kind of object, so callers must test the result
// before they use it.
TScrollPagerTool* TScrollPagerEditor::Pager() const { return dynamic_cast<TScrollPagerTool*>(Tag()); }

// The text "4" gives 4 and "abc" gives 3. No range is checked here, so any number that parses goes
// on to SetDivisionRatio as it is.
double TScrollPagerEditor::DivisionFromText(const std::string& text) { return TypedNumber(text).value_or(3.0); }

// The base class loads first, then the two controls that have no Property in the table.
void TScrollPagerEditor::LoadControls()
{
    TSeriesToolEditor::LoadControls();
    TScrollPagerTool* pager = Pager();
    // This comes before the null test on purpose: with no pager in Tag the button is still told
    // so, by a null link.
    BHighlight->LinkProperty(pager, "PointerHighlightColor");
    if (!pager) return;
    const QSignalBlocker quiet(Edit1);
    Edit1->setText(QString::fromStdString(FloatToStr(pager->DivisionRatio())));
}

// Typing in Edit1 does not change the tool by itself; the click does. With " 4 " in the box either
// arrow trims the text and sets a ratio of 4, and with "abc" it sets 3. The box is not rewritten
// afterwards. The Loading() test keeps the tool unchanged while the form is being filled.
void TScrollPagerEditor::udDivisionClick()
{
    TScrollPagerTool* pager = Pager();
    if (!pager || Loading()) return;
    pager->SetDivisionRatio(DivisionFromText(Edit1->text().trimmed().toStdString()));
}

void TScrollPagerEditor::PageControl1Change()
{
    if (!Pager()) return;
    QWidget* page = PageControl1->currentWidget();
    // The Pointers tab has no editor of its own, only an inner page control, so its current inner
    // tab is visited instead. Choosing Pointers while Start is in front visits TabStart. The
    // Options tab was given no factory, as its controls come from the table.
    parts_.Visit(page == TabPointers ? PagePointers->currentWidget() : page);
}

TSubChartEditor* TScrollPagerEditor::SubChartEditor() const
{
    // The cast is unchecked and holds because the factory added for tsSubChartTool makes a
    // TSubChartEditor. Whoever changes that factory must change this type too.
    return static_cast<TSubChartEditor*>(parts_.Editor(tsSubChartTool));
}

TColorBandToolEditor* TScrollPagerEditor::ColorBandEditor() const
{
    // Depends in the same way on the factory for tsColorBandTool.
    return static_cast<TColorBandToolEditor*>(parts_.Editor(tsColorBandTool));
}

TSeriesPointerEditor* TScrollPagerEditor::StartEditor() const
{
    // The factory for TabStart takes its editor from TSeriesPointerEditor::Embed, which is what
    // this cast relies on; EndEditor does the same for TabEnd.
    return static_cast<TSeriesPointerEditor*>(parts_.Editor(TabStart));
}

TSeriesPointerEditor* TScrollPagerEditor::EndEditor() const { return static_cast<TSeriesPointerEditor*>(parts_.Editor(TabEnd)); }

void DuvScrollPagerEditorInitialization()
{
    // Registers the class name with a creator and the same static table the constructor uses, so
    // both describe one set of controls.
    RegisterEditorFormClass("TScrollPagerEditor", &CreateEditorFormOf<TScrollPagerEditor>, &TScrollPagerEditor::Table());
}

// The name must be spelled exactly as in the registration, or the entry would not be found.
void DuvScrollPagerEditorFinalization() { UnregisterEditorFormClass("TScrollPagerEditor"); }
