#pragma once
// The editor of the pie series: depth, explosion, patterns, total angle, several pies, slice
// edges, transparency, the bevel ring and border, the grouping of small slices with their own
// legend, colours and palette, mark placement, the frame and the gradient; it adds the "Circled"
// tab once.
//
// Editors of series derived from the pie (the donut) derive from it and keep its show; the
// "Circled" tab is CreateCircledTab's to make, once.
#include <QPointer>

#include "chart/editor/DuvSeriesEditorScheme.h"
#include "chart/graphics/Canvas3D.h"

class QLineEdit;
class TCircledSeriesEditor;

// The edge styles in the order the list shows them, and the list's texts.
const std::vector<TEdgeStyle>& PieEdgeStyles();
const std::vector<std::string>& PieEdgeStyleChoices();

class TPieSeriesEditor : public TSeriesEditorForm {
public:
    explicit TPieSeriesEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();

    // Makes the "Circled" tab once: in the series page holding this editor, else in this
    // editor's own pages.
    void CreateCircledTab();
    TCircledSeriesEditor* CircledEditor() const;

    QComboBox *CBEdgeStyle, *CBPalette;
    QLabel *LBevelPercentValue, *LBrightValue, *LLegSizeValue, *LGradBrightValue;
    QLineEdit* EOtherValue;
    TButtonColor* BColor;

protected:
    void FormShow() override;
    void LoadSeries() override;

private:
    void EOtherValueChange();
    QPointer<TDuvEditorForm> circled_;
};

void DuvPieEditInitialization();
void DuvPieEditFinalization();
