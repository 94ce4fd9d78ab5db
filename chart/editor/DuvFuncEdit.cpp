#include "chart/editor/DuvFuncEdit.h"

#include <QComboBox>

#include "chart/engine/AxisPanel.h"
#include "chart/engine/RuRazaziValues.h"
#include "chart/series/RuRazaziSeries.h"
#include "platform/core/StringList.h"

namespace {

// Taking a series that depends on this one would close a loop of sources.
bool WouldLoop(TChartSeries& series, TChartSeries& candidate)
{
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

void ListCandidatesOf(const TComponent& owner, TStringList* chooser, TStringList* single, TChartSeries& series,
                      bool includeCurrent)
{
    TCustomAxisPanel* chart = series.ParentChart();
    for (int i = 0; i < owner.ComponentCount(); ++i) {
        TComponent* component = owner.Components(i);
        if (auto* candidate = dynamic_cast<TChartSeries*>(component);
            candidate && !candidate->HiddenFromLists && chart && chart->IsValidDataSource(&series, candidate) &&
            !WouldLoop(series, *candidate)) {
            const std::string title = SeriesTitleOrName(*candidate, false);
            if (single) single->AddObject(title, candidate);
            if (chooser && (includeCurrent || !FeedsSeries(series, candidate))) chooser->AddObject(title, candidate);
        }
        ListCandidatesOf(*component, chooser, single, series, includeCurrent);
    }
}

}  // namespace

void ListSourceCandidates(TStringList* chooser, TStringList* single, TChartSeries& series, bool includeCurrent)
{
    if (const TComponent* owner = series.Owner()) ListCandidatesOf(*owner, chooser, single, series, includeCurrent);
}

void SelectValueSource(const TChartSeries& series, QComboBox& combo)
{
    const std::string& name = series.MandatoryList()->ValueSource();
    const int row = name.empty() ? -1 : combo.findText(QString::fromStdString(name));
    combo.setCurrentIndex(row >= 0 ? row : (combo.count() > 0 ? 0 : -1));
}
