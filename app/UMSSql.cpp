/*
 * Copies a dataset into a table of an MS SQL server database reached through an ODBC data source,
 * and offers the database, table and index choices around that. The first OpenMSSqlDatabase reads
 * the settings file, writes or checks the data source and creates the one shared database object;
 * later calls reuse it until CloseMSSqlDatabase frees it. Tables opened on the way are listed
 * beside it and live just as long, so pointers to them end with the close. CopyToMSSqlServer runs
 * the whole path and closes the database on every way out.
 */
#include "app/UMSSql.h"

#include <QWidget>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/FInfo.h"
#include "app/FSelectCase.h"
#include "app/UMSAccess.h"
#include "platform/core/ScopeGuard.h"
#include "platform/db/BatchMove.h"
#include "platform/db/Database.h"
#include "platform/db/Odbc.h"
#include "platform/ui/ProgressWindow.h"
#include "platform/ui/UiServices.h"

namespace fs = std::filesystem;

namespace {

const char* const kMSSqlSettingsFile = "MSSqlODBC.ini";
const char* const kDataSourcesKey = "\\SOFTWARE\\ODBC\\ODBC.INI";

// "ODBC DSN=" is completed by AddOdbcAlias. User name and password stay empty here; AskLogin puts
// them into the database's own Params instead.
const char* const kMSSqlAliasParams[] = {
    "BATCH COUNT=200", "BLOB SIZE=32", "BLOBS TO CACHE=64", "DATABASE NAME=", "ENABLE BCD=FALSE",
    "ENABLE SCHEMA CACHE=FALSE", "LANGDRIVER=", "MAX ROWS=-1", "ODBC DSN=", "OPEN MODE=READ/WRITE", "PASSWORD=",
    "ROWSET SIZE=20", "SCHEMA CACHE DIR=", "SCHEMA CACHE SIZE=8", "SCHEMA CACHE TIME=-1",
    "SQLPASSTHRU MODE=SHARED AUTOCOMMIT", "SQLQRYMODE=", "USER NAME="};

// The table sits behind a pointer so that its address survives growth of the list. Pointers to a
// TListedTable itself do not: the next NewTable may move the entries.
struct TListedTable {
    std::string name;
    std::unique_ptr<TOdbcTable> table;
};

// The process-wide state: the database object and the tables opened on it.
std::unique_ptr<TDatabase> g_database;
// Declared after g_database so that at program end the tables are destroyed before the database
// they work on.
std::vector<TListedTable> g_tables;

// A value kept by the installation, or "" when FormInfo does not exist or has no such value. The
// callers take "" as a sign to try the next source.
std::string InstallationValue(const std::string& name)
{
    std::string value;
    return FormInfo && FormInfo->ReadRegistryString(name, value) ? value : "";
}

// With "server" as the difference the text ends in "(difference in server)."; without one it ends
// after "manager".
std::string ExternalManagerMessage(const std::string& dataSource, const std::string& difference)
{
    return "ODBC " + dataSource + " must be specified by external manager" +
           (difference.empty() ? "." : " (difference in " + difference + ").");
}

// The server, database and data source the settings describe; asked of the user where they say so.
struct TMSSqlSetUp {
    std::string dataSource;
    std::string server;
    std::string database;
    bool trusted = false;
};

// The first non-empty source wins: the caller's name, the installation's value, the settings file,
// and finally "?". A leading question mark means ask the user, and the rest is the list to offer:
// "?Sales;Stock" offers "Sales;Stock", while a bare "?" offers no list and leads to a free text
// entry.
std::string DatabaseName(const std::string& callers, const TStringList& settings, const std::string& server)
{
    std::string name = callers;
    if (name.empty()) name = InstallationValue("MSSQLdatabase");
    if (name.empty()) name = settings.Values("Database");
    if (name.empty()) name = "?";
    if (name.starts_with("?")) name = SelectMSSqlDatabase(name.substr(1), "Server " + server);
    return name;
}

// Writes or checks the data source; false after the warning of the first difference.
bool CheckDataSource(TOdbcIniFile& ini, bool writable, const TMSSqlSetUp& setUp, const TStringList& settings)
{
    const std::string& name = setUp.dataSource;
    // Checked in this order, and the first failure ends the check, so the warning names only that
    // one entry.
    const struct {
        const char* key;
        std::string value;
        std::string difference;
    } values[] = {{"Database", setUp.database, "database / " + setUp.database},
                  {"Driver", OdbcDriverPath(settings.Values("Driver")), "driver"},
                  {"Server", setUp.server, "server"},
                  {"Trusted_Connection", settings.Values("Trusted_Connection"), "Trusted_Connection"}};
    for (const auto& [key, value, difference] : values) {
        if (CheckOrWriteRegistryString(ini, writable, name, key, value)) continue;
        UiServices().ShowWarning(ExternalManagerMessage(name, difference));
        return false;
    }
    if (!CheckOrWriteRegistryString(ini, writable, "ODBC Data Sources", name, settings.Values("ODBCdriver"))) {
        UiServices().ShowWarning(ExternalManagerMessage(name, ""));
        return false;
    }
    // Reached only when every entry matches or has been set, so a failed check never saves half a
    // data source.
    if (writable) ini.Save();
    return true;
}

// Creates g_database only as its last step. Any earlier failure shows its own message and leaves
// the pointer null, so the next OpenMSSqlDatabase starts over with the settings file.
bool SetUpMSSqlDatabase(const std::string& databaseName)
{
    const std::string path = LocateMSSqlSettings();
    if (!fs::is_regular_file(path)) {
        UiServices().ShowError("File " + path + " with MS SQL ODBC settings does not exist!");
        return false;
    }
    const TStringList settings = ReadOdbcSettings(path);
    TMSSqlSetUp setUp{settings.Values("ODBCname"), InstallationValue("MSSQLserver"), "", false};
    if (setUp.server.empty()) setUp.server = settings.Values("Server");
    // Drops the question mark and the character after it, so "?;SRV1;SRV2" offers "SRV1;SRV2". The
    // min covers a lone "?", where substr(2) would throw because it starts past the end.
    if (setUp.server.starts_with("?")) setUp.server = SelectMSSqlServer(setUp.server.substr(std::min<size_t>(2, setUp.server.size())));

    TOdbcIniFile ini(OdbcIniOfRoot(MSSqlRegistryRoot(settings.Values("RegKey"))));
    const bool writable = ini.CanWrite();
    // An ini file that cannot be written is still good enough if it already holds the data source,
    // which is then only compared. With no file, or no such section, there is nothing to compare
    // and the set-up ends here.
    if (!ini.FileExists() && !writable) {
        UiServices().ShowWarning("Cannot write ODBC settings into registry.");
        return false;
    }
    if (!writable && !ini.SectionExists(setUp.dataSource)) {
        UiServices().ShowWarning(std::string("Cannot open register key ") + kDataSourcesKey + "\\" + setUp.dataSource);
        return false;
    }
    // The database is settled only after the ini file has proved usable, so the user is not asked
    // for it in vain.
    setUp.database = DatabaseName(databaseName, settings, setUp.server);
    if (!CheckDataSource(ini, writable, setUp, settings)) return false;

    AddOdbcAlias(setUp.dataSource, settings.Values("ODBCdriver"), setUp.dataSource, kMSSqlAliasParams);
    g_database = std::make_unique<TDatabase>();
    g_database->SetDatabaseName(setUp.database);
    g_database->AliasName = setUp.dataSource;
    // Only the exact text "Yes" skips the login; any other spelling or a missing value makes
    // OpenMSSqlDatabase ask.
    g_database->LoginPrompt = settings.Values("Trusted_Connection") != "Yes";
    g_tables.clear();
    return true;
}

// The login the engine would prompt for; false when the user cancels.
bool AskLogin(TDatabase& database)
{
    // The user name is offered from Params. Both answers are collected before either is stored, so
    // a cancel at the password leaves Params unchanged.
    std::string user = database.Params.Values("USER NAME");
    std::string password;
    if (!UiServices().InputQuery("Database Login", "User Name", user)) return false;
    if (!UiServices().InputQuery("Database Login", "Password", password)) return false;
    database.Params.SetValue("USER NAME", user);
    database.Params.SetValue("PASSWORD", password);
    return true;
}

// Finds a table by name without regard to case. The pointer holds only until the list next
// changes.
TListedTable* ListedTable(const std::string& name)
{
    for (TListedTable& listed : g_tables)
        if (SameText(listed.name, name)) return &listed;
    return nullptr;
}

// Needs g_database. The table is only named and listed here, not opened, so it can also stand for
// one that does not exist on the server yet. Being listed, it is closed and freed by
// CloseMSSqlDatabase.
TOdbcTable& NewTable(const std::string& name)
{
    auto table = std::make_unique<TOdbcTable>();
    table->SetDatabaseName(g_database->DatabaseName());
    table->SetTableName(name);
    g_tables.push_back({name, std::move(table)});
    return *g_tables.back().table;
}

// The index choice of the table window over an ODBC table; false when the user cancels.
bool ChooseIndex(TOdbcTable& table, QWidget* owner)
{
    // A table that already has index fields offers just those, and the choice narrows them to one:
    // from "ID;NAME" the user may keep "NAME".
    if (!table.IndexFieldNames().empty()) {
        const int index = SelectCaseChoice(owner, "Select index", "Field", false, -1, table.IndexFieldNames());
        if (index < 0) return false;
        table.Close();
        table.SetIndexFieldNames(FormSelectCase->ItemText(index));
        return true;
    }
    TStringList names;
    table.GetFieldNames(names);
    names.Delimiter = ';';
    names.QuoteChar = '"';
    const int index = SelectCaseChoice(owner, "Define new index", "Field", false, -1, names.DelimitedText());
    if (index < 0) return false;
    const std::string field = FormSelectCase->ItemText(index);
    table.Close();
    TOdbcConnection& connection = table.Connection();
    // The index is created in the database itself at this point, and the chosen field then becomes
    // the table's index field.
    connection.Execute(CreateIndexText(connection, table.TableName(), field));
    table.SetIndexFieldNames(field);
    return true;
}

// Every copy ends with the database closed, whatever happened.
class TClosedAfterCopy {
public:
    TClosedAfterCopy() = default;
    // Harmless after an explicit close, since CloseMSSqlDatabase returns at once when there is no
    // database.
    ~TClosedAfterCopy() { RunRestore(CloseMSSqlDatabase, unwinding_); }
    TClosedAfterCopy(const TClosedAfterCopy&) = delete;
    TClosedAfterCopy& operator=(const TClosedAfterCopy&) = delete;

private:
    const int unwinding_ = std::uncaught_exceptions();
};

// The existing table and the copy mode the user picks; nil after the abort message.
TOdbcTable* ChooseExistingTable(const std::string& name, QWidget* window, TBatchMode& mode)
{
    TOdbcTable* table = OpenMSSqlTable(name);
    if (!table) {
        AbortMSSqlCopy("Cannot open existing table.");
        // The abort has closed the database and freed its tables, so the pointer must not be
        // handed on; null tells the caller that the message was already shown.
        return nullptr;
    }
    const int choice = SelectCaseChoice(window, "Select", "Copy mode", false, kCopyModeDefault, kCopyModeItems);
    if (choice < 0) {
        AbortMSSqlCopy("Selected export table exists.");
        return nullptr;
    }
    // The item's index goes straight into kCopyModes, so that array and kCopyModeItems must keep
    // the same order.
    mode = kCopyModes[choice];
    if (mode == batAppend || mode == batUpdate || mode == batAppendUpdate) SelectMSSqlTableIndex(name, window);
    return table;
}

}  // namespace

