#pragma once
// The editor of a tool that works on one series: a series chooser on a panel at the top. Tools
// with more settings derive from it and put their controls below that panel (Extended).
#include <string>
#include <vector>

#include "chart/editor/DuvEditorForm.h"

class QComboBox;
class QLabel;
class TCustomChartSeries;
class TDuvCustomToolSeries;

class TSeriesToolEditor : public TDuvEditorForm {
public:
    explicit TSeriesToolEditor(QWidget* owner = nullptr);

    static const TControlTable& Table();
    // The height of the top panel; derived editors' rows start below it.
    static constexpr int TopHeight = 29;

    TDuvCustomToolSeries* Tool() const;
    TCustomChartSeries* GetToolSeries() const;
    // The entry the chooser shows first, standing for "no series".
    virtual const char* NoSeriesText() const { return "(none)"; }

    // Refills combo with the series of the tool's chart of class seriesClass (titles, series
    // attached), enabled only when it holds one, the tool's series selected (none when absent).
    void FillSeriesCombo(QComboBox* combo, const TClassInfo& seriesClass, bool clearFirst) const;

    // Handlers a test drives as the controls do.
    virtual void CBSeriesChange();

    QWidget* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* CBSeries = nullptr;

protected:
    TSeriesToolEditor(QWidget* owner, const TControlTable& table);
    void LoadControls() override;
    // The base rows followed by rows, as a derived editor's table named name for edited.
    static TControlTable Extended(const char* name, const TClassInfo& (*edited)(), QSize designClient,
                                  std::vector<TControlRow> rows);
};

// Why rows of the tool editors are not bound through their tables.
inline constexpr const char* kSeriesChoice = "lists the chart's series; the tool keeps the series itself";
inline constexpr const char* kOneChoiceButtons = "one radio button per choice of one setting";
inline constexpr const char* kKeptWithoutError =
    "text that is no number keeps the value, and leaving shows it, with no error";

// A tool editor's table: base (a top panel first, then its controls) taken as the table named
// name for edited, design client designClient, the panel as wide as it, and rows after it.
TControlTable ToolTableBelowPanel(const TControlTable& base, const char* name, const TClassInfo& (*edited)(),
                                  QSize designClient, std::vector<TControlRow> rows);

// The series editor's names of the marks styles, in the order of the styles.
std::vector<std::string> MarksStyleChoices();

void DuvToolSeriesEditInitialization();
void DuvToolSeriesEditFinalization();
