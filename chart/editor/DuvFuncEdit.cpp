/*
 * Lets the user choose the function that computes a series, the series it reads from and the
 * function's own options. Choosing a class attaches a new function to the series at once, so that
 * the options page has an object to edit, while sources and the "Copy" choice wait for Apply.
 * FormShow fills the source lists, selects the present class and runs CBSourcesChange, which
 * decides on the visible pages and panels. Sources come from a two-list chooser, or from a pair of
 * combos for functions that take a single series. The editor also listens to the chart, so that
 * the lists follow series being added, removed or reordered.
 */
#include "chart/editor/DuvFuncEdit.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <memory>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvGally.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvSelectList.h"
#include "chart/engine/AxisPanel.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/graphics/DuvConst.h"
#include "chart/series/ChartSeriesCopy.h"
#include "chart/series/RuRazaziFunction.h"
#include "platform/core/ScopeGuard.h"
#include "platform/ui/Application.h"
#include "chart/engine/RuRazaziValues.h"
#include "chart/series/RuRazaziSeries.h"
#include "platform/core/StringList.h"

namespace {

// Taking a series that depends on this one would close a loop of sources.
bool WouldLoop(TChartSeries& series, TChartSeries& candidate)
{
    // The check reports a loop by throwing, and this turns the exception into an answer. Other
    // exception types pass through to the caller.
    try {
        CheckCircularSource(&series, &candidate);
        return false;
    } catch (const ChartException&) {
        return true;
    }
}

bool FeedsSeries(const TChartSeries& series, const TComponent* candidate)
{
    for (int i = 0; i < series.DataSourceCount(); ++i)
        if (series.DataSource(i) == candidate) return true;
    return false;
}

// Walks the whole ownership tree below owner. Each accepted series goes into single, but into
// chooser only if it does not feed the series yet or includeCurrent is set; either list may be
// null.
void ListCandidatesOf(const TComponent& owner, TStringList* chooser, TStringList* single, TChartSeries& series,
                      bool includeCurrent)
{
    TCustomAxisPanel* chart = series.ParentChart();
    for (int i = 0; i < owner.ComponentCount(); ++i) {
        TComponent* component = owner.Components(i);
        // The chart is tested before it is used, so a series without a chart gets no candidates.
        // The loop check comes last and runs only for candidates that passed the other tests.
        if (auto* candidate = dynamic_cast<TChartSeries*>(component);
            candidate && !candidate->HiddenFromLists && chart && chart->IsValidDataSource(&series, candidate) &&
            !WouldLoop(series, *candidate)) {
            const std::string title = SeriesTitleOrName(*candidate, false);
            if (single) single->AddObject(title, candidate);
            if (chooser && (includeCurrent || !FeedsSeries(series, candidate))) chooser->AddObject(title, candidate);
        }
        // Descends into every component, whether it was listed or not, because a series may be
        // owned by something that is no series itself.
        ListCandidatesOf(*component, chooser, single, series, includeCurrent);
    }
}

}  // namespace

// A series without an owner leaves both lists as they were. The lists are only added to, so a
// caller wanting a fresh result passes empty ones.
void ListSourceCandidates(TStringList* chooser, TStringList* single, TChartSeries& series, bool includeCurrent)
{
    if (const TComponent* owner = series.Owner()) ListCandidatesOf(*owner, chooser, single, series, includeCurrent);
}

// Selects the row named by the series' value source and falls back to the first row when the name
// is empty or not listed. With rows "A" and "B", the source "B" gives row 1, while "C" or no name
// gives row 0; an empty combo gets -1.
void SelectValueSource(const TChartSeries& series, QComboBox& combo)
{
    const std::string& name = series.MandatoryList()->ValueSource();
    const int row = name.empty() ? -1 : combo.findText(QString::fromStdString(name));
    combo.setCurrentIndex(row >= 0 ? row : (combo.count() > 0 ? 0 : -1));
}

// ---------------------------------------------------------------- the function editor