// The index takes the name of its field. Each name is quoted the way the connection requires, so
// names with spaces work too.
std::string CreateIndexText(const TOdbcConnection& connection, const std::string& table, const std::string& field)
{
    return "CREATE INDEX " + connection.QuoteName(field) + " ON " + connection.QuoteName(table) + " (" +
           connection.QuoteName(field) + ")";
}

std::string LocateMSSqlSettings() { return LocateCommonSettingsFile(kMSSqlSettingsFile, true); }

// Unlike RegistryRootFromName, an unknown or missing name falls back to HKEY_LOCAL_MACHINE, so
// OdbcIniOfRoot always gets a root it knows.
HKEY MSSqlRegistryRoot(const std::string& name)
{
    if (name == "HKEY_CURRENT_USER") return HKEY_CURRENT_USER;
    if (name == "HKEY_USERS") return HKEY_USERS;
    return HKEY_LOCAL_MACHINE;
}

// databaseName counts only when no database object exists yet; otherwise the present one is used
// whatever its name. The login is asked only before a first connection. tableName is opened in
// advance, and a failure there does not change the answer.
bool OpenMSSqlDatabase(const std::string& databaseName, const std::string& tableName, QWidget*)
{
    if (!g_database && !SetUpMSSqlDatabase(databaseName)) return false;
    if (!g_database->Connected() && g_database->LoginPrompt && !AskLogin(*g_database)) {
        // Frees the database object as well, so that after a cancelled login the next call goes
        // through the set-up again.
        CloseMSSqlDatabase();
        return false;
    }
    try {
        g_database->Open();
    } catch (...) {
        CloseMSSqlDatabase();  // the next try reads the settings anew
        throw;
    }
    if (!tableName.empty()) OpenMSSqlTable(tableName);
    return true;
}

