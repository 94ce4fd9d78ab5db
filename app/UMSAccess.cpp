/*
 * Exports an open dataset into a table of an Access file, reached through an ODBC data source and
 * an engine alias that are set up first. ExportToMSAccess drives the rest: it makes a missing file
 * from a template, points the data source at it, opens the database, lets the user settle the
 * table and copies record by record. The list from BuildExportFields ties the steps together: its
 * column texts create the table, and its descriptors later pair source and target fields. Table
 * creation and copying share one transaction, and scope guards undo the work on any early exit.
 */
#include "app/UMSAccess.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <filesystem>

#include "app/FInfo.h"
#include "app/FSelectCase.h"
#include "app/SPGetSid.h"
#include "app/UORUCommon.h"
#include "platform/core/NumText.h"
#include "platform/core/SafeFile.h"
#include "platform/core/Streams.h"
#include "platform/core/ScopeGuard.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Odbc.h"
#include "platform/ui/ProgressWindow.h"
#include "platform/ui/UiServices.h"

namespace fs = std::filesystem;

namespace {

const char* const kAccessSettingsFile = "MSAccessODBC.ini";
const char* const kNewTable = "<New table>";
// The chosen index is compared directly with TProcess, so the items must stay in the order of that
// enum.
const char* const kProcessItems = "\"Re-write data\";\"Append data\";\"Change table name\"";
enum TProcess { prRewrite, prAppend, prRename };

// A null text marks a field type that has no column here. An empty text is different: the type is
// copied, but its column text needs the field's size.
struct TAccessColumnType {
    const char* text;  // after the column name; "" for " text(<size>)"
    TExportKind kind;
};

// Several source types share a column type, and the kind decides which accessor pair CopyValue
// uses. A boolean becomes a SMALLINT column but keeps its own kind, because it is read with
// AsBoolean and written as 1 or 0.
TAccessColumnType AccessColumnType(TFieldType type)
{
    switch (type) {
    case ftString: case ftBytes: case ftVarBytes: case ftFixedChar: case ftWideString: return {"", ekText};
    case ftSmallint: return {" SMALLINT", ekInteger};
    case ftInteger: case ftWord: case ftAutoInc: case ftLargeint: return {" INTEGER", ekInteger};
    case ftBoolean: return {" SMALLINT", ekBoolean};
    case ftFloat: return {" float", ekFloat};
    case ftCurrency: return {" MONEY", ekFloat};
    case ftDate: case ftTime: case ftDateTime: return {" DATETIME", ekDateTime};
    case ftMemo: case ftFmtMemo: return {" MEMO", ekText};
    default: return {nullptr, ekNone};
    }
}

// "\SOFTWARE\ODBC\ODBC.INI" under the root, as the messages name it.
std::string DataSourcesKey(HKEY root)
{
    // Under HKEY_USERS the keys of one user sit below that user's SID, so the SID goes in front;
    // the other roots need no prefix. The result only serves the error message, while the file
    // really written comes from OdbcIniOfRoot.
    const std::string prefix = root == HKEY_USERS ? "\\" + GetCurrentUserSid() : "";
    return prefix + "\\SOFTWARE\\ODBC\\ODBC.INI";
}

int IntegerSetting(const TStringList& settings, const std::string& name) { return StrToInt(settings.Values(name)); }

// Fills the section named after the data source and then lists that name under "ODBC Data
// Sources". The caller must Save the ini afterwards and add the alias only then.
void WriteDataSource(TOdbcIniFile& ini, const std::string& dataSource, const std::string& databaseFile,
                     const TStringList& settings)
{
    // The user's file always wins over a DBQ of the settings, which would redirect the export.
    const std::string file = databaseFile.empty() ? settings.Values("DBQ") : databaseFile;
    ini.WriteString(dataSource, "DBQ", file);
    // The ODBC drivers of this platform read the database file from "Database".
    ini.WriteString(dataSource, "Database", file);
    ini.WriteString(dataSource, "Driver", OdbcDriverPath(settings.Values("Driver")));
    // Numeric settings pass through an integer and back, so the ini gets plain digits whatever the
    // spelling in the settings file.
    ini.WriteString(dataSource, "DriverId", std::to_string(IntegerSetting(settings, "DriverId")));
    ini.WriteString(dataSource, "FIL", settings.Values("FIL"));
    ini.WriteString(dataSource, "SafeTransactions", std::to_string(IntegerSetting(settings, "SafeTransactions")));
    ini.WriteString(dataSource, "UID", settings.Values("UID"));
    // The engine settings live in the data source's own section here.
    ini.WriteString(dataSource, "ImplicitCommitSync", settings.Values("ImplicitCommitSync"));
    for (const char* name : {"MaxBufferSize", "PageTimeout", "Threads"})
        ini.WriteString(dataSource, name, std::to_string(IntegerSetting(settings, name)));
    ini.WriteString(dataSource, "UserCommitSync", settings.Values("UserCommitSync"));
    ini.WriteString("ODBC Data Sources", dataSource, settings.Values("AODBC"));
}

// AddOdbcAlias completes the entry that is exactly "ODBC DSN=" with the data source's name; the
// others reach the alias as written here.
const char* const kAccessAliasParams[] = {
    "DATABASE NAME=", "USER NAME=", "ODBC DSN=", "OPEN MODE=READ/WRITE", "SCHEMA CACHE SIZE=8", "SQLQRYMODE=",
    "LANGDRIVER=", "SQLPASSTHRU MODE=SHARED AUTOCOMMIT", "SCHEMA CACHE TIME=-1", "MAX ROWS=-1", "BATCH COUNT=200",
    "ENABLE SCHEMA CACHE=FALSE", "SCHEMA CACHE DIR=", "ENABLE BCD=FALSE", "ROWSET SIZE=20", "BLOBS TO CACHE=64"};

// The extension picks the template without regard to case: "Sales.ACCDB" gets the accdb one, and
// every other extension, or none, gets the mdb one. Folder and name are simply joined, so the
// folder must end with a separator.
bool CopyTemplate(const std::string& fileName)
{
    const std::string name = LowerCase(fs::path(fileName).extension().string()) == ".accdb" ? "NewEmptyDB.accdb"
                                                                                                 : "NewEmptyDB.mdb";
    const std::string folder = CommonDirectory.empty() ? ProgramFolder() : CommonDirectory;
    // Whole or not at all: a half-copied template would pass for an existing database next time.
    try {
        WriteFileSafely(fileName, ReadFileWhole(folder + name));
        return true;
    } catch (const Exception&) {
        return false;
    }
}

// Reads the single number of an aggregate query, whether the driver returns it as text or as a
// number. No row, a null or unreadable text all give 0; max(ID) over an empty table is such a
// null, so its first new ID becomes 1.
long long FirstInteger(const TOdbcResult& result)
{
    if (result.Rows.empty() || result.Rows[0].empty()) return 0;
    const Variant& value = result.Rows[0][0];
    if (value.Type() == TVarType::String) return StrToIntDef(value.StringValue(), 0);
    return value.IsNull() ? 0 : (long long)value.FloatValue();
}

// New IDs follow the largest ID of the table (its row count when it has no ID column).
long long LastId(TOdbcConnection& connection, const std::string& tableName)
{
    // With a largest ID of 41 the first appended record gets 42. In a table without an ID column
    // the number is never stored and only shifts the count in CopyRecords.
    bool hasId = false;
    for (const TOdbcColumn& column : connection.Columns(tableName)) hasId = hasId || SameText(column.Name, "ID");
    const std::string table = connection.QuoteName(tableName);
    return FirstInteger(connection.Select(hasId ? "select max(ID) from " + table + ";" : "select count(*) from " + table + ";"));
}

// Both field pointers must be set; CopyRecords checks the target before it calls. Each kind reads
// and writes through its own type, so numbers and dates do not take a detour through text.
void CopyValue(const TExportFlds& column)
{
    TField& from = *column.SourceField;
    TField& to = *column.TargetField;
    switch (column.Kind) {
    case ekText: to.SetAsString(from.AsString()); break;
    case ekBoolean: to.SetAsInteger(from.AsBoolean() ? 1 : 0); break;
    case ekInteger: to.SetAsInteger(from.AsInteger()); break;
    case ekFloat: to.SetAsFloat(from.AsFloat()); break;
    case ekDateTime: to.SetAsDateTime(from.AsDateTime()); break;
    default: break;
    }
}

// Answers false when the user cancelled in the progress window.
bool CopyRecords(TDataSet& source, std::vector<TExportFlds>& fields, const std::string& databaseName,
                 const std::string& tableName, long long lastId, QProgressBar* progress, TProgressWindow& window)
{
    TOdbcTable table;
    table.SetDatabaseName(databaseName);
    table.SetTableName(tableName);
    table.Open();
    // Targets are looked up by name, so when appending to an existing table the column order does
    // not matter, and a source field without a matching column is left out. Fields with an empty
    // FieldName keep a null target.
    for (TExportFlds& column : fields)
        if (!column.FieldName.empty()) column.TargetField = table.FindField(column.FieldName);
    TField* idField = table.FindField("ID");
    long long id = lastId;
    // One more than the record count, so the divisor of the percentage below is not zero and the
    // bar stays just short of full in the loop.
    const int total = source.RecordCount() + 1;
    for (source.First(); !source.Eof(); source.Next()) {
        table.Append();
        if (idField) idField->SetValue(Variant::Integer(id + 1));
        // An empty source value is not assigned at all, which leaves the column as Append set it
        // up. This also keeps empty text away from the numeric and date conversions.
        for (const TExportFlds& column : fields)
            if (column.TargetField && !column.SourceField->AsString().empty()) CopyValue(column);
        table.Post();
        ++id;
        // Rows already present count as done. Appending 99 records after ID 100 gives 101 * 100 /
        // 200 = 50.5 for the first record and 199 * 100 / 200 = 99.5 for the last.
        if (progress) progress->setValue(int(Rnd(double(id) * 100.0 / double(total + lastId))));
        // The window counts only this export's records: id - lastId runs from 1 up to the record
        // count, which is total - 1.
        if (!window.Step(id - lastId, total - 1)) return false;
    }
    table.Close();
    return true;
}

// The database keeps its connection only for one export.
class TConnectedFor {
public:
    explicit TConnectedFor(TDatabase& database) : database_(database) {}
    ~TConnectedFor() { RunRestore([this] { database_.Close(); }, unwinding_); }
    TConnectedFor(const TConnectedFor&) = delete;
    TConnectedFor& operator=(const TConnectedFor&) = delete;

private:
    TDatabase& database_;
    // Taken at construction: a higher count in the destructor means the scope is being left by an
    // exception. RunRestore receives it together with the close.
    const int unwinding_ = std::uncaught_exceptions();
};

}  // namespace

