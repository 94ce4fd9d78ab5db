/*
 * Builds the clustering tool's editor from a table and connects the parts that a plain property
 * binding cannot cover. Bound rows write to the tool through the binder, whose OnWritten then
 * updates what is enabled and, after a change of method, the count and the cluster list. Count and
 * lambda are written by handlers while the user types, and are shown again from the tool when the
 * box is left. The cluster list and memo show the result the tool holds now, and the button is
 * what starts a new run. The editors on the "Format" page are created when first shown, and
 * LoadControls later points the existing ones at the current tool's objects.
 */
#include "chart/tools/widgets/DuvClusteringToolEditor.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvPoEdi.h"
#include "chart/graphics/DuvPen.h"
#include "chart/tools/DuvClusteringTool.h"
#include "chart/tools/widgets/DuvAnnToolEdit.h"
#include "chart/tools/widgets/DuvAxisToolEdit.h"
#include "platform/core/NumText.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"
#include "platform/ui/TypedNumber.h"

namespace {

// Text typed so far that is a whole number; none while it is not one yet.
std::optional<int> TypedInteger(const QLineEdit* edit)
{
    // An empty box, a lone "-", "3.5" and a number too large for int all fail the conversion and
    // give no value. Spaces around the number are accepted, so " 12 " gives 12.
    bool ok = false;
    const int value = edit->text().trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// The cast is unchecked, so this condition may be used just in rows of a table whose edited object
// is a TClusteringTool. Both QT boxes use it.
bool QTChosen(TObject& edited) { return static_cast<TClusteringTool&>(edited).Method() == cmQT; }

// Invariant settings keep the figures in the memo alike whatever the user's locale, so 0.5 under
// "0.000" reads "0.500".
std::string Fixed(const char* mask, double value) { return FormatFloat(mask, value, TFormatSettings::Invariant()); }

}  // namespace

const TControlTable& TClusteringToolEditor::Table()
{
    using K = TControlKind;
    // The form's height is the inherited top part, 250 for the pages and 36 for the button strip.
    // The button starts 6 below the pages and is 25 high, which leaves 5 under it.
    constexpr int top = TopHeight;
    constexpr int pages = 250;
    // A lambda called on the spot lets the caption be set on the table before it becomes const.
    // Rows with a Property are bound by that name, while those with Unbound give the reason why
    // they are not, and their values are handled by the methods below.
    static const TControlTable table = [] {
        TControlTable made = Extended(
        "ClusteringToolEditor", &TClusteringTool::StaticClass, {340, top + pages + 36},
        {
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Clustering pages",
             .Place = {0, top, 340, pages}, .Anchors = faAll},
            {.Kind = K::TabSheet, .Name = "TabView", .Caption = "View", .Parent = "PageControl1"},
            {.Kind = K::CheckBox, .Name = "CBColorEach", .Caption = "&Color Each", .Place = {8, 10, 150, 20},
             .Parent = "TabView", .Property = "ColorEach"},
            {.Kind = K::CheckBox, .Name = "CBBounds", .Caption = "&Bounds", .Place = {8, 34, 150, 20},
             .Parent = "TabView", .Property = "ShowBounds"},
            {.Kind = K::Label, .Name = "LTransp", .Caption = "&Transparency:", .Place = {8, 68, 90, 16},
             .Parent = "TabView", .Buddy = "TBTransp"},
            {.Kind = K::TrackBar, .Name = "TBTransp", .Accessible = "Transparency", .Place = {100, 62, 150, 28},
             .Parent = "TabView", .Property = "Transparency", .Min = 0, .Max = 100},
            {.Kind = K::TabSheet, .Name = "TabCalculate", .Caption = "Calculate", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LMethod", .Caption = "&Method:", .Place = {8, 12, 70, 16},
             .Parent = "TabCalculate", .Buddy = "CBMethod"},
            {.Kind = K::ComboBox, .Name = "CBMethod", .Accessible = "Method", .Place = {82, 8, 180, 22},
             .Parent = "TabCalculate", .Property = "Method",
             .Choices = {"K-Means", "Hierarchical", "Quality Threshold (QT)"}},
            {.Kind = K::Label, .Name = "LDistance", .Caption = "&Distance:", .Place = {8, 40, 70, 16},
             .Parent = "TabCalculate", .Buddy = "CBDistance"},
            {.Kind = K::ComboBox, .Name = "CBDistance", .Accessible = "Distance", .Place = {82, 36, 140, 22},
             .Parent = "TabCalculate", .Property = "Distance",
             .Choices = {"Euclidean", "Squared Euclidean", "Manhattan", "Minkowski", "Sorensen", "Chebyshev"}},
            {.Kind = K::Label, .Name = "LLambda", .Caption = "L&ambda:", .Place = {228, 40, 54, 16},
             .Parent = "TabCalculate", .Buddy = "ELambda"},
            {.Kind = K::Edit, .Name = "ELambda", .Accessible = "Lambda", .Place = {284, 36, 44, 22},
             .Parent = "TabCalculate", .Unbound = kDotNumber},
            {.Kind = K::Label, .Name = "LLinkage", .Caption = "&Linkage:", .Place = {8, 68, 70, 16},
             .Parent = "TabCalculate", .Buddy = "CBLinkage"},
            {.Kind = K::ComboBox, .Name = "CBLinkage", .Accessible = "Linkage", .Place = {82, 64, 150, 22},
             .Parent = "TabCalculate", .Property = "Linkage",
             .Choices = {"None", "Single (Min)", "Complete (Max)", "Average ", "Ward"}},
            {.Kind = K::Label, .Name = "LCount", .Caption = "Count:", .Place = {8, 100, 70, 16}, .Parent = "TabCalculate",
             .Buddy = "ECount"},
            {.Kind = K::Edit, .Name = "ECount", .Accessible = "Count", .Place = {82, 96, 60, 22},
             .Parent = "TabCalculate",
             .Unbound = "the count of the k-means or of the hierarchical object, as the method says"},
            {.Kind = K::Label, .Name = "LDepth", .Caption = "D&epth:", .Place = {160, 100, 50, 16},
             .Parent = "TabCalculate", .Buddy = "UDDepth"},
            {.Kind = K::SpinEdit, .Name = "UDDepth", .Accessible = "Depth", .Place = {214, 96, 60, 22},
             .Parent = "TabCalculate", .Min = 1, .Max = 1000, .Unbound = "shown only: the tool keeps no depth"},
            {.Kind = K::Label, .Name = "LQTMin", .Caption = "QT Min:", .Place = {8, 130, 70, 16},
             .Parent = "TabCalculate", .Buddy = "EQTMin"},
            {.Kind = K::Edit, .Name = "EQTMin", .Accessible = "QT Min", .Place = {82, 126, 60, 22},
             .Parent = "TabCalculate", .Property = "QTClustering.MinCount", .EnabledWhen = QTChosen, .WhileTyped = true},
            {.Kind = K::Label, .Name = "LQTMax", .Caption = "QT Max d:", .Place = {160, 130, 64, 16},
             .Parent = "TabCalculate", .Buddy = "EQTMax"},
            {.Kind = K::Edit, .Name = "EQTMax", .Accessible = "QT Max d", .Place = {228, 126, 60, 22},
             .Parent = "TabCalculate", .Property = "QTClustering.MaxDiameter", .EnabledWhen = QTChosen,
             .WhileTyped = true, .DotDecimals = true},
            {.Kind = K::TabSheet, .Name = "TabClusters", .Caption = "Clusters", .Parent = "PageControl1"},
            {.Kind = K::ListBox, .Name = "LBClusters", .Accessible = "Clusters", .Place = {4, 4, 70, 210},
             .Anchors = faLeft | faTop | faBottom, .Parent = "TabClusters",
             .Unbound = "chooses the cluster whose figures the box shows"},
            {.Kind = K::Memo, .Name = "Memo1", .Accessible = "Cluster statistics", .Place = {80, 4, 252, 210},
             .Anchors = faAll, .Parent = "TabClusters", .ReadOnly = true},
            {.Kind = K::TabSheet, .Name = "TabFormat", .Caption = "Format", .Parent = "PageControl1"},
            {.Kind = K::PageControl, .Name = "PageFormat", .Accessible = "Format pages", .Place = {0, 0, 334, 222},
             .Anchors = faAll, .Parent = "TabFormat"},
            {.Kind = K::TabSheet, .Name = "TabCentroids", .Caption = "Centroids", .Parent = "PageFormat"},
            {.Kind = K::TabSheet, .Name = "TabCenter", .Caption = "Center", .Parent = "PageFormat"},
            {.Kind = K::TabSheet, .Name = "TabBorder", .Caption = "Border", .Parent = "PageFormat"},
            {.Kind = K::TabSheet, .Name = "TabPattern", .Caption = "Pattern", .Parent = "PageFormat"},
            {.Kind = K::Button, .Name = "Button4", .Caption = "&Recalculate", .Place = {8, top + pages + 6, 100, 25},
             .Anchors = faLeft | faBottom},
        });
        made.Caption = "Clustering Tool";
        return made;
    }();
    return table;
}

