#pragma once
// A screen reader's view of the program: a virtual X server with a session bus of its own, on
// which the desktop's accessibility bus and registry start as they do on a user's desktop, and a
// reader on that bus asking the program what a screen reader asks and hearing its events.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/TestSupport.h"

class QAccessibleInterface;

namespace qbtest {

// Xvfb and a private session bus, each in a process group of its own that ends with it (the
// accessibility bus and registry the session bus starts on demand end with it too).
class AtSpiDesktop {
public:
    AtSpiDesktop();
    ~AtSpiDesktop();
    AtSpiDesktop(const AtSpiDesktop&) = delete;
    AtSpiDesktop& operator=(const AtSpiDesktop&) = delete;
    bool Started() const { return !display_.isEmpty() && !busAddress_.isEmpty(); }
    std::string Failure() const { return failure_; }
    // What a program run on this desktop with its accessibility on needs.
    QProcessEnvironment Environment() const;
    // Runs this test program's test name on the desktop; answers its exit code and output.
    int RunTest(const std::string& name, std::string& output, int timeoutSeconds) const;

private:
    static QString StartAndReadLine(QProcess& process, const QString& program, const QStringList& arguments,
                                    const QProcessEnvironment& environment);

    TempDir dir_;
    QProcess xvfb_;
    QProcess bus_;
    QString display_;
    QString busAddress_;
    std::string failure_;
};

// An event the program sent over the accessibility bus.
struct AtSpiEvent {
    QString Path;     // the object it is about
    QString Member;   // "TextChanged", "PropertyChange", ...
    QString Detail;   // "insert", "accessible-name", ...
    QString Text;     // the text it carries, if any
};

// A client of the accessibility bus, as a screen reader is; in the program's own process (run on
// an AtSpiDesktop), asking while the program's event loop answers.
class AtSpiReader {
public:
    AtSpiReader();
    ~AtSpiReader();
    AtSpiReader(const AtSpiReader&) = delete;
    AtSpiReader& operator=(const AtSpiReader&) = delete;
    // The bus was reached, the registry knows this program and it sends the events asked for.
    bool Ready() const { return !program_.isEmpty(); }
    std::string Failure() const { return failure_; }

    // The bus path of an object of this program.
    static QString PathOf(QAccessibleInterface* face);
    QDBusMessage Call(const QString& path, const QString& interface, const QString& member, const QVariantList& args = {});
    QStringList Interfaces(const QString& path);
    QString Text(const QString& path);  // the Text interface's whole text
    QString Name(const QString& path);  // the Accessible name
    bool Focused(const QString& path);  // the object tells the focused state

    std::vector<AtSpiEvent> Events;
    // Processes events until one matches or the time is up.
    bool WaitForEvent(const std::function<bool(const AtSpiEvent&)>& match, int milliseconds);

private:
    void Received(const QDBusMessage& message);

    QDBusConnection bus_;
    std::unique_ptr<QObject> sink_;
    QString program_;  // this program's name on the bus
    std::string failure_;
};

}  // namespace qbtest
