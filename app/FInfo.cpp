/*
 * Finds the folder of settings shared by several programs and shows the program information
 * window. At start InitCommonDirectory takes the folder from the registry or asks the user for
 * one, sets ShippedDirectory and AutoCloseInfoForm on the way, and returns the folder;
 * LocateCommonSettingsFile later chooses between the user's data folder and CommonDirectory. The
 * window is built from a control table, and LoadVersionInfo fills its lines and labels and fits
 * the width to them. SetInfoLine must come after LoadVersionInfo, because that call rebuilds the
 * list of lines from nothing. Each showing centres the window, then decides on the data folder
 * button and the title size from what is set by then.
 */
#include "app/FInfo.h"

#include <QScreen>

#include <pwd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <cstdlib>
#include <algorithm>
#include <functional>
#include <filesystem>
#include <system_error>

#include "app/FSelectDirectory.h"
#include "app/SPGetSid.h"
#include "app/UORUCommon.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"
#include "platform/ui/NamedControls.h"
#include "platform/ui/WindowFit.h"

// InitCommonDirectory returns this folder but does not store it here. File names are joined
// straight onto it, so it must end with a slash.
std::string CommonDirectory;
// Empty when no folder with the marker file was found; SeedCommonDirectory then has nothing to
// copy.
std::string ShippedDirectory;
// Holds the default until InitCommonDirectory replaces it with the registry's value.
int AutoCloseInfoForm = 10;
TFormInfo* FormInfo = nullptr;