TDatabase* MSSqlDatabase() { return g_database.get(); }

TOdbcTable* OpenMSSqlTable(const std::string& name)
{
    if (!g_database) return nullptr;
    TListedTable* listed = ListedTable(name);
    // A listed table is reused, so one name has one object. A table that fails to open stays
    // listed, and the next call tries the same object again.
    TOdbcTable& table = listed ? *listed->table : NewTable(name);
    try {
        table.Open();
        return &table;
    } catch (const Exception&) {
        return nullptr;
    }
}

// Tables go first, from the last opened to the first, and the database after them. Every pointer
// from OpenMSSqlTable or MSSqlDatabase is invalid afterwards. Without a database it does nothing,
// so it may be called repeatedly.
void CloseMSSqlDatabase()
{
    if (!g_database) return;
    while (!g_tables.empty()) {
        g_tables.back().table->Close();
        g_tables.pop_back();
    }
    g_database->Close();
    g_database.reset();
}

void GetMSSqlTableNames(TStringList& list)
{
    list.Clear();
    if (!g_database) return;
    TStringList names;
    g_database->GetTableNames(names, false);
    FilterMSSqlTableNames(names, list);
}

// "dbo.Orders" becomes "Orders", "Orders" stays, and "sales.Orders" is dropped because its schema
// is a different one. The two lists must be different objects, since list is cleared before names
// is read.
void FilterMSSqlTableNames(const TStringList& names, TStringList& list)
{
    list.Clear();
    for (int i = 0; i < names.Count(); ++i) {
        // A database without schemas (a file database standing in) names its tables plainly.
        if (names[i].starts_with("dbo."))
            list.Add(names[i].substr(4));
        else if (names[i].find('.') == std::string::npos)
            list.Add(names[i]);
    }
}

