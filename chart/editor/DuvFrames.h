#pragma once
// The framed border editor: visibility, width and shape of a frame of three bands (a pie's frame,
// a gauge's), the pattern of each band, the frame's own pattern, shadow and emboss. Not
// registered: the editors that show a frame embed it in one of their tabs with Embed.
#include <QPointer>
#include <string>
#include <vector>

#include "chart/editor/DuvEditorForm.h"

class QSpinBox;
class QTabWidget;
class TFramedBorder;

class TFramedBorderEditor : public TDuvEditorForm {
public:
    explicit TFramedBorderEditor(QWidget* owner = nullptr);
    static const TControlTable& Table();

    // Makes the editor for border inside sheet (owned by it), filling it, and shows it there.
    static TFramedBorderEditor* Embed(QWidget* sheet, TFramedBorder* border);
    TFramedBorder* Border() const;
    // The sub-editor a tab holds (a row name: "TabOuter" .. "TabEmboss", "TabPattern"); none
    // before the editor first showed, or, for "TabPattern", before that tab was first shown.
    TDuvEditorForm* SubEditor(const std::string& sheet) const;

    QTabWidget* PageControl1;

protected:
    void FormShow() override;
    void LoadControls() override;

private:
    // The band, shadow and emboss editors once shown; the pattern editor once its tab is current.
    void MakeSubEditors(bool shown);
    std::vector<QPointer<TDuvEditorForm>> made_;  // by sub-editor tab
};

void DuvFramesInitialization();
void DuvFramesFinalization();
