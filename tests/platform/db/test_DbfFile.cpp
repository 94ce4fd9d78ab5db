// Table files judged by outside readers and writers, bad input, and a writer killed mid-append.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QString>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/core/CodePage.h"
#include "platform/core/DateTime.h"
#include "platform/core/ScopeGuard.h"
#include "platform/db/DbError.h"
#include "platform/db/BatchMove.h"
#include "platform/db/DbfFile.h"
#include "platform/db/SqlEngine.h"
#include "platform/db/Table.h"
#include "support/FileLimits.h"
#include "support/TestSupport.h"
#include "support_DbTools.h"

using dbtest::Lines;
using dbtest::RunPython;

namespace {

// The sample's memo texts: 1 byte, 511 bytes (one dBase block minus its end marks) and 100 KB.

std::string Repeat(const std::string& unit, size_t times)
{
    std::string text;
    for (size_t i = 0; i < times; ++i) text += unit;
    return text;
}

// One sample row: values as their canonical text (see Canonical), or NULL.
struct SampleRow {
    int id;
    const char* name;
    const char* price;
    const char* rate;
    int born[3];  // y m d, 0 = null
    const char* ok;
    std::string note;
    bool deleted;
};

std::vector<SampleRow> SampleRows()
{
    return {
        {1, "Žluťoučký kůň", "12.50", "3.142", {2024, 3, 5}, "T", "x", false},
        {2, nullptr, "-0.75", nullptr, {0, 0, 0}, "F", Repeat("abcdefghij", 51) + "x", false},
        {3, "smazaný", "1.00", "1.000", {2000, 1, 1}, "T", "gone", true},
        {4, "Ďábelské ódy", nullptr, "-1234.500", {1999, 12, 31}, nullptr, Repeat("Příliš žluťoučký. ", 5690), false},
        {5, "", "99999.99", "0.001", {1900, 2, 28}, "F", "", false},
    };
}

const char* kFieldsLine = "ID|NAME|PRICE|RATE|BORN|OK|NOTE";

// A value as the tests compare it: numbers with 3 decimals, ISO dates, T/F, long texts by hash.
std::string CanonicalText(const std::string& text)
{
    if (text.size() < 40) return text;
    const QByteArray hash = QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Md5).toHex();
    return "len" + std::to_string(QString::fromStdString(text).size()) + ":" + hash.toStdString();
}

std::string CanonicalNumber(const char* text)
{
    if (!text) return "NULL";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", std::stod(text));
    return buf;
}

std::string ExpectedLine(const SampleRow& row)
{
    char date[16] = "NULL";
    if (row.born[0]) std::snprintf(date, sizeof date, "%04d-%02d-%02d", row.born[0], row.born[1], row.born[2]);
    const std::string name = row.name && *row.name ? row.name : "NULL";
    return CanonicalNumber(std::to_string(row.id).c_str()) + "|" + name + "|" + CanonicalNumber(row.price) + "|" +
           CanonicalNumber(row.rate) + "|" + date + "|" + (row.ok ? row.ok : "NULL") + "|" +
           (row.note.empty() ? "NULL" : CanonicalText(row.note));
}

std::vector<std::string> ExpectedLines(bool withDeleted)
{
    std::vector<std::string> lines{kFieldsLine};
    for (const auto& row : SampleRows())
        if (withDeleted || !row.deleted) lines.push_back(ExpectedLine(row));
    return lines;
}

void WriteSample(const std::string& path, int level)
{
    std::vector<TDbfField> fields = {{"ID", 'N', 6, 0}, {"NAME", 'C', 20, 0}, {"PRICE", 'N', 8, 2}, {"RATE", 'F', 10, 3},
                                     {"BORN", 'D', 8, 0}, {"OK", 'L', 1, 0}, {"NOTE", 'M', 10, 0}};
    TDbfFile::Create(path, fields, level, 1250);
    TTable table;
    table.SetTableName(path);
    table.Open();
    for (const auto& row : SampleRows()) {
        table.Append();
        table.FieldByName("ID").SetAsInteger(row.id);
        if (row.name) table.FieldByName("NAME").SetValue(Variant::String(row.name));
        if (row.price) table.FieldByName("PRICE").SetValue(Variant::Float(std::stod(row.price)));
        if (row.rate) table.FieldByName("RATE").SetValue(Variant::Float(std::stod(row.rate)));
        if (row.born[0]) table.FieldByName("BORN").SetAsDateTime(EncodeDate(row.born[0], row.born[1], row.born[2]));
        if (row.ok) table.FieldByName("OK").SetAsBoolean(*row.ok == 'T');
        table.FieldByName("NOTE").SetValue(Variant::String(row.note));
        table.Post();
        if (row.deleted) table.Delete();
    }
}

// Reads a table through the dataset and prints it in the canonical form.
std::vector<std::string> ReadWithTable(const std::string& path)
{
    TTable table;
    table.SetTableName(path);
    table.Open();
    std::string header;
    for (int i = 0; i < table.FieldCount(); ++i) header += (i ? "|" : "") + table.Fields().Fields(i).FieldName();
    std::vector<std::string> lines{header};
    for (table.First(); !table.Eof(); table.Next()) {
        std::string line;
        for (int i = 0; i < table.FieldCount(); ++i) {
            TField& field = table.Fields().Fields(i);
            std::string text;
            if (field.IsNull()) text = "NULL";
            else if (field.DataType() == ftFloat) text = CanonicalNumber(std::to_string(field.AsFloat()).c_str());
            else if (field.DataType() == ftDate) text = FormatDateTime("yyyy-mm-dd", field.AsDateTime());
            else if (field.DataType() == ftBoolean) text = field.AsBoolean() ? "T" : "F";
            else text = CanonicalText(field.AsString());
            line += (i ? "|" : "") + text;
        }
        lines.push_back(line);
    }
    return lines;
}

const char* kCanonicalPython = R"(
import datetime, hashlib
def canon(v, strip_nul=False):
    if v is None: return 'NULL'
    if isinstance(v, bool): return 'T' if v else 'F'
    if isinstance(v, (int, float)): return '%.3f' % v
    if isinstance(v, datetime.date): return v.isoformat()
    if isinstance(v, bytes): v = v.decode('cp1250')
    if strip_nul: v = v.rstrip('\x00')
    if v == '': return 'NULL'
    if len(v) < 40: return v
    return 'len%d:%s' % (len(v), hashlib.md5(v.encode('utf-8')).hexdigest())
)";

class DbfFileTest : public testing::Test {
protected:
    void SetUp() override { SetProgramCodePage(1250); }
    void TearDown() override { SetProgramCodePage(0); }
    qbtest::TempDir dir_;
};

}  // namespace

// dbfread takes the code page from the header; dBase IV memos come back 8 bytes long
// (it reads the block header's length after the header), which are the zero padding.
TEST_F(DbfFileTest, TablesWeWriteAreReadBackByDbfread)
{
    for (int level : {3, 4}) {
        SCOPED_TRACE(level);
        const std::string path = dir_.file("sample" + std::to_string(level) + ".dbf");
        WriteSample(path, level);
        const std::string script = std::string(kCanonicalPython) + R"(
import sys
from dbfread import DBF
t = DBF(sys.argv[1], char_decode_errors='strict')
print(t.encoding)
print('|'.join(t.field_names))
for r in t:
    print('|'.join(canon(r[n], sys.argv[2] == '4') for n in t.field_names))
)";
        std::vector<std::string> lines = Lines(RunPython(script, {path, std::to_string(level)}));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), "cp1250");
        lines.erase(lines.begin());
        EXPECT_EQ(lines, ExpectedLines(false));
        EXPECT_EQ(ReadWithTable(path), ExpectedLines(false));
    }
}

