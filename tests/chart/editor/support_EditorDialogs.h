/*
 * Lets a test take over single calls the editor makes to its form services. Each override looks at
 * its slot when it is called, so a test can fill or clear one between two steps. A filled slot
 * gets the arguments unchanged and its result goes straight back to the editor.
 */
#pragma once
// The editor's own services with the dialogs its lower units open answered by the test: a slot
// the test fills replaces that dialog, an empty one runs the real dialog.
#include <functional>

#include "chart/editor/ChartEditorModules.h"

class TScriptedEditorDialogs : public TChartEditorFormServices {
public:
    std::function<TDuvEditorForm*(QWidget* control, TPen& pen, bool hideColor)> PenDialog;
    std::function<TDuvEditorForm*(QWidget* control, TCustomDuvGradient& gradient, bool endColorHidden)>
        GradientEditor;
    std::function<TChartSeries*(QWidget* owner, TCustomChart& chart)> AddSeries;
    // The series comes as a reference to the caller's pointer, so a slot can put another series
    // there besides returning a class.
    std::function<const TClassInfo*(QWidget* owner, TChartSeries*& series)> ChangeSeries;
    std::function<void(QWidget* owner, TDuvCustomTool& tool)> ToolEditor;
    TToolDemosFactory Demos;

    TDuvEditorForm* CreatePenDialog(QWidget* control, TPen& pen, bool hideColor) override
    {
        return PenDialog ? PenDialog(control, pen, hideColor)
                         : TChartEditorFormServices::CreatePenDialog(control, pen, hideColor);
    }
    TDuvEditorForm* CreateGradientEditor(QWidget* control, TCustomDuvGradient& gradient, bool endColorHidden) override
    {
        return GradientEditor ? GradientEditor(control, gradient, endColorHidden)
                              : TChartEditorFormServices::CreateGradientEditor(control, gradient, endColorHidden);
    }
    TChartSeries* AddSeriesFromGallery(QWidget* owner, TCustomChart& chart) override
    {
        return AddSeries ? AddSeries(owner, chart) : TChartEditorFormServices::AddSeriesFromGallery(owner, chart);
    }
    const TClassInfo* ChangeSeriesGallery(QWidget* owner, TChartSeries*& series) override
    {
        return ChangeSeries ? ChangeSeries(owner, series) : TChartEditorFormServices::ChangeSeriesGallery(owner, series);
    }
    void EditTool(QWidget* owner, TDuvCustomTool& tool) override
    {
        if (ToolEditor)
            ToolEditor(owner, tool);
        else
            TChartEditorFormServices::EditTool(owner, tool);
    }
    // Both branches are const lvalues of one type, so no temporary is made and the reference
    // returned stays good as long as its owner. The factory is handed out here, not run.
    const TToolDemosFactory& ToolDemos() const override { return Demos ? Demos : TChartEditorFormServices::ToolDemos(); }
};
