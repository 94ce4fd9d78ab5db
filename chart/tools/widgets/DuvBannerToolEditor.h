#pragma once
// The banner tool's editor: the annotation editor with a "Banner" page, first and open, for the
// scrolling and the blinking of the text.
#include "chart/tools/widgets/DuvAnnToolEdit.h"

class TBannerEditor : public TAnnotationToolEdit {
public:
    explicit TBannerEditor(QWidget* owner = nullptr);

    static const TControlTable& Table();
    QWidget* StartPage() const override { return TabBanner; }

    QWidget* TabBanner = nullptr;
};

void DuvBannerToolEditorInitialization();
void DuvBannerToolEditorFinalization();
