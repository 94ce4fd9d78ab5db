/*
 * Declares two series that each own one extra pen and draw with it during DrawPoint. The pens are
 * handed out as plain pointers that stay owned by the series, and the setters assign into the
 * existing pen, so the pen object stays the same for the life of its series. The bar series also
 * carries state from one bar to the next.
 */
#pragma once
// Points with drop lines to both axes, and bars whose tops are joined by a line.
#include <memory>

#include "chart/graphics/DuvPen.h"
#include "chart/series/Series.h"
#include "chart/series/SeriesBar.h"

class TMyPointSeries : public TPointSeries {
    QB_CLASS(TMyPointSeries, TPointSeries)
public:
    explicit TMyPointSeries(TComponent* owner = nullptr);
    ~TMyPointSeries() override;
    static void DeclareProperties(TPropertyDeclarer<TMyPointSeries>& p);

    TDuvPen* LinesPen() const { return linesPen_.get(); }
    void SetLinesPen(const TDuvPen* value) { linesPen_->Assign(value); }

    std::string GetEditorClassName() const override { return "TLinePointEditor"; }
    void AssignFormat(const TCustomChartSeries* source) override;
    void DrawPoint(int index) override;

private:
    std::unique_ptr<TDuvPen> linesPen_;
};

class TBarJoinSeries : public TBarSeries {
    QB_CLASS(TBarJoinSeries, TBarSeries)
public:
    explicit TBarJoinSeries(TComponent* owner = nullptr);
    ~TBarJoinSeries() override;
    static void DeclareProperties(TPropertyDeclarer<TBarJoinSeries>& p);

    TDuvPen* JoinPen() const { return joinPen_.get(); }
    void SetJoinPen(const TDuvPen* value) { joinPen_->Assign(value); }

    std::string GetEditorClassName() const override { return "TBarJoinEditor"; }
    void AssignFormat(const TCustomChartSeries* source) override;
    void PrepareToDraw() override;
    void DrawPoint(int index) override;
    // Each bar draws its join to the one before it.
    bool DrawsOnlyBars() const override { return false; }
    // Three bars show two joins.
    int DefaultSampleCount() const override { return 3; }
    void SetGalleryLook() override;

private:
    // Needs a parent chart and an earlier bar in previous_; DrawPoint checks both before calling.
    void DrawJoin();

    std::unique_ptr<TDuvPen> joinPen_;
    bool firstBar_ = true;
    // Bounds of the last non-null bar drawn, meaningful only while firstBar_ is false.
    TRect previous_;
};

void MyPointInitialization();
void MyPointFinalization();
