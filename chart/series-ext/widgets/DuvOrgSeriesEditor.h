#pragma once
// The series editor of the organisation chart: line style and spacing, the item tree with its
// add and delete buttons and the pages of the selected item (text, size, its own format and
// margins), the series' format and the connector pen. The tree follows the series: it is built
// again when the series reports changed data or when the point count no longer matches it.
#include <array>

#include "chart/editor/DuvEditorForm.h"
#include "chart/engine/DuvPanel.h"
#include "chart/series-ext/DuvOrgSeries.h"
#include "chart/series-ext/widgets/DuvEditorTabs.h"
#include "platform/core/ComponentRef.h"

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class TFormDuvShape;
class TMarginsEditor;

class TOrgSeriesEditor : public TDuvEditorForm, public IPanelEventListener {
public:
    explicit TOrgSeriesEditor(QWidget* owner = nullptr);
    ~TOrgSeriesEditor() override;
    static const TControlTable& Table();
    // Why the controls of the item pages are not bound.
    static constexpr const char* kOfTheItem = "edits the item chosen in the tree";
    TCustomOrgSeries* Series() const { return dynamic_cast<TCustomOrgSeries*>(Tag()); }

    // The item chosen in the tree, at its place after the series' data changed elsewhere; -1
    // when none is chosen or it is gone.
    int SelectedItem() const;
    // Builds the tree from the series and selects the node of item (none: -1).
    void RebuildTree(int item);
    // The format editor of a tab; none before its first visit.
    TDuvEditorForm* TabEditor(QWidget* tab) const { return tabs_.Editor(tab); }
    TFormDuvShape* ItemShapeEditor() const { return itemShape_; }
    TMarginsEditor* ItemMarginsEditor() const { return itemMargins_; }

    // Handlers a test drives as the controls do.
    void SBAddClick();
    void SBDeleteClick();
    void CBDefaultClick();
    void BEditClick();
    void BCursorClick();

    void PanelEvent(TDuvEvent& event) override;

    QTabWidget *PageControl1 = nullptr, *PageItem = nullptr;
    QWidget *TabOptions = nullptr, *TabNodes = nullptr, *TabFormat = nullptr, *TabLines = nullptr,
            *TabText = nullptr, *TabSize = nullptr, *TabMargins = nullptr;
    QComboBox *ComboAlign = nullptr, *CBCursor = nullptr;
    QTreeWidget* TreeNodes = nullptr;
    QToolButton *SBAdd = nullptr, *SBDelete = nullptr;
    QCheckBox *CBDefault = nullptr, *CBVisible = nullptr, *CBAuto = nullptr, *CBClip = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton *BEdit = nullptr, *BCursor = nullptr;
    QSpinBox *SEWidth = nullptr, *SEHeight = nullptr;

protected:
    // Editors built on this one: table holds every row of Table() and the rows they add.
    TOrgSeriesEditor(QWidget* owner, const TControlTable& table);
    void FormShow() override;
    // The selected item was loaded into the pages (under the loading flag).
    virtual void ItemLoaded(int) {}
    // Runs a change of the user, never while the pages load.
    bool Writable() const { return Series() && !Loading() && !loadingItem_; }
    TFirstVisitTabs tabs_{this};

private:
    void LoadItem();
    // The item of the tree's current node, as the tree was last built.
    int NodeItem() const;
    // The selected item's own format, made when it has none; "Use default format" clears.
    TOrgShape* OwnFormat(int item);
    void ShowItemPages(bool show);
    void ItemChanged(const std::function<void(TCustomOrgSeries&, int)>& change);

    TComponentRef<TCustomAxisPanel> chart_;
    TFormDuvShape* itemShape_ = nullptr;
    TMarginsEditor* itemMargins_ = nullptr;
    TChosenItemControls chosen_;
    bool loadingItem_ = false;
};

void DuvOrgSeriesEditorInitialization();
void DuvOrgSeriesEditorFinalization();
