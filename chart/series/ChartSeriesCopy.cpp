/*
 * Creates, copies and replaces series and tools while keeping their owners, names and links
 * consistent. New objects go through Construct, which checks the class, and receive a free name
 * within the owner they were built with. CloneChartContents works in passes: it copies the series
 * first, then rewires data sources, then copies the tools, using two parallel lists to translate
 * originals into copies. ReplaceSeries moves everything that refers to the old series before
 * freeing it, and ConvertSeriesClass builds on it. PaintSeriesSymbol borrows a chart's canvas and
 * gives it back through scope guards.
 */
#include "chart/series/ChartSeriesCopy.h"

#include <algorithm>
#include <memory>

#include <QPainter>

#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/graphics/CanvasHelpers.h"
#include "chart/series/RuRazaziFunction.h"
#include "platform/core/ScopeGuard.h"

std::string NextSeriesName(const TComponent* owner) { return NextFreeComponentName(owner, "Series"); }

namespace {

bool ChartOwnsASeries(const TCustomAxisPanel* chart)
{
    // One series owned by the chart itself is enough; the chart must not be null.
    for (int i = 0; i < chart->CountSeries(); ++i)
        if (chart->GetSeries(i)->Owner() == chart) return true;
    return false;
}

template <class T>
T* Construct(const TClassInfo& info, TComponent* owner)
{
    // The class is known only at run time, so the object is built first and checked afterwards.
    // One of the wrong type is deleted before the exception leaves, so nothing stays behind with
    // the owner.
    TPersistent* made = info.Create(owner);
    auto* result = dynamic_cast<T*>(made);
    if (!result) {
        delete made;
        throw EConvertError("Class " + info.Name() + " cannot be used here");
    }
    return result;
}

}  // namespace

TChartSeries* CreateChartSeries(TComponent* owner, TCustomAxisPanel* chart, const TClassInfo& seriesClass,
                                const TClassInfo* functionClass)
{
    TComponent* seriesOwner = owner ? owner : chart;
    // A chart that owns series keeps them together even against the caller's wish: if a form is
    // passed as owner but the chart already owns one series, the new one goes to the chart.
    if (chart && ChartOwnsASeries(chart)) seriesOwner = chart;
    auto* series = Construct<TChartSeries>(seriesClass, seriesOwner);
    // The name is searched in the same owner the series was built with, since that is where it has
    // to be unique.
    series->SetName(NextSeriesName(seriesOwner));
    series->SetParentChart(chart);
    if (functionClass) AttachNewFunction(series, *functionClass);
    return series;
}

TDuvFunction* AttachNewFunction(TChartSeries* series, const TClassInfo& functionClass)
{
    // The function belongs to the owner of the series, not to the series, so its name is drawn
    // from that owner's components too.
    auto* function = Construct<TDuvFunction>(functionClass, series->Owner());
    series->SetFunction(function);
    function->SetName(NextFreeComponentName(series->Owner(), "DuvFunction"));
    return function;
}

TChartSeries* DuplicateSeriesInto(TChartSeries* series, TComponent* owner, TCustomAxisPanel* chart)
{
    // Just the class of the function is taken here; the copy gets a new function of that class
    // before Assign runs, so the two series never share one.
    const TClassInfo* functionClass = series->Function() ? &series->Function()->ClassType() : nullptr;
    TChartSeries* copy = CreateChartSeries(owner, chart, series->ClassType(), functionClass);
    copy->Assign(series);
    // A copy of made-up values is made up too.
    if (series->HoldsSamplePoints()) copy->NoteSamplePoints();
    return copy;
}

TChartSeries* DuplicateSeriesInChart(TChartSeries* series, TCustomAxisPanel* chart)
{
    return DuplicateSeriesInto(series, series->Owner(), chart);
}

TChartSeries* DuplicateSeries(TChartSeries* series) { return DuplicateSeriesInChart(series, series->ParentChart()); }

TComponent* ToolOwnerOf(TCustomAxisPanel* chart)
{
    TComponent* owner = chart->GetSeriesOwner();
    // A chart without an owner (the program's windows make theirs so) owns its tools itself, and
    // a chart that already owns some keeps them together.
    for (int i = 0; owner && i < chart->Tools()->Count(); ++i)
        if (chart->Tools()->GetTool(i)->Owner() == chart) owner = nullptr;
    return owner ? owner : chart;
}

TDuvCustomTool* CreateChartTool(TCustomAxisPanel* chart, const TClassInfo& toolClass, const std::string& base)
{
    TComponent* owner = ToolOwnerOf(chart);
    auto* tool = Construct<TDuvCustomTool>(toolClass, owner);
    tool->SetName(NextFreeComponentName(owner, base));
    tool->SetParentChart(chart);
    return tool;
}