TEST_F(DbfFileTest, HeaderCarriesVersionCodePageAndDate)
{
    const struct {
        int level;
        int codePage;
        unsigned version;
        unsigned mark;
    } cases[] = {{3, 1250, 0x83, 0xC8}, {4, 1252, 0x8B, 0x03}};
    for (const auto& c : cases) {
        const std::string path = dir_.file("h" + std::to_string(c.level) + ".dbf");
        TDbfFile::Create(path, {{"NOTE", 'M', 10, 0}}, c.level, c.codePage);
        const std::string bytes = qbtest::ReadFileBytes(path);
        EXPECT_EQ(uint8_t(bytes[0]), c.version);
        EXPECT_EQ(uint8_t(bytes[29]), c.mark);
        TDbfFile file(path, true);
        EXPECT_EQ(file.CodePage(), c.codePage);
        int y = 0, m = 0, d = 0, ty = 0, tm = 0, td = 0;
        file.LastUpdate(y, m, d);
        DecodeDate(Date(), ty, tm, td);
        EXPECT_EQ(std::vector<int>({y, m, d}), std::vector<int>({ty, tm, td}));
    }
}

// GDAL reads no memos and no logical values (it shows the letters, '?' for null), and leaves
// null dates out; every other value must match, and the deleted record stays hidden.
TEST_F(DbfFileTest, TablesWeWriteAreReadBackByOgrinfo)
{
    const std::string path = dir_.file("sample.dbf");
    WriteSample(path, 4);
    const std::string output = dbtest::Run("ogrinfo -ro -al -fields=YES " + path + " 2>&1");
    const std::vector<std::string> names = {"ID", "NAME", "PRICE", "RATE", "BORN", "OK"};
    std::vector<std::map<std::string, std::string>> features;
    for (const std::string& text : Lines(output)) {
        if (text.rfind("OGRFeature", 0) == 0) features.emplace_back();
        const size_t eq = text.find(" = ");
        if (features.empty() || text.rfind("  ", 0) != 0 || eq == std::string::npos) continue;
        std::string value = text.substr(eq + 3);
        features.back()[text.substr(2, text.find(' ', 2) - 2)] = value == "(null)" || value == "?" ? "NULL" : value;
    }
    std::vector<std::string> got;
    for (auto& feature : features) {
        std::string line;
        for (const auto& name : names) {
            std::string value = feature.count(name) ? feature[name] : "NULL";
            if (value != "NULL" && name == "BORN") value.replace(4, 1, "-").replace(7, 1, "-");
            else if (value != "NULL" && name != "NAME" && name != "OK") value = CanonicalNumber(value.c_str());
            line += (line.empty() ? "" : "|") + value;
        }
        got.push_back(line);
    }
    std::vector<std::string> expected;
    for (const auto& row : SampleRows()) {
        if (row.deleted) continue;
        std::string full = ExpectedLine(row);
        expected.push_back(full.substr(0, full.rfind('|')));
    }
    EXPECT_EQ(got, expected) << output;
}

// python3-dbf writes dBase III with .dbt and FoxPro 2 with .fpt; we read both.
TEST_F(DbfFileTest, TablesWrittenByPythonDbfAreReadByUs)
{
    for (const char* kind : {"db3", "fp"}) {
        SCOPED_TRACE(kind);
        const std::string path = dir_.file(std::string("outside_") + kind + ".dbf");
        const std::string script = R"(
import sys, datetime, dbf
rows = [
  (1, 'Žluťoučký kůň', 12.5, datetime.date(2024, 3, 5), True, 'x'),
  (2, None, -0.75, None, False, 'abcdefghij' * 52),
  (3, 'smazaný', 1.0, datetime.date(2000, 1, 1), True, 'gone'),
  (4, 'Ďábelské ódy', None, datetime.date(1999, 12, 31), None, 'Příliš žluťoučký. ' * 6000),
]
t = dbf.Table(sys.argv[1], 'ID N(6,0); NAME C(20); PRICE N(8,2); BORN D; OK L; NOTE M',
              dbf_type=sys.argv[2], codepage='cp1250')
t.open(dbf.READ_WRITE)
for r in rows:
    t.append(r)
dbf.delete(t[2])
t.close()
)";
        RunPython(script, {path, kind});
        std::vector<std::string> expected{"ID|NAME|PRICE|BORN|OK|NOTE"};
        expected.push_back("1.000|Žluťoučký kůň|12.500|2024-03-05|T|x");
        expected.push_back("2.000|NULL|-0.750|NULL|F|" + CanonicalText(Repeat("abcdefghij", 52)));
        expected.push_back("4.000|Ďábelské ódy|NULL|1999-12-31|NULL|" + CanonicalText(Repeat("Příliš žluťoučký. ", 6000)));
        EXPECT_EQ(ReadWithTable(path), expected);
    }
}

