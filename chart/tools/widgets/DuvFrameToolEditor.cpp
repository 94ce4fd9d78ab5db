/*
 * Edits a frame tool on four pages: format, paspartou, colour and filters. Size, paspartou width
 * and chart resizing are bound through the table, while the style, the picture and the colour
 * shifts are handled in code. The colour page works on the first colour filter in the frame's
 * filter list, which the filters page edits too, so a change there reloads the colour page. The
 * pen, brush and filter editors are created when their page is first shown and kept after that.
 * Tag supplies the tool, and the handlers look it up afresh each time.
 */
#include "chart/tools/widgets/DuvFrameToolEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>

#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvFiltersEditor.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/graphics/DuvFilters.h"
#include "chart/graphics/DuvPicture.h"
#include "chart/graphics/GraphicClasses.h"
#include "chart/tools/widgets/DuvAnnToolEdit.h"
#include "chart/tools/DuvFrameTool.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

namespace {

// A scroll bar and the label that shows its position.
const std::pair<const char*, const char*> ShownBars[] = {
    {"SBSize", "LSize"}, {"SBPasSize", "LPasSize"}, {"SBRed", "LRed"}, {"SBGreen", "LGreen"}, {"SBBlue", "LBlue"}};

// The colour bars and the shift each writes.
const std::pair<const char*, int TColorFilter::*> ColorBars[] = {
    {"SBRed", &TColorFilter::Red}, {"SBGreen", &TColorFilter::Green}, {"SBBlue", &TColorFilter::Blue}};

// Shared by the three colour bars, which name no Property because their values live in a filter
// and not in the tool.
constexpr const char* kColorShift = "a shift of the colour filter, found among the frame's filters by its class";

const TControlTable& FrameToolEditorTable()
{
    using K = TControlKind;
    // The position of an entry in the CBStyle list is the style number given to the tool, so
    // reordering the entries would change what a choice means. Index 0, "Custom", is the one that
    // enables BBrowse. The colour bars reach from -255 to 255 because they hold signed shifts,
    // with 0 for no change.
    static const TControlTable table{
        .Name = "FrameToolEditor",
        .Caption = "Frame",
        .DesignClient = {674, 459},
        .Edited = &TFrameTool::StaticClass,
        .Rows = {
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Frame pages", .Place = {0, 0, 674, 459},
             .Anchors = faAll},
            // ---- Format
            {.Kind = K::TabSheet, .Name = "TabFormat", .Caption = "Format", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LSizeCaption", .Caption = "&Size:", .Place = {8, 12, 44, 16},
             .Parent = "TabFormat", .Buddy = "SBSize"},
            {.Kind = K::ScrollBar, .Name = "SBSize", .Accessible = "Size", .Place = {56, 11, 200, 18},
             .Parent = "TabFormat", .Property = "Size", .Min = 1, .Max = 300},
            {.Kind = K::Label, .Name = "LSize", .Caption = "16", .Accessible = "Size value", .Place = {262, 12, 40, 16},
             .Parent = "TabFormat"},
            {.Kind = K::Label, .Name = "LStyle", .Caption = "Styl&e:", .Place = {8, 42, 44, 16}, .Parent = "TabFormat",
             .Buddy = "CBStyle"},
            {.Kind = K::ComboBox, .Name = "CBStyle", .Accessible = "Style", .Place = {56, 38, 120, 22},
             .Parent = "TabFormat",
             .Choices = {"Custom", "Metal", "Gold", "Silver", "Wood", "Cherry", "Modern", "Pine"},
             .Unbound = "names the frames; the tool keeps a frame's number"},
            {.Kind = K::Button, .Name = "BBrowse", .Caption = "&Browse...", .Place = {184, 36, 90, 25},
             .Parent = "TabFormat"},
            {.Kind = K::CheckBox, .Name = "CBResize", .Caption = "&Resize Chart", .Place = {8, 72, 160, 20},
             .Parent = "TabFormat", .Property = "ResizeChart"},
            // ---- Paspartou
            {.Kind = K::TabSheet, .Name = "TabPaspartou", .Caption = "Paspartou", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LPasSizeCaption", .Caption = "&Size:", .Place = {8, 12, 44, 16},
             .Parent = "TabPaspartou", .Buddy = "SBPasSize"},
            {.Kind = K::ScrollBar, .Name = "SBPasSize", .Accessible = "Size", .Place = {56, 11, 200, 18},
             .Parent = "TabPaspartou", .Property = "Paspartou", .Min = 0, .Max = 100},
            {.Kind = K::Label, .Name = "LPasSize", .Caption = "16", .Accessible = "Paspartou value",
             .Place = {262, 12, 40, 16}, .Parent = "TabPaspartou"},
            {.Kind = K::PageControl, .Name = "PagePaspartou", .Accessible = "Paspartou pages",
             .Place = {4, 40, 656, 384}, .Parent = "TabPaspartou"},
            {.Kind = K::TabSheet, .Name = "TabPasBorder", .Caption = "Border", .Parent = "PagePaspartou"},
            {.Kind = K::TabSheet, .Name = "TabPasPattern", .Caption = "Pattern", .Parent = "PagePaspartou"},
            // ---- Color
            {.Kind = K::TabSheet, .Name = "TabColor", .Caption = "Color", .Parent = "PageControl1"},
            {.Kind = K::CheckBox, .Name = "CBChangeColor", .Caption = "Change color", .Place = {8, 8, 160, 20},
             .Parent = "TabColor", .Unbound = "adds the frame's colour filter, or turns it on or off"},
            {.Kind = K::Label, .Name = "LRedCaption", .Caption = "Red:", .Place = {8, 42, 44, 16}, .Parent = "TabColor",
             .Buddy = "SBRed"},
            {.Kind = K::ScrollBar, .Name = "SBRed", .Accessible = "Red", .Place = {56, 41, 256, 18},
             .Parent = "TabColor", .Min = -255, .Max = 255, .EnabledBy = "CBChangeColor", .Unbound = kColorShift},
            {.Kind = K::Label, .Name = "LRed", .Caption = "0", .Accessible = "Red value", .Place = {318, 42, 40, 16},
             .Parent = "TabColor"},
            {.Kind = K::Label, .Name = "LGreenCaption", .Caption = "Green:", .Place = {8, 72, 44, 16},
             .Parent = "TabColor", .Buddy = "SBGreen"},
            {.Kind = K::ScrollBar, .Name = "SBGreen", .Accessible = "Green", .Place = {56, 71, 256, 18},
             .Parent = "TabColor", .Min = -255, .Max = 255, .EnabledBy = "CBChangeColor", .Unbound = kColorShift},
            {.Kind = K::Label, .Name = "LGreen", .Caption = "0", .Accessible = "Green value", .Place = {318, 72, 40, 16},
             .Parent = "TabColor"},
            {.Kind = K::Label, .Name = "LBlueCaption", .Caption = "Blue:", .Place = {8, 102, 44, 16},
             .Parent = "TabColor", .Buddy = "SBBlue"},
            {.Kind = K::ScrollBar, .Name = "SBBlue", .Accessible = "Blue", .Place = {56, 101, 256, 18},
             .Parent = "TabColor", .Min = -255, .Max = 255, .EnabledBy = "CBChangeColor", .Unbound = kColorShift},
            {.Kind = K::Label, .Name = "LBlue", .Caption = "0", .Accessible = "Blue value", .Place = {318, 102, 40, 16},
             .Parent = "TabColor"},
            // ---- Filters
            {.Kind = K::TabSheet, .Name = "TabFilters", .Caption = "Filters", .Parent = "PageControl1"},
        },
    };
    return table;
}

}  // namespace

