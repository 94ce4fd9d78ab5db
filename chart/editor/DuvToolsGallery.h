#pragma once
// The tools gallery: the registered tool classes on three tabs (series tools, axis tools, the
// others) and a fourth that lists all, each with its picture, name and summary, and a live demo
// chart of the tool when the demos are installed. "&Add" answers the chosen class.
#include <functional>
#include <QImage>
#include <memory>

#include "chart/editor/DuvPenDlg.h"
#include "chart/engine/ChartEditorServices.h"
#include "chart/graphics/DuvTypes.h"

class QCheckBox;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QTabBar;
class TCustomChart;
class TDuvCustomTool;
class TDuvToolsGallery;
class TDuvToolTypes;

// What a demo factory builds for a gallery: its charts go into the gallery's demo panel and
// live as long as the object.
class TToolDemo {
public:
    virtual ~TToolDemo() = default;
};


// The picture of a tool class: the bitmap resource named after the class or the nearest parent
// class that has one; else the glyph of its kind (series tool, axis tool, any other tool).
QImage ToolClassPicture(const TClassInfo& toolClass);

class TDuvCanvas;
// One row of a tool list: the class picture at (left + 2, top + 1), the text with a clear brush
// at (left + 22, top + 2) in the font colour already set on the canvas.
void DrawToolItem(TDuvCanvas& canvas, const TRect& rect, const TClassInfo& toolClass, const std::string& text);
// Paints the rows of a list whose items carry a tool class in their data: selection background
// as the style draws it, then DrawToolItem.
void SetToolItemPainter(QListWidget* list, std::function<const TClassInfo*(const QListWidgetItem*)> classOf);

class TDuvToolsGallery : public TDuvEditorForm {
public:
    explicit TDuvToolsGallery(QWidget* owner = nullptr);
    ~TDuvToolsGallery() override;

    static const TControlTable& Table();

    bool StandardTabs = true;
    bool ShowEditButton = true;

    // Whether the class at index of the class list belongs on the current tab.
    virtual bool AcceptTool(int index);
    // Lists the accepted classes under their gallery names.
    virtual void FillTools();
    // The selected class; none when nothing is selected.
    const TClassInfo* SelectedTool() const;
    // Appends a class to the current tab's list, under its description or the caption given.
    void AddTool(const TClassInfo& toolClass);
    void AddTool(const TClassInfo& toolClass, const std::string& caption);

    // The first chart of the demo panel; none without a demo.
    TCustomChart* DemoChart() const { return demoChart_; }
    QWidget* PanelDemos = nullptr;

    // Handlers a test drives as the controls do.
    void LBToolClick();
    void TabControl1Change();
    void CBView3DClick();
    void BEditToolClick();

    QTabBar* TabControl1 = nullptr;
    QListWidget* LBTool = nullptr;
    QPlainTextEdit* MemoDesc = nullptr;
    QCheckBox* CBView3D = nullptr;
    QPushButton* BEditTool = nullptr;
    QPushButton* BOk = nullptr;

protected:
    void FormShow() override;
    void LoadControls() override {}
    // The demo builder used: the editor services' one; the animations gallery uses its own.
    virtual const TToolDemosFactory& DemosFactory() const { return ChartEditorServices().ToolDemos(); }
    // The class list read; the animations gallery reads its own.
    const TDuvToolTypes& Classes() const { return *classes_; }
    void SetClasses(const TDuvToolTypes* classes) { classes_ = classes; }

private:
    void FreeDemo();
    const TDuvToolTypes* classes_;
    std::unique_ptr<TToolDemo> demo_;
    TCustomChart* demoChart_ = nullptr;
    bool shown_ = false;
};
