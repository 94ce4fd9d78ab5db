#pragma once
// The surface nearest tool's editor: a chooser of the chart's surfaces and, for the cell under
// the mouse, its row and its column, a colour with "Default" and "None" boxes.
#include <array>

#include "chart/tools/widgets/DuvToolSeriesEdit.h"

class QCheckBox;
class TButtonColor;
class TSurfaceNearestTool;

class TSurfaceNearest : public TSeriesToolEditor {
public:
    static constexpr int Colors = 3;

    explicit TSurfaceNearest(QWidget* owner = nullptr);

    static const TControlTable& Table();
    TSurfaceNearestTool* Nearest() const;

    // Handlers a test drives as the controls do (color 0 cell, 1 row, 2 column).
    void DefaultClick(int color);
    void NoneClick(int color);

    std::array<TButtonColor*, Colors> ColorButtons{};
    std::array<QCheckBox*, Colors> DefaultBoxes{};
    std::array<QCheckBox*, Colors> NoneBoxes{};

protected:
    void LoadControls() override;

private:
    void SetColor(int color, unsigned value);
    void ShowBoxes();
};

void DuvSurfaceToolEditorInitialization();
void DuvSurfaceToolEditorFinalization();