namespace {

// One past Qt::UserRole, the role itemData uses by default, so the class pointer stays apart from
// an item's ordinary data.
constexpr int kFunctionClassRole = Qt::UserRole + 1;

// Null has two meanings here: nothing is selected, or the selected item is "Copy", which is stored
// with a null class.
const TClassInfo* ClassOfItem(const QComboBox& combo, int index)
{
    if (index < 0) return nullptr;
    return reinterpret_cast<const TClassInfo*>(combo.itemData(index, kFunctionClassRole).value<quintptr>());
}

// Asking for a null class finds the "Copy" item, which FormShow relies on for a series without a
// function.
int IndexOfClass(const QComboBox& combo, const TClassInfo* functionClass)
{
    for (int i = 0; i < combo.count(); ++i)
        if (ClassOfItem(combo, i) == functionClass) return i;
    return -1;
}

// The item holds a bare address that keeps nothing alive. The lists therefore have to be refilled
// when the chart's series change, which PanelEvent sees to.
TChartSeries* SeriesOfListItem(const QListWidgetItem* item)
{
    return item ? reinterpret_cast<TChartSeries*>(item->data(Qt::UserRole).value<quintptr>()) : nullptr;
}

void AddSeriesItem(QListWidget& list, const std::string& text, TChartSeries* series)
{
    auto* item = new QListWidgetItem(QString::fromStdString(text), &list);
    item->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(series)));
}

// Works on the tab alone: the page stays in the widget, so indexOf still finds it while it is
// hidden.
void SetTabShown(QTabWidget& pages, QWidget* tab, bool shown) { pages.setTabVisible(pages.indexOf(tab), shown); }
bool TabShown(const QTabWidget& pages, QWidget* tab) { return pages.isTabVisible(pages.indexOf(tab)); }

// What a function class says about itself, asked of a short-lived instance.
struct TFunctionTraits {
    // Name under which the options form is looked up in the form registry; empty when the function
    // has no options page.
    std::string EditorClassName;
    // The source page is hidden and the options page is brought forward in its place.
    bool NeedsNoSource = false;
    // The series and values combos replace the two-list chooser.
    bool SingleSourceOnly = false;
    // Hides the values combo and its label within the single-source panel.
    bool HidesValueSource = false;
};

// Creates an instance without an owner, reads its settings and lets the smart pointer free it on
// return. Throws when the class does not derive from TDuvFunction.
TFunctionTraits TraitsOf(const TClassInfo& functionClass)
{
    TObject* object = functionClass.Create(nullptr);
    const TComponentPtr<TDuvFunction> function(dynamic_cast<TDuvFunction*>(object));
    if (!function) {
        // The cast failed, so the smart pointer holds nothing and the object has to be deleted by
        // hand before throwing.
        delete object;
        throw Exception(functionClass.Name() + " is no function");
    }
    return {function->GetEditorClassName(), function->NeedsNoSource, function->SingleSourceOnly,
            function->HidesValueSource};
}

}  // namespace

