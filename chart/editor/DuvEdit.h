#pragma once
// The chart editor as components a window places beside its chart: TChartEditor configures a
// fresh editor form from its properties and runs it modally; TChartPreviewer runs the print
// preview dialog; TChartEditorPanel carries the editor form embedded for good.
//
// What always holds:
//  - a component never keeps a freed chart or series: both are watched, and a chart freed
//    elsewhere leaves Chart empty (Execute then does nothing);
//  - Series lies on Chart: a series of another chart moves Chart to it, a Chart that is not the
//    series' chart drops the series;
//  - the dialog form exists only while Execute runs: OnClose fires and the form is freed also
//    when the dialog ends with an exception, which then reaches the caller.
#include <QFrame>

#include "chart/editor/DuvEditCha.h"
#include "chart/editor/DuvLisB.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentRef.h"
#include "platform/core/Events.h"

class QWidget;
class TChartListBox;
class TChartPreview;
class TChartSeries;
class TCustomChart;

// Told with the dialog form of an editor component.
using TDialogEvent = TEvent<void(QWidget* form)>;

class TCustomChartEditor : public TComponent {
    QB_CLASS(TCustomChartEditor, TComponent)
public:
    explicit TCustomChartEditor(TComponent* owner = nullptr);
    ~TCustomChartEditor() override;
    static void DeclareProperties(TPropertyDeclarer<TCustomChartEditor>& p);

    TCustomChart* Chart() const { return chart_.Get(); }
    virtual void SetChart(TCustomChart* chart);
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& value) { title_ = value; }
    virtual void Execute() {}

    // Both receive the dialog form.
    TDialogEvent OnShow, OnClose;
    // The window the dialog is modal over; none: the active one. Modal over its opener, the
    // dialog stays above an opener that stays on top.
    QWidget* Opener = nullptr;

private:
    TComponentRef<TCustomChart> chart_{this};
    std::string title_;
};

QB_ENUM(TChartPreviewOption, cpoChangePrinter, cpoSetupPrinter, cpoResizeChart, cpoMoveChart, cpoChangeDetail,
        cpoChangePaperOrientation, cpoChangeMargins, cpoProportional, cpoDragChart, cpoPrintPanel, cpoAsBitmap)
using TChartPreviewOptions = TSet<TChartPreviewOption>;
QB_ENUM(TWindowState, wsNormal, wsMinimized, wsMaximized)

class TChartEditor : public TCustomChartEditor {
    QB_CLASS(TChartEditor, TCustomChartEditor)
public:
    explicit TChartEditor(TComponent* owner = nullptr);
    ~TChartEditor() override;
    static void DeclareProperties(TPropertyDeclarer<TChartEditor>& p);

    bool AutoRepaint = true;
    TChartEditorTab DefaultTab = cetMain;
    TChartEditorHiddenTabs HideTabs;
    bool HighLightTabs = false;
    TChartEditorOptions Options = TChartEditorOptions::FromMask(DefaultChartEditorOptions);
    int PixelsPerInch = 0;
    bool RememberPosition = false;
    bool TreeView = false;
    int GalleryHeight = 0, GalleryWidth = 0;
    int Height = 0, Width = 0;
    TChangeOrderEvent OnChangeSeriesOrder;

    TChartSeries* Series() const { return series_.Get(); }
    void SetSeries(TChartSeries* series);
    void SetChart(TCustomChart* chart) override;
    void Execute() override;

    // The form while Execute runs (tests and OnShow handlers look at it); none otherwise.
    TChartEditForm* Form() const { return form_; }

private:
    void Run(TChartEditForm& form);
    void ChangeSeriesOrder(TObject* sender, TCustomChartSeries* series1, TCustomChartSeries* series2);
    TComponentRef<TChartSeries> series_{this};
    TChartEditForm* form_ = nullptr;
};

class TChartPreviewer : public TCustomChartEditor {
    QB_CLASS(TChartPreviewer, TCustomChartEditor)
public:
    explicit TChartPreviewer(TComponent* owner = nullptr);
    ~TChartPreviewer() override;
    static void DeclareProperties(TPropertyDeclarer<TChartPreviewer>& p);

    // cpoChangePrinter through cpoProportional.
    static constexpr std::uint64_t kDefaultOptions = 255;
    TChartPreviewOptions Options = TChartPreviewOptions::FromMask(kDefaultOptions);
    TColor PaperColor = 0xFFFFFF;
    TWindowState WindowState = wsNormal;
    TNotifyEvent OnAfterDraw;

    // The preview form while the preview is open; none otherwise.
    TChartPreview* PreviewForm() const { return form_; }
    void Execute() override;

private:
    TChartPreview* form_ = nullptr;
};

// A panel holding the chart editor form for good (no Close button, no remembered placement).
class TChartEditorPanel : public QFrame {
public:
    static constexpr int kWidth = 409;
    static constexpr int kHeight = 291;

    explicit TChartEditorPanel(QWidget* parent = nullptr);
    ~TChartEditorPanel() override;

    TCustomChart* Chart() const { return chart_.Get(); }
    void SetChart(TCustomChart* chart);
    TChartEditForm* Form() const { return form_; }
    // The outer bevel: lowered unless changed.
    bool Lowered() const { return frameShadow() == QFrame::Sunken; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    TComponentRef<TCustomChart> chart_;
    TChartEditForm* form_ = nullptr;
};

void DuvEditInitialization();
void DuvEditFinalization();
