/*
 * Gives accessibility tests a private desktop and reads the program's widgets there as a screen
 * reader would. AtSpiDesktop starts a virtual X server, then a session bus that inherits its
 * display, and RunTest() runs this same test program again as a child inside that environment. In
 * the child, AtSpiReader finds the accessibility bus through the session bus, registers as a
 * listener and looks up the program's own bus name, which its later calls and its event filter
 * use. Reader and program share one process, so waiting has to keep Qt's event loop running or the
 * program could not answer. Setup that fails leaves its reason in failure_ instead of throwing.
 */
#include "support_AtSpi.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace qbtest {

namespace {

constexpr const char* kAtSpiRegistry = "org.a11y.atspi.Registry";
// A D-Bus object path spelled as the dotted name it follows ("org.a11y.bus" is /org/a11y/bus).
QString ObjectPath(QString dotted)
{
    return "/" + dotted.replace('.', '/');
}
const QString kAtSpiObjectPrefix = ObjectPath("org.a11y.atspi.accessible") + "/";

// Works on processes started by StartAndReadLine(), where setsid() makes the child's pid its group
// id as well. The negative pid therefore also reaches helpers the child has launched, unless they
// moved to another group. SIGKILL follows if the child outlives SIGTERM by five seconds.
void EndProcessGroup(QProcess& process)
{
    // A process that is not running has pid 0, and kill(0, ...) would signal the test program's
    // own group.
    if (process.state() == QProcess::NotRunning) return;
    ::kill(-pid_t(process.processId()), SIGTERM);
    if (!process.waitForFinished(5000)) {
        ::kill(-pid_t(process.processId()), SIGKILL);
        process.waitForFinished(5000);
    }
}

// Signals of the bus reach a slot only.
class TAtSpiEventSink : public QObject {
    Q_OBJECT
public:
    // Must be set before the sink is connected, since calling an empty std::function throws.
    std::function<void(const QDBusMessage&)> OnMessage;

public slots:
    void Received(const QDBusMessage& message) { OnMessage(message); }
};

}  // namespace

// ---- AtSpiDesktop

QString AtSpiDesktop::StartAndReadLine(QProcess& process, const QString& program, const QStringList& arguments,
                                       const QProcessEnvironment& environment)
{
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());
    // Runs in the child between fork and exec, making it the leader of a new session and group for
    // EndProcessGroup() to end as a whole.
    process.setChildProcessModifier([] { ::setsid(); });
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) return {};
    QDeadlineTimer deadline(20000);
    // Stops at a full line, at the deadline or when the process ends, so a program that dies early
    // does not cost the full 20 seconds.
    while (!process.canReadLine() && !deadline.hasExpired() && process.state() == QProcess::Running)
        process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    // Without output this is an empty string, which the constructor takes as a failed start.
    return QString::fromUtf8(process.readLine()).trimmed();
}

AtSpiDesktop::AtSpiDesktop()
{
    ::chmod(dir_.path().c_str(), 0700);  // a runtime folder is the user's alone
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(dir_.path().string()));
    // With -displayfd the server picks a free display number itself and writes it to descriptor 1,
    // its standard output. A line "99" becomes display ":99" below, so parallel runs do not
    // collide.
    const QString display = StartAndReadLine(xvfb_, "Xvfb", {"-displayfd", "1", "-screen", "0", "1366x768x24", "-nolisten", "tcp"},
                                             environment);
    if (display.isEmpty()) {
        failure_ = "Xvfb did not start";
        return;
    }
    display_ = ":" + display;
    environment.insert("DISPLAY", display_);
    // --nofork keeps the daemon as the direct child, so its pid stays the one EndProcessGroup()
    // signals.
    busAddress_ = StartAndReadLine(bus_, "dbus-daemon", {"--session", "--nofork", "--print-address=1"}, environment);
    if (busAddress_.isEmpty()) failure_ = "the session bus did not start";
}

AtSpiDesktop::~AtSpiDesktop()
{
    // The bus goes first because the services it launched may still be using the display.
    EndProcessGroup(bus_);
    EndProcessGroup(xvfb_);
}