const TControlTable& FuncEditorTable()
{
    using K = TControlKind;
    // Built once, on first use, from a copy of the base editor's table. Rows of the base are
    // changed by name and the editor's own rows are appended, so a base row that gets renamed
    // would silently keep its old place and caption.
    static const TControlTable table = [] {
        TControlTable t = BaseSourceEditorTable();
        t.Name = "DuvFuncEditor";
        t.Caption = "Function";
        t.DesignClient = {399, 246};
        for (TControlRow& row : t.Rows) {
            const std::string name = row.Name;
            if (name == "Pan") row.Place = {0, 0, 399, 34};
            if (name == "LLabel") {
                row.Caption = "&Functions:";
                row.Place = {4, 9, 62, 16};
            }
            if (name == "CBSources") {
                row.Caption = "Functions";
                row.Place = {70, 5, 180, 22};
                row.Unbound = "picks the class of the function, which the series is given anew";
            }
            if (name == "PanelApply") row.Place = {310, 0, 89, 34};
        }
        const std::vector<TControlRow> own = {
            {.Kind = K::ToolButton, .Name = "SpeedButton1", .Caption = "...", .Hint = "Gallery of functions",
             .Place = {254, 5, 24, 22}, .Parent = "Pan"},
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Function pages", .Place = {0, 34, 399, 212},
             .Anchors = faAll},
            {.Kind = K::TabSheet, .Name = "TabSource", .Caption = "Source Series", .Parent = "PageControl1"},
            {.Kind = K::Panel, .Name = "PanSingle", .Caption = "Source series", .Place = {0, 0, 370, 76},
             .Parent = "TabSource"},
            {.Kind = K::Label, .Name = "LSingle", .Caption = "&Series:", .Place = {8, 12, 56, 16}, .Parent = "PanSingle",
             .Buddy = "CBSingle"},
            {.Kind = K::ComboBox, .Name = "CBSingle", .Caption = "Series", .Place = {68, 8, 180, 22},
             .Parent = "PanSingle", .Unbound = "picks one of the chart's series as the source, taken at Apply"},
            {.Kind = K::Button, .Name = "BNone", .Caption = "&None", .Place = {256, 7, 75, 25}, .Parent = "PanSingle"},
            {.Kind = K::Label, .Name = "LValues", .Caption = "&Values:", .Place = {8, 44, 56, 16}, .Parent = "PanSingle",
             .Buddy = "CBValues"},
            {.Kind = K::ComboBox, .Name = "CBValues", .Caption = "Values", .Place = {68, 40, 140, 22},
             .Parent = "PanSingle", .Unbound = "lists the value lists of the source series, taken at Apply"},
            {.Kind = K::TabSheet, .Name = "TabOptions", .Caption = "Options", .Parent = "PageControl1"},
        };
        t.Rows.insert(t.Rows.end(), own.begin(), own.end());
        return t;
    }();
    return table;
}

TDuvFuncEditor::TDuvFuncEditor(QWidget* owner) : TBaseSourceEditor(owner, FuncEditorTable())
{
    SpeedButton1 = Built().Get<QToolButton>("SpeedButton1");
    PageControl1 = Built().Get<QTabWidget>("PageControl1");
    TabSource = Built().Control("TabSource");
    TabOptions = Built().Control("TabOptions");
    PanSingle = Built().Get<QFrame>("PanSingle");
    LSingle = Built().Get<QLabel>("LSingle");
    CBSingle = Built().Get<QComboBox>("CBSingle");
    LValues = Built().Get<QLabel>("LValues");
    CBValues = Built().Get<QComboBox>("CBValues");
    BNone = Built().Get<QPushButton>("BNone");
    SpeedButton1->setAutoRaise(true);
    // Both stay disabled until a source is chosen; CBSingleChange switches them from then on.
    CBValues->setEnabled(false);
    BNone->setEnabled(false);
    Timer1 = new QTimer(this);
    Timer2 = new QTimer(this);
    // One-shot timers of 1 ms put the page change off until control is back in the event loop,
    // after the handler that asked for it has finished arranging the tabs.
    for (QTimer* timer : {Timer1, Timer2}) {
        timer->setSingleShot(true);
        timer->setInterval(1);
    }
    // A page whose tab is hidden is not brought forward: a function that needs no source
    // stays on its options.
    connect(Timer1, &QTimer::timeout, this, [this] {
        if (TabShown(*PageControl1, TabOptions)) PageControl1->setCurrentWidget(TabOptions);
    });
    connect(Timer2, &QTimer::timeout, this, [this] {
        if (TabShown(*PageControl1, TabSource)) PageControl1->setCurrentWidget(TabSource);
    });

    // "Copy" and every function class of the gallery, once each, in alphabetical order.
    std::vector<std::pair<std::string, const TClassInfo*>> items{{DuvMsgFunctionCopy, nullptr}};
    for (int i = 0; i < GetGalleryTypeList().Count(); ++i) {
        const TDuvSeriesType& entry = *GetGalleryTypeList().TypeAt(i);
        // The gallery list also holds series types; only entries with a function class and no
        // series class belong here.
        if (entry.SeriesClass || !entry.FunctionClass) continue;
        // Several gallery entries may share a function class. The first one met gives the caption
        // and later ones are dropped.
        const bool listed = std::any_of(items.begin(), items.end(),
                                        [&](const auto& item) { return item.second == entry.FunctionClass; });
        if (!listed) items.emplace_back(FlatDescription(entry), entry.FunctionClass);
    }
    // "Copy" is sorted along with the rest, so its row is not fixed and has to be found with
    // IndexOfClass. Entries with equal captions keep their gallery order.
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& a, const auto& b) { return CompareText(a.first, b.first) < 0; });
    {
        const QSignalBlocker quiet(CBSources);
        for (const auto& [text, functionClass] : items) {
            CBSources->addItem(QString::fromStdString(text));
            CBSources->setItemData(CBSources->count() - 1, QVariant::fromValue(reinterpret_cast<quintptr>(functionClass)),
                                   kFunctionClassRole);
        }
        // Adding to an empty combo selects its first item, so the selection is cleared again;
        // FormShow later picks the row that fits the series.
        CBSources->setCurrentIndex(-1);
    }

    connect(CBSources, &QComboBox::currentIndexChanged, this,
            [this] { RunUnlessLoading(this, [this] { CBSourcesChange(); }); });
    connect(CBSingle, &QComboBox::currentIndexChanged, this,
            [this] { RunUnlessLoading(this, [this] { CBSingleChange(); }); });
    connect(CBValues, &QComboBox::currentIndexChanged, this,
            [this] { RunUnlessLoading(this, [this] { BApply->setEnabled(true); }); });
    connect(BNone, &QPushButton::clicked, this, Guarded(this, &TDuvFuncEditor::BNoneClick));
    connect(SpeedButton1, &QToolButton::clicked, this, Guarded(this, &TDuvFuncEditor::SpeedButton1Click));
}

