#pragma once
// The series list's groups panel of the chart editor. Its members are TChartEditForm's
// (DuvEditCha.h); this unit holds their code.
//
// What always holds:
//  - the panel and its buttons show with ceGroups only; its rows are "(all)" (with ceGroupAll)
//    and then one per group of the chart's series list, in that order;
//  - the groups belong to the chart's series list, never to the panel: the rows are made again
//    from the chart (FillGroups) after every change the panel makes and whenever it shows;
//  - the chosen row is the series list's filter: its group, or every series on "(all)";
//  - while the rows are made again (fillingGroups_) the list's signals change nothing.
#include "chart/editor/DuvEditCha.h"