// Each language driver of the header reads its text in the code page it stands for, the DOS
// code pages iconv lacks (Kamenicky, Mazovia) too; a mark the program cannot decode, or one it
// does not know, is refused naming the file, the mark and the code page.
TEST_F(DbfFileTest, EveryCodePageMarkReadsItsText)
{
    const struct {
        uint8_t mark;
        std::string bytes, text;
    } cases[] = {
        {0x65, "\x8F\xE0\xA8\xA2\xA5\xE2", "Привет"},
        {0x26, "\x8F\xE0\xA8\xA2\xA5\xE2", "Привет"},
        {0x68, "P\xA9\xA1li\xA8 \x9E\x85", "Příliš ŘĎ"},
        {0x69, "\x9C\xA2" "d\xA6 \x86\x92", "Łódź ął"},
        {0x7D, "\xF9\xEC\xE5\xED", "שלום"},
        {0x7E, "\xD3\xE1\xC7\xE3", "سلام"},
        {0x13, "\x93\xFA\x96{", "日本"},
        {0x4D, "\xD6\xD0\xCE\xC4", "中文"},
        {0x79, "\xC7\xD1\xB1\xB9", "한국"},
        {0x78, "\xA4\xA4\xA4\xE5", "中文"},
        {0x7C, "\xCA\xC7\xD1\xCA\xB4\xD5", "สวัสดี"},
        {0x6B, "I\x9F\x8Dk", "Işık"},
        {0x6A, "\x82\x9C\xA0\xE1", "Γειά"},
        {0x64, "P\xFD\xA1li\xE7", "Příliš"},
        {0x66, "\x9Dre", "Øre"},
        {0x67, "\x8D\xA2r", "Þór"},
        {0x6C, "\x90l\x8Ave", "Élève"},
        {0x24, "A\x87\x84o", "Ação"},
        {0x02, "Gr\x94\xE1" "e", "Größe"},
        {0x04, "Caf\x8E", "Café"},
        {0x96, "\x8F\xF0\xE8\xE2\xE5\xF2", "Привет"},
        {0x97, "P\xDE\x92li\xE4", "Příliš"},
        {0xCC, "\xC0\xFEuolas", "Ąžuolas"},
        {0xC9, "\xCF\xF0\xE8\xE2\xE5\xF2", "Привет"},
    };
    const std::string path = dir_.file("marked.dbf");
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.mark));
        qbtest::WriteFileBytes(path, dbtest::ForeignTableBytes(0x03, c.mark, {{"NAME", 'C', 20}}, {c.bytes}));
        TDbfFile file(path, false);
        std::string record(file.RecordLength(), ' ');
        file.ReadRecord(0, record.data());
        EXPECT_EQ(file.GetValue(record.data(), 0).StringValue(), c.text);
        // Written back in the same code page, the bytes are the ones read.
        file.SetValue(record.data(), 0, file.GetValue(record.data(), 0));
        EXPECT_EQ(record.substr(1, c.bytes.size()), c.bytes);
    }
    const struct {
        uint8_t mark;
        const char* says;
    } refused[] = {
        {0x98, "its code page mark 0x98 stands for code page 10006 (Macintosh Greek), which this program cannot read"},
        {0xEE, "its code page mark 0xEE stands for no code page this program knows"},
    };
    for (const auto& c : refused) {
        qbtest::WriteFileBytes(path, dbtest::ForeignTableBytes(0x03, c.mark, {{"NAME", 'C', 20}}, {"abc"}));
        try {
            TDbfFile file(path, true);
            ADD_FAILURE() << "mark " << int(c.mark) << " opened";
        } catch (const EDatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

// A table without a mark is read in the program's code page; the bytes 1250 has no character
// for read as the control characters of their numbers, so every byte comes back through a read,
// a write and a copy.
TEST_F(DbfFileTest, EveryByteOfAnUnmarkedTableSurvivesReadWriteAndCopy)
{
    std::vector<std::string> records;
    for (int value = 0; value < 256; ++value) records.push_back(std::string("<") + char(value) + ">");
    const std::string path = dir_.file("fox.dbf");
    qbtest::WriteFileBytes(path, dbtest::ForeignTableBytes(0xF5, 0, {{"NAME", 'C', 3}}, records));
    {
        TDbfFile file(path, true);
        std::string record(file.RecordLength(), ' ');
        const std::map<int, std::string> controls = {
            {0x81, "\xC2\x81"}, {0x83, "\xC2\x83"}, {0x88, "\xC2\x88"}, {0x90, "\xC2\x90"}, {0x98, "\xC2\x98"}};
        for (const auto& [value, text] : controls) {
            file.ReadRecord(uint32_t(value), record.data());
            EXPECT_EQ(file.GetValue(record.data(), 0).StringValue(), "<" + text + ">") << value;
        }
    }
    const std::string copy = dir_.file("copy.dbf");
    TDbfFile::Create(copy, {{"NAME", 'C', 3, 0}}, 4, 1250);
    {
        TTable source, destination;
        source.SetTableName(path);
        destination.SetTableName(copy);
        TBatchMove move;
        move.Source = &source;
        move.SetDestination(&destination);
        move.Mode = batAppend;
        move.Execute();
        EXPECT_EQ(move.MovedCount(), 256);
    }
    TDbfFile file(copy, true);
    ASSERT_EQ(file.RecordCount(), 256u);
    std::string record(file.RecordLength(), ' ');
    for (uint32_t value = 0; value < 256; ++value) {
        file.ReadRecord(value, record.data());
        EXPECT_EQ(record.substr(1), records[value]) << value;
    }
}

// Another program's memo file is found whatever the case of its extension and of its stem.
TEST_F(DbfFileTest, MemoFileIsFoundInAnyCase)
{
    std::string memo(512, '\0');
    memo[3] = 9;  // next free block
    memo[7] = 64;  // block size
    memo += std::string("\0\0\0\1\0\0\0\x05", 8) + "hello";
    const std::string table = dbtest::ForeignTableBytes(0xF5, 0x03, {{"NOTE", 'M', 10}}, {"         8"});
    for (const char* memoName : {"memotest.fpt", "memotest.FPT", "MEMOTEST.fpt", "MemoTest.Fpt"}) {
        SCOPED_TRACE(memoName);
        qbtest::TempDir folder;
        qbtest::WriteFileBytes(folder.file("memotest.dbf"), table);
        qbtest::WriteFileBytes(folder.file(memoName), memo);
        TDbfFile file(folder.file("memotest.dbf"), true);
        EXPECT_EQ(file.MemoPath(), folder.file(memoName));
        std::string record(file.RecordLength(), ' ');
        file.ReadRecord(0, record.data());
        EXPECT_EQ(file.GetValue(record.data(), 0).StringValue(), "hello");
    }
}

namespace {

// A sound two-field table with one memo, as bytes we can break.
std::string SoundTable(const std::string& path)
{
    TDbfFile::Create(path, {{"ID", 'N', 6, 0}, {"NOTE", 'M', 10, 0}}, 4, 1250);
    TTable table;
    table.SetTableName(path);
    table.Open();
    table.Append();
    table.FieldByName("ID").SetAsInteger(1);
    table.FieldByName("NOTE").SetAsString("memo text");
    table.Post();
    table.Close();
    return qbtest::ReadFileBytes(path);
}

std::string OpenAndReadAll(const std::string& path)
{
    TDbfFile file(path, true);
    std::string record(file.RecordLength(), ' ');
    for (uint32_t i = 0; i < file.RecordCount(); ++i) {
        file.ReadRecord(i, record.data());
        for (size_t f = 0; f < file.Fields().size(); ++f) file.GetValue(record.data(), int(f));
    }
    return "opened";
}

}  // namespace

TEST_F(DbfFileTest, BadInputRaisesClearErrorsNamingTheFile)
{
    const std::string path = dir_.file("bad.dbf");
    const std::string memoPath = dir_.file("bad.dbt");
    const std::string sound = SoundTable(path);
    const std::string soundMemo = qbtest::ReadFileBytes(memoPath);
    auto withByte = [&](size_t offset, char value) {
        std::string bytes = sound;
        bytes[offset] = value;
        return bytes;
    };
    const struct {
        const char* what;
        std::string table;
        std::string memo;  // "-" = no memo file
        const char* message;
        const char* file;
    } cases[] = {
        {"empty file", "", soundMemo, "file too short", "bad.dbf"},
        {"truncated header", sound.substr(0, 20), soundMemo, "file too short", "bad.dbf"},
        {"garbage", std::string(300, 'g'), soundMemo, "unknown version byte 0x67", "bad.dbf"},
        {"truncated descriptors", sound.substr(0, 60), soundMemo, "header length", "bad.dbf"},
        {"field length 0", withByte(32 + 16, 0), soundMemo, "field ID has length 0", "bad.dbf"},
        {"memo field length 0", withByte(64 + 16, 0), soundMemo, "field NOTE has length 0", "bad.dbf"},
        {"record length too short", withByte(10, 8), soundMemo, "longer than the record length", "bad.dbf"},
        {"unknown field type", withByte(32 + 11, 'Q'), soundMemo, "unsupported field type 'Q'", "bad.dbf"},
        {"field name twice", withByte(64, 'I') .replace(65, 4, std::string("D\0\0\0", 4)), soundMemo, "field name ID occurs twice", "bad.dbf"},
        {"missing memo file", sound, "-", "cannot open its memo file", "bad.dbt"},
        {"no fields", dbtest::ForeignTableBytes(0x03, 0, {}, {}), "-", "the table has no fields", "bad.dbf"},
        {"truncated memo header", sound, soundMemo.substr(0, 100), "shorter than its header", "bad.dbt"},
        {"memo block past the end", sound, soundMemo.substr(0, 512), "outside the file", "bad.dbt"},
        {"memo length past the end", sound, soundMemo.substr(0, 512) + "\xFF\xFF\x08" + std::string("\0\xFF\xFF\0\0", 5) + "ab",
         "longer than the file", "bad.dbt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qbtest::WriteFileBytes(path, c.table);
        std::filesystem::remove(memoPath);
        if (std::string(c.memo) != "-") qbtest::WriteFileBytes(memoPath, c.memo);
        try {
            OpenAndReadAll(path);
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(dir_.file(c.file)), std::string::npos) << e.what();
        }
    }
    qbtest::WriteFileBytes(path, sound);
    qbtest::WriteFileBytes(memoPath, soundMemo);
    EXPECT_EQ(OpenAndReadAll(path), "opened");
}

TEST_F(DbfFileTest, CreateRejectsBadDefinitions)
{
    const struct {
        TDbfField field;
        const char* message;
    } cases[] = {
        {{"NAME", 'C', 0, 0}, "character length must be 1 to 254"},
        {{"NAME", 'C', 255, 0}, "character length must be 1 to 254"},
        {{"N", 'N', 21, 0}, "numeric length must be 1 to 20"},
        {{"N", 'N', 5, 4}, "too many decimals"},
        {{"TOOLONGNAME", 'C', 5, 0}, "1 to 10 characters"},
        {{"1ST", 'C', 5, 0}, "must start with a letter"},
        {{"A-B", 'C', 5, 0}, "invalid character"},
        {{"X", 'Q', 5, 0}, "unsupported field type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_THROW(
            try { TDbfFile::Create(dir_.file("c.dbf"), {c.field}, 4, 1250); } catch (const EDatabaseError& e) {
                EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
                throw;
            },
            EDatabaseError);
    }
    EXPECT_THROW(TDbfFile::Create(dir_.file("d.dbf"), {{"A", 'C', 5, 0}, {"a", 'N', 5, 0}}, 4, 1250), EDatabaseError);
    EXPECT_FALSE(std::filesystem::exists(dir_.file("c.dbf")));
}

TEST_F(DbfFileTest, ValuesThatDoNotFitAreRefusedAndLeaveTheRecordAlone)
{
    const std::string path = dir_.file("v.dbf");
    TDbfFile::Create(path, {{"N", 'N', 5, 1}, {"I", 'I', 4, 0}}, 4, 1250);
    TDbfFile file(path, false);
    const double nan = std::nan("");
    const struct {
        int field;
        Variant value;
    } cases[] = {
        {0, Variant::Float(12345.6)}, {0, Variant::Float(nan)}, {0, Variant::Float(HUGE_VAL)},
        {1, Variant::Float(2147483648.0)}, {1, Variant::Float(-2147483649.0)}, {1, Variant::Float(nan)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "field " << c.field << " value " << c.value.FloatValue());
        std::string record = file.BlankRecord();
        const std::string before = record;
        EXPECT_THROW(file.SetValue(record.data(), c.field, c.value), EDatabaseError);
        EXPECT_EQ(record, before);
    }
}

// Field bytes another program wrote: a number in exponent form or with a decimal comma reads as
// its value; any other bytes that are no number or date read as none, never as the number their
// first bytes make, and the table tells once which records and fields hold them.
TEST_F(DbfFileTest, BytesThatAreNoNumberOrDateReadAsNoneAndAreTold)
{
    const std::string path = dir_.file("bytes.dbf");
    const std::vector<TDbfField> fields = {{"N", 'N', 10, 2}, {"F", 'F', 12, 3}, {"D", 'D', 8, 0}};
    TDbfFile::Create(path, fields, 4, 1250);
    struct Case {
        int field;
        const char* bytes;
        const char* read;  // the value's text (numbers "%.3f", dates ISO), "" for none
        bool told;
    };
    const Case cases[] = {
        {0, "12abc", "", true}, {0, " 1 2", "", true}, {0, "7-", "", true}, {0, "12,5", "12.500", false},
        {0, "1.5e3", "1500.000", false}, {1, "1.5E+03", "1500.000", false}, {1, "-2.5e-1", "-0.250", false},
        {0, "+3", "3.000", false}, {0, "-.5", "-0.500", false}, {0, "**********", "", true}, {0, "", "", false},
        {0, "1e", "", true}, {0, "1,2.3", "", true}, {0, "e5", "", true}, {1, "1e999", "", true}, {0, "-", "", true},
        {2, "NotAYear", "", true}, {2, "20231345", "", true}, {2, "20240229", "2024-02-29", false},
        {2, "00000000", "", false}, {2, "2024-1-1", "", true},
    };
    {
        TDbfFile file(path, false);
        for (const Case& c : cases) {
            std::string record = file.BlankRecord();
            const TDbfField& f = fields[size_t(c.field)];
            const std::string bytes = c.bytes;
            int offset = 1;
            for (int i = 0; i < c.field; ++i) offset += fields[size_t(i)].Length;
            record.replace(size_t(offset + f.Length) - bytes.size(), bytes.size(), bytes);  // right-aligned
            file.AppendRecord(record.data());
        }
    }
    TTable table;
    table.SetTableName(path);
    table.Open();
    std::string told;
    int toldCount = 0;
    for (size_t i = 0; i < std::size(cases); ++i, table.Next()) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.bytes);
        const TField& field = table.Fields().Fields(c.field);
        std::string read;
        if (!field.IsNull()) {
            char text[64];
            if (c.field == 2) {
                int y = 0, m = 0, d = 0;
                DecodeDate(field.AsDateTime(), y, m, d);
                std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
            } else {
                std::snprintf(text, sizeof text, "%.3f", field.AsFloat());
            }
            read = text;
        }
        EXPECT_EQ(read, c.read);
        if (c.told && ++toldCount <= 5)
            told += (told.empty() ? "" : "; ") + std::string("record ") + std::to_string(i + 1) + ", field " + fields[size_t(c.field)].Name +
                    ": \"" + std::string(c.bytes).substr(c.bytes[0] == ' ' ? 1 : 0) + "\"";
    }
    const std::string note = table.UnreadableNote();
    EXPECT_NE(note.find(path), std::string::npos) << note;
    EXPECT_NE(note.find(" holds " + std::to_string(toldCount) + " values"), std::string::npos) << note;
    EXPECT_NE(note.find(told + "; ... (the first 5 of " + std::to_string(toldCount) + ")"), std::string::npos) << note;
}