TDuvFuncEditor::~TDuvFuncEditor()
{
    // Set before leaving the chart, so that PanelEvent ignores an event arriving while the editor
    // is being taken down.
    destroying_ = true;
    JoinChart(nullptr);
}

// Moves the listener registration from the old chart to the new one. The same chart again changes
// nothing, which keeps repeated shows from registering twice; null only leaves the old chart.
void TDuvFuncEditor::JoinChart(TCustomAxisPanel* chart)
{
    if (chart == chart_.Get()) return;
    if (TCustomAxisPanel* old = chart_.Get()) old->RemoveListener(this);
    chart_.Set(chart);
    if (chart) chart->AddListener(this);
}

// Null stands for "Copy" as well as for no selection, as in ClassOfItem.
const TClassInfo* TDuvFuncEditor::SelectedFunctionClass() const
{
    return ClassOfItem(*CBSources, CBSources->currentIndex());
}

void TDuvFuncEditor::FormShow()
{
    TBaseSourceEditor::FormShow();
    PageControl1->setCurrentWidget(TabSource);
    TChartSeries* series = Series();
    JoinChart(series ? series->ParentChart() : nullptr);
    // The chooser is made on the first show and kept for later ones. It has to exist before
    // FillSourceLists, which returns without doing anything when there is none.
    if (!chooser_) {
        chooser_ = new TSelectListForm(this);
        chooser_->SetAlign(alClient);
        chooser_->OnChange = [this](TSelectListForm*) { CBSourcesChange(); };
        EmbedFormWithTag(chooser_, TabSource, series);
        TranslateControl(chooser_);
    }
    if (series) {
        FillSourceLists();
        int index = IndexOfClass(*CBSources, series->Function() ? &series->Function()->ClassType() : nullptr);
        // A series without a function looks for null and finds "Copy", so only a series that has a
        // function can get here; that is why Function() is used without a test.
        if (index < 0) {
            // A function of a class the gallery does not list stays: leaving it unlisted would
            // read as "Copy" and drop it.
            const TClassInfo& functionClass = series->Function()->ClassType();
            const QSignalBlocker quiet(CBSources);
            CBSources->addItem(QString::fromStdString(functionClass.Name()));
            index = CBSources->count() - 1;
            CBSources->setItemData(index, QVariant::fromValue(reinterpret_cast<quintptr>(&functionClass)),
                                   kFunctionClassRole);
        }
        // The index is set without signals and the handler called directly, so it runs exactly
        // once, even if the row was selected already.
        SetIndexQuietly(CBSources, index);
        CBSourcesChange();
        // CBSourcesChange leaves Apply enabled, so the opening state is set after it: Apply is
        // offered at once only to a series that has neither a function nor a source.
        BApply->setEnabled(!series->Function() && series->DataSourceCount() == 0);
    }
    chooser_->EnableButtons();
}

