#pragma once
// Error point series: points with a separate error in each direction (left, right, top,
// bottom, and front and back in 3D), each drawn as a whisker from the edge of the pointer to a
// crossbar, every direction with its own pen.
//
// What always holds: the error lists are value lists of the series, so they grow and shrink with
// its points and travel in its data; drawing and the hit test take their lines from
// ErrorPointWhisker.
#include <memory>

#include "chart/series-ext/DuvPoin3.h"
#include "chart/series-ext/ErrorBar.h"
#include "chart/series/Series.h"

class TErrorsFormat : public TPersistent {
    QB_CLASS(TErrorsFormat, TPersistent)
public:
    explicit TErrorsFormat(TChartSeries* series);
    ~TErrorsFormat() override;
    static void DeclareProperties(TPropertyDeclarer<TErrorsFormat>& p);
    TDuvPen* Left() const { return pens_[0].get(); }
    void SetLeft(const TDuvPen* value) { pens_[0]->Assign(value); }
    TDuvPen* Right() const { return pens_[1].get(); }
    void SetRight(const TDuvPen* value) { pens_[1]->Assign(value); }
    TDuvPen* Top() const { return pens_[2].get(); }
    void SetTop(const TDuvPen* value) { pens_[2]->Assign(value); }
    TDuvPen* Bottom() const { return pens_[3].get(); }
    void SetBottom(const TDuvPen* value) { pens_[3]->Assign(value); }
    // The pen of one direction: 0 left, 1 right, 2 top, 3 bottom, 4 front, 5 back.
    virtual TDuvPen* PenOf(int part) const { return part < 4 ? pens_[part].get() : nullptr; }
    void Assign(const TPersistent* source) override;

protected:
    std::unique_ptr<TDuvPen> MakePen(TChartSeries* series);

private:
    std::unique_ptr<TDuvPen> pens_[4];
};

class TErrors3DFormat : public TErrorsFormat {
    QB_CLASS(TErrors3DFormat, TErrorsFormat)
public:
    explicit TErrors3DFormat(TChartSeries* series);
    ~TErrors3DFormat() override;
    static void DeclareProperties(TPropertyDeclarer<TErrors3DFormat>& p);
    TDuvPen* Front() const { return front_.get(); }
    void SetFront(const TDuvPen* value) { front_->Assign(value); }
    TDuvPen* Back() const { return back_.get(); }
    void SetBack(const TDuvPen* value) { back_->Assign(value); }
    TDuvPen* PenOf(int part) const override;

private:
    std::unique_ptr<TDuvPen> front_, back_;
};

class TErrorsBase : public TPersistent {
    QB_CLASS(TErrorsBase, TPersistent)
public:
    explicit TErrorsBase(TChartSeries* series);
    static void DeclareProperties(TPropertyDeclarer<TErrorsBase>& p);

    TChartValueList* Left() const { return lists_[0]; }
    void SetLeft(const TChartValueList* value) { SetList(0, value); }
    TChartValueList* Right() const { return lists_[1]; }
    void SetRight(const TChartValueList* value) { SetList(1, value); }
    TChartValueList* Top() const { return lists_[2]; }
    void SetTop(const TChartValueList* value) { SetList(2, value); }
    TChartValueList* Bottom() const { return lists_[3]; }
    void SetBottom(const TChartValueList* value) { SetList(3, value); }
    bool SeriesColor() const { return seriesColor_; }
    void SetSeriesColor(bool value);
    int Size() const { return size_; }
    void SetSize(int value);
    TErrorWidthUnits SizeUnits() const { return sizeUnits_; }
    void SetSizeUnits(TErrorWidthUnits value);

    // The list of one direction: 0 left, 1 right, 2 top, 3 bottom, 4 front, 5 back.
    virtual TChartValueList* ListOf(int part) const { return part < 4 ? lists_[part] : nullptr; }
    virtual TErrorsFormat& FormatObject() const = 0;
    // The error of point index in one direction; 0 where the list holds none.
    double ErrorAt(int part, int index) const;
    void Assign(const TPersistent* source) override;

protected:
    void SetList(int part, const TChartValueList* value);
    void AssignFormatOfOtherKind(const TPersistent* source, TErrorsFormat& format);
    TChartSeries* series_;

private:
    TChartValueList* lists_[4];
    bool seriesColor_ = false;
    int size_ = 100;
    TErrorWidthUnits sizeUnits_ = ewuPercent;
};

class TErrors : public TErrorsBase {
    QB_CLASS(TErrors, TErrorsBase)
public:
    explicit TErrors(TChartSeries* series);
    static void DeclareProperties(TPropertyDeclarer<TErrors>& p);
    TErrorsFormat* Format() const { return format_.get(); }
    void SetFormat(const TErrorsFormat* value) { format_->Assign(value); }
    TErrorsFormat& FormatObject() const override { return *format_; }
    void Assign(const TPersistent* source) override;

private:
    std::unique_ptr<TErrorsFormat> format_;
};

