/*
 * Holds the parts that several series editors share. TChosenItemControls switches a group of
 * controls with the item chosen in a list and later finds that item again by collection and ID.
 * TPaletteSeriesEditor builds its form from a table, passes page changes on to tabs_ and shows the
 * grid page after the base form. InsertBarEditorTab adds a bar editor and moves its tab to a fixed
 * place.
 */
#include "chart/series-ext/widgets/DuvEditorTabs.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <string_view>

#include "chart/editor/DuvBarEdit.h"
#include "chart/editor/DuvEdiSeri.h"
#include "chart/editor/DuvSourceEdit.h"

#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

namespace {

// The look of a control with no item: a line edit shows its designed text, a track bar stays
// where it stands.
void ShowEmpty(QWidget* control, const TControlRow& row)
{
    // Emptying a control must not look like a user edit, so its signals are blocked until this
    // function returns.
    const QSignalBlocker quiet(control);
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(QString::fromUtf8(row.Text));
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(control))
        memo->clear();
    else if (auto* box = qobject_cast<QAbstractButton*>(control); box && box->isCheckable())
        box->setChecked(false);
    else if (auto* combo = qobject_cast<QComboBox*>(control))
        combo->setCurrentIndex(-1);
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(control))
        spin->clear();
}

}  // namespace

TChosenItemControls::TChosenItemControls(const TBuiltForm& form, std::initializer_list<const char*> reasons,
                                         std::initializer_list<const char*> others)
{
    // Reasons are compared by text, not by pointer. The address of each matching row is kept, so
    // the form's table must live as long as this object.
    for (const TControlRow& row : form.Table().Rows)
        for (const char* reason : reasons)
            if (std::string_view(row.Unbound) == reason) rows_.emplace_back(form.Control(row.Name), &row);
    for (const char* name : others) others_.push_back(form.Control(name));
}

void TChosenItemControls::Show(const TCollectionItem* item)
{
    const bool chosen = item != nullptr;
    collection_ = chosen ? item->Collection() : nullptr;
    id_ = chosen ? item->ID() : -1;
    for (const auto& [control, row] : rows_) {
        control->setEnabled(chosen);
        if (!chosen) ShowEmpty(control, *row);
    }
    for (QWidget* control : others_) control->setEnabled(chosen);
}

int TChosenItemControls::Find(const TCollection* items) const
{
    // After Show(nullptr) the stored collection is null, so this gives -1 for whatever list is
    // passed.
    if (!items || items != collection_) return -1;
    // The ID stays with the item while its row moves: an item shown at row 3 is found at row 1
    // once two rows before it are deleted.
    const TCollectionItem* item = items->FindItemID(id_);
    return item ? item->Index() : -1;
}

TPaletteSeriesEditor::TPaletteSeriesEditor(QWidget* owner, const TControlTable& table) : TDuvEditorForm(owner), tabs_(this)
{
    BuildControls(table);
    SetAlign(alClient);
}

void TPaletteSeriesEditor::WatchPages(QTabWidget* pages)
{
    connect(pages, &QTabWidget::currentChanged, this, [this, pages] {
        RunHandler([this, pages] {
            // Page changes are ignored while the form has no series in its Tag.
            if (Tag()) PageChanged(pages);
        });
    });
}

void TPaletteSeriesEditor::PageChanged(QTabWidget* pages) { tabs_.Visit(pages->currentWidget()); }

void TPaletteSeriesEditor::FormShow()
{
    TDuvEditorForm::FormShow();
    TCustom3DPaletteSeries* series = PaletteSeries();
    if (!series) return;
    gridPage_.Show(this, series);
}

TBarSeriesEditor* InsertBarEditorTab(TSeriesEditorForm& editor, TChartSeries* series)
{
    auto* bar = static_cast<TBarSeriesEditor*>(
        editor.InsertOwnedTab(&CreateEditorFormOf<TBarSeriesEditor>, series, "Bar", 1));
    if (TFormDuvSeries* host = TFormDuvSeries::HostOf(&editor)) {
        const int at = host->PageSeries->indexOf(bar->parentWidget());
        // Only a tab standing after position 1 is moved, say from 3 to 1. A page not found gives
        // -1 and is left alone too.
        if (at > 1) host->PageSeries->tabBar()->moveTab(at, 1);
    }
    return bar;
}