// Re-creating a table over one with memos: when the new table file cannot be written, the old
// table and its memo file stay a readable pair.
TEST_F(DbfFileTest, FailedRecreateKeepsTheOldTableWithItsMemos)
{
    const std::string path = dir_.file("keep.dbf");
    const std::string memoPath = dir_.file("keep.dbt");
    SoundTable(path);
    // The new table's header, longer than its memo file's, stops as on a full disk.
    std::vector<TDbfField> fields = {{"NOTE", 'M', 10, 0}};
    for (int i = 0; i < 30; ++i) fields.push_back({"F" + std::to_string(i), 'C', 5, 0});
    {
        const qbtest::FileSizeLimit full(600);
        EXPECT_THROW(TDbfFile::Create(path, fields, 4, 1250), EDatabaseError);
    }
    TTable table;
    table.SetTableName(path);
    table.Open();
    ASSERT_EQ(table.RecordCount(), 1);
    EXPECT_EQ(table.FieldByName("NOTE").AsString(), "memo text");
    table.Close();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 2) << "no temporary stays";
}

// A write cut short by a file size limit reports that cause, not some earlier error; nothing is left
// behind. Limit 0 fails the first write, 100 lets part of the header through.
TEST_F(DbfFileTest, WriteStoppedByASizeLimitReportsItsCause)
{
    const std::string path = dir_.file("limit.dbf");
    for (rlim_t limit : {rlim_t(0), rlim_t(100)}) {
        SCOPED_TRACE(testing::Message() << "limit " << limit);
        std::string message;
        {
            dbtest::FileSizeLimit fileLimit(limit);
            errno = ENOENT;
            try {
                TDbfFile::Create(path, {{"A", 'C', 5, 0}, {"B", 'C', 5, 0}, {"C", 'N', 5, 0}}, 4, 1250);
            } catch (const EDatabaseError& e) {
                message = e.what();
            }
        }
        EXPECT_NE(message.find(std::strerror(EFBIG)), std::string::npos) << message;
        EXPECT_EQ(message.find(std::strerror(ENOENT)), std::string::npos) << message;
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_FALSE(std::filesystem::exists(path + ".tmp~"));
    }
}

// A child appends records with memos in a loop and reports each finished post through a pipe;
// killed while it posts (once a number of posts have been reported), it leaves a table that opens
// with exactly the reported records (or one more: the post that finished before its report was
// sent), every one intact.
TEST_F(DbfFileTest, KilledWriterLeavesEveryPostedRecordIntact)
{
    const std::string path = dir_.file("killed.dbf");
    TDbfFile::Create(path, {{"ID", 'N', 6, 0}, {"NAME", 'C', 20, 0}, {"NOTE", 'M', 10, 0}}, 4, 1250);
    for (int posts : {40, 300}) {
        SCOPED_TRACE(posts);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        TTable probe;
        probe.SetTableName(path);
        probe.Open();
        const int before = probe.RecordCount();
        probe.Close();
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            TTable table;
            table.SetTableName(path);
            table.Open();
            for (int id = before + 1; id <= 100000; ++id) {
                table.Append();
                table.FieldByName("ID").SetAsInteger(id);
                table.FieldByName("NAME").SetAsString("záznam " + std::to_string(id));
                table.FieldByName("NOTE").SetAsString(std::string(id % 700, 'm') + std::to_string(id));
                table.Post();
                if (write(fds[1], &id, sizeof id) != sizeof id) _exit(2);
            }
            _exit(0);
        }
        close(fds[1]);
        int reported = before, id = 0;
        while (reported < before + posts && read(fds[0], &id, sizeof id) == sizeof id) reported = id;
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        while (read(fds[0], &id, sizeof id) == sizeof id) reported = id;
        close(fds[0]);
        ASSERT_GT(reported, before) << "the child posted nothing";

        TTable table;
        table.SetTableName(path);
        table.Open();
        const int count = table.RecordCount();
        EXPECT_TRUE(count == reported || count == reported + 1) << count << " records, " << reported << " reported";
        int expected = 1;
        for (table.First(); !table.Eof(); table.Next(), ++expected) {
            ASSERT_EQ(table.FieldByName("ID").AsInteger(), expected);
            ASSERT_EQ(table.FieldByName("NAME").AsString(), "záznam " + std::to_string(expected));
            ASSERT_EQ(table.FieldByName("NOTE").AsString(), std::string(expected % 700, 'm') + std::to_string(expected));
        }
    }
}

