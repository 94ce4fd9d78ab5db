// The windows that keep their placement in the settings store: opened again and again they open
// at the size they had, a saved size the screen cannot hold is passed over, and the galleries
// close with Escape.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <functional>

#include "chart/editor/DuvEditCha.h"
#include "chart/editor/DuvGally.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvToolsGallery.h"
#include "chart/editor/support_ChartEditor.h"
#include "chart/engine/DuvProcs.h"
#include "platform/core/Registry.h"
#include "support/TestSupport.h"

namespace {

using WindowPlacement = editortest::ChartEditorFixture;

// The size a dialog had when it showed; Escape closes it.
QSize SizeWhenShownThenEscape(const std::function<void()>& open)
{
    QSize seen;
    bool closed = false;
    qbtest::WhenModal([&](QWidget* window) {
        seen = window->size();
        QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, Qt::Key_Escape);
        closed = !window->isVisible();
        if (!closed) window->close();
    });
    open();
    EXPECT_TRUE(closed) << "Escape left the window open";
    return seen;
}

QSize RunGallery(QWidget* owner)
{
    return SizeWhenShownThenEscape([owner] {
        TDuvGallery gallery(owner);
        gallery.ShowModal();
    });
}

QSize RunToolsGallery(QWidget* owner)
{
    return SizeWhenShownThenEscape([owner] {
        TDuvToolsGallery gallery(owner);
        gallery.ShowModal();
    });
}

void WritePlacement(const std::string& key, int width, int height)
{
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.OpenKey(key, true));
    registry.WriteInteger("Width", width);
    registry.WriteInteger("Height", height);
}

QSize AvailableScreen() { return QGuiApplication::primaryScreen()->availableGeometry().size(); }

}  // namespace

// Each window that saves its placement, opened three times in a row, opens at one size.
TEST_F(WindowPlacement, EveryWindowOpensAtTheSizeItClosedWith)
{
    AddLine("A");
    struct Case {
        const char* window;
        std::function<QSize()> open;
    } cases[] = {
        {"chart editor in tree mode",
         [&] {
             auto form = Open([](TChartEditForm& f) { f.SetTreeMode(true); });
             const QSize size = form->size();
             form->BClose->click();
             return size;
         }},
        {"chart editor with tabs",
         [&] {
             auto form = Open();
             const QSize size = form->size();
             form->BClose->click();
             return size;
         }},
        {"series gallery", [] { return RunGallery(nullptr); }},
        {"tools gallery", [] { return RunToolsGallery(nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        const QSize first = c.open();
        EXPECT_EQ(c.open(), first);
        EXPECT_EQ(c.open(), first);
    }
}

// The desktop may frame a window only after it showed: a size restored before the frame was
// known is saved measured the same way, so it does not grow by the frame at each opening.
TEST_F(WindowPlacement, AGallerySizeRestoredBeforeTheFrameIsKnownStays)
{
    WriteEditorInteger("GalleryWidth", 600);
    WriteEditorInteger("GalleryHeight", 500);
    for (int opening = 0; opening < 3; ++opening) {
        SCOPED_TRACE(opening);
        TDuvGallery gallery;
        LoadFormSize(&gallery, "Gallery");
        gallery.show();
        QApplication::processEvents();
        SaveFormSize(&gallery, "Gallery");
        EXPECT_EQ(ReadEditorInteger("GalleryWidth", 0), 600);
        EXPECT_EQ(ReadEditorInteger("GalleryHeight", 0), 500);
    }
}

// A size saved on a larger screen (or grown by an earlier fault) is not restored: the window
// opens at its designed size, whole on the screen.
TEST_F(WindowPlacement, ASavedSizeLargerThanTheScreenIsPassedOver)
{
    AddLine("A");
    const QSize screen = AvailableScreen();
    const QSize designedGallery = RunGallery(nullptr);
    WriteEditorInteger("GalleryWidth", screen.width() / 2);
    WriteEditorInteger("GalleryHeight", screen.height() + 345);
    EXPECT_EQ(RunGallery(nullptr), designedGallery);

    const QSize designedTools = RunToolsGallery(nullptr);
    WriteEditorInteger("ToolsGalleryWidth", screen.width() + 1);
    WriteEditorInteger("ToolsGalleryHeight", 300);
    EXPECT_EQ(RunToolsGallery(nullptr), designedTools);

    WritePlacement(EditorOptionsKey, screen.width() + 98, screen.height() / 2);
    auto form = Open();
    EXPECT_LE(form->frameGeometry().width(), screen.width());
    EXPECT_NE(form->width(), screen.width() + 98);
}

// A dialog of the chart editors opens above a window that stays on top (the chart properties
// window), as a message box does, and keeps its own layer when none is showing.
TEST_F(WindowPlacement, ADialogOpensAboveAWindowThatStaysOnTop)
{
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "a window on top showing" : "none on top");
        QWidget onTop(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
        onTop.setVisible(shown);
        bool above = false;
        qbtest::WhenModal([&](QWidget* window) {
            above = window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            window->close();
        });
        TDuvGallery gallery;
        gallery.ShowModal();
        EXPECT_EQ(above, shown);
    }
}
