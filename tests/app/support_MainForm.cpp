/*
 * Runs the program's main window inside a test, with its questions answered from a script and its
 * settings prepared beforehand, and supplies small survey definitions to open in it. A harness
 * stores the common directory, creates the window and lets it settle; a definition is then written
 * to disk, opened by a button click, and the messages shown are read back from the log of scripted
 * calls. All waiting runs the event loop, so timers and dialogs keep working meanwhile.
 */
#include "app/support_MainForm.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QProcess>
#include <filesystem>

#include "app/FMemoField.h"
#include "app/FTable.h"
#include "app/ULng.h"
#include "platform/core/Registry.h"

namespace qbtest {

const char* const kObserverSection =
    "[Observer]\n"
    "text=Name of the observer\n"
    "fn=OBSERVER\n"
    "type=CHARACTER(20)\n"
    "field=edit\n";

const char* const kWeatherSection =
    "[Weather]\n"
    "text=Weather at the time of counting\n"
    "fn=WEATH\n"
    "type=NUMERIC(2,0)\n"
    "field=switch\n"
    "item1=clear\n"
    "item2=rain\n"
    "item3=snow\n"
    "value3=9\n"
    "condtext=2;Rain intensity\n";

const char* const kBirdsSection =
    "[Birds]\n"
    "text=Birds seen\n"
    "fn=BIRD\n"
    "type=MULTIBOOL\n"
    "field=check\n"
    "item1=heron\n"
    "item2=stork\n";

const char* const kNotesSection =
    "[Notes]\n"
    "text=Remarks\n"
    "fn=NOTES\n"
    "type=BLOB(0,1)\n"
    "field=memo\n";

std::string JoinSections(std::initializer_list<const char*> sections)
{
    std::string text;
    // A section already ends in a line end, so the single "\n" put before each later one makes the
    // blank line between them.
    for (const char* section : sections) text += (text.empty() ? "" : "\n") + std::string(section);
    return text;
}

ModalCloser::ModalCloser()
{
    // The nested event loop of a modal dialog still runs this timer, which is how a dialog gets
    // closed while the code that opened it waits. The timer is also the context object, so the
    // connection ends with it.
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            Shown.push_back(modal->objectName().toStdString());
            modal->reject();
        }
    });
    timer_.start(5);
}

bool WaitFor(const std::function<bool()>& condition, int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock: one that already holds returns true without any
    // event being processed. The 20 ms limit per round keeps a steady flow of events from holding
    // off the next test.
    while (!condition()) {
        if (clock.elapsed() > milliseconds) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void TypeText(QWidget* control, const std::string& text)
{
    for (const QChar ch : QString::fromStdString(text)) {
        // The key code is 0 and only the text is set, so this suits controls that insert an
        // event's text. sendEvent delivers at once to the control itself, whether or not it has
        // the focus.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(control, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(control, &release);
    }
}

std::string ShippedCommonFolder() { return std::string(QB_TEST_DATA) + "/../../resources/common/"; }

std::string DbfDump(const std::string& path)
{
    static const char* const script = R"(
import sys, dbfread
table = dbfread.DBF(sys.argv[1], encoding='cp1250', load=True)
for f in table.fields:
    print(f.name, f.type, f.length, f.decimal_count)
print('--')
# dbfread reads a dBase IV memo's length as data length, so 8 bytes of the zero-filled block
# tail come with the text.
def clean(v):
    return v.rstrip('\x00') if isinstance(v, str) else v
for record in table.records:
    print('|'.join('%s=%s' % (k, clean(v)) for k, v in record.items()))
)";
    QProcess python;
    python.start("/usr/bin/python3", {"-c", script, QString::fromStdString(path)});
    python.waitForFinished(20000);
    // Error output is appended, so a Python failure shows up in the text a test compares.
    return (python.readAllStandardOutput() + python.readAllStandardError()).toStdString();
}

namespace {

// The common directory is taken from the settings store, so no directory question shows.
void StoreCommonPath(const std::string& folder)
{
    TRegistry registry;
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    registry.OpenKey("\\Software\\ORU", true);
    registry.WriteString("CommonPath", folder);
}

}  // namespace

MainFormHarness::MainFormHarness() : scope_(Ui)
{
    std::filesystem::create_directories(Dir.path() / "common");
    StoreCommonPath(Dir.file("common"));
    // The closer must run before the window shows, because the first activation opens a modal
    // window that nobody else would close.
    Modals = std::make_unique<ModalCloser>();
    Form = std::make_unique<TFormMain>();
    Form->show();
    EXPECT_TRUE(WaitFor([this] { return Form->Activated() && !Form->TB_Close->isEnabled(); })) << "the main window never settled";
}

MainFormHarness::~MainFormHarness()
{
    // scope_ is declared after Form and would be destroyed before it; resetting the window here
    // lets it close while the scripted services are still in place.
    Form.reset();
    Modals.reset();
}

std::string MainFormHarness::WriteDefinition(const std::string& name, const std::string& text) const
{
    const std::string path = Dir.file(name);
    std::string bytes;
    // Each "\n" becomes CR LF, so the text passed in must not contain CR LF already: its CR would
    // be doubled.
    for (const char c : text) bytes += c == '\n' ? std::string("\r\n") : std::string(1, c);
    WriteFileBytes(path, bytes);
    return path;
}

bool MainFormHarness::Open(const std::string& path, int messageBoxes)
{
    // The answers are queued in the order they are asked for, and before the click, since the
    // click runs the whole opening.
    Ui.Push(TUiAnswer::OpenFile(path));
    for (int i = 0; i < messageBoxes; ++i) Ui.Push(TUiAnswer::Press(mrOk));
    Form->TB_Open->click();
    return Form->Definition() != nullptr;
}

std::vector<std::string> MainFormHarness::TakeMessages()
{
    std::vector<std::string> texts;
    // seenCalls_ also moves past calls that are no messages, so the next call starts after
    // everything logged so far.
    for (; seenCalls_ < Ui.Log().size(); ++seenCalls_)
        if (Ui.Log()[seenCalls_].Kind == TUiCallKind::Message) texts.push_back(Ui.Log()[seenCalls_].Text);
    return texts;
}

SurveyWindowTest::SurveyWindowTest()
{
    for (const char* name : {"SetQuery409.lng", "NvgHint409.lng"})
        std::filesystem::copy_file(ShippedCommonFolder() + name, main.Dir.file(std::string("common/") + name));
    definition = main.WriteDefinition("survey.ini",
                                      JoinSections({kObserverSection, kWeatherSection, kBirdsSection, kNotesSection}));
    EXPECT_TRUE(main.Open(definition));
    main.Modals.reset();  // the dialogs of a test are checked while they show
}

SurveyWindowTest::~SurveyWindowTest()
{
    CloseTableWindows();
    CloseMemoBrowsers(&main.Form->DataSource);
    // Deferred deletions are carried out now, while the main window still exists and before the
    // language modules are freed.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    FreeLngModules();
}

}  // namespace qbtest