// The series combo lists names the user gave.
std::vector<QWidget*> TDuvFuncEditor::TranslationExclusions() const { return {CBSingle}; }

void TDuvFuncEditor::AfterEmbed() { TranslateControlWith(this, TranslationExclusions()); }

// Null when no row is selected, which BApplyClick takes as having no source.
TChartSeries* TDuvFuncEditor::SingleSeries() const
{
    const int index = CBSingle->currentIndex();
    return index < 0 ? nullptr : reinterpret_cast<TChartSeries*>(CBSingle->itemData(index).value<quintptr>());
}

// Rebuilds the chooser's two lists and the series combo from what the series has now, so choices
// not yet applied are lost. For a single-source function it goes on to select the present source
// and its value list.
void TDuvFuncEditor::FillSourceLists()
{
    TChartSeries* series = Series();
    if (!series || !chooser_) return;
    TStringList available, single;
    // Passing false keeps series that already feed this one out of the available list; the single
    // list still has them, so that the present source can be selected in the combo.
    ListSourceCandidates(&available, &single, *series, false);
    {
        const QSignalBlocker quiet(CBSingle);
        CBSingle->clear();
        for (int i = 0; i < single.Count(); ++i)
            CBSingle->addItem(QString::fromStdString(single[i]),
                              QVariant::fromValue(reinterpret_cast<quintptr>(single.Objects(i))));
        CBSingle->setCurrentIndex(-1);
    }
    chooser_->FromList->clear();
    chooser_->ToList->clear();
    for (int i = 0; i < available.Count(); ++i)
        AddSeriesItem(*chooser_->FromList, available[i], static_cast<TChartSeries*>(available.Objects(i)));
    for (int i = 0; i < series->DataSourceCount(); ++i) {
        auto* source = dynamic_cast<TChartSeries*>(series->DataSource(i));
        // A data source may be something other than a series; the chooser cannot show such a
        // source and passes over it.
        if (!source) continue;
        AddSeriesItem(*chooser_->ToList, SeriesTitleOrName(*source, false), source);
        // Counts down so that taking a row out does not shift the rows still to be visited.
        // takeItem gives up ownership of the item, hence the delete.
        for (int row = chooser_->FromList->count() - 1; row >= 0; --row)
            if (SeriesOfListItem(chooser_->FromList->item(row)) == source) delete chooser_->FromList->takeItem(row);
    }
    chooser_->EnableButtons();
    // isHidden reads the panel's own flag, so the answer is right even while the page or the whole
    // form is off screen.
    if (PanSingle->isHidden()) return;
    auto* first = dynamic_cast<TChartSeries*>(series->GetDataSource());
    const int index = first ? CBSingle->findData(QVariant::fromValue(reinterpret_cast<quintptr>(first))) : -1;
    if (index < 0) return;
    // Showing the present source is no change by the user, so CBSingleChange must not enable Apply
    // here. The guard clears the flag on every way out, exceptions included.
    noApply_ = true;
    const TScopeGuard done([this] { noApply_ = false; });
    SetIndexQuietly(CBSingle, index);
    CBSingleChange();
    // Has to follow CBSingleChange, which refills the values combo and selects its first row.
    SelectValueSource(*series, *CBValues);
}

