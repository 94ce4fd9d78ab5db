#pragma once
// The chart editor's "Tools" page: the chart's tools, adding one from the tools gallery,
// deleting, cloning, switching and reordering them, with the selected tool's own editor
// embedded beside the list.
#include <string>

#include "chart/editor/DuvEditCha.h"
#include "chart/editor/DuvPenDlg.h"

class QCheckBox;
class QListWidget;
class QPushButton;
class QToolButton;
class TChartTools;
class TCustomAxisPanel;
class TDuvCustomTool;

using TToolEvent = TEvent<void(TObject* sender, TDuvCustomTool* tool)>;

class TFormDuvTools : public TDuvEditorForm, public TChartEditorPage, public TObject {
public:
    explicit TFormDuvTools(QWidget* owner = nullptr);
    ~TFormDuvTools() override;
    std::string ClassName() const override { return "TFormDuvTools"; }

    static const TControlTable& Table();

    // A tool of the class on the list's chart, named base and the first free number; owned by
    // the chart's series owner, or by the chart when a tool of the list already is.
    static TDuvCustomTool* CreateTool(TChartTools* tools, const TClassInfo& toolClass, const std::string& base);
    // A copy of the tool for its owner, on the tool's chart.
    virtual TDuvCustomTool* CloneTool(TDuvCustomTool* tool);
    // Runs the tools gallery; the new tool, or none when cancelled.
    virtual TDuvCustomTool* AddTool();
    // Rebuilds the list when the chart's tool count changed, then shows the selected tool again.
    void RefreshTools();
    void PageEntered() override { RefreshTools(); }
    bool ShowObject(TObject* object) override;
    QWidget* ObjectPart() const override { return PanelToolEditor; }

    TToolEvent OnToolAdded;
    TToolEvent OnToolDeleting;

    TChartTools* Tools() const { return tools_; }
    // The tool the embedded editor edits; none when none is shown.
    TDuvEditorForm* ToolEditor() const { return editor_; }
    TDuvCustomTool* SelectedTool() const;

    // Handlers a test drives as the controls do.
    void LBToolsClick();
    void BAddClick();
    void BDeleteClick();
    void BCloneClick();
    void CBActiveClick();
    void BMoveUpClick();
    void BMoveDownClick();

    QListWidget* LBTools = nullptr;
    QWidget* PanelToolEditor = nullptr;
    QToolButton* BClone = nullptr;
    QPushButton* BAdd = nullptr;
    QPushButton* BDelete = nullptr;
    QCheckBox* CBActive = nullptr;
    QToolButton* BMoveUp = nullptr;
    QToolButton* BMoveDown = nullptr;

protected:
    void FormShow() override;
    void LoadControls() override {}
    // Pages over a tool list of their own (not the chart's) set it before they show.
    void SetTools(TChartTools* tools) { tools_ = tools; }

private:
    void TakeToolsFromTag();
    void FillList();
    void RefreshButtons();
    void Move(int by);
    TDuvCustomTool* editedTool() const;
    TChartTools* tools_ = nullptr;
    TDuvEditorForm* editor_ = nullptr;
};

// A tool's own editor as a modal dialog; nothing when its class has no registered editor.
void ShowToolEditor(QWidget* owner, TDuvCustomTool* tool);

void DuvEditToolsInitialization();
void DuvEditToolsFinalization();
