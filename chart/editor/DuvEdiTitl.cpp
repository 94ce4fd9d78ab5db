/*
 * Shows and edits one of a chart's four titles at a time. A static table describes the controls;
 * the constructor builds them, takes over the tabs of a text shape editor and connects the
 * handlers last. A choice in the title list goes through RefreshControls, and LoadControls then
 * points the bound rows, the hand-kept place controls and the text editor at the same title. The
 * place boxes write only while the title has a custom position, so that flag decides both whether
 * they are enabled and whether their handlers act.
 */
#include "chart/editor/DuvEdiTitl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>

#include "chart/editor/DuvCustomShapeEditor.h"
#include "chart/editor/DuvEdiPane.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvTextShapeEditor.h"
#include "chart/engine/Chart.h"
#include "chart/engine/DuvProcs.h"
#include "platform/ui/Application.h"

namespace {

std::shared_ptr<TPersistent> SampleTitle()
{
    // A title lives as long as its chart; the sample keeps both.
    auto chart = std::make_shared<TChart>(nullptr);
    // The aliasing constructor shares ownership of the chart but points at the title: the last
    // copy to go deletes the chart, and the title is never deleted on its own.
    return std::shared_ptr<TPersistent>(chart, chart->Title());
}

// A title at a custom place keeps no margin above it.
bool AtItsOwnPlace(TObject& title) { return !static_cast<TChartTitle&>(title).CustomPosition(); }
// Writing a place turns the custom place on: the place rows write only while it is ticked.
constexpr const char* kPlaceRow = "writes only while the custom place is ticked, which writing would tick";

// Rows with a Property are read and written through the binder; rows marked Unbound are loaded and
// stored by this form's own code, so a new unbound row needs lines in LoadControls and a handler.
const TControlTable& FormDuvTitleTable()
{
    using K = TControlKind;
    const char* p = "TabPosition";
    // Static, so the table is built at the first call and the form and its registration share one
    // copy.
    static const TControlTable table{
        .Name = "FormDuvTitle",
        .Caption = "Titles",
        .DesignClient = {402, 235},
        .Edited = &TChartTitle::StaticClass,
        .Sample = &SampleTitle,
        .Rows = {
            {.Kind = K::ComboBox, .Name = "CBTitles", .Accessible = "Titles", .Place = {8, 4, 130, 22},
             .Choices = {"Title", "SubTitle", "SubFoot", "Foot"}, .Unbound = "picks the title the page edits"},
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Title settings", .Place = {2, 30, 398, 203},
             .Anchors = faAll},
            {.Kind = K::TabSheet, .Name = "TabPosition", .Caption = "Position", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LVertMargin", .Caption = "&Vert. Margin:", .Place = {8, 12, 96, 16},
             .Parent = p, .Buddy = "SEVertMargin", .EnabledWhen = &AtItsOwnPlace},
            {.Kind = K::SpinEdit, .Name = "SEVertMargin", .Caption = "&Vert. Margin:", .Place = {106, 8, 70, 22},
             .Parent = p, .Property = "VertMargin", .Min = -500, .Max = 500, .EnabledWhen = &AtItsOwnPlace,
             .WhileShown = true},
            {.Kind = K::CheckBox, .Name = "CBAdjustFrame", .Caption = "&Adjust Frame", .Place = {8, 40, 160, 20},
             .Parent = p, .Property = "AdjustFrame"},
            {.Kind = K::CheckBox, .Name = "CBCustom", .Caption = "&Custom:", .Place = {8, 72, 160, 20}, .Parent = p,
             .Unbound = "also enables the place rows and shows the title's place"},
            {.Kind = K::Label, .Name = "LLeft", .Caption = "L&eft:", .Place = {26, 102, 50, 16}, .Parent = p,
             .Buddy = "SELeft"},
            {.Kind = K::SpinEdit, .Name = "SELeft", .Caption = "L&eft:", .Place = {78, 98, 70, 22}, .Parent = p,
             .Min = -1000, .Max = 1000, .Unbound = kPlaceRow},
            {.Kind = K::Label, .Name = "LTop", .Caption = "T&op:", .Place = {26, 130, 50, 16}, .Parent = p,
             .Buddy = "SETop"},
            {.Kind = K::SpinEdit, .Name = "SETop", .Caption = "T&op:", .Place = {78, 126, 70, 22}, .Parent = p,
             .Min = -1000, .Max = 1000, .Unbound = kPlaceRow},
        }};
    return table;
}

}  // namespace

