// The table window's copy to a workbook as a user runs it: a dBase table of N records (default
// 200,000) of ID, NAME, AMOUNT, DAY and FLAG shown in a browse window and copied to an .xlsx file.
// The peer is openpyxl in write-only mode writing the same cells (a header row, then one row per
// record, the day as a date). Both workbooks are read back with openpyxl and must hold the same
// cells.
// Usage: bench_workbook_copy [records, default 200000]. Last line: "ratio: <ours/openpyxl>".
#include <QApplication>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchPython.h"
#include "BenchTable.h"
#include "app/FTable.h"
#include "platform/db/DataSource.h"
#include "platform/ui/ScriptedUiServices.h"

namespace {

using namespace benchtable;
namespace fs = std::filesystem;

[[noreturn]] void Fail(const std::string& why)
{
    std::printf("FAILED: %s\n", why.c_str());
    std::exit(1);
}

// The same values as the benchmark table's, as openpyxl writes them.
const char* const kPeer = R"(
import sys, time, datetime
from openpyxl import Workbook
path, records = sys.argv[1], int(sys.argv[2])
start = time.perf_counter()
book = Workbook(write_only=True)
sheet = book.create_sheet()
sheet.append(['ID', 'NAME', 'AMOUNT', 'DAY', 'FLAG'])
first = datetime.date(2000, 1, 1)
for i in range(records):
    sheet.append([i, 'name %d' % (i % 9973), (i % 100000) / 100.0, first + datetime.timedelta(days=i % 9000), i % 2 == 0])
book.save(path)
print(time.perf_counter() - start)
)";

// One line per workbook: its row count and a digest of every cell, read the same way for both.
const char* const kReadBack = R"(
import sys, datetime, hashlib
from openpyxl import load_workbook
def norm(v):
    if v is None: return ''
    if isinstance(v, bool): return 'T' if v else 'F'
    if isinstance(v, datetime.datetime): return v.date().isoformat()
    if isinstance(v, datetime.date): return v.isoformat()
    if isinstance(v, float) and v.is_integer(): return str(int(v))
    return str(v)
for path in sys.argv[1:]:
    book = load_workbook(path, read_only=True)
    digest, rows = hashlib.sha1(), 0
    for row in book.worksheets[0].iter_rows(values_only=True):
        digest.update(('|'.join(norm(v) for v in row) + '\n').encode())
        rows += 1
    print(rows, digest.hexdigest())
)";

}  // namespace

int main(int argc, char** argv)
{
    const int records = argc > 1 ? std::atoi(argv[1]) : 200000;
    if (records < 1 || records > 1000000) Fail("records must be 1 to 1000000 (ID is N(6,0))");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    char pattern[] = "/tmp/bench_workbook_copy_XXXXXX";
    const std::string folder = mkdtemp(pattern);
    QApplication application(argc, argv);
    TScriptedUiServices ui;
    TScopedUiServices scope(ui);
    MakeTable(folder + "/table.dbf", records);

    double ours = 0;
    {
        TTable table;
        table.SetTableName(folder + "/table.dbf");
        TDataSource source;
        source.SetDataSet(&table);
        table.Open();
        auto* window = new TFormTable;
        window->SetDatabaseName(folder);
        ShowTableWindow(window, 0, &source);
        ui.Push(TUiAnswer::Press(mrOk));
        ours = Timed([&] { window->CopyToFile(folder + "/ours.xlsx"); });
        if (ui.Log().empty() || ui.Log().back().Text.find("ours.xlsx") == std::string::npos) Fail("the copy did not say it was written");
        CloseTableWindows();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const QString peerPath = QString::fromStdString(folder + "/peer.xlsx");
    const benchpython::TPeerRun peer = benchpython::RunPython(kPeer, {peerPath, QString::number(records)}, 110000);
    if (!peer.Ok) Fail("openpyxl failed: " + peer.Errors);
    const double peerSeconds = peer.Output.toDouble();
    const benchpython::TPeerRun check =
        benchpython::RunPython(kReadBack, {QString::fromStdString(folder + "/ours.xlsx"), peerPath});
    if (!check.Ok) Fail("reading the workbooks back failed: " + check.Errors);
    const QList<QByteArray> digests = check.Output.split('\n');
    if (digests.size() != 2 || digests[0] != digests[1]) Fail("the workbooks hold different cells: " + check.Output.toStdString());
    if (!digests[0].startsWith(QByteArray::number(records + 1) + " ")) Fail("the workbooks miss rows: " + digests[0].toStdString());
    fs::remove_all(folder);

    std::printf("workbook copy of %d records of 5 fields\n", records);
    std::printf("ours:     %.3f s\n", ours);
    std::printf("openpyxl: %.3f s (write-only)\n", peerSeconds);
    std::printf("ratio: %.3f\n", ours / peerSeconds);
    return 0;
}