namespace {
const char* const kOruKey = "\\Software\\ORU";
// The program's own installation data, beside the common settings of the maker's programs.
const char* const kInstallationKey = "\\Software\\ORU\\Quellbrook";
// Has no slash at either end, so whoever joins it supplies both separators.
const char* const kCommonFolderName = "CommonFilesORU";
constexpr int kDefaultAutoClose = 10;
// A folder holding this file holds the shipped language files.
const char* const kShippedMarker = "SetQuery409.lng";
#ifndef QB_SHIPPED_FROM_PROGRAM
// Joined to the program folder, which already ends with a slash: "/usr/bin/" leads to
// "/usr/bin/../share/quellbrook/common/". A build may define another relative path.
#define QB_SHIPPED_FROM_PROGRAM "../share/quellbrook/common"
#endif
const char* const kCommonDirectoryQuestion = "Common ORU directory";
const char* const kCommonDirectoryPurpose =
    "Settings shared by the programs of ORU are kept in this folder: the language files of the "
    "windows, the navigator hints and the database connection settings. The folder proposed holds "
    "the files that come with Quellbrook.";

// The order here is the order of the lines in the window, whatever the order of the version data.
const char* const kVersionKeys[] = {
    "CompanyName",  "FileDescription",  "FileVersion", "InternalName",   "LegalCopyright",
    "LegalTradeMarks", "OriginalFileName", "ProductName", "ProductVersion", "Comments",
};

// The maker's contact data.
const char* const kMakerName = "ORU, the Quellbrook developers";
const char* const kMakerAddress = "Postal address: see the web page";
const char* const kMakerPhone = "Phone: see the web page";
const char* const kMakerMail = "quellbrook@example.org";
const char* const kMakerWeb = "https://www.example.org/quellbrook";
const char* const kMakerCopyright = "Copyright (c) ORU, the Quellbrook developers";

const QSize kFormInfoClient(384, 222);
// The window's outer heights of 248 and 392 pixels hold a 26-pixel caption and frame; Qt sizes the
// client area, and its logical pixels already follow the screen's scale.
constexpr int kCollapsedHeight = 222;
// The memo ends at 224 + 137 = 361, which leaves 5 pixels below it.
constexpr int kExpandedHeight = 366;
const QColor kBackground(0xFF, 0xEE, 0xCC);  // 13430527 as a BGR value
constexpr int kMinimumTitlePoints = 9;
constexpr int kRightMargin = 8;

// The error_code form makes a missing or unreachable path answer false instead of throwing.
bool IsDirectory(const std::string& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

// canCreate has no effect when readOnly is set, since the read-only call does not take it.
bool OpenKeyIn(TRegistry& registry, HKEY root, const std::string& key, bool canCreate, bool readOnly)
{
    registry.SetRootKey(root);
    try {
        return readOnly ? registry.OpenKeyReadOnly(key) : registry.OpenKey(key, canCreate);
    } catch (const Exception&) {
        return false;  // a hive file that can't be read counts as a key that can't be opened
    }
}

// HKEY_LOCAL_MACHINE first, HKEY_CURRENT_USER second.
bool OpenInHives(TRegistry& registry, const std::string& key, bool canCreate, bool readOnly)
{
    // The second hive is tried after the first one fails, so a key the user may open or create for
    // the whole machine wins over the user's own. The registry stays on the hive that succeeded,
    // and later reads and writes go there.
    return OpenKeyIn(registry, HKEY_LOCAL_MACHINE, key, canCreate, readOnly) ||
           OpenKeyIn(registry, HKEY_CURRENT_USER, key, canCreate, readOnly);
}

// A missing or unreadable value becomes an empty string, which InitCommonDirectory treats like a
// folder that was never chosen.
std::string ReadStoredString(const TRegistry& registry, const std::string& name)
{
    try {
        return registry.ReadString(name);
    } catch (const Exception&) {
        return {};
    }
}

// A store that can't be written loses the setting for the next start only; this one goes on.
void TryWrite(const std::function<void()>& write)
{
    try {
        write();
    } catch (const Exception&) {
    }
}

int ReadAutoCloseSetting(TRegistry& registry, bool opened)
{
    if (opened) {
        try {
            return registry.ReadInteger("AutoCloseInfoForm");
        } catch (const Exception&) {
            // The default is written back so that the next start finds a value; if that write
            // fails too, the default still applies to this run.
            TryWrite([&] { registry.WriteInteger("AutoCloseInfoForm", kDefaultAutoClose); });
        }
    }
    return kDefaultAutoClose;
}

// A new user's common directory gets the shipped language files; files already there stay.
void SeedCommonDirectory(const std::string& folder, const std::string& shipped)
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (shipped.empty())
        return;
    // The error is not looked at here: what counts is whether the folder exists afterwards, and
    // the next test settles that.
    fs::create_directories(folder, error);
    if (!IsDirectory(folder))
        return;
    // When the shipped folder cannot be opened, the iterator starts at its end and nothing is
    // copied.
    for (const fs::directory_entry& entry : fs::directory_iterator(shipped, error)) {
        if (entry.path().extension() != ".lng" || !entry.is_regular_file(error))
            continue;
        // One file that cannot be copied does not stop the others, as its error is set aside and
        // the loop goes on.
        fs::copy_file(entry.path(), fs::path(folder) / entry.path().filename(), fs::copy_options::skip_existing, error);
    }
}

std::string HomeFolder()
{
    // An empty HOME counts as unset; the account database is asked next, and an empty result means
    // that no home is known.
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    const passwd* entry = getpwuid(getuid());
    return entry && entry->pw_dir ? entry->pw_dir : "";
}

// The labels of this window take the size of their text.
void SetFittedCaption(QLabel* label, const std::string& caption)
{
    SetCaption(label, caption);
    label->adjustSize();
}

// The accessible name is set along with the text, so a screen reader follows the button when its
// caption changes.
void SetButtonCaption(QPushButton* button, const QString& caption)
{
    button->setText(caption);
    button->setAccessibleName(caption);
}

// Gives a label the look of a link, no more; the clicks are caught in eventFilter. The size is
// adjusted last because bold text is wider.
void MakeLink(QLabel* label, bool bold)
{
    QFont font = label->font();
    font.setUnderline(true);
    font.setBold(bold);
    label->setFont(font);
    label->setStyleSheet("color: blue");
    label->setCursor(Qt::PointingHandCursor);
    label->adjustSize();
}

// Drawn at 70 by 70, the size of Image1 in the control table, with transparent corners that let
// the window's colour through.
QPixmap ProgramPicture()
{
    QPixmap picture(70, 70);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x2E, 0x6D, 0xA4));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(2, 2, 66, 66), 12, 12);
    painter.setPen(QPen(Qt::white, 5));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(16, 14, 36, 36));
    painter.drawLine(QPointF(40, 42), QPointF(54, 58));
    return picture;
}