// The cases follow the row order of the CBTitles choices and must change with them. An index
// outside 0 to 2 gives the foot, even -1, so CBTitlesChange tests for an empty choice before it
// calls this.
TChartTitle* TitleOfIndex(TCustomChart& chart, int index)
{
    switch (index) {
    case 0: return chart.Title();
    case 1: return chart.SubTitle();
    case 2: return chart.SubFoot();
    default: return chart.Foot();
    }
}

// Asks TitleOfIndex for each of the first three, so the order is written down once. The subfoot
// fails at 0 and 1 and returns 2; a title of another chart matches nothing and returns 3, the
// foot's row.
int IndexOfTitle(TCustomChart& chart, const TChartTitle* title)
{
    for (int index = 0; index < 3; ++index)
        if (TitleOfIndex(chart, index) == title) return index;
    return 3;
}

TFormDuvTitle::TFormDuvTitle(QWidget* owner, TChartTitle* title, TCustomChart* chart)
    : TDuvEditorForm(owner), title_(title)
{
    chart_ = chart;
    BuildControls(FormDuvTitleTable());
    const TBuiltForm& b = Built();
    CBTitles = b.Get<QComboBox>("CBTitles");
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabPosition = b.Control("TabPosition");
    CBCustom = b.Get<QCheckBox>("CBCustom");
    LLeft = b.Get<QLabel>("LLeft");
    LTop = b.Get<QLabel>("LTop");
    SELeft = b.Get<QSpinBox>("SELeft");
    SETop = b.Get<QSpinBox>("SETop");
    // The place controls start disabled; EnablePosition turns them on once a title with a custom
    // position is loaded.
    for (QWidget* control : std::initializer_list<QWidget*>{LLeft, LTop, SELeft, SETop}) control->setEnabled(false);
    // One click on an arrow moves the title by 5, for example from 40 to 45; typed values may be
    // anything in the range.
    SELeft->setSingleStep(5);
    SETop->setSingleStep(5);
    BorderStyle = TFormBorderStyle::bsNone;
    PageControl1->setCurrentWidget(TabPosition);
    TranslateControl(this);
    textEditor_ = new TTextShapeEditor(nullptr);
    textEditor_->RefreshControls(title_);
    // The text editor stays alive as the owner of the logic, while its pages now sit beside the
    // Position page in this form's page control.
    MoveEditorTabs(textEditor_->PageControl1, PageControl1);
    // Its page changes now come from this page control.
    textEditor_->PageControl1 = PageControl1;
    // Replaces the Position page chosen above, so the form opens on the text.
    PageControl1->setCurrentWidget(textEditor_->TabText);

    // Connected only now, after the steps and the opening page are set, so that building the form
    // runs none of these handlers.
    connect(CBTitles, &QComboBox::currentIndexChanged, this, [this] { RunUnlessLoading(this, [this] { CBTitlesChange(); }); });
    connect(CBCustom, &QCheckBox::clicked, this, [this] { RunUnlessLoading(this, [this] { CBCustomClick(); }); });
    connect(SELeft, &QSpinBox::valueChanged, this, [this] { RunUnlessLoading(this, [this] { SELeftChange(); }); });
    connect(SETop, &QSpinBox::valueChanged, this, [this] { RunUnlessLoading(this, [this] { SETopChange(); }); });
    // Goes through RunHandler, not RunUnlessLoading: a page change is passed on even while the
    // form loads, unlike the four handlers above, which change the title or choose another.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { RunHandler([this] { PageControl1Change(); }); });
    FollowAnchors(this);
    KeepWindowShowing(this);
}

TFormDuvTitle::~TFormDuvTitle() = default;

const TControlTable& TFormDuvTitle::Table() { return FormDuvTitleTable(); }

QPlainTextEdit* TFormDuvTitle::TextMemo() const { return textEditor_->MemoText; }

std::vector<QWidget*> TFormDuvTitle::TranslationExclusions() const { return {TextMemo(), CBTitles}; }

