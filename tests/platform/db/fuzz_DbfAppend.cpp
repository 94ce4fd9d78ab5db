// Feeds arbitrary bytes as the destination of the dBase import (a .dbf and, split at a marker,
// its .dbt): a small table of every field kind is appended to it in one batch, all or nothing,
// and a record of it is edited and posted as an input panel posts. Every step works or raises
// EDatabaseError (or, for a value a field refuses, the library's Exception); a refused batch leaves the record count as it was.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/db/BatchMove.h"
#include "platform/db/DbError.h"
#include "platform/db/Table.h"
#include "support/FuzzFiles.h"

namespace {

void Check(bool condition)
{
    if (!condition) std::abort();
}

const std::string& Folder() { return qbtest::FuzzTempFolder("fuzz_DbfAppend"); }

// The import's source: one record of each field kind, made once.
const std::string& SourcePath()
{
    static const std::string path = [] {
        const std::string made = Folder() + "/source.dbf";
        TTable table;
        table.SetTableName(made);
        table.FieldDefs().Add("ID", ftInteger).Precision = 6;
        table.FieldDefs().Add("NAME", ftString, 12);
        table.FieldDefs().Add("SIZE", ftFloat, 2).Precision = 8;
        table.FieldDefs().Add("SEEN", ftDate);
        table.FieldDefs().Add("OK", ftBoolean);
        table.FieldDefs().Add("NOTE", ftMemo);
        table.CreateTable();
        table.Open();
        for (int i = 1; i <= 3; ++i) {
            table.Append();
            table.FieldByName("ID").SetAsInteger(i);
            table.FieldByName("NAME").SetAsString("pt\xC4\x8D" + std::to_string(i));
            table.FieldByName("SIZE").SetAsFloat(i * 1.25);
            table.FieldByName("OK").SetAsBoolean(i % 2 == 1);
            table.FieldByName("NOTE").SetAsString(std::string(std::size_t(i) * 300, 'n'));
            table.Post();
        }
        return made;
    }();
    return path;
}

int RecordCountOf(const std::string& path)
{
    TTable table;
    table.SetTableName(path);
    table.Open();
    return table.RecordCount();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find("MEMO");
    const std::string path = Folder() + "/dest.dbf";
    const std::string& source = SourcePath();
    // A header that counts more records than the file holds, and what lies past the counted
    // records, are kept beside it when opened for writing.
    for (const auto& entry : std::filesystem::directory_iterator(Folder()))
        for (const char* kept : {"dest.dbf.header", "dest.past-count"})
            if (entry.path().filename().string().rfind(kept, 0) == 0) std::filesystem::remove(entry.path());
    qbtest::WriteFuzzFile(path, input.substr(0, split));
    qbtest::WriteFuzzFile(Folder() + "/dest.dbt", split == std::string_view::npos ? std::string_view() : input.substr(split + 4));

    int before = -1;
    try {
        before = RecordCountOf(path);
    } catch (const EDatabaseError&) {
    }
    // The import: every source record appended, or none.
    try {
        TTable from, to;
        from.SetTableName(source);
        to.SetTableName(path);
        from.Open();
        to.Open();
        TBatchMove move;
        move.Source = &from;
        move.SetDestination(&to);
        move.Mode = batAppend;
        move.AllOrNothing = true;
        move.Execute();
    } catch (const Exception&) {
        if (before >= 0) {
            try {
                Check(RecordCountOf(path) == before);
            } catch (const EDatabaseError&) {
                std::abort();  // a refused import leaves the table as readable as it was
            }
        }
    }
    // A panel's post: the first record edited through every field, then posted.
    try {
        TTable table;
        table.SetTableName(path);
        table.Open();
        table.First();
        if (table.Eof()) table.Append();
        else table.Edit();
        for (int i = 0; i < table.FieldCount(); ++i) {
            try {
                table.Fields().Fields(i).SetAsString(i % 2 ? "1" : "text of a panel");
            } catch (const Exception&) {  // a text the field refuses
            }
        }
        table.Post();
    } catch (const Exception&) {
    }
    return 0;
}