TDuvCustomTool* DuplicateTool(TDuvCustomTool* tool, TComponent* owner)
{
    // Without a given owner the copy joins the tools of the original's chart; a tool on no chart
    // leaves the owner null.
    if (!owner && tool->ParentChart()) owner = ToolOwnerOf(tool->ParentChart());
    auto* copy = Construct<TDuvCustomTool>(tool->ClassType(), owner);
    copy->SetName(NextFreeComponentName(owner, "ChartTool"));
    copy->Assign(tool);
    return copy;
}

void CloneChartContents(TCustomAxisPanel* destination, TCustomAxisPanel* source, TComponent* owner, bool keepData)
{
    // Emptying the destination first leaves no former series or tool beside the copies added
    // below.
    destination->RemoveAndFreeSeries(nullptr);
    destination->Tools()->Clear();
    destination->Assign(source);
    // Both lists grow together, so copies[i] is always the copy of originals[i]; the later passes
    // depend on this.
    std::vector<TChartSeries*> originals, copies;
    for (int i = 0; i < source->CountSeries(); ++i) {
        auto* original = dynamic_cast<TChartSeries*>(source->GetSeries(i));
        if (!original) continue;
        // Marked as holding its own points, the original hands them to the copy.
        const bool loaded = original->DataLoaded;
        if (keepData) original->DataLoaded = true;
        // The guard lives for one turn of the loop, so the original gets its own flag back even
        // when copying throws.
        TScopeGuard restore([original, loaded] { original->DataLoaded = loaded; });
        originals.push_back(original);
        copies.push_back(DuplicateSeriesInto(original, owner, destination));
    }
    // Copies of computed series take the copies of their sources.
    for (std::size_t i = 0; i < originals.size(); ++i) {
        TChartSeries* original = originals[i];
        if (original->DataSourceCount() == 0) continue;
        TChartSeries* copy = copies[i];
        copy->GetDataSources().Clear();
        for (int s = 0; s < original->DataSourceCount(); ++s) {
            TComponent* sourceOfOriginal = original->DataSource(s);
            const auto at = std::find(originals.begin(), originals.end(), sourceOfOriginal);
            // A copy that keeps the points does not keep a binding to data outside the chart
            // (a table, a file): the other chart may take no such source at all.
            if (keepData && at == originals.end() && !dynamic_cast<TChartSeries*>(sourceOfOriginal)) continue;
            // With originals A, B and copies A', B', a B fed by A makes B' fed by A'. A source
            // that is not among the originals, such as a series of another chart, is linked as it
            // is.
            copy->AddDataSource(at == originals.end() ? sourceOfOriginal : copies[static_cast<std::size_t>(at - originals.begin())], false);
        }
    }
    // Copied tools point at the copies of their series and at the copy's axes.
    for (int i = 0; i < source->Tools()->Count(); ++i) {
        TDuvCustomTool* original = source->Tools()->GetTool(i);
        TDuvCustomTool* tool = DuplicateTool(original, owner);
        tool->SetParentChart(destination);
        if (auto* seriesTool = dynamic_cast<TDuvCustomToolSeries*>(tool)) {
            const auto at = std::find(originals.begin(), originals.end(), seriesTool->Series());
            // A tool whose series is not among the originals keeps the link it has.
            if (at != originals.end()) seriesTool->SetSeries(copies[static_cast<std::size_t>(at - originals.begin())]);
        }
        auto* axisTool = dynamic_cast<TDuvCustomToolAxis*>(tool);
        const auto* originalAxisTool = dynamic_cast<const TDuvCustomToolAxis*>(original);
        // Axes are matched by their position in the two axis lists, which makes sense just for an
        // axis of the source chart; an axis of another chart is left alone.
        if (axisTool && originalAxisTool && originalAxisTool->Axis() && originalAxisTool->Axis()->ParentChart() == source) {
            const int index = source->AxesList().IndexOf(originalAxisTool->Axis());
            TChartAxes& copyAxes = destination->AxesList();
            // Null is stored when the position has no counterpart, so the copied tool does not
            // hold on to an axis of the source chart.
            axisTool->StoreAxis(index >= 0 && index < copyAxes.Count() ? copyAxes.GetAxis(index) : nullptr);
        }
    }
}