namespace {

// What python3-dbfread (it scans to the end mark and ignores the header count) shows of tables
// of ID N(6,0) and NAME C(40): per file "<records> intact", or "torn" when a record is not
// ID = n, NAME = "record n" for the n-th.
std::vector<std::string> DbfreadRecords(const std::vector<std::string>& paths)
{
    return Lines(RunPython(R"(
import sys
from dbfread import DBF
for path in sys.argv[1:]:
    try:
        rows = list(DBF(path))
        whole = all(r['ID'] == n + 1 and r['NAME'] == 'record %d' % (n + 1) for n, r in enumerate(rows))
        print('%d %s' % (len(rows), 'intact' if whole else 'torn'))
    except Exception as e:
        print('unreadable: %s' % e)
)",
                           paths));
}

void CreateNumbered(const std::string& path) { TDbfFile::Create(path, {{"ID", 'N', 6, 0}, {"NAME", 'C', 40, 0}}, 4, 1250); }

void AppendNumbered(TDbfFile& file, int id)
{
    std::string record = file.BlankRecord();
    file.SetValue(record.data(), 0, Variant::Float(id));
    file.SetValue(record.data(), 1, Variant::String("record " + std::to_string(id)));
    file.AppendRecord(record.data());
}

}  // namespace

// An append cut short (by a full disk here, a kill elsewhere) shows no part of its record to
// readers that scan to the end mark; the next append takes its place.
TEST_F(DbfFileTest, AppendCutShortShowsNoPartOfItsRecord)
{
    const std::string path = dir_.file("cut.dbf");
    CreateNumbered(path);
    TDbfFile file(path, false);
    AppendNumbered(file, 1);
    AppendNumbered(file, 2);
    const rlim_t size = std::filesystem::file_size(path);
    for (rlim_t through : {0, 1, 10}) {  // bytes of the new record the limit lets through
        SCOPED_TRACE(through);
        {
            dbtest::FileSizeLimit limit(size + through);
            EXPECT_THROW(AppendNumbered(file, 3), EDatabaseError);
        }
        EXPECT_EQ(DbfreadRecords({path}), std::vector<std::string>{"2 intact"});
        EXPECT_EQ(TDbfFile(path, true).RecordCount(), 2u);
    }
    AppendNumbered(file, 3);
    EXPECT_EQ(DbfreadRecords({path}), std::vector<std::string>{"3 intact"});
    EXPECT_EQ(std::filesystem::file_size(path), size + 47);
}

// A writer killed again and again in the middle of its appends, each time resuming on the same
// file: dbfread never shows a record that the header count does not cover, and shows every
// posted record (and at most the one being posted), each one whole.
TEST_F(DbfFileTest, KilledAppendsShowScanningReadersOnlyCountedRecords)
{
    const std::string path = dir_.file("appends.dbf");
    CreateNumbered(path);
    constexpr int kRounds = 50;
    std::mt19937 random(20261210);
    std::vector<std::string> snapshots;
    std::vector<int> reported, counts;
    int posted = 0;
    for (int round = 0; round < kRounds; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            TDbfFile file(path, false);
            const int first = int(file.RecordCount()) + 1;
            for (int id = first; id < first + 300; ++id) {
                AppendNumbered(file, id);
                if (write(fds[1], &id, sizeof id) != sizeof id) _exit(2);
            }
            pause();
            _exit(0);
        }
        close(fds[1]);
        int id = 0;
        if (read(fds[0], &id, sizeof id) == sizeof id) posted = id;  // it runs: now a random while
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 1500)(random)));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        while (read(fds[0], &id, sizeof id) == sizeof id) posted = id;
        close(fds[0]);
        snapshots.push_back(dir_.file("round" + std::to_string(round) + ".dbf"));
        std::filesystem::copy_file(path, snapshots.back());
        reported.push_back(posted);
        counts.push_back(int(TDbfFile(snapshots.back(), true).RecordCount()));
    }
    const std::vector<std::string> seen = DbfreadRecords(snapshots);
    ASSERT_EQ(seen.size(), size_t(kRounds));
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round << ": " << seen[round] << ", header count " << counts[round]
                                        << ", posted " << reported[round]);
        const int shown = std::atoi(seen[round].c_str());
        EXPECT_NE(seen[round].find("intact"), std::string::npos);
        EXPECT_LE(shown, counts[round]) << "a record beyond the header count";
        EXPECT_GE(shown, reported[round]);
        EXPECT_LE(counts[round], reported[round] + 1);
    }
}

namespace {

// Runs a child that appends numbered records to the table in a loop, under ptrace, and kills it
// at the `stop`-th start or end of a pwrite to the file (1: before the first write, 2: after it,
// 3: before the second ...): a kill between any two steps of an append. Answers false when the
// child ended before.
bool KillAtWrite(const std::string& path, int stop, int batch = 1)
{
    const pid_t child = fork();
    if (child == 0) {
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        raise(SIGSTOP);
        TDbfFile file(path, false);
        for (int id = int(file.RecordCount()) + 1; id < 100;) {
            if (batch > 1) file.BeginAppendBatch();
            for (int n = 0; n < batch && id < 100; ++n) AppendNumbered(file, id++);
            if (batch > 1) file.EndAppendBatch();
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    long call = -1;
    int stops = 0;
    while (ptrace(PTRACE_SYSCALL, child, nullptr, nullptr) == 0 && waitpid(child, &status, 0) == child && WIFSTOPPED(status)) {
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) continue;
        __ptrace_syscall_info info{};
        ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info);
        if (info.op == PTRACE_SYSCALL_INFO_ENTRY) call = long(info.entry.nr);
        if (call == SYS_pwrite64 && ++stops == stop) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return true;
        }
    }
    waitpid(child, &status, 0);
    return false;
}

}  // namespace

namespace {

// What a kill at one write stop left: dbfread's view of the killed file, its header count, and
// dbfread's view after one more append resumed on it.
struct KillRound {
    std::string afterKill;
    uint32_t count = 0;
    std::string afterResume;
};

// Kills appends of `batch` records to copies of base at write stops 1 .. stops; the copies are
// named by prefix through file.
std::vector<KillRound> KillAndResumeAtEachWrite(const std::string& base, int stops, int batch,
                                                const std::function<std::string(const std::string&)>& file,
                                                const std::string& prefix)
{
    std::vector<std::string> killed, resumed;
    std::vector<KillRound> rounds;
    for (int stop = 1; stop <= stops; ++stop) {
        const std::string path = file(prefix + "kill" + std::to_string(stop) + ".dbf");
        std::filesystem::copy_file(base, path);
        EXPECT_TRUE(KillAtWrite(path, stop, batch)) << stop;
        killed.push_back(file(prefix + "killed" + std::to_string(stop) + ".dbf"));
        std::filesystem::copy_file(path, killed.back());
        TDbfFile table(path, false);
        rounds.push_back({"", table.RecordCount(), ""});
        AppendNumbered(table, int(table.RecordCount()) + 1);
        resumed.push_back(path);
    }
    const std::vector<std::string> afterKill = DbfreadRecords(killed);
    const std::vector<std::string> afterResume = DbfreadRecords(resumed);
    EXPECT_EQ(afterKill.size(), rounds.size());
    EXPECT_EQ(afterResume.size(), rounds.size());
    for (size_t i = 0; i < rounds.size() && i < afterKill.size() && i < afterResume.size(); ++i) {
        rounds[i].afterKill = afterKill[i];
        rounds[i].afterResume = afterResume[i];
    }
    return rounds;
}

}  // namespace