// The kind is always set, also when the text is empty. A currency field PRICE gives "[PRICE]
// MONEY" with ekFloat. "ID" is refused in any letter case because the created table has its own ID
// column, which CopyRecords numbers.
std::string AccessColumnDefinition(const std::string& fieldName, TFieldType type, int size, int& kind)
{
    const TAccessColumnType column = AccessColumnType(type);
    kind = column.text && UpperCase(fieldName) != "ID" ? column.kind : ekNone;
    if (kind == ekNone) return "";
    return EncloseText(3, fieldName) + (*column.text ? column.text : " text(" + std::to_string(size) + ")");
}

// Fields that are not copied keep their place in the result with an empty FieldName. The
// descriptors point into the source's own fields, so the source has to stay open while they are
// used. The column texts are wanted only when a table is to be created.
std::vector<TExportFlds> BuildExportFields(TDataSet& source, std::vector<std::string>* columns)
{
    std::vector<TExportFlds> fields(size_t(source.FieldCount()));
    for (int i = 0; i < source.FieldCount(); ++i) {
        TField& field = source.Fields().Fields(i);
        TExportFlds& descriptor = fields[size_t(i)];
        descriptor.SourceField = &field;
        descriptor.Size = field.Size();
        const std::string column = AccessColumnDefinition(field.FieldName(), field.DataType(), field.Size(), descriptor.Kind);
        if (column.empty()) continue;
        descriptor.FieldName = field.FieldName();
        if (columns) columns->push_back(column);
    }
    return fields;
}

