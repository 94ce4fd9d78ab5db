#pragma once
// Series editors as the user meets them: inside the chart editor's series page, made from the
// name the series gives. A form's table of cases says what each control shows for a series set
// up with values other than the defaults, what the user changes it to, and what the series then
// holds.
#include <QTabWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chart/editor/DuvEdiSeri.h"
#include "chart/editor/DuvSeriesEditorScheme.h"
#include "chart/editor/DuvSourceEdit.h"
#include "chart/series-ext/widgets/DuvEditorTabs.h"
#include "chart/series-ext/widgets/support_SeriesExtEditors.h"

namespace seriesexteditortest {

// One control of a form: what it shows on opening, the user's change, and the property after it.
struct TControlCase {
    const char* Control;
    const char* Shown;
    const char* Value;
    const char* Property;
    const char* Expected;
};

// What a control shows: "1"/"0" for boxes and radio buttons, the chosen line of a list, the
// number of a spin edit or track bar, the text of an edit.
std::string Shown(QWidget* control);

class SeriesPageFixture : public EditorFixture {
protected:
    ~SeriesPageFixture() override;

    // The series page on series, its editor in "Format"; opening writes nothing to the chart.
    // made: runs on the new page before the series is loaded.
    TFormDuvSeries& Open(TChartSeries* series, const std::function<void(TFormDuvSeries&)>& made = {});
    template <class E>
    E& Editor()
    {
        auto* editor = dynamic_cast<E*>(page->SeriesEditor());
        if (!editor) throw std::runtime_error("the series page holds no editor of the class asked for");
        return *editor;
    }
    // The control of a form, on its page as the user reaches it.
    QWidget* Control(TDuvEditorForm& form, const std::string& name);
    // Every case on the series opened: shown as the case says, then changed, the series holds
    // the value and the chart repaints.
    void Drive(TChartSeries& series, const std::vector<TControlCase>& cases);
    // Each tab (a sheet of the editor's table, or of a palette series editor) gets its format
    // editor on its first visit, editing the object given.
    using TTabObjects = std::vector<std::pair<const char*, const TPersistent*>>;
    void ExpectSubEditors(TSeriesEditorForm& editor, const TTabObjects& tabs);
    void ExpectTabEditors(TPaletteSeriesEditor& editor, const TTabObjects& tabs);
    // The captions of the series page's tabs, in order.
    std::vector<std::string> PageCaptions() const;
    // Shows each tab of the series page, then each tab the user can reach of the editor's own
    // page controls; with check, each of those is named and fits and its picture is taken
    // (<name>-<page control>-<tab>).
    void VisitEveryPage(TDuvEditorForm& editor, const std::string& name, bool check);
    // Only the series page's own tabs are left (an editor took the tabs it added along).
    void ExpectOnlyOwnTabs() const;

    std::unique_ptr<TFormDuvSeries> page;
};

}  // namespace seriesexteditortest
