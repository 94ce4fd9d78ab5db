/*
 * Builds the editor of TImageBarSeries: a preview of the picture, buttons that load or clear,
 * filter or choose it, and an added tab with the general bar editor. LoadSeries draws the preview
 * from the series, and the buttons change the picture through Edit. On the first show the bar
 * editor is inserted, and inside a series page a timer then visits its tab once and returns.
 */
#include "chart/series-ext/widgets/DuvImaEd.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "chart/editor/DuvBarEdit.h"
#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvEdiSeri.h"
#include "chart/editor/DuvSourceEdit.h"
#include "chart/editor/DuvFiltersEditor.h"
#include "chart/graphics/DuvPicture.h"
#include "chart/series-ext/ImageBar.h"
#include "chart/series-ext/widgets/DuvEditorTabs.h"

namespace {

// Tiling needs a picture to tile.
bool HasImage(TObject& series)
{
    // Another kind of series gives null and thus false; a null Graphic() means that no picture is
    // loaded.
    auto* bars = dynamic_cast<TImageBarSeries*>(&series);
    return bars && bars->Image()->Graphic();
}

const TControlTable& ImageBarTable()
{
    using K = TControlKind;
    // HasImage decides whether the Tiled box is enabled, apart from its binding to ImageTiled.
    static const TControlTable table{
        .Name = "ImageBarSeriesEditor",
        .Caption = "Image Bar",
        .DesignClient = {300, 150},
        .Edited = &TImageBarSeries::StaticClass,
        .Rows = {
            {.Kind = K::GroupBox, .Name = "GBImage", .Caption = "Image:", .Place = {8, 4, 170, 138}},
            {.Kind = K::Picture, .Name = "Image1", .Hint = "Image", .Place = {8, 20, 90, 82}, .Parent = "GBImage"},
            {.Kind = K::Button, .Name = "BBrowse", .Caption = "B&rowse...", .Accessible = "Browse or clear the image",
             .Place = {8, 106, 90, 25}, .Parent = "GBImage"},
            {.Kind = K::CheckBox, .Name = "CBTiled", .Caption = "&Tiled", .Place = {104, 24, 62, 20}, .Parent = "GBImage",
             .Property = "ImageTiled", .EnabledWhen = &HasImage},
            {.Kind = K::CheckBox, .Name = "CBTransp", .Caption = "Tr&ansparent", .Place = {186, 10, 110, 20},
             .Property = "ImageTransparent"},
            {.Kind = K::Button, .Name = "Button1", .Caption = "&Filters...", .Place = {186, 40, 90, 25}},
            {.Kind = K::Button, .Name = "Button2", .Caption = "&Gallery...", .Place = {186, 72, 90, 25}},
        },
    };
    return table;
}

}  // namespace

const TControlTable& TImageBarSeriesEditor::Table() { return ImageBarTable(); }

TImageBarSeriesEditor::TImageBarSeriesEditor(QWidget* owner) : TSeriesEditorForm(owner, Table(), "", "", {})
{
    const TBuiltForm& b = Built();
    Image1 = b.Get<QLabel>("Image1");
    BBrowse = b.Get<QPushButton>("BBrowse");
    Button1 = b.Get<QPushButton>("Button1");
    Button2 = b.Get<QPushButton>("Button2");
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setFrameShape(QFrame::Box);
    // A single shot of 1 ms fires from the event loop, so its work runs only after the FormShow
    // that started it has returned.
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(1);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    connect(BBrowse, &QPushButton::clicked, this, [this] { BBrowseClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

TImageBarSeries* TImageBarSeriesEditor::ImageBar() const { return dynamic_cast<TImageBarSeries*>(Series()); }

// Null before the first show, and again once the inserted editor has been destroyed, because bar_
// is a guarded pointer.
TBarSeriesEditor* TImageBarSeriesEditor::BarEditor() const { return dynamic_cast<TBarSeriesEditor*>(bar_.data()); }

void TImageBarSeriesEditor::FormShow()
{
    TSeriesEditorForm::FormShow();
    // On later shows bar_ is still set, so neither a second tab nor another timer run follows.
    if (!ImageBar() || bar_) return;
    bar_ = InsertBarEditorTab(*this, Series());
    // The picture is the bars' look: the bar style list would only fight it.
    if (TBarSeriesEditor* bar = BarEditor()) {
        bar->LStyle->hide();
        bar->CBBarStyle->hide();
    }
    // Outside a series page there are no tabs to switch between, so the timer stays idle.
    if (InsideSeriesPage()) Timer1->start();
}

void TImageBarSeriesEditor::LoadSeries()
{
    TImageBarSeries* series = ImageBar();
    if (!series) return;
    const QImage* image = series->Image()->Graphic();
    // The picture is fitted inside the label less 2 pixels each way and keeps its proportions.
    // With the label at its table size of 90 by 82 the room is 88 by 80, so a 200 by 100 image
    // becomes 88 by 44.
    if (image && !image->isNull())
        Image1->setPixmap(QPixmap::fromImage(image->scaled(Image1->size() - QSize(2, 2), Qt::KeepAspectRatio)));
    else
        Image1->clear();
    // Only the pointer counts here: an image object that is present but empty leaves the preview
    // blank, yet the button offers to clear it.
    BBrowse->setText(image ? QStringLiteral("Clea&r") : QStringLiteral("B&rowse..."));
}

void TImageBarSeriesEditor::BBrowseClick()
{
    // One button serves both actions, and LoadSeries sets its caption to the one that applies.
    Edit<TImageBarSeries>([this](TImageBarSeries& s) { LoadOrClearPicture(this, *s.Image()); });
}

void TImageBarSeriesEditor::Button1Click()
{
    Edit<TImageBarSeries>([this](TImageBarSeries& s) { EditDuvPictureFilters(this, *s.Image()); });
}

void TImageBarSeriesEditor::Button2Click()
{
    Edit<TImageBarSeries>([this](TImageBarSeries& s) { TBrushDialog::ChooseImage(this, *s.Image()); });
}

void TImageBarSeriesEditor::Timer1Timer()
{
    TFormDuvSeries* host = TFormDuvSeries::HostOf(this);
    // The bar editor may have gone between the start of the timer and this call, so it is checked
    // again.
    if (!host || !bar_) return;
    // Visiting the "Bar" tab once lays it out; then the user is back where the editor opened.
    QWidget* own = nullptr;
    // Climbs from this form to the ancestor that is itself a page of PageSeries; indexOf gives -1
    // for widgets that are not pages. If none is found, own stays null and the switch back is
    // skipped.
    for (QWidget* w = this; w && !own; w = w->parentWidget())
        if (host->PageSeries->indexOf(w) >= 0) own = w;
    host->PageSeries->setCurrentWidget(bar_->parentWidget());
    if (own) host->PageSeries->setCurrentWidget(own);
}

void DuvImaEdInitialization()
{
    // Makes the form creatable by its class name; the finalization below removes the same name.
    RegisterEditorFormClass("TImageBarSeriesEditor", &CreateEditorFormOf<TImageBarSeriesEditor>,
                            &TImageBarSeriesEditor::Table());
}

void DuvImaEdFinalization() { UnregisterEditorFormClass("TImageBarSeriesEditor"); }
