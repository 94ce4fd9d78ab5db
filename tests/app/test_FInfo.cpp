/*
 * Exercises the common-directory lookup, the version info lines and the information window against
 * real settings files and real Qt widgets. The base fixture points the settings store and the user
 * data folder into a temporary folder and clears the global CommonDirectory before and after a
 * test; the window tests inherit that isolation. The dialogs are modal, so a test arms its answer
 * first and then makes the call that blocks until the dialog closes. The callbacks copy what the
 * dialog showed into locals, and the test compares these with the returned path and with values
 * read back from the store.
 */
#include <gtest/gtest.h>

#include <QScreen>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "app/FInfo.h"
#include "app/FSelectDirectory.h"
#include "app/SPGetSid.h"
#include "platform/core/Registry.h"
#include "app/support_Dialogs.h"
#include "support/TestSupport.h"

namespace {

// Sets an environment variable for a scope and puts the old value back.
class ScopedEnv {
public:
    // Keeps the bare pointer, so the name has to outlive the object; the callers pass string
    // literals. The value is copied by setenv and may be a temporary.
    ScopedEnv(const char* name, const std::string& value) : name_(name)
    {
        // The old value is copied into a string before setenv runs, because the pointer from
        // getenv may stop being valid once the variable changes.
        if (const char* old = std::getenv(name))
            old_ = old;
        setenv(name, value.c_str(), 1);
    }
    // A variable that was not set is removed again rather than left empty, which is why old_ is an
    // optional. Nested scopes for one name work because locals are destroyed in reverse order, so
    // the outermost one restores last.
    ~ScopedEnv()
    {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Rejects and records every modal window that shows while it lives.
class ModalRecorder {
public:
    // A timer does the watching because a modal dialog blocks the caller in its own event loop,
    // and that loop still delivers timer ticks. The recorder must therefore exist before the call
    // under test.
    ModalRecorder()
    {
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
            // The cast gives null when no modal window is up or when it is not a QDialog; such a
            // tick does nothing.
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                shown.push_back(modal->objectName().toStdString());
                modal->reject();
            }
        });
        // The timer repeats, so a second dialog that opens after the first was rejected is caught
        // by a later tick.
        timer_.start(10);
    }
    // Object names in the order the dialogs were rejected; it stays empty when no tick found one.
    std::vector<std::string> shown;

private:
    // Declared after shown and therefore destroyed before it, so no tick can write into a vector
    // that is gone.
    QTimer timer_;
};

// Each test gets its own settings store and user data folder.
class CommonDirectoryTest : public testing::Test {
protected:
    CommonDirectoryTest()
        : config_("QUELLBROOK_CONFIG_DIR", temp_.file("config")), data_("XDG_DATA_HOME", temp_.file("data"))
    {
        // The directory is a global of the program, so a value set by an earlier test would
        // otherwise carry over into this one.
        CommonDirectory.clear();
    }
    ~CommonDirectoryTest() override { CommonDirectory.clear(); }

    // The name may hold several levels, such as "data/CommonFilesORU": missing parents are made
    // too, and an existing folder is accepted. The path comes back without a trailing slash, so
    // the tests add one where they expect it.
    std::string Folder(const std::string& name)
    {
        std::filesystem::create_directories(temp_.path() / name);
        return temp_.file(name);
    }

    // ASSERT_TRUE needs a function returning void. On failure it leaves Store and marks the test
    // as failed, but the test body goes on.
    static void Store(HKEY root, const std::string& name, const std::string& value)
    {
        TRegistry registry;
        registry.SetRootKey(root);
        // The second argument lets the key be created, which matters for a fresh store and after a
        // test has deleted the key.
        ASSERT_TRUE(registry.OpenKey("\\Software\\ORU", true));
        registry.WriteString(name, value);
    }

