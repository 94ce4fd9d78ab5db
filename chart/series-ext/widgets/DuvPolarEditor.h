#pragma once
// The series editor of the polar, radar and polar bar series: increments, closing the circle,
// transparency, nulls, draw style, colours, the series pen and pattern, the angle labels and
// their format, the circle's background and border; it adds the "Circled" and "Point" tabs to the
// series page once.
//
// The rose, wind rose, clock, polar grid and polar contour editors derive from it: their table is
// this one's rows with their own rows added (ExtendedTable), inherited controls they do not want
// hidden with their labels; their FormShow runs this one's first.
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

#include "chart/editor/DuvSeriesEditorScheme.h"
#include "chart/series-ext/DuvPolar.h"
#include "chart/series-ext/widgets/DuvEditorTabs.h"

class QLineEdit;
class QSpinBox;
class TCircledSeriesEditor;

class TPolarSeriesEditor : public TSeriesEditorForm {
public:
    explicit TPolarSeriesEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();
    // The edited series; none before one is given or when the Tag is no polar series.
    virtual TCustomPolarSeries* PolarSeries() const { return dynamic_cast<TCustomPolarSeries*>(Tag()); }

    // The table of a descendant: the polar rows followed by extra; the controls named in hidden
    // are hidden with their labels.
    static TControlTable ExtendedTable(const char* name, const char* caption, const TClassInfo& (*edited)(),
                                       std::vector<TControlRow> extra, const std::vector<std::string>& hidden = {});

    // ------------------------------------------------ decisions a test calls directly
    // The increment a typed text asks for; the current one when the text is no number.
    static double TypedIncrement(const std::string& text, double current);

    // ------------------------------------------------ handlers a test drives as the controls do
    void SEAngleIncChange();
    void CBDefColorClick();

    // The "Circled" and "Point" tabs' forms; none before the first show.
    TCircledSeriesEditor* CircledEditor() const;
    TSeriesPointerEditor* PointEditor() const;
    // The editor a tab of this form's own got on its first visit ("Format" and descendants'
    // tabs); none before.
    TDuvEditorForm* TabEditor(QWidget* tab) const { return visits_.Editor(tab); }

    QTabWidget *PageControl1, *PageControl3;
    QWidget *TabOptions, *TabPen, *TabLabels, *TabLabelsOptions, *TabFormat, *TabPattern, *TabBackground, *TabBorder;
    QLineEdit *SEAngleInc;
    QCheckBox *CBDefColor;
    TButtonColor* BColor;

protected:
    TPolarSeriesEditor(QWidget* owner, const TControlTable& table);
    // A tab of this form's own whose editor is made on its first visit.
    void AddVisitedTab(QWidget* tab, std::function<TDuvEditorForm*(QWidget* tab)> make);
    // Loads the controls, then adds the "Circled" and "Point" tabs once.
    void FormShow() override;
    void LoadSeries() override;

private:
    // Writes only while the form shows, never while it loads, and only with a series.
    void EditShown(const std::function<void(TCustomPolarSeries&)>& change);
    void VisitShownTabs(QTabWidget* pages);
    TFirstVisitTabs visits_{this};
    QPointer<TDuvEditorForm> circled_, point_;
};

void DuvPolarEditorInitialization();
void DuvPolarEditorFinalization();
