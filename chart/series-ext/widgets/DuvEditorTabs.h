#pragma once
// What the palette series editors share: tabs whose format editors are made on the first visit
// (a series editor that is only looked at builds none of them), the number beside the
// transparency bar, and the "Grid 3D" page added on the first show. And what every editor with
// a list or tree of the series' items shares: the controls of the item chosen in it.
#include <functional>
#include <initializer_list>
#include <vector>

#include "chart/editor/DuvEditorForm.h"
#include "chart/series-ext/widgets/DuvGriEd.h"
#include "platform/core/Collection.h"

class QTabWidget;
class TBarSeriesEditor;
class TChartSeries;
class TSeriesEditorForm;

// Why input rows of the extended series editors are not bound through their tables.
// The binder carries a choice in one control; these spread one choice over radio buttons.
inline constexpr const char* kOneButtonPerChoice = "one radio button per choice of one setting";
inline constexpr const char* kGaugeAxis = "sets the gauge's axis, which the gauge does not publish";
inline constexpr const char* kTakenOnLeaving =
    "taken when the user leaves the edit; a text that is no number is let go without a word";

// The controls of a form that edit the item chosen in one of its lists or trees: the rows of its
// table that give one of reasons as why they are not bound, and the other controls named (the
// buttons that act on that item). With no item chosen they are off and empty, so no value of
// the item shown before passes for one, and nothing is typed where it could reach no item.
// The item shown is known by its collection and its ID there, not by its row: a list rebuilt
// after points were deleted, inserted or refilled elsewhere, or shown for another series, finds
// that item at its new row or finds it gone, never another item at the old row.
class TChosenItemControls {
public:
    TChosenItemControls() = default;
    TChosenItemControls(const TBuiltForm& form, std::initializer_list<const char*> reasons,
                        std::initializer_list<const char*> others = {});
    // On for item (its loader then shows its values); off and empty for none.
    void Show(const TCollectionItem* item);
    // The row in items of the item shown last; -1 when it is gone or items is another collection.
    int Find(const TCollection* items) const;

private:
    std::vector<std::pair<QWidget*, const TControlRow*>> rows_;
    std::vector<QWidget*> others_;
    const TCollection* collection_ = nullptr;  // compared only, never followed
    int id_ = -1;
};

class TPaletteSeriesEditor : public TDuvEditorForm {
public:
    TCustom3DPaletteSeries* PaletteSeries() const { return dynamic_cast<TCustom3DPaletteSeries*>(Tag()); }
    // The "Grid 3D" page; none before the first show.
    TGrid3DSeriesEditor* Grid3DPage() const { return gridPage_.Page(); }
    // The format editor of a tab; none before its first visit.
    TDuvEditorForm* TabEditor(QWidget* tab) const { return tabs_.Editor(tab); }

protected:
    TPaletteSeriesEditor(QWidget* owner, const TControlTable& table);
    // The tabs of pages get their editors on the first visit of each.
    void WatchPages(QTabWidget* pages);
    void AddTab(QWidget* tab, std::function<TDuvEditorForm*(QWidget* tab)> make) { tabs_.Add(tab, std::move(make)); }
    // Loads the bound controls, then adds or reloads the "Grid 3D" page.
    void FormShow() override;
    // A tab became the current one of its pages.
    virtual void PageChanged(QTabWidget* pages);
    TFirstVisitTabs tabs_;

private:
    TGrid3DPage gridPage_;
};

// The "Bar" tab of the editors of series drawn as bars: the bar editor on series, owned by editor
// and put before the "Stack" tab that the bar editor adds as it shows.
TBarSeriesEditor* InsertBarEditorTab(TSeriesEditorForm& editor, TChartSeries* series);
