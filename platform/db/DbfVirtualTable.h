#pragma once
// The SQLite virtual-table module "dbf": one dBase table file as an SQLite table whose rowid is
// the record index. Reads skip deleted records; INSERT, UPDATE and DELETE write the file through
// TDbfFile at once, each record checked whole before it is written, and a statement that fails
// takes its changes back from every table it wrote (its appends cut off, changed records put back).
//
// A number field of more digits than a double keeps (NUMERIC(20,0)) is declared NUMERIC TEXT
// with the collation DECIMAL: its values are the field's text ("12345678901234567890"), equal,
// ordered, grouped and found by MIN and MAX by their exact value, and copied digit for digit; a
// number computed from them is a double, and a double past 2^53 is not written into such a field.
#include <string>

struct sqlite3;

// What CREATE VIRTUAL TABLE ... USING dbf needs: the file it stands for (set just before).
struct TDbfModuleContext {
    std::string PendingPath;
};

void RegisterDbfModule(sqlite3* db, TDbfModuleContext* context);

// The declared column type of a dBase field (CHARACTER(20), NUMERIC(8,2), DATE, BOOLEAN, ...).
std::string DeclaredTypeOfField(char type, int length, int decimals);