TFrameToolEditor::TFrameToolEditor(QWidget* owner) : TDuvEditorForm(owner)
{
    BuildControls(FrameToolEditorTable());
    SetAlign(alClient);
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabFormat = b.Control("TabFormat");
    TabPaspartou = b.Control("TabPaspartou");
    TabColor = b.Control("TabColor");
    TabFilters = b.Control("TabFilters");
    LSize = b.Get<QLabel>("LSize");
    CBStyle = b.Get<QComboBox>("CBStyle");
    BBrowse = b.Get<QPushButton>("BBrowse");
    LPasSize = b.Get<QLabel>("LPasSize");
    PagePaspartou = b.Get<QTabWidget>("PagePaspartou");
    TabPasBorder = b.Control("TabPasBorder");
    TabPasPattern = b.Control("TabPasPattern");
    CBChangeColor = b.Get<QCheckBox>("CBChangeColor");
    SBRed = b.Get<QScrollBar>("SBRed");
    SBGreen = b.Get<QScrollBar>("SBGreen");
    SBBlue = b.Get<QScrollBar>("SBBlue");
    LRed = b.Get<QLabel>("LRed");
    LGreen = b.Get<QLabel>("LGreen");
    LBlue = b.Get<QLabel>("LBlue");
    // The labels follow their bars directly, with no handler of the form between them. setNum has
    // an int and a double overload, so the int one has to be picked by hand. A bar set with its
    // signals blocked does not reach its label this way.
    for (const auto& [bar, label] : ShownBars)
        connect(b.Get<QScrollBar>(bar), &QScrollBar::valueChanged, b.Get<QLabel>(label), qOverload<int>(&QLabel::setNum));
    for (const auto& [name, field] : ColorBars) {
        QScrollBar* bar = b.Get<QScrollBar>(name);
        // The three bars share one handler, so the lambda captures the bar to tell it which one
        // moved.
        connect(bar, &QScrollBar::valueChanged, this, [this, bar] { RunHandler([this, bar] { ColorBarChange(bar); }); });
    }
    connect(CBStyle, &QComboBox::currentIndexChanged, this, Guarded(this, &TFrameToolEditor::CBStyleChange));
    connect(BBrowse, &QPushButton::clicked, this, Guarded(this, &TFrameToolEditor::BBrowseClick));
    // clicked reports the user's action only. setChecked in LoadColorPage does not emit it, so
    // loading the page cannot add or switch a filter.
    connect(CBChangeColor, &QCheckBox::clicked, this, Guarded(this, &TFrameToolEditor::CBChangeColorClick));
    connect(PageControl1, &QTabWidget::currentChanged, this, Guarded(this, &TFrameToolEditor::PageControl1Change));
    connect(PagePaspartou, &QTabWidget::currentChanged, this, Guarded(this, &TFrameToolEditor::PagePaspartouChange));
}

