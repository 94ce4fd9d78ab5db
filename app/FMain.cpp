#include "app/FMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <limits>
#include <unordered_set>
#include <unistd.h>

#include "app/DataModules.h"
#include "app/FFieldGraph.h"
#include "app/FFtp.h"
#include "app/FItem.h"
#include "app/FSetQuery.h"
#include "app/FTable.h"
#include "app/FText.h"
#include "app/ULng.h"
#include "app/UORUCommon.h"
#include "platform/core/CaseFold.h"
#include "platform/core/CodePage.h"
#include "platform/core/ScopeGuard.h"
#include "platform/db/DbfFile.h"
#include "platform/db/SqlEngine.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBNavigator.h"
#include "platform/ui/NamedControls.h"
#include "platform/ui/ProgressWindow.h"
#include "platform/ui/TextAccessible.h"
#include "platform/ui/WindowFit.h"

const char* const kImportCancelled = "The import was cancelled; no records were imported.";
const char* const kImportTakenBack = "No records were imported.";

namespace {

// A message lists this many sections that give no column, then "...".
constexpr std::size_t kNamedRefusals = 5;

std::string WithExtension(const std::string& path, const char* extension)
{
    return std::filesystem::path(path).replace_extension(extension).string();
}

// A table file nobody may write (marked read-only, or on a medium the program can't write to).
bool FileReadOnly(const std::string& path)
{
    using std::filesystem::perms;
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status)) return false;
    const perms writable = perms::owner_write | perms::group_write | perms::others_write;
    return (status.permissions() & writable) == perms::none || ::access(path.c_str(), W_OK) != 0;
}

// A new sheet: the style's plain file picture is so pale that the button looked disabled.
QIcon CreateDefinitionPicture()
{
    constexpr int kSize = 32;
    QPixmap picture(kSize, kSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath sheet;
    sheet.moveTo(6.5, 2.5);
    sheet.lineTo(19.5, 2.5);
    sheet.lineTo(26.5, 9.5);
    sheet.lineTo(26.5, 29.5);
    sheet.lineTo(6.5, 29.5);
    sheet.closeSubpath();
    painter.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.5));
    painter.setBrush(Qt::white);
    painter.drawPath(sheet);
    painter.drawPolyline(QPolygonF({QPointF(19.5, 2.5), QPointF(19.5, 9.5), QPointF(26.5, 9.5)}));
    painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    for (const double y : {13.5, 17.5, 21.5}) painter.drawLine(QPointF(10, y), QPointF(20, y));
    // A green plus in the lower right corner: a new file.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1E, 0x8C, 0x2E));
    painter.drawEllipse(QRectF(17, 17, 14, 14));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(23, 19.5, 2, 9));
    painter.drawRect(QRectF(19.5, 23, 9, 2));
    return QIcon(picture);
}

// The style greys a picture only a little, so a dark one looked usable while disabled: the
// disabled picture is a faint grey copy.
QIcon WithFaintDisabledPicture(const QIcon& icon)
{
    QIcon result = icon;
    for (const int size : {16, 22, 24, 32}) {
        QImage image = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int grey = 128 + qGray(line[x]) / 2;
                line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) * 2 / 5);
            }
        }
        result.addPixmap(QPixmap::fromImage(image), QIcon::Disabled);
    }
    return result;
}

// The same file also when the two names are written differently.
bool SameFile(const std::string& a, const std::string& b)
{
    std::error_code error;
    return a == b || std::filesystem::equivalent(a, b, error);
}

// The table's files follow from the definition's path: a definition saved under the name of one
// of them (or linked to it) would be overwritten by the table. Answers the refusal, or "".
std::string CompanionFileClash(const std::string& definitionPath)
{
    const struct {
        const char* what;
        const char* extension;
    } companions[] = {{"data table", ".dbf"}, {"memo file", ".dbt"}, {"memo file", ".fpt"}};
    for (const auto& companion : companions) {
        const std::string file = WithExtension(definitionPath, companion.extension);
        if (SameFile(file, definitionPath))
            return "The " + std::string(companion.what) + " " + file + " of the data definition file " + definitionPath +
                   " would be the definition file itself. Nothing was written.";
    }
    return "";
}

// A definition whose last line stops without its line end and plainly without its end (a section
// name without ']', a line without '=', a key without its value) was cut short: opened, it would
// give the sections before the cut, or an empty choice, without a word.
std::string CutDefinitionRefusal(const std::string& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return "";
    const std::string bytes = LoadFileBytes(path);
    if (bytes.empty() || bytes.back() == '\n' || bytes.back() == '\r') return "";
    const size_t start = bytes.find_last_of("\r\n");
    const std::string last = Trim(bytes.substr(start == std::string::npos ? 0 : start + 1));
    if (last.empty() || last[0] == ';') return "";
    const size_t equals = last.find('=');
    const bool cut = last[0] == '[' ? last.back() != ']' : equals == std::string::npos || Trim(last.substr(equals + 1)).empty();
    if (!cut) return "";
    const int line = int(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
    const bool utf8 = bytes.rfind("\xEF\xBB\xBF", 0) == 0;
    return "It ends in the middle of line " + std::to_string(line) + " (\"" +
           (utf8 ? last : ConvertCodePage(last, ProgramCodePage(), kUtf8CodePage)) +
           "\"): the file was cut short.";
}

}  // namespace

TFormMain::TFormMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName("FormMain");
    setWindowTitle("Quellbrook");
    setAccessibleName("Quellbrook");
    setFont(FormFont());
    KeepOnScreen(this);
    resize(643, 348);
    OpenDlg.Filter = "Setting file (ini)|*.ini|All files|*.*";
    OpenDlgImp.Filter = "dBase/FoxPro table|*.dbf";
    OpenDlgImp.Title = "Select table for data import";
    clientArea_ = new QWidget(this);
    clientArea_->setObjectName("ClientArea");
    clientArea_->setAccessibleName("Input panels");
    auto* layout = new QVBoxLayout(clientArea_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(clientArea_);
    SetupDatabase();
    BuildToolBar();
    BuildStatusBar();
    SetDefinitionOpenState(false);  // behind the information window the buttons already look as they will
    FormCreate();
}

