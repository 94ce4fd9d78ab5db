// "Import data" of the main window as a user runs it: a dBase table of N records (default
// 200,000) appended to a collection of 100,000 records through the real window, its batch move,
// its ID rule and its progress window. The peer is python3-dbf appending the same source records
// to a copy of the same collection. Both results must hold the same records. The import also runs
// with N/2 records, to show that its time grows in step with the records.
// Usage: bench_import [records, default 200000]. Last line: "ratio: <ours/python3-dbf>" for N.
#include <QApplication>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchPython.h"
#include "BenchTable.h"
#include "app/FMain.h"
#include "platform/core/Registry.h"
#include "platform/ui/ScriptedUiServices.h"

namespace {

using namespace benchtable;
namespace fs = std::filesystem;

constexpr int kCollection = 100000;

const char* const kDefinition =
    "[Weather]\r\ntext=Weather\r\nfn=WEATH\r\ntype=NUMERIC(2,0)\r\nfield=edit\r\n\r\n"
    "[Observer]\r\ntext=Observer\r\nfn=OBS\r\ntype=CHARACTER(20)\r\nfield=edit\r\n";

[[noreturn]] void Fail(const std::string& why)
{
    std::printf("FAILED: %s\n", why.c_str());
    std::exit(1);
}

std::string Observer(int i) { return "observer " + std::to_string(i % 977); }

// The collection's table as the program creates it, with `records` records whose IDs start at firstId.
void WriteTable(const std::string& path, int records, int firstId)
{
    TDbfFile::Create(path, {{"ID", 'N', 6, 0}, {"WEATH", 'N', 2, 0}, {"OBS", 'C', 20, 0}}, 4, ProgramCodePage());
    TDbfFile file(path, false);
    file.BeginAppendBatch();
    std::string record = file.BlankRecord();
    for (int i = 0; i < records; ++i) {
        file.SetValue(record.data(), 0, Variant::Float(firstId + i));
        file.SetValue(record.data(), 1, Variant::Float(i % 10));
        file.SetValue(record.data(), 2, Variant::String(Observer(firstId + i)));
        file.AppendRecord(record.data());
    }
    file.EndAppendBatch();
}

// What both results must agree on.
struct Summary {
    long long records = 0, ids = 0, weathers = 0;
    unsigned long long names = 0;
    bool operator==(const Summary&) const = default;
};

Summary Summarize(const std::string& path)
{
    TDbfFile file(path, true);
    Summary summary;
    std::string record(file.RecordLength(), ' ');
    for (uint32_t i = 0; i < file.RecordCount(); ++i) {
        file.ReadRecord(i, record.data());
        if (TDbfFile::IsDeleted(record.data())) continue;
        ++summary.records;
        summary.ids += file.GetValue(record.data(), 0).IntegerValue();
        summary.weathers += file.GetValue(record.data(), 1).IntegerValue();
        const std::string name = file.GetValue(record.data(), 2).StringValue();
        for (const char c : name) summary.names = summary.names * 131 + (unsigned char)c;
    }
    return summary;
}

// One import through the main window into a fresh copy of the collection; answers its seconds.
double OurImport(TFormMain& form, TScriptedUiServices& ui, const std::string& folder, const std::string& source, int records)
{
    fs::copy_file(folder + "/base.dbf", folder + "/survey.dbf", fs::copy_options::overwrite_existing);
    if (!form.OpenDefinitionFile(folder + "/survey.ini")) Fail("the collection did not open");
    ui.Push(TUiAnswer::OpenFile(source));
    ui.Push(TUiAnswer::Press(mrOk));
    const auto start = Clock::now();
    form.TB_ImportClick();
    const double seconds = Seconds(start);
    const std::string said = ui.Log().back().Text;
    if (said != std::to_string(records) + " records were imported.") Fail("the import said: " + said);
    form.TB_CloseClick();
    return seconds;
}

const char* const kPeer = R"(
import sys, time, dbf
destination, source = sys.argv[1], sys.argv[2]
start = time.perf_counter()
records = dbf.Table(source)
records.open(dbf.READ_ONLY)
table = dbf.Table(destination)
table.open(dbf.READ_WRITE)
for record in records:
    table.append((record[0], record[1], record[2]))
table.close()
records.close()
print(time.perf_counter() - start)
)";

}  // namespace

int main(int argc, char** argv)
{
    const int records = argc > 1 ? std::atoi(argv[1]) : 200000;
    if (records < 2 || kCollection + records > 999999) Fail("the records must fit six-digit IDs");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    char pattern[] = "/tmp/bench_import_XXXXXX";
    const std::string folder = mkdtemp(pattern);
    fs::create_directories(folder + "/config");
    fs::create_directories(folder + "/common");
    setenv("QUELLBROOK_CONFIG_DIR", (folder + "/config").c_str(), 1);
    QApplication application(argc, argv);
    {
        TRegistry registry;  // the common directory is known, so no window asks for it
        registry.SetRootKey(HKEY_LOCAL_MACHINE);
        registry.OpenKey("\\Software\\ORU", true);
        registry.WriteString("CommonPath", folder + "/common");
    }
    TScriptedUiServices ui;
    TScopedUiServices scope(ui);
    {
        FILE* out = std::fopen((folder + "/survey.ini").c_str(), "wb");
        std::fputs(kDefinition, out);
        std::fclose(out);
    }
    WriteTable(folder + "/base.dbf", kCollection, 1);
    const std::string source = folder + "/source.dbf", half = folder + "/half.dbf";
    WriteTable(source, records, kCollection + 1);
    WriteTable(half, records / 2, kCollection + 1);

    double ourHalf = 0, ours = 0;
    Summary ourResult;
    {
        TFormMain form;
        ourHalf = OurImport(form, ui, folder, half, records / 2);
        ours = OurImport(form, ui, folder, source, records);
        ourResult = Summarize(folder + "/survey.dbf");
    }
    fs::copy_file(folder + "/base.dbf", folder + "/peer.dbf");
    const benchpython::TPeerRun peer =
        benchpython::RunPython(kPeer, {QString::fromStdString(folder + "/peer.dbf"), QString::fromStdString(source)});
    if (!peer.Ok) Fail("python3-dbf failed: " + peer.Errors);
    const double peerSeconds = peer.Output.toDouble();
    const Summary peerResult = Summarize(folder + "/peer.dbf");
    if (!(ourResult == peerResult) || ourResult.records != kCollection + records) Fail("the two imports hold different records");
    fs::remove_all(folder);

    std::printf("collection %d records, import of %d records\n", kCollection, records);
    std::printf("ours:   %d records %.3f s, %d records %.3f s; growth %.2f for twice the records\n", records / 2, ourHalf,
                records, ours, ours / ourHalf);
    std::printf("python3-dbf: %d records %.3f s\n", records, peerSeconds);
    std::printf("ratio: %.3f\n", ours / peerSeconds);
    return 0;
}
