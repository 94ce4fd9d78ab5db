#pragma once
// The series editor of the image bar: the bars' picture (browsed, cleared, filtered or chosen
// from the textures), tiled or stretched, see-through, and a "Bar" tab with the bar editor for
// everything else of the bars.
#include <QPointer>

#include "chart/editor/DuvSeriesEditorScheme.h"

class QLabel;
class QPushButton;
class QTimer;
class TBarSeriesEditor;
class TImageBarSeries;

class TImageBarSeriesEditor : public TSeriesEditorForm {
public:
    explicit TImageBarSeriesEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();
    TImageBarSeries* ImageBar() const;

    // The "Bar" tab's editor; none before the first show.
    TBarSeriesEditor* BarEditor() const;

    // Handlers a test drives as the controls do.
    void BBrowseClick();
    void Button1Click();
    void Button2Click();
    void Timer1Timer();

    QLabel* Image1 = nullptr;
    QPushButton *BBrowse = nullptr, *Button1 = nullptr, *Button2 = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    void FormShow() override;
    void LoadSeries() override;

private:
    QPointer<TDuvEditorForm> bar_;
};

void DuvImaEdInitialization();
void DuvImaEdFinalization();
