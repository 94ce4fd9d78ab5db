/*
 * Checks widget helpers against real Qt objects: window placement kept in the registry, enabling
 * and freeing of controls, the screen cursor, the mouse position and opening of documents or
 * addresses. The placement tests store values under one shared key, load them into a fresh widget
 * and compare its position and size with what it had before. Since they share that key, they must
 * not run at the same time on one registry.
 */
#include <gtest/gtest.h>

#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QUrl>
#include <QWidget>

#include "chart/engine/widgets/DuvProcsWidgets.h"
#include "platform/core/Registry.h"

namespace {

const char* const PlacementKey = "Software\\ORU\\QuellbrookTests\\Placement";

// Replaces the whole key, so a value left out of the list is truly absent and not left over from
// an earlier case. ASSERT_TRUE needs a void function, and its failure leaves only this helper, not
// the calling test.
void WritePlacement(const std::vector<std::pair<std::string, int>>& values)
{
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    registry.DeleteKey(PlacementKey);
    ASSERT_TRUE(registry.OpenKey(PlacementKey, true));
    for (const auto& [name, value] : values) registry.WriteInteger(name, value);
}

// Takes the URLs the desktop would open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    std::vector<QUrl> urls;
public slots:
    // Qt calls this by the name given to setUrlHandler, so it must remain a slot called "open"
    // that takes a QUrl.
    void open(const QUrl& url) { urls.push_back(url); }
};

}  // namespace

TEST(DuvProcsWidgets, FormPlacementRoundTrip)
{
    QWidget saved;
    saved.move(120, 80);
    saved.resize(300, 200);
    SaveFormPlacement(&saved, PlacementKey, true, true);
    QWidget loaded;
    // Starts with another place and size, so a load that does nothing cannot pass.
    loaded.move(5, 5);
    loaded.resize(150, 150);
    LoadFormPlacement(&loaded, PlacementKey, true, true);
    EXPECT_EQ(loaded.pos(), QPoint(120, 80));
    EXPECT_EQ(loaded.size(), QSize(300, 200));
    EXPECT_FALSE(loaded.isMaximized());
    QWidget sizeOnly;
    sizeOnly.move(7, 9);
    // The first flag covers the position and the second the size: with false and true, only the
    // size is taken over.
    LoadFormPlacement(&sizeOnly, PlacementKey, false, true);
    EXPECT_EQ(sizeOnly.pos(), QPoint(7, 9));
    EXPECT_EQ(sizeOnly.size(), QSize(300, 200));
}

// A stored place is used only where the whole frame (the desktop's frame as it is known, else as
// estimated before the window is framed) lies on a screen; a size the screen cannot hold is passed
// over too.
TEST(DuvProcsWidgets, FormPlacementCorrections)
{
    const TSize screen = GetScreenExtent();
    // Keeps the screen wide enough for the cases below, which place windows up to 220 wide near
    // its left edge.
    ASSERT_GT(screen.cx, 400);
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, int>> values;
        QPoint pos;
        QSize size;
    };
    // Each form starts at (10, 10) with 180x160, so those values in a result mean that the stored
    // ones were passed over or absent. A stored width of 50 comes back as 100. In the frame case
    // the 160 high client alone would end 10 above the screen's foot; the frame's extra height
    // makes it too tall. Without Left, the stored Top is ignored as well.
    const Case cases[] = {
        {"above and left of the screen", {{"Left", -40}, {"Top", -3}, {"Width", 50}, {"Height", 120}}, {10, 10}, {100, 120}},
        {"saved on a larger screen", {{"Left", screen.cx + 500}, {"Top", screen.cy}, {"Width", 200}, {"Height", 150}},
         {10, 10}, {200, 150}},
        {"half past the right edge", {{"Left", screen.cx - 100}, {"Top", 40}}, {10, 10}, {180, 160}},
        {"the frame's foot below the screen", {{"Left", 40}, {"Top", screen.cy - 170}}, {10, 10}, {180, 160}},
        {"wholly on the screen", {{"Left", 40}, {"Top", 30}}, {40, 30}, {180, 160}},
        {"at the corner", {{"Left", 0}, {"Top", 0}}, {0, 0}, {180, 160}},
        {"no Left: the position stays", {{"Top", 40}, {"Width", 220}}, {10, 10}, {220, 160}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WritePlacement(c.values);
        QWidget form;
        form.move(10, 10);
        form.resize(180, 160);
        LoadFormPlacement(&form, PlacementKey, true, true);
        EXPECT_EQ(form.pos(), c.pos);
        EXPECT_EQ(form.size(), c.size);
    }
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    registry.DeleteKey(PlacementKey);
    QWidget untouched;
    untouched.move(33, 44);
    // With the key gone, loading must leave the window where it is.
    LoadFormPlacement(&untouched, PlacementKey, true, true);
    EXPECT_EQ(untouched.pos(), QPoint(33, 44));
}