QProcessEnvironment AtSpiDesktop::Environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(dir_.path().string()));
    environment.insert("DISPLAY", display_);
    environment.insert("DBUS_SESSION_BUS_ADDRESS", busAddress_);
    // AtSpiReader refuses to work on a platform other than xcb.
    environment.insert("QT_QPA_PLATFORM", "xcb");
    // A screen reader would switch the desktop's accessibility on; none runs here.
    environment.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    return environment;
}

// Returns the child's exit code, or -1 if it did not start, ran out of time or crashed. Disabled
// tests are let through so that a test kept out of ordinary runs can be named here.
int AtSpiDesktop::RunTest(const std::string& name, std::string& output, int timeoutSeconds) const
{
    QProcess child;
    QProcessEnvironment environment = Environment();
    // Qt's accessibility bridge keeps objects for replies still on the bus when the program
    // ends, so the leak check of the run on the bus depends on timing; the walked code is checked
    // for leaks by the suite's own runs.
    if (environment.contains("ASAN_OPTIONS"))
        environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + ":detect_leaks=0");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", QString::fromStdString("--gtest_filter=" + name)});
    if (!child.waitForStarted(10000)) {
        output = "the test program did not start";
        return -1;
    }
    const bool finished = child.waitForFinished(timeoutSeconds * 1000);
    if (!finished) {
        child.kill();
        // Reaps the killed child, so that what it printed before the end can still be read below.
        child.waitForFinished(5000);
    }
    output = child.readAll().toStdString();
    if (!finished) output += "\n(ended after " + std::to_string(timeoutSeconds) + " s)";
    return finished && child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
}

// ---- AtSpiReader