    // The value type follows from the reader passed in. A missing key or value gives nullopt, so a
    // test can tell "not stored" from "stored as an empty string", a difference the cancel test
    // relies on.
    template <class T>
    static std::optional<T> StoredValue(HKEY root, const std::string& name, T (TRegistry::*read)(const std::string&) const)
    {
        TRegistry registry;
        registry.SetRootKey(root);
        if (!registry.OpenKeyReadOnly("\\Software\\ORU") || !registry.ValueExists(name))
            return std::nullopt;
        // The parentheses are required: a call binds tighter than the member pointer operator.
        return (registry.*read)(name);
    }
    static std::optional<std::string> Stored(HKEY root, const std::string& name)
    {
        return StoredValue(root, name, &TRegistry::ReadString);
    }
    static std::optional<int> StoredInteger(HKEY root, const std::string& name)
    {
        return StoredValue(root, name, &TRegistry::ReadInteger);
    }

    // A machine hive that can't be read: the directory stands where its file should be.
    void BreakMachineHive() { std::filesystem::create_directories(temp_.path() / "config" / "HKEY_LOCAL_MACHINE.ini"); }

    // Has to stay ahead of the two variables below. Members are initialised in declaration order,
    // and both take their paths from this folder; on the way out the variables are restored before
    // the folder goes.
    qbtest::TempDir temp_;
    ScopedEnv config_;
    ScopedEnv data_;
};

TEST_F(CommonDirectoryTest, AStoredExistingDirectoryIsTakenWithoutAQuestion)
{
    const std::string common = Folder("common");
    Store(HKEY_LOCAL_MACHINE, "CommonPath", common);
    // The two hives name different existing folders, so the result shows which one wins: the
    // machine hive's.
    Store(HKEY_CURRENT_USER, "CommonPath", Folder("user"));
    ModalRecorder modals;
    EXPECT_EQ(InitCommonDirectory("/opt/quellbrook/bin/quellbrook"), common + "/");
    EXPECT_TRUE(modals.shown.empty());
}

TEST_F(CommonDirectoryTest, TheUserHiveServesWhenTheMachineHiveCannotBeOpened)
{
    BreakMachineHive();
    const std::string user = Folder("user");
    // Stored with a trailing slash here and without one in the test above. Both come back with
    // exactly one, so the lookup adds the slash where it is missing and does not double it.
    Store(HKEY_CURRENT_USER, "CommonPath", user + "/");
    ModalRecorder modals;
    EXPECT_EQ(InitCommonDirectory("/opt/quellbrook/bin/quellbrook"), user + "/");
    EXPECT_TRUE(modals.shown.empty());
    // The default of 10 lands in the hive that served, since the machine hive could not be opened.
    EXPECT_EQ(StoredInteger(HKEY_CURRENT_USER, "AutoCloseInfoForm"), 10);
}

TEST_F(CommonDirectoryTest, AMissingOrVanishedDirectoryIsAskedForAndTheAnswerStored)
{
    // An empty optional leaves the value absent, while an empty string stores an empty value; both
    // have to lead to the question.
    struct Case {
        const char* label;
        std::optional<std::string> stored;
    };
    const Case cases[] = {
        {"no value", std::nullopt},
        {"empty value", std::string()},
        {"folder gone", temp_.file("deleted-folder")},
        {"a file, not a folder", temp_.file("plain-file")},
    };
    qbtest::WriteFileBytes(temp_.file("plain-file"), "x");
    const std::string answer = Folder("answered");
    for (const Case& c : cases) {
        // The cases share one store, so the key is dropped under the default root and under the
        // machine root. Otherwise the answer stored by the previous case would be found and no
        // question would show.
        TRegistry().DeleteKey("\\Software\\ORU");
        TRegistry machine;
        machine.SetRootKey(HKEY_LOCAL_MACHINE);
        machine.DeleteKey("\\Software\\ORU");
        if (c.stored)
            Store(HKEY_LOCAL_MACHINE, "CommonPath", *c.stored);
        std::string caption;
        // Runs while InitCommonDirectory below is blocked in the dialog. The locals captured by
        // reference are still alive then, because that call returns within the same pass of the
        // loop.
        qbtest::WhenDirectoryQuestionShows([&](TFormSelectDirectory& form) {
            caption = form.LabelCaption->text().toStdString();
            form.EditDir->setText(QString::fromStdString(answer));
            form.btnOK->click();
        });
        EXPECT_EQ(InitCommonDirectory("/opt/quellbrook/bin/quellbrook"), answer + "/") << c.label;
        EXPECT_EQ(caption, "Common ORU directory") << c.label;
        // The answer is stored as typed, without the slash that the returned path carries, and it
        // goes to the machine hive while the user hive gets no value.
        EXPECT_EQ(Stored(HKEY_LOCAL_MACHINE, "CommonPath"), answer) << c.label;
        EXPECT_EQ(Stored(HKEY_CURRENT_USER, "CommonPath"), std::nullopt) << c.label;
    }
}