// Four circles run down and to the left, each smaller and less transparent than the one before. At
// a width of 178 the first has its centre at x 198 with radius 70, so the right edge cuts it; the
// last has its centre at (123, 175) with radius 40 and lies wholly inside a height of 222.
QPixmap DecorativePicture(const QSize& size)
{
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 4; ++i) {
        painter.setBrush(QColor(0x2E, 0x6D, 0xA4, 18 + 8 * i));
        painter.drawEllipse(QPointF(size.width() + 20 - 25 * i, 40 + 45 * i), 70 - 10 * i, 70 - 10 * i);
    }
    return picture;
}
}  // namespace

// ---- Common directory ---------------------------------------------------------------------

std::string AddTrailingSlash(const std::string& path)
{
    // An empty path stays empty; with a slash added it would name the root folder.
    if (path.empty() || path.back() == '/')
        return path;
    return path + '/';
}

std::string ProgramFolder() { return AddTrailingSlash(QCoreApplication::applicationDirPath().toStdString()); }

// The user's data folder of the desktop's base-directory rules.
std::string GetShellFolderPath(TShellFolder folder)
{
    switch (folder) {
    case TShellFolder::LocalAppData:
        // A relative XDG_DATA_HOME is ignored, as the base-directory rules demand; the test for
        // the leading slash also rejects an empty value.
        if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
            return AddTrailingSlash(data);
        if (const std::string home = HomeFolder(); !home.empty())
            return AddTrailingSlash(home) + ".local/share/";
        return {};
    }
    return {};
}

std::string ProposedCommonDirectory(const std::string& programFolder)
{
    // The slash is added before the search so that a program lying directly in an ORU folder
    // matches as well.
    const std::string folder = AddTrailingSlash(programFolder);
    // The common folder goes beside the ORU folder: for "/opt/ORU/Quellbrook/" the match is at 4,
    // the first 5 characters "/opt/" are kept, and the result is "/opt/CommonFilesORU".
    if (const std::size_t oru = folder.find("/ORU/"); oru != std::string::npos)
        return folder.substr(0, oru + 1) + kCommonFolderName;
    // A Linux program lies among other programs' files, so the default is the user's data folder.
    const std::string data = GetShellFolderPath(TShellFolder::LocalAppData);
    // Without a known data folder the proposal falls back to a folder below the program's own.
    return (data.empty() ? folder : data) + kCommonFolderName;
}

std::string ShippedCommonDirectory(const std::string& programFolder)
{
    const std::string folder = AddTrailingSlash(programFolder);
    // The program's own folder is tried before the shared one. Normalising removes the ".." of the
    // relative path and keeps the slash at the end.
    for (const std::string& candidate : {folder, folder + QB_SHIPPED_FROM_PROGRAM + "/"})
        if (PathExists(candidate + kShippedMarker))
            return std::filesystem::path(candidate).lexically_normal().string();
    return {};
}

std::string InitCommonDirectory(const std::string& programFileName)
{
    const std::string programFolder = std::filesystem::path(programFileName).parent_path().string();
    ShippedDirectory = ShippedCommonDirectory(programFolder);
    TRegistry registry;
    // Opened for writing and created when missing, because the chosen folder and the auto-close
    // default may have to be stored in it.
    const bool opened = OpenInHives(registry, kOruKey, true, false);
    std::string dir = opened ? ReadStoredString(registry, "CommonPath") : std::string();
    // A stored folder that has since been removed counts as none, so the user is asked again
    // instead of working with a dead path.
    if (!IsDirectory(dir))
        dir.clear();
    if (dir.empty()) {
        const std::string proposal = ProposedCommonDirectory(programFolder);
        // The user's own folder is proposed ready to use; a folder beside an ORU installation is
        // the administrator's to fill.
        if (proposal == GetShellFolderPath(TShellFolder::LocalAppData) + kCommonFolderName)
            SeedCommonDirectory(proposal, ShippedDirectory);
        // Comes after the seeding, so the proposed folder can already exist with its files when
        // the question appears. The answer is stored as given; the slash is added to the returned
        // value.
        dir = AskDirectory(proposal, kCommonDirectoryQuestion, kCommonDirectoryPurpose);
        if (opened)
            TryWrite([&] { registry.WriteString("CommonPath", dir); });
    }
    AutoCloseInfoForm = ReadAutoCloseSetting(registry, opened);
    registry.CloseKey();
    // The common directory does not become a library search folder: the only library the program
    // loads comes from the program's own folder, never from a folder any user may write to.
    return AddTrailingSlash(dir);
}

