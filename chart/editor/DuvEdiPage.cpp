/*
 * Lets the user set how many points a chart shows per page, step through the pages and switch a
 * page number tool on or off. A static table describes the controls; its rows with a Property are
 * bound to the chart, while the points box, the No pages box and the tool's controls are loaded
 * and written by hand here. The form keeps no chart pointer of its own: the navigator holds it,
 * and showing or loading the form hands over the chart found in Tag(). Each change goes to the
 * chart first, and the dependent controls are then read back from it.
 */
#include "chart/editor/DuvEdiPage.h"

#include <QCheckBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "chart/editor/DuvEdiGene.h"
#include "chart/editor/DuvEdiPane.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvToolsGallery.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/ChartEditorServices.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziLists.h"
#include "platform/core/ClassRegistry.h"
#include "platform/ui/Application.h"
#include "platform/ui/TypedNumber.h"

// Looked up by name, so this code needs no header of the tool's class. Null means the class isn't
// registered, and the page then hides the tool's controls.
const TClassInfo* PageNumToolClass() { return GetClass("TPageNumTool"); }

namespace {

const TControlTable& FormDuvPageTable()
{
    using K = TControlKind;
    // Static because Table() and the form registration hand out its address. The two page number
    // controls start hidden; RefreshPageNumber shows them once the tool class is found.
    static const TControlTable table{
        .Name = "FormDuvPage",
        .Caption = "Paging",
        .DesignClient = {402, 235},
        .Edited = &TChart::StaticClass,
        .Sample = &ChartPageSample,
        .Rows = {
            {.Kind = K::Label, .Name = "LPointsPerPage", .Caption = "P&oints per Page:", .Place = {8, 14, 120, 16},
             .Buddy = "EPointsPerPage"},
            {.Kind = K::Edit, .Name = "EPointsPerPage", .Caption = "P&oints per Page:", .Place = {132, 10, 70, 22},
             .Text = "0", .Unbound = "an empty box stands for 0, no pages"},
            {.Kind = K::CheckBox, .Name = "CBNoPages", .Caption = "&No pages", .Place = {214, 12, 150, 20},
             .Unbound = "puts 0 in the points per page box; unticked it changes nothing"},
            {.Kind = K::CheckBox, .Name = "CBScaleLast", .Caption = "&Scale Last Page", .Place = {8, 44, 250, 20},
             .Property = "Pages.ScaleLastPage"},
            {.Kind = K::CheckBox, .Name = "CBCurrentLegend", .Caption = "&Current page Legend",
             .Place = {8, 68, 250, 20}, .Property = "Legend.CurrentPage"},
            {.Kind = K::CheckBox, .Name = "CBAutoScale", .Caption = "&Auto scale axis", .Place = {8, 92, 250, 20},
             .Property = "Pages.AutoScale"},
            {.Kind = K::Panel, .Name = "PanelNavigator", .Accessible = "Page navigator", .Place = {8, 124, 150, 28}},
            {.Kind = K::Label, .Name = "LPage", .Accessible = "Page", .Place = {166, 130, 200, 16}},
            {.Kind = K::CheckBox, .Name = "CBShowPageNum", .Caption = "Show &Page Number", .Place = {8, 168, 200, 20},
             .Unbound = "turns the page number tool on, making one when the chart has none", .Hidden = true},
            {.Kind = K::Button, .Name = "BEdit", .Caption = "&Edit...", .Accessible = "Edit page number",
             .Place = {214, 164, 90, 26}, .Hidden = true},
        }};
    return table;
}

}  // namespace

// Answers the first match in the chart's tool list, or null without a chart, a registered class or
// such a tool.
TDuvCustomTool* FindPageNumTool(TCustomAxisPanel* chart)
{
    const TClassInfo* toolClass = PageNumToolClass();
    if (!chart || !toolClass) return nullptr;
    TChartTools& tools = *chart->Tools();
    for (int i = 0; i < tools.Count(); ++i)
        if (tools.GetTool(i)->ClassType().InheritsFrom(*toolClass)) return tools.GetTool(i);
    return nullptr;
}