std::string AccessCreateTableText(const std::string& tableName, const std::vector<std::string>& columns)
{
    // ID always comes first, so each further column can bring its own leading comma, and a source
    // with nothing to copy still gives a valid statement.
    std::string text = "create table " + tableName + "\r\n(" + "[ID] integer";
    for (const std::string& column : columns) text += ",\r\n" + column;
    return text + "\r\n);";
}

TStringList ReadOdbcSettings(const std::string& path)
{
    TStringList lines;
    lines.LoadFromFile(path);
    TStringList settings;
    for (int i = 0; i < lines.Count(); ++i) {
        // Only the first equals sign separates, so "FIL = a=b" becomes "FIL=a=b". Lines without
        // one, such as section headings, are dropped.
        const size_t equals = lines[i].find('=');
        if (equals != std::string::npos)
            settings.Add(Trim(lines[i].substr(0, equals)) + "=" + Trim(lines[i].substr(equals + 1)));
    }
    return settings;
}

// The comparison is exact, including case. The 0 for an unknown name leads to an empty ini path in
// OdbcIniOfRoot, which SetUpAccessDataSource reports as an error.
HKEY RegistryRootFromName(const std::string& name)
{
    if (name == "HKEY_CURRENT_USER") return HKEY_CURRENT_USER;
    if (name == "HKEY_LOCAL_MACHINE") return HKEY_LOCAL_MACHINE;
    if (name == "HKEY_USERS") return HKEY_USERS;
    return 0;
}

