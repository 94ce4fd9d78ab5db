/*
 * Fills a chart series from cell ranges of a worksheet. LoadData first gathers the values, the
 * further lists and the labels into local vectors, converting cells to numbers on the way, so a
 * bad cell raises while the series is still untouched. Only then does it clear and refill the
 * series with updates suspended. The sheet and range setters close the source on a change, so data
 * loaded under old settings does not pass for current.
 */
#include "chart/output/DuvExcelSource.h"

#include <algorithm>

#include "chart/engine/DuvProcs.h"
#include "chart/output/DuvSpreadsheet.h"
#include "chart/series/RuRazaziSeries.h"
#include "platform/core/NumText.h"
#include "platform/core/ScopeGuard.h"

namespace {

// A ValueSource naming a range: the parts before and after the first ":".
bool SplitRange(const std::string& text, std::string& from, std::string& to)
{
    // "B2:B10" gives "B2" and "B10". Without a colon both parts come back empty, which callers
    // take as no range.
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) {
        from.clear();
        to.clear();
        return false;
    }
    from = text.substr(0, colon);
    to = text.substr(colon + 1);
    return true;
}

// One column read down, else the first row read across.
std::vector<const TSheetCell*> LineOf(const std::vector<TSheetCell>& cells, const TCellRect& rect)
{
    // The pointers lead into cells, which must outlive the result. Cells lie row by row, so for a
    // range of 3 rows and 2 columns the first two entries are the first row and the rest is left
    // out.
    std::vector<const TSheetCell*> line;
    if (rect.Cols() == 1)
        for (const TSheetCell& cell : cells) line.push_back(&cell);
    else
        for (int c = 0; c < rect.Cols(); ++c) line.push_back(&cells[std::size_t(c)]);
    return line;
}

// The start of a text for a message: a cell may hold megabytes.
std::string Excerpt(const std::string& text)
{
    constexpr std::size_t kMost = 40;
    if (text.size() <= kMost) return text;
    // Bytes of the form 10xxxxxx continue a UTF-8 character. When a two-byte character fills bytes
    // 39 and 40, the cut moves from 40 back to 39 and drops it whole.
    std::size_t end = kMost;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;  // not inside a character
    return text.substr(0, end) + "...";
}

// A text cell converts as the user's number text does; one that is no number raises.
double CellNumber(const TSheetCell& cell)
{
    switch (cell.Kind) {
    case TSheetCell::ckNumber: return cell.Value;
    case TSheetCell::ckText: {
        double value = 0;
        if (!TryStrToFloat(cell.Text(), value))
            throw EConvertError("'" + Excerpt(cell.Text()) + "' is not a valid floating point value");
        return value;
    }
    // An empty cell counts as 0, so it still takes up a point and later values keep their places.
    case TSheetCell::ckEmpty: break;
    }
    return 0;
}

std::vector<double> Numbers(const std::vector<const TSheetCell*>& line)
{
    std::vector<double> values;
    values.reserve(line.size());
    for (const TSheetCell* cell : line) values.push_back(CellNumber(*cell));
    return values;
}

}  // namespace

void TDuvExcelSource::DeclareProperties(TPropertyDeclarer<TDuvExcelSource>& p)
{
    using C = TDuvExcelSource;
    p.String("WorkSheet", &C::WorkSheet, &C::SetWorkSheet);
    p.String("RangeFrom", &C::RangeFrom, &C::SetRangeFrom);
    p.String("RangeTo", &C::RangeTo, &C::SetRangeTo);
    p.String("LabelsFrom", &C::LabelsFrom, &C::SetLabelsFrom);
    p.String("LabelsTo", &C::LabelsTo, &C::SetLabelsTo);
}

// Closes even when the name is the same, unlike ChangeAndClose, and does so before the base class
// takes the new name.
void TDuvExcelSource::SetFileName(const std::string& value)
{
    Close();
    TDuvSeriesSourceFile::SetFileName(value);
}

// An equal value leaves the source open, so setting a property again to what it holds costs no
// reload.
void TDuvExcelSource::ChangeAndClose(std::string& field, const std::string& value)
{
    if (field == value) return;
    field = value;
    Close();
}

