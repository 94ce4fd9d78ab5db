/*
 * Gives each of the tool's two bands a page with a fill editor above a transparency bar. The pages
 * come from one row builder run twice, and the bars are bound to the tool through their Property
 * paths. The fill editors are created lazily: PageControl1Change embeds one when its page is first
 * current, and LoadControls later refreshes those that exist. FormShow selects the first page and
 * makes that call itself, so the page is filled without a tab change.
 */
#include "chart/tools/widgets/DuvGridBandToolEdit.h"

#include <QLabel>
#include <QSlider>
#include <QTabWidget>

#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/tools/DuvToolsGridBand.h"
#include "chart/tools/widgets/DuvAnnToolEdit.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

namespace {

// A band's page: the host of its brush editor above the transparency bar.
std::vector<TControlRow> BandRows(bool first)
{
    using K = TControlKind;
    // The constructor and PageControl1Change look controls up by these names, so both sides must
    // agree. For the second band, TabBand2 holds BoxBand2, which stacks HostBand2 above
    // PanelBand2; the host's stretch of 1 gives it the spare height.
    const char* page = first ? "TabBand1" : "TabBand2";
    const char* box = first ? "BoxBand1" : "BoxBand2";
    const char* panel = first ? "PanelBand1" : "PanelBand2";
    const char* bar = first ? "TBTransp1" : "TBTransp2";
    return {
        {.Kind = K::TabSheet, .Name = page, .Caption = first ? "Band 1" : "Band 2", .Parent = "PageControl1"},
        {.Kind = K::VBox, .Name = box, .Parent = page, .Margin = 0},
        {.Kind = K::Panel, .Name = first ? "HostBand1" : "HostBand2", .Accessible = first ? "Band 1" : "Band 2",
         .Parent = box, .Stretch = 1},
        {.Kind = K::Panel, .Name = panel, .Accessible = "Transparency", .Place = {0, 0, 330, 40}, .Parent = box},
        {.Kind = K::Label, .Name = first ? "LabelTransp1" : "LabelTransp2", .Caption = "&Transparency:",
         .Place = {8, 12, 90, 16}, .Parent = panel, .Buddy = bar},
        {.Kind = K::TrackBar, .Name = bar, .Accessible = "Transparency", .Place = {100, 6, 160, 28}, .Parent = panel,
         .Property = first ? "Band1.Transparency" : "Band2.Transparency", .Min = 0, .Max = 100, .Frequency = 5},
        {.Kind = K::Label, .Name = first ? "LTransp1" : "LTransp2", .Accessible = "Transparency value",
         .Place = {266, 12, 40, 16}, .Parent = panel},
    };
}

}  // namespace

const TControlTable& TGridBandToolEdit::Table()
{
    using K = TControlKind;
    constexpr int top = TopHeight;
    static const TControlTable table = [] {
        std::vector<TControlRow> rows{
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Grid band pages",
             .Place = {0, top, 340, 300}, .Anchors = faAll},
        };
        // One page control row and seven rows per band make 15, with the first band's page in
        // front.
        for (bool first : {true, false}) {
            std::vector<TControlRow> band = BandRows(first);
            rows.insert(rows.end(), band.begin(), band.end());
        }
        return Extended("GridBandToolEdit", &TGridBandTool::StaticClass, {340, top + 300}, std::move(rows));
    }();
    return table;
}

TGridBandToolEdit::TGridBandToolEdit(QWidget* owner) : TAxisToolEditor(owner, Table())
{
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabBand1 = b.Control("TabBand1");
    TabBand2 = b.Control("TabBand2");
    TBTransp1 = b.Get<QSlider>("TBTransp1");
    TBTransp2 = b.Get<QSlider>("TBTransp2");
    LTransp1 = b.Get<QLabel>("LTransp1");
    LTransp2 = b.Get<QLabel>("LTransp2");
    // The button comes with the inherited form, so it is hidden rather than left out of the table.
    BPen->hide();
    // The numbers follow the bars however they move, also while the form loads.
    connect(TBTransp1, &QSlider::valueChanged, LTransp1, qOverload<int>(&QLabel::setNum));
    connect(TBTransp2, &QSlider::valueChanged, LTransp2, qOverload<int>(&QLabel::setNum));
    // Connected after the form is built, so the pages added during construction do not run the
    // handler.
    connect(PageControl1, &QTabWidget::currentChanged, this, Guarded(this, &TGridBandToolEdit::PageControl1Change));
}

TGridBandTool* TGridBandToolEdit::Bands() const { return dynamic_cast<TGridBandTool*>(Tag()); }

void TGridBandToolEdit::LoadControls()
{
    TAxisToolEditor::LoadControls();
    // Repeated after the inherited load, so the button ends up hidden whatever that load does to
    // it.
    BPen->hide();
    TGridBandTool* tool = Bands();
    if (!tool) return;
    // Set directly because a slider emits valueChanged only when its value changes: a new bar
    // already stands at 0, so a transparency of 0 would leave the label blank.
    LTransp1->setNum(tool->Band1()->Transparency());
    LTransp2->setNum(tool->Band2()->Transparency());
    // An editor is null until its page has been opened; it needs no refresh then, because it is
    // created from the tool's current band.
    if (band1Editor_) band1Editor_->RefreshControls(tool->Band1());
    if (band2Editor_) band2Editor_->RefreshControls(tool->Band2());
}

void TGridBandToolEdit::FormShow()
{
    {
        // Blocked so that switching pages does not build the editor before the inherited FormShow
        // has run.
        const QSignalBlocker quiet(PageControl1);
        PageControl1->setCurrentWidget(TabBand1);
    }
    TAxisToolEditor::FormShow();
    // Called by hand because the signal was blocked, and would not come at all if the first page
    // was already current.
    PageControl1Change();
}

void TGridBandToolEdit::PageControl1Change()
{
    TGridBandTool* tool = Bands();
    if (!tool) return;
    const TBuiltForm& b = Built();
    QWidget* page = PageControl1->currentWidget();
    // The null test keeps this to one editor per band, so returning to a page reuses the one
    // already embedded. With no tool the method has returned above, and a later call can still
    // create it.
    if (page == TabBand1 && !band1Editor_) band1Editor_ = EmbedScrolled<TBrushDialog>(tool->Band1(), b.Control("HostBand1"));
    if (page == TabBand2 && !band2Editor_) band2Editor_ = EmbedScrolled<TBrushDialog>(tool->Band2(), b.Control("HostBand2"));
}

void DuvGridBandToolEditInitialization()
{
    // Calling Table() here builds the table at registration, before a form of this class has to
    // exist.
    RegisterEditorFormClass("TGridBandToolEdit", &CreateEditorFormOf<TGridBandToolEdit>, &TGridBandToolEdit::Table());
}

void DuvGridBandToolEditFinalization() { UnregisterEditorFormClass("TGridBandToolEdit"); }
