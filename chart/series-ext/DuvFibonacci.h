#pragma once
// A tool that draws a trend line between two points given in axis values and Fibonacci levels
// from it: half circles around the end (arcs), rays from the start (fans) or horizontal lines
// (retracement), each labelled with its level. Tied to a series it uses the series' axes.
#include <memory>
#include <string>
#include <vector>

#include "chart/engine/RuRazaziLists.h"
#include "chart/graphics/DuvFont.h"
#include "chart/graphics/DuvPen.h"
#include "platform/core/Collection.h"

class TFibonacciTool;

QB_ENUM(TFibonacciStyle, fsArc, fsFan, fsRetracement)

class TFibonacciItem : public TCollectionItem {
    QB_CLASS(TFibonacciItem, TCollectionItem)
public:
    explicit TFibonacciItem(TCollection* collection);
    ~TFibonacciItem() override;
    static void DeclareProperties(TPropertyDeclarer<TFibonacciItem>& p);

    TDuvPen* Pen() const { return pen_.get(); }
    void SetPen(const TDuvPen* value) { pen_->Assign(value); }
    // A percentage of the trend.
    double Value() const { return value_; }
    void SetValue(double value);
    void Assign(const TPersistent* source) override;

private:
    void Repaint();
    std::unique_ptr<TDuvPen> pen_;
    double value_ = 0;
};

class TFibonacciLevels : public TCollection {
    QB_CLASS(TFibonacciLevels, TCollection)
public:
    explicit TFibonacciLevels(TFibonacciTool* tool);
    TFibonacciTool* Tool() const { return tool_; }
    TFibonacciItem* Level(int index) const { return static_cast<TFibonacciItem*>(Items(index)); }
    TFibonacciItem* AddLevel(double value);

private:
    TFibonacciTool* tool_;
};

class TFibonacciTool : public TDuvCustomToolSeries {
    QB_CLASS(TFibonacciTool, TDuvCustomToolSeries)
public:
    explicit TFibonacciTool(TComponent* owner = nullptr);
    ~TFibonacciTool() override;
    static void DeclareProperties(TPropertyDeclarer<TFibonacciTool>& p);

    TFibonacciStyle DrawStyle() const { return drawStyle_; }
    void SetDrawStyle(TFibonacciStyle value);
    double EndX() const { return endX_; }
    void SetEndX(double value) { ChangeDouble(endX_, value); }
    double EndY() const { return endY_; }
    void SetEndY(double value) { ChangeDouble(endY_, value); }
    int LabelsAngle() const { return labelsAngle_; }
    void SetLabelsAngle(int value) { ChangeInteger(labelsAngle_, value); }
    TDuvFont* LabelsFont() const { return labelsFont_.get(); }
    void SetLabelsFont(const TDuvFont* value) { labelsFont_->Assign(value); }
    TFibonacciLevels* Levels() const { return levels_.get(); }
    void SetLevels(const TFibonacciLevels* value) { levels_->Assign(value); }
    bool ShowLabels() const { return showLabels_; }
    void SetShowLabels(bool value) { ChangeBoolean(showLabels_, value); }
    double StartX() const { return startX_; }
    void SetStartX(double value) { ChangeDouble(startX_, value); }
    double StartY() const { return startY_; }
    void SetStartY(double value) { ChangeDouble(startY_, value); }
    TDuvPen* TrendPen() const { return trendPen_.get(); }
    void SetTrendPen(const TDuvPen* value) { trendPen_->Assign(value); }

    // The values a reset of the levels restores: 38.2, 50 and 61.8.
    const std::vector<double>& DefaultLevels() const { return defaultLevels_; }
    // One level per default value, in order, each with a default pen.
    void ResetLevels();
    // The centre of the arcs or the origin of the fans at the last drawing; (-1, -1) before one.
    TPoint LevelCentre() const { return levelCentre_; }

    // A pen whose changes repaint the tool.
    std::unique_ptr<TDuvPen> NewElementPen();

    void HandleChartEvent(TChartEventCode code) override;
    std::string GetDescription() const override;
    std::string GetSummary() const override;
    std::string GetEditorClassName() const override { return "TFibonacciEditor"; }

private:
    TPoint ScreenPoint(double x, double y) const;
    void DrawTrend(TCanvas3D& canvas, const TPoint& start, const TPoint& end);
    void DrawLevel(TCanvas3D& canvas, const TFibonacciItem& level);
    void Draw();

    TFibonacciStyle drawStyle_ = fsArc;
    double endX_ = 0, endY_ = 0;
    int labelsAngle_ = 90;
    std::unique_ptr<TDuvFont> labelsFont_;
    std::unique_ptr<TFibonacciLevels> levels_;
    bool showLabels_ = true;
    double startX_ = 0, startY_ = 0;
    std::unique_ptr<TDuvPen> trendPen_;
    std::vector<double> defaultLevels_{38.2, 50, 61.8};
    TPoint levelCentre_{-1, -1};
};

void DuvFibonacciInitialization();
void DuvFibonacciFinalization();