const TControlTable& TFrameToolEditor::Table() { return FrameToolEditorTable(); }

TFrameTool* TFrameToolEditor::Tool() const { return dynamic_cast<TFrameTool*>(Tag()); }

// Finds the colour filter by class, and the first one wins if the list holds several. Null means
// no tool, no frame, no filter list or no such filter. Being a lookup, it adds nothing to the
// frame; CBChangeColorClick does that.
TColorFilter* TFrameToolEditor::ColorFilter() const
{
    TFrameTool* tool = Tool();
    TFilterItems* filters = tool && tool->Frame() ? tool->Frame()->PeekFilters() : nullptr;
    if (!filters) return nullptr;
    for (int i = 0; i < filters->Count(); ++i)
        if (auto* filter = dynamic_cast<TColorFilter*>(filters->GetFilter(i))) return filter;
    return nullptr;
}

void TFrameToolEditor::LoadControls()
{
    TDuvEditorForm::LoadControls();
    TFrameTool* tool = Tool();
    if (!tool) return;
    // A style outside the list is shown as entry 0 without being written to the tool: with eight
    // entries, style 7 selects "Pine" and style 8 or -1 selects "Custom". The index is set
    // quietly, so CBStyleChange does not run and BBrowse has to be updated by the next call.
    SetIndexQuietly(CBStyle, tool->Style() >= 0 && tool->Style() < CBStyle->count() ? tool->Style() : 0);
    EnableBrowse();
    LoadColorPage();
}

void TFrameToolEditor::EnableBrowse() { BBrowse->setEnabled(CBStyle->currentIndex() == 0); }

// Runs on loading and again after a change in the embedded filters editor, since that editor works
// on the same list and may alter the colour filter.
void TFrameToolEditor::LoadColorPage()
{
    const TColorFilter* filter = ColorFilter();
    CBChangeColor->setChecked(filter && filter->Enabled());  // the bars follow through their rule
    // Without a filter the three bars go to 0. Setting them quietly keeps ColorBarChange from
    // writing to the filter and asking for a repaint while its values are still being read.
    for (const auto& [name, field] : ColorBars) SetValueQuietly(Built().Get<QScrollBar>(name), filter ? filter->*field : 0);
    // Set quietly, so the labels are told here.
    LRed->setNum(SBRed->value());
    LGreen->setNum(SBGreen->value());
    LBlue->setNum(SBBlue->value());
}

void TFrameToolEditor::CBStyleChange()
{
    TFrameTool* tool = Tool();
    // While the form loads, an index change comes from the tool itself and must not be written
    // back.
    if (!tool || Loading()) return;
    tool->SetStyle(CBStyle->currentIndex());
    EnableBrowse();
}

