#pragma once
// The series editor of the Smith series: the labels, pens and fonts of the reactance (C) and
// resistance (R) grid, the imaginary symbol, colours, transparency, nulls, pointer and draw style,
// the pointer, the line pen, the circle's background and border; it adds the "Circled" tab to the
// series page once.
#include <QPointer>

#include "chart/editor/DuvSeriesEditorScheme.h"
#include "chart/series-ext/DuvSmith.h"
#include "chart/series-ext/widgets/DuvEditorTabs.h"

class QLineEdit;
class QPushButton;
class TButtonPen;
class TCircledSeriesEditor;

class TSmithSeriesEdit : public TSeriesEditorForm {
public:
    explicit TSmithSeriesEdit(QWidget* owner = nullptr);
    static const TControlTable& Table();
    TSmithSeries* Smith() const { return dynamic_cast<TSmithSeries*>(Tag()); }

    // The font editor, modal, on the reactance or the resistance labels' font.
    void BCFontClick();
    void BRFontClick();

    TCircledSeriesEditor* CircledEditor() const;
    // The editor a tab got on its first visit; none before.
    TDuvEditorForm* TabEditor(QWidget* tab) const;

    QTabWidget* PageControl1;
    QWidget *TabSmith, *TabOptions, *TabPoint, *TabBorder, *TabBackground, *TabCircle;
    TButtonPen *BCPen, *BRPen;
    QPushButton *BCFont, *BRFont;

protected:
    void FormShow() override;
    void LoadSeries() override;

private:
    TFirstVisitTabs point_{this};
    QPointer<TDuvEditorForm> circled_;
};

void DuvSmithEditInitialization();
void DuvSmithEditFinalization();