TClusteringToolEditor::TClusteringToolEditor(QWidget* owner) : TSeriesToolEditor(owner, Table())
{
    const TBuiltForm& b = Built();
    // The names asked for here must match the Name fields of the table, and the widget type must
    // fit the row's Kind. A row renamed in one place has to be renamed in the other.
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabView = b.Control("TabView");
    TabCalculate = b.Control("TabCalculate");
    TabClusters = b.Control("TabClusters");
    TabFormat = b.Control("TabFormat");
    PageFormat = b.Get<QTabWidget>("PageFormat");
    TabCentroids = b.Control("TabCentroids");
    TabCenter = b.Control("TabCenter");
    TabBorder = b.Control("TabBorder");
    TabPattern = b.Control("TabPattern");
    ECount = b.Get<QLineEdit>("ECount");
    LLambda = b.Get<QLabel>("LLambda");
    ELambda = b.Get<QLineEdit>("ELambda");
    UDDepth = b.Get<QSpinBox>("UDDepth");
    LBClusters = b.Get<QListWidget>("LBClusters");
    Memo1 = b.Get<QPlainTextEdit>("Memo1");
    Button4 = b.Get<QPushButton>("Button4");
    // The first page is chosen before currentChanged is connected below, so opening the form does
    // not run PageFormatChange.
    PageControl1->setCurrentWidget(TabView);
    // Runs after a bound control has written to the tool. Enabling is refreshed whichever row it
    // was, because both the method and the distance decide which boxes can be used.
    Binder()->OnWritten = [this](const TControlRow& row) {
        ShowEnabling();
        // Another method counts its clusters in its own object and has its own last result.
        if (SameIdent(row.Name, "CBMethod")) {
            ShowSettings();
            RefreshClusters();
        }
    };
    // Typing writes each value as soon as it is one; leaving the box shows the value kept.
    connect(ECount, &QLineEdit::textEdited, this, Guarded(this, &TClusteringToolEditor::ECountChange));
    // textEdited comes from the user's typing and not from setText, so showing a value in these
    // boxes does not write it back.
    connect(ELambda, &QLineEdit::textEdited, this, Guarded(this, &TClusteringToolEditor::ELambdaChange));
    for (QLineEdit* edit : {ECount, ELambda})
        connect(edit, &QLineEdit::editingFinished, this, [this] {
            // Text that was not taken, such as an empty count or a lambda of "0", is replaced here
            // by the value the tool still holds.
            if (!Loading()) ShowSettings();
        });
    connect(Button4, &QPushButton::clicked, this, Guarded(this, &TClusteringToolEditor::Button4Click));
    connect(LBClusters, &QListWidget::currentRowChanged, this, Guarded(this, &TClusteringToolEditor::LBClustersClick));
    // Both tab controls lead to the same handler, because a format page comes into view either by
    // switching among the inner tabs or by opening "Format" itself.
    connect(PageFormat, &QTabWidget::currentChanged, this, Guarded(this, &TClusteringToolEditor::PageFormatChange));
    connect(PageControl1, &QTabWidget::currentChanged, this, Guarded(this, &TClusteringToolEditor::PageFormatChange));
}