bool MSSqlTableExists(const std::string& name)
{
    TStringList names;
    GetMSSqlTableNames(names);
    return names.IndexOf(name) >= 0;
}

std::string SelectMSSqlTableIndex(const std::string& name, QWidget* owner)
{
    TListedTable* listed = ListedTable(name);
    // A listed table is taken as it is, without being opened again. An empty result means either
    // that the table could not be opened, which is reported, or that the user cancelled.
    TOdbcTable* table = listed ? listed->table.get() : OpenMSSqlTable(name);
    if (!table) {
        UiServices().ShowWarning("Cannot open MS SQL table " + name + ".");
        return "";
    }
    return ChooseIndex(*table, owner) ? table->IndexFieldNames() : "";
}

std::string SelectMSSqlServer(const std::string& list)
{
    const int index = SelectCase(nullptr, "Select MS SQL server", "", true, 0, list);  // over the main window
    return FormSelectCase->ItemText(index);
}

std::string SelectMSSqlDatabase(const std::string& list, const std::string& groupCaption)
{
    const char* const caption = "Select database of MS SQL server";
    // With nothing to choose from, the user types the name; groupCaption, which names the server,
    // then serves as the prompt.
    if (list.empty()) {
        std::string name;
        UiServices().InputQuery(caption, groupCaption, name);
        return name;
    }
    const int index = SelectCase(nullptr, caption, groupCaption, true, 0, list);
    return FormSelectCase->ItemText(index);
}

