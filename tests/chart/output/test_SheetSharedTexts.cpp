// A workbook's shared texts: held once however many cells name them, in both formats, and
// bounded by the read budget so that a small file cannot ask for gigabytes.
#include <gtest/gtest.h>

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
#define QB_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QB_TEST_ASAN 1
#endif
#endif
#if QB_TEST_ASAN
// The sanitizers' runtime of either compiler has it; only clang ships its header.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "chart/output/DuvExcelSource.h"
#include "chart/output/DuvSpreadsheet.h"
#include "support_DBChartTest.h"
#include "support_SmoothCanvas.h"
#include "support/TestSupport.h"

namespace {

// Workbooks as small hostile files make them: one shared text named by many cells (.xlsx, and
// .xls with the text as one wide string over continuation records), or many empty shared texts.
// With "values", each row has the number of the row before the shared text (A1 = 1, B1 the text).
constexpr const char* kWriteWorkbook = R"(
import struct, sys, zipfile
kind, out, n, size = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
values = sys.argv[5:] == ['values']
if kind != 'xls':
    with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('xl/workbook.xml', '<workbook><sheets><sheet name="Sheet1"/></sheets></workbook>')
        rows = ''.join('<row>' + ('<c><v>%d</v></c>' % (r + 1) if values else '') + '<c t="s"><v>0</v></c></row>'
                       for r in range(n))
        z.writestr('xl/worksheets/sheet1.xml', '<worksheet><sheetData>' + rows + '</sheetData></worksheet>')
        with z.open('xl/sharedStrings.xml', 'w', force_zip64=True) as f:
            f.write(b'<sst>')
            if kind == 'xlsx':
                f.write(b'<si><t>')
                for _ in range(size // 65536): f.write(b'A' * 65536)
                f.write(b'A' * (size % 65536) + b'</t></si>')
            else:
                for _ in range(size // 100000): f.write(b'<si/>' * 100000)
            f.write(b'</sst>')
    sys.exit()
def rec(t, data): return struct.pack('<HH', t, len(data)) + data
def bof(dt): return rec(0x0809, struct.pack('<HHHHII', 0x0600, dt, 0x0DBB, 0x07CC, 0, 0x0600))
chars = b'A\0' * size
first = struct.pack('<II', n, 1) + struct.pack('<HB', size, 1)
room = 8224 - len(first); room -= room % 2
sst = rec(0x00FC, first + chars[:room]); pos = room
while pos < len(chars):
    take = min(8222, len(chars) - pos); take -= take % 2
    sst += rec(0x003C, b'\x01' + chars[pos:pos + take]); pos += take
def globals_(at):
    return bof(0x0005) + rec(0x0085, struct.pack('<IBB', at, 0, 0) + bytes([6, 0]) + b'Sheet1') + sst + rec(0x000A, b'')
g = globals_(0); g = globals_(len(g))
def row(r):
    if not values: return rec(0x00FD, struct.pack('<HHHI', r, 0, 15, 0))
    return rec(0x0203, struct.pack('<HHHd', r, 0, 15, r + 1)) + rec(0x00FD, struct.pack('<HHHI', r, 1, 15, 0))
stream = g + bof(0x0010) + b''.join(row(r) for r in range(n)) + rec(0x000A, b'')
length = len(stream)
S = 512
ws = (len(stream) + S - 1) // S
stream += b'\0' * (ws * S - len(stream))
f = 1
while f * 128 < f + 1 + ws: f += 1
fat = [0xFFFFFFFD] * f + [0xFFFFFFFE] + [f + 2 + i for i in range(ws - 1)] + [0xFFFFFFFE]
fat += [0xFFFFFFFF] * (f * 128 - len(fat))
hdr = bytearray(512)
hdr[0:8] = bytes.fromhex('D0CF11E0A1B11AE1')
struct.pack_into('<HHHHH', hdr, 0x18, 0x3E, 3, 0xFFFE, 9, 6)
struct.pack_into('<IIIIIIII', hdr, 0x2C, f, f, 0, 4096, 0xFFFFFFFE, 0, 0xFFFFFFFE, 0)
struct.pack_into('<109I', hdr, 0x4C, *(list(range(f)) + [0xFFFFFFFF] * (109 - f)))
def entry(name, kind, child, start, size):
    e = bytearray(128); u = name.encode('utf-16-le') + b'\0\0'
    e[0:len(u)] = u; struct.pack_into('<HBB', e, 0x40, len(u), kind, 1)
    struct.pack_into('<III', e, 0x44, 0xFFFFFFFF, 0xFFFFFFFF, child)
    struct.pack_into('<II', e, 0x74, start, size); return bytes(e)
dirs = entry('Root Entry', 5, 1, 0xFFFFFFFE, 0) + entry('Workbook', 2, 0xFFFFFFFF, f + 1, length) + bytes(256)
open(out, 'wb').write(bytes(hdr) + struct.pack('<%dI' % len(fat), *fat) + dirs + stream)
)";

class SheetSharedTexts : public testing::Test {
protected:
    // kind: "xlsx" (one text of size characters named by n cells), "xls" (the same), "empty"
    // (size empty texts, one cell); values: a number beside each text cell.
    std::string Workbook(const std::string& kind, int n, long long size, bool values = false)
    {
        const std::string script = dir_.file("write.py"), out = dir_.file(kind + (kind == "xls" ? ".xls" : ".xlsx"));
        qbtest::WriteFileBytes(script, kWriteWorkbook);
        std::vector<std::string> args = {"/usr/bin/python3", script, kind, out, std::to_string(n), std::to_string(size)};
        if (values) args.push_back("values");
        int rc = 0;
        const std::string log = qbtest::RunProgram(args, rc);
        EXPECT_EQ(rc, 0) << log;
        return out;
    }
    qbtest::TempDir dir_;
};

TEST_F(SheetSharedTexts, ATextNamedByManyCellsIsHeldOnce)
{
    for (const char* kind : {"xlsx", "xls"}) {
        SCOPED_TRACE(kind);
        const int size = 65535;
        auto file = TSpreadsheetFile::Open(Workbook(kind, 2000, size));
        const std::vector<TSheetCell> cells = file->ReadRange(0, CellRange("A1", "A2000"));
        ASSERT_EQ(cells.size(), 2000u);
        for (const TSheetCell& cell : cells) {
            ASSERT_EQ(cell.Kind, TSheetCell::ckText);
            ASSERT_EQ(&cell.Text(), &cells[0].Text());
        }
        EXPECT_EQ(cells[0].Text(), std::string(size, 'A'));
        // A second range names the same held text.
        EXPECT_EQ(&file->ReadRange(0, CellRange("A7", "A8"))[1].Text(), &cells[0].Text());
    }
}

// The heap's bytes in use: the sanitizer's allocator counts them in the sanitizer builds, glibc's
// elsewhere.
std::size_t HeapBytesInUse()
{
#if QB_TEST_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// A series whose labels come from the cells keeps the one text, and so does a series that takes
// it as its source: 500 points of a 64 KB text hold 64 KB, not 32 MB each.
TEST_F(SheetSharedTexts, PointLabelsReferToTheSharedText)
{
    StartOutputModules();
    for (const char* kind : {"xlsx", "xls"}) {
        SCOPED_TRACE(kind);
        const int size = 65535, n = 500;
        const std::string file = Workbook(kind, n, size, true);
        TDBChart chart;
        outputtest::TDBTestSeries series, dependent;
        series.SetParentChart(&chart);
        dependent.SetParentChart(&chart);
        TDuvExcelSource source;
        source.SetSeries(&series);
        source.SetFileName(file);
        source.SetWorkSheet("Sheet1");
        source.SetRangeFrom("A1");
        source.SetRangeTo("A" + std::to_string(n));
        source.SetLabelsFrom("B1");
        source.SetLabelsTo("B" + std::to_string(n));
        // Beside the one text, the points and their labels' entries take far less than a megabyte.
        const std::size_t most = size + (1u << 20);
        const std::size_t before = HeapBytesInUse();
        source.LoadData();
        const std::size_t loaded = HeapBytesInUse();
        EXPECT_LT(loaded - before, most);
        dependent.SetDataSource(&series);
        EXPECT_LT(HeapBytesInUse() - loaded, 1u << 20);
        for (const TChartSeries* s : {static_cast<TChartSeries*>(&series), static_cast<TChartSeries*>(&dependent)}) {
            ASSERT_EQ(s->PointCount(), n);
            EXPECT_EQ(s->GetYValue(n - 1), n);
            EXPECT_EQ(s->Labels().GetLabelText(n - 1), std::string(size, 'A'));
        }
        source.SetSeries(nullptr);
    }
}

TEST_F(SheetSharedTexts, TooManyOrTooLargeSharedTextsAreRefused)
{
    struct Case {
        const char* name;
        const char* kind;
        long long size;
        const char* limit;
    };
    // One text is stopped as its XML is read: the reader would hold all of it first, which took
    // seconds and hundreds of megabytes for a text far longer than any cell holds.
    const Case cases[] = {
        {"4.2 million empty texts", "empty", 4'200'000, "it holds more than 4194304 shared texts"},
        {"one text of 65 MiB", "xlsx", 65LL << 20, "it holds a text of more than 4194304 bytes"},
        {"one text of 5 MiB", "xlsx", 5LL << 20, "it holds a text of more than 4194304 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Workbook(c.kind, 1, c.size);
        try {
            TSpreadsheetFile::Open(path)->ReadRange(0, CellRange("A1", "A2"));
            ADD_FAILURE() << "read";
        } catch (const ESpreadsheetError& e) {
            EXPECT_EQ(std::string(e.what()), "The spreadsheet file \"" + path + "\" is too large to read: " + c.limit);
        }
    }
}

}  // namespace

// A worksheet part whose compressed data is damaged ends its reading: the XML reader asks the
// part whether more may come, and a part that said "no more, damaged" but not "at the end" kept
// it waiting for ever (a 5 KB file found by the fuzzer).
TEST(XlsxParts, ADamagedWorksheetIsRefusedNotWaitedFor)
{
    const qbtest::HangGuard guard("reading a damaged worksheet part", 30);
    const std::string path = std::string(QB_TEST_DATA) + "/fuzz/fuzz_XlsxReader/damaged_sheet_part.xlsx";
    auto file = TSpreadsheetFile::Open(path);
    const auto names = file->SheetNames();
    ASSERT_FALSE(names.empty());
    try {
        file->ReadRange(0, CellRange("A1", "D20"));
        ADD_FAILURE() << "read";
    } catch (const ESpreadsheetError& e) {
        EXPECT_NE(std::string(e.what()).find("is damaged"), std::string::npos) << e.what();
    }
}
