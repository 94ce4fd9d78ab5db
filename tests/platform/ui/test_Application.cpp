#include <gtest/gtest.h>

#include <QEventLoop>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <new>
#include <utility>

#include "platform/core/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScriptedUiServices.h"
#include "support/TestSupport.h"

// This program runs under the program's own application object (the shared test main makes a
// plain one), so the default exception handler is the one the program uses.
int main(int argc, char** argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new qbtest::IsolatedConfigEnvironment);
    testing::UnitTest::GetInstance()->listeners().Append(new qbtest::LeftStateListener);
    return RUN_ALL_TESTS();
}

namespace {

// Runs the event loop with a throwing timer handler, then a second one that must still run.
bool RunThrowingHandlerThenAnother(const std::function<void()>& thrower)
{
    QTimer throwing;
    throwing.setSingleShot(true);
    QObject::connect(&throwing, &QTimer::timeout, thrower);
    bool laterRan = false;
    QEventLoop loop;
    QTimer later;
    later.setSingleShot(true);
    QObject::connect(&later, &QTimer::timeout, [&] {
        laterRan = true;
        loop.quit();
    });
    throwing.start(0);
    later.start(20);
    loop.exec();
    return laterRan;
}

TEST(Application, ExceptionFromAHandlerBecomesAnErrorBoxAndTheLoopGoesOn)
{
    TScriptedUiServices ui;
    TScopedUiServices scope(ui);
    ui.Push(TUiAnswer::Press(mrOk));

    EXPECT_TRUE(RunThrowingHandlerThenAnother([] { throw EConvertError("'abc' is not a valid floating point value"); }));

    ASSERT_EQ(ui.Log().size(), 1u);
    EXPECT_EQ(ui.Log()[0].MsgType, TMsgDlgType::mtError);
    EXPECT_EQ(ui.Log()[0].Buttons, mbOK);
    EXPECT_EQ(ui.Log()[0].Text, "'abc' is not a valid floating point value");
    EXPECT_TRUE(ui.Failures().empty());
}

struct TBusyForm {
    int clicks = 0;
    void BtnGoClick()
    {
        ++clicks;
        throw Exception("Table is busy");
    }
};

TEST(Application, GuardedClickHandlerIsShownAndTheButtonWorksOn)
{
    TScriptedUiServices ui;
    TScopedUiServices scope(ui);
    ui.Push(TUiAnswer::Press(mrOk));
    ui.Push(TUiAnswer::Press(mrOk));
    TBusyForm form;
    QPushButton button("Go");
    button.resize(60, 20);
    QObject::connect(&button, &QPushButton::clicked, Guarded(&form, &TBusyForm::BtnGoClick));
    const QPointF centre(30, 10);
    for (int i = 0; i < 2; ++i) {
        QMouseEvent press(QEvent::MouseButtonPress, centre, centre, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, centre, centre, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&button, &press);
        QApplication::sendEvent(&button, &release);
    }
    EXPECT_EQ(form.clicks, 2);
    ASSERT_EQ(ui.Log().size(), 2u);
    EXPECT_EQ(ui.Log()[1].Text, "Table is busy");
    EXPECT_EQ(ui.Log()[1].MsgType, TMsgDlgType::mtError);
}

// A box that stays up a while, as a user reads it: the program's timers and repaints go on
// meanwhile, as under a real box.
class TLingeringBoxes : public TScriptedUiServices {
public:
    int MessageDlg(const std::string& text, TMsgDlgType kind, TMsgDlgButtons buttons) override
    {
        if (WhileShown) WhileShown();
        QEventLoop loop;
        QTimer::singleShot(60, &loop, &QEventLoop::quit);
        loop.exec();
        return TScriptedUiServices::MessageDlg(text, kind, buttons);
    }
    std::function<void()> WhileShown;
};

// Paints itself red, or raises an error from its paint once when asked.
class TFailingPaint : public QWidget {
public:
    bool FailNext = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::red);
        if (std::exchange(FailNext, false)) throw Exception("Cannot draw");
    }
};

