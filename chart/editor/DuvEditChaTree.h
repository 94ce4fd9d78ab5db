#pragma once
// Tree mode of the chart editor: a tree of the chart's parts on the left of the editor, and
// the sheet or page part of the chosen node in a client panel beside it. The tree's members
// are TChartEditForm's (DuvEditCha.h); this unit holds their code.
//
// What always holds:
//  - the tree is built once, at the form's first show in tree mode; until then, and after
//    LeaveTreeMode, the page controls show as tabs and TreeActive() is false;
//  - the tree owns its nodes; a node holds its kind and its sheet or chart object, which the
//    form and the chart own: the series nodes are made again from the chart (FillSeriesNodes)
//    whenever the series list or the series page adds, removes or reorders series, and a tool
//    or animation node comes and goes with the object the tools page reports;
//  - at most one sheet or page part is in the client panel; every move into it is recorded and
//    put back (PutBackAll) before the next, so each part returns to its page control or parent;
//  - while parts move, the page controls' change handlers do nothing (treeMoving_).
#include <QSize>

#include "chart/editor/DuvEditCha.h"

class QWidget;

// The form's sizing rules, shared with the tree's client panel: the window grows to what a
// sheet's page needs at least rather than squeezing its controls.
void GrowToFit(QWidget* sheet, QSize want);
// What a shown part asks at least: its own least size, or that of a page form embedded in it.
QSize NeededSize(const QWidget* part);