// Brings the form in line with the selected class: attaches the function, reads the class's
// traits, builds the options page and decides which tabs and which source controls show. Picking
// "Copy" only changes the display; the old function stays on the series until Apply.
void TDuvFuncEditor::CBSourcesChange()
{
    BApply->setEnabled(true);
    TChartSeries* series = Series();
    const TClassInfo* functionClass = SelectedFunctionClass();
    SetTabShown(*PageControl1, TabOptions, functionClass != nullptr);
    if (functionClass) {
        // The function is attached before the options page is built, because BuildOptionsEditor
        // takes the series' function as the object to edit.
        ApplyFunctionClass(functionClass);
        const TFunctionTraits traits = TraitsOf(*functionClass);
        PanSingle->setVisible(traits.SingleSourceOnly && !traits.NeedsNoSource);
        LValues->setVisible(!traits.HidesValueSource);
        CBValues->setVisible(!traits.HidesValueSource);
        BuildOptionsEditor(traits.EditorClassName);
        if (traits.EditorClassName.empty()) SetTabShown(*PageControl1, TabOptions, false);
        if (traits.NeedsNoSource) {
            // The options page is shown and made current before the source tab is hidden, so the
            // tab control does not have to pick another page itself. This also brings back the
            // options tab for a class without an options form, which the line before had hidden.
            SetTabShown(*PageControl1, TabOptions, true);
            PageControl1->setCurrentWidget(TabOptions);
            SetTabShown(*PageControl1, TabSource, false);
        } else {
            SetTabShown(*PageControl1, TabSource, true);
        }
        // Jumps to the options once the source question is settled: either no source is needed or
        // the series has one already. Without an options form there is nothing to jump to.
        if ((traits.NeedsNoSource || (series && series->DataSourceCount() > 0)) && options_) Timer1->start();
        // Needed again because ApplyFunctionClass disables the button after attaching a new
        // function.
        BApply->setEnabled(true);
    } else {
        SetTabShown(*PageControl1, TabSource, true);
        PanSingle->hide();
    }
    if (chooser_) {
        // The chooser and the single-source panel share the page, and exactly one of them is left
        // unhidden.
        chooser_->setVisible(PanSingle->isHidden());
        // "Options" asked for above has the last word over the chooser's page.
        if (!chooser_->isHidden() && !Timer1->isActive()) Timer2->start();
    }
}

// Replaces the options form with the one registered under className, tied to the series' present
// function. An empty or unregistered name leaves no form, and options_ is then null.
void TDuvFuncEditor::BuildOptionsEditor(const std::string& className)
{
    TChartSeries* series = Series();
    TDuvFunction* function = series ? series->Function() : nullptr;
    // The page of the same function stays, with what the user typed into it.
    if (options_ && function && options_->Tag() == function && CompareText(optionsClass_, className) == 0) return;
    // The old form goes before anything else is decided, so a page tied to a replaced function
    // never stays on the tab.
    delete options_;
    options_ = nullptr;
    if (className.empty() || !FindEditorFormClass(className)) return;
    options_ = CreateEditorFormByName(className, this);
    optionsClass_ = className;
    EmbedFormWithTag(options_, TabOptions, function);
}

// Gives the series a function of the class, or none for null. A function that already has exactly
// this class is kept together with its settings; any other is removed before the new one is
// attached.
void TDuvFuncEditor::ApplyFunctionClass(const TClassInfo* functionClass)
{
    TChartSeries* series = Series();
    if (!series) return;
    if (!functionClass) {
        series->SetFunction(nullptr);
        return;
    }
    if (series->Function() && &series->Function()->ClassType() == functionClass) return;
    series->SetFunction(nullptr);
    AttachNewFunction(series, *functionClass);
    BApply->setEnabled(false);
}