void TFrameToolEditor::BBrowseClick()
{
    TFrameTool* tool = Tool();
    if (!tool) return;
    // An empty name ends the handler before anything is loaded or changed.
    const std::string fileName = ChoosePictureFile(this);
    if (fileName.empty()) return;
    // Read aside first: a file that is no picture leaves the frame as it was.
    std::unique_ptr<TGraphic> graphic = LoadGraphicFile(fileName);
    // Thrown before the frame is touched, so its picture and style both survive a failed choice.
    if (graphic->Empty()) throw EInvalidGraphic("The file " + fileName + " holds no picture");
    // The frame takes over the loaded graphic, and the local pointer is empty from here on.
    tool->Frame()->SetGraphic(std::move(graphic));
    // Style 0 matches "Custom" in the list. The list is then set quietly because the tool already
    // has its style, which leaves enabling BBrowse to the explicit call.
    tool->SetStyle(0);
    SetIndexQuietly(CBStyle, 0);
    EnableBrowse();
    tool->RequestRepaint();
}

void TFrameToolEditor::CBChangeColorClick()
{
    TFrameTool* tool = Tool();
    if (!tool || Loading()) return;
    const bool on = CBChangeColor->isChecked();
    TColorFilter* filter = ColorFilter();
    // Ticking the box adds a filter only when the frame has none yet, and clearing it disables the
    // filter but leaves it in the list. The shifts therefore survive: with Red at 40, off and on
    // again still gives 40.
    if (on && !filter) {
        // GetFilters is used here where the lookup uses PeekFilters, since a list is needed to add
        // to. The cast relies on AddFilter returning an object of the class it was passed.
        filter = static_cast<TColorFilter*>(tool->Frame()->GetFilters()->AddFilter(TColorFilter::StaticClass()));
        // A new filter starts with the positions the bars show, so the form and the filter agree
        // from the start.
        for (const auto& [name, field] : ColorBars) filter->*field = Built().Get<QScrollBar>(name)->value();
    }
    if (filter) filter->SetEnabled(on);
    tool->RequestRepaint();
}

void TFrameToolEditor::ColorBarChange(QScrollBar* bar)
{
    TColorFilter* filter = ColorFilter();
    // With no colour filter there is nothing to write to, so the move is ignored here.
    if (Loading() || !filter) return;
    // Finds the member that belongs to the moved bar by comparing controls. Moving SBGreen to -40
    // sets Green to -40 and leaves Red and Blue alone.
    for (const auto& [name, field] : ColorBars)
        if (Built().Control(name) == bar) filter->*field = bar->value();
    // Tool() cannot be null at this point, because ColorFilter() finds a filter only through a
    // tool.
    Tool()->RequestRepaint();
}

void TFrameToolEditor::PageControl1Change()
{
    TFrameTool* tool = Tool();
    if (!tool) return;
    // Switching the outer page does not emit currentChanged of the inner control, so its visible
    // page has to be filled from here.
    if (PageControl1->currentWidget() == TabPaspartou) PagePaspartouChange();
    // filtersEditor_ doubles as the mark that the page is filled; a second visit must not embed
    // another editor.
    if (PageControl1->currentWidget() != TabFilters || filtersEditor_) return;
    filtersEditor_ = TFiltersEditor::Embed(tool->Frame(), TabFilters);
    // The callback looks the tool up when it runs instead of capturing the pointer held now.
    // LoadColorPage follows because the colour filter may have been added, removed or switched in
    // that editor.
    filtersEditor_->OnChange = [this](TFiltersEditor*) {
        if (TFrameTool* edited = Tool()) edited->RequestRepaint();
        LoadColorPage();
    };
}

// Fills the visible inner page on its first showing. It is called both by the inner tabs and by
// PageControl1Change, so the null tests on penEditor_ and brushEditor_ are what make repeated
// calls harmless.
void TFrameToolEditor::PagePaspartouChange()
{
    TFrameTool* tool = Tool();
    if (!tool) return;
    QWidget* page = PagePaspartou->currentWidget();
    if (page == TabPasBorder && !penEditor_)
        penEditor_ = EmbedScrolled<TPenDialog>(static_cast<TPen*>(&tool->Pen()), TabPasBorder);
    else if (page == TabPasPattern && !brushEditor_)
        brushEditor_ = EmbedScrolled<TBrushDialog>(&tool->Brush(), TabPasPattern);
}

void DuvFrameToolEditorInitialization()
{
    // The registered name, the created class and the control table belong together; the
    // finalization below removes the entry by the same name.
    RegisterEditorFormClass("TFrameToolEditor", &CreateEditorFormOf<TFrameToolEditor>, &TFrameToolEditor::Table());
}

void DuvFrameToolEditorFinalization() { UnregisterEditorFormClass("TFrameToolEditor"); }