// A kill before and after every single write of an append (the child stopped by ptrace at
// each): readers that scan to the end mark never see a record the header count does not cover,
// and the next append leaves every record readable, the interrupted one included when its count
// was written.
TEST_F(DbfFileTest, KillAtEachWriteOfAnAppendLeavesCountAndEndMarkAgreeing)
{
    const std::string base = dir_.file("base.dbf");
    CreateNumbered(base);
    {
        TDbfFile file(base, false);
        AppendNumbered(file, 1);
        AppendNumbered(file, 2);
    }
    const std::vector<KillRound> rounds =
        KillAndResumeAtEachWrite(base, 12, 1, [this](const std::string& name) { return dir_.file(name); }, "");
    for (size_t i = 0; i < rounds.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "killed at write stop " << i + 1 << ", header count " << rounds[i].count);
        const int shown = std::atoi(rounds[i].afterKill.c_str());
        EXPECT_NE(rounds[i].afterKill.find("intact"), std::string::npos) << rounds[i].afterKill;
        EXPECT_LE(shown, int(rounds[i].count)) << "a record beyond the header count";
        EXPECT_GE(shown + 1, int(rounds[i].count));
        EXPECT_EQ(rounds[i].afterResume, std::to_string(rounds[i].count + 1) + " intact");
    }
    ASSERT_FALSE(rounds.empty());
    EXPECT_GT(rounds.back().count, 3u) << "the kills went through several appends";
}

// The same for batches of five records, each written in one step: a kill at any write leaves
// dbfread at most the batch behind the header count, never beyond it, and the next append
// finishes every record of the interrupted batch.
TEST_F(DbfFileTest, KillAtEachWriteOfABatchLeavesCountAndEndMarkAgreeing)
{
    constexpr int kBatch = 5;
    const std::string base = dir_.file("batchbase.dbf");
    CreateNumbered(base);
    {
        TDbfFile file(base, false);
        AppendNumbered(file, 1);
    }
    const std::vector<KillRound> rounds =
        KillAndResumeAtEachWrite(base, 12, kBatch, [this](const std::string& name) { return dir_.file(name); }, "batch");
    for (size_t i = 0; i < rounds.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "killed at write stop " << i + 1 << ", header count " << rounds[i].count);
        const int shown = std::atoi(rounds[i].afterKill.c_str());
        EXPECT_NE(rounds[i].afterKill.find("intact"), std::string::npos) << rounds[i].afterKill;
        EXPECT_LE(shown, int(rounds[i].count)) << "a record beyond the header count";
        EXPECT_GE(shown + kBatch, int(rounds[i].count));
        EXPECT_EQ(rounds[i].afterResume, std::to_string(rounds[i].count + 1) + " intact");
    }
    ASSERT_FALSE(rounds.empty());
    EXPECT_GT(rounds.back().count, 1u + kBatch) << "the kills went through several batches";
}

// A batch's records are readable before they are written; the file gets them when the batch
// ends. A batch whose write fails (a size limit here) leaves the table as it was.
TEST_F(DbfFileTest, BatchOfAppendsReachesTheFileWhenItEnds)
{
    const std::string path = dir_.file("batch.dbf");
    CreateNumbered(path);
    TDbfFile file(path, false);
    AppendNumbered(file, 1);
    const auto size = std::filesystem::file_size(path);
    file.BeginAppendBatch();
    for (int id = 2; id <= 4; ++id) AppendNumbered(file, id);
    EXPECT_EQ(file.RecordCount(), 4u);
    std::string record(file.RecordLength(), ' ');
    file.ReadRecord(3, record.data());
    EXPECT_EQ(file.GetValue(record.data(), 1).StringValue(), "record 4");
    EXPECT_EQ(std::filesystem::file_size(path), size) << "written before the batch ended";
    EXPECT_EQ(DbfreadRecords({path}), std::vector<std::string>{"1 intact"});
    file.EndAppendBatch();
    EXPECT_EQ(DbfreadRecords({path}), std::vector<std::string>{"4 intact"});
    EXPECT_EQ(TDbfFile(path, true).RecordCount(), 4u);

    file.BeginAppendBatch();
    for (int id = 5; id <= 7; ++id) AppendNumbered(file, id);
    {
        dbtest::FileSizeLimit limit(std::filesystem::file_size(path) + 10);
        EXPECT_THROW(file.EndAppendBatch(), EDatabaseError);
    }
    EXPECT_EQ(file.RecordCount(), 4u);
    EXPECT_EQ(DbfreadRecords({path}), std::vector<std::string>{"4 intact"});
    AppendNumbered(file, 5);
    EXPECT_EQ(DbfreadRecords({path}), std::vector<std::string>{"5 intact"});
}

