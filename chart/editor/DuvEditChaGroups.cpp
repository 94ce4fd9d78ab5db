/*
 * Runs the groups panel of the chart editor: a checkable list mirrors the chart's series groups,
 * and the chosen row decides which group the series list is given. FillGroups rebuilds the rows
 * from the chart and ends in GroupsClick, which passes the choice on; adding, renaming, deleting
 * and dropping change the groups first and then refill. Rows and group indices differ by
 * GroupRowOffset, so each conversion goes through it. While fillingGroups_ is set, check changes
 * come from the code and GroupsClickCheck ignores them.
 */
#include "chart/editor/DuvEditChaGroups.h"

#include <QListWidget>
#include <QPushButton>
#include <algorithm>

#include "chart/editor/DuvLisB.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/engine/Chart.h"
#include "chart/engine/DuvProcs.h"
#include "chart/graphics/DuvConst.h"
#include "chart/series/RuRazaziSeries.h"
#include "platform/core/ScopeGuard.h"
#include "platform/ui/Application.h"

namespace {
// The groups take no more than this beside the series list, however wide the list's own hint:
// the list is what the page is for.
constexpr int kGroupsPanelWidth = 120;
}  // namespace

void TChartEditForm::UpdateGroupsPanel()
{
    const bool on = Options.Contains(ceGroups);
    PanelGroups->setMaximumWidth(kGroupsPanelWidth);
    for (QWidget* control : std::initializer_list<QWidget*>{BAddGroup, BDeleteGroup, BRenameGroup, PanelGroups, Splitter1})
        control->setVisible(on);
    // Must follow the visibility loop, since FillGroups returns at once while the panel is hidden.
    if (on) FillGroups();
}

// With the "(all)" row shown, row 3 stands for group 2; without it, for group 3.
int TChartEditForm::GroupRowOffset() const { return Options.Contains(ceGroupAll) ? 1 : 0; }

void TChartEditForm::FillGroups()
{
    auto* list = static_cast<QListWidget*>(Groups);
    TCustomChart* chart = Chart();
    // isVisibleTo ignores whether the form itself is on screen yet, so the list can be filled
    // before the form shows.
    if (!chart || !PanelGroups->isVisibleTo(this)) return;
    {
        // The flag drops at the end of this block, before GroupsClick runs.
        const TScopeGuard done([this] { fillingGroups_ = false; });
        fillingGroups_ = true;
        const int remembered = std::max(0, list->currentRow());
        list->clear();
        auto addRow = [list](const std::string& text, Qt::CheckState state) {
            auto* row = new QListWidgetItem(QString::fromStdString(text), list);
            row->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            row->setCheckState(state);
        };
        if (GroupRowOffset()) addRow(DuvMsgAll, AllSeriesActive() ? Qt::Checked : Qt::Unchecked);
        const TSeriesGroups& groups = chart->SeriesList().Groups();
        for (int i = 0; i < groups.Count(); ++i) {
            const TSeriesGroupActive active = groups.GetGroup(i)->GetActive();
            addRow(groups.GetGroup(i)->Name, active == gaYes ? Qt::Checked : active == gaNo ? Qt::Unchecked : Qt::PartiallyChecked);
        }
        // If the last of four rows was chosen and one group has gone, min(3, 2) picks row 2; an
        // empty list gives -1, no current row.
        list->setCurrentRow(std::min(remembered, list->count() - 1));
    }
    GroupsClick();
}

// True also for a chart without series, so "(all)" then shows checked.
bool TChartEditForm::AllSeriesActive() const
{
    TCustomChart* chart = Chart();
    for (int i = 0; chart && i < chart->CountSeries(); ++i)
        if (!chart->GetSeries(i)->Active()) return false;
    return true;
}

// None for the "(all)" row and when no row is current, as both give a negative index.
TSeriesGroup* TChartEditForm::SelectedGroup() const
{
    const int index = static_cast<QListWidget*>(Groups)->currentRow() - GroupRowOffset();
    const TSeriesGroups& groups = Chart()->SeriesList().Groups();
    return index >= 0 && index < groups.Count() ? groups.GetGroup(index) : nullptr;
}

void TChartEditForm::GroupsClick()
{
    if (!Chart()) return;
    TSeriesGroup* group = SelectedGroup();
    LBSeries->SetSeriesGroup(group);
    BDeleteGroup->setEnabled(group != nullptr);
    BRenameGroup->setEnabled(group != nullptr);
}