std::string OdbcIniOfRoot(HKEY root)
{
    if (root == HKEY_CURRENT_USER || root == HKEY_USERS) return OdbcIniPath(TOdbcScope::User);
    if (root == HKEY_LOCAL_MACHINE) return OdbcIniPath(TOdbcScope::System);
    return "";
}

void AddOdbcAlias(const std::string& alias, const std::string& driver, const std::string& dataSource,
                  std::span<const char* const> params)
{
    // An existing alias is left untouched, parameters included. That is enough for repeated
    // exports: the alias refers to the data source by name, and the database file is rewritten in
    // the data source each time.
    if (Session().IsAlias(alias)) return;
    TStringList list;
    for (const char* param : params) list.Add(std::string(param) + (std::string(param) == "ODBC DSN=" ? dataSource : ""));
    Session().AddAlias(alias, driver, list);
}

std::string SystemDriverPath(const std::string& name) { return OdbcDriverFolder() + name; }

std::string OdbcDriverPath(const std::string& driver)
{
    if (driver.starts_with("/") || IsOdbcDriverInstalled(driver)) return driver;
    return SystemDriverPath(driver);
}

std::string GetCommonDirectory()
{
    // The directory found is kept in the global CommonDirectory, so the search runs again only
    // while that is still empty.
    if (CommonDirectory.empty())
        CommonDirectory = InitCommonDirectory(QCoreApplication::applicationFilePath().toStdString());
    return CommonDirectory;
}

bool SetUpAccessDataSource(const std::string& dataSource, const std::string& databaseFile, const std::string& alias)
{
    const std::string path = GetCommonDirectory() + kAccessSettingsFile;
    if (!fs::is_regular_file(path)) {
        UiServices().ShowError("File " + path + " with ODBC settings does not exist!");
        return false;
    }
    const TStringList settings = ReadOdbcSettings(path);
    const HKEY root = RegistryRootFromName(settings.Values("RegKey"));
    const std::string base = DataSourcesKey(root);
    const std::string iniPath = OdbcIniOfRoot(root);
    // Writability is tested before anything is set, so a refused ini file leaves both the data
    // source and the alias unchanged.
    if (iniPath.empty() || !TOdbcIniFile(iniPath).CanWrite()) {
        UiServices().ShowInformation("Open registry error: " + base);
        return false;
    }
    TOdbcIniFile ini(iniPath);
    WriteDataSource(ini, dataSource, databaseFile, settings);
    // Saved before the alias is added, so the alias never names a data source that is not in the
    // file yet.
    ini.Save();
    AddOdbcAlias(alias, settings.Values("AODBC"), dataSource, kAccessAliasParams);
    return true;
}