// Null when there is no tag or when it is of another class. The methods below test for that before
// they use the tool.
TClusteringTool* TClusteringToolEditor::Clustering() const { return dynamic_cast<TClusteringTool*>(Tag()); }

// Returns a reference into the tool's own object, so ShowSettings reads and ECountChange writes
// through the same choice. With QT chosen it falls to the hierarchical count, which is then shown
// in a disabled box.
int& TClusteringToolEditor::CountOf(TClusteringTool& tool) const
{
    return tool.Method() == cmKMeans ? tool.KMeans()->NumClusters : tool.Hierarchical()->NumClusters;
}

// Called to show the tool now edited, which may differ from the one shown before. Editors already
// embedded must be handed the new tool's objects, or they would go on showing the former ones.
// Those still null are left alone, since PageFormatChange will create them from the tool current
// at that time.
void TClusteringToolEditor::LoadControls()
{
    TSeriesToolEditor::LoadControls();
    ShowSettings();
    ShowEnabling();
    RefreshClusters();
    TClusteringTool* tool = Clustering();
    if (!tool) return;
    if (centroidsEditor_) centroidsEditor_->RefreshControls(tool->Centroids());
    if (centerEditor_) centerEditor_->RefreshControls(tool->Centers());
    if (borderEditor_) borderEditor_->RefreshControls(&tool->Pen());
    if (patternEditor_) patternEditor_->RefreshControls(&tool->Brush());
}