// Reuses a tool the chart already has, so ticking the box again never adds a second one.
TDuvCustomTool* FindOrCreatePageNumTool(TCustomAxisPanel* chart)
{
    if (TDuvCustomTool* tool = FindPageNumTool(chart)) return tool;
    const TClassInfo* toolClass = PageNumToolClass();
    if (!chart || !toolClass) return nullptr;
    // A chart without an owner owns the tool itself. The free name below is sought in this same
    // owner.
    TComponent* owner = chart->Owner() ? chart->Owner() : chart;
    auto* tool = dynamic_cast<TDuvCustomTool*>(toolClass->Create(owner));
    if (!tool) return nullptr;
    tool->SetName(NextFreeComponentName(owner, "ChartTool"));
    chart->Tools()->AddTool(tool);
    return tool;
}

std::string PageOfText(int current, int count)
{
    // A translation may reorder the words, not the two numbers.
    std::string text = TranslateString("Page %d of %d");
    // Each pass fills the first "%d" still left, so current 2 and count 5 give "Page 2 of 5". A
    // translation lacking a placeholder just drops that number.
    for (int value : {current, count})
        if (const std::size_t at = text.find("%d"); at != std::string::npos) text.replace(at, 2, std::to_string(value));
    return text;
}

TFormDuvPage::TFormDuvPage(QWidget* owner, TCustomAxisPanel* chart) : TDuvEditorForm(owner)
{
    BuildControls(FormDuvPageTable());
    const TBuiltForm& b = Built();
    EPointsPerPage = b.Get<QLineEdit>("EPointsPerPage");
    EPointsPerPage->setValidator(new QIntValidator(0, 32000, EPointsPerPage));
    CBNoPages = b.Get<QCheckBox>("CBNoPages");
    LPage = b.Get<QLabel>("LPage");
    CBShowPageNum = b.Get<QCheckBox>("CBShowPageNum");
    BEdit = b.Get<QPushButton>("BEdit");
    QWidget* holder = b.Control("PanelNavigator");
    // The table supplies only an empty panel; the navigator is made as its child and fills it.
    Navigator = new TChartPageNavigator(holder);
    Navigator->setObjectName("Navigator");
    Navigator->setAccessibleName("Page navigator");
    FillWith(holder, Navigator);
    Navigator->SetChart(chart);
    Navigator->OnButtonClicked = TNotifyButtonClickedEvent(this, &TFormDuvPage::NavigatorClicked);

    // Taken when left: a count on its way is no count of points per page yet.
    TakeWhenLeft(EPointsPerPage, this, [this] {
        if (!Loading()) EPointsPerPageChange();
    });
    connect(CBNoPages, &QCheckBox::clicked, this, [this] { RunUnlessLoading(this, [this] { CBNoPagesClick(); }); });
    connect(CBShowPageNum, &QCheckBox::clicked, this,
            [this] { RunUnlessLoading(this, [this] { CBShowPageNumClick(); }); });
    connect(BEdit, &QPushButton::clicked, this, [this] { RunHandler([this] { BEditClick(); }); });
    FollowAnchors(this);
}

// The navigator is a child widget, destroyed only after this class's part of the form is gone, so
// its callback into the form is cleared first.
TFormDuvPage::~TFormDuvPage() { Navigator->OnButtonClicked = TNotifyButtonClickedEvent(); }

const TControlTable& TFormDuvPage::Table() { return FormDuvPageTable(); }

TCustomAxisPanel* TFormDuvPage::Chart() const { return Navigator->Chart(); }

// The chart is set before the base class runs its show, so anything loaded there already sees it.
// A Tag that is no chart leaves the constructor's chart in place.
void TFormDuvPage::FormShow()
{
    if (auto* chart = dynamic_cast<TCustomAxisPanel*>(Tag())) Navigator->SetChart(chart);
    TDuvEditorForm::FormShow();
}

