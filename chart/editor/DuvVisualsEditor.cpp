/*
 * Lets the user choose or clear the template of a series' visuals list in a small modal form. Edit
 * hands the list to the form before showing it; both button handlers then write to that list
 * directly, call OnChange and refresh the buttons. The list is only pointed to, so it must outlive
 * the form, and it may be null, in which case the handlers do nothing.
 */
#include "chart/editor/DuvVisualsEditor.h"

#include <QPushButton>
#include <memory>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/engine/ChartEditorServices.h"
#include "chart/engine/DuvProcs.h"
#include "chart/series/RuRazaziSeries.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

namespace {

// Names here are looked up by the constructor. The OK and Cancel rows are anchored right and
// bottom, so they follow that corner when the form is resized.
const TControlTable& VisualsEditorTable()
{
    using K = TControlKind;
    static const TControlTable table{
        .Name = "VisualsEditor",
        .Caption = "Visuals",
        .DesignClient = {300, 120},
        .Rows = {
            {.Kind = K::Button, .Name = "Button3", .Caption = "&Choose...", .Place = {8, 8, 90, 27}},
            {.Kind = K::Button, .Name = "BClearVisual", .Caption = "C&lear", .Place = {106, 8, 90, 27}},
            {.Kind = K::Panel, .Name = "PanelTemplate", .Accessible = "Template", .Place = {8, 42, 284, 36},
             .Anchors = faAll},
            {.Kind = K::Button, .Name = "BOK", .Caption = "OK", .Place = {126, 86, 80, 27},
             .Anchors = faRight | faBottom},
            {.Kind = K::Button, .Name = "BCancel", .Caption = "Cancel", .Place = {212, 86, 80, 27},
             .Anchors = faRight | faBottom},
        },
    };
    return table;
}

}  // namespace

TVisualsEditor::TVisualsEditor(QWidget* owner) : TDuvEditorForm(owner)
{
    BuildControls(VisualsEditorTable());
    const TBuiltForm& b = Built();
    Button3 = b.Get<QPushButton>("Button3");
    BClearVisual = b.Get<QPushButton>("BClearVisual");
    connect(Button3, &QPushButton::clicked, this, Guarded(this, &TVisualsEditor::Button3Click));
    connect(BClearVisual, &QPushButton::clicked, this, Guarded(this, &TVisualsEditor::BClearVisualClick));
    connect(b.Get<QPushButton>("BOK"), &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(b.Get<QPushButton>("BCancel"), &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
}

TVisualsEditor::~TVisualsEditor() = default;

const TControlTable& TVisualsEditor::Table() { return VisualsEditorTable(); }

bool TVisualsEditor::Edit(QWidget* owner, TVisualsList* list)
{
    auto editor = std::make_unique<TVisualsEditor>(owner);
    // Set before ShowModal, because FormShow reads the list to decide whether Clear is enabled.
    editor->visuals_ = list;
    // The result only tells which way the form was closed; template changes reach the list when
    // the buttons are pressed.
    return editor->ShowModal() == mrOk;
}

void TVisualsEditor::FormShow()
{
    RefreshView();
    TranslateControl(this);
}

// Clear is enabled only with a list that has a template. Both handlers call this last, after the
// template has changed.
void TVisualsEditor::RefreshView() { BClearVisual->setEnabled(visuals_ && visuals_->Template()); }

void TVisualsEditor::Button3Click()
{
    // The chooser is a hook of the editor services; while none is installed nothing happens.
    if (!visuals_ || !ChartEditorServices().CanChooseVisual()) return;
    TComponent* chosen = ChartEditorServices().ChooseVisual(this, *visuals_->Series, visuals_->Template());
    // No component chosen keeps the present template, and OnChange stays silent.
    if (!chosen) return;
    visuals_->SetTemplate(chosen);
    if (OnChange) OnChange();
    RefreshView();
}

void TVisualsEditor::BClearVisualClick()
{
    if (!visuals_) return;
    // A null template is the cleared state that RefreshView tests for.
    visuals_->SetTemplate(nullptr);
    if (OnChange) OnChange();
    RefreshView();
}

void DuvVisualsEditorInitialization()
{
    // The name must be the same one that DuvVisualsEditorFinalization takes out again.
    RegisterEditorFormClass("TVisualsEditor", &CreateEditorFormOf<TVisualsEditor>, &TVisualsEditor::Table());
}

void DuvVisualsEditorFinalization() { UnregisterEditorFormClass("TVisualsEditor"); }
