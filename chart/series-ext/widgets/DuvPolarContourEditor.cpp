/*
 * Extends the polar series editor with a levels page whose controls are borrowed from a contour
 * editor that is never shown as a window. The first show creates that editor, moves its controls
 * into the empty tab and keeps it in levels_. From then on the editor's tag decides which contour
 * the controls edit, so FormShow and LoadSeries both set the tag before running its show code.
 */
#include "chart/series-ext/widgets/DuvPolarContourEditor.h"

#include "chart/editor/DuvFormRegistry.h"
#include "chart/series-ext/widgets/DuvContourEdit.h"

namespace {

const TControlTable& PolarContourEditorTable()
{
    using K = TControlKind;
    // Adds one row to the polar editor's table; the tab stays empty until the first FormShow.
    static const TControlTable table = TPolarSeriesEditor::ExtendedTable(
        "PolarContourSeriesEditor", "Polar Contour", &TPolarContourSeries::StaticClass,
        {
            {.Kind = K::TabSheet, .Name = "TabLevels", .Caption = "Levels", .Parent = "PageControl1"},
        });
    return table;
}

// A contour editor that lends its levels controls: its show loads them without it being shown.
class TLevelsSource : public TContourSeriesEditor {
public:
    using TContourSeriesEditor::FormShow;
};

}  // namespace

const TControlTable& TPolarContourSeriesEditor::Table() { return PolarContourEditorTable(); }

TPolarContourSeriesEditor::TPolarContourSeriesEditor(QWidget* owner) : TPolarSeriesEditor(owner, Table())
{
    TabLevels = Built().Control("TabLevels");
}

// The moved controls go with the "Levels" tab; the contour editor only keeps their handlers.
TPolarContourSeriesEditor::~TPolarContourSeriesEditor() = default;

void TPolarContourSeriesEditor::FormShow()
{
    TPolarSeriesEditor::FormShow();
    auto* polar = dynamic_cast<TPolarContourSeries*>(PolarSeries());
    if (!polar) return;
    if (!levels_) {
        auto source = std::make_unique<TLevelsSource>();
        // Only direct children are moved, since nested widgets follow their parents. The list is
        // complete before the loop starts, so reparenting does not disturb it.
        for (QWidget* control : source->TabLevels->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // Qt hides a widget when its parent changes, so the state is read first and restored
            // after the move. isVisible would not do here: it is false for every child of a form
            // that was never shown.
            const bool hidden = control->isHidden();
            control->setParent(TabLevels);
            control->setVisible(!hidden);
        }
        levels_ = std::move(source);
    }
    // Shown again for another polar contour, the levels follow it.
    levels_->SetTag(&polar->Contour());
    // The cast holds because levels_ is filled above with a TLevelsSource; the derived type is
    // needed to reach FormShow.
    static_cast<TLevelsSource&>(*levels_).FormShow();
    gridPage_.Show(this, &polar->Contour());
}

void TPolarContourSeriesEditor::LoadSeries()
{
    TPolarSeriesEditor::LoadSeries();
    auto* polar = dynamic_cast<TPolarContourSeries*>(PolarSeries());
    // Before the first show there are no levels to load, and a tag already on this contour needs
    // no second load. If the form moves from polar contour A to B, the tag still names A's
    // contour, so the levels are loaded again for B.
    if (!polar || !levels_ || levels_->Tag() == &polar->Contour()) return;
    levels_->SetTag(&polar->Contour());
    static_cast<TLevelsSource&>(*levels_).FormShow();
}

void DuvPolarContourEditorInitialization()
{
    RegisterEditorFormClass("TPolarContourSeriesEditor", &CreateEditorFormOf<TPolarContourSeriesEditor>,
                            &TPolarContourSeriesEditor::Table());
}

void DuvPolarContourEditorFinalization() { UnregisterEditorFormClass("TPolarContourSeriesEditor"); }
