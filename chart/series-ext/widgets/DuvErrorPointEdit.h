#pragma once
// The series editor of the error point series: the whiskers' crossbar width and its units,
// colour per point, a "Point" tab with the pointer editor, and the pen of each whisker
// direction chosen from a list.
#include <QPointer>
#include <string>
#include <vector>

#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvSeriesEditorScheme.h"

class QGroupBox;
class QListWidget;
class QSpinBox;
class TErrorsBase;
class TPen;


class TErrorPointSeriesEditor : public TSeriesEditorForm {
public:
    explicit TErrorPointSeriesEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();
    // The errors of the edited series, 2D or 3D; none without one.
    TErrorsBase* Errors() const;
    // The pen a line of the border list edits: the lines go left, top, right, bottom (front, back).
    static TPen* BorderPen(const TErrorsBase& errors, int row);

    // The "Point" tab's editor and the border pen editor; none before they were first needed.
    TDuvEditorForm* PointEditor() const { return point_; }
    TPenDialog* PenEditor() const { return penEditor_; }

    // The rows of the form with these lines in its border list.
    static std::vector<TControlRow> RowsWith(const std::vector<std::string>& borders);

    // Handlers a test drives as the controls do.
    void LBBordersClick();

    QSpinBox* UDBarWidth = nullptr;
    QGroupBox* RGWidthUnit = nullptr;
    QCheckBox* CBColorEach = nullptr;
    QWidget* TabBorders = nullptr;
    QListWidget* LBBorders = nullptr;

protected:
    TErrorPointSeriesEditor(QWidget* owner, const TControlTable& table);
    void FormShow() override;

private:
    void BordersShown();
    QPointer<TDuvEditorForm> point_;
    QPointer<TPenDialog> penEditor_;
};

void DuvErrorPointEditInitialization();
void DuvErrorPointEditFinalization();