// Another program cuts or rewrites the table under an open one. A post then stops with a clear
// reason instead of writing into a file it no longer knows (or dying on a header cut away);
// opened again, the table takes posts as before.
TEST_F(DbfFileTest, TableChangedUnderAnOpenTableIsRefusedClearly)
{
    namespace fs = std::filesystem;
    const std::string path = dir_.file("survey.dbf");
    const auto numbered = [](const std::string& file, int records) {
        fs::remove(file);
        TDbfFile::Create(file, {{"ID", 'N', 6, 0}, {"NAME", 'C', 20, 0}, {"NOTE", 'M', 10, 0}}, 4, 1250);
        TDbfFile table(file, false);
        for (int id = 1; id <= records; ++id) {
            std::string record = table.BlankRecord();
            table.SetValue(record.data(), 0, Variant::Float(id));
            table.SetValue(record.data(), 2, Variant::String("note " + std::to_string(id)));
            table.AppendRecord(record.data());
        }
    };
    const auto rewrite = [](const std::string& file, const std::string& bytes) {
        std::FILE* out = std::fopen(file.c_str(), "r+b");
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(ftruncate(fileno(out), 0), 0);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
        std::fclose(out);
    };
    const struct {
        const char* what;
        std::function<void()> change;
        bool opensAgain;
    } cases[] = {
        {"cut to nothing", [&] { fs::resize_file(path, 0); }, false},
        {"cut to a part of its header", [&] { fs::resize_file(path, 20); }, false},
        {"rewritten with fewer records", [&] {
             numbered(dir_.file("fewer.dbf"), 10);
             rewrite(path, qbtest::ReadFileBytes(dir_.file("fewer.dbf")));
         }, true},
        {"rewritten with other fields", [&] {
             TDbfFile::Create(dir_.file("other.dbf"), {{"ID", 'N', 6, 0}, {"PLACE", 'C', 30, 0}}, 4, 1250);
             rewrite(path, qbtest::ReadFileBytes(dir_.file("other.dbf")));
         }, true},
        {"replaced by another file", [&] {
             numbered(dir_.file("copy.dbf"), 100);
             fs::rename(dir_.file("copy.dbf"), path);
         }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        numbered(path, 100);
        TTable table;
        table.SetTableName(path);
        table.Open();
        table.Last();
        c.change();
        const auto refused = [&](const std::function<void()>& post) {
            try {
                post();
                ADD_FAILURE() << "the post went through";
            } catch (const EDatabaseError& error) {
                EXPECT_NE(error.Message().find("changed by another program"), std::string::npos) << error.Message();
            }
            table.Cancel();
        };
        refused([&] {
            table.Append();
            table.FieldByName("ID").SetAsInteger(101);
            table.Post();
        });
        refused([&] {
            table.Edit();
            table.FieldByName("ID").SetAsInteger(7);
            table.Post();
        });
        refused([&] { table.Delete(); });
        table.Close();
        if (!c.opensAgain) {
            EXPECT_THROW(table.Open(), EDatabaseError);
            continue;
        }
        table.Open();
        const int count = table.RecordCount();
        table.Append();
        table.FieldByName("ID").SetAsInteger(500);
        table.Post();
        EXPECT_EQ(table.RecordCount(), count + 1);
        table.Close();
        EXPECT_EQ(TDbfFile(path, true).RecordCount(), uint32_t(count + 1));
    }
}

namespace {

// The bytes this process has read through read and pread so far.
long long BytesReadByProcess()
{
    std::FILE* io = std::fopen("/proc/self/io", "r");
    if (!io) return -1;
    long long bytes = -1;
    char line[128];
    while (std::fgets(line, sizeof line, io))
        if (std::sscanf(line, "rchar: %lld", &bytes) == 1) break;
    std::fclose(io);
    return bytes;
}

}  // namespace

// Records visited from the last to the first (a text import naming its keys in reverse order)
// read the file about once, as a walk from the first does: the read-ahead runs towards the walk.
TEST_F(DbfFileTest, WalkingEitherWayReadsTheFileAboutOnce)
{
    const std::string path = dir_.file("walk.dbf");
    TDbfFile::Create(path, {{"ID", 'N', 8, 0}}, 4, 1250);
    constexpr uint32_t kRecords = 20000;
    {
        TDbfFile table(path, false);
        table.BeginAppendBatch();
        for (uint32_t id = 1; id <= kRecords; ++id) {
            std::string record = table.BlankRecord();
            table.SetValue(record.data(), 0, Variant::Float(id));
            table.AppendRecord(record.data());
        }
        table.EndAppendBatch();
    }
    const long long fileSize = static_cast<long long>(std::filesystem::file_size(path));
    ASSERT_GE(BytesReadByProcess(), 0) << "no /proc/self/io";
    for (const bool backwards : {false, true}) {
        SCOPED_TRACE(backwards ? "last to first" : "first to last");
        TDbfFile table(path, true);
        std::string record(table.BlankRecord().size(), '\0');
        const long long before = BytesReadByProcess();
        for (uint32_t i = 0; i < kRecords; ++i) {
            const uint32_t index = backwards ? kRecords - 1 - i : i;
            table.ReadRecord(index, record.data());
            ASSERT_EQ(table.GetValue(record.data(), 0).FloatValue(), index + 1);
        }
        EXPECT_LT(BytesReadByProcess() - before, 3 * fileSize);
    }
}

namespace {

// Points a record's memo field at a block, as a hostile or broken file may.
void PointMemoAt(TDbfFile& file, uint32_t index, int field, uint32_t block)
{
    std::string record(file.RecordLength(), ' ');
    file.ReadRecord(index, record.data());
    char digits[16];
    std::snprintf(digits, sizeof digits, "%10u", block);
    std::memcpy(record.data() + file.Fields()[field].Offset, digits, 10);
    file.WriteRecord(index, record.data());
}

}  // namespace

// A memo longer than one value may be (no end mark in a big memo file; a length field of
// megabytes) is refused by the record's number, at once, and the record's other fields and the
// other records still read.
TEST_F(DbfFileTest, MemoLongerThanAValueIsRefusedByItsRecord)
{
    constexpr int kBound = 1000 * 1000;
    const TSqlLimits kept = SqlLimits();
    TSqlLimits limits = kept;
    limits.ValueBytes = kBound;
    SetSqlLimits(limits);
    const TScopeGuard restore([&] { SetSqlLimits(kept); });
    struct Case {
        const char* name;
        int level;
        std::string block;  // written at the end of the memo file, which then grows to 8 MB
    };
    std::string sized("\xFF\xFF\x08\x00", 4);
    sized += std::string("\x08\x00\x30\x00", 4);  // 3 MB + 8
    const Case cases[] = {{"no end mark", 3, std::string(512, 'x')}, {"length field", 4, sized}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir_.file(std::string("huge") + std::to_string(c.level) + ".dbf");
        TDbfFile::Create(path, {{"ID", 'N', 6, 0}, {"NOTE", 'M', 10, 0}}, c.level, 1250);
        {
            TDbfFile file(path, false);
            for (int id = 1; id <= 3; ++id) {
                std::string record = file.BlankRecord();
                file.SetValue(record.data(), 0, Variant::Float(id));
                file.SetValue(record.data(), 1, Variant::String("memo " + std::to_string(id)));
                file.AppendRecord(record.data());
            }
            const std::string memoPath = file.MemoPath();
            const uint64_t end = (std::filesystem::file_size(memoPath) + 511) / 512 * 512;
            {
                std::FILE* memo = std::fopen(memoPath.c_str(), "r+b");
                ASSERT_NE(memo, nullptr);
                std::fseek(memo, long(end), SEEK_SET);
                std::fwrite(c.block.data(), 1, c.block.size(), memo);
                std::fclose(memo);
            }
            std::filesystem::resize_file(memoPath, 8 << 20);
            PointMemoAt(file, 1, 1, uint32_t(end / 512));
        }
        TTable table;
        table.SetTableName(path);
        table.Open();
        std::vector<std::string> seen;
        const auto started = std::chrono::steady_clock::now();
        for (table.First(); !table.Eof(); table.Next()) {
            std::string text = table.FieldByName("ID").AsString() + " " + table.FieldByName("NOTE").DisplayText() + ": ";
            try {
                text += table.FieldByName("NOTE").AsString();
            } catch (const EDatabaseError& e) {
                text += e.what();
            }
            seen.push_back(text);
        }
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
        EXPECT_EQ(seen, (std::vector<std::string>{"1 (MEMO): memo 1",
                                                  "2 (MEMO): The memo of record 2 in " + path +
                                                      " is larger than 1 MB, the longest text a field may hold; it was not read.",
                                                  "3 (MEMO): memo 3"}));
    }
}

namespace {

// IDs 1..count in a table of one numeric field; answers the file's bytes.
std::string NumberedTable(const std::string& path, int count)
{
    TDbfFile::Create(path, {{"ID", 'N', 6, 0}, {"NAME", 'C', 10, 0}}, 4, 1250);
    TTable table;
    table.SetTableName(path);
    table.Open();
    for (int id = 1; id <= count; ++id) {
        table.Append();
        table.FieldByName("ID").SetAsInteger(id);
        table.Post();
    }
    table.Close();
    return qbtest::ReadFileBytes(path);
}

uint32_t HeaderCount(const std::string& bytes)
{
    return uint32_t(uint8_t(bytes[4])) | uint32_t(uint8_t(bytes[5])) << 8 | uint32_t(uint8_t(bytes[6])) << 16 |
           uint32_t(uint8_t(bytes[7])) << 24;
}

}  // namespace

// A table whose tail was cut after its count was written (a power loss where the count reached
// the disk and the records did not) opens with the whole records it holds and says how many the
// header claimed; its first writer keeps the header as found beside it, and the next change
// writes the count the file holds.
TEST_F(DbfFileTest, CountAboveTheRecordsOpensWithTheRecordsHeld)
{
    constexpr int kHeader = 32 + 2 * 32 + 1, kRecord = 1 + 6 + 10;
    const struct {
        const char* what;
        size_t kept;  // bytes of records left
        int whole;
    } cases[] = {
        {"a record and a half cut", 3 * kRecord + 8, 3},
        {"every record cut", 0, 0},
        {"the end mark and one record cut", 4 * kRecord, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qbtest::TempDir fresh;
        const std::string path = fresh.file("cut.dbf");
        const std::string whole = NumberedTable(path, 5);
        const std::string cut = whole.substr(0, kHeader + c.kept);
        qbtest::WriteFileBytes(path, cut);
        const std::string claimed = "counts 5 records, but the file holds " + std::to_string(c.whole) + " whole records";
        {
            TDbfFile reader(path, true);
            EXPECT_EQ(reader.RecordCount(), uint32_t(c.whole));
            EXPECT_NE(reader.CountNote().find(claimed), std::string::npos) << reader.CountNote();
            EXPECT_NE(reader.CountNote().find(path), std::string::npos) << reader.CountNote();
        }
        EXPECT_EQ(qbtest::ReadFileBytes(path), cut) << "a reader changes nothing";
        EXPECT_FALSE(std::filesystem::exists(path + ".header"));

        TTable table;
        table.SetTableName(path);
        table.Open();
        EXPECT_EQ(table.RecordCount(), c.whole);
        EXPECT_NE(table.CountNote().find(path + ".header"), std::string::npos) << table.CountNote();
        EXPECT_EQ(qbtest::ReadFileBytes(path + ".header"), whole.substr(0, kHeader));
        EXPECT_EQ(qbtest::ReadFileBytes(path), cut) << "nothing changes before a change";
        table.Append();
        table.FieldByName("ID").SetAsInteger(9);
        table.Post();
        table.Close();

        std::vector<std::string> expected;
        for (int id = 1; id <= c.whole; ++id) expected.push_back(std::to_string(id) + "|");
        expected.push_back("9|");
        EXPECT_EQ(dbtest::DbfReadRows(path), expected);
        const std::string after = qbtest::ReadFileBytes(path);
        EXPECT_EQ(HeaderCount(after), uint32_t(c.whole + 1));
        EXPECT_EQ(after.size(), size_t(kHeader + (c.whole + 1) * kRecord + 1));
    }
}

// A header counting fewer records than the file holds (a program that did not count them, an
// append cut short): opening for writing keeps every whole record past the count, and a record
// cut short after them, in a table of their own beside it and names that file; the table goes on
// with the records it counts.
TEST_F(DbfFileTest, CountBelowTheRecordsKeepsTheRestAside)
{
    constexpr int kHeader = 32 + 2 * 32 + 1, kRecord = 1 + 6 + 10, kHeld = 30;
    const struct {
        const char* what;
        uint32_t counted;
        size_t torn;  // bytes of a record cut short after the whole ones
    } cases[] = {
        {"30 counted 20", 20, 0},
        {"30 counted 0", 0, 0},
        {"30 counted 20, a record cut short after them", 20, 9},
        {"30 counted 30, a record cut short after them", 30, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qbtest::TempDir fresh;
        const std::string path = fresh.file("few.dbf"), aside = fresh.file("few.past-count.dbf");
        std::string bytes = NumberedTable(path, kHeld);
        const std::string piece = " 99999" + std::string(c.torn - std::min<size_t>(c.torn, 6), 'x');
        bytes = bytes.substr(0, kHeader + kHeld * kRecord) + piece.substr(0, c.torn);
        for (int i = 0; i < 4; ++i) bytes[4 + i] = char(c.counted >> (8 * i));
        qbtest::WriteFileBytes(path, bytes);

        TTable table;
        table.SetTableName(path);
        table.Open();
        EXPECT_EQ(table.RecordCount(), int(c.counted));
        EXPECT_NE(table.CountNote().find(aside), std::string::npos) << table.CountNote();
        std::vector<std::string> past;
        for (int id = int(c.counted) + 1; id <= kHeld; ++id) past.push_back(std::to_string(id) + "|");
        EXPECT_EQ(dbtest::DbfReadRows(aside), past);
        const std::string kept = qbtest::ReadFileBytes(aside);
        EXPECT_EQ(kept.substr(kept.size() - c.torn), piece.substr(0, c.torn)) << "the record cut short is kept too";
        table.Append();
        table.FieldByName("ID").SetAsInteger(99);
        table.Post();
        table.Close();
        EXPECT_EQ(HeaderCount(qbtest::ReadFileBytes(path)), c.counted + 1);
        EXPECT_EQ(qbtest::ReadFileBytes(aside), kept);
        EXPECT_FALSE(std::filesystem::exists(fresh.file("few.past-count-2.dbf"))) << "kept once";
    }
    // Records with memos are kept with their memos, and the name taken is not reused.
    qbtest::TempDir fresh;
    const std::string path = fresh.file("notes.dbf");
    TDbfFile::Create(path, {{"ID", 'N', 6, 0}, {"NOTE", 'M', 10, 0}}, 4, 1250);
    {
        TDbfFile file(path, false);
        std::string record = file.BlankRecord();
        for (int id = 1; id <= 3; ++id) {
            file.SetValue(record.data(), 0, Variant::Float(id));
            file.SetValue(record.data(), 1, Variant::String("memo " + std::to_string(id)));
            file.AppendRecord(record.data());
        }
    }
    std::string bytes = qbtest::ReadFileBytes(path);
    bytes[4] = 1;
    qbtest::WriteFileBytes(path, bytes);
    qbtest::WriteFileBytes(fresh.file("notes.past-count.dbf"), "the user's");
    TTable table;
    table.SetTableName(path);
    table.Open();
    EXPECT_EQ(table.RecordCount(), 1);
    const std::string aside = fresh.file("notes.past-count-2.dbf");
    EXPECT_NE(table.CountNote().find(aside), std::string::npos) << table.CountNote();
    EXPECT_EQ(qbtest::ReadFileBytes(fresh.file("notes.past-count.dbf")), "the user's");
    TTable kept;
    kept.SetTableName(aside);
    kept.Open();
    std::vector<std::string> memos;
    for (kept.First(); !kept.Eof(); kept.Next()) memos.push_back(kept.FieldByName("NOTE").AsString());
    EXPECT_EQ(memos, (std::vector<std::string>{"memo 2", "memo 3"}));
}

// The memo file's next free block lies past the file's end or inside its header: damage, refused
// naming the memo file before anything is written, in every memo layout we write.
TEST_F(DbfFileTest, MemoNextFreeBlockOutsideTheFileIsRefused)
{
    const struct {
        const char* what;
        uint32_t next;
        const char* reason;
    } cases[] = {
        {"far past the end", 0xFFFFFFF0u, "beyond the file's end"},
        {"one past the end", 4, "beyond the file's end"},
        {"the header itself", 0, "inside the header"},
    };
    for (int level : {3, 4}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", level " + std::to_string(level));
            qbtest::TempDir fresh;
            const std::string path = fresh.file("memo.dbf");
            const std::string memoPath = fresh.file("memo.dbt");
            TDbfFile::Create(path, {{"ID", 'N', 6, 0}, {"NOTE", 'M', 10, 0}}, level, 1250);
            {
                TDbfFile file(path, false);
                std::string record = file.BlankRecord();
                file.SetValue(record.data(), 1, Variant::String(std::string(600, 'm')));  // blocks 1 and 2
                file.AppendRecord(record.data());
            }
            std::string memo = qbtest::ReadFileBytes(memoPath);
            ASSERT_EQ((memo.size() + 511) / 512, 3u);
            for (int i = 0; i < 4; ++i) memo[i] = char((c.next >> (8 * i)) & 0xFF);
            qbtest::WriteFileBytes(memoPath, memo);
            const std::string table = qbtest::ReadFileBytes(path);

            TDbfFile file(path, false);
            std::string record = file.BlankRecord();
            try {
                file.SetValue(record.data(), 1, Variant::String("next"));
                ADD_FAILURE() << "no error";
            } catch (const EDatabaseError& e) {
                EXPECT_NE(std::string(e.what()).find(memoPath), std::string::npos) << e.what();
                EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
            }
            ASSERT_EQ(std::filesystem::file_size(memoPath), memo.size()) << "the memo file grew";
            EXPECT_EQ(qbtest::ReadFileBytes(memoPath), memo);
            EXPECT_EQ(qbtest::ReadFileBytes(path), table);
        }
    }
}

// A memo file another program cut short or replaced while the table is open is refused as a
// changed table file is, by every write that would use it.
TEST_F(DbfFileTest, MemoFileChangedByAnotherProgramIsRefused)
{
    const std::pair<const char*, std::function<void(const std::string&)>> changes[] = {
        {"cut short", [](const std::string& memo) { ASSERT_EQ(::truncate(memo.c_str(), 512), 0); }},
        {"replaced", [](const std::string& memo) {
             const std::string bytes = qbtest::ReadFileBytes(memo);
             qbtest::WriteFileBytes(memo + ".new", bytes);
             std::filesystem::rename(memo + ".new", memo);
         }},
    };
    const std::pair<const char*, std::function<void(TDbfFile&)>> writes[] = {
        {"a memo", [](TDbfFile& file) {
             std::string record = file.BlankRecord();
             file.SetValue(record.data(), 1, Variant::String("new memo"));
         }},
        {"an append", [](TDbfFile& file) { file.AppendRecord(file.BlankRecord().data()); }},
        {"a changed record", [](TDbfFile& file) { file.WriteRecord(0, file.BlankRecord().data()); }},
    };
    for (const auto& [change, makeChange] : changes) {
        for (const auto& [what, write] : writes) {
            SCOPED_TRACE(std::string(change) + ", " + what);
            qbtest::TempDir fresh;
            const std::string path = fresh.file("watched.dbf");
            const std::string memoPath = fresh.file("watched.dbt");
            SoundTable(path);
            TDbfFile file(path, false);
            makeChange(memoPath);
            const std::string table = qbtest::ReadFileBytes(path);
            const std::string memo = qbtest::ReadFileBytes(memoPath);
            try {
                write(file);
                ADD_FAILURE() << "no error";
            } catch (const EDatabaseError& e) {
                EXPECT_NE(std::string(e.what()).find("Memo file '" + memoPath + "': the file was changed by another program"),
                          std::string::npos) << e.what();
            }
            EXPECT_EQ(qbtest::ReadFileBytes(path), table);
            EXPECT_EQ(qbtest::ReadFileBytes(memoPath), memo);
        }
    }
}
