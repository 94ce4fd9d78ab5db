#pragma once
// The legend symbol editor: position, continuity, visibility, default border, width and height
// with their units, squareness, and the symbol's border, gradient, shadow and emboss on pages of
// their own. Every control writes at once; nothing is written while the controls load.
#include "chart/editor/DuvEditorForm.h"

class QComboBox;
class QTabWidget;
class TDuvGradientEditor;
class TDuvShadowEditor;
class TLegendSymbol;
class TPenDialog;
struct TControlTable;

class TSymbolEditor : public TDuvEditorForm {
public:
    explicit TSymbolEditor(QWidget* owner = nullptr);
    ~TSymbolEditor() override;

    static const TControlTable& Table();
    // Made owned by the sheet, filling it, bound to symbol.
    static TSymbolEditor* Embed(TLegendSymbol* symbol, QWidget* sheet);
    // Loads the controls from symbol and rebinds the page editors made so far; none is ignored.
    void RefreshControls(TPersistent* symbol) override;
    TLegendSymbol* Symbol() const { return symbol_; }

    // Handlers a test drives as the controls do.
    void PageControl1Change();

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabBorder = nullptr;
    QWidget* TabGradient = nullptr;
    QWidget* TabShadow = nullptr;
    QWidget* TabEmboss = nullptr;

    TPenDialog* PenEditor() const { return penEditor_; }
    TDuvGradientEditor* GradientEditor() const { return gradientEditor_; }

protected:
    void FormShow() override;
    void LoadControls() override;

private:
    TLegendSymbol* symbol_ = nullptr;
    TPenDialog* penEditor_ = nullptr;
    TDuvGradientEditor* gradientEditor_ = nullptr;
    TDuvShadowEditor* shadowEditor_ = nullptr;
    TDuvShadowEditor* embossEditor_ = nullptr;
};

void DuvSymbolEditorInitialization();
void DuvSymbolEditorFinalization();
