// Opens one file the way the program does and prints what happened, for scripts/wave-table.sh,
// which measures each hostile file's time and memory in a process of its own.
// Usage: hostile_probe <kind> <file> [argument]
//   chart FILE          reads a chart file and draws it twice on its own canvas (400 x 300)
//   chart-add FILE S    the same, then adds one point to series S and draws again
//   picture FILE        loads a picture file (the kind its extension names)
//   sheet FILE CELLS    a spreadsheet series source: column A, rows 1..CELLS of the first sheet
//   definition FILE     opens a data definition in the main window (table beside it)
//   import FILE R       text import (';', key ID) into a dBase table of the records 1..R
//   dbf-post FOLDER     opens FOLDER/t.dbf, lets another writer cut and rewrite it, then posts
//   query FILE          loads a saved query as the query builder does and runs it over a table
//   ftp-settings FILE   reads an FTP settings file
//   ftp-send PORT       stores a small file on the FTP server at 127.0.0.1:PORT and says goodbye
// The last line is "ok: ..." or "refused: <message>"; messages the program shows are printed too.
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "app/ChartModules.h"
#include "app/FFtp.h"
#include "app/FMain.h"
#include "app/FSelectCase.h"
#include "app/FSetQuery.h"
#include "app/FTextInput.h"
#include "chart/engine/Chart.h"
#include "chart/engine/DuvProcs.h"
#include "chart/graphics/GraphicClasses.h"
#include "chart/output/DuvExcelSource.h"
#include "chart/output/DuvStore.h"
#include "chart/series/Series.h"
#include "platform/core/CodePage.h"
#include "platform/core/Registry.h"
#include "platform/core/StringList.h"
#include "platform/db/DbfFile.h"
#include "platform/db/SqlEngine.h"
#include "platform/net/FtpClient.h"
#include "platform/db/Table.h"
#include "platform/ui/UiServices.h"