// An object that is no title becomes null here, and the page then has no title to edit.
void TFormDuvTitle::RefreshControls(TPersistent* title)
{
    title_ = dynamic_cast<TChartTitle*>(title);
    TDuvEditorForm::RefreshControls(title_);
}

QWidget* TFormDuvTitle::ObjectPart() const { return PageControl1; }

// Tests the type before RefreshControls, which would drop the current title for an object of
// another kind; here the page keeps it and false tells the caller.
bool TFormDuvTitle::ShowObject(TObject* object)
{
    auto* title = dynamic_cast<TChartTitle*>(object);
    if (!title) return false;
    RefreshControls(title);
    return true;
}

void TFormDuvTitle::FormShow()
{
    // A title in Tag takes precedence over the one given to the constructor, and is stored before
    // the base form's own showing starts.
    if (auto* title = dynamic_cast<TChartTitle*>(Tag())) title_ = title;
    TDuvEditorForm::FormShow();
    GrowWindowToShow(this);
}

void TFormDuvTitle::LoadControls()
{
    if (!title_) title_ = dynamic_cast<TChartTitle*>(Tag());
    if (!title_) return;
    // The list of titles is the chart's of the title shown, which may be another chart's now.
    if (auto* chart = dynamic_cast<TCustomChart*>(title_->Parent())) chart_ = chart;
    // Needed when the title came from outside the list, for example from ShowObject: the list must
    // name the title that is edited.
    if (chart_) SetIndexQuietly(CBTitles, IndexOfTitle(*chart_, title_));
    // A reload of the same title keeps the existing binding; only a different title is bound anew.
    if (Binder()->Object() != title_) Binder()->Bind(title_);
    SetCheckedQuietly(CBCustom, title_->CustomPosition());
    SetValueQuietly(SELeft, title_->Left());
    SetValueQuietly(SETop, title_->Top());
    EnablePosition();
    // The text editor's pages must follow too, or they would go on editing the previous title.
    textEditor_->RefreshControls(title_);
}

// Besides enabling the controls, it reads the place again. If the boxes still show 10 from the
// last load and the title has since been laid out at 40, ticking Custom shows 40, and the first
// step goes to 45 instead of 15.
void TFormDuvTitle::EnablePosition()
{
    const bool custom = title_ && title_->CustomPosition();
    for (QWidget* control : std::initializer_list<QWidget*>{LLeft, LTop, SELeft, SETop}) control->setEnabled(custom);
    if (custom && title_) {
        SetValueQuietly(SELeft, title_->Left());
        SetValueQuietly(SETop, title_->Top());
    }
}

void TFormDuvTitle::CBTitlesChange()
{
    // A combo box with nothing chosen reports -1, which TitleOfIndex would take for the foot.
    if (!chart_ || CBTitles->currentIndex() < 0) return;
    RefreshControls(TitleOfIndex(*chart_, CBTitles->currentIndex()));
}

void TFormDuvTitle::CBCustomClick()
{
    if (!title_) return;
    title_->SetCustomPosition(CBCustom->isChecked());
    // Runs after the title has taken the flag, because it reads the state from the title and not
    // from the check box.
    EnablePosition();
}

void TFormDuvTitle::SELeftChange()
{
    // An equal value is not written, so a box that shows 40 for a title at 40 leaves it alone.
    if (title_ && title_->CustomPosition() && SELeft->value() != title_->Left()) title_->SetLeft(SELeft->value());
}

void TFormDuvTitle::SETopChange()
{
    if (title_ && title_->CustomPosition() && SETop->value() != title_->Top()) title_->SetTop(SETop->value());
}

// The Position page needs no work when chosen. The other pages belong to the text editor, which
// finds the chosen one through its PageControl1, pointed at this form's control by the
// constructor.
void TFormDuvTitle::PageControl1Change()
{
    if (PageControl1->currentWidget() != TabPosition) textEditor_->PageControl1Change();
}

void DuvEdiTitlInitialization()
{
    // The name must be the one the finalization passes, or the entry stays registered.
    RegisterEditorFormClass("TFormDuvTitle", &CreateEditorFormOf<TFormDuvTitle>, &TFormDuvTitle::Table());
}

void DuvEdiTitlFinalization() { UnregisterEditorFormClass("TFormDuvTitle"); }