TEST_F(CommonDirectoryTest, CancellingLeavesNoDirectoryAndStoresAnEmptyValue)
{
    // Starts from a stored folder that does not exist, so the question must show. Cancelling then
    // replaces that value with an empty one, and the returned path is empty too, without a slash
    // added.
    Store(HKEY_LOCAL_MACHINE, "CommonPath", temp_.file("gone"));
    qbtest::WhenDirectoryQuestionShows([](TFormSelectDirectory& form) { form.btnCancel->click(); });
    EXPECT_EQ(InitCommonDirectory("/opt/quellbrook/bin/quellbrook"), "");
    EXPECT_EQ(Stored(HKEY_LOCAL_MACHINE, "CommonPath"), "");
}

// An installed program: <prefix>/bin/quellbrook and the shipped language files in the data folder.
std::string InstallProgram(const std::string& prefix)
{
    // The language files are taken from the source tree, relative to the test data folder.
    // copy_file throws when one is missing, which fails the calling test.
    const std::string shipped = std::string(QB_TEST_DATA) + "/../../resources/common/";
    std::filesystem::create_directories(prefix + "/bin");
    std::filesystem::create_directories(prefix + "/share/quellbrook/common");
    for (const char* name : {"SetQuery409.lng", "NvgHint409.lng"})
        std::filesystem::copy_file(shipped + name, prefix + "/share/quellbrook/common/" + name);
    // The program file itself is not created: the lookup works from the path and the folders
    // around it.
    return prefix + "/bin/quellbrook";
}

TEST_F(CommonDirectoryTest, AFirstStartProposesTheUsersFolderWithTheShippedFilesAndSaysWhatItIsFor)
{
    const std::string program = InstallProgram(temp_.file("usr"));
    const std::string userFolder = temp_.file("data") + "/CommonFilesORU";
    // The user's folder already holds one of the two shipped files, with other content, and lacks
    // the other. One start thus shows both rules: a missing file is copied in and a file that is
    // there is left alone.
    qbtest::WriteFileBytes(Folder("data/CommonFilesORU") + "/NvgHint409.lng", "edited by the user\r\n");
    std::string proposed;
    std::string purpose;
    qbtest::WhenDirectoryQuestionShows([&](TFormSelectDirectory& form) {
        proposed = form.EditDir->text().toStdString();
        purpose = form.LabelCaption->text().toStdString();
        // Gathers the caption and the other visible labels into one string, so the check below
        // holds whichever label carries the words. This has to happen while the dialog is up,
        // since visibility is lost once it closes.
        for (QLabel* label : form.findChildren<QLabel*>())
            if (label != form.LabelCaption && label->isVisible()) purpose += " | " + label->text().toStdString();
        form.btnOK->click();
    });
    EXPECT_EQ(InitCommonDirectory(program), userFolder + "/");
    EXPECT_EQ(proposed, userFolder);
    EXPECT_NE(purpose.find("language files"), std::string::npos) << purpose;
    EXPECT_EQ(Stored(HKEY_LOCAL_MACHINE, "CommonPath"), userFolder);
    EXPECT_EQ(qbtest::ReadFileBytes(userFolder + "/SetQuery409.lng"),
              qbtest::ReadFileBytes(temp_.file("usr") + "/share/quellbrook/common/SetQuery409.lng"));
    EXPECT_EQ(qbtest::ReadFileBytes(userFolder + "/NvgHint409.lng"), "edited by the user\r\n") << "the user's file stays";
    // A program in usr/bin finds usr/share/quellbrook/common beside its own folder; a place
    // without that folder gives an empty string.
    EXPECT_EQ(ShippedCommonDirectory(temp_.file("usr") + "/bin"), temp_.file("usr") + "/share/quellbrook/common/");
    EXPECT_EQ(ShippedCommonDirectory(temp_.file("elsewhere")), "");
}

