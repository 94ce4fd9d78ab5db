// The pen dialog, the gradient editor and the shadow editor, on every tab, modal and embedded:
// every control has its names and every caption fits its control at the program's fonts, and
// each window fits a 1366 x 768 screen. With QB_EDITOR_SHOTS naming a folder, a picture of each
// tab is written there (run under Xvfb to see them as the desktop shows them).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <functional>
#include <memory>

#include "chart/editor/DuvEdiGrad.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvShadowEditor.h"
#include "chart/editor/support_EditorTest.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvPen.h"
#include "chart/graphics/DuvShadow.h"
#include "platform/ui/Application.h"
#include "support/WindowChecks.h"

namespace {

struct FormCase {
    const char* Name;
    // Makes the form for the edited object, modal (a window) or embedded in page.
    std::function<TDuvEditorForm*(QWidget* page)> Make;
};

void WalkTabs(TDuvEditorForm* form, QWidget* window, const std::string& name)
{
    auto* pages = form->findChild<QTabWidget*>("PageControl1");
    ASSERT_NE(pages, nullptr);
    const QString shots = qEnvironmentVariable("QB_EDITOR_SHOTS");
    for (int i = 0; i < pages->count(); ++i) {
        if (!pages->isTabVisible(i)) continue;
        pages->setCurrentIndex(i);
        QApplication::processEvents();
        const std::string tab = name + " / " + pages->tabText(i).toStdString();
        SCOPED_TRACE(tab);
        std::vector<std::string> faults;
        int controls = 0;
        qbtest::AppendAccessibilityFaults(window, faults, controls);
        for (const std::string& fault : qbtest::LayoutFaults(window)) faults.push_back(fault);
        for (const std::string& fault : faults) ADD_FAILURE() << fault;
        EXPECT_GT(controls, 3);
        const QSize frame = window->frameGeometry().size();
        EXPECT_LE(frame.width(), 1366);
        EXPECT_LE(frame.height(), 768);
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            QString file = QString::fromStdString(name + "_" + pages->tabText(i).toStdString() + ".png");
            file.replace(' ', '_');
            window->grab().save(shots + "/" + file);
        }
    }
}

}  // namespace

TEST(FormatDialogWindows, EveryTabHasItsNamesAndFits)
{
    editortest::StartEditorModules();
    TDuvPen pen;
    TDuvGradient gradient;
    gradient.SetVisible(true);
    gradient.SetMidColor(clWhite);
    TDuvShadow shadow;
    const FormCase cases[] = {
        {"pen", [&](QWidget* page) -> TDuvEditorForm* {
             return page ? static_cast<TDuvEditorForm*>(TPenDialog::Embed(&pen, page)) : CreatePenDialog(nullptr, &pen);
         }},
        {"gradient", [&](QWidget* page) -> TDuvEditorForm* {
             return page ? static_cast<TDuvEditorForm*>(TDuvGradientEditor::Embed(&gradient, page))
                         : CreateGradientEditor(nullptr, &gradient, false, false);
         }},
        {"shadow", [&](QWidget* page) -> TDuvEditorForm* {
             if (page) return TDuvShadowEditor::Embed(&shadow, page);
             auto* editor = new TDuvShadowEditor;
             editor->RefreshControls(&shadow);
             return editor;
         }},
    };
    for (const FormCase& c : cases) {
        {
            std::unique_ptr<TDuvEditorForm> form(c.Make(nullptr));
            form->setFont(FormFont());
            form->show();
            QApplication::processEvents();
            WalkTabs(form.get(), form.get(), std::string(c.Name) + "_modal");
        }
        QTabWidget host;
        host.setObjectName("Host");
        host.setAccessibleName("Host");
        host.setFont(FormFont());
        auto* page = new QWidget;
        page->setObjectName("Page");
        host.addTab(page, "Page");
        host.resize(460, 340);
        host.show();
        TDuvEditorForm* form = c.Make(page);
        QApplication::processEvents();
        WalkTabs(form, &host, std::string(c.Name) + "_embedded");
    }
}