bool ChooseAccessTable(TDatabase& database, QWidget* owner, std::string& tableName)
{
    TStringList names;
    database.GetTableNames(names, false);
    names.Add(kNewTable);
    names.Delimiter = ';';
    names.QuoteChar = '"';
    // The new-table entry is last and is recognised by its index, not its text: with two tables, 0
    // and 1 are tables and 2 asks for a name. A negative index is a cancel, and so is a blank
    // name. A typed name may still be that of an existing table; ExportToMSAccess checks for this.
    const int index = SelectCaseChoice(owner, "Export to mdb", "Table", false, names.Count() - 1, names.DelimitedText());
    if (index < 0) return false;
    if (index < names.Count() - 1) {
        tableName = names[index];
        return true;
    }
    std::string name = "NewTable";
    if (!UiServices().InputQuery("Export to mdb", "New table name", name) || Trim(name).empty()) return false;
    tableName = Trim(name);
    return true;
}

bool AccessTableExists(TDatabase& database, const std::string& name)
{
    TStringList names;
    database.GetTableNames(names, false);
    for (int i = 0; i < names.Count(); ++i)
        if (SameText(names[i], name)) return true;
    return false;
}

void ExportToMSAccess(TDataSet& source, const std::string& fileName, TDatabase& database, QProgressBar* progress,
                      QWidget* owner)
{
    // Must be remembered before the template is copied, because afterwards the file exists in
    // either case and the clean-up could not tell its own file from the user's.
    const bool newFile = !fs::exists(fileName);
    if (newFile && !CopyTemplate(fileName)) {
        UiServices().ShowWarning("Cannot copy/create file " + fileName);
        return;
    }
    // Until the export is done the file it made goes again when it stops.
    bool done = false;
    // Declared before the connection's guards and therefore run after them: the transaction is
    // rolled back first, then the database is closed, and only then is the file removed.
    const TScopeGuard madeFile([&] {
        std::error_code ignored;
        if (newFile && !done) fs::remove(fileName, ignored);
    });
    if (!SetUpAccessDataSource(kAccessDataSource, fs::absolute(fileName).string(), kAccessDataSource)) return;
    // The database object may still be open on something else; it is closed before it is moved to
    // the alias.
    database.Close();
    database.AliasName = kAccessDataSource;
    TConnectedFor connected(database);
    database.Open();
    TOdbcConnection& connection = OdbcConnectionOf(database.DatabaseName());
    source.Open();
    // The table's rewrite and its records are one transaction: a cancelled or failed export
    // leaves the table as it was.
    connection.StartTransaction();
    const TScopeGuard takenBack([&connection, &done] {
        if (done) return;  // committed, and the connection closed with the database
        try {
            connection.Rollback();
        } catch (const Exception&) {
            // the cancel or the error that ended the export is what the user hears of
        }
    });

    std::string tableName;
    std::vector<std::string> columns;
    std::vector<TExportFlds> fields;
    long long lastId = 0;
    // Repeats only when the user wants another table name. A table that does not exist keeps
    // prRewrite and is created without a drop; an existing one is dropped first. Appending leaves
    // the columns as they are and continues the numbering from LastId.
    for (bool chosen = false; !chosen;) {
        if (!ChooseAccessTable(database, owner, tableName)) return;
        int process = prRewrite;
        if (AccessTableExists(database, tableName)) {
            process = SelectCaseChoice(owner, "Table " + tableName + " exists", "Select process", false, 0, kProcessItems);
            if (process < 0) {
                UiServices().ShowWarning("Export cancelled.");
                return;
            }
            if (process == prRewrite) connection.Execute("drop table " + connection.QuoteName(tableName) + ";");
        }
        chosen = process != prRename;
        if (process == prAppend) {
            lastId = LastId(connection, tableName);
            fields = BuildExportFields(source);
        } else if (process == prRewrite) {
            fields = BuildExportFields(source, &columns);
            connection.Execute(AccessCreateTableText(connection.QuoteName(tableName), columns));
        }
    }
    TProgressWindow window("Export to MS Access", "Writing the records to " + tableName, owner);
    // A cancel returns with done still false, so the guards take back the records and the table
    // change, and remove the file if this export made it.
    if (!CopyRecords(source, fields, database.DatabaseName(), tableName, lastId, progress, window)) return;
    window.Close();
    connection.Commit();
    // Set only after Commit has returned, so a failing commit is still rolled back and a new file
    // still removed.
    done = true;
    database.Close();
    UiServices().ShowInformation("MS Access table was exported successfully.");
}