void TClusteringToolEditor::ShowSettings()
{
    TClusteringTool* tool = Clustering();
    if (!tool) return;
    const QSignalBlocker quiet1(ECount), quiet2(ELambda);
    ECount->setText(QString::number(CountOf(*tool)));
    ShowDotNumber(ELambda, tool->MinkowskiLambda());
}

// The count box is for the two methods other than QT, depth for the hierarchical one, and lambda
// with its label for the Minkowski distance. With K-Means and Euclidean, for example, the count is
// enabled while depth and lambda are not. The QT boxes are not set here, since their rows carry
// their own condition.
void TClusteringToolEditor::ShowEnabling()
{
    TClusteringTool* tool = Clustering();
    if (!tool) return;
    const bool qt = tool->Method() == cmQT;
    const bool minkowski = tool->Distance() == dmMinkowski;
    ECount->setEnabled(!qt);
    UDDepth->setEnabled(tool->Method() == cmHierarchical);
    ELambda->setEnabled(minkowski);
    LLambda->setEnabled(minkowski);
}

// Fills the list from the tool's present result and selects the first cluster. Without a tool or a
// result the list stays empty. The items are the indices from 0, and ShowCluster relies on the row
// number being the cluster's index.
void TClusteringToolEditor::RefreshClusters()
{
    TClusteringTool* tool = Clustering();
    TCluster* clusters = tool ? tool->CurrentClusters() : nullptr;
    {
        // Clearing and filling can change the current row, which would run ShowCluster against a
        // half-filled list.
        const QSignalBlocker quiet(LBClusters);
        LBClusters->clear();
        for (int i = 0; clusters && i < clusters->Count(); ++i) LBClusters->addItem(QString::number(i));
    }
    {
        const QSignalBlocker quiet(LBClusters);
        if (LBClusters->count() > 0) LBClusters->setCurrentRow(0);
    }
    // The selection above was made silently, so the memo is updated here once. The call is also
    // needed for an empty list, where it clears the old figures.
    ShowCluster();
}

// Writes while the user types: entering "12" stores 1 and then 12. Text that is no whole number
// leaves the stored count as it was.
void TClusteringToolEditor::ECountChange()
{
    TClusteringTool* tool = Clustering();
    if (!tool || Loading()) return;
    if (const std::optional<int> count = TypedInteger(ECount)) CountOf(*tool) = *count;
}