void TChartEditForm::BAddGroupClick()
{
    std::string name;
    // An empty name asks again; Cancel adds nothing.
    do {
        if (!UiServices().InputQuery(DuvMsgAddNewGroup, DuvMsgGroupName, name)) return;
    } while (name.empty());
    Chart()->SeriesList().AddGroup(name);
    FillGroups();
    auto* list = static_cast<QListWidget*>(Groups);
    // FillGroups restored the earlier choice, so the last row is chosen here and GroupsClick run
    // again for it.
    list->setCurrentRow(list->count() - 1);
    GroupsClick();
}

void TChartEditForm::BRenameGroupClick()
{
    TSeriesGroup* group = SelectedGroup();
    if (!group) return;
    std::string name = static_cast<QListWidget*>(Groups)->currentItem()->text().toStdString();
    if (!UiServices().InputQuery(DuvMsgChangeGroupName, DuvMsgGroupName, name)) return;
    group->Name = name;
    FillGroups();
}

void TChartEditForm::BDeleteGroupClick()
{
    TSeriesGroup* group = SelectedGroup();
    if (!group || !ConfirmDelete(static_cast<QListWidget*>(Groups)->currentItem()->text().toStdString(), this)) return;
    delete group;
    // The refill also gives the series list a new choice in place of the freed group.
    FillGroups();
}

void TChartEditForm::GroupsClickCheck(int row)
{
    auto* list = static_cast<QListWidget*>(Groups);
    TCustomChart* chart = Chart();
    if (!chart || fillingGroups_ || row < 0 || row >= list->count()) return;
    const Qt::CheckState state = list->item(row)->checkState();
    const int index = row - GroupRowOffset();
    if (index < 0) {
        for (int i = 0; i < chart->CountSeries(); ++i) chart->GetSeries(i)->SetActive(state == Qt::Checked);
        // Switching every series can change the state of any group, so all rows are rebuilt.
        FillGroups();
    } else {
        chart->SeriesList().Groups().GetGroup(index)->SetActive(
            state == Qt::Checked ? gaYes : state == Qt::Unchecked ? gaNo : gaSome);
        if (GroupRowOffset()) {
            // Without the flag, unchecking "(all)" because one series is off could come back here
            // as a click and switch off every series.
            const TScopeGuard done([this] { fillingGroups_ = false; });
            fillingGroups_ = true;
            list->item(0)->setCheckState(AllSeriesActive() ? Qt::Checked : Qt::Unchecked);
        }
    }
    GroupsClick();
}

int TChartEditForm::GroupsRowAt(const QPoint& globalPos) const
{
    auto* list = static_cast<QListWidget*>(Groups);
    if (!list->isVisible()) return -1;
    const QPoint at = list->viewport()->mapFromGlobal(globalPos);
    // itemAt takes viewport coordinates; a point below the last row finds no item, which row()
    // turns into -1.
    return list->viewport()->rect().contains(at) ? list->row(list->itemAt(at)) : -1;
}

bool TChartEditForm::GroupsDragOver(int row) const
{
    const auto* list = static_cast<QListWidget*>(Groups);
    const TCustomChartSeries* series = LBSeries->SelectedSeries();
    if (!Chart() || !series || row < 0 || row >= list->count()) return false;
    const int index = row - GroupRowOffset();
    // The "(all)" row has index -1 and is accepted before GetGroup could be called with it.
    return index < 0 || Chart()->SeriesList().Groups().GetGroup(index)->Series().IndexOf(series) < 0;
}

void TChartEditForm::GroupsDragDrop(int row)
{
    if (!GroupsDragOver(row)) return;
    TCustomChartSeries* series = LBSeries->SelectedSeries();
    const int index = row - GroupRowOffset();
    if (index >= 0) Chart()->SeriesList().Groups().GetGroup(index)->AddSeries(series);
    // SelectedGroup still means the source here, because the current row moves only below. With
    // "(all)" shown, a drop from row 2 onto row 3 adds the series to group 2 and removes it from
    // group 1; from "(all)" nothing is removed.
    if (TSeriesGroup* from = SelectedGroup()) from->Series().Remove(series);
    FillGroups();
    static_cast<QListWidget*>(Groups)->setCurrentRow(row);
    GroupsClick();
}
