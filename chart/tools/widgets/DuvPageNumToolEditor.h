#pragma once
// The page number tool's editor: the annotation editor with a "Buttons" page, which opens first,
// for the previous and next buttons: shown or not, their width, and the fills of an available and
// an unavailable button and their border, each editor made when its inner page first shows.
#include "chart/tools/widgets/DuvAnnToolEdit.h"

class TBrushDialog;

class TPageNumToolEdit : public TAnnotationToolEdit {
public:
    explicit TPageNumToolEdit(QWidget* owner = nullptr);

    static const TControlTable& Table();
    QWidget* StartPage() const override { return TabButtons; }

    TBrushDialog* EnabledEditor() const;
    TBrushDialog* DisabledEditor() const;
    TPenDialog* BorderEditor() const;

    // Handler a test drives as the inner page control does.
    void PageButtonsChange();

    QWidget* TabButtons = nullptr;
    QTabWidget* PageButtons = nullptr;
    QWidget* TabEnabled = nullptr;
    QWidget* TabDisabled = nullptr;
    QWidget* TabButtonBorder = nullptr;

protected:
    void FormShow() override;

private:
    // Made for the tool shown, again for each other tool shown.
    TFirstVisitTabs buttonPages_{this};
};

void DuvPageNumToolEditorInitialization();
void DuvPageNumToolEditorFinalization();
