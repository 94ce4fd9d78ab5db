#pragma once
// The legend palette tool's editor: the series chooser (the chart's palette and polar grid
// series), the scale's axes and look on "Options", its place and size, and on the other pages
// the scale chart's own panel, axis, titles, the tool's lines, border and marker.
#include "chart/tools/widgets/DuvToolSeriesEdit.h"

class QComboBox;
class QTabWidget;
class TDuvEditorForm;
class TLegendPaletteTool;

class TLegendPaletteEditor : public TSeriesToolEditor {
public:
    explicit TLegendPaletteEditor(QWidget* owner = nullptr);

    static const TControlTable& Table();
    TLegendPaletteTool* Palette() const;
    // The editor a page holds; none before the page first showed.
    TDuvEditorForm* PageEditor(QWidget* page) const;

    // A position in percent goes no further than the whole.
    static int CappedPercent(int value) { return value > 100 ? 100 : value; }

    // Handlers a test drives as the controls do.
    void CBUnitsChange();
    void PageControl1Change();

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabOptions = nullptr;
    QWidget* TabPosition = nullptr;
    QWidget* TabSize = nullptr;
    QWidget* TabPanel = nullptr;
    QWidget* TabAxes = nullptr;
    QWidget* TabLines = nullptr;
    QWidget* TabBorder = nullptr;
    QWidget* TabPointer = nullptr;
    QWidget* TabTitles = nullptr;
    QComboBox* CBUnits = nullptr;

protected:
    void LoadControls() override;

private:
    void AddPageEditors();
    TFirstVisitTabs pageEditors_{this};
};

void DuvLegendPaletteEditorInitialization();
void DuvLegendPaletteEditorFinalization();