void TFormDuvPage::LoadControls()
{
    // Tag may have changed since the last show; the navigator is touched only when the chart
    // really differs.
    if (auto* chart = dynamic_cast<TCustomAxisPanel*>(Tag()); chart && chart != Chart()) Navigator->SetChart(chart);
    TCustomAxisPanel* chart = Chart();
    if (!chart) return;
    TDuvEditorForm::LoadControls();  // the three bound boxes
    EPointsPerPage->setText(QString::number(chart->Pages()->MaxPointsPerPage()));
    RefreshNoPages();
    RefreshPageLabel();
    RefreshPageNumber();
}

// A count of 0 means no paging: the box is then ticked and disabled, and only typing another count
// frees it. With 25 points it is unticked and enabled.
void TFormDuvPage::RefreshNoPages()
{
    const bool none = Chart() && Chart()->Pages()->MaxPointsPerPage() == 0;
    SetCheckedQuietly(CBNoPages, none);
    CBNoPages->setEnabled(!none);
}

void TFormDuvPage::RefreshPageLabel()
{
    TCustomAxisPanel* chart = Chart();
    if (!chart) return;
    LPage->setText(QString::fromStdString(PageOfText(chart->Pages()->Current(), chart->Pages()->Count())));
}

// The box is ticked only for an active tool, but Edit needs just an existing one, so a
// switched-off tool can still be edited.
void TFormDuvPage::RefreshPageNumber()
{
    const bool offered = PageNumToolClass() != nullptr;
    TDuvCustomTool* tool = FindPageNumTool(Chart());
    CBShowPageNum->setVisible(offered);
    CBShowPageNum->setEnabled(offered);
    SetCheckedQuietly(CBShowPageNum, tool && tool->Active());
    BEdit->setVisible(offered);
    BEdit->setEnabled(tool != nullptr);
}

void TFormDuvPage::EPointsPerPageChange()
{
    TCustomAxisPanel* chart = Chart();
    // A hidden page writes nothing to the chart.
    if (!chart || !isVisible()) return;
    const QString text = EPointsPerPage->text().trimmed();
    bool number = false;
    const int points = text.isEmpty() ? 0 : text.toInt(&number);
    // An empty box leaves number false yet counts as 0, hence the separate test. Other text that
    // isn't a whole number is dropped and the chart keeps its count.
    if (!text.isEmpty() && !number) return;
    // Written before the refreshes, since both read the chart's pages back.
    chart->Pages()->SetMaxPointsPerPage(points);
    RefreshNoPages();
    RefreshPageLabel();
}

void TFormDuvPage::CBNoPagesClick()
{
    if (!CBNoPages->isChecked()) return;
    // The box takes typed counts when left; this one is the box's own, taken at once.
    EPointsPerPage->setText("0");
    EPointsPerPageChange();
}

// The label takes the page from the chart, so which button was pressed doesn't matter.
void TFormDuvPage::NavigatorClicked(TDuvNavigateBtn) { RefreshPageLabel(); }

void TFormDuvPage::CBShowPageNumClick()
{
    TDuvCustomTool* tool = FindOrCreatePageNumTool(Chart());
    if (!tool) return;
    // Unticking only deactivates the tool and leaves it in the chart, so Edit stays enabled either
    // way.
    tool->SetActive(CBShowPageNum->isChecked());
    BEdit->setEnabled(true);
}

void TFormDuvPage::BEditClick()
{
    // Searched afresh on each click instead of keeping a pointer that could outlive the tool.
    // Nothing is created here.
    TDuvCustomTool* tool = FindPageNumTool(Chart());
    if (tool) ChartEditorServices().EditTool(this, *tool);
}

void DuvEdiPageInitialization()
{
    // The name must match the one the finalization unregisters.
    RegisterEditorFormClass("TFormDuvPage", &CreateEditorFormOf<TFormDuvPage>, &TFormDuvPage::Table());
}

void DuvEdiPageFinalization() { UnregisterEditorFormClass("TFormDuvPage"); }
