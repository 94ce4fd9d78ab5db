#pragma once
// The main window: the whole command surface of the application. It owns the open data
// definition, the input panels built from it and the database components of its data table.
#include <QKeySequence>
#include <QMainWindow>
#include <QPointer>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/FInfo.h"  // CommonDirectory
#include "platform/core/IniFiles.h"
#include "platform/core/StringList.h"
#include "platform/db/BatchMove.h"
#include "platform/db/CollectionFiles.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/net/FtpClient.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/UiServices.h"

class QAbstractButton;
class QIcon;
class QLabel;
class QStatusBar;
class QToolBar;
class QToolButton;
class TDBNavigator;
class TDataModule;
class TFormItem;

// What the import says when it ended without records: cancelled, or after its failure's message.
extern const char* const kImportCancelled;
extern const char* const kImportTakenBack;

class TFormMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFormMain(QWidget* parent = nullptr);
    ~TFormMain() override;

    QStatusBar* StatusBar;
    QLabel* StatusPanels[3];  // record ID, section name, definition file name
    QLabel* ReadOnlyNotice;   // why the open collection takes no change here; hidden otherwise
    QToolBar* ToolBar;
    QToolButton* TB_CreateDefIni;
    QToolButton* TB_Open;
    QToolButton* TB_Close;
    TFileDialogOptions OpenDlg;
    TTable Table;
    TQuery Query;
    TDataSource DataSource;
    TDBNavigator* DBNavigator;
    QWidget* ToolButton1;
    QWidget* ToolButton2;
    QWidget* ToolButton4;
    QToolButton* TB_Table;
    QToolButton* TB_DataInsert;
    TDatabase Database1;
    QToolButton* TB_About;
    QToolButton* TB_EditDefIni;
    QToolButton* TB_SQL;
    QToolButton* TB_Import;
    TTable TableImp;
    TFileDialogOptions OpenDlgImp;
    TBatchMove BatchImport;
    QToolButton* TB_Descriptions;
    QToolButton* TB_graph;
    QToolButton* TB_SendViaFTP;
    TFtpClient Ftp;

    // Commands
    void TB_CreateDefIniClick();
    void TB_EditDefIniClick();
    void TB_OpenClick();
    void TB_CloseClick();
    void TB_TableClick();
    void TB_DataInsertClick();
    void TB_DescriptionsClick();
    void TB_SQLClick();
    void TB_ImportClick();
    void TB_graphClick();
    void TB_SendViaFTPClick();
    void TB_AboutClick();

    void FormActivate();
    // Applies the FTP settings file beside the program to Ftp; without it Send data stays disabled,
    // as it is while no definition is open.
    void LoadFtpSettings();
    void LoadFtpSettings(const std::string& path);

    // Opening a definition: builds the panels, creates the table when missing and opens it.
    // A failure is shown and leaves no definition open and no table this opening created.
    bool OpenDefinitionFile(const std::string& given);
    // False when a section yields no columns (the table is then not created).
    bool CreateDataTable();
    static void DeleteDataTableFiles(const std::string& path);
    int GetMaxRecordId();
    std::unordered_set<int> RecordIds();  // the IDs the collection's records hold
    // The ID after the largest; raises Exception saying so in the collection's terms when the
    // table's ID field holds no larger one.
    int NextRecordId(int largest);
    void ShowDataModule(int index);

    // State for callers and tests.
    bool Activated() const { return activated_; }
    TMemIniFile* Definition() const { return definition_.get(); }
    int PanelCount() const { return int(panels_.size()); }
    TDataModule* Panel(int index) const;
    TDataModule* CurrentPanel() const { return currentPanel_; }
    const std::string& TablePath() const { return tablePath_; }

    // The tool bar by keyboard: F10 enters it, arrows walk its buttons (the navigator's among
    // them), Enter or Space presses one, Escape goes back to where the focus was.
    std::vector<QAbstractButton*> ToolBarStops() const;
    void EnterToolBar();
    void LeaveToolBar();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    bool FormCloseQuery();
    void FormClose();
    bool SaveInput();
    bool ConfirmInput();
    void DiscardInput();
    void BuildToolBar();
    void BuildStatusBar();
    void SetupDatabase();
    QToolButton* AddButton(const char* name, const char* hint, const QKeySequence& key, int icon, void (TFormMain::*handler)());
    QToolButton* AddButton(const char* name, const char* hint, const QKeySequence& key, const QIcon& icon,
                           void (TFormMain::*handler)());
    void MoveInToolBar(QAbstractButton* from, int step);
    void KeepAFocus(QAbstractButton* command);
    QWidget* AddSeparator(const char* name, int width);
    void SetDefinitionOpenState(bool open);
    void TableAfterOpen();
    void TableAfterClose();
    void TableAfterInsert();
    void TableBeforeScroll();
    void TableAfterScroll();
    bool CurrentPanelVisible() const;
    void BuildPanels();
    void CloseDefinition();
    void HoldCollectionFiles(const std::string& definitionPath);
    void OpenEditedDefinition(const TFormItem& editor);
    void FreePanels();
    std::string CreateTableStatement(bool& failed);
    std::string NoColumnsReason(int section);

    bool activated_ = false;
    std::unique_ptr<TMemIniFile> definition_;
    TStringList sections_;               // section names in file order
    std::vector<TDataModule*> panels_;  // the panel of each section
    TDataModule* currentPanel_ = nullptr;
    std::string tablePath_;
    std::vector<std::unique_ptr<THeldFile>> heldFiles_;  // the open collection's files, which no writer replaces
    std::string tableRefusal_;  // why CreateDataTable made no table
    // Status panel 0 follows the record's ID however the record changes (a scroll, an import,
    // a refresh), not only when the table scrolls.
    TFieldDataLink recordIdLink_;
    bool panelBehind_ = false;  // the table scrolled while its controls were disabled
    QWidget* clientArea_;
    bool ftpSettingsFound_ = false;
    std::optional<int> importMaxId_;  // the largest ID while an import runs
    std::optional<int> maxRecordId_;  // the largest ID, once the first new record asked for it
    QPointer<QWidget> focusBeforeToolBar_;
};

// A start that can't go on (a broken settings file): the reason in an error box, then the exit
// code of the program.
int ExplainFailedStart(const std::string& reason);