// The test for zero is made after the cast to float, so a tiny value such as 1e-60, which is not
// zero as a double, is held back too. Otherwise it would reach the tool as 0.
void TClusteringToolEditor::ELambdaChange()
{
    TClusteringTool* tool = Clustering();
    if (!tool || Loading()) return;
    // "0" on the way to "0.5" is no lambda yet: the tool would refuse it.
    if (const std::optional<double> lambda = TypedNumber(ELambda, TTypedDecimals::Dot); lambda && static_cast<float>(*lambda) != 0)
        tool->SetMinkowskiLambda(static_cast<float>(*lambda));
}

void TClusteringToolEditor::Button4Click()
{
    TClusteringTool* tool = Clustering();
    if (!tool) return;
    // The list must be refreshed after the run and not before, because it is filled from the
    // clusters the tool holds at that moment.
    tool->RunClustering();
    RefreshClusters();
}

void TClusteringToolEditor::LBClustersClick() { ShowCluster(); }

void TClusteringToolEditor::ShowCluster()
{
    TClusteringTool* tool = Clustering();
    TCluster* clusters = tool ? tool->CurrentClusters() : nullptr;
    const int row = LBClusters->currentRow();
    // The list is a copy of indices taken at the last refresh, so the row is checked against the
    // clusters as they are now. Qt gives -1 as the row when nothing is selected.
    if (!clusters || row < 0 || row >= clusters->Count()) {
        Memo1->clear();
        return;
    }
    const TCluster& cluster = *clusters->Cluster(row);
    const TClusterItem centre = tool->ClusterCenter(cluster);
    const TClusterStatistics statistics = tool->ClusterStatistics(cluster);
    // The center is shown with three decimals and the statistics with four. An absent correlation
    // leaves its label with nothing after it, so the memo keeps the same five lines for every
    // cluster.
    const std::vector<std::string> lines{
        "Points: " + std::to_string(cluster.Points().size()),
        "Center: " + Fixed("0.000", centre.X) + " " + Fixed("0.000", centre.Y),
        "Covariance: " + Fixed("0.0000", statistics.Covariance),
        // Without spread in X or Y there is no correlation to show.
        "Correlation: " + (statistics.Correlation ? Fixed("0.0000", *statistics.Correlation) : std::string()),
        "Sum of Squares: " + Fixed("0.0000", statistics.SumOfSquares),
    };
    QStringList text;
    for (const std::string& line : lines) text << QString::fromStdString(line);
    Memo1->setPlainText(text.join('\n'));
}

// Creates the editor of the visible format page on its first showing and keeps it. The pointer
// test prevents a second editor in the same page when the user comes back to it.
void TClusteringToolEditor::PageFormatChange()
{
    TClusteringTool* tool = Clustering();
    // The handler also runs for changes of the outer tabs, and there is nothing to create while
    // another page than "Format" is open.
    if (!tool || PageControl1->currentWidget() != TabFormat) return;
    QWidget* page = PageFormat->currentWidget();
    if (page == TabCentroids && !centroidsEditor_)
        centroidsEditor_ = EmbedScrolled<TSeriesPointerEditor>(tool->Centroids(), TabCentroids);
    if (page == TabCenter && !centerEditor_)
        centerEditor_ = EmbedScrolled<TSeriesPointerEditor>(tool->Centers(), TabCenter);
    if (page == TabBorder && !borderEditor_)
        borderEditor_ = EmbedScrolled<TPenDialog>(static_cast<TPen*>(&tool->Pen()), TabBorder);
    if (page == TabPattern && !patternEditor_) patternEditor_ = EmbedScrolled<TBrushDialog>(&tool->Brush(), TabPattern);
}

void DuvClusteringToolEditorInitialization()
{
    // The name is the key by which the form is withdrawn again, so it must stay the same text as
    // in the finalization below.
    RegisterEditorFormClass("TClusteringToolEditor", &CreateEditorFormOf<TClusteringToolEditor>,
                            &TClusteringToolEditor::Table());
}

void DuvClusteringToolEditorFinalization() { UnregisterEditorFormClass("TClusteringToolEditor"); }