TEST_F(CommonDirectoryTest, TheQuestionProposesTheExistingPartOfTheCommonFolder)
{
    // A program in <apps>/ORU/Tool proposes <apps>/CommonFilesORU; while that folder is missing,
    // the edit shows <apps>/.
    const std::string apps = Folder("Apps");
    std::string proposed;
    qbtest::WhenDirectoryQuestionShows([&](TFormSelectDirectory& form) {
        proposed = form.EditDir->text().toStdString();
        form.btnCancel->click();
    });
    InitCommonDirectory(apps + "/ORU/Tool/quellbrook");
    EXPECT_EQ(proposed, apps + "/");

    // The cancelled question above left an empty stored value, so the next call asks again. Now
    // that the folder exists, it is proposed whole.
    Folder("Apps/CommonFilesORU");
    qbtest::WhenDirectoryQuestionShows([&](TFormSelectDirectory& form) {
        proposed = form.EditDir->text().toStdString();
        form.btnCancel->click();
    });
    InitCommonDirectory(apps + "/ORU/Tool/quellbrook");
    EXPECT_EQ(proposed, apps + "/CommonFilesORU");
}

// A stored integer is kept, while a missing value or one stored as text is replaced by 10, both in
// the global and in the store.
TEST_F(CommonDirectoryTest, AutoCloseSettingIsReadOrWrittenAsTen)
{
    struct Case {
        const char* label;
        std::function<void()> prepare;
        int expected;
        std::optional<int> storedAfter;
    };
    const std::string common = Folder("common");
    const Case cases[] = {
        {"stored 3", [] {
             TRegistry r;
             r.SetRootKey(HKEY_LOCAL_MACHINE);
             r.OpenKey("\\Software\\ORU", true);
             r.WriteInteger("AutoCloseInfoForm", 3);
         }, 3, 3},
        {"missing", [] {}, 10, 10},
        {"stored as text", [] { Store(HKEY_LOCAL_MACHINE, "AutoCloseInfoForm", "five"); }, 10, 10},
    };
    for (const Case& c : cases) {
        TRegistry machine;
        machine.SetRootKey(HKEY_LOCAL_MACHINE);
        machine.DeleteKey("\\Software\\ORU");
        // A valid common directory is stored first so that no question shows and blocks the loop.
        Store(HKEY_LOCAL_MACHINE, "CommonPath", common);
        c.prepare();
        // No case expects -1, so a value left over from the case before cannot pass for a result.
        AutoCloseInfoForm = -1;
        InitCommonDirectory("/opt/quellbrook/bin/quellbrook");
        EXPECT_EQ(AutoCloseInfoForm, c.expected) << c.label;
        EXPECT_EQ(StoredInteger(HKEY_LOCAL_MACHINE, "AutoCloseInfoForm"), c.storedAfter) << c.label;
    }
}