bool CheckOrWriteRegistryString(TOdbcIniFile& ini, bool writable, const std::string& section, const std::string& name,
                                const std::string& value)
{
    std::string current;
    // A value that differs only in letter case counts as equal and is not rewritten. Otherwise a
    // writable ini gets the new value, and a read-only one answers false, also when the entry is
    // missing.
    if (ini.ReadString(section, name, current) && SameText(current, value)) return true;
    if (!writable) return false;
    ini.WriteString(section, name, value);
    return true;
}

void AbortMSSqlCopy(const std::string& reason)
{
    CloseMSSqlDatabase();
    UiServices().ShowWarning("Copy to MS SQL server was aborted." + (reason.empty() ? "" : " " + reason));
}

void CopyToMSSqlServer(TDataSet& source, QWidget* window)
{
    if (!OpenMSSqlDatabase("", "", window)) return;
    // Created only after a successful open; from here on an exception or an early return also
    // closes the database.
    TClosedAfterCopy closed;
    TStringList names;
    GetMSSqlTableNames(names);
    names.Delimiter = ';';
    names.QuoteChar = '"';
    const int index = SelectCase(window, "Export to MS SQL server", "Select table", true, -1, names.DelimitedText());
    const std::string name = Trim(FormSelectCase->ItemText(index));
    if (name.empty()) {
        AbortMSSqlCopy();
        return;
    }
    TBatchMode mode = batCopy;
    // A new name keeps batCopy and an unopened table object; an existing table is opened, and the
    // user picks the mode.
    TOdbcTable* table = MSSqlTableExists(name) ? ChooseExistingTable(name, window, mode) : &NewTable(name);
    if (!table) return;

    TProgressWindow progress("Export to MS SQL server", "Writing the records to " + name, window);
    TBatchMove move;
    move.Source = &source;
    move.SetDestination(std::make_unique<TOdbcTableDestination>(*table));
    move.Mode = mode;
    // A record that cannot be copied does not end the move; such records are counted and reported
    // below.
    move.AbortOnProblem = false;
    // Cancelled, the table is left as it was: the move's changes are one transaction.
    move.AllOrNothing = true;
    move.OnProgress = [&progress](int done, int total) { return progress.Step(done, total); };
    move.Execute();
    progress.Close();
    CloseMSSqlDatabase();
    // The user cancelled in the progress window and knows it, so neither a success nor a failure
    // message follows.
    if (move.Stopped()) return;
    if (move.ProblemCount() > 0) {
        // The total is problems plus moved records: 3 problems and 97 moved records read "3 of 100
        // records".
        UiServices().ShowWarning("Data copy failed: " + std::to_string(move.ProblemCount()) + " of " +
                                 std::to_string(move.ProblemCount() + move.MovedCount()) + " records were not copied.");
        return;
    }
    UiServices().ShowWarning("Data copy successful.");
}