TFormMain::~TFormMain()
{
    recordIdLink_.OnDataChange = nullptr;
    DataSource.OnDataChange = nullptr;
    CloseTableWindows();  // they give the data table its handlers back while it still exists
    Table.AfterOpen = Table.AfterClose = Table.AfterInsert = Table.BeforeScroll = Table.AfterScroll = nullptr;
    Table.AfterWalk = nullptr;
    Table.AfterPost = Table.BeforeDelete = nullptr;
    FreePanels();
    // A close that writes and fails is told; the others still close.
    RunRestore([this] { Table.Close(); });
    RunRestore([this] { Query.Close(); });
    RunRestore([this] { TableImp.Close(); });
    RunRestore([this] { Database1.Close(); });
}

void TFormMain::SetupDatabase()
{
    Database1.SetDatabaseName("collection");
    Database1.DriverName = "STANDARD";
    Database1.LoginPrompt = false;
    Database1.Params.Add("PATH=");
    Database1.Params.Add("DEFAULT DRIVER=PARADOX");
    Database1.Params.Add("ENABLE BCD=FALSE");
    Table.Name = "Table";
    Table.SetDatabaseName("collection");
    Query.Name = "Query";
    Query.SetDatabaseName("collection");
    TableImp.Name = "TableImp";
    DataSource.SetDataSet(&Table);
    BatchImport.Source = &TableImp;
    BatchImport.SetDestination(&Table);
    BatchImport.Mode = batAppend;
    BatchImport.AllOrNothing = true;
    Table.LargestNumberField = "ID";
    Table.AfterOpen = [this](TDataSet&) { TableAfterOpen(); };
    Table.AfterClose = [this](TDataSet&) { TableAfterClose(); };
    Table.AfterInsert = [this](TDataSet&) { TableAfterInsert(); };
    Table.AfterPost = [this](TDataSet&) {
        if (maxRecordId_) maxRecordId_ = std::max(*maxRecordId_, Table.FieldByName("ID").AsInteger());
    };
    // Deleting the record with the largest ID frees it, and the table is walked again for the next
    // one; any other record leaves the largest as it was.
    Table.BeforeDelete = [this](TDataSet&) {
        const TField* id = Table.FindField("ID");
        if (maxRecordId_ && id && !id->IsNull() && id->AsInteger() >= *maxRecordId_) maxRecordId_.reset();
    };
    Table.BeforeScroll = [this](TDataSet&) { TableBeforeScroll(); };
    // A large table's records are walked while the user works: what the walk found comes after.
    Table.AfterWalk = [](TDataSet& table) {
        if (const std::string& note = static_cast<TTable&>(table).UnreadableNote(); !note.empty()) UiServices().ShowWarning(note);
    };
    Table.AfterScroll = [this](TDataSet&) { TableAfterScroll(); };
}

QToolButton* TFormMain::AddButton(const char* name, const char* hint, const QKeySequence& key, int icon,
                                  void (TFormMain::*handler)())
{
    return AddButton(name, hint, key, style()->standardIcon(static_cast<QStyle::StandardPixmap>(icon)), handler);
}

QToolButton* TFormMain::AddButton(const char* name, const char* hint, const QKeySequence& key, const QIcon& icon,
                                  void (TFormMain::*handler)())
{
    auto* button = new QToolButton(ToolBar);
    button->setObjectName(name);
    button->setAccessibleName(hint);  // the button shows only a picture
    button->setToolTip(QString("%1 (%2)").arg(hint, key.toString(QKeySequence::NativeText)));
    button->setIcon(WithFaintDisabledPicture(icon));
    button->setAutoRaise(false);
    // Tab walks the input panel; F10 takes the keyboard into the tool bar.
    button->setFocusPolicy(Qt::NoFocus);
    button->installEventFilter(this);
    connect(button, &QToolButton::clicked, this, Guarded(this, handler));
    connect(button, &QToolButton::clicked, this, [this, button] { KeepAFocus(button); });
    // The window's own shortcut, not the button's: a button the narrow tool bar hides still answers.
    auto* shortcut = new QShortcut(key, this);
    connect(shortcut, &QShortcut::activated, button, [button] {
        if (button->isEnabled()) button->click();
    });
    ToolBar->addWidget(button);
    return button;
}

QWidget* TFormMain::AddSeparator(const char* name, int width)
{
    auto* separator = new QWidget(ToolBar);
    separator->setObjectName(name);
    separator->setAccessibleName("Separator");
    separator->setFixedWidth(width);
    ToolBar->addWidget(separator);
    return separator;
}

