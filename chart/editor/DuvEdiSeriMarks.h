#pragma once
// The series page's "Marks" tab: the marks of the series the page shows, their children
// ("Text"), symbol, arrow, margins and a gallery of looks. Its handlers are TFormDuvSeries's
// (DuvEdiSeri.h); this unit holds their code and the looks the gallery offers.
//
// What always holds:
//  - every control edits the marks of the page's series the moment it changes; nothing is kept
//    apart from the series;
//  - the children list is made again only when the series changes; its row 0 is the marks
//    themselves, row r the child r-1;
//  - the "Format" editor of the chosen row is made on its first visit and freed when the row
//    or the series changes, so it never edits a shape that went;
//  - the looks' chart (nine bar series, six with a look) is made with the page and owned by it;
//    the gallery's charts are made at its first visit and only their first chart follows the
//    series after that.
#include <vector>

#include "chart/editor/DuvEdiSeri.h"

class QCheckBox;
class TCustomChart;
class TSeriesMarks;

// The marks' check boxes whose flags the marks do not publish (the others are bound rows).
struct TMarksFlag {
    QCheckBox* TFormDuvSeries::*Box;
    bool (*Get)(const TSeriesMarks&);
    void (*Set)(TSeriesMarks&, bool);
};
const std::vector<TMarksFlag>& MarksFlags();

// "Multi line" means something only for the marks styles that put two texts together; series
// is the series the page edits.
bool MultiLineMarks(TObject& series);

// Nine bar series; the six active ones carry the looks the gallery offers.
void BuildMarksTemplates(TCustomChart& chart);
