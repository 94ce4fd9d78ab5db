#include "chart/series-ext/DuvTransposeTool.h"

#include "chart/series-ext/DuvSurfaGrid.h"
#include "chart/tools/DuvToolUnitStart.h"

namespace {

int TransposeToolStarts = 0;

}  // namespace

TGridTransposeTool::~TGridTransposeTool() { SetParentChart(nullptr); }

void TGridTransposeTool::DeclareProperties(TPropertyDeclarer<TGridTransposeTool>& p)
{
    using T = TGridTransposeTool;
    p.Component("Series", &T::Series, &T::SetSeries);
}

void TGridTransposeTool::Transpose()
{
    TCustom3DGridSeries* series = Series();
    if (!Active() || !series) return;
    const TComponentPtr<TCustom3DGridSeries> swapped = MakeComponent<TCustom3DGridSeries>(nullptr);
    const TChartValueList* x = series->XValues();
    const TChartValueList* y = series->YValues();
    const TChartValueList* z = series->ZValues();
    for (int i = 0; i < series->PointCount(); ++i) swapped->AddXYZ(z->GetValueAt(i), y->GetValueAt(i), x->GetValueAt(i));
    // Reloading the values may rebuild the palette; the user's palette stays.
    const TCustom3DPalette palette = series->Palette();
    series->RefreshFromSeries(swapped.get());
    series->AssignPaletteArray(palette);
}

void DuvTransposeToolInitialization() { StartToolUnit(TransposeToolStarts, {&TGridTransposeTool::StaticClass()}); }

void DuvTransposeToolFinalization() { StopToolUnit(TransposeToolStarts, {&TGridTransposeTool::StaticClass()}); }
