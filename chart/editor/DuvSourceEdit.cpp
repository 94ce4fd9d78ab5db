/*
 * Lets a series get its data from a chosen component and shows what it is bound to. The base
 * editor resolves its Tag into a series, chart or source in FormShow, and descendants use
 * GetOrCreateSource and ApplySource on what it found. The enabled state of BApply is the shared
 * "unapplied changes" flag: edits set it, a successful apply must clear it, and FormCloseQuery and
 * the spreadsheet editor rely on it. Descendants therefore call the base's FormShow before setting
 * up their own state.
 */
#include "chart/editor/DuvSourceEdit.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

#include "chart/editor/DuvPenDlg.h"
#include "chart/engine/ChartRegistry.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziLists.h"
#include "chart/graphics/DuvConst.h"
#include "chart/output/DBChart.h"
#include "chart/output/widgets/DuvExcelSourceEdit.h"
#include "chart/series/ChartSeriesCopy.h"
#include "chart/series/Series.h"
#include "platform/ui/Application.h"

const TControlTable& BaseSourceEditorTable()
{
    static const TControlTable table{
        .Name = "BaseSourceEditor",
        .Caption = "Source",
        .DesignClient = {385, 224},
        .Rows = {
            {.Kind = TControlKind::Panel, .Name = "Pan", .Caption = "Source", .Place = {0, 0, 385, 34},
             .Anchors = faLeft | faTop | faRight},
            {.Kind = TControlKind::Label, .Name = "LLabel", .Caption = "&Source:", .Place = {4, 9, 50, 16},
             .Parent = "Pan", .Buddy = "CBSources"},
            {.Kind = TControlKind::ComboBox, .Name = "CBSources", .Caption = "Source", .Place = {58, 5, 200, 22},
             .Parent = "Pan", .Unbound = "the source chosen is taken only when Apply is pressed"},
            {.Kind = TControlKind::Panel, .Name = "PanelApply", .Caption = "Apply", .Place = {296, 0, 89, 34},
             .Anchors = faTop | faRight, .Parent = "Pan"},
            {.Kind = TControlKind::Button, .Name = "BApply", .Caption = "&Apply", .Place = {6, 5, 75, 25},
             .Parent = "PanelApply"},
        },
    };
    return table;
}

const TControlTable& DBChartSourceEditorTable()
{
    using K = TControlKind;
    // The base's table is copied before rows are added, so its own static stays unchanged. The
    // copied rows must keep their names, because the base constructor looks up Pan, CBSources and
    // the others by name in whichever table it is given.
    static const TControlTable table = [] {
        TControlTable made = BaseSourceEditorTable();
        made.Name = "DBChartSourceEditor";
        made.Edited = &TChartSeries::StaticClass;
        made.Sample = [] { return std::shared_ptr<TPersistent>(std::make_shared<TLineSeries>(nullptr)); };
        const struct {
            const char *label, *edit, *caption, *property;
            int top;
        } fields[] = {
            {"LValuesX", "EValuesX", "X", "XValues.ValueSource", 44},
            {"LValuesY", "EValuesY", "Y", "YValues.ValueSource", 72},
            {"LLabels", "ELabels", "Labels", "XLabelsSource", 100},
        };
        // Each field gives a label and a read-only edit, tied by the edit's name as buddy. The
        // label sits 4 below the edit's top to line up with its text: for X the edit is at 44 and
        // the label at 48.
        for (const auto& field : fields) {
            made.Rows.push_back({.Kind = K::Label, .Name = field.label, .Caption = field.caption,
                                 .Place = {4, field.top + 4, 50, 16}, .Buddy = field.edit});
            made.Rows.push_back({.Kind = K::Edit, .Name = field.edit, .Caption = field.caption,
                                 .Place = {58, field.top, 200, 22}, .Property = field.property, .ReadOnly = true});
        }
        return made;
    }();
    return table;
}

TBaseSourceEditor::TBaseSourceEditor(QWidget* owner) : TBaseSourceEditor(owner, BaseSourceEditorTable()) {}

