// Feeds arbitrary bytes as the ODBC settings the database copies read: the common directory's
// settings file (MSAccessODBC.ini) is read into its values and its registry root, and a hostile
// odbc.ini takes a data source entry as the copies write one. The entry reads back as written or
// is refused, and every line the file held before is still there.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/UMSAccess.h"
#include "platform/core/StringList.h"
#include "platform/core/SysUtils.h"
#include "platform/db/DbError.h"
#include "platform/db/Odbc.h"
#include "support/FuzzFiles.h"

namespace {

void Check(bool condition)
{
    if (!condition) std::abort();
}

std::vector<std::string> Lines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string folder = qbtest::FuzzTempFolder("fuzz_OdbcSettings");
    const std::string settingsPath = folder + "/MSAccessODBC.ini";
    qbtest::WriteFuzzFile(settingsPath, bytes);
    const TStringList settings = ReadOdbcSettings(settingsPath);
    for (int i = 0; i < settings.Count(); ++i) Check(settings[i].find('=') != std::string::npos);
    const HKEY root = RegistryRootFromName(settings.Values("RegKey"));
    Check(root == 0 || root == HKEY_CURRENT_USER || root == HKEY_LOCAL_MACHINE || root == HKEY_USERS);

    // The same bytes as odbc.ini, given the entry a copy writes, with names and a database path
    // taken from the settings (a hostile file names them).
    const std::string iniPath = folder + "/odbc.ini";
    qbtest::WriteFuzzFile(iniPath, bytes);
    const std::vector<std::string> before = Lines(iniPath);
    TOdbcIniFile ini(iniPath);
    const std::string source = settings.Values("AODBC").empty() ? "Quellbrook copy" : settings.Values("AODBC");
    const std::string database = settings.Values("Driver") + "/survey.mdb";
    std::string listed;
    const bool existed = ini.SectionExists(source) || ini.ReadString("ODBC Data Sources", source, listed);
    bool written = true;
    try {
        ini.WriteString(source, "Driver", settings.Values("Driver"));
        ini.WriteString(source, "DBQ", database);
        ini.WriteString("ODBC Data Sources", source, "Microsoft Access Driver");
    } catch (const EDatabaseError&) {
        written = false;
    }
    try {
        ini.Save();
    } catch (const EDatabaseError&) {
        return 0;
    }
    const TOdbcIniFile again(iniPath);
    std::string value;
    if (written) {
        Check(again.ReadString(source, "DBQ", value) && value == Trim(database));
        Check(again.ReadString(source, "Driver", value) && value == Trim(settings.Values("Driver")));
    }
    // A new entry takes nothing away: every line of the file is still there, in its order.
    if (!existed) {
        const std::vector<std::string> after = Lines(iniPath);
        auto at = after.begin();
        for (const std::string& line : before) {
            at = std::find(at, after.end(), line);
            Check(at != after.end());
            ++at;
        }
    }
    return 0;
}
