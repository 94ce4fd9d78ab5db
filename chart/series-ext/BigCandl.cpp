/*
 * Puts four value labels around a candle by running the base class's mark drawing once per price.
 * DrawPointMark takes the candle's pixels from PositionOf, has PlaceBigCandleMarks turn them into
 * four corners, and formats and draws each value there. Of the position passed in, the left edge
 * and the size decide where the labels go.
 */
#include "chart/series-ext/BigCandl.h"

#include "chart/texts/DuvProCo.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/series/RuRazaziCallout.h"
#include "chart/series/RuRazaziMarks.h"
#include "platform/core/NumText.h"

TBigCandleMarks PlaceBigCandleMarks(int x0, int width, int height, int yOpen, int yClose, int yHigh, int yLow,
                                    int horizGap, int vertGap)
{
    const int hw = width / 2;
    TBigCandleMarks marks;
    // With x0 100, width 40, height 12 and gaps of 20 and 6, the open mark starts at x 60 and the
    // other three at 140. A high at y 150 puts its mark at 132, a low at 250 puts its mark at 256.
    marks.Open = {x0 - (hw + horizGap), yOpen - height / 2};
    marks.Close = {x0 + hw + horizGap, yClose - height / 2};
    marks.High = {marks.Close.X, yHigh - (height + vertGap)};
    marks.Low = {marks.Close.X, yLow + vertGap};
    return marks;
}

TBigCandleSeries::TBigCandleSeries(TComponent* owner) : TCandleSeries(owner)
{
    Marks().InitVisible(true);
    Marks().Callout().SetLength(0);
}

void TBigCandleSeries::DeclareProperties(TPropertyDeclarer<TBigCandleSeries>& p)
{
    using S = TBigCandleSeries;
    p.Integer("HorizGap", &S::HorizGap, &S::SetHorizGap).Default(20);
    p.Integer("VertGap", &S::VertGap, &S::SetVertGap).Default(6);
}

void TBigCandleSeries::DrawPointMark(int index, const std::string&, TSeriesMarkPosition& position)
{
    const TCandlePos p = PositionOf(index);
    const TBigCandleMarks marks = PlaceBigCandleMarks(position.LeftTop.X, position.Width, position.Height, p.Open,
                                                      p.Close, p.High, p.Low, horizGap_, vertGap_);
    const std::pair<TPoint, double> four[] = {{marks.Open, OpenValues()->GetValueAt(index)},
                                              {marks.Close, CloseValues()->GetValueAt(index)},
                                              {marks.High, HighValues()->GetValueAt(index)},
                                              {marks.Low, LowValues()->GetValueAt(index)}};
    TCustomTextShape& format = *Marks().FormatFor(index);
    for (const auto& [leftTop, value] : four) {
        const std::string text = FormatFloat(ValueFormat(), value);
        SetMarkFormatText(format, text);
        // Each label starts from a fresh copy, so the caller's position stays as it was.
        TSeriesMarkPosition placed = position;
        placed.LeftTop = leftTop;
        TCandleSeries::DrawPointMark(index, text, placed);
    }
}

namespace {
int bigCandlStarted = 0;
}  // namespace

void BigCandlInitialization()
{
    // Counted like the finalization below, so repeated calls register once.
    if (bigCandlStarted++ != 0) return;
    RegisterClassForStreaming(TBigCandleSeries::StaticClass());
    RegisterSeriesType(&TBigCandleSeries::StaticClass(), &DuvMsgGalleryBigCandle, &DuvMsgGalleryOther, 1);
}

void BigCandlFinalization()
{
    if (--bigCandlStarted != 0) return;
    UnregisterSeriesClasses({&TBigCandleSeries::StaticClass()});
}