void TFormMain::BuildToolBar()
{
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName("ToolBar");
    ToolBar->setAccessibleName("Tool bar");
    ToolBar->setMovable(false);
    ToolBar->setFloatable(false);
    addToolBar(Qt::TopToolBarArea, ToolBar);
    TB_CreateDefIni = AddButton("TB_CreateDefIni", "Create data definition file", QKeySequence(Qt::CTRL | Qt::Key_N),
                                CreateDefinitionPicture(), &TFormMain::TB_CreateDefIniClick);
    TB_EditDefIni = AddButton("TB_EditDefIni", "Modify data definition file", QKeySequence(Qt::CTRL | Qt::Key_M),
                              QStyle::SP_FileDialogDetailedView, &TFormMain::TB_EditDefIniClick);
    TB_Open = AddButton("TB_Open", "Open data definition file", QKeySequence(Qt::CTRL | Qt::Key_O),
                        QStyle::SP_DialogOpenButton, &TFormMain::TB_OpenClick);
    TB_Close = AddButton("TB_Close", "Close data definition file", QKeySequence(Qt::CTRL | Qt::Key_W),
                         QStyle::SP_DialogCloseButton, &TFormMain::TB_CloseClick);
    ToolButton1 = AddSeparator("ToolButton1", 8);
    TB_Table = AddButton("TB_Table", "Show data table", QKeySequence(Qt::CTRL | Qt::Key_T), QStyle::SP_FileDialogListView,
                         &TFormMain::TB_TableClick);
    TB_DataInsert = AddButton("TB_DataInsert", "Input data mode", QKeySequence(Qt::CTRL | Qt::Key_I),
                              QStyle::SP_DialogApplyButton, &TFormMain::TB_DataInsertClick);
    TB_Descriptions = AddButton("TB_Descriptions", "List descriptions", QKeySequence(Qt::CTRL | Qt::Key_D),
                                QStyle::SP_FileDialogInfoView, &TFormMain::TB_DescriptionsClick);
    ToolButton2 = AddSeparator("ToolButton2", 8);
    DBNavigator = new TDBNavigator(ToolBar);
    DBNavigator->setObjectName("DBNavigator");
    DBNavigator->setAccessibleName("Record navigator");
    DBNavigator->SetVisibleButtons(NavButtons({nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete}));
    DBNavigator->SetDataSource(&DataSource);
    for (int b = 0; b < kNavButtonCount; ++b) DBNavigator->Button(TNavigateBtn(b))->installEventFilter(this);
    ToolBar->addWidget(DBNavigator);
    ToolButton4 = AddSeparator("ToolButton4", 32);
    TB_SQL = AddButton("TB_SQL", "SQL select", QKeySequence(Qt::CTRL | Qt::Key_F), QStyle::SP_FileDialogContentsView,
                       &TFormMain::TB_SQLClick);
    TB_Import = AddButton("TB_Import", "Import data", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I), QStyle::SP_ArrowDown,
                          &TFormMain::TB_ImportClick);
    TB_graph = AddButton("TB_graph", "Graph", QKeySequence(Qt::CTRL | Qt::Key_G), QStyle::SP_ComputerIcon,
                         &TFormMain::TB_graphClick);
    TB_SendViaFTP = AddButton("TB_SendViaFTP", "Send data", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
                              QStyle::SP_ArrowUp, &TFormMain::TB_SendViaFTPClick);
    TB_About = AddButton("TB_About", "About Quellbrook", QKeySequence(Qt::Key_F1), QStyle::SP_MessageBoxInformation,
                         &TFormMain::TB_AboutClick);
    connect(new QShortcut(QKeySequence(Qt::Key_F10), this), &QShortcut::activated, this, &TFormMain::EnterToolBar);
    // The tool bar's own button for the buttons a narrow window cannot show: a check box to
    // assistive tools, which would announce it without a name.
    if (auto* more = ToolBar->findChild<QToolButton*>("qt_toolbar_ext_button")) {
        more->setAccessibleName("More tool bar buttons");
        more->setToolTip("More tool bar buttons");
        more->setFocusPolicy(Qt::NoFocus);
        more->installEventFilter(this);
    }
}

std::vector<QAbstractButton*> TFormMain::ToolBarStops() const
{
    std::vector<QAbstractButton*> stops;
    const auto add = [&](QAbstractButton* button) {
        if (button && button->isVisibleTo(this) && button->isEnabled()) stops.push_back(button);
    };
    for (QAction* action : ToolBar->actions()) {
        QWidget* widget = ToolBar->widgetForAction(action);
        if (widget == DBNavigator && DBNavigator->isVisibleTo(this)) {
            for (int b = 0; b < kNavButtonCount; ++b) add(DBNavigator->Button(TNavigateBtn(b)));
        } else {
            add(qobject_cast<QAbstractButton*>(widget));
        }
    }
    add(ToolBar->findChild<QToolButton*>("qt_toolbar_ext_button"));  // shown when buttons are hidden
    return stops;
}

void TFormMain::EnterToolBar()
{
    QWidget* focus = QApplication::focusWidget();
    if (focus && ToolBar->isAncestorOf(focus)) return LeaveToolBar();  // F10 again goes back
    const std::vector<QAbstractButton*> stops = ToolBarStops();
    if (stops.empty()) return;
    focusBeforeToolBar_ = focus && isAncestorOf(focus) ? focus : nullptr;
    setAttribute(Qt::WA_KeyboardFocusChange);  // the focus is drawn as after Tab
    stops.front()->setFocus(Qt::ShortcutFocusReason);
}

// A command that leaves no control of the window with the focus (the start, Open, input mode of a
// read-only collection) would leave a screen reader with nothing to read until F10 or Tab: the
// focus goes to the shown panel, else to the command's button, else to the first of the tool bar.
void TFormMain::KeepAFocus(QAbstractButton* command)
{
    const QWidget* focus = focusWidget();
    if (focus && focus->isVisibleTo(this) && focus->isEnabled()) return;
    if (CurrentPanelVisible() && currentPanel_->FocusFirst()) return;
    const std::vector<QAbstractButton*> stops = ToolBarStops();
    if (stops.empty()) return;
    if (command && command->isVisibleTo(this)) return MoveInToolBar(command, 0);
    stops.front()->setFocus(Qt::OtherFocusReason);
}

void TFormMain::LeaveToolBar()
{
    QWidget* back = focusBeforeToolBar_;
    focusBeforeToolBar_ = nullptr;
    if (back && back->isVisibleTo(this) && back->isEnabled() && !ToolBar->isAncestorOf(back))
        back->setFocus(Qt::OtherFocusReason);
    else if (CurrentPanelVisible())
        currentPanel_->ShowAndFocus();
    // else the tool bar is all there is to be focused: the focus stays.
}