AtSpiReader::AtSpiReader() : bus_(QString())
{
    if (QGuiApplication::platformName() != "xcb") {
        failure_ = "the program runs on " + QGuiApplication::platformName().toStdString() + ", which has no bridge";
        return;
    }
    (void)QAccessible::isActive();  // the program's bridge starts with the first question to it
    QDBusMessage address = QDBusMessage::createMethodCall("org.a11y.Bus", ObjectPath("org.a11y.bus"), "org.a11y.Bus", "GetAddress");
    address = QDBusConnection::sessionBus().call(address, QDBus::BlockWithGui, 20000);
    if (address.type() != QDBusMessage::ReplyMessage) {
        failure_ = "no accessibility bus: " + address.errorMessage().toStdString();
        return;
    }
    // A named connection of the reader's own, apart from the one the program's bridge uses, which
    // lets the two be told apart by bus name below.
    bus_ = QDBusConnection::connectToBus(address.arguments().value(0).toString(), "qbtest-reader");
    if (!bus_.isConnected()) {
        failure_ = "the accessibility bus was not reached";
        return;
    }
    auto* sink = new TAtSpiEventSink;
    sink->OnMessage = [this](const QDBusMessage& message) { Received(message); };
    sink_.reset(sink);
    // Names no sender because the program's bus name is not known yet; Received() filters by it
    // later.
    bus_.connect(QString(), QString(), "org.a11y.atspi.Event.Object", QString(), sink, SLOT(Received(QDBusMessage)));
    // As a screen reader does: the registry tells every program which events someone listens to.
    QDBusMessage listen = QDBusMessage::createMethodCall(kAtSpiRegistry, ObjectPath("org.a11y.atspi.registry"), kAtSpiRegistry, "RegisterEvent");
    listen << QString("object:text-changed");
    if (bus_.call(listen, QDBus::BlockWithGui, 20000).type() != QDBusMessage::ReplyMessage) {
        failure_ = "the registry took no listener";
        return;
    }
    // The program embeds itself in the registry's desktop once its bridge is up.
    QDeadlineTimer deadline(20000);
    // Polls the registry's root object, whose children are pairs of bus name and object path.
    // Processing events between polls gives the bridge its turn to register.
    while (program_.isEmpty() && !deadline.hasExpired()) {
        const QDBusMessage children = bus_.call(
            QDBusMessage::createMethodCall(kAtSpiRegistry, QString(kAtSpiObjectPrefix) + "root", "org.a11y.atspi.Accessible", "GetChildren"),
            QDBus::BlockWithGui, 5000);
        const QDBusArgument list = children.arguments().value(0).value<QDBusArgument>();
        if (children.type() == QDBusMessage::ReplyMessage && list.currentType() == QDBusArgument::ArrayType) {
            list.beginArray();
            while (!list.atEnd()) {
                QString name;
                QDBusObjectPath path;
                list.beginStructure();
                list >> name >> path;
                list.endStructure();
                // Skips the reader's own connection; of several other names the last one stays.
                if (name != bus_.baseService()) program_ = name;
            }
            list.endArray();
        }
        if (program_.isEmpty()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    if (program_.isEmpty()) failure_ = "the program did not show on the accessibility bus";
}

AtSpiReader::~AtSpiReader()
{
    // The sink's callback holds this reader's pointer, so it goes before the connection and the
    // members do.
    sink_.reset();
    QDBusConnection::disconnectFromBus("qbtest-reader");
}

QString AtSpiReader::PathOf(QAccessibleInterface* face)
{
    // Qt's bridge ends an object's path with its unique id, so id 7 gives
    // /org/a11y/atspi/accessible/7.
    return QString(kAtSpiObjectPrefix) + QString::number(QAccessible::uniqueId(face));
}

QDBusMessage AtSpiReader::Call(const QString& path, const QString& interface, const QString& member, const QVariantList& args)
{
    QDBusMessage message = QDBusMessage::createMethodCall(program_, path, interface, member);
    message.setArguments(args);
    // BlockWithGui keeps events flowing while waiting, as the object called lives in this process.
    // Errors come back as a reply of another type, left to the callers.
    return bus_.call(message, QDBus::BlockWithGui, 10000);
}

QStringList AtSpiReader::Interfaces(const QString& path)
{
    return Call(path, "org.a11y.atspi.Accessible", "GetInterfaces").arguments().value(0).toStringList();
}

QString AtSpiReader::Text(const QString& path)
{
    // The range 0 to -1 asks for the whole text. A failed call yields a visible "(error: ...)"
    // string, so it cannot pass for an empty text.
    const QDBusMessage reply = Call(path, "org.a11y.atspi.Text", "GetText", {0, -1});
    return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).toString() : "(error: " + reply.errorMessage() + ")";
}

QString AtSpiReader::Name(const QString& path)
{
    const QDBusMessage reply =
        Call(path, "org.freedesktop.DBus.Properties", "Get", {QString("org.a11y.atspi.Accessible"), QString("Name")});
    // Properties.Get wraps its value in a variant, hence the unwrapping; a failed call ends as an
    // empty string.
    return reply.arguments().value(0).value<QDBusVariant>().variant().toString();
}

bool AtSpiReader::Focused(const QString& path)
{
    constexpr int kFocusedState = 12;  // in the first word of the state set
    const QDBusMessage reply = Call(path, "org.a11y.atspi.Accessible", "GetState");
    const QDBusArgument words = reply.arguments().value(0).value<QDBusArgument>();
    if (reply.type() != QDBusMessage::ReplyMessage || words.currentType() != QDBusArgument::ArrayType) return false;
    QList<uint> states;
    words >> states;
    // Bit 12 is mask 0x1000, so a first word of 0x1100 counts as focused and 0x0100 does not.
    return !states.isEmpty() && (states[0] & (1u << kFocusedState));
}

void AtSpiReader::Received(const QDBusMessage& message)
{
    if (message.service() != program_) return;
    const QVariantList args = message.arguments();
    AtSpiEvent event{message.path(), message.member(), args.value(0).toString(), {}};
    // The fourth argument carries the event's text in a variant; with fewer arguments Text stays
    // empty.
    if (args.size() > 3) event.Text = args.value(3).value<QDBusVariant>().variant().toString();
    Events.push_back(event);
}

bool AtSpiReader::WaitForEvent(const std::function<bool(const AtSpiEvent&)>& match, int milliseconds)
{
    // Events recorded before the call count too, so a caller that wants a fresh one must clear
    // Events first.
    QDeadlineTimer deadline(milliseconds);
    for (std::size_t seen = 0;;) {
        // Uses an index because processEvents() can append to Events through Received(), which
        // would invalidate iterators. After three events without a match, seen is 3 and the next
        // pass starts at the fourth.
        for (; seen < Events.size(); ++seen)
            if (match(Events[seen])) return true;
        // Checked after the scan, so even a wait of 0 milliseconds looks at what has already
        // arrived.
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ::usleep(1000);
    }
}

}  // namespace qbtest

#include "support_AtSpi.moc"