namespace {

namespace fs = std::filesystem;

// Every box the program shows is printed and answered with its default; no dialog opens.
class TPrintingUiServices : public TUiServices {
public:
    int MessageDlg(const std::string& text, TMsgDlgType, TMsgDlgButtons buttons) override
    {
        std::string line = text.substr(0, 400);
        std::replace(line.begin(), line.end(), '\n', ' ');
        std::printf("message: %s\n", line.c_str());
        return DefaultMsgDlgButton(buttons) == mbYes ? mrYes : mrOk;
    }
    bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
    bool OpenFileDialog(TFileDialogOptions&) override { return false; }
    bool SaveFileDialog(TFileDialogOptions&) override { return false; }
    bool SelectDirectory(const std::string&, std::string&) override { return false; }
    bool ColorDialog(std::uint32_t&) override { return false; }
    bool FontDialog(TFontChoice&) override { return false; }
};

// The shared inputs are read-only; the program writes into its collection's folder.
void CopyWritable(const fs::path& from, const fs::path& to)
{
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
}

std::string Draw(TChart& chart)
{
    const auto image = chart.RenderBitmap(clWhite, {0, 0, 400, 300}, 0);
    return image ? std::to_string(image->width()) + "x" + std::to_string(image->height()) : "no picture";
}

int PointCount(TChart& chart)
{
    int count = 0;
    for (int i = 0; i < chart.CountSeries(); ++i) count += chart.GetSeries(i)->PointCount();
    return count;
}

std::string ProbeChart(const std::string& file, const std::string& addTo)
{
    TChart chart;
    chart.SetBounds(0, 0, 400, 300);
    LoadChartFromFile(chart, file);
    std::string drawn = Draw(chart);
    drawn = Draw(chart);  // the second paint reuses what the first one left
    if (!addTo.empty()) {
        auto* series = dynamic_cast<TChartSeries*>(chart.FindComponent(addTo));
        if (!series) return "refused: no series " + addTo;
        series->AddPointXY(series->PointCount(), 1);
        drawn = Draw(chart);
    }
    return "ok: " + std::to_string(chart.CountSeries()) + " series, " + std::to_string(PointCount(chart)) +
           " points, drawn " + drawn;
}

std::string ProbePicture(const std::string& file)
{
    const auto graphic = LoadGraphicFile(file);
    return "ok: " + std::to_string(graphic->Width()) + "x" + std::to_string(graphic->Height());
}

std::string ProbeSheet(const std::string& file, int cells)
{
    TChart chart;
    auto* series = new TLineSeries(&chart);
    series->SetParentChart(&chart);
    TDuvExcelSource source;
    source.SetSeries(series);
    struct TDetach {
        TDuvExcelSource& Source;
        ~TDetach() { Source.SetSeries(nullptr); }
    } detach{source};
    source.SetFileName(file);
    source.SetWorkSheet(WorkbookSheetNames(file).at(0));
    source.SetRangeFrom("A1");
    source.SetRangeTo("A" + std::to_string(cells));
    source.LoadData();
    return "ok: " + std::to_string(series->PointCount()) + " points";
}

std::string ProbeDefinition(const std::string& file)
{
    // The definition's table is made beside it: open a copy in a folder of our own.
    const fs::path folder = fs::temp_directory_path() / ("hostile_probe_" + std::to_string(::getpid()));
    fs::create_directories(folder / "common");
    for (const auto& entry : fs::directory_iterator(fs::path(file).parent_path()))
        if (entry.path().stem() == fs::path(file).stem())
            CopyWritable(entry.path(), folder / entry.path().filename());
    TRegistry registry;
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    registry.OpenKey("\\Software\\ORU", true);
    registry.WriteString("CommonPath", (folder / "common").string());
    std::string outcome;
    {
        TFormMain form;
        const bool opened = form.OpenDefinitionFile((folder / fs::path(file).filename()).string());
        outcome = opened ? "ok: " + std::to_string(form.PanelCount()) + " panels" : "refused (shown above)";
    }
    fs::remove_all(folder);
    return outcome;
}

std::string ProbeImport(const std::string& file, int records)
{
    const fs::path folder = fs::temp_directory_path() / ("hostile_probe_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string path = (folder / "records.dbf").string();
    TDbfFile::Create(path, {{"ID", 'N', 8, 0}, {"V", 'C', 10, 0}}, 4, 1250);
    {
        TDbfFile table(path, false);
        table.BeginAppendBatch();
        for (int id = 1; id <= records; ++id) {
            std::string record = table.BlankRecord();
            table.SetValue(record.data(), 0, Variant::Float(id));
            table.AppendRecord(record.data());
        }
        table.EndAppendBatch();
    }
    TTable table;
    table.SetTableName(path);
    table.Open();
    TStringList lines;
    lines.LoadFromFile(file);
    const int updated = RunTextImport(table, BuildImportMapping({{"ID", "P"}, {"V", ""}}), lines, ';');
    table.Close();
    fs::remove_all(folder);
    return "ok: " + std::to_string(updated) + " records updated";
}

std::string ProbeDbfPost(const std::string& source)
{
    const fs::path folder = fs::temp_directory_path() / ("hostile_probe_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    for (const char* name : {"t.dbf", "t.dbt"})
        CopyWritable(fs::path(source) / name, folder / name);
    const std::string path = (folder / "t.dbf").string();
    std::string outcome;
    {
        TTable table;
        table.SetTableName(path);
        table.Open();
        table.Last();
        // Another program cuts the file and writes back its first kilobyte.
        std::string bytes(1024, '\0');
        std::ifstream(path, std::ios::binary).read(bytes.data(), std::streamsize(bytes.size()));
        std::FILE* out = std::fopen(path.c_str(), "r+b");
        if (!out || ftruncate(fileno(out), 0) != 0) return "refused: could not cut the copy";
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
        try {
            table.Append();
            table.FieldByName("ID").SetAsInteger(101);
            table.Post();
            outcome = "ok: posted";
        } catch (const Exception& error) {
            table.Cancel();
            outcome = "refused: " + error.Message();
        }
    }
    fs::remove_all(folder);
    return outcome;
}

std::string ProbeQuery(const std::string& file)
{
    // A saved query as the builder loads it, run under the program's bounds over a table of its own.
    const std::vector<std::string> lines = LoadSqlFile(file);
    const fs::path folder = fs::temp_directory_path() / ("hostile_probe_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    TDbfFile::Create((folder / "survey.dbf").string(), {{"ID", 'N', 6, 0}, {"OBS", 'C', 20, 0}, {"NOTE", 'M', 10, 0}}, 4, 1250);
    std::string outcome;
    try {
        const TSqlRunText run = SqlRunText(lines);
        std::string sql;
        for (const std::string& line : run.QueryLines) sql += line + "\n";
        TSqlEngine engine(folder.string());
        outcome = "ok: " + std::to_string(engine.Select(sql).Rows.size()) + " rows";
    } catch (const Exception& error) {
        outcome = "refused: " + error.Message();
    }
    fs::remove_all(folder);
    return outcome;
}

std::string ProbeFtpSettings(const std::string& file)
{
    const TftpSetting setting(file);
    return "ok: host of " + std::to_string(setting.Host.size()) + " characters";
}

// Sends a small file to the FTP server on 127.0.0.1:port and says goodbye, as Send data does.
std::string ProbeFtpSend(const std::string& port)
{
    const fs::path folder = fs::temp_directory_path() / ("hostile_probe_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string file = (folder / "survey.ini").string();
    std::ofstream(file) << "[Obs]\r\n";
    TFtpClient ftp;
    ftp.Host = "127.0.0.1";
    ftp.Port = std::uint16_t(std::stoi(port));
    ftp.Username = "surveyor";
    ftp.Password = "pass";
    ftp.Connect();
    ftp.Put(file, "survey.ini");
    ftp.Disconnect();
    fs::remove_all(folder);
    return "ok: sent and disconnected";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <kind> <file> [argument]\n", argv[0]);
        return 2;
    }
    const std::string kind = argv[1], file = argv[2], argument = argc > 3 ? argv[3] : "";
    SetProgramCodePage(1250);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    TPrintingUiServices ui;
    TScopedUiServices scope(ui);
    SetCaseChooser(&SelectCaseFixed);
    TChartModules chartModules;
    // Chart files name their series as the program's graph windows do.
    RegisterClassForStreaming(TLineSeries::StaticClass());
    const std::map<std::string, std::function<std::string()>> probes = {
        {"chart", [&] { return ProbeChart(file, ""); }},
        {"chart-add", [&] { return ProbeChart(file, argument); }},
        {"picture", [&] { return ProbePicture(file); }},
        {"sheet", [&] { return ProbeSheet(file, std::stoi(argument)); }},
        {"definition", [&] { return ProbeDefinition(file); }},
        {"import", [&] { return ProbeImport(file, std::stoi(argument)); }},
        {"dbf-post", [&] { return ProbeDbfPost(file); }},
        {"query", [&] { return ProbeQuery(file); }},
        {"ftp-settings", [&] { return ProbeFtpSettings(file); }},
        {"ftp-send", [&] { return ProbeFtpSend(file); }},
    };
    const auto probe = probes.find(kind);
    if (probe == probes.end()) {
        std::fprintf(stderr, "no probe %s\n", kind.c_str());
        return 2;
    }
    try {
        std::printf("%s\n", probe->second().c_str());
    } catch (const Exception& error) {
        std::printf("refused: %s\n", error.Message().substr(0, 400).c_str());
    } catch (const std::exception& error) {
        std::printf("refused: %s\n", std::string(error.what()).substr(0, 400).c_str());
    }
    std::fflush(stdout);
    return 0;
}