TEST_F(CommonDirectoryTest, ProposalFollowsAnOruFolderElseTheUserDataFolder)
{
    struct Case {
        const char* programFolder;
        std::string expected;
    };
    const std::string data = temp_.file("data");
    // The cut is made at the first folder named exactly ORU: "/var/a/ORU/b/ORU/c/" gives "/var/a/"
    // plus the folder name, not "/var/a/ORU/b/". Lower case "oru" and the longer "ORUX" do not
    // match and fall back to the user data folder. A trailing slash makes no difference.
    const Case cases[] = {
        {"/var/Apps/ORU/Tool/", "/var/Apps/CommonFilesORU"},
        {"/var/Apps/ORU/Tool", "/var/Apps/CommonFilesORU"},
        {"/var/home/u/ORU/", "/var/home/u/CommonFilesORU"},
        {"/var/a/ORU/b/ORU/c/", "/var/a/CommonFilesORU"},
        {"/var/apps/oru/tool/", data + "/CommonFilesORU"},  // the folder name as written
        {"/opt/quellbrook/bin/", data + "/CommonFilesORU"},
        {"/opt/ORUX/bin/", data + "/CommonFilesORU"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProposedCommonDirectory(c.programFolder), c.expected) << c.programFolder;

    // Overrides the fixture's absolute value for the rest of the test. With the relative path
    // ignored, the proposal falls back to .local/share under HOME.
    ScopedEnv relative("XDG_DATA_HOME", "relative/data");  // not absolute: ignored
    ScopedEnv home("HOME", "/var/home/someone");
    EXPECT_EQ(ProposedCommonDirectory("/opt/quellbrook/bin/"), "/var/home/someone/.local/share/CommonFilesORU");
}

TEST_F(CommonDirectoryTest, CommonSettingsFilesComeFromTheUsersFolderFirst)
{
    // The directory is set by hand with its trailing slash, in the form InitCommonDirectory
    // returns, because file names are appended to it directly.
    CommonDirectory = Folder("common") + "/";
    const std::string userFolder = temp_.file("data") + "/CommonFilesORU/";
    // With true the common path is returned until the user's folder holds the file, and the user's
    // copy after that. With false the user's path is returned even though the file does not exist
    // yet.
    EXPECT_EQ(LocateCommonSettingsFile("odbc.ini", true), CommonDirectory + "odbc.ini");
    EXPECT_TRUE(std::filesystem::is_directory(userFolder)) << "the user's folder is created";
    EXPECT_EQ(LocateCommonSettingsFile("odbc.ini", false), userFolder + "odbc.ini");
    qbtest::WriteFileBytes(userFolder + "odbc.ini", "[x]");
    EXPECT_EQ(LocateCommonSettingsFile("odbc.ini", true), userFolder + "odbc.ini");
}

TEST(VersionInfoLines, FixedKeysInFixedOrderWithoutEmptyValues)
{
    // The entries are out of order and include an empty value and a key that is not listed. Six
    // entries give four lines: Comments is dropped as empty and Unknown as unlisted.
    const TVersionEntry data[] = {
        {"ProductName", "Tool"}, {"Comments", ""},           {"Unknown", "x"},
        {"CompanyName", "ORU"},  {"FileVersion", "1.2.3.4"}, {"LegalTradeMarks", "TM"},
    };
    const TStringList lines = VersionInfoLines(data);
    EXPECT_EQ(lines.Text(), "CompanyName=ORU\r\nFileVersion=1.2.3.4\r\nLegalTradeMarks=TM\r\nProductName=Tool\r\n");
    EXPECT_EQ(VersionInfoLines({}).Count(), 0);

    const TStringList program = VersionInfoLines(ProgramVersionData);
    for (const char* key : {"FileVersion", "InternalName", "LegalCopyright", "FileDescription"})
        EXPECT_FALSE(program.Values(key).empty()) << key;
}

class FormInfoTest : public CommonDirectoryTest {};

TEST_F(FormInfoTest, WindowAndControlsAsLaidOut)
{
    TFormInfo form;
    EXPECT_EQ(form.objectName(), "FormInfo");
    EXPECT_EQ(form.windowTitle(), "Program info");
    EXPECT_EQ(form.size(), QSize(384, 222));
    EXPECT_EQ(form.font().family(), "MS Sans Serif");
    EXPECT_EQ(form.font().pixelSize(), 11);
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(0xFF, 0xEE, 0xCC));
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
    struct Control {
        QWidget* widget;
        const char* name;
        const char* accessible;
        QPoint at;
    };
    // The title is one of the labels with an empty accessible name here: its text and accessible
    // name are set together by LoadVersionInfo, which has not run.
    const Control controls[] = {
        {form.Image1, "Image1", "Quellbrook", {16, 16}},
        {form.LblTitle, "LblTitle", "", {112, 16}},
        {form.LblComment, "LblComment", "", {112, 40}},
        {form.LblVersion, "LblVersion", "", {112, 56}},
        {form.LblCopyright, "LblCopyright", "", {112, 88}},
        {form.LabelUser, "LabelUser", "", {112, 184}},
        {form.LabelCompany, "LabelCompany", "", {112, 200}},
        {form.Label8, "Label8", "e-mail", {112, 152}},
        {form.Label1, "Label1", "Info form ver. 2022.5", {16, 90}},
        {form.BtnOK, "BtnOK", "OK", {16, 128}},
        {form.BtnMore, "BtnMore", "More Info >>", {16, 160}},
        {form.BtnAppDataDir, "BtnAppDataDir", "AppDataDir", {16, 190}},
        {form.Memo1, "Memo1", "More info", {16, 224}},
    };
    for (const Control& c : controls) {
        EXPECT_EQ(c.widget->objectName(), c.name);
        EXPECT_EQ(c.widget->accessibleName(), c.accessible) << c.name;
        EXPECT_EQ(c.widget->pos(), c.at) << c.name;
    }
    EXPECT_EQ(form.Image1->size(), QSize(70, 70));
    EXPECT_EQ(form.Image2->x(), 206);
    EXPECT_FALSE(form.Image2->isEnabled());
    EXPECT_EQ(form.Memo1->size(), QSize(361, 137));
    // isHidden is asked instead of isVisible because the form is not shown: a child of a hidden
    // window is not visible, whatever its own setting.
    EXPECT_TRUE(form.Memo1->isHidden());
    EXPECT_TRUE(form.BtnMore->isHidden()) << "hidden until there are info lines";
    EXPECT_TRUE(form.BtnOK->isDefault());
    EXPECT_EQ(form.BtnAppDataDir->toolTip(), "Open application data dictionary");
    EXPECT_FALSE(form.Timer1->isActive());
    EXPECT_TRUE(form.LblTitle->font().bold());
    EXPECT_EQ(form.LblTitle->font().pixelSize(), 19);
    for (QLabel* label : {form.Label4, form.Label6, form.Label7, form.LblAddress, form.LabelWeb})
        EXPECT_FALSE(label->text().isEmpty()) << label->objectName().toStdString();
}

