/*
 * Drives panels through the widgets that host them and checks both directions: Qt events sent to a
 * host must arrive as calls on its panel, and changes to the panel must show in the host's size,
 * mask, cursor and picture. A recording panel logs the calls it gets, and the tests compare that
 * log, or its length, around an action. Later tests draw several panels on the global thread pool
 * before their windows paint, then look at the drawing threads and the dirty flags. Each panel is
 * declared before its host, which refers to it, so the host is destroyed first.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QMouseEvent>
#include <QThread>
#include <QThreadPool>
#include <QWheelEvent>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "chart/engine/ChartEngineModules.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "chart/graphics/ChartGraphicsModules.h"
#include "chart/graphics/DuvBrush.h"
#include "chart/graphics/DuvCanvas3D.h"
#include "platform/core/ScopeGuard.h"

namespace {

// A panel that notes what reaches it and paints one red square.
class NotingPanel : public TCustomDuvPanel {
public:
    NotingPanel() : TCustomDuvPanel(nullptr) {}
    std::vector<std::string> Log;
    // Gets an entry for each drawing begun, even one that then throws; Log gets its "draw" line
    // only when the drawing got past that point. Neither vector is locked, so read them only while
    // this panel is not being drawn.
    std::vector<QThread*> DrawnOn;
    int FailuresLeft = 0;  // drawings that throw before one succeeds
    // Runs on whichever thread draws, before the failure check; left empty, it is skipped.
    std::function<void()> OnDrawing;
    void DrawContents(const TRect& r) override
    {
        DrawnOn.push_back(QThread::currentThread());
        if (OnDrawing) OnDrawing();
        if (FailuresLeft > 0) {
            // Counted down before the throw: with 1, the first drawing fails and the next one
            // succeeds.
            --FailuresLeft;
            throw Exception("no drawing this time");
        }
        Log.push_back("draw " + std::to_string(r.Right - r.Left) + "x" + std::to_string(r.Bottom - r.Top));
        DrawBevels(r);
        Canvas().Brush().SetColor(clRed);
        Canvas().ApplyBrush(Canvas().Brush());
        Canvas().FillRect({10, 10, 30, 30});
    }
    void MouseDown(TMouseButton b, TShiftState s, int x, int y) override
    {
        Log.push_back("down " + std::to_string(b) + " " + std::to_string(x) + "," + std::to_string(y) +
                      (s.Contains(ssShift) ? " shift" : "") + (s.Contains(ssDouble) ? " double" : ""));
        // Logged before the base class is called, so whatever that sets off comes later in the
        // log. Only this handler and MouseLeave go on to the base class; the others replace it.
        TCustomDuvPanel::MouseDown(b, s, x, y);
    }
    void MouseUp(TMouseButton b, TShiftState, int x, int y) override
    {
        Log.push_back("up " + std::to_string(b) + " " + std::to_string(x) + "," + std::to_string(y));
    }
    void MouseMove(TShiftState, int x, int y) override
    {
        Log.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    }
    void DblClick() override { Log.push_back("dblclick"); }
    void Click() override { Log.push_back("click"); }
    bool MouseWheel(TShiftState, int delta, int x, int y) override
    {
        Log.push_back("wheel " + std::to_string(delta) + " " + std::to_string(x) + "," + std::to_string(y));
        return true;
    }
    void KeyDown(int& key, TShiftState s) override
    {
        Log.push_back("key " + std::to_string(key) + (s.Contains(ssCtrl) ? " ctrl" : ""));
    }
    void MouseLeave() override
    {
        Log.push_back("leave");
        // The cursor test needs this call: it expects SavedCursor to come back on leaving, and
        // nothing in this override does that.
        TCustomDuvPanel::MouseLeave();
    }
};

class PanelHostTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // A static local is initialised once per process, so the modules are not set up again when
        // the suite is repeated. Graphics comes before the engine.
        static const bool started = [] {
            InitializeChartGraphicsModules();
            InitializeChartEngineModules();
            return true;
        }();
        (void)started;
    }
};

TEST_F(PanelHostTest, TheWindowShowsThePanelsDrawingAndFollowsItsSize)
{
    NotingPanel panel;
    panel.SetColor(clWhite);
    TDuvPanelHost host(panel);
    EXPECT_EQ(host.size(), QSize(400, 250));
    host.show();
    host.resize(120, 80);
    EXPECT_EQ(panel.Width(), 120);
    EXPECT_EQ(panel.Height(), 80);
    const QImage shown = host.grab().toImage();
    EXPECT_EQ(QColor(shown.pixel(20, 20)), QColor(Qt::red));
    // Column 119 is the last of a picture 120 wide, and row 40 is half way down, well away from
    // the corners.
    EXPECT_EQ(QColor(shown.pixel(119, 40)), QColor(0xA0, 0xA0, 0xA0)) << "the raised bevel's shadow side";
    EXPECT_EQ(panel.Log.back(), "draw 120x80");
    EXPECT_EQ(panel.ChartRect.Right, 120 - 1 - 3);

    // An unchanged panel is shown from its picture, a changed one is drawn anew.
    const std::size_t draws = panel.Log.size();
    // This test sends no input, so the length of the log serves as the count of drawings.
    host.grab();
    EXPECT_EQ(panel.Log.size(), draws);
    panel.SetMarginLeft(10);
    host.grab();
    EXPECT_EQ(panel.Log.size(), draws + 1);
    // The host reports the base class's name although the panel is a NotingPanel.
    EXPECT_EQ(host.accessibleName().toStdString(), "TCustomDuvPanel");
}

TEST_F(PanelHostTest, MouseWheelKeysAndLeavingReachThePanel)
{
    NotingPanel panel;
    TDuvPanelHost host(panel);
    host.resize(100, 100);
    // sendEvent delivers at once, without the event queue, so the log is complete when the last
    // call returns and the host need not be shown.
    const auto send = [&](QEvent&& event) { QApplication::sendEvent(&host, &event); };
    send(QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 6), QPointF(5, 6), Qt::RightButton, Qt::RightButton,
                     Qt::ShiftModifier));
    send(QMouseEvent(QEvent::MouseMove, QPointF(7, 8), QPointF(7, 8), Qt::NoButton, Qt::RightButton, Qt::NoModifier));
    // A release of the left button gives two calls, "up" and then "click".
    send(QMouseEvent(QEvent::MouseButtonRelease, QPointF(9, 9), QPointF(9, 9), Qt::LeftButton, Qt::NoButton,
                     Qt::NoModifier));
    // Arrives as a MouseDown with ssDouble set, followed by DblClick.
    send(QMouseEvent(QEvent::MouseButtonDblClick, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier));
    send(QWheelEvent(QPointF(4, 4), QPointF(4, 4), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false));
    // The panel gets Windows virtual key codes, not Qt's: Key_Left becomes 37 and Key_Down 40.
    send(QKeyEvent(QEvent::KeyPress, Qt::Key_Left, Qt::ControlModifier));
    send(QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier));
    send(QEvent(QEvent::Leave));
    const std::vector<std::string> expected{"down 1 5,6 shift", "move 7,8",       "up 0 9,9", "click",
                                            "down 0 3,3 double", "dblclick",       "wheel 120 4,4",
                                            "key 37 ctrl",       "key 40",         "leave"};
    EXPECT_EQ(panel.Log, expected);
}

TEST_F(PanelHostTest, ARoundedPanelClipsItsWindowAndCursorsShow)
{
    NotingPanel panel;
    TDuvPanelHost host(panel);
    host.show();
    host.resize(100, 60);
    EXPECT_TRUE(host.mask().isEmpty());
    // The mask has to follow the setter directly: no paint or event loop runs before the next
    // check.
    panel.SetBorderRound(20);
    EXPECT_FALSE(host.mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(host.mask().contains(QPoint(50, 30)));
    EXPECT_TRUE(host.mask().contains(QPoint(50, 0)));
    host.resize(200, 60);  // set again for the new size
    // x = 150 lies outside a mask made for the old width of 100, so this holds only if the mask
    // was rebuilt on resize.
    EXPECT_TRUE(host.mask().contains(QPoint(150, 30)));
    panel.SetBorderRound(0);
    EXPECT_TRUE(host.mask().isEmpty());

    panel.SetCursor(crDuvHand);
    EXPECT_EQ(host.cursor().shape(), Qt::PointingHandCursor);
    panel.SavedCursor = crCross;
    // Called on the panel itself, without a Leave event, to show that the cursor travels from
    // panel to window.
    panel.MouseLeave();
    EXPECT_EQ(host.cursor().shape(), Qt::CrossCursor) << "leaving brings the saved cursor back";
}

TEST_F(PanelHostTest, APanelWithoutWindowDrawsWithoutOne)
{
    NotingPanel panel;
    {
        TDuvPanelHost host(panel);
        EXPECT_EQ(panel.Window(), &host);
    }
    // The host's destructor has to detach the panel, which outlives it here; otherwise
    // Invalidate() below would reach a destroyed window.
    EXPECT_EQ(panel.Window(), nullptr);
    panel.Invalidate();  // nothing to repaint, no window to reach
    EXPECT_EQ(panel.GetPanelRect(), (TRect{0, 0, 400, 250}));
}

TEST_F(PanelHostTest, TheWindowReportsTheColourOfItsParent)
{
    NotingPanel panel;
    {
        // The inner scope ends this host before the same panel is given to a second one.
        TDuvPanelHost alone(panel);
        EXPECT_EQ(alone.ParentBackground(), clNone);
    }
    QWidget parent;
    QPalette palette = parent.palette();
    palette.setColor(parent.backgroundRole(), QColor(0x20, 0x40, 0x60));
    parent.setPalette(palette);
    // Declared after its parent, so it goes first; a parent destroyed earlier would try to delete
    // this stack object.
    TDuvPanelHost host(panel, &parent);
    // TColor keeps red in the lowest byte: red 0x20, green 0x40 and blue 0x60 give 0x604020.
    EXPECT_EQ(host.ParentBackground(), TColor(0x604020));
}

// Several windows' panels drawn together ahead of their paints: each dirty one once, on a pool
// thread, and each window then shows from its picture exactly what a paint drawing it shows.
TEST_F(PanelHostTest, PanelsDrawnAheadShowWhatTheirOwnPaintDraws)
{
    constexpr int kPanels = 5;
    // The alone set is a twin with the same colours, margins and sizes. It is never drawn ahead,
    // so its pictures show what an ordinary paint produces.
    std::vector<std::unique_ptr<NotingPanel>> panels, alone;
    std::vector<std::unique_ptr<TDuvPanelHost>> hosts, aloneHosts;
    std::vector<TDuvPanelHost*> all;
    for (int i = 0; i < kPanels; ++i)
        for (auto* list : {&panels, &alone}) {
            list->push_back(std::make_unique<NotingPanel>());
            // Colour, margin and width vary with i (widths 60 to 100), so a picture shown in the
            // wrong window would not match its twin.
            list->back()->SetColor(i % 2 ? clWhite : clYellow);
            list->back()->SetMarginLeft(2 * i);
            auto& hostList = list == &panels ? hosts : aloneHosts;
            hostList.push_back(std::make_unique<TDuvPanelHost>(*list->back()));
            hostList.back()->resize(60 + 10 * i, 50);
        }
    for (auto& host : hosts) {
        all.push_back(host.get());
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    }
    // Lets pending paints finish, so that the pictures are current before some are marked dirty.
    QCoreApplication::processEvents();
    // All but the first are to be drawn again; its picture is current and stays as it is.
    for (int i = 1; i < kPanels; ++i) panels[i]->Canvas().Invalidate();
    // Taken from panel 0 but compared with the others too, so it counts on all of them having
    // drawn equally often up to here.
    const std::size_t drawnBefore = panels[0]->Log.size();
    // Its drawing fails once: it is left to its paint, which draws it.
    panels[1]->FailuresLeft = 1;

    // All drawing must be over when this returns: the checks below read logs and dirty flags
    // without a lock or a wait.
    DrawPanelBuffersAhead(all);
    EXPECT_EQ(panels[0]->Log.size(), drawnBefore) << "a current picture is not drawn again";
    EXPECT_TRUE(static_cast<TDuvCanvas3D&>(panels[1]->Canvas()).Dirty()) << "a failed drawing leaves it dirty";
    for (int i = 2; i < kPanels; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(panels[i]->Log.size(), drawnBefore + 1);
        EXPECT_NE(panels[i]->DrawnOn.back(), QThread::currentThread());
        EXPECT_FALSE(static_cast<TDuvCanvas3D&>(panels[i]->Canvas()).Dirty());
    }
    for (int i = 0; i < kPanels; ++i) {
        SCOPED_TRACE(i);
        const std::size_t drawn = panels[i]->Log.size();
        const QImage shown = hosts[i]->grab().toImage();
        // Only panel 1 still has to draw during its grab; the others must add nothing to their
        // logs.
        EXPECT_EQ(panels[i]->Log.size(), i == 1 ? drawn + 1 : drawn) << "shown from the picture drawn ahead";
        EXPECT_EQ(shown, aloneHosts[i]->grab().toImage()) << "as the panel's own paint draws it";
    }

    // A single panel, or none due, draws on the window's thread when it paints.
    panels[2]->Invalidate();
    // The grabs above left the other panels current, so only panel 2 is due, and the call leaves
    // it dirty.
    DrawPanelBuffersAhead(all);
    EXPECT_TRUE(static_cast<TDuvCanvas3D&>(panels[2]->Canvas()).Dirty());
    DrawPanelBuffersAhead({});
}

// Panels drawn ahead take as many threads as the pool has (four at most, one per panel), and
// never the caller's: each drawing waits until that many threads draw at once, so a plan that
// leaves threads idle draws on fewer of them.
TEST_F(PanelHostTest, PanelsDrawnAheadTakeEveryThreadOfThePool)
{
    constexpr int kPanels = 6;
    struct TCase {
        int PoolThreads, Threads;
    };
    // The expected count is the smallest of the 6 panels, the pool's size and 4: a pool of 3 gives
    // 3, a pool of 8 gives 4.
    const TCase cases[] = {{1, 1}, {2, 2}, {3, 3}, {8, 4}};
    QThreadPool& pool = *QThreadPool::globalInstance();
    const int poolThreads = pool.maxThreadCount();
    // The global pool is shared by the whole process, so its size is put back however the test
    // ends.
    const TScopeGuard restore([&] { pool.setMaxThreadCount(poolThreads); });
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.PoolThreads);
        EXPECT_EQ(PanelDrawWorkers(kPanels, c.PoolThreads), c.Threads);
        pool.setMaxThreadCount(c.PoolThreads);
        // These three are captured by reference in OnDrawing, so they are declared before the
        // panels and outlive them.
        std::mutex lock;
        std::condition_variable arrived;
        std::set<QThread*> drawing;
        std::vector<std::unique_ptr<NotingPanel>> panels;
        std::vector<std::unique_ptr<TDuvPanelHost>> hosts;
        std::vector<TDuvPanelHost*> all;
        for (int i = 0; i < kPanels; ++i) {
            panels.push_back(std::make_unique<NotingPanel>());
            hosts.push_back(std::make_unique<TDuvPanelHost>(*panels.back()));
            hosts.back()->resize(40, 30);
            all.push_back(hosts.back().get());
        }
        for (auto& panel : panels) {
            panel->Canvas().Invalidate();
            panel->OnDrawing = [&, threads = c.Threads] {
                std::unique_lock<std::mutex> held(lock);
                // A set, so a thread that draws several of the six panels counts once.
                drawing.insert(QThread::currentThread());
                arrived.notify_all();
                // Waiting releases the mutex so other drawings can enter. With 4 expected, the
                // first three block until a fourth thread arrives, and later drawings pass
                // straight through. If too few threads come, the two seconds run out and the size
                // check below fails instead of the test hanging.
                arrived.wait_for(held, std::chrono::seconds(2), [&] { return static_cast<int>(drawing.size()) >= threads; });
            };
        }
        DrawPanelBuffersAhead(all);
        EXPECT_EQ(static_cast<int>(drawing.size()), c.Threads);
        EXPECT_FALSE(drawing.count(QThread::currentThread())) << "the caller waits";
        for (auto& panel : panels) EXPECT_FALSE(static_cast<TDuvCanvas3D&>(panel->Canvas()).Dirty());
    }
    EXPECT_EQ(PanelDrawWorkers(2, 8), 2);
    EXPECT_EQ(PanelDrawWorkers(0, 8), 0);
}

// A panel drawn on a pool thread that asks for a repaint reaches its window on the window's thread.
TEST_F(PanelHostTest, ARepaintAskedFromAnotherThreadReachesTheWindow)
{
    NotingPanel panel;
    TDuvPanelHost host(panel);
    host.resize(80, 60);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QCoreApplication::processEvents();
    const std::size_t drawn = panel.Log.size();
    // Without this the repaint could be served from the current picture, and the log would not
    // grow.
    panel.Canvas().Invalidate();
    QThreadPool::globalInstance()->start([&host] { host.RepaintWindow(); });
    // The task holds host by reference, so it must be finished before the test can end.
    QThreadPool::globalInstance()->waitForDone();
    // qWaitFor runs the event loop, where the window's thread can act on the request. It returns
    // as soon as the log grows; the minute is only an upper limit.
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel.Log.size() > drawn; }, 60000));
}

}  // namespace