// The pixels in which the window's part on the screen differs from a fresh rendering of it.
int StaleOnScreen(QWidget& window, const QWidget& part)
{
    const QRect area(part.mapTo(&window, QPoint(0, 0)), part.size());
    const QImage shown = window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage fresh = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (shown.size() != fresh.size()) return area.width() * area.height();
    int stale = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) stale += shown.pixel(x, y) != fresh.pixel(x, y);
    return stale;
}

TEST(Application, AnErrorFromAPaintIsShownAfterItAndTheWindowKeepsShowingItsChanges)
{
    TLingeringBoxes ui;
    TScopedUiServices scope(ui);
    ui.Push(TUiAnswer::Press(mrOk));
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel("Series");
    auto* failing = new TFailingPaint;
    failing->setMinimumSize(80, 40);
    layout->addWidget(label);
    layout->addWidget(failing);
    window.resize(200, 120);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // What the user does while the box is up: the window shows it once the box is gone.
    ui.WhileShown = [label] { label->setText("Export"); };
    failing->FailNext = true;
    failing->update();
    QTest::qWait(150);
    ASSERT_EQ(ui.Log().size(), 1u);
    EXPECT_EQ(ui.Log()[0].Text, "Cannot draw");
    EXPECT_EQ(label->text(), "Export");
    QApplication::processEvents();
    EXPECT_EQ(StaleOnScreen(window, *label), 0);
    // And the window goes on showing what changes.
    label->setText("3D");
    QApplication::processEvents();
    EXPECT_EQ(StaleOnScreen(window, *label), 0);
}

TEST(Application, APaintThatFailsAgainWhileItsBoxIsUpAddsNoSecondBox)
{
    TLingeringBoxes ui;
    TScopedUiServices scope(ui);
    ui.Push(TUiAnswer::Press(mrOk));
    ui.Push(TUiAnswer::Press(mrOk));
    TFailingPaint failing;
    failing.resize(80, 40);
    failing.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&failing));
    // The box uncovers the widget as it goes, and the widget fails to paint again.
    int shown = 0;
    ui.WhileShown = [&] {
        if (++shown > 1) return;
        failing.FailNext = true;
        failing.repaint();
    };
    failing.FailNext = true;
    failing.update();
    QTest::qWait(200);
    EXPECT_EQ(shown, 1);
    // Once the box is closed, a later failure has its own.
    failing.FailNext = true;
    failing.update();
    QTest::qWait(200);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(ui.Log().size(), 2u);
}

TEST(Application, AFailureToShowTheErrorStaysInside)
{
    TScriptedUiServices ui;  // no answer scripted: showing the error itself fails
    TScopedUiServices scope(ui);
    EXPECT_TRUE(RunThrowingHandlerThenAnother([] { throw Exception("first"); }));
    const std::vector<std::string> failures = ui.TakeFailures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("first"), std::string::npos);
}

TEST(Application, MessageOfEveryKindOfException)
{
    struct Case {
        std::exception_ptr error;
        const char* expected;
    };
    const Case cases[] = {
        {std::make_exception_ptr(EInOutError("Disk full", 28)), "Disk full"},
        {std::make_exception_ptr(std::runtime_error("standard")), "standard"},
        {std::make_exception_ptr(42), "Unknown exception"},
        {std::make_exception_ptr(std::bad_alloc()),
         "There is not enough memory for this operation. Close other windows or programs and try again."},
        {std::make_exception_ptr(std::bad_array_new_length()),
         "There is not enough memory for this operation. Close other windows or programs and try again."},
        {nullptr, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExceptionMessage(c.error), c.expected);
}

TEST(Application, TitleAndFormFont)
{
    ASSERT_NE(Application(), nullptr);
    Application()->SetTitle("Quellbrook");
    EXPECT_EQ(Application()->Title(), "Quellbrook");
    EXPECT_EQ(QApplication::applicationName(), "Quellbrook");
    const QFont font = FormFont();
    EXPECT_EQ(font.family(), "Tahoma");
    EXPECT_EQ(font.pixelSize(), 11);
    EXPECT_EQ(QApplication::font().family(), "Tahoma");
    EXPECT_EQ(QApplication::font().pixelSize(), 11);
}

}  // namespace
