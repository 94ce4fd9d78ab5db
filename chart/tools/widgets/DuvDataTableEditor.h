#pragma once
// The data table tool's editor: inversion and placement on "Format", the legend column's
// visibility, colours, side, symbol and font on "Legend", the values' font on "Text", and the
// lines between rows and between columns on "Rows" and "Columns".
#include "chart/editor/DuvEditorForm.h"

class QCheckBox;
class QSpinBox;
class QTabWidget;
class TDataTableTool;
class TDuvFontEditor;
class TPenDialog;
class TSymbolEditor;

class TDataTableEditor : public TDuvEditorForm {
public:
    explicit TDataTableEditor(QWidget* owner = nullptr);

    static const TControlTable& Table();
    TDataTableTool* Tool() const;

    TSymbolEditor* SymbolEditor() const { return symbolEditor_; }
    TDuvFontEditor* FontEditor() const { return fontEditor_; }
    TDuvFontEditor* LegendFontEditor() const { return legendFontEditor_; }
    TPenDialog* RowsEditor() const { return rowsEditor_; }
    TPenDialog* ColumnsEditor() const { return columnsEditor_; }

    // Handlers a test drives as the controls do.
    void PageControl1Change();

    QTabWidget* PageControl1 = nullptr;
    QTabWidget* PageLegend = nullptr;
    QWidget* TabFormat = nullptr;
    QWidget* TabLegend = nullptr;
    QWidget* TabLegendFormat = nullptr;
    QWidget* TabSymbol = nullptr;
    QWidget* TabLegendText = nullptr;
    QWidget* TabText = nullptr;
    QWidget* TabRows = nullptr;
    QWidget* TabColumns = nullptr;

protected:
    void LoadControls() override;
    void FormShow() override;

private:
    TSymbolEditor* symbolEditor_ = nullptr;
    TDuvFontEditor* fontEditor_ = nullptr;
    TDuvFontEditor* legendFontEditor_ = nullptr;
    TPenDialog* rowsEditor_ = nullptr;
    TPenDialog* columnsEditor_ = nullptr;
};

void DuvDataTableEditorInitialization();
void DuvDataTableEditorFinalization();
