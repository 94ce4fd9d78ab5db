// Every reader of a file the user names refuses a FIFO at once, with a message: opening one for
// reading would wait for a writer that never comes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/FFtp.h"
#include "chart/editor/DuvEdiGene.h"
#include "chart/editor/DuvMouseCursor.h"
#include "chart/graphics/GraphicClasses.h"
#include "chart/output/DuvSpreadsheet.h"
#include "chart/tools/DuvAviFile.h"
#include "platform/core/StringList.h"
#include "platform/core/Streams.h"
#include "platform/db/DbfFile.h"
#include "platform/db/Odbc.h"
#include "platform/db/ParadoxFile.h"
#include "platform/db/TextTable.h"
#include "platform/ui/Sound.h"
#include "support/TestSupport.h"

using namespace qbtest;

TEST(NonRegularFiles, EveryReaderRefusesAFifoWithoutWaiting)
{
    TempDir dir;
    int made = 0;
    // A FIFO of its own for each reader, named with the extension the reader looks at.
    const auto fifo = [&](const std::string& extension) {
        const std::string path = dir.file("pipe" + std::to_string(++made) + extension);
        EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
        return path;
    };
    struct Reader {
        std::string what;
        std::string extension;
        std::function<void(const std::string&)> read;  // raises, or fails the test itself
    };
    std::vector<Reader> readers = {
        {"file stream", ".dat", [](const std::string& p) { TFileStream(p, fmOpenRead); }},
        {"file stream for change", ".dat", [](const std::string& p) { TFileStream(p, fmOpenReadWrite); }},
        {"memory stream", ".dat", [](const std::string& p) { TMemoryStream().LoadFromFile(p); }},
        {"whole file", ".dat", [](const std::string& p) { ReadFileWhole(p); }},
        {"string list", ".txt", [](const std::string& p) { TStringList().LoadFromFile(p); }},
        {"picture dialog", ".png", [](const std::string& p) { LoadGraphicFile(p); }},
        {"colour palette", ".rgb", [](const std::string& p) { LoadColorPaletteFile(p); }},
        {"cursor", ".cur", [](const std::string& p) { LoadCursorFile(p); }},
        {"spreadsheet", ".xlsx", [](const std::string& p) { TSpreadsheetFile::Open(p); }},
        {"old spreadsheet", ".xls", [](const std::string& p) { TSpreadsheetFile::Open(p); }},
        {"sound", ".wav", [](const std::string& p) { LoadWaveFile(p); }},
        {"text table", ".txt", [](const std::string& p) { TTextTable(p).Open(); }},
        {"FTP settings", ".ftp", [](const std::string& p) { TftpSetting{p}; }},
        {"dBase table", ".dbf", [](const std::string& p) { TDbfFile(p, true); }},
        {"dBase table for change", ".dbf", [](const std::string& p) { TDbfFile(p, false); }},
        {"dBase memo", ".dbt",
         [](const std::string& p) {
             // A sound table whose memo file is the FIFO.
             const std::string table = std::filesystem::path(p).replace_extension(".dbf").string();
             TDbfFile::Create(table, {{"NOTE", 'M', 10, 0}}, 4, 1250);
             ASSERT_EQ(TDbfFile::MemoPathFor(table, false), p);
             std::filesystem::remove(p);
             ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
             TDbfFile(table, false);
         }},
        {"Paradox table", ".db", [](const std::string& p) { TParadoxFile(p, true); }},
        {"Paradox table for change", ".db", [](const std::string& p) { TParadoxFile(p, false); }},
        {"ODBC settings", ".ini", [](const std::string& p) { TOdbcIniFile{p}; }},
        {"video", ".avi",
         [](const std::string& p) {
             TAviReader reader;
             EXPECT_NE(reader.Open(p), TAviResult::Ok);
             throw std::runtime_error("refused");
         }},
    };
    for (const TGraphicClass& kind : GraphicClasses())
        readers.push_back({"picture kind " + kind.Names.front(), kind.Extensions.empty() ? ".pic" : "." + kind.Extensions.front(),
                           [&kind](const std::string& p) { kind.Create()->LoadFromFile(p); }});
    for (const Reader& reader : readers) {
        SCOPED_TRACE(reader.what);
        const std::string path = fifo(reader.extension);
        const HangGuard guard(reader.what, 20);
        try {
            reader.read(path);
            ADD_FAILURE() << "read";
        } catch (const std::exception&) {
        }
    }
    // The shared opener says why.
    std::string reason;
    EXPECT_EQ(OpenFileForReading(fifo(".dat"), reason), -1);
    EXPECT_EQ(reason, "Not a regular file");
    try {
        TFileStream(dir.file("pipe1.dat"), fmOpenRead);
    } catch (const EFOpenError& error) {
        EXPECT_EQ(error.Message(), "Cannot open file \"" + dir.file("pipe1.dat") + "\". Not a regular file");
    }
}
