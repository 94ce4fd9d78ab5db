#pragma once
// The chart editor at the size it opens with, walked part by part: each shown page and every tab
// of its page controls, depth first, collecting the controls that are cut with no scroll bar to
// reach them, the sliders no caption names and any change of the editor's size.
#include <QSize>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "chart/editor/DuvEditCha.h"
#include "chart/series-ext/widgets/support_SeriesExtEditors.h"
#include "platform/ui/ScriptedUiServices.h"
#include "support/TestSupport.h"

class QTabWidget;
class QTreeWidgetItem;
class QWidget;

namespace seriesexteditortest {

class EditorWalkFixture : public EditorFixture {
protected:
    static constexpr QSize kOpened{627, 329};

public:
    // A fault left open: faults on a page whose path starts with Page that name Fault.
    struct TOpen {
        const char* Page;
        const char* Fault;
    };

protected:
    // The editor as the program opens it: tree mode, no size remembered.
    std::unique_ptr<TChartEditForm> Open();
    // The part the tree shows now, then each of its page controls' tabs.
    void WalkShown(TChartEditForm& form, const std::string& where, std::set<std::string>& faults);
    // The editor keeps the size it opened with; one that grew is walked at that size all the same.
    void KeepSize(TChartEditForm& form, const std::string& where, std::set<std::string>& faults);
    // The shown page controls in part that lie in no other page control there.
    static std::vector<QTabWidget*> OuterPages(QWidget* part);
    // The nodes of the tree of that kind, in its order.
    static std::vector<QTreeWidgetItem*> Nodes(TChartEditForm& form, TChartEditForm::TTreeNodeKind kind);
    // Fails once per fault not left open, and with their count.
    static void Report(const std::set<std::string>& faults, const std::vector<TOpen>& open);

    // A tab of a form class, with the same forms in it, shown once before: the same page again.
    bool WalkedBefore(QTabWidget* pages, int index);

private:
    void WalkTabs(TChartEditForm& form, QTabWidget* pages, const std::string& where, std::set<std::string>& faults);

    std::set<std::string> walkedTabs_;
    QSize opened_ = kOpened;
    qbtest::ScopedConfigDir config_;
    TScriptedUiServices ui_;
    TScopedUiServices scope_{ui_};
};

}  // namespace seriesexteditortest
