// A workbook's shared texts: held once however many cells name them, in both formats, and
// bounded by the read budget so that a small file cannot ask for gigabytes.
#include <gtest/gtest.h>

#include "chart/output/DuvSpreadsheet.h"
#include "support/TestSupport.h"

namespace {

// Workbooks as small hostile files make them: one shared text named by many cells (.xlsx, and
// .xls with the text as one wide string over continuation records), or many empty shared texts.
constexpr const char* kWriteWorkbook = R"(
import struct, sys, zipfile
kind, out, n, size = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
if kind != 'xls':
    with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('xl/workbook.xml', '<workbook><sheets><sheet name="Sheet1"/></sheets></workbook>')
        rows = '<row><c t="s"><v>0</v></c></row>' * n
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
stream = g + bof(0x0010) + b''.join(rec(0x00FD, struct.pack('<HHHI', r, 0, 15, 0)) for r in range(n)) + rec(0x000A, b'')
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

// The fixture owns the directory that receives the script and the workbooks. Each test builds its
// files by calling Workbook and then opens the returned path.
class SheetSharedTexts : public testing::Test {
protected:
    // kind: "xlsx" (one text of size characters named by n cells), "xls" (the same), "empty"
    // (size empty texts, one cell).
    std::string Workbook(const std::string& kind, int n, long long size)
    {
        // The workbook's name comes from the kind alone, so a second call with the same kind in
        // one test overwrites the first file. Only "xls" takes the .xls ending; "empty" becomes
        // empty.xlsx, because the script writes a zip for any kind but "xls".
        const std::string script = dir_.file("write.py"), out = dir_.file(kind + (kind == "xls" ? ".xls" : ".xlsx"));
        qbtest::WriteFileBytes(script, kWriteWorkbook);
        int rc = 0;
        const std::string log =
            qbtest::RunProgram({"/usr/bin/python3", script, kind, out, std::to_string(n), std::to_string(size)}, rc);
        // An ASSERT cannot stand here, since it returns without a value and this function returns
        // a string. A failed script is therefore recorded with its output and the caller still
        // gets the path.
        EXPECT_EQ(rc, 0) << log;
        return out;
    }
    qbtest::TempDir dir_;
};

TEST_F(SheetSharedTexts, ATextNamedByManyCellsIsHeldOnce)
{
    for (const char* kind : {"xlsx", "xls"}) {
        SCOPED_TRACE(kind);
        // This is the largest length the .xls branch can write, as it packs the character count
        // into 16 bits. Held once per cell, the text would take 2000 * 65535 = 131,070,000 bytes,
        // well over the 67,108,864 byte limit checked in the next test. As wide characters it is
        // 131,070 bytes: 8212 in the first record and the rest in 15 continuation records.
        const int size = 65535;
        auto file = TSpreadsheetFile::Open(Workbook(kind, 2000, size));
        const std::vector<TSheetCell> cells = file->ReadRange(0, CellRange("A1", "A2000"));
        ASSERT_EQ(cells.size(), 2000u);
        for (const TSheetCell& cell : cells) {
            ASSERT_EQ(cell.Kind, TSheetCell::ckText);
            // The addresses are compared, not the characters: equal texts in separate copies fail
            // here. ASSERT stops at the first wrong cell instead of reporting up to 2000 of them.
            ASSERT_EQ(&cell.Text(), &cells[0].Text());
        }
        // One comparison of the characters is enough, since the loop has shown that the other
        // cells refer to this same string.
        EXPECT_EQ(cells[0].Text(), std::string(size, 'A'));
        // A second range names the same held text.
        EXPECT_EQ(&file->ReadRange(0, CellRange("A7", "A8"))[1].Text(), &cells[0].Text());
    }
}

// Both files are small on disk, because the repeated content deflates well, and both lie a little
// past a limit.
TEST_F(SheetSharedTexts, TooManyOrTooLargeSharedTextsAreRefused)
{
    struct Case {
        const char* name;
        const char* kind;
        long long size;
        const char* limit;
    };
    // 4,200,000 is 5,696 above the limit of 4,194,304, and 65 MiB is 1 MiB above 64 MiB. The
    // script writes empty texts in blocks of 100,000, so a size for "empty" has to be a multiple
    // of that; here it makes 42 blocks.
    const Case cases[] = {
        {"4.2 million empty texts", "empty", 4'200'000, "it holds more than 4194304 shared texts"},
        {"one text of 65 MiB", "xlsx", 65LL << 20, "its shared texts hold more than 67108864 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One cell is enough: the refusal has to come from the shared texts, not from the number
        // of cells or the range.
        const std::string path = Workbook(c.kind, 1, c.size);
        try {
            // Opening and reading share one try block, so the test accepts the refusal from either
            // step.
            TSpreadsheetFile::Open(path)->ReadRange(0, CellRange("A1", "A2"));
            ADD_FAILURE() << "read";
        } catch (const ESpreadsheetError& e) {
            // The whole message is compared, path included, so hitting the wrong limit fails the
            // test as well.
            EXPECT_EQ(std::string(e.what()), "The spreadsheet file \"" + path + "\" is too large to read: " + c.limit);
        }
    }
}

}  // namespace