TBaseSourceEditor::TBaseSourceEditor(QWidget* owner, const TControlTable& table) : TDuvEditorForm(owner)
{
    BuildControls(table);
    BorderIcons = TBorderIcons{biSystemMenu};
    ParentFont = true;
    Pan = Built().Get<QFrame>("Pan");
    LLabel = Built().Get<QLabel>("LLabel");
    CBSources = Built().Get<QComboBox>("CBSources");
    PanelApply = Built().Get<QFrame>("PanelApply");
    BApply = Built().Get<QPushButton>("BApply");
    LLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    BApply->setEnabled(false);
    SetAlign(alClient);
    connect(CBSources, &QComboBox::currentIndexChanged, this, [this] { BApply->setEnabled(true); });
    // The lambda calls the virtual BApplyClick, so one connection made here serves every
    // descendant.
    connect(BApply, &QPushButton::clicked, this, [this] { RunHandler([this] { BApplyClick(); }); });
}

TBaseSourceEditor::~TBaseSourceEditor()
{
    TComponent* made = made_.Get();
    if (!made) return;
    // A source made here and never applied belongs to nobody else.
    const auto* source = dynamic_cast<TDuvSeriesSource*>(made);
    // A series source counts as applied once it has a series; another component does only while
    // the edited series still names it as its data source. An applied one must outlive the editor,
    // since the series goes on using it.
    const bool applied = source ? source->Series() != nullptr : series_.Get() && series_->GetDataSource() == made;
    if (!applied) made->Free();
}

void TBaseSourceEditor::FormShow()
{
    // The three kinds exclude each other, and a Tag of none of them leaves all references empty.
    // For a source, series_ may stay empty too, when the source has no series yet.
    TPersistent* tag = Tag();
    if (auto* series = dynamic_cast<TChartSeries*>(tag)) {
        series_ = series;
    } else if (auto* chart = dynamic_cast<TCustomAxisPanel*>(tag)) {
        chart_ = chart;
    } else if (auto* source = dynamic_cast<TDuvSeriesSource*>(tag)) {
        source_ = source;
        series_ = dynamic_cast<TChartSeries*>(source->Series());
    }
    // A choice made in CBSources before the show would have enabled the button; the editor starts
    // with nothing to apply.
    BApply->setEnabled(false);
    TDuvEditorForm::FormShow();
}

void TBaseSourceEditor::AfterEmbed() { TranslateControl(this); }

bool TBaseSourceEditor::FormCloseQuery()
{
    if (!BApply->isEnabled()) return true;
    switch (UiServices().MessageDlg(DuvMsgApplyChanges, TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel)) {
    case mrYes:
        // The click takes the same path as the user's, through RunHandler. It returns no result,
        // so the button tells the outcome: a BApplyClick that leaves it enabled keeps the editor
        // open.
        BApply->click();
        return !BApply->isEnabled();
    case mrNo:
        BApply->setEnabled(false);
        return true;
    default:
        return false;
    }
}

void TBaseSourceEditor::ApplySource(TComponent* component)
{
    // The new series is kept in series_, so a second apply reuses it. Gallery types without a
    // series class are passed over; if none has one, the method ends below without applying
    // anything.
    if (chart_ && !series_.Get() && GetGalleryTypeList().Count() > 0) {
        for (int i = 0; i < GetGalleryTypeList().Count(); ++i)
            if (const TClassInfo* first = GetGalleryTypeList().TypeAt(i)->SeriesClass) {
                series_ = CreateChartSeries(chart_->Owner(), chart_, *first);
                break;
            }
    }
    TChartSeries* series = series_.Get();
    // Applying the current source again must stop here, or the steps below would free the very
    // component that is to be set.
    if (!series || series->GetDataSource() == component) return;
    // Only a series source owned by the series itself is freed. One owned by a form, for example,
    // may serve others and is merely replaced. It is detached from the series before it goes.
    if (auto* previous = dynamic_cast<TDuvSeriesSource*>(series->GetDataSource());
        previous && previous->Owner() == series) {
        previous->SetSeries(nullptr);
        previous->Free();
    }
    series->SetDataSource(nullptr);
    // A source that already has a series keeps it; only a free one is tied to this series. The
    // link is made before the series is given the source.
    if (auto* source = dynamic_cast<TDuvSeriesSource*>(component); source && !source->Series())
        source->SetSeries(series);
    series->SetDataSource(component);
}

