/*
 * Shows the registered filter classes as small charts, each with one filter on its back image, and
 * returns the class of the one chosen. ChooseFilter creates the form, lets Fill build the pages,
 * runs it modally and reads the choice. The entry of panels_ at index i belongs to tab i, and
 * CurrentPanel relies on that to find the panel in view. The chosen class is not stored beside a
 * preview but read back from the filter on its chart.
 */
#include "chart/editor/DuvFilterGallery.h"

#include <QLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "chart/editor/DuvGalleryPanel.h"
#include "chart/engine/DuvProcs.h"
#include "chart/graphics/DuvConst.h"
#include "chart/graphics/DuvFilterBase.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/StringList.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

namespace {

const TControlTable& FilterGalleryTable()
{
    using K = TControlKind;
    static const TControlTable table{
        .Name = "FilterGallery",
        .Caption = "Filter Gallery",
        .DesignClient = {560, 460},
        .Rows = {
            {.Kind = K::VBox, .Name = "LayoutForm", .Margin = 4},
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Filter pages", .Parent = "LayoutForm",
             .Stretch = 1},
            {.Kind = K::TabSheet, .Name = "TabStandard", .Caption = "Standard", .Parent = "PageControl1"},
            {.Kind = K::VBox, .Name = "LayoutStandard", .Parent = "TabStandard", .Margin = 0},
            {.Kind = K::Custom, .Name = "ChartGalleryPanel1", .Accessible = "Filters", .Parent = "LayoutStandard",
             .Stretch = 1, .Class = "TChartGalleryPanel"},
            {.Kind = K::Panel, .Name = "PanelButtons", .Accessible = "Filter Gallery buttons", .Parent = "LayoutForm"},
            {.Kind = K::HBox, .Name = "LayoutButtons", .Parent = "PanelButtons", .Margin = 2},
            {.Kind = K::Stretch, .Name = "ButtonsGap", .Parent = "LayoutButtons"},
            {.Kind = K::Button, .Name = "BOK", .Caption = "OK", .Parent = "LayoutButtons"},
            {.Kind = K::Button, .Name = "BCancel", .Caption = "Cancel", .Parent = "LayoutButtons"},
        },
    };
    return table;
}

// Shared by the first panel and those Fill adds, so that the pages look alike.
void SetUpPanel(TChartGalleryPanel* panel)
{
    panel->SetDisplaySub(false);
    panel->SetView3D(false);
    panel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

}  // namespace

