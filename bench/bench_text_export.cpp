// "Save as text" of the table window as a user runs it: a dBase table of N records (default
// 200,000) shown in the window, the save dialog answered, every field ticked in the chooser, and
// the export with its progress window. The peer is python3 reading the same table with dbfread
// and writing the same lines with the csv module's writer. Both files must be equal byte for
// byte. Our export also runs with N/2 records and must grow in step with the records (at most
// 2.3 times for twice the records). Both sides count processor time.
// Usage: bench_text_export [records, default 200000]. Last line: "ratio: <ours/python3>" for N.
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "BenchPython.h"
#include "BenchTable.h"
#include "app/FSelectField.h"
#include "app/FTable.h"
#include "platform/ui/ScriptedUiServices.h"

namespace {

using namespace benchtable;
namespace fs = std::filesystem;

constexpr double MaxGrowth = 2.3;

[[noreturn]] void Fail(const std::string& why)
{
    std::printf("FAILED: %s\n", why.c_str());
    std::exit(1);
}

double CpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec * 1e-9;
}

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Ticks every field once the chooser shows.
void TickEveryFieldWhenAsked()
{
    QTimer::singleShot(0, [] {
        auto* chooser = qobject_cast<TFormSelectField*>(QApplication::activeModalWidget());
        if (!chooser) {
            TickEveryFieldWhenAsked();
            return;
        }
        chooser->BtnSelAll->click();
        chooser->BtnOK->click();
    });
}

// One "Save as text" of the table in a window of its own; answers its processor seconds.
double OurExport(TScriptedUiServices& ui, const std::string& table, const std::string& output, int number)
{
    TTable dataSet;
    dataSet.SetTableName(table);
    TDataSource link;
    link.SetDataSet(&dataSet);
    dataSet.Open();
    auto* window = new TFormTable;
    window->resize(800, 600);
    ShowTableWindow(window, number, &link);
    QApplication::processEvents();
    ui.Push(TUiAnswer::SaveFile(output));
    TickEveryFieldWhenAsked();
    const double start = CpuSeconds();
    window->BtnExportClick();
    const double seconds = CpuSeconds() - start;
    window->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!fs::exists(output)) Fail("our export wrote no file");
    return seconds;
}

// The same lines as "Save as text" writes them in the C locale: numbers as the shortest text that
// reads back, dates as M/d/yyyy, logical values True and False.
const char* const kPeer = R"(
import csv, sys, time
from dbfread import DBF
source, output = sys.argv[1], sys.argv[2]
def text(value):
    if value is None: return ''
    if isinstance(value, bool): return 'True' if value else 'False'
    if isinstance(value, float): return '%.15g' % value
    if hasattr(value, 'month'): return '%d/%d/%d' % (value.month, value.day, value.year)
    return str(value)
start = time.process_time()
table = DBF(source, encoding='cp1250')
with open(output, 'w', newline='', encoding='cp1250') as f:
    writer = csv.writer(f, delimiter='\t', lineterminator='\r\n', quoting=csv.QUOTE_NONE, escapechar='\\')
    writer.writerow(['line'] + table.field_names)
    for number, record in enumerate(table, 1):
        writer.writerow([number] + [text(v) for v in record.values()])
print(time.process_time() - start)
)";

}  // namespace

int main(int argc, char** argv)
{
    const int records = argc > 1 ? std::atoi(argv[1]) : 200000;
    if (records < 2 || records > 999999) Fail("the records must fit six-digit IDs");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    char pattern[] = "/tmp/bench_text_export_XXXXXX";
    const std::string folder = mkdtemp(pattern);
    QApplication application(argc, argv);
    TScriptedUiServices ui;
    TScopedUiServices scope(ui);
    const std::string half = folder + "/half.dbf", whole = folder + "/whole.dbf";
    MakeTable(half, records / 2);
    MakeTable(whole, records);

    const double ourHalf = OurExport(ui, half, folder + "/half.txt", 0);
    const double ours = OurExport(ui, whole, folder + "/ours.txt", 1);
    const benchpython::TPeerRun peer = benchpython::RunPython(
        kPeer, {QString::fromStdString(whole), QString::fromStdString(folder + "/peer.txt")}, 110000);
    if (!peer.Ok) Fail("python3 failed: " + peer.Errors);
    const double peerSeconds = peer.Output.toDouble();
    const std::string ourBytes = FileBytes(folder + "/ours.txt"), peerBytes = FileBytes(folder + "/peer.txt");
    if (ourBytes != peerBytes) {
        std::size_t at = 0;
        while (at < ourBytes.size() && at < peerBytes.size() && ourBytes[at] == peerBytes[at]) ++at;
        Fail("the two files differ at byte " + std::to_string(at) + ": ours \"" + ourBytes.substr(at, 40) +
             "\", python3 \"" + peerBytes.substr(at, 40) + "\"");
    }
    fs::remove_all(folder);

    const double growth = ours / ourHalf;
    std::printf("Save as text of a table of ID, NAME, AMOUNT, DAY, FLAG (%zu bytes for %d records)\n", ourBytes.size(),
                records);
    std::printf("ours:    %d records %.3f s, %d records %.3f s; growth %.2f for twice the records (at most %.1f)\n",
                records / 2, ourHalf, records, ours, growth, MaxGrowth);
    std::printf("python3 (dbfread and csv.writer): %d records %.3f s\n", records, peerSeconds);
    if (growth > MaxGrowth) Fail("the export grows faster than its records");
    std::printf("ratio: %.3f\n", ours / peerSeconds);
    return 0;
}