TEST_F(FormInfoTest, VersionDataFillsTheLabelsAndInfoLines)
{
    TFormInfo form;
    form.LoadVersionInfo();
    const TStringList program = VersionInfoLines(ProgramVersionData);
    EXPECT_EQ(form.LblTitle->text().toStdString(), "Program " + program.Values("InternalName"));
    EXPECT_EQ(form.LblComment->text().toStdString(), program.Values("FileDescription"));
    EXPECT_EQ(form.LblVersion->text().toStdString(), "Version " + program.Values("FileVersion"));
    EXPECT_EQ(form.LblCopyright->text().toStdString(), program.Values("LegalCopyright"));
    EXPECT_EQ(form.LblTitle->accessibleName(), form.LblTitle->text());
    EXPECT_EQ(form.LabelUser->text(), "");
    EXPECT_EQ(form.LabelCompany->text(), "");

    const TStringList& lines = form.InfoLines();
    // The two extra lines are the application path and the SID, which follow the version lines in
    // that order.
    ASSERT_EQ(lines.Count(), program.Count() + 2);
    for (int i = 0; i < program.Count(); ++i)
        EXPECT_EQ(lines[i], program[i]);
    EXPECT_EQ(lines[program.Count()], "Application path=" + ProgramFolder());
    EXPECT_EQ(lines[program.Count() + 1], "SID=" + GetCurrentUserSid());
    EXPECT_FALSE(form.BtnMore->isHidden());
    // The memo separates its lines with a single line feed and has none at the end, whereas Text()
    // ends its lines with CR LF. One line feed is added and the pairs are reduced so the two can
    // be compared.
    EXPECT_EQ(form.Memo1->toPlainText().toStdString() + "\n",
              QString::fromStdString(lines.Text()).replace("\r\n", "\n").toStdString());

    // Given texts replace the title and the comment, while the fourth argument is added behind the
    // version number after a space.
    form.LoadVersionInfo("Survey tool", "Collects data", "Owner", "beta 2");
    EXPECT_EQ(form.LblTitle->text(), "Survey tool");
    EXPECT_EQ(form.LblComment->text(), "Collects data");
    EXPECT_EQ(form.LblVersion->text().toStdString(), "Version " + program.Values("FileVersion") + " beta 2");
    EXPECT_EQ(form.InfoLines().Count(), lines.Count()) << "loading again starts the lines afresh";
}