// Writes the choices to the series in a fixed order: pending input of the options page, then the
// sources, then the function class. The series is refilled once at the end.
void TDuvFuncEditor::BApplyClick()
{
    TChartSeries* series = Series();
    if (!series) return;
    {
        // One refill for everything below, however many settings and sources change.
        series->SuspendUpdates();
        // Updates resume when the block ends, also after an exception, and so before
        // RefreshFromSources is called below.
        const TScopeGuard resume([series] { series->ResumeUpdates(); });
        // Runs before ApplyFunctionClass, while the function the page was opened on is still
        // attached. The cast skips a missing page and pages of another kind.
        if (auto* page = dynamic_cast<TBaseFunctionEditor*>(options_)) page->FormCloseQuery();
        if (!PanSingle->isHidden()) {
            // No selected series clears the data source and, through the empty name, the value
            // source too.
            TChartSeries* source = SingleSeries();
            series->SetDataSource(source);
            series->MandatoryList()->SetValueSource(source && CBValues->currentIndex() >= 0
                                                        ? CBValues->currentText().toStdString()
                                                        : std::string());
        } else if (chooser_) {
            // The sources are cleared and added again from the right-hand list, so they end up in
            // the order of its rows.
            series->SetDataSource(nullptr);
            for (int row = 0; row < chooser_->ToList->count(); ++row)
                series->AddDataSource(SeriesOfListItem(chooser_->ToList->item(row)));
        }
        // For a listed function this usually finds the class attached already and returns early.
        // For "Copy" it is the step that removes the old function.
        ApplyFunctionClass(SelectedFunctionClass());
    }
    series->RefreshFromSources();
    BApply->setEnabled(false);
}

// Refills the values combo from the chosen source and selects its first row. Without a source the
// combo stays empty, and it and the None button are disabled.
void TDuvFuncEditor::CBSingleChange()
{
    if (!noApply_) BApply->setEnabled(true);
    const QSignalBlocker quiet(CBValues);
    CBValues->clear();
    TChartSeries* source = SingleSeries();
    CBValues->setEnabled(source != nullptr);
    BNone->setEnabled(source != nullptr);
    if (!source) return;
    const TChartValueLists& lists = source->ValueLists();
    // Starts at 1, so the first value list is not offered: a source with three lists gives two
    // rows, for lists 1 and 2.
    for (int i = 1; i < lists.Count(); ++i) CBValues->addItem(QString::fromStdString(lists[i]->Name()));
    CBValues->setCurrentIndex(CBValues->count() > 0 ? 0 : -1);
}

// Clears only the combos; the series keeps its source until Apply. The direct call is needed
// because the quiet index change sends no signal.
void TDuvFuncEditor::BNoneClick()
{
    SetIndexQuietly(CBSingle, -1);
    CBSingleChange();
}

// A class picked in the gallery goes the same way as one picked in the combo. No choice, or a
// class the combo does not list, changes nothing.
void TDuvFuncEditor::SpeedButton1Click()
{
    const TClassInfo* functionClass = ChooseFunctionClass(window());
    if (!functionClass) return;
    const int index = IndexOfClass(*CBSources, functionClass);
    if (index < 0) return;
    SetIndexQuietly(CBSources, index);
    CBSourcesChange();
}

// Refills the lists when the chart's series are added, removed or reordered, and ignores its other
// events. When the event is about the edited series itself, Apply is disabled and the lists are
// left alone.
void TDuvFuncEditor::PanelEvent(TDuvEvent& event)
{
    if (destroying_) return;
    const auto* seriesEvent = dynamic_cast<const TDuvSeriesEvent*>(&event);
    if (!seriesEvent) return;
    switch (seriesEvent->Event) {
    case TSeriesEventKind::Added:
    case TSeriesEventKind::Removing:
    case TSeriesEventKind::OrderChanged: break;
    default: return;
    }
    if (seriesEvent->Series && seriesEvent->Series == Series()) {
        BApply->setEnabled(false);
        return;
    }
    FillSourceLists();
}

// Makes the editor available by name, with its factory and control table; the finalization has to
// use the same name to take it out again.
void DuvFuncEditInitialization()
{
    RegisterEditorFormClass("TDuvFuncEditor", &CreateEditorFormOf<TDuvFuncEditor>, &FuncEditorTable());
}

void DuvFuncEditFinalization() { UnregisterEditorFormClass("TDuvFuncEditor"); }