// With fallBack, a file missing from the user's folder is looked for in the common directory;
// without it the user's path is returned even if the file does not exist yet, which suits a file
// about to be written.
std::string LocateCommonSettingsFile(const std::string& fileName, bool fallBack)
{
    const std::string shellFolder = GetShellFolderPath(TShellFolder::LocalAppData);
    if (shellFolder.empty())
        return CommonDirectory + fileName;
    const std::string folder = shellFolder + kCommonFolderName + "/";
    std::error_code error;
    // Created ahead of the test so that a caller can write to the returned path; a failure is
    // ignored and the path is returned all the same.
    std::filesystem::create_directories(folder, error);
    if (PathExists(folder + fileName) || !fallBack)
        return folder + fileName;
    return CommonDirectory + fileName;
}

// The keys form the outer loop, which sorts the lines into their order. Entries with an empty
// value are left out, so a later lookup treats them as missing.
TStringList VersionInfoLines(std::span<const TVersionEntry> versionData)
{
    TStringList lines;
    for (const char* key : kVersionKeys)
        for (const TVersionEntry& entry : versionData)
            if (std::string(entry.Key) == key && *entry.Value)
                lines.Add(std::string(key) + "=" + entry.Value);
    return lines;
}

// ---- Information window -------------------------------------------------------------------

const TControlTable& FormInfoTable()
{
    using K = TControlKind;
    // Built on the first call and shared by later ones. The labels placed with size 0 by 0 get
    // their real size from FitTexts.
    static const TControlTable table{
        .Name = "FormInfo",
        .Caption = "Program info",
        .DesignClient = kFormInfoClient,
        .Rows = {
            {.Kind = K::Picture, .Name = "Image1", .Accessible = "Quellbrook", .Place = {16, 16, 70, 70}},
            {.Kind = K::Picture, .Name = "Image2", .Accessible = "Decoration", .Place = {206, 0, 178, 222}, .MayOverlap = true},
            // The program's texts come with LoadVersionInfo; labels take the size of their text.
            {.Kind = K::Label, .Name = "LblTitle", .Place = {112, 16, 0, 0}, .CaptionFromCaller = true},
            {.Kind = K::Label, .Name = "LblComment", .Place = {112, 40, 0, 0}, .CaptionFromCaller = true},
            {.Kind = K::Label, .Name = "LblVersion", .Place = {112, 56, 0, 0}, .CaptionFromCaller = true},
            {.Kind = K::Label, .Name = "LblCopyright", .Place = {112, 88, 0, 0}, .CaptionFromCaller = true},
            {.Kind = K::Label, .Name = "Label4", .Caption = kMakerName, .Place = {112, 104, 0, 0}},
            {.Kind = K::Label, .Name = "Label6", .Caption = kMakerAddress, .Place = {112, 120, 0, 0}},
            {.Kind = K::Label, .Name = "Label7", .Caption = kMakerPhone, .Place = {112, 136, 0, 0}},
            // FitTexts moves the address right of it once the window's font is known.
            {.Kind = K::Label, .Name = "Label8", .Caption = "e-mail", .Place = {112, 152, 0, 0}, .MayOverlap = true},
            {.Kind = K::Label, .Name = "LblAddress", .Caption = kMakerMail, .Place = {152, 152, 0, 0}},
            {.Kind = K::Label, .Name = "LabelWeb", .Caption = kMakerWeb, .Place = {112, 168, 0, 0}},
            {.Kind = K::Label, .Name = "LabelUser", .Place = {112, 184, 0, 0}, .CaptionFromCaller = true},
            {.Kind = K::Label, .Name = "LabelCompany", .Place = {112, 200, 0, 0}, .CaptionFromCaller = true},
            {.Kind = K::Label, .Name = "Label1", .Caption = "Info form ver. 2022.5", .Place = {16, 90, 70, 30}},
            {.Kind = K::Button, .Name = "BtnOK", .Caption = "OK", .Place = {16, 128, 75, 25}},
            // Shown below the window's designed height: More Info grows the window for it.
            {.Kind = K::Memo, .Name = "Memo1", .Caption = "More info", .Place = {16, 224, 361, 137},
             .ReadOnly = true, .Hidden = true},
            {.Kind = K::Button, .Name = "BtnMore", .Caption = "More Info >>", .Place = {16, 160, 75, 25}, .Hidden = true},
            {.Kind = K::Button, .Name = "BtnAppDataDir", .Caption = "AppDataDir", .Hint = "Open application data dictionary",
             .Place = {16, 190, 75, 25}},
        },
    };
    return table;
}

