#include "platform/ui/Application.h"

#include <QMetaObject>
#include <cstdio>
#include <new>
#include <set>

#include "platform/core/ScopeGuard.h"
#include "platform/core/SysUtils.h"
#include "platform/db/Table.h"
#include "platform/ui/ComboAccessible.h"
#include "platform/ui/FocusKeys.h"
#include "platform/ui/TableAccessible.h"
#include "platform/ui/TextAccessible.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/WindowAccessible.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setFont(FormFont());
    InstallTableAccessibility();
    InstallFocusKeys();
    InstallComboAccessibility();
    InstallWindowAccessibility();
    InstallTextAccessibility();
    InstallGuardFailureRoad();
    InstallTableWalkPost();
}

void InstallTableWalkPost()
{
    TTable::SetWalkEndPost([](std::function<void()> take) {
        if (QCoreApplication* application = QCoreApplication::instance())
            QMetaObject::invokeMethod(application, [take = std::move(take)] { RunHandler(take); }, Qt::QueuedConnection);
    });
}

void InstallGuardFailureRoad()
{
    SetGuardFailureReport([](std::exception_ptr error) { ShowException(ExceptionMessage(error)); });
}

namespace {

// Repaints under way (a window's repaint sends the paints of its widgets inside its own).
int paintsUnderWay = 0;

bool IsRepaint(QEvent::Type type) { return type == QEvent::Paint || type == QEvent::UpdateRequest; }

}  // namespace

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    const bool repaint = IsRepaint(event->type());
    if (repaint) ++paintsUnderWay;
    // Counted down after the catch: an error of the paint is reported as raised inside it.
    const TScopeGuard repainted([repaint] {
        if (repaint) --paintsUnderWay;
    });
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException();
        return false;
    }
}

void HandleException() { ShowException(ExceptionMessage(std::current_exception())); }

void ShowException(const std::string& message)
{
    if (paintsUnderWay > 0) {
        // A box's own event loop inside a repaint leaves every change the window makes meanwhile
        // off the screen: the box comes once the repaint is over. A paint that fails again while
        // its box is up or waiting adds no second one.
        static std::set<std::string> waiting;
        if (!waiting.insert(message).second) return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [message] {
                const TScopeGuard shown([message] { waiting.erase(message); });
                ShowException(message);
            },
            Qt::QueuedConnection);
        return;
    }
    try {
        UiServices().MessageDlg(message, TMsgDlgType::mtError, mbOK);
    } catch (const std::exception& error) {
        // Nothing may leave the event loop; the console is the last place to report to.
        std::fprintf(stderr, "%s\n(could not show it: %s)\n", message.c_str(), error.what());
    }
}

void TApplication::SetTitle(const std::string& title)
{
    title_ = title;
    setApplicationName(QString::fromStdString(title));
}

TApplication* Application() { return dynamic_cast<TApplication*>(QCoreApplication::instance()); }

std::string ExceptionMessage(std::exception_ptr error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        return e.Message();
    } catch (const std::bad_alloc&) {
        return "There is not enough memory for this operation. Close other windows or programs and try again.";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown exception";
    }
}

QFont FormFont()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    return font;
}
