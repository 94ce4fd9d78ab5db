#pragma once
// The series editor of the tag cloud: filter, clipping, word separation, transparency, the font
// of the words, sorting, the words' pen and brush, and the "Grid 3D" palette page.
#include "chart/series-ext/DuvTagCloud.h"
#include "chart/series-ext/widgets/DuvEditorTabs.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TTagCloudEditor : public TPaletteSeriesEditor {
public:
    explicit TTagCloudEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();
    TTagCloudSeries* Series() const { return dynamic_cast<TTagCloudSeries*>(Tag()); }

    // Handlers a test drives as the controls do.
    void CBClipClick();
    void BSortClick();

    QTabWidget* PageControl1 = nullptr;
    QWidget *TabOptions = nullptr, *TabFont = nullptr, *TabSort = nullptr, *TabBorder = nullptr,
            *TabPattern = nullptr;
    QCheckBox* CBClip = nullptr;
    QComboBox *CBSortBy = nullptr, *CBSortOrder = nullptr;
    QPushButton* BSort = nullptr;

protected:
    void FormShow() override;
};

void DuvTagCloudEditorInitialization();
void DuvTagCloudEditorFinalization();
