#pragma once
// The function editor of a series' "Data Source" page, and the listing of the series that may feed
// a series, which the series tab's "Series" style uses too.

class QComboBox;
class TChartSeries;
class TStringList;

// Fills the lists with the series that may feed series: the components of the series' owner,
// searched recursively, that are series, not internal and accepted by the series' chart as its
// source, each under its display title with itself as object. Every candidate goes to single;
// to chooser only when includeCurrent is set or it does not feed the series already. Either list
// may be null. Lists are added to, not emptied.
void ListSourceCandidates(TStringList* chooser, TStringList* single, TChartSeries& series, bool includeCurrent);

// Selects the combo row named like the ValueSource of the series' mandatory value list, row 0 when
// that is empty or names no row.
void SelectValueSource(const TChartSeries& series, QComboBox& combo);