TFilterGallery::TFilterGallery(QWidget* owner) : TDuvEditorForm(owner)
{
    BuildControls(FilterGalleryTable());
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    ChartGalleryPanel1 = b.Get<TChartGalleryPanel>("ChartGalleryPanel1");
    BOK = b.Get<QPushButton>("BOK");
    SetOKCancelPanel(b.Control("PanelButtons"));
    SetUpPanel(ChartGalleryPanel1);
    // The table's own panel is entry 0 and matches the "Standard" tab; Fill appends the others in
    // tab order.
    panels_.push_back(ChartGalleryPanel1);
    // OK stays disabled until a panel reports a selected preview, as BOKClick has nothing to
    // answer without one.
    BOK->setEnabled(false);
    BOK->setDefault(true);
    connect(BOK, &QPushButton::clicked, this, [this] { RunHandler([this] { BOKClick(); }); });
    connect(b.Get<QPushButton>("BCancel"), &QPushButton::clicked, this, [this] { reject(); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { RunHandler([this] { PageControl1Change(); }); });
    ChartGalleryPanel1->OnSelectedChart = TNotifyEvent(this, &TFilterGallery::ChartGalleryPanel1SelectedChart);
    ChartGalleryPanel1->OnChangeChart = TNotifyEvent(this, &TFilterGallery::ChartGalleryPanel1ChangeChart);
}

TFilterGallery::~TFilterGallery() = default;

const TControlTable& TFilterGallery::Table() { return FilterGalleryTable(); }

int TFilterGallery::PreviewsPerPage() const
{
    // At least four rows are counted even if the panel has fewer: 3 rows and 5 columns give 4 x 5
    // = 20 previews, while 6 rows and 5 columns give 30.
    return std::max(ChartGalleryPanel1->NumRows(), 4) * ChartGalleryPanel1->NumCols();
}

// Walks the registered names in order and puts each preview on the page being filled. With 16
// previews per page, k = 0 to 15 go to the first panel and k = 16 opens "TabExtended1" holding
// "ChartGalleryPanel2", since PageCount() is still 1 at that moment. Without a name list no
// preview is made.
void TFilterGallery::Fill(const QImage* graphic)
{
    graphic_ = graphic ? *graphic : QImage();
    const TStringList* names = FilterClassNames();
    const int perPage = PreviewsPerPage();
    TChartGalleryPanel* panel = ChartGalleryPanel1;
    for (int k = 0; names && k < names->Count(); ++k) {
        // Every page holds perPage previews; the next one starts when a page is full.
        if (k > 0 && k % perPage == 0) {
            auto* page = new QWidget;
            page->setObjectName(QString("TabExtended%1").arg(PageCount()));
            auto* layout = new QVBoxLayout(page);
            layout->setContentsMargins(0, 0, 0, 0);
            panel = new TChartGalleryPanel(page);
            panel->setObjectName(QString("ChartGalleryPanel%1").arg(PageCount() + 1));
            panel->setAccessibleName("Filters");
            SetUpPanel(panel);
            // The page size was computed from the first panel's columns, so later panels must use
            // the same number.
            panel->SetNumCols(ChartGalleryPanel1->NumCols());
            layout->addWidget(panel);
            PageControl1->addTab(page, QString::fromStdString(DuvMsgGalleryExtended));
            panel->OnSelectedChart = TNotifyEvent(this, &TFilterGallery::ChartGalleryPanel1SelectedChart);
            panel->OnChangeChart = TNotifyEvent(this, &TFilterGallery::ChartGalleryPanel1ChangeChart);
            // Appended right after its tab, which keeps panel index and tab index equal.
            panels_.push_back(panel);
        }
        const TClassInfo& filterClass = FindClass((*names)[k]);
        auto* chart = new TGalleryChart(panel->ChartOwner());
        const std::string description = FilterClassDescription(filterClass);
        chart->Title()->Lines().SetText(description);
        panel->Charts().Add(chart);
        panel->PrepareChart(chart, false);
        chart->SetView3D(false);
        chart->SetAxisVisible(false);
        // Without a picture the filter is still added to the back image, because BOKClick learns
        // the class from it.
        if (!graphic_.isNull()) {
            TBackImage* image = chart->GetBackImage();
            image->SetGraphic(&graphic_);
            image->SetInside(true);
            TDuvFilter* filter = image->GetFilters()->AddFilter(filterClass);
            filter->SetGalleryDefaults();
        } else {
            chart->GetBackImage()->GetFilters()->AddFilter(filterClass)->SetGalleryDefaults();
        }
        chart->SetParentWidget(panel->ContentWidget());
        chart->Host()->setToolTip(QString::fromStdString(description));
    }
    // Only the first page is arranged here; the others are arranged by PageControl1Change when
    // they are opened.
    ChartGalleryPanel1->ArrangeCharts();
}

TChartGalleryPanel* TFilterGallery::CurrentPanel() const
{
    const int page = PageControl1->currentIndex();
    // Null when no tab is current or the tab has no panel yet, so callers must check the result.
    return page >= 0 && page < PageCount() ? panels_[static_cast<std::size_t>(page)] : nullptr;
}

void TFilterGallery::FormShow()
{
    TranslateControl(this);
}

void TFilterGallery::ChartGalleryPanel1ChangeChart(TObject*)
{
    TChartGalleryPanel* panel = CurrentPanel();
    BOK->setEnabled(panel && panel->SelectedChart);
}

void TFilterGallery::PageControl1Change()
{
    TChartGalleryPanel* panel = CurrentPanel();
    if (!panel) return;
    if (panel != ChartGalleryPanel1) panel->ArrangeCharts();
    // A page opened for the first time gets its first preview selected, so OK can be used at once;
    // an earlier selection on that page is kept.
    if (!panel->SelectedChart && panel->Charts().Count() > 0) panel->SelectChart(panel->GetChart(0));
    BOK->setEnabled(panel->SelectedChart != nullptr);
}

void TFilterGallery::ChartGalleryPanel1SelectedChart(TObject*) { BOKClick(); }

// Takes the class of the first filter on the selected chart and closes with mrOk. If there is no
// selection, back image or filter, it returns early and the gallery stays open.
void TFilterGallery::BOKClick()
{
    TChartGalleryPanel* panel = CurrentPanel();
    if (!panel || !panel->SelectedChart) return;
    TBackImage* image = panel->SelectedChart->PeekBackImage();
    TFilterItems* filters = image ? image->PeekFilters() : nullptr;
    if (!filters || filters->Count() == 0) return;
    // Stored before the modal result is set, since ChooseFilter reads it once the modal run ends.
    chosen_ = &filters->GetFilter(0)->ClassType();
    SetModalResult(mrOk);
}

const TClassInfo* TFilterGallery::ChooseFilter(QWidget* owner, const QImage* graphic)
{
    // The gallery is destroyed on return; the answer points to class information, not to the
    // gallery's own filter object.
    std::unique_ptr<TFilterGallery> gallery(CreateEditorForm<TFilterGallery>(owner));
    gallery->Fill(graphic);
    if (gallery->ShowModal() != mrOk) return nullptr;
    return gallery->Chosen();
}

void DuvFilterGalleryInitialization()
{
    RegisterEditorFormClass("TFilterGallery", &CreateEditorFormOf<TFilterGallery>, &TFilterGallery::Table());
}

void DuvFilterGalleryFinalization() { UnregisterEditorFormClass("TFilterGallery"); }