TEST_F(FormInfoTest, MoreInfoShowsTheLinesWithTheCommonDirectory)
{
    // The fixture leaves the directory empty, so it is set before the form loads; the second half
    // of the test shows that the line is absent without it.
    CommonDirectory = "/var/srv/common/";
    TFormInfo form;
    form.LoadVersionInfo();
    form.show();
    form.BtnMore->click();
    EXPECT_TRUE(form.Memo1->isVisible());
    // Memo1 starts at 224 and is 137 high, so it ends at 361; the grown window leaves 5 pixels
    // below it.
    EXPECT_EQ(form.height(), 366);
    EXPECT_EQ(form.BtnMore->text(), "<< Info");
    EXPECT_EQ(form.BtnMore->accessibleName(), "<< Info");
    EXPECT_EQ(form.InfoLine("CommonORUPath"), "/var/srv/common/");
    EXPECT_NE(form.Memo1->toPlainText().indexOf("CommonORUPath=/var/srv/common/"), -1);
    // The lines are shown to be read and copied; nothing reads an edit of them back.
    EXPECT_TRUE(form.Memo1->isReadOnly());

    form.BtnMore->click();
    EXPECT_FALSE(form.Memo1->isVisible());
    EXPECT_EQ(form.height(), 222);
    EXPECT_EQ(form.BtnMore->text(), "More Info >>");

    CommonDirectory.clear();
    TFormInfo other;
    other.LoadVersionInfo();
    other.show();
    other.BtnMore->click();
    EXPECT_EQ(other.InfoLines().IndexOfName("CommonORUPath"), -1) << "no line without a common directory";
}

TEST_F(FormInfoTest, ActivationShowsTheDataFolderButtonAndFitsTheTitle)
{
    TFormInfo form;
    // The title is long enough to overrun the label's room at its designed size, which makes the
    // form shrink the font on showing.
    form.LoadVersionInfo("Quellbrook field and survey data collection for every season");
    form.show();
    EXPECT_TRUE(form.BtnAppDataDir->isHidden());
    // pointSize() is -1 for a font sized in pixels, so the lower bound of 8 also proves that the
    // fitted font was set in points.
    EXPECT_LT(form.LblTitle->font().pointSize(), 14);
    EXPECT_GE(form.LblTitle->font().pointSize(), 8);
    // The room runs from the label's left edge to 5 pixels before the window's edge: at the
    // designed width 384 - 112 - 5 = 267. Shrinking may also stop at 8 points with the title still
    // too wide, so that outcome is accepted as well.
    const bool fits = form.width() - form.LblTitle->x() - 5 >= form.LblTitle->width();
    EXPECT_TRUE(fits || form.LblTitle->font().pointSize() == 8);
    form.hide();

    // The button depends on this line and is decided when the window shows, so the form is hidden
    // first and shown again afterwards.
    form.SetInfoLine("AppDataDirectory", "/var/srv/appdata");
    form.show();
    EXPECT_FALSE(form.BtnAppDataDir->isHidden());

    TFormInfo shortTitle;
    shortTitle.LoadVersionInfo("Short");
    shortTitle.show();
    EXPECT_EQ(shortTitle.LblTitle->font().pixelSize(), 19) << "a title that fits keeps its size";
}

