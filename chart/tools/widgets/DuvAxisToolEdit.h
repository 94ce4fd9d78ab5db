#pragma once
// The editor of a tool that works on one axis: an axis chooser and the border button on a panel
// at the top. Tools with more settings derive from it and put their controls below that panel;
// those that edit another axis than the tool's own override GetAxis and SetAxis.
//
// The chooser lists the four standard axes, the two depth axes when ShowDepthAxes, then the
// chart's custom axes. The chart's axis list holds left, top, right, bottom, depth and depth top
// before the custom axes, so a custom axis entry is its list index minus 2 (minus 0 with the
// depth axes listed): AxisEntry and EntryAxis map both ways.
#include <vector>

#include "chart/editor/DuvEditorForm.h"

class QComboBox;
class QLabel;
class TButtonPen;
class TChartAxis;
class TCustomAxisPanel;
class TDuvCustomTool;

class TAxisToolEditor : public TDuvEditorForm {
public:
    explicit TAxisToolEditor(QWidget* owner = nullptr);

    static const TControlTable& Table();
    static constexpr int TopHeight = 73;

    TDuvCustomTool* Tool() const;
    // The axis edited: the tool's own when it is an axis tool.
    virtual TChartAxis* GetAxis() const;
    virtual void SetAxis(TChartAxis* axis);

    // The chooser's entry of axis on chart (-1: none); the axis an entry stands for (none for -1).
    static int AxisEntry(const TCustomAxisPanel& chart, const TChartAxis* axis, bool depthAxes);
    static TChartAxis* EntryAxis(const TCustomAxisPanel& chart, int entry, bool depthAxes);

    // Set by derived editors before the form shows.
    bool ShowDepthAxes = false;

    // Handlers a test drives as the controls do.
    void CBAxisChange();

    QWidget* PanelTop = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* CBAxis = nullptr;
    TButtonPen* BPen = nullptr;

protected:
    TAxisToolEditor(QWidget* owner, const TControlTable& table);
    void LoadControls() override;
    void FormShow() override;
    static TControlTable Extended(const char* name, const TClassInfo& (*edited)(), QSize designClient,
                                  std::vector<TControlRow> rows);
};

class QLineEdit;
// Value fields of axis tools: numbers shown and read with '.' decimals whatever the locale; a
// text that is no number reads as old and shows it again.
void ShowDotNumber(QLineEdit* edit, double value);
double ReadDotNumber(QLineEdit* edit, double old);
// Why the rows that show such numbers are not bound through their tables.
inline constexpr const char* kDotNumber = "shown and read with '.' decimals whatever the user's notation";

void DuvAxisToolEditInitialization();
void DuvAxisToolEditFinalization();