class TErrors3D : public TErrorsBase {
    QB_CLASS(TErrors3D, TErrorsBase)
public:
    explicit TErrors3D(TChartSeries* series);
    static void DeclareProperties(TPropertyDeclarer<TErrors3D>& p);
    TErrors3DFormat* Format() const { return format_.get(); }
    void SetFormat(const TErrors3DFormat* value) { format_->Assign(value); }
    TErrorsFormat& FormatObject() const override { return *format_; }
    TChartValueList* Front() const { return front_; }
    void SetFront(const TChartValueList* value) { SetList(4, value); }
    TChartValueList* Back() const { return back_; }
    void SetBack(const TChartValueList* value) { SetList(5, value); }
    TChartValueList* ListOf(int part) const override;
    void Assign(const TPersistent* source) override;

private:
    std::unique_ptr<TErrors3DFormat> format_;
    TChartValueList* front_;
    TChartValueList* back_;
};

// The parts of one error point, in the numbering of ListOf and PenOf; the pointer last.
enum TErrorPointPart { eppLeft, eppRight, eppTop, eppBottom, eppFront, eppBack, eppPointer };

// The drawing order of a point's parts (5 in 2D, 7 with depth whiskers), far parts first, for
// the chart's view; returns the number of parts.
int ErrorPointDrawOrder(bool depthWhiskers, bool flatView, int rotation, int elevation, TErrorPointPart order[7]);

// A line in 3D (flat charts use X and Y only).
struct TErrorLine {
    int X0 = 0, Y0 = 0, Z0 = 0, X1 = 0, Y1 = 0, Z1 = 0;
};
struct TErrorPointWhiskerLines {
    TErrorLine Stem, Crossbar;
};
// Where a point's pointer and crossbars are: its position, the pointer's half sizes and depth,
// and the crossbar half-lengths.
struct TErrorPointShape {
    int X = 0, Y = 0, Z = 0, HorizSize = 0, VertSize = 0, Depth = 0, HorizCross = 0, VertCross = 0;
};
// The stem from the pointer's edge to pixels away and its crossbar, for one direction.
TErrorPointWhiskerLines ErrorPointWhisker(TErrorPointPart part, const TErrorPointShape& shape, int pixels);

class TCustomErrorPointSeries : public TPointSeries {
    QB_CLASS(TCustomErrorPointSeries, TPointSeries)
public:
    explicit TCustomErrorPointSeries(TComponent* owner = nullptr);
    ~TCustomErrorPointSeries() override;
    TErrors* Errors() const { return errors_.get(); }
    void SetErrors(const TErrors* value) { errors_->Assign(value); }

    std::string GetEditorClassName() const override { return "TErrorPointSeriesEditor"; }
    void GetHorizMargins(int& left, int& right) override;
    void GetVertMargins(int& top, int& bottom) override;
    void DrawPoint(int index) override;
    int PointAtScreen(int x, int y) override;
    void AddRandomSamples(int count, bool valuesOnly) override;
    void Assign(const TPersistent* source) override;

private:
    std::unique_ptr<TErrors> errors_;
};

class TErrorPointSeries : public TCustomErrorPointSeries {
    QB_CLASS(TErrorPointSeries, TCustomErrorPointSeries)
public:
    explicit TErrorPointSeries(TComponent* owner = nullptr) : TCustomErrorPointSeries(owner) {}
    static void DeclareProperties(TPropertyDeclarer<TErrorPointSeries>& p);
};

class TCustomErrorPoint3DSeries : public TPoint3DSeries {
    QB_CLASS(TCustomErrorPoint3DSeries, TPoint3DSeries)
public:
    explicit TCustomErrorPoint3DSeries(TComponent* owner = nullptr);
    ~TCustomErrorPoint3DSeries() override;
    TErrors3D* Errors() const { return errors_.get(); }
    void SetErrors(const TErrors3D* value) { errors_->Assign(value); }

    std::string GetEditorClassName() const override { return "TErrorPoint3DSeriesEditor"; }
    void GetHorizMargins(int& left, int& right) override;
    void GetVertMargins(int& top, int& bottom) override;
    void DrawPoint(int index) override;
    int PointAtScreen(int x, int y) override;
    void AddRandomSamples(int count, bool valuesOnly) override;
    void Assign(const TPersistent* source) override;

private:
    // The depth a point's whiskers are drawn at: its Z position in 3D.
    int WhiskerDepth(int index) const;
    std::unique_ptr<TErrors3D> errors_;
};

class TErrorPoint3DSeries : public TCustomErrorPoint3DSeries {
    QB_CLASS(TErrorPoint3DSeries, TCustomErrorPoint3DSeries)
public:
    explicit TErrorPoint3DSeries(TComponent* owner = nullptr) : TCustomErrorPoint3DSeries(owner) {}
    static void DeclareProperties(TPropertyDeclarer<TErrorPoint3DSeries>& p);
};

void DuvErrorPointInitialization();
void DuvErrorPointFinalization();