// step 0: the button itself while it is a stop, else the one after it.
void TFormMain::MoveInToolBar(QAbstractButton* from, int step)
{
    std::vector<QAbstractButton*> all;
    for (QAction* action : ToolBar->actions()) {
        QWidget* widget = ToolBar->widgetForAction(action);
        if (widget == DBNavigator)
            for (int b = 0; b < kNavButtonCount; ++b) all.push_back(DBNavigator->Button(TNavigateBtn(b)));
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            all.push_back(button);
    }
    all.push_back(ToolBar->findChild<QToolButton*>("qt_toolbar_ext_button"));
    const std::vector<QAbstractButton*> stops = ToolBarStops();
    if (stops.empty()) return;
    // The place of from among every button, so a button just disabled still has its neighbours.
    const auto place = [&](QAbstractButton* button) { return std::find(all.begin(), all.end(), button) - all.begin(); };
    const auto here = place(from);
    QAbstractButton* target = nullptr;
    if (step >= 0) {
        for (QAbstractButton* stop : stops)
            if (step == 0 ? place(stop) >= here : place(stop) > here) {
                target = stop;
                break;
            }
        if (!target) target = stops.front();
    } else {
        for (auto it = stops.rbegin(); it != stops.rend() && !target; ++it)
            if (place(*it) < here) target = *it;
        if (!target) target = stops.back();
    }
    setAttribute(Qt::WA_KeyboardFocusChange);
    target->setFocus(Qt::TabFocusReason);
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event)
{
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (event->type() != QEvent::KeyPress || !button || !button->hasFocus()) return QMainWindow::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & ~Qt::KeypadModifier) return false;
    switch (key->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up: MoveInToolBar(button, -1); return true;
    case Qt::Key_Right:
    case Qt::Key_Down: MoveInToolBar(button, 1); return true;
    case Qt::Key_Home:
    case Qt::Key_End: {
        const std::vector<QAbstractButton*> stops = ToolBarStops();
        if (!stops.empty()) MoveInToolBar(key->key() == Qt::Key_Home ? stops.front() : stops.back(), 0);
        return true;
    }
    case Qt::Key_Escape: LeaveToolBar(); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: {
        const QPointer<QAbstractButton> pressed = button;
        button->click();
        // A command that disables its own button (Open, Close) leaves the focus on its neighbour.
        QWidget* focus = QApplication::focusWidget();
        if (pressed && isActiveWindow() && !pressed->isEnabled() && (!focus || !isAncestorOf(focus) || ToolBar->isAncestorOf(focus)))
            MoveInToolBar(pressed, 0);
        return true;
    }
    default: return false;
    }
}

void TFormMain::BuildStatusBar()
{
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName("StatusBar");
    StatusBar->setAccessibleName("Status bar");
    StatusBar->setSizeGripEnabled(false);
    setStatusBar(StatusBar);
    const char* const roles[3] = {"Record ID", "Section", "Data definition file"};
    const int widths[3] = {50, 150, 0};
    for (int i = 0; i < 3; ++i) {
        auto* panel = new QLabel(StatusBar);
        panel->setObjectName(QString("StatusPanel%1").arg(i));
        panel->setAccessibleName(roles[i]);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        if (widths[i] > 0) {
            panel->setFixedWidth(widths[i]);
            panel->setAlignment(Qt::AlignCenter);
        }
        StatusBar->addWidget(panel, widths[i] > 0 ? 0 : 1);
        StatusPanels[i] = panel;
    }
    ReadOnlyNotice = new QLabel(StatusBar);
    ReadOnlyNotice->setObjectName("ReadOnlyNotice");
    ReadOnlyNotice->setAccessibleName("Read-only notice");
    ReadOnlyNotice->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    ReadOnlyNotice->hide();
    StatusBar->addPermanentWidget(ReadOnlyNotice);
    recordIdLink_.SetFieldName("ID");
    recordIdLink_.OnDataChange = [this] {
        const TField* id = recordIdLink_.Field();
        SetLabelText(StatusPanels[0], id ? QText(id->AsString()) : QString());
    };
    recordIdLink_.SetDataSource(&DataSource);
    // Enabled controls are told of the change: the panel catches up with a walk's last record.
    DataSource.OnDataChange = [this](TDataSource&, TField*) {
        if (panelBehind_ && !Table.ControlsDisabled()) TableAfterScroll();
    };
}

void TFormMain::FormCreate()
{
    activated_ = false;
    CommonDirectory = InitCommonDirectory(QCoreApplication::applicationFilePath().toStdString());
}

// The first activation shows the information window; a later one (after any modal window)
// does nothing. Showing queues an activation too, for window systems that activate nothing.
void TFormMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !isActiveWindow()) return;
    if (!activated_)
        QTimer::singleShot(0, this, Guarded(this, &TFormMain::FormActivate));
    else
        KeepAFocus(nullptr);
}

void TFormMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!activated_) QTimer::singleShot(0, this, Guarded(this, &TFormMain::FormActivate));
}

void TFormMain::FormActivate()
{
    if (activated_) return;
    if (!FormInfo) {
        FormInfo = new TFormInfo(this);
        FormInfo->LoadVersionInfo();
    }
    activated_ = true;  // closing the modal window activates this one again
    FormInfo->exec();
    SetDefinitionOpenState(false);
    LoadFtpSettings();
    KeepAFocus(nullptr);
}

void TFormMain::LoadFtpSettings() { LoadFtpSettings(FtpSettingsFileName()); }

void TFormMain::LoadFtpSettings(const std::string& path)
{
    ftpSettingsFound_ = PathExists(path);
    TB_SendViaFTP->setEnabled(ftpSettingsFound_ && definition_ && Table.Active());
    if (ftpSettingsFound_) TftpSetting(path).ApplyTo(Ftp);
}

