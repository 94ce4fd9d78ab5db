#pragma once
// The tool that draws one free arrow between two chart pixels, turned about its midpoint, flat or
// at a depth in 3D, filled with the tool's brush (whose gradient may turn with the arrow).
#include "chart/engine/RuRazaziLists.h"

class TDuvGradient;

// A tool's 3D arrow is this much thick on each side of its depth.
constexpr int ToolArrowHalfDepth = 5;

// A point in chart pixels; a change repaints the tool's chart.
class TPointXY : public TPersistent {
    QB_CLASS(TPointXY, TPersistent)
public:
    explicit TPointXY(TCustomChartElement* owner = nullptr) : owner_(owner) {}
    static void DeclareProperties(TPropertyDeclarer<TPointXY>& p);

    int X() const { return x_; }
    int Y() const { return y_; }
    void SetX(int value) { Change(x_, value); }
    void SetY(int value) { Change(y_, value); }
    TPoint Point() const { return {x_, y_}; }
    void Assign(const TPersistent* source) override;

private:
    void Change(int& field, int value);
    TCustomChartElement* owner_;
    int x_ = 0;
    int y_ = 0;
};

class TArrowTool : public TDuvCustomTool {
    QB_CLASS(TArrowTool, TDuvCustomTool)
public:
    explicit TArrowTool(TComponent* owner = nullptr);
    ~TArrowTool() override;
    static void DeclareProperties(TPropertyDeclarer<TArrowTool>& p);

    // Degrees, counterclockwise on the screen, about the midpoint of the two points.
    double Angle() const { return angle_; }
    void SetAngle(double value) { ChangeDouble(angle_, value); }
    bool Draw2D() const { return draw2D_; }
    void SetDraw2D(bool value) { ChangeBoolean(draw2D_, value); }
    bool Filled() const { return filled_; }
    void SetFilled(bool value) { ChangeBoolean(filled_, value); }
    TPointXY* FromPoint() const { return from_.get(); }
    void SetFromPoint(const TPointXY* value) { from_->Assign(value); }
    TDuvGradient* Gradient() const;
    void SetGradient(const TDuvGradient* value);
    // The head's length along the arrow.
    int Height() const { return height_; }
    void SetHeight(int value) { ChangeInteger(height_, value); }
    // The shaft's width in percent of the head's.
    double Percent() const { return percent_; }
    void SetPercent(double value) { ChangeDouble(percent_, value); }
    bool RotateGradient() const { return rotateGradient_; }
    void SetRotateGradient(bool value) { ChangeBoolean(rotateGradient_, value); }
    TPointXY* ToPoint() const { return to_.get(); }
    void SetToPoint(const TPointXY* value) { to_->Assign(value); }
    int Transparency() const { return transparency_; }
    void SetTransparency(int value) { ChangeInteger(transparency_, value); }
    // The head's width across the arrow.
    int Width() const { return width_; }
    void SetWidth(int value) { ChangeInteger(width_, value); }
    int Z() const { return z_; }
    void SetZ(int value) { ChangeInteger(z_, value); }

    // The tail and the tip as drawn: the two points turned by Angle.
    void EndPoints(TPoint& from, TPoint& to) const;

    void HandleChartEvent(TChartEventCode code) override;
    std::string GetDescription() const override;
    std::string GetSummary() const override;
    std::string GetEditorClassName() const override { return "TArrowToolEditor"; }

private:
    void DrawArrow(TCanvas3D& canvas, const TPoint& from, const TPoint& to, bool flat);

    double angle_ = 0;
    bool draw2D_ = false;
    bool filled_ = true;
    std::unique_ptr<TPointXY> from_;
    int height_ = 20;
    double percent_ = 25;
    bool rotateGradient_ = true;
    std::unique_ptr<TPointXY> to_;
    int transparency_ = 0;
    int width_ = 20;
    int z_ = 0;
};

// Turns p about centre by angle degrees, counterclockwise on the screen; each coordinate's
// offset is rounded halves to even.
TPoint RotatePointAbout(const TPoint& p, const TPoint& centre, double angle);

void DuvArrowToolInitialization();
void DuvArrowToolFinalization();