// The title hint without a close-button hint gives a caption bar that has no close button. The
// form is built in the initialiser list, so the controls exist before the body looks them up by
// name.
TFormInfo::TFormInfo(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      form_(BuildForm(this, FormInfoTable()))
{
    Timer1 = new QTimer(this);
    Image1 = form_.Get<QLabel>("Image1");
    Image2 = form_.Get<QLabel>("Image2");
    LblTitle = form_.Get<QLabel>("LblTitle");
    LblComment = form_.Get<QLabel>("LblComment");
    LblVersion = form_.Get<QLabel>("LblVersion");
    LblCopyright = form_.Get<QLabel>("LblCopyright");
    Label4 = form_.Get<QLabel>("Label4");
    Label6 = form_.Get<QLabel>("Label6");
    Label7 = form_.Get<QLabel>("Label7");
    Label8 = form_.Get<QLabel>("Label8");
    LblAddress = form_.Get<QLabel>("LblAddress");
    LabelWeb = form_.Get<QLabel>("LabelWeb");
    LabelUser = form_.Get<QLabel>("LabelUser");
    LabelCompany = form_.Get<QLabel>("LabelCompany");
    Label1 = form_.Get<QLabel>("Label1");
    BtnOK = form_.Get<QPushButton>("BtnOK");
    Memo1 = form_.Get<QPlainTextEdit>("Memo1");
    BtnMore = form_.Get<QPushButton>("BtnMore");
    BtnAppDataDir = form_.Get<QPushButton>("BtnAppDataDir");
    QFont font("MS Sans Serif");
    font.setPixelSize(11);
    setFont(font);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, kBackground);
    setPalette(colours);
    setFixedSize(kFormInfoClient);

    Image1->setScaledContents(true);
    Image1->setPixmap(ProgramPicture());
    Image2->setGeometry(206, 0, kFormInfoClient.width() - 206, kFormInfoClient.height());
    Image2->setPixmap(DecorativePicture(Image2->size()));
    Image2->setEnabled(false);
    // The decoration shares its area with the labels, so it goes beneath them; on top it would
    // tint their text.
    Image2->lower();

    QFont titleFont = LblTitle->font();
    titleFont.setBold(true);
    // A size in pixels leaves pointSize() at -1, which is why FitTitle converts: 19 * 72 / 96 +
    // 0.5 is 14.75, cut to 14 points.
    titleFont.setPixelSize(19);
    LblTitle->setFont(titleFont);
    LblTitle->setStyleSheet("color: blue");
    MakeLink(LblAddress, false);
    MakeLink(LabelWeb, true);
    // A plain label has no clicked signal, so the window watches the mouse events of both links
    // itself.
    LblAddress->installEventFilter(this);
    LabelWeb->installEventFilter(this);

    Label1->setStyleSheet("color: grey");
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Wrapping also keeps FitTexts from resizing this label, which has a fixed place under the
    // picture.
    Label1->setWordWrap(true);

    BtnOK->setDefault(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Timer1->setObjectName("Timer1");

    connect(BtnOK, &QPushButton::clicked, this, Guarded(this, &TFormInfo::BtnOKClick));
    connect(BtnMore, &QPushButton::clicked, this, Guarded(this, &TFormInfo::BtnMoreClick));
    connect(BtnAppDataDir, &QPushButton::clicked, this, Guarded(this, &TFormInfo::BtnAppDataDirClick));
    connect(Timer1, &QTimer::timeout, this, Guarded(this, &TFormInfo::Timer1Timer));

    // Qt keeps the laid-out client area whatever the window frame, so no border correction is needed.
    FitTexts();
    KeepOnScreen(this);
    OpenInstallationKey();
}

// The labels were made before the window's font was set; they take the size of their text in it,
// and the window grows where our font is wider than the one the window was laid out for.
void TFormInfo::FitTexts()
{
    // Wrapped labels and pictures keep the size they were given; the others shrink or grow to
    // their text.
    for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (!label->wordWrap() && label->pixmap().isNull()) label->adjustSize();
    constexpr int kGap = 4;
    // The address starts at 152 and Label8 at 112, so it moves once Label8 is wider than 36
    // pixels: at 40 it goes to 112 + 40 + 4 = 156.
    if (LblAddress->x() < Label8->x() + Label8->width() + kGap)
        LblAddress->move(Label8->x() + Label8->width() + kGap, LblAddress->y());
    // Starts from the designed width at each call, so the window never gets narrower than that but
    // can shrink back after shorter texts. A label at 112 that is 300 wide needs 112 + 300 + 8 =
    // 420. LblTitle is left out because FitTitle fits it to the window instead.
    int needed = kFormInfoClient.width();
    for (QLabel* label : {LblComment, LblVersion, LblCopyright, Label4, Label6, Label7, LblAddress, LabelWeb,
                          LabelUser, LabelCompany})
        needed = std::max(needed, label->x() + label->width() + kRightMargin);
    setFixedWidth(needed);
    // The circles hang on the right edge, so a wider window needs the picture drawn anew and not
    // just moved.
    Image2->setGeometry(206, 0, needed - 206, kFormInfoClient.height());
    Image2->setPixmap(DecorativePicture(Image2->size()));
}

TFormInfo::~TFormInfo()
{
    // Cleared just when it points to this window, so destroying a second one leaves the pointer to
    // the first intact.
    if (FormInfo == this)
        FormInfo = nullptr;
}

// The registry is kept only when the key opened, so a null registry_ means there is no
// installation data, and ReadRegistryString relies on that. The key is read here and not created.
void TFormInfo::OpenInstallationKey()
{
    auto registry = std::make_unique<TRegistry>();
    if (OpenInHives(*registry, kInstallationKey, false, true))
        registry_ = std::move(registry);
}

void TFormInfo::FormShow()
{
    infoLines_ = VersionInfoLines(ProgramVersionData);
    infoLines_.Add("Application path=" + ProgramFolder());
    if (infoLines_.IndexOfName("SID") < 0)
        infoLines_.Add("SID=" + GetCurrentUserSid());
    Memo1->setPlainText(QText(infoLines_.Text()).trimmed());
    BtnMore->setVisible(infoLines_.Count() > 0);
}

void TFormInfo::LoadVersionInfo(const std::string& title, const std::string& comment, const std::string& ownerText,
                                const std::string& versionSuffix)
{
    // Must run first, since the lookups below need the version lines it collects.
    FormShow();
    const std::string internalName = InfoLine("InternalName");
    const std::string applicationTitle =
        Application() ? Application()->Title() : QCoreApplication::applicationName().toStdString();
    SetFittedCaption(LblTitle, !title.empty() ? title : "Program " + (internalName.empty() ? applicationTitle : internalName));
    SetFittedCaption(LblComment, !comment.empty() ? comment : InfoLine("FileDescription"));

    const std::string fileVersion = InfoLine("FileVersion");
    std::string version = "Version " + (fileVersion.empty() ? versionSuffix : fileVersion);
    if (!fileVersion.empty() && !versionSuffix.empty())
        version += " " + versionSuffix;
    SetFittedCaption(LblVersion, version);

    const std::string copyright = InfoLine("LegalCopyright");
    SetFittedCaption(LblCopyright, !copyright.empty() ? copyright
                             : ownerText.empty() ? kMakerCopyright
                                                 : std::string(kMakerCopyright) + " " + EncloseText(2, ownerText));
    SetFittedCaption(LabelUser, "");
    SetFittedCaption(LabelCompany, "");
    // The new captions may be wider than the old ones, so the window width is worked out again.
    FitTexts();
}

void TFormInfo::SetInfoLine(const std::string& name, const std::string& value)
{
    infoLines_.SetValue(name, value);
    // The memo holds a copy of the lines as text, so it is written anew after each change to stay
    // in step.
    Memo1->setPlainText(QText(infoLines_.Text()).trimmed());
}

// On failure the value is left empty, so a caller never keeps a stale text from an earlier read.
bool TFormInfo::ReadRegistryString(const std::string& name, std::string& value) const
{
    value.clear();
    if (!registry_)
        return false;
    try {
        value = registry_->ReadString(name);
        return true;
    } catch (const std::exception&) {
        value.clear();
        return false;
    }
}

// Takes the texts from the labels, so the subject names the title shown at the moment of the
// click.
std::string TFormInfo::MailToUrl() const
{
    return "mailto:" + LblAddress->text().toStdString() + "?Subject=" + LblTitle->text().toStdString() +
           ": User request";
}

// A modal window is activated each time it shows. It stands in the middle of the screen (of
// its owner), not over the main window, which has no place of its own yet at the first start.
void TFormInfo::showEvent(QShowEvent* event)
{
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (const QScreen* screen = owner && owner->screen() ? owner->screen() : this->screen()) {
        // move() places the frame; until the window is framed the frame is the client area.
        QRect frame(QPoint(), frameGeometry().size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    QDialog::showEvent(event);
    FormActivate();
}

void TFormInfo::FormActivate()
{
    // Decided at each showing: a caller that wants the button must set "AppDataDirectory" before
    // the window is shown.
    BtnAppDataDir->setVisible(!InfoLine("AppDataDirectory").empty());
    FitTitle();
}

// The title shrinks a point at a time until it fits beside the picture, down to 8 points.
void TFormInfo::FitTitle()
{
    QFont font = LblTitle->font();
    int points = font.pointSize() > 0 ? font.pointSize() : static_cast<int>(font.pixelSize() * 72 / 96.0 + 0.5);
    LblTitle->adjustSize();
    // With the title at 112 in a window 384 wide, 384 - 112 - 5 = 267 pixels are free. The size is
    // lowered inside the loop, so the last pass starts at 9 and ends at 8; a title still too wide
    // then stays so.
    while (width() - LblTitle->x() - 5 < LblTitle->width() && points >= kMinimumTitlePoints) {
        font.setPointSize(--points);
        LblTitle->setFont(font);
        LblTitle->adjustSize();
    }
}

void TFormInfo::BtnOKClick()
{
    // Stopped before closing so that a pending timeout cannot close the window again after it has
    // been reopened.
    Timer1->stop();
    close();
}

void TFormInfo::Timer1Timer() { BtnOKClick(); }

void TFormInfo::BtnMoreClick()
{
    // The memo's visibility is the sole record of the state, so height and caption must change
    // together with it. Only the height is fixed anew; the width found by FitTexts stays.
    if (Memo1->isVisible()) {
        Memo1->hide();
        setFixedHeight(kCollapsedHeight);
        SetButtonCaption(BtnMore, "More Info >>");
        return;
    }
    // Added when the details open, by which time the folder may have become known; an empty one
    // gets no line.
    if (!CommonDirectory.empty())
        SetInfoLine("CommonORUPath", CommonDirectory);
    Memo1->show();
    setFixedHeight(kExpandedHeight);
    SetButtonCaption(BtnMore, "<< Info");
}

// "Opening with the shell" is the desktop's default application for the folder or address.
void TFormInfo::BtnAppDataDirClick()
{
    // The path is converted as a local file, so characters such as "#" or "?" in a folder name are
    // not read as parts of an address.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QText(InfoLine("AppDataDirectory"))));
}

void TFormInfo::LabelWebClick() { QDesktopServices::openUrl(QUrl(kMakerWeb)); }

void TFormInfo::LblAddressClick() { QDesktopServices::openUrl(QUrl(QText(MailToUrl()))); }

bool TFormInfo::eventFilter(QObject* watched, QEvent* event)
{
    // Reacts to the release of the left button, as a click does; other buttons and events just
    // pass through.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == LblAddress)
            RunHandler([this] { LblAddressClick(); });
        else if (watched == LabelWeb)
            RunHandler([this] { LabelWebClick(); });
    }
    // The event is handed on even after a link was opened, so the label still gets its normal
    // handling.
    return QDialog::eventFilter(watched, event);
}
