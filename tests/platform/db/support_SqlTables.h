#pragma once
// A small survey table for the SQL and batch-move tests, and the text of a dataset's rows.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/db/BatchMove.h"

class TDataSet;

namespace dbtest {

// data.dbf in `folder`: ID N(6,0), NAME C(20), AGE N(5,1), BORN D, SMOKER L, TOWN C(10), NOTE M.
//   1 Karel  30.5 1990-01-15 T Brno  "likes tea"
//   2 karla  25   1995-06-01 F Praha
//   3 Kamil  -    1980-12-31 F Brno  "x"
//   4 Eva    41   -          T Praha
//   5 Zdena  25   2001-03-03 - -
//   6 O'Neil 60   1961-07-20 F Brno
std::string MakeSurveyTable(const std::string& folder);

// Every row as its fields' texts joined by '|' ("NULL" for a null field), from the first record.
std::vector<std::string> RowTexts(TDataSet& dataSet);

// Rows of a dBase file as python3-dbfread reads them: one line per record, values joined by '|'
// (None for a missing value, "" for blank text, dates ISO), deleted records left out.
std::vector<std::string> DbfReadRows(const std::string& path);

// A batch move into path as the table window's "Copy" makes it (the kind of file by its
// extension: .txt text, .db Paradox, else dBase); answers the records moved.
int CopyInto(const std::string& path, TDataSet& source, TBatchMode mode = batCopy,
             std::function<bool(int done, int total)> progress = {});

// Every entry of a folder by name: a file's bytes, "-> <target>" for a link, "folder" for a folder,
// "special" for anything else (a FIFO).
std::map<std::string, std::string> FolderState(const std::string& folder);

}  // namespace dbtest