void TFormMain::closeEvent(QCloseEvent* event)
{
    bool accepted = false;
    RunHandler([&] { accepted = FormCloseQuery(); });
    if (!accepted) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

bool TFormMain::FormCloseQuery()
{
    if (!ConfirmInput()) return false;
    return UiServices().AskYesNo("Do you want exit the program really?");
}

// Input not yet in the table is the user's to keep or drop, as in a table window: Yes saves it,
// No drops it, Cancel keeps the program open.
bool TFormMain::ConfirmInput()
{
    if (!Table.Active()) return true;
    if (!Table.CanModify()) return SaveInput();  // nothing can be saved: the refusal is shown, the input dropped
    const bool editing = Table.State() == dsEdit || Table.State() == dsInsert;
    if (!(CurrentPanelVisible() && currentPanel_->HasPendingInput()) && !(editing && Table.Modified())) return true;
    switch (UiServices().MessageDlg("Save the changes of the current record?", TMsgDlgType::mtConfirmation,
                                    mbYes | mbNo | mbCancel, mbYes)) {
    case mrYes: return SaveInput();
    case mrNo:
        if (CurrentPanelVisible()) currentPanel_->DiscardValues();
        Table.Cancel();
        return true;
    default: return false;
    }
}

// What the user typed (in the visible panel or a table window's grid) is posted before the data
// goes. A post the table refuses is shown once; then the input that can't be saved is dropped
// (at once for a read-only table, after asking for any other refusal). False: the user keeps
// the input to correct it.
bool TFormMain::SaveInput()
{
    if (!Table.Active()) return true;
    std::string refusal;
    try {
        if (CurrentPanelVisible()) currentPanel_->PostValues();
        Table.CheckBrowseMode();
        return true;
    } catch (...) {
        refusal = ExceptionMessage(std::current_exception());
    }
    if (!Table.CanModify())
        UiServices().ShowError(refusal);
    else if (!UiServices().AskYesNo(refusal + "\r\nDiscard the input that can't be saved?", mbNo))
        return false;
    DiscardInput();
    return true;
}

void TFormMain::DiscardInput()
{
    if (CurrentPanelVisible()) currentPanel_->DiscardValues();
    try {
        Table.CheckBrowseMode();  // the rest of the record is kept
    } catch (...) {
        Table.Cancel();  // the user has seen why and chose to drop the input
    }
}

void TFormMain::FormClose()
{
    CloseTableWindows();  // they use the language texts freed next
    FreeLngModules();
}

// ---------------------------------------------------------------------------------------------
// Toolbar states

void TFormMain::SetDefinitionOpenState(bool open)
{
    TB_Open->setEnabled(!open);
    for (QToolButton* button : {TB_Close, TB_Table, TB_DataInsert, TB_Descriptions, TB_SQL, TB_graph})
        button->setEnabled(open);
    // A collection that takes no change offers no command that writes, and says why.
    const bool writable = open && Table.CanModify();
    TB_Import->setEnabled(writable);
    const std::string reason = open ? Table.ReadOnlyCause() : "";
    const QString notice = reason.empty() ? QString() : QText("Read-only: " + reason);
    SetLabelText(ReadOnlyNotice, notice);
    ReadOnlyNotice->setToolTip(notice);
    ReadOnlyNotice->setAccessibleDescription(notice);
    ReadOnlyNotice->setVisible(!notice.isEmpty());
    // There is nothing to send without a collection, nor without the FTP settings.
    TB_SendViaFTP->setEnabled(open && ftpSettingsFound_);
}

namespace {
// The largest ID as an int, 0 when there is none. One beyond any int is kept below it, so the next
// ID is refused by the field, not wrapped.
int RecordIdOf(const std::optional<double>& largest)
{
    constexpr double kLowest = std::numeric_limits<int>::min(), kHighest = std::numeric_limits<int>::max() - 1;
    return largest ? int(std::clamp(*largest, kLowest, kHighest)) : 0;
}

// The largest ID the table's ID field holds: 999,999 in the N(6,0) a collection's table is made with.
int LargestRecordIdOf(const TField& id)
{
    constexpr long long kIntBound = std::numeric_limits<int>::max() - 1;
    if (id.Precision() <= 0) return int(kIntBound);
    const int digits = id.Precision() - (id.Size() > 0 ? id.Size() + 1 : 0);
    long long largest = 1;
    for (int i = 0; i < digits && largest <= kIntBound; ++i) largest *= 10;
    return int(std::clamp(largest - 1, 0LL, kIntBound));
}

std::string GroupedNumber(long long number)
{
    std::string digits = std::to_string(number);
    for (int at = int(digits.size()) - 3; at > (digits[0] == '-' ? 1 : 0); at -= 3) digits.insert(size_t(at), ",");
    return digits;
}
}  // namespace

int TFormMain::NextRecordId(int largest)
{
    const int bound = LargestRecordIdOf(Table.FieldByName("ID"));
    if (largest < bound) return largest + 1;
    const std::unordered_set<int> ids = RecordIds();
    const long long taken = std::count_if(ids.begin(), ids.end(), [bound](int id) { return id >= 1 && id <= bound; });
    const long long free = bound - taken;
    std::string text = "No new record can be added: this collection numbers its records with IDs from 1 to " +
                       GroupedNumber(bound) + ", and ID " + GroupedNumber(bound) + " is taken.";
    if (free > 0)
        text += " " + GroupedNumber(free) + (free == 1 ? " lower ID is" : " lower IDs are") +
                " unused, but a new record always takes the ID after the largest.";
    throw Exception(text);
}

void TFormMain::TableAfterOpen()
{
    maxRecordId_.reset();  // the first new record asks the table's walk for it
    SetDefinitionOpenState(true);
}

void TFormMain::TableAfterClose()
{
    maxRecordId_.reset();
    SetDefinitionOpenState(false);
}

// An import keeps the largest ID itself: asking the table for every record made it quadratic.
void TFormMain::TableAfterInsert()
{
    // The largest ID is read once: while the table is open here for writing, no other program
    // appends, and this one's posts keep it; reading every record at each post grew with the table.
    if (!importMaxId_ && !maxRecordId_) maxRecordId_ = GetMaxRecordId();
    int id = 0;
    try {
        id = NextRecordId(importMaxId_ ? *importMaxId_ : *maxRecordId_);
    } catch (...) {
        Table.Cancel();  // no record without an ID is left to be posted
        throw;
    }
    Table.FieldByName("ID").SetAsInteger(id);
}

void TFormMain::TableBeforeScroll()
{
    if (CurrentPanelVisible()) currentPanel_->PostValues();
}

void TFormMain::TableAfterScroll()
{
    // A walk over the records (a chart's refill, a check of every record) disables the controls:
    // the panel follows once they are back, not at every record it passes.
    if (Table.ControlsDisabled()) {
        panelBehind_ = true;
        return;
    }
    panelBehind_ = false;
    if (CurrentPanelVisible()) currentPanel_->ShowPanel();
    SetLabelText(StatusPanels[0], QText(Table.FieldByName("ID").AsString()));
}

bool TFormMain::CurrentPanelVisible() const { return currentPanel_ && !currentPanel_->isHidden(); }

TDataModule* TFormMain::Panel(int index) const { return panels_.at(index); }

// ---------------------------------------------------------------------------------------------
// Commands

void TFormMain::TB_CreateDefIniClick()
{
    TFormItem editor(this);
    editor.BeforeWrite = [this](const std::string& name) {
        if (definition_ && SameFile(name, definition_->FileName())) TB_CloseClick();
    };
    editor.CreateDefinition();
    OpenEditedDefinition(editor);
}

void TFormMain::TB_EditDefIniClick()
{
    if (!UiServices().OpenFileDialog(OpenDlg)) return;
    const std::string name = OpenDlg.FileName;
    if (definition_ && SameFile(name, definition_->FileName())) {
        UiServices().ShowWarning("It is not possible to modify the opened file.");
        return;
    }
    TFormItem editor(this);
    editor.LoadDefinition(name);
    OpenEditedDefinition(editor);
}

// A saved definition that reads differently may no longer fit its table: the old table files
// move to backup names the user is told about, and a new table is made when it opens.
void TFormMain::OpenEditedDefinition(const TFormItem& editor)
{
    const std::string name = editor.GetSavedFileName();
    if (name.empty()) return;
    if (const std::string clash = CompanionFileClash(name); !clash.empty()) {
        UiServices().ShowError(clash);
        return;
    }
    if (editor.SavedColumnsChanged()) {
        if (definition_ && SameFile(name, definition_->FileName())) {
            TB_CloseClick();
            if (definition_) return;  // the user keeps input that was refused
        }
        const std::vector<std::string> backups = BackupDataTableFiles(name);
        if (!backups.empty()) UiServices().ShowInformation(BackupMessage(backups));
    }
    if (!UiServices().AskYesNo("Open editted " + name + "?")) return;
    if (definition_) TB_CloseClick();
    if (definition_) return;
    if (OpenDefinitionFile(name)) SetLabelText(StatusPanels[2], QText(name));
}

void TFormMain::TB_OpenClick()
{
    if (definition_) {
        UiServices().ShowWarning("Close opened file firstly");
        return;
    }
    if (!UiServices().OpenFileDialog(OpenDlg)) return;
    if (OpenDefinitionFile(OpenDlg.FileName)) SetLabelText(StatusPanels[2], QText(OpenDlg.FileName));
}

void TFormMain::TB_CloseClick()
{
    // What the user typed belongs to the record; the table's windows go with the collection.
    if (!SaveInput()) return;
    CloseTableWindows(Table);
    CloseDefinition();
}

void TFormMain::HoldCollectionFiles(const std::string& definitionPath)
{
    heldFiles_.push_back(std::make_unique<THeldFile>(definitionPath, "data definition file"));
    heldFiles_.push_back(std::make_unique<THeldFile>(tablePath_, "data table"));
    heldFiles_.push_back(std::make_unique<THeldFile>(TDbfFile::MemoPathFor(tablePath_, false), "memo file"));
}

void TFormMain::CloseDefinition()
{
    heldFiles_.clear();
    Table.Close();
    Query.Close();
    Query.UnPrepare();  // its tables would keep the collection locked against other programs
    FreePanels();
    definition_.reset();
    for (QLabel* panel : StatusPanels) SetLabelText(panel, {});
    Database1.Close();
    SetDefinitionOpenState(false);
}

void TFormMain::FreePanels()
{
    currentPanel_ = nullptr;
    while (!panels_.empty()) {
        delete panels_.back();
        panels_.pop_back();
    }
    sections_.Clear();
}

void TFormMain::TB_TableClick()
{
    TFormTable* window = BrowseTableWindow(0);
    if (!window) {
        window = new TFormTable;
        SetupTableWindow(window, 409);
        window->SetDatabaseName("collection");
    }
    ShowTableWindow(window, 0, &DataSource);
}

void TFormMain::TB_SQLClick()
{
    std::string fields = "*";
    const std::string table = std::filesystem::path(tablePath_).filename().string();
    if (ExecuteQueryBuilder("collection", table, nullptr, 409, false, fields) <= 0) {
        ReleaseQueryBuilder(FormSetQuery);  // no window takes a builder whose query found nothing
        return;
    }
    auto* window = new TFormTable;
    SetupTableWindow(window, 409);
    window->SetDatabaseName("collection");
    ShowTableWindowWithCallback(window, -1, &FormSetQuery->DS_query, FormSetQuery, ReleaseQueryBuilder);
}

void TFormMain::TB_graphClick() { ShowFieldGraph(Table, Table.TableName(), "collection", this); }

void TFormMain::TB_DataInsertClick()
{
    if (CurrentPanelVisible())
        currentPanel_->HidePanel();
    else
        ShowDataModule(0);
}

void TFormMain::TB_DescriptionsClick()
{
    TFormText* window = ShowTextWindow("Data descriptions", "Data file: " + definition_->FileName());
    QFont heading = window->GetTextFont();
    heading.setPointSizeF(heading.pointSizeF() + 2);
    heading.setBold(true);
    for (int i = 0; i < sections_.Count(); ++i) {
        window->AddFormattedText(sections_[i], heading);
        window->AddParagraph(Panel(i)->GetDescription() + "\r\n");
    }
}

// The import appends all of the source's records or, when it fails or is cancelled, none.
void TFormMain::TB_ImportClick()
{
    if (!Table.CanModify()) {
        const std::string reason = Table.ReadOnlyCause();
        UiServices().ShowWarning("No records can be imported into " + tablePath_ + ": " +
                                 (reason.empty() ? "the table is read-only" : reason) + ".");
        return;
    }
    if (!UiServices().OpenFileDialog(OpenDlgImp)) return;
    TableImp.Close();
    TableImp.SetTableName(OpenDlgImp.FileName);
    TableImp.Open();
    const TScopeGuard closeSource([this] { TableImp.Close(); });
    // The ID is the collection's key: an imported record whose ID is taken (or missing) gets the
    // next free one, as a new record does.
    std::unordered_set<int> takenIds = RecordIds();
    importMaxId_ = takenIds.empty() ? 0 : *std::max_element(takenIds.begin(), takenIds.end());
    int renumbered = 0;
    BatchImport.OnValuesSet = [&](TDataSet& destination) {
        TField& id = destination.FieldByName("ID");
        if (!id.IsNull() && takenIds.insert(id.AsInteger()).second) return;
        const int next = NextRecordId(*importMaxId_);
        id.SetAsInteger(next);
        takenIds.insert(next);
        ++renumbered;
    };
    const TDataSetNotifyEvent afterPost = Table.AfterPost;
    Table.AfterPost = [this, afterPost](TDataSet& table) {
        importMaxId_ = std::max(*importMaxId_, Table.FieldByName("ID").AsInteger());
        if (afterPost) afterPost(table);
    };
    bool kept = false;
    const TScopeGuard endImport([this, afterPost, &kept] {
        importMaxId_.reset();
        if (!kept) maxRecordId_.reset();  // its records were taken back: the largest ID is read again
        Table.AfterPost = afterPost;
        BatchImport.OnProgress = nullptr;
        BatchImport.OnValuesSet = nullptr;
    });
    TProgressWindow progress("Import data", "Importing the records of " + OpenDlgImp.FileName, this);
    BatchImport.OnProgress = [&progress](int done, int total) { return progress.Step(done, total); };
    try {
        BatchImport.Execute();
    } catch (const std::exception& error) {
        progress.Close();
        UiServices().ShowWarning(std::string(error.what()) + "\n" + kImportTakenBack);
        return;
    }
    progress.Close();
    if (BatchImport.Stopped()) {
        UiServices().ShowInformation(kImportCancelled);
        return;
    }
    kept = true;
    std::string result = std::to_string(BatchImport.MovedCount()) + " records were imported.";
    if (renumbered > 0)
        result += "\r\n" + std::to_string(renumbered) +
                  (renumbered == 1 ? " of them was given a new ID, as its ID was taken or missing."
                                   : " of them were given new IDs, as their IDs were taken or missing.");
    // Values of the source that are no number or date came in empty: the user learns which.
    if (const std::string& note = TableImp.UnreadableNote(); !note.empty()) {
        UiServices().ShowWarning(result + "\r\n" + note);
        return;
    }
    UiServices().ShowInformation(result);
}

void TFormMain::TB_AboutClick()
{
    if (FormInfo) FormInfo->exec();
}

void TFormMain::TB_SendViaFTPClick()
{
    std::string installation;
    if (!definition_ || !FormInfo || !FormInfo->ReadRegistryString("Installation", installation) || installation.empty())
        return;
    // What was typed into the visible panel belongs to the record that is sent.
    if (Table.Active() && CurrentPanelVisible()) currentPanel_->PostValues();
    SendDefinitionFiles(Ftp, Table, definition_->FileName(), installation);
}

// ---------------------------------------------------------------------------------------------
// Input mode

void TFormMain::ShowDataModule(int index)
{
    // The first record of an empty table is appended once; while it is being entered it is not
    // counted yet, and a read-only table takes none.
    if (index == 0 && Table.IsEmpty() && Table.CanModify()) Table.Append();
    if (index < PanelCount()) {
        currentPanel_ = Panel(index);
        currentPanel_->ShowPanel();
        SetLabelText(StatusPanels[1], QText(sections_[index]));
        return;
    }
    // Past the last panel: the record's position decides, as IDs may have gaps.
    Table.CheckBrowseMode();
    if (Table.RecNo() < Table.RecordCount())
        Table.Next();
    else if (Table.CanModify() && UiServices().AskYesNo("Append new record?")) {
        try {
            Table.Append();
        } catch (...) {
            ShowDataModule(0);  // a refused record leaves the user on the one they were on
            throw;
        }
    }
    ShowDataModule(0);
}

// ---------------------------------------------------------------------------------------------
// Definition and data table

namespace {

// The records of a collection are numbered by their ID: a table another program wrote without one
// cannot be the collection's table.
void RefuseTableWithoutId(const std::string& tablePath)
{
    if (TDbfFile(tablePath, true).FieldIndex("ID") >= 0) return;
    throw Exception("The data table " + tablePath + " has no field ID; a collection's table needs an ID field to number its records.");
}

}  // namespace

bool TFormMain::OpenDefinitionFile(const std::string& given)
{
    // A relative path is the current folder's file; the table stands beside it.
    const std::string path = given.empty() ? given : std::filesystem::absolute(given).lexically_normal().string();
    bool createdTable = false;
    try {
        if (const std::string refusal = DefinitionNameRefusal(path); !refusal.empty()) throw Exception(refusal);
        if (const std::string clash = CompanionFileClash(path); !clash.empty()) throw Exception(clash);
        if (const std::string cut = CutDefinitionRefusal(path); !cut.empty()) throw Exception(cut);
        definition_ = std::make_unique<TMemIniFile>(path);
        definition_->ReadSections(sections_);
        // Without a section there would be no panel to enter data through.
        if (sections_.Count() == 0) throw Exception("The data definition file " + path + " has no sections.");
        BuildPanels();
        tablePath_ = WithExtension(path, ".dbf");
        const std::string folder = std::filesystem::path(tablePath_).parent_path().string() + "/";
        Database1.Params.SetValue("PATH", folder);
        Database1.Open();
        Session().NetFileDir = folder;
        Session().PrivateDir = folder;
        if (!PathExists(tablePath_)) {
            createdTable = CreateDataTable();
            if (!createdTable) throw Exception("The data table " + tablePath_ + " was not created: " + tableRefusal_);
        }
        // Files the user can't or may not write are opened read-only on purpose, so no input is
        // taken that could not be saved.
        bool readOnly = FileReadOnly(tablePath_) || FileReadOnly(WithExtension(tablePath_, ".dbt"));
        RefuseTableWithoutId(tablePath_);
        Table.SetTableName(tablePath_);
        Table.ReadOnly = readOnly;
        // Another program that writes the collection keeps it: here it is shown, not changed.
        Table.OtherWriters = TDbfOtherWriters::ReadOnly;
        Table.Open();
        HoldCollectionFiles(path);
        const bool inUse = Table.InUseElsewhere();
        // A file system without locks: another program's writes could not be told from ours.
        const std::string noLock = inUse ? "" : Table.ReadOnlyReason();
        if (inUse || !noLock.empty()) readOnly = true;
        for (int i = 0; i < sections_.Count(); ++i) {
            currentPanel_ = Panel(i);
            currentPanel_->BindFields();
            currentPanel_->SetReadOnly(readOnly);
        }
        if (inUse)
            UiServices().ShowWarning("The data table " + tablePath_ +
                                     " is in use by another program. The records can be viewed, but no changes can be saved "
                                     "until it is closed there.");
        else if (!noLock.empty())
            UiServices().ShowWarning("The data table " + tablePath_ + " is open read-only: " + noLock +
                                     ". The records can be viewed, but no changes can be saved.");
        else if (readOnly)
            UiServices().ShowInformation("The data table " + tablePath_ +
                                         " is read-only. The records can be viewed, but no changes can be saved.");
        if (const std::string note = Table.CountNote(); !note.empty()) UiServices().ShowWarning(note);
        if (const std::string& note = Table.UnreadableNote(); !note.empty()) UiServices().ShowWarning(note);
        if (const std::string note = Table.MemoNote(); !note.empty()) UiServices().ShowWarning(note);
        return true;
    } catch (...) {
        const std::string message = ExceptionMessage(std::current_exception());
        // Nothing of the failed opening stays: no panels, no definition, no table made just now.
        CloseDefinition();
        if (createdTable) DeleteDataTableFiles(tablePath_);
        UiServices().ShowError("The data definition file " + path + " was not opened:\r\n" + message);
        return false;
    }
}

void TFormMain::BuildPanels()
{
    // Thousands of panels would be built for nothing before the table refuses their fields.
    CheckTableFieldCount(*definition_, sections_);
    for (int i = 0; i < sections_.Count(); ++i) {
        auto* panel = new TDataModule(clientArea_);
        panel->setObjectName(QString("DataModule%1").arg(i));
        panel->setAccessibleName(QText(sections_[i]));
        panel->hide();
        clientArea_->layout()->addWidget(panel);
        panels_.push_back(panel);
        currentPanel_ = panel;
        definition_->ReadSectionValues(sections_[i], panel->SectionLines());
        panel->BuildControls(i, &DataSource);
        panel->OwnerCallback = [this](int index) { ShowDataModule(index); };
    }
}

// Why section i gives the table no column, for the message that the table was not made.
std::string TFormMain::NoColumnsReason(int i)
{
    const std::vector<TSectionColumn> columns = SectionColumnParts(ReadSectionDefinition(i, Panel(i)->SectionLines()));
    const std::string section = "the section [" + sections_[i] + "]";
    if (columns.empty()) return section + " has no input field (no field=edit, memo, check or switch line with its items)";
    return section + " has " + ColumnRefusal(columns);
}

std::string TFormMain::CreateTableStatement(bool& failed)
{
    std::string columns = "(\r\nID NUMERIC(6,0)";
    failed = false;
    std::vector<std::string> reasons;
    for (int i = 0; i < sections_.Count(); ++i) {
        currentPanel_ = Panel(i);
        const std::string definitions = currentPanel_->GetColumnDefinitions();
        if (!definitions.empty()) {
            columns += ",\r\n" + definitions;
            continue;
        }
        failed = true;  // every panel still reports its own name errors
        if (reasons.size() < kNamedRefusals) reasons.push_back(NoColumnsReason(i));
        else if (reasons.size() == kNamedRefusals) reasons.push_back("...");
    }
    tableRefusal_.clear();
    for (const std::string& reason : reasons) tableRefusal_ += (tableRefusal_.empty() ? "" : ";\r\n") + reason;
    tableRefusal_ += ".";
    return "CREATE TABLE " + SqlQuotedName(WithExtension(definition_->FileName(), ".dbf")) + "\r\n" + columns + "\r\n)";
}

bool TFormMain::CreateDataTable()
{
    const std::string tableFile = WithExtension(definition_->FileName(), ".dbf");
    tableRefusal_ = "the existing table was kept.";
    if (PathExists(tableFile)) {
        if (!UiServices().AskYesNo("Table " + tableFile + " exists.\r\nRewrite it?", mbNo)) return false;
        DeleteDataTableFiles(tableFile);
    }
    bool failed = false;
    const std::string statement = CreateTableStatement(failed);
    if (failed) return false;
    Query.Close();
    Query.SQL().SetText(statement);
    Table.Close();
    Query.ExecSQL();
    return true;
}

void TFormMain::DeleteDataTableFiles(const std::string& path)
{
    std::error_code error;
    for (const char* extension : {".dbf", ".dbt"}) {
        const std::string file = WithExtension(path, extension);
        if (PathExists(file)) std::filesystem::remove(file, error);
    }
}

std::unordered_set<int> TFormMain::RecordIds()
{
    Query.Close();
    Query.SQL().SetText("select ID from " + FromClause(WithExtension(definition_->FileName(), ".dbf")) + " where ID is not null");
    Query.Open();
    std::unordered_set<int> ids;
    for (Query.First(); !Query.Eof(); Query.Next()) ids.insert(Query.Fields().Fields(0).AsInteger());
    Query.Close();
    return ids;
}

// The walk over the records that opening began finds the largest ID on the way (and the table's
// posts keep it): the table is walked again only when a change may have lowered it, in large
// reads (a query built a value for every record).
int TFormMain::GetMaxRecordId()
{
    std::optional<double> largest;
    if (Table.LargestNumberFound(largest)) return RecordIdOf(largest);
    return RecordIdOf(Table.LargestNumber("ID"));
}

int ExplainFailedStart(const std::string& reason)
{
    UiServices().ShowError(reason + "\r\nQuellbrook does not start.");
    return 1;
}
