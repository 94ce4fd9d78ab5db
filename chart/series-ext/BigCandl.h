#pragma once
// Candles with four value marks around each: open on the left, close on the right, high above,
// low below.
#include "chart/series-ext/CandleCh.h"

// Where the four marks of one candle go, from the mark's size and its placed left edge x0.
struct TBigCandleMarks {
    TPoint Open, Close, High, Low;  // left-top corners
};
TBigCandleMarks PlaceBigCandleMarks(int x0, int width, int height, int yOpen, int yClose, int yHigh, int yLow,
                                    int horizGap, int vertGap);

class TBigCandleSeries : public TCandleSeries {
    QB_CLASS(TBigCandleSeries, TCandleSeries)
public:
    explicit TBigCandleSeries(TComponent* owner = nullptr);
    static void DeclareProperties(TPropertyDeclarer<TBigCandleSeries>& p);

    int HorizGap() const { return horizGap_; }
    void SetHorizGap(int value) { ChangeInteger(horizGap_, value); }
    int VertGap() const { return vertGap_; }
    void SetVertGap(int value) { ChangeInteger(vertGap_, value); }

    void DrawPointMark(int index, const std::string& text, TSeriesMarkPosition& position) override;

private:
    int horizGap_ = 20;
    int vertGap_ = 6;
};

void BigCandlInitialization();
void BigCandlFinalization();