// A window that has its native window but no frame yet gets its client below the frame it will
// get: a place at the screen's corner keeps the title bar on the screen. A control inside another
// window neither stores its corner as a window place nor takes one.
TEST(DuvProcsWidgets, FormPlacementKeepsTheTitleBarOnTheScreenAndLeavesControlsAlone)
{
    WritePlacement({{"Left", 0}, {"Top", 0}});
    QWidget window;
    window.resize(200, 150);
    // Creates the native window without showing it, which gives the state this test is about.
    window.winId();
    LoadFormPlacement(&window, PlacementKey, true, false);
    // geometry() excludes the frame, so a client top above 0 means the title bar has room below
    // the screen's edge.
    EXPECT_GT(window.geometry().top(), 0) << "the client leaves room for the title bar";
    EXPECT_GT(window.geometry().left(), 0);

    // 70 and 80 differ from both places the inner control takes, so a wrong load or a wrong save
    // would show.
    WritePlacement({{"Left", 70}, {"Top", 80}});
    QWidget host;
    auto* inner = new QWidget(&host);
    inner->move(5, 6);
    LoadFormPlacement(inner, PlacementKey, true, false);
    EXPECT_EQ(inner->pos(), QPoint(5, 6));
    inner->move(0, 0);
    SaveFormPlacement(inner, PlacementKey, true, false);
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.OpenKeyReadOnly(PlacementKey));
    EXPECT_EQ(registry.ReadInteger("Left"), 70);
    EXPECT_EQ(registry.ReadInteger("Top"), 80);
}

TEST(DuvProcsWidgets, MaximizedWindowKeepsItsNormalPlacement)
{
    WritePlacement({{"Left", 50}, {"Top", 60}, {"Width", 400}, {"Height", 300}});
    QWidget form;
    form.setWindowState(Qt::WindowMaximized);
    // Saving a maximized window sets the flag but must leave the stored Left of 50 and Width of
    // 400, the place to return to afterwards.
    SaveFormPlacement(&form, PlacementKey, true, true);
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.OpenKeyReadOnly(PlacementKey));
    EXPECT_TRUE(registry.ReadBool("Maximized"));
    EXPECT_EQ(registry.ReadInteger("Left"), 50);
    EXPECT_EQ(registry.ReadInteger("Width"), 400);
    QWidget loaded;
    LoadFormPlacement(&loaded, PlacementKey, true, true);
    EXPECT_TRUE(loaded.windowState() & Qt::WindowMaximized);
}

TEST(DuvProcsWidgets, ControlsEnabledAndFreed)
{
    QWidget parent;
    auto* a = new QLabel("a", &parent);
    auto* b = new QLabel("b", &parent);
    // A grandchild of parent: findChildren searches all levels, so the check below covers it too.
    new QLabel("inner", a);
    auto* keep = new QObject(&parent);
    // A null entry in the list is skipped, and b after it is still reached.
    SetControlsEnabled(false, {a, nullptr, b});
    EXPECT_FALSE(a->isEnabled());
    EXPECT_FALSE(b->isEnabled());
    SetControlsEnabled(true, {b});
    EXPECT_TRUE(b->isEnabled());
    // Deletes a and b, so neither pointer may be used from here on.
    FreeChildControls(&parent);
    EXPECT_TRUE(parent.findChildren<QWidget*>().isEmpty());
    EXPECT_EQ(keep->parent(), &parent);  // only controls go
    FreeChildControls(nullptr);
}

TEST(DuvProcsWidgets, ScreenCursorAndMouse)
{
    ChangeScreenCursor(Qt::WaitCursor);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Qt keeps override cursors on a stack. This change has to replace the top entry, not add one,
    // or the arrow below, which removes the override, would uncover the wait cursor.
    ChangeScreenCursor(Qt::PointingHandCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
    ChangeScreenCursor(Qt::ArrowCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);  // one change, one level
    QWidget form;
    form.move(100, 50);
    form.resize(200, 200);
    QCursor::setPos(130, 90);
    // Worked out from where the pointer really is, as a platform may not let setPos move it. If it
    // does move, (130, 90) over a form at (100, 50) gives (30, 40).
    const TPoint expected{form.mapFromGlobal(QCursor::pos()).x(), form.mapFromGlobal(QCursor::pos()).y()};
    EXPECT_EQ(MousePosInControl(&form), expected);
}

TEST(DuvProcsWidgets, OpenWithShellHandsDocumentsAndAddressesToTheDesktop)
{
    UrlCatcher catcher;
    // With these handlers, openUrl calls the catcher and no outside program starts.
    for (const char* scheme : {"file", "http", "ftp"}) QDesktopServices::setUrlHandler(scheme, &catcher, "open");
    EXPECT_TRUE(OpenWithShell(nullptr, "/tmp/report č.pdf"));
    EXPECT_TRUE(OpenWithShell(nullptr, "notes.txt"));
    // The surrounding blanks must be gone from the URL that arrives.
    EXPECT_TRUE(OpenWithShell(nullptr, " http://example.org/a?b=1 "));
    EXPECT_TRUE(OpenWithShell(nullptr, "ftp://host/file"));
    EXPECT_FALSE(OpenWithShell(nullptr, ""));
    // The handlers apply to the whole process and point to the local catcher, so they are removed
    // before it is destroyed.
    for (const char* scheme : {"file", "http", "ftp"}) QDesktopServices::unsetUrlHandler(scheme);
    // Five calls but four URLs, as the empty name is refused. An ASSERT, because the indexing
    // below needs all four.
    ASSERT_EQ(catcher.urls.size(), 4u);
    EXPECT_EQ(catcher.urls[0], QUrl::fromLocalFile("/tmp/report č.pdf"));
    EXPECT_EQ(catcher.urls[1], QUrl::fromLocalFile(QDir::current().absoluteFilePath("notes.txt")));
    EXPECT_EQ(catcher.urls[2], QUrl("http://example.org/a?b=1"));
    EXPECT_EQ(catcher.urls[3], QUrl("ftp://host/file"));
}

#include "test_DuvProcsWidgets.moc"
