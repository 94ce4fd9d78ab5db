#pragma once
// The chart editor's Legend page: style, position, symbol, title, custom items, frame and
// dividing lines of one legend (the chart's, a pie's grouped slice's, a tool's own). Every
// control writes at once; nothing is written while the controls load or without a legend.
#include <string>
#include <vector>

#include "chart/editor/DuvEditorForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class TCustomChartLegend;
class TFormDuvShape;
class TLegendItem;
class TLegendItems;
class TPenDialog;
class TSymbolEditor;
class TTextShapeEditor;
struct TControlTable;

// The "&Align:" line an item's alignment shows (0 Left, 1 Center, 2 Right; the bottom flag 8
// is left out), and the alignment a line writes.
int LegendItemAlignLine(int align);
int LegendItemAlignOf(int line);
// Appends an item that continues the list: the last item's alignment and left, and its top plus
// the distance between the last two. Answers the new item's index.
int AddLegendItem(TLegendItems& items);

class TFormDuvLegend : public TDuvEditorForm {
public:
    explicit TFormDuvLegend(QWidget* owner = nullptr);
    ~TFormDuvLegend() override;
    static TFormDuvLegend* CreateForLegend(QWidget* owner, TCustomChartLegend* legend);

    static const TControlTable& Table();
    // The legend edited from the next show on.
    void SetLegend(TCustomChartLegend* legend);
    TCustomChartLegend* Legend() const { return legend_; }
    void RefreshControls(TPersistent* legend) override;
    bool LoadingLegend() const { return loading_ || Loading(); }
    // The item the Items tab shows; none without a selection.
    TLegendItem* SelectedItem() const;
    std::vector<QWidget*> TranslationExclusions() const override;

    TSymbolEditor* SymbolEditor() const { return symbolEditor_; }
    TTextShapeEditor* TitleEditor() const { return titleEditor_; }
    TFormDuvShape* FormatEditor() const { return formatEditor_; }
    TPenDialog* LinesEditor() const { return linesEditor_; }

    // Handlers a test drives as the controls do.
    void CBBoxesChange();
    void CBCustomPosClick();
    void CBPercentClick();
    void SELeftChange();
    void SETopChange();
    void SEMarginChange();
    void PageControl1Change();
    void CBCustomItemsClick();
    void CBItemsPositionClick();
    void LBItemsClick();
    void EItemTextChange();
    void EItemText2Change();
    void CBItemAlignChange();
    void SEItemLeftChange();
    void SEItemTopChange();
    void BItemFontClick();
    void CBItemDefaultClick();
    void BAddItemClick();
    void BDeleteItemClick();

    QTabWidget* PageControl1 = nullptr;
    QWidget *TabStyle = nullptr, *TabPosition = nullptr, *TabSymbols = nullptr, *TabTitle = nullptr,
            *TabItems = nullptr, *TabFormat = nullptr, *TabLines = nullptr;
    // Style
    QComboBox* CBBoxes = nullptr;
    QLabel* LTranspValue = nullptr;
    // Position
    QCheckBox *CBCustomPos = nullptr, *CBPercent = nullptr;
    QSpinBox *SEMargin = nullptr, *SELeft = nullptr, *SETop = nullptr;
    // Symbols
    QWidget* PanelSymbol = nullptr;
    // Items
    QPushButton *BAddItem = nullptr, *BDeleteItem = nullptr, *BItemFont = nullptr;
    QCheckBox *CBCustomItems = nullptr, *CBItemsPosition = nullptr, *CBItemDefault = nullptr;
    QListWidget* LBItems = nullptr;
    QWidget* PanelItem = nullptr;
    QLineEdit *EItemText = nullptr, *EItemText2 = nullptr;
    QComboBox* CBItemAlign = nullptr;
    QSpinBox *SEItemLeft = nullptr, *SEItemTop = nullptr;

protected:
    void FormShow() override;
    void LoadControls() override;

private:
    void EnableCustomPosition();
    void LoadCustomLeftTop();
    // Left or top in the legend's units, only while it is placed freely.
    void WriteCustomPlace(QSpinBox* edit, void (TCustomChartLegend::*pixels)(int),
                          void (TCustomChartLegend::*percent)(int));
    void LoadMargin();
    void LoadItems();
    void FillItemList(int selected);
    void EnableItemControls();
    void ShowItem();
    void ItemsChanged();
    std::string ItemEntry(int index) const;

    TCustomChartLegend* legend_ = nullptr;
    bool loading_ = true;
    TSymbolEditor* symbolEditor_ = nullptr;
    TTextShapeEditor* titleEditor_ = nullptr;
    TFormDuvShape* formatEditor_ = nullptr;
    TPenDialog* linesEditor_ = nullptr;
};

void DuvEdiLegeInitialization();
void DuvEdiLegeFinalization();