void ReplaceSeries(TChartSeries* oldSeries, TChartSeries* newSeries)
{
    // Replacing a series by itself would end in using it after it was freed.
    if (oldSeries == newSeries) return;
    // Read now, because the old series no longer exists when the answer is needed at the end.
    const bool samples = oldSeries->HoldsSamplePoints();
    // Taking the sources would read each of them (a whole table) again and again: the new series
    // reads them once, in its place.
    newSeries->SuspendUpdates();
    bool suspended = true;
    // On the normal path updates are resumed by hand before the refresh, and the flag then stops
    // this guard from resuming twice; after an exception the guard does it.
    const TScopeGuard resume([&] {
        if (suspended) newSeries->ResumeUpdates();
    });
    newSeries->Assign(oldSeries);
    newSeries->AfterDrawValues = oldSeries->AfterDrawValues;
    newSeries->BeforeDrawValues = oldSeries->BeforeDrawValues;
    newSeries->OnAfterAdd = oldSeries->OnAfterAdd;
    newSeries->OnBeforeAdd = oldSeries->OnBeforeAdd;
    newSeries->OnClearValues = oldSeries->OnClearValues;
    newSeries->OnClick = oldSeries->OnClick;
    newSeries->OnDblClick = oldSeries->OnDblClick;
    newSeries->OnGetMarkText = oldSeries->OnGetMarkText;

    // Dependents take the new series in the old one's place among their sources.
    const std::vector<TCustomChartSeries*> dependents = oldSeries->GetLinkedSeries();
    // The list was taken by value, as relinking the dependents changes who is linked to the old
    // series during the loop.
    for (TCustomChartSeries* linked : dependents) {
        auto* dependent = dynamic_cast<TChartSeries*>(linked);
        if (!dependent) continue;
        // Dropping a first source drops them all, so the list is rebuilt in its order.
        std::vector<TComponent*> sources;
        for (int i = 0; i < dependent->DataSourceCount(); ++i) {
            TComponent* entry = dependent->DataSource(i) == oldSeries ? newSeries : dependent->DataSource(i);
            // The new series may already be a source of the dependent, so doubles are dropped:
            // old, X, new becomes new, X.
            if (std::find(sources.begin(), sources.end(), entry) == sources.end()) sources.push_back(entry);
        }
        dependent->GetDataSources().Clear();
        for (TComponent* entry : sources) dependent->AddDataSource(entry, false);
    }
    TCustomAxisPanel* chart = oldSeries->ParentChart();
    if (chart) {
        for (int i = 0; i < chart->Tools()->Count(); ++i)
            if (auto* tool = dynamic_cast<TDuvCustomToolSeries*>(chart->Tools()->GetTool(i)); tool && tool->Series() == oldSeries)
                tool->SetSeries(newSeries);
        // The swap needs both series on the same chart and the old one still alive, so it comes
        // before the old one is freed.
        if (newSeries->ParentChart() == chart) chart->SwapSeriesPlaces(oldSeries, newSeries);
    }
    // The name is saved before the old series goes and given afterwards, so the two never bear it
    // at the same time.
    const std::string name = oldSeries->Name();
    FreeComponent(oldSeries);
    newSeries->SetName(name);
    if (chart) chart->NotifySeriesEvent(newSeries, TSeriesEventKind::TitleChanged);
    suspended = false;
    newSeries->ResumeUpdates();
    newSeries->RefreshFromSources();
    if (newSeries->DataLoaded) newSeries->NotifyDataChanged();
    // Made-up values stay made up in a series of another type.
    if (samples) newSeries->NoteSamplePoints();
}

TChartSeries* ConvertSeriesClass(TChartSeries*& series, const TClassInfo& newClass)
{
    // Classes are compared by the address of their class information; an equal class means no work
    // and the same pointer back.
    if (&series->ClassType() == &newClass) return series;
    TChartSeries* replacement = CreateChartSeries(series->Owner(), series->ParentChart(), newClass);
    ReplaceSeries(series, replacement);
    // The caller's variable is passed by reference and moved on here, since the old object has
    // been freed; other pointers to it are no longer valid.
    series = replacement;
    return series;
}

void PaintSeriesSymbol(TChartSeries* series, QPainter* device, const TRect& rect)
{
    TComponentPtr<TChart> temporary;
    TCustomAxisPanel* chart = series->ParentChart();
    if (!chart) {
        temporary = MakeComponent<TChart>(nullptr);
        chart = temporary.get();
        series->SetParentChart(chart);
    }
    // Guards run in reverse order of declaration: the canvas is restored first, then the series
    // leaves the temporary chart, and only then is that chart destroyed, so it goes without the
    // series.
    TScopeGuard detach([&] {
        if (temporary) series->SetParentChart(nullptr);
    });
    // The legend's colour and pen are set up just for a chart that has one; a plain axis panel
    // goes straight to the symbol.
    if (auto* full = dynamic_cast<TCustomChart*>(chart)) {
        device->setBrush(ToQColor(full->Legend()->Color()));
        full->Legend()->ApplySymbolPen();
    }
    TCanvas3D& canvas = chart->Canvas();
    QPainter* previous = canvas.ReferenceCanvas();
    canvas.SetCanvas(device);
    // A counter rather than a flag, so this can nest inside other code that has switched rotation
    // off; each increment needs its decrement.
    ++canvas.NoRotationCount;
    TScopeGuard restore([&canvas, previous] {
        --canvas.NoRotationCount;
        canvas.SetCanvas(previous);
    });
    series->DrawLegendItemSymbol(-1, rect);
}
