#pragma once
// The clustering tool's editor: how clusters are shown on "View", the method and its settings
// on "Calculate", the clusters of the last run with their statistics on "Clusters", and the
// pointers, pen and fill of the drawing on "Format". Nothing is recalculated before
// "Recalculate".
#include "chart/tools/widgets/DuvToolSeriesEdit.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TBrushDialog;
class TClusteringTool;
class TPenDialog;
class TSeriesPointerEditor;

class TClusteringToolEditor : public TSeriesToolEditor {
public:
    explicit TClusteringToolEditor(QWidget* owner = nullptr);

    static const TControlTable& Table();
    TClusteringTool* Clustering() const;
    TSeriesPointerEditor* CentroidsEditor() const { return centroidsEditor_; }
    TSeriesPointerEditor* CenterEditor() const { return centerEditor_; }
    TPenDialog* BorderEditor() const { return borderEditor_; }
    TBrushDialog* PatternEditor() const { return patternEditor_; }

    // Handlers a test drives as the controls do.
    void ECountChange();
    void ELambdaChange();
    void Button4Click();
    void LBClustersClick();
    void PageFormatChange();

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabView = nullptr;
    QWidget* TabCalculate = nullptr;
    QWidget* TabClusters = nullptr;
    QWidget* TabFormat = nullptr;
    QTabWidget* PageFormat = nullptr;
    QWidget* TabCentroids = nullptr;
    QWidget* TabCenter = nullptr;
    QWidget* TabBorder = nullptr;
    QWidget* TabPattern = nullptr;
    QLineEdit* ECount = nullptr;
    QLabel* LLambda = nullptr;
    QLineEdit* ELambda = nullptr;
    QSpinBox* UDDepth = nullptr;
    QListWidget* LBClusters = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button4 = nullptr;

protected:
    void LoadControls() override;

private:
    void ShowSettings();
    void ShowEnabling();
    void RefreshClusters();
    // The memo tells of the cluster selected; empty without one.
    void ShowCluster();
    // The clustering object the count applies to: k-means, else the hierarchical one.
    int& CountOf(TClusteringTool& tool) const;

    TSeriesPointerEditor* centroidsEditor_ = nullptr;
    TSeriesPointerEditor* centerEditor_ = nullptr;
    TPenDialog* borderEditor_ = nullptr;
    TBrushDialog* patternEditor_ = nullptr;
};

void DuvClusteringToolEditorInitialization();
void DuvClusteringToolEditorFinalization();
