#pragma once
// The link tool's editor: the annotation editor with a "Link" page for the address, the hint
// and the text, which opens first.
#include "chart/tools/widgets/DuvAnnToolEdit.h"

class QLineEdit;

class TLinkToolEditor : public TAnnotationToolEdit {
public:
    explicit TLinkToolEditor(QWidget* owner = nullptr);

    static const TControlTable& Table();
    QWidget* StartPage() const override { return TabLink; }

    QWidget* TabLink = nullptr;
};

void DuvLinkToolEditorInitialization();
void DuvLinkToolEditorFinalization();
