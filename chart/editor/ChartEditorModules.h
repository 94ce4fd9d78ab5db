#pragma once
// Start-up and shutdown of the chart editor library. The program starts it after the output
// widget modules and before any later chart library, because those register their series,
// functions and tools with texts and editor forms this library provides; it stops in reverse.
// Each unit of the library that needs a start-up adds its call here, in the order they depend on
// each other.
#include "chart/output/widgets/ChartOutputWidgetModules.h"

// The services the editor adds to the output ones: the chart editor, the gradient editor for a
// panel that is no chart, the pen dialog and the Panel page embedded in the print preview, the picture filter editor
// of the bitmap export, and the dialogs its own lower units open (pen, gradient, series gallery,
// tool editor). Installed at start-up.
class TChartEditorFormServices : public TChartOutputServices {
public:
    bool CanEditChart() const override { return true; }
    void EditChart(TComponent* owner, TCustomChart& chart) override;
    // A chart editor or previewer component runs its Execute.
    void ExecuteChartComponent(TComponent& component) override;
    bool CanEditGradient() const override { return true; }
    bool EditGradient(TComponent* owner, TDuvGradient& gradient) override;
    bool EmbedPenEditor(QWidget* parent, TDuvPen& pen) override;
    bool EmbedPanelEditor(QWidget* parent, TCustomDuvPanel& panel) override;
    bool CanEditPictureFilters() const override { return true; }
    bool EditPictureFilters(QWidget* owner, const QImage& picture, TFilterItems& filters) override;
    bool EmbedFontEditor(QWidget* parent, TFont& font) override;
    bool EditFont(QWidget* owner, TFont& font) override;
    bool AddShapeEditorTabs(QTabWidget* target, TDuvCustomShape& shape) override;
    bool CanEditCursor() const override { return true; }
    int EditCursor(TComponent* component, int cursor) override;
    bool EditStrings(QWidget* owner, TStringList& lines, bool readOnly) override;
    bool EditText(QWidget* owner, std::string& text, bool readOnly) override;
    std::vector<std::string> ValueFormatPresets() const override;
    bool CanEditValueFormat() const override { return true; }
    bool EditValueFormat(QWidget* owner, std::string& format) override;
    TDuvEditorForm* CreatePenDialog(QWidget* control, TPen& pen, bool hideColor) override;
    TDuvEditorForm* CreateGradientEditor(QWidget* control, TCustomDuvGradient& gradient, bool endColorHidden) override;
    TDuvEditorForm* EmbedGradientEditor(QWidget* parent, TCustomDuvGradient& gradient) override;
    TChartSeries* AddSeriesFromGallery(QWidget* owner, TCustomChart& chart) override;
    const TClassInfo* ChangeSeriesGallery(QWidget* owner, TChartSeries*& series) override;
    void EditTool(QWidget* owner, TDuvCustomTool& tool) override;
};

void InitializeChartEditorModules();
void FinalizeChartEditorModules();
