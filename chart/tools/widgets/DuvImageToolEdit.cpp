/*
 * Builds the image tool's form from a control table, keeps pointers to the built controls and
 * wires their signals to handlers. The tool is looked up through Tag() whenever it is needed, so
 * loading and the handlers cope with there being none. Loading, browsing or clearing, and
 * filtering end in ShowPicture, which turns the picture's state into the preview, the button
 * caption and the enabled states. The pen editor is made on the first visit to the Border page and
 * from then on refreshed with each load.
 */
#include "chart/tools/widgets/DuvImageToolEdit.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>

#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvFiltersEditor.h"
#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/graphics/DuvPicture.h"
#include "chart/tools/DuvToolsImage.h"
#include "chart/tools/widgets/DuvAnnToolEdit.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

const TControlTable& TChartImageToolEditor::Table()
{
    using K = TControlKind;
    constexpr int top = TopHeight;
    // Built on the first call and kept for the program's life, which the registration below relies
    // on because it stores the table's address. The page control starts at TopHeight and fills the
    // rest of the 230, leaving the strip above to the base form's controls.
    static const TControlTable table = Extended(
        "ChartImageToolEditor", &TChartImageTool::StaticClass, {320, 230},
        {
            {.Kind = K::PageControl, .Name = "PageControl1", .Accessible = "Image pages",
             .Place = {0, top, 320, 230 - top}, .Anchors = faAll},
            {.Kind = K::TabSheet, .Name = "TabImage", .Caption = "Image", .Parent = "PageControl1"},
            {.Kind = K::Picture, .Name = "Image1", .Accessible = "Picture", .Place = {8, 8, 160, 150},
             .Parent = "TabImage"},
            {.Kind = K::Button, .Name = "Button1", .Caption = "B&rowse...", .Accessible = "Browse or clear",
             .Place = {180, 8, 100, 25}, .Parent = "TabImage"},
            {.Kind = K::Button, .Name = "BSave", .Caption = "&Save...", .Place = {180, 40, 100, 25},
             .Parent = "TabImage"},
            {.Kind = K::Button, .Name = "Button2", .Caption = "&Filters...", .Place = {180, 72, 100, 25},
             .Parent = "TabImage"},
            {.Kind = K::TabSheet, .Name = "TabBorder", .Caption = "Border", .Parent = "PageControl1"},
        });
    return table;
}

TChartImageToolEditor::TChartImageToolEditor(QWidget* owner) : TSeriesToolEditor(owner, Table())
{
    // The names repeat those in Table(); a row renamed there must be renamed here too.
    const TBuiltForm& b = Built();
    PageControl1 = b.Get<QTabWidget>("PageControl1");
    TabImage = b.Control("TabImage");
    TabBorder = b.Control("TabBorder");
    Image1 = b.Get<QLabel>("Image1");
    Image1->setAlignment(Qt::AlignCenter);
    Button1 = b.Get<QPushButton>("Button1");
    BSave = b.Get<QPushButton>("BSave");
    Button2 = b.Get<QPushButton>("Button2");
    // Connected last, when the pointers that the handlers use are already set.
    connect(Button1, &QPushButton::clicked, this, Guarded(this, &TChartImageToolEditor::Button1Click));
    connect(BSave, &QPushButton::clicked, this, Guarded(this, &TChartImageToolEditor::BSaveClick));
    connect(Button2, &QPushButton::clicked, this, Guarded(this, &TChartImageToolEditor::Button2Click));
    connect(PageControl1, &QTabWidget::currentChanged, this, Guarded(this, &TChartImageToolEditor::PageControl1Change));
}

// Null both when no object is being edited and when it is of another type, so callers test the
// result.
TChartImageTool* TChartImageToolEditor::Image() const { return dynamic_cast<TChartImageTool*>(Tag()); }

void TChartImageToolEditor::LoadControls()
{
    TSeriesToolEditor::LoadControls();
    ShowPicture();
    // Before the first visit to Border there is no pen editor to refresh; PageControl1Change then
    // makes it with the pen of the tool current at that time.
    if (TChartImageTool* tool = Image(); tool && borderEditor_) borderEditor_->RefreshControls(tool->GetPen());
}

void TChartImageToolEditor::ShowPicture()
{
    TChartImageTool* tool = Image();
    const bool has = tool && tool->Picture()->HasGraphic();
    // The graphic is dereferenced only when there is one. Otherwise the pixmap is null, 0 by 0, so
    // it skips the scaling and empties the label. A 640 by 300 picture in a 160 by 150 label
    // becomes 160 by 75.
    QPixmap preview = has ? QPixmap::fromImage(*tool->Picture()->Graphic()) : QPixmap();
    // A large picture shrinks to the preview keeping its proportions; a small one shows as it is.
    if (preview.width() > Image1->width() || preview.height() > Image1->height())
        preview = preview.scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    Image1->setPixmap(preview);
    // One button does both jobs, and its caption announces what the next click will do. Without a
    // tool it reads as Browse but is disabled.
    Button1->setText(has ? "Clea&r" : "B&rowse...");
    BSave->setEnabled(has);
    Button1->setEnabled(tool != nullptr);
    Button2->setEnabled(tool != nullptr);
}

void TChartImageToolEditor::Button1Click()
{
    TChartImageTool* tool = Image();
    if (!tool) return;
    // The picture's change repaints the chart; a file that is no picture raises here and leaves
    // the picture as it was.
    LoadOrClearPicture(this, *tool->Picture());
    ShowPicture();
}

void TChartImageToolEditor::BSaveClick()
{
    TChartImageTool* tool = Image();
    // Checks for the graphic itself rather than relying on the disabled button, since the handler
    // can also be called directly.
    if (tool && tool->Picture()->GetGraphic()) SaveGraphicAs(this, *tool->Picture()->GetGraphic());
}

void TChartImageToolEditor::Button2Click()
{
    TChartImageTool* tool = Image();
    if (!tool) return;
    EditDuvPictureFilters(this, *tool->Picture());
    // The filters may have changed the image, so the preview is drawn again.
    ShowPicture();
}

void TChartImageToolEditor::PageControl1Change()
{
    // Runs on every page change but embeds the editor once: the pointer test keeps a second visit
    // from adding another one to the same page. With no tool nothing is made, and a later visit
    // tries again.
    if (TChartImageTool* tool = Image(); tool && PageControl1->currentWidget() == TabBorder && !borderEditor_)
        borderEditor_ = EmbedScrolled<TPenDialog>(static_cast<TPen*>(tool->GetPen()), TabBorder);
}

void DuvImageToolEditInitialization()
{
    RegisterEditorFormClass("TChartImageToolEditor", &CreateEditorFormOf<TChartImageToolEditor>,
                            &TChartImageToolEditor::Table());
}

// The name must be the one used to register the form.
void DuvImageToolEditFinalization() { UnregisterEditorFormClass("TChartImageToolEditor"); }