TEST_F(FormInfoTest, OkClosesTheModalWindow)
{
    TFormInfo form;
    form.LoadVersionInfo();
    // The click comes from inside exec(); without it the call would not return.
    qbtest::WhenModal([&](QWidget* modal) {
        EXPECT_EQ(modal, &form);
        form.BtnOK->click();
    });
    form.exec();
    EXPECT_FALSE(form.isVisible());
}

// At the first start the main window stands at the screen's corner: the information window
// still opens in the middle of the screen, with a title bar that offers no buttons.
TEST_F(FormInfoTest, OpensInTheMiddleOfTheScreen)
{
    QWidget owner;
    owner.resize(643, 348);
    owner.move(0, 0);
    owner.show();
    TFormInfo form(&owner);
    form.LoadVersionInfo();
    const QRect area = owner.screen()->availableGeometry();
    // Shown twice with the same form, since centring must hold for a reused window as well as for
    // a new one.
    for (int shown = 0; shown < 2; ++shown) {
        SCOPED_TRACE(shown == 0 ? "first showing" : "second showing");
        qbtest::WhenModal([&](QWidget*) {
            // The frame, title bar included, is what has to be centred. The tolerance of 2 covers
            // the rounding of half pixels in both directions.
            const QPoint centre = form.frameGeometry().center();
            EXPECT_LE((centre - area.center()).manhattanLength(), 2) << "centre " << centre.x() << "," << centre.y();
            form.BtnOK->click();
        });
        form.exec();
    }
    for (const Qt::WindowType button : {Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint,
                                        Qt::WindowMaximizeButtonHint, Qt::WindowSystemMenuHint})
        EXPECT_FALSE(form.windowFlags().testFlag(button));
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::CustomizeWindowHint));
    // Some window managers (openbox) give a dialog both buttons whatever its frame hints, and
    // leave them off a toolbar-type window only: the X platform's type list starts with that type.
    ASSERT_NE(form.windowHandle(), nullptr);
    EXPECT_EQ(form.windowHandle()->property("_q_xcb_wm_window_type").toInt(), 0x8);
}

TEST_F(FormInfoTest, RegistryStringsComeFromTheInstallationKeyOnly)
{
    {
        TFormInfo form;
        // The out parameter starts with a stale text in order to show that a failed read clears
        // it.
        std::string value = "stale";
        EXPECT_FALSE(form.ReadRegistryString("Installation", value)) << "no installation key yet";
        EXPECT_EQ(value, "");
    }
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.OpenKey("\\Software\\ORU\\Quellbrook", true));
    registry.WriteString("Installation", "field-station-7");
    registry.WriteInteger("Count", 4);

    TFormInfo form;
    struct Case {
        const char* name;
        bool ok;
        const char* value;
    };
    // Value names match without regard to case. A missing value under an existing key succeeds
    // with an empty text, unlike a missing key or a value that is not a string, which fail.
    const Case cases[] = {
        {"Installation", true, "field-station-7"},
        {"installation", true, "field-station-7"},
        {"Missing", true, ""},
        {"Count", false, ""},  // not a string
    };
    for (const Case& c : cases) {
        std::string value = "stale";
        EXPECT_EQ(form.ReadRegistryString(c.name, value), c.ok) << c.name;
        EXPECT_EQ(value, c.value) << c.name;
    }
}

TEST_F(FormInfoTest, MailAddressCarriesTheTitleAsSubject)
{
    TFormInfo form;
    form.LoadVersionInfo("Survey tool");
    // The expected address is built from the label, so the test does not depend on which address
    // the form shows.
    EXPECT_EQ(form.MailToUrl(), "mailto:" + form.LblAddress->text().toStdString() + "?Subject=Survey tool: User request");
}

}  // namespace