std::string TDuvExcelSource::GetDescription() const { return "Excel"; }

void TDuvExcelSource::LoadData()
{
    auto* series = dynamic_cast<TChartSeries*>(Series());
    // Without a chart series to fill there is nothing to do, and no file is opened.
    if (!series) return;
    if (FileName().empty()) throw Exception("Excel file empty");
    std::unique_ptr<TSpreadsheetFile> file = TSpreadsheetFile::Open(FileName());
    const int sheet = file->SheetIndex(workSheet_);

    std::string from = rangeFrom_, to = rangeTo_;
    // The series' own range serves only when RangeFrom is empty, and it then replaces RangeTo as
    // well, so the two ends come from one place.
    if (from.empty()) SplitRange(series->MandatoryList()->ValueSource(), from, to);
    const TCellRect valueRect = CellRange(from, to);
    // A single cell is no range: the series stays as it is.
    if (valueRect.Rows() == 1 && valueRect.Cols() == 1) return;

    // Everything is read and converted before the series changes.
    const std::vector<double> values = Numbers(LineOf(file->ReadRange(sheet, valueRect), valueRect));
    struct TListValues {
        TChartValueList* List;
        std::vector<double> Values;
    };
    std::vector<TListValues> others;
    const TChartValueLists& lists = series->ValueLists();
    for (int i = 0; i < lists.Count(); ++i) {
        TChartValueList* list = lists[i];
        std::string listFrom, listTo;
        // The mandatory list is skipped because its numbers are already in values. A list whose
        // ValueSource is not a full range, such as "B2" or "B2:", is passed over without an error.
        if (list == series->MandatoryList() || !SplitRange(list->ValueSource(), listFrom, listTo) || listFrom.empty() ||
            listTo.empty())
            continue;
        const TCellRect rect = CellRange(listFrom, listTo);
        others.push_back({list, Numbers(LineOf(file->ReadRange(sheet, rect), rect))});
    }
    std::vector<std::string> labels;
    if (!labelsFrom_.empty() && !labelsTo_.empty()) {
        const TCellRect rect = CellRange(labelsFrom_, labelsTo_);
        const std::vector<TSheetCell> cells = file->ReadRange(sheet, rect);
        // Takes the first cell of each row: in a range two columns wide, row 2 (counted from 0)
        // starts at cell 4.
        for (int r = 0; r < rect.Rows(); ++r) labels.push_back(cells[std::size_t(r) * std::size_t(rect.Cols())].Text());
    }

    series->SuspendUpdates();
    {
        // The guard resumes updates even when a call below raises, so the series cannot stay
        // suspended.
        TScopeGuard resume([series] { series->ResumeUpdates(); });
        // The points must exist before the other lists and labels are set, since those are written
        // by point index.
        series->ClearPoints();
        for (double value : values) series->AddPointY(value);
        // A range longer than the points is cut at the last point.
        for (const TListValues& other : others) {
            // With 6 points, a list of 10 values writes 6 and a list of 3 writes only the first 3
            // points.
            const int count = std::min<int>(int(other.Values.size()), series->PointCount());
            for (int i = 0; i < count; ++i) other.List->SetValueAt(i, other.Values[std::size_t(i)]);
        }
        const int labelCount = std::min<int>(int(labels.size()), series->PointCount());
        for (int i = 0; i < labelCount; ++i) series->SetPointLabel(i, labels[std::size_t(i)]);
    }
    // Comes after the guard's block, so updates are running again when the change is announced.
    series->NotifyDataChanged();
}

std::vector<std::string> WorkbookSheetNames(const std::string& fileName)
{
    // Opens the workbook anew on each call; the file object is gone when the statement ends.
    return TSpreadsheetFile::Open(fileName)->SheetNames();
}

void DuvExcelSourceInitialization()
{
    RegisterClassForStreaming(TDuvExcelSource::StaticClass());
    SeriesSourceClasses().push_back(&TDuvExcelSource::StaticClass());
}

void DuvExcelSourceFinalization()
{
    // Removes every entry equal to the class, so a repeated start-up leaves none behind.
    std::erase(SeriesSourceClasses(), &TDuvExcelSource::StaticClass());
}