TComponent* TBaseSourceEditor::GetOrCreateSource(const TClassInfo& sourceClass)
{
    // The search runs from the source already held, to the series' current one if its class fits,
    // to a new one. The result is kept in source_, so repeated calls return the same component.
    if (!source_.Get() && series_.Get())
        if (TComponent* current = series_->GetDataSource(); current && current->ClassType().InheritsFrom(sourceClass))
            source_ = current;
    if (source_.Get()) return source_.Get();
    TComponent* owner = series_.Get() ? series_->Owner() : nullptr;
    auto* made = dynamic_cast<TComponent*>(sourceClass.Create(owner));
    if (!made) throw Exception(sourceClass.Name() + " is no component");
    // The first letter of the class name is dropped, so a class TDuvSeriesSource would give the
    // stem "DuvSeriesSource".
    made->SetName(NextFreeComponentName(owner, sourceClass.Name().substr(1)));
    source_ = made;
    // Recorded apart from source_, because the destructor may free only what was made here, not a
    // source found on the series or passed in the Tag.
    made_ = made;
    return made;
}

// ---------------------------------------------------------------- spreadsheet sources

TExcelSourceEditor::TExcelSourceEditor(QWidget* owner) : TBaseSourceEditor(owner)
{
    LLabel->hide();
    CBSources->hide();
}

void TExcelSourceEditor::FormShow()
{
    TBaseSourceEditor::FormShow();
    // The inner form is made once, on the first show with a series; later shows keep it and what
    // was entered in it.
    if (form_ || !Series()) return;
    form_ = new TExcelSourceForm(Series(), this);
    form_->move(0, Pan->height());
    form_->BApply->hide();
    form_->BApply->installEventFilter(this);
    // The base's FormShow has just disabled BApply, so the inner button's state is copied once by
    // hand; from here on the event filter follows its changes.
    BApply->setEnabled(form_->BApply->isEnabled());
    form_->show();
}

bool TExcelSourceEditor::eventFilter(QObject* watched, QEvent* event)
{
    // The form's own button stays hidden; its state shows on the base's.
    if (form_ && watched == form_->BApply && event->type() == QEvent::EnabledChange)
        BApply->setEnabled(form_->BApply->isEnabled());
    return TBaseSourceEditor::eventFilter(watched, event);
}

void TExcelSourceEditor::BApplyClick()
{
    if (form_) form_->ApplyClick();
}

// ---------------------------------------------------------------- database-bound series

TDBChartSourceEditor::TDBChartSourceEditor(QWidget* owner) : TBaseSourceEditor(owner, DBChartSourceEditorTable())
{
    // The binding is shown, not changed here: nothing to apply.
    PanelApply->hide();
    for (const char* name : {"LValuesX", "LValuesY", "LLabels"})
        Built().Get<QLabel>(name)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void TDBChartSourceEditor::FormShow()
{
    TBaseSourceEditor::FormShow();
    const TChartSeries* series = Series();
    // A data source component selects one label text; a dataset, another kind of source or no
    // series at all selects the other.
    const bool currentRecord = series && dynamic_cast<TDataSourceComponent*>(series->GetDataSource());
    LLabel->setText(QString::fromStdString(currentRecord ? DuvMsgDataSourceLabel : DuvMsgDatasetLabel));
    // Clearing and filling the list changes its index, which would otherwise enable BApply through
    // the base's connection.
    const QSignalBlocker quiet(CBSources);
    CBSources->clear();
    if (TDataSet* dataSet = TCustomDBChart::BoundDataSet(series))
        CBSources->addItem(QString::fromStdString(DataSetCaption(*dataSet)));
    // With one dataset this selects index 0; with none it gives -1, which is no selection.
    CBSources->setCurrentIndex(CBSources->count() - 1);
    BApply->setEnabled(false);
}

void DuvSourceEditInitialization()
{
    RegisterEditorFormClass("TBaseSourceEditor", &CreateEditorFormOf<TBaseSourceEditor>, &BaseSourceEditorTable());
    RegisterEditorFormClass("TExcelSourceEditor", &CreateEditorFormOf<TExcelSourceEditor>, &BaseSourceEditorTable());
    RegisterEditorFormClass("TDBChartSourceEditor", &CreateEditorFormOf<TDBChartSourceEditor>,
                            &DBChartSourceEditorTable());
}

void DuvSourceEditFinalization()
{
    UnregisterEditorFormClass("TDBChartSourceEditor");
    UnregisterEditorFormClass("TExcelSourceEditor");
    UnregisterEditorFormClass("TBaseSourceEditor");
}
