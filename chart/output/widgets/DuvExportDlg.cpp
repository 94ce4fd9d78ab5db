/*
 * Runs the export dialog, which copies, saves, previews or mails a chart as a picture, in its
 * native form or as series data. Free functions decide filters, extensions, delimiters and button
 * states; the base form builds the pages and handles the buttons, and the chart form adds the data
 * exporters, the series list and native writing for axis panels. Panel is set before the dialog
 * shows, because showing it calls Prepare, which rebuilds the format list from the panel. While
 * code sets several controls, busy_ holds back the change handlers. Output is made from the
 * controls' state at the moment of the click.
 */
#include "chart/output/widgets/DuvExportDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "chart/engine/AxisPanel.h"
#include "chart/engine/ChartEditorServices.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/widgets/DuvProcsWidgets.h"
#include "chart/graphics/DuvConst.h"
#include "chart/output/DuvBmpOptions.h"
#include "chart/output/DuvEditPro.h"
#include "chart/output/DuvEmfOptions.h"
#include "chart/output/DuvStore.h"
#include "chart/output/widgets/DuvBmpOptionsForm.h"
#include "chart/output/widgets/DuvEmfOptionsForm.h"
#include "chart/output/widgets/SpokenCaption.h"
#include "chart/series/RuRazaziSeries.h"
#include "platform/core/ComponentText.h"
#include "platform/core/ComponentWriter.h"
#include "platform/core/SafeFile.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Streams.h"
#include "platform/ui/NamedControls.h"
#include "platform/ui/ProgressWindow.h"
#include "platform/ui/UiServices.h"

namespace {

// Upper limit of both size edits; Prepare cuts a larger panel down to it, so a panel 4000 wide
// starts at 3000.
constexpr int kMaxExportSide = 3000;
constexpr int kDesignedWidth = 460;
constexpr int kDesignedHeight = 400;

// The data save dialog's entries: settings of the Data tab in order of the filter.
struct TDataEntry {
    const char* Filter;
    const char* Extension;
};
// Position carries meaning: the first five rows follow the delimiter list and the others follow
// the data formats after Text. DataFilterIndex and its inverse compute with these positions, so a
// new row has to keep both orders.
constexpr TDataEntry kDataEntries[] = {
    {"Space delimited text files (*.txt)|*.txt", "txt"}, {"Tab delimited text files (*.txt)|*.txt", "txt"},
    {"Comma delimited text files (*.csv)|*.csv", "csv"}, {"Colon delimited text files (*.txt)|*.txt", "txt"},
    {"Custom delimited text files (*.txt)|*.txt", "txt"}, {"XML files (*.xml)|*.xml", "xml"},
    {"HTML files (*.htm)|*.htm", "htm"},                  {"Microsoft Excel files (*.xls)|*.xls", "xls"},
    {"JSON files (*.json)|*.json", "json"},
};
// Number of leading text rows, and so also the distance between a data format's number and its
// filter entry.
constexpr int kTextEntries = 5;

const char* const kScales[] = {"0.25", "0.5", "1", "2", "3", "4", "5", "10"};
// The combo box index is used directly as the data format, so this order must agree with the df
// constants.
const char* const kDataFormats[] = {"Text", "XML", "HTML Table", "Excel", "JSON"};
// The index is used as the delimiter number, so this order must agree with the dd constants and
// with the text rows of kDataEntries.
const char* const kDelimiters[] = {"Space", "Tab", "Comma", "Colon", "Custom"};
const char* const kEncodings[] = {"windows-1252", "ISO-8859-1", "UTF-8", "UTF-16"};

// A control with its component name and the name it is announced by.
template <class Widget>
Widget* Make(QWidget* parent, const char* name, const char* caption)
{
    auto* widget = Named(new Widget(parent), name, SpokenCaption(caption));
    // Buttons and labels show the caption themselves. Other controls, such as spin boxes, take it
    // just as their accessible name and get a visible label from Caption.
    if constexpr (std::is_base_of_v<QAbstractButton, Widget> || std::is_same_v<Widget, QLabel>)
        widget->setText(QString::fromUtf8(caption));
    return widget;
}

// A caption label bound to its control, for the accelerator.
QLabel* Caption(QWidget* parent, const char* caption, QWidget* buddy)
{
    auto* label = new QLabel(QString::fromUtf8(caption), parent);
    label->setAccessibleName(SpokenCaption(caption));
    label->setBuddy(buddy);
    return label;
}

template <std::size_t N>
void AddItems(QComboBox* box, const char* const (&items)[N])
{
    for (const char* item : items) box->addItem(QString::fromUtf8(item));
}

// The hourglass for the span of a long step, restored also on failure.
auto Hourglass()
{
    // The caller must keep the returned guard in a variable; a discarded one would restore the
    // cursor at once.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    return TScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
}

std::string ExtensionOfFile(const std::string& fileName)
{
    // The path's extension comes with its dot, which is removed: "chart.emf" gives "emf" and
    // "chart" gives an empty string.
    std::string extension = std::filesystem::path(fileName).extension().string();
    if (!extension.empty()) extension.erase(0, 1);
    return extension;
}

// A name the user typed with an extension keeps it; one without takes the format's.
std::string WithDefaultExtension(const std::string& fileName, const std::string& extension)
{
    // With "csv" as the extension, "sales" becomes "sales.csv", while "sales.2" stays as typed
    // because "2" counts as an extension.
    return ExtensionOfFile(fileName).empty() ? fileName + "." + extension : fileName;
}

void ShowReadOnlyText(QWidget* owner, const std::string& text)
{
    // The viewer can live on the stack because exec returns only when it is closed, and its child
    // controls are destroyed with it.
    QDialog viewer(owner);
    viewer.setObjectName("TextViewer");
    auto* memo = Named(new QPlainTextEdit(QString::fromStdString(text), &viewer), "Memo", "Text");
    memo->setReadOnly(true);
    auto* close = Named(new QPushButton("Close", &viewer), "BClose", "Close");
    QObject::connect(close, &QPushButton::clicked, &viewer, &QDialog::accept);
    auto* layout = new QVBoxLayout(&viewer);
    layout->addWidget(memo);
    layout->addWidget(close, 0, Qt::AlignRight);
    viewer.resize(500, 400);
    viewer.exec();
}

}  // namespace

// ---------------------------------------------------------------- decisions

int KeptAspectSide(int changed, double aspect, bool heightChanged)
{
    // The aspect is width divided by height, and 0 means it is unknown, in which case the changed
    // value is returned. With an aspect of 1.5, a height of 200 gives a width of 300, and a width
    // of 300 gives a height of 200.
    if (aspect == 0) return changed;
    return static_cast<int>(Rnd(heightChanged ? changed * aspect : changed / aspect));
}

char DelimiterChar(int delimiter, const std::string& custom)
{
    switch (delimiter) {
    case ddSpace: return ' ';
    case ddTab: return '\t';
    case ddComma: return ',';
    // The entry listed as Colon writes a semicolon.
    case ddColon: return ';';
    // An empty custom text falls back to a space, so the exporter still gets a delimiter.
    default: return custom.empty() ? ' ' : custom[0];
    }
}

std::string DataFileFilter()
{
    std::string filter;
    // The bar goes before an entry unless it is the first. An entry already has a bar between
    // description and pattern, so the result alternates between the two.
    for (const TDataEntry& entry : kDataEntries) filter += (filter.empty() ? "" : "|") + std::string(entry.Filter);
    return filter;
}

// Filter entries count from 1. Text takes the entry of its delimiter, so Comma at 2 gives 3; the
// other formats follow the five text entries, so JSON at 4 gives 9.
int DataFilterIndex(int format, int delimiter) { return format == dfText ? delimiter + 1 : format + kTextEntries; }

// The inverse of DataFilterIndex: entry 3 gives Text with Comma, entry 9 gives JSON. For formats
// other than text the delimiter keeps the caller's value, and so it does for an index below 1,
// which is read as Text.
void DataChoiceOfFilterIndex(int filterIndex, int& format, int& delimiter)
{
    if (filterIndex > kTextEntries) {
        format = filterIndex - kTextEntries;
        return;
    }
    format = dfText;
    // The chosen entry names its delimiter; keeping the old one wrote "csv" files with tabs.
    if (filterIndex >= 1) delimiter = filterIndex - 1;
}

std::string DataFileExtension(int format, int delimiter)
{
    const int index = DataFilterIndex(format, delimiter);
    // The range check covers a delimiter of -1, which a combo box without a selection reports:
    // Text then gives index 0, which has no row, and the answer is "txt".
    return index >= 1 && index <= static_cast<int>(std::size(kDataEntries)) ? kDataEntries[index - 1].Extension : "txt";
}

std::string NativeFileExtension(int nativeFormat)
{
    return nativeFormat == nfText ? "txt" : nativeFormat == nfXML ? "xml" : ChartFileExtension;
}

std::string NativeFileFilter(int nativeFormat)
{
    const std::string extension = NativeFileExtension(nativeFormat);
    // There is a single entry because the radio buttons have already settled the native format
    // before the dialog opens.
    return std::string(NativeFileDescription) + " (*." + extension + ")|*." + extension;
}

TExportButtons ExportButtonsEnabled(int tab, bool hasData, int nativeFormat, bool canSendMail)
{
    // Copy puts native output on the clipboard as text, so the binary form is left out of Copy,
    // Preview and View but can still be saved and sent. On the Data tab the buttons depend on
    // there being data. Preview is narrowed further in EnableButtons.
    TExportButtons b;
    b.Copy = tab == etPicture || (tab == etData && hasData) || (tab == etNative && nativeFormat != nfBinary);
    b.Save = b.Copy || tab == etNative;
    b.Send = b.Save && canSendMail;
    b.View = tab == etNative && nativeFormat != nfBinary;
    b.Preview = b.Copy;
    return b;
}

// Null tells the caller that the format has no options form, and FormatSelected then hides the
// Options tab. A new format with options needs a line here. The parent owns the form returned.
QWidget* CreateExportOptionsForm(TDuvExportFormat& format, QWidget* parent)
{
    if (auto* bitmap = dynamic_cast<TBMPExportFormat*>(&format)) return new TBMPOptions(bitmap, parent);
    if (auto* metafile = dynamic_cast<TEMFExportFormat*>(&format)) return new TEMFOptions(metafile, parent);
    return nullptr;
}

// ---------------------------------------------------------------- the dialog

TDuvExportFormBase::TDuvExportFormBase(QWidget* parent)
    : QDialog(parent), pictureDialog_(new TFileDialogOptions)
{
    setObjectName("DuvExportForm");
    setWindowTitle("Export Dialog");
    setAccessibleName("Export Dialog");
    Tabs = Named(new QTabWidget(this), "Tabs", "Export");
    // The pages have no parent yet; addTab hands them over to the tab widget, which then owns
    // them.
    auto* picture = new QWidget;
    auto* native = new QWidget;
    auto* data = new QWidget;
    Tabs->addTab(picture, "Picture");
    Tabs->addTab(native, "Native");
    Tabs->addTab(data, "Data");
    BuildPicturePage(picture);
    BuildNativePage(native);
    BuildDataPage(data);

    BCopy = Make<QPushButton>(this, "BCopy", "&Copy");
    BSave = Make<QPushButton>(this, "BSave", "&Save...");
    BSend = Make<QPushButton>(this, "BSend", "S&end...");
    BPreview = Make<QPushButton>(this, "BPreview", "&Preview");
    BClose = Make<QPushButton>(this, "BClose", "Close");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {BCopy, BSave, BSend, BPreview}) buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(BClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Tabs);
    layout->addLayout(buttons);

    connect(BCopy, &QPushButton::clicked, this, [this] { CopyClick(); });
    connect(BSave, &QPushButton::clicked, this, [this] { SaveClick(); });
    connect(BSend, &QPushButton::clicked, this, [this] { SendClick(); });
    connect(BPreview, &QPushButton::clicked, this, [this] { PreviewClick(); });
    connect(BClose, &QPushButton::clicked, this, &QDialog::close);
    // Connected after the buttons exist: adding the first tab already changes the current one, and
    // EnableButtons would then reach buttons that aren't made yet.
    connect(Tabs, &QTabWidget::currentChanged, this, [this] { EnableButtons(); });
    // These are the values done stores when the dialog closes; the designed size is the fallback.
    resize(ReadEditorInteger("ExportWidth", kDesignedWidth), ReadEditorInteger("ExportHeight", kDesignedHeight));
}

TDuvExportFormBase::~TDuvExportFormBase()
{
    // The options form points to a format held in formats_, so it is deleted here, before that
    // member is destroyed. Deleting it also takes it out of its parent page, which therefore
    // doesn't delete it a second time.
    delete optionsForm_;
    delete pictureDialog_;
}

void TDuvExportFormBase::BuildPicturePage(QWidget* page)
{
    ListFormats = Named(new QListWidget(page), "ListFormats", "Format");
    // Sorting means that a row number doesn't match the position in formats_, so Prepare stores
    // the position in the item.
    ListFormats->setSortingEnabled(true);
    PictureTabs = Named(new QTabWidget(page), "PictureTabs", "Picture");
    PageOptions = new QWidget;
    PageOptions->setObjectName("TabOptions");
    // Constructing the layout with the page installs it there; FormatSelected later puts the
    // options form into it.
    new QVBoxLayout(PageOptions);
    PageSize = new QWidget;
    PageSize->setObjectName("TabSize");
    PictureTabs->addTab(PageOptions, "Options");
    PictureTabs->addTab(PageSize, "Size");

    EWidth = Make<QSpinBox>(PageSize, "EWidth", "&Width:");
    EHeight = Make<QSpinBox>(PageSize, "EHeight", "&Height:");
    for (QSpinBox* edit : {EWidth, EHeight}) edit->setRange(0, kMaxExportSide);
    CBAspect = Make<QCheckBox>(PageSize, "CBAspect", "&Keep aspect ratio");
    CBAspect->setChecked(true);
    CBFileSize = Make<QCheckBox>(PageSize, "CBFileSize", "&File size:");
    LSize = Make<QLabel>(PageSize, "LSize", "?");
    CBScale = Make<QComboBox>(PageSize, "CBScale", "Sc&ale:");
    AddItems(CBScale, kScales);
    CBScale->setCurrentText("1");
    auto* form = new QFormLayout(PageSize);
    form->addRow(Caption(PageSize, "&Width:", EWidth), EWidth);
    form->addRow(Caption(PageSize, "&Height:", EHeight), EHeight);
    form->addRow(CBAspect);
    form->addRow(CBFileSize, LSize);
    form->addRow(Caption(PageSize, "Sc&ale:", CBScale), CBScale);

    auto* layout = new QHBoxLayout(page);
    layout->addWidget(ListFormats, 1);
    layout->addWidget(PictureTabs, 2);

    connect(ListFormats, &QListWidget::currentRowChanged, this, [this] { FormatSelected(); });
    // The flag says which side the user changed, and so which one SizeChanged derives.
    connect(EWidth, &QSpinBox::valueChanged, this, [this] { SizeChanged(false); });
    connect(EHeight, &QSpinBox::valueChanged, this, [this] { SizeChanged(true); });
    connect(CBScale, &QComboBox::currentTextChanged, this, [this] { ScaleChanged(); });
    connect(CBFileSize, &QCheckBox::toggled, this, [this] { RefreshFileSize(); });
    // Choices on the Options page can change the size of the file, so it is measured again when
    // the Size page comes to the front.
    connect(PictureTabs, &QTabWidget::currentChanged, this, [this] {
        if (PictureTabs->currentWidget() == PageSize) RefreshFileSize();
    });
}

void TDuvExportFormBase::BuildNativePage(QWidget* page)
{
    CBNativeData = Make<QCheckBox>(page, "CBNativeData", "&Include Series data");
    CBNativeData->setChecked(true);
    auto* group = Named(new QGroupBox("Format:", page), "RGNative", "Format:");
    // The shared group box as parent makes the three buttons exclusive.
    RBBinary = Make<QRadioButton>(group, "RBBinary", "&Binary");
    RBText = Make<QRadioButton>(group, "RBText", "&Text");
    RBXML = Make<QRadioButton>(group, "RBXML", "&XML");
    RBBinary->setChecked(true);
    auto* radios = new QVBoxLayout(group);
    for (QRadioButton* r : {RBBinary, RBText, RBXML}) radios->addWidget(r);
    CBNativeSize = Make<QCheckBox>(page, "CBNativeSize", "&File size:");
    CBNativeSize->setChecked(true);
    LNativeSize = Make<QLabel>(page, "LNativeSize", "");
    BView = Make<QPushButton>(page, "BView", "&View...");
    auto* size = new QHBoxLayout;
    size->addWidget(CBNativeSize);
    size->addWidget(LNativeSize, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(CBNativeData);
    layout->addWidget(group);
    layout->addLayout(size);
    layout->addWidget(BView, 0, Qt::AlignLeft);
    layout->addStretch();

    for (QRadioButton* r : {RBBinary, RBText, RBXML})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            // One choice toggles two buttons, the old one off and the new one on. Handling just
            // the second writes the chart once for its size instead of twice.
            if (!on) return;
            RefreshNativeSize();
            EnableButtons();
        });
    connect(CBNativeData, &QCheckBox::toggled, this, [this] { RefreshNativeSize(); });
    connect(CBNativeSize, &QCheckBox::toggled, this, [this] { RefreshNativeSize(); });
    connect(BView, &QPushButton::clicked, this, [this] { ViewClick(); });
}

void TDuvExportFormBase::BuildDataPage(QWidget* page)
{
    CBSeries = Make<QComboBox>(page, "CBSeries", "Se&ries:");
    CBDataFormat = Make<QComboBox>(page, "CBDataFormat", "&Format:");
    AddItems(CBDataFormat, kDataFormats);
    CBPreview = Make<QCheckBox>(page, "CBPreview", "&Preview");
    DataTabs = Named(new QTabWidget(page), "DataTabs", "Data");

    auto* include = new QWidget;
    CBIndex = Make<QCheckBox>(include, "CBIndex", "Point &Index");
    CBLabels = Make<QCheckBox>(include, "CBLabels", "Point &Labels");
    CBHeader = Make<QCheckBox>(include, "CBHeader", "&Header");
    CBColors = Make<QCheckBox>(include, "CBColors", "Point &Colors");
    CBLabels->setChecked(true);
    CBHeader->setChecked(true);
    auto* includeLayout = new QVBoxLayout(include);
    for (QCheckBox* c : {CBIndex, CBLabels, CBHeader, CBColors}) includeLayout->addWidget(c);
    includeLayout->addStretch();  // a tall window keeps the boxes together at the top
    DataTabs->addTab(include, "Include");

    auto* options = new QWidget;
    CBDelimiter = Make<QComboBox>(options, "CBDelimiter", "&Delimiter:");
    AddItems(CBDelimiter, kDelimiters);
    ECustom = Make<QLineEdit>(options, "ECustom", "Custom delimiter");
    // One character is enough, since DelimiterChar takes just the first.
    ECustom->setMaxLength(1);
    ETextQuotes = Make<QLineEdit>(options, "ETextQuotes", "Text &Quotes:");
    ETextQuotes->setMaxLength(1);
    CBEncoding = Make<QComboBox>(options, "CBEncoding", "&XML Encoding:");
    CBEncoding->setEditable(true);
    AddItems(CBEncoding, kEncodings);
    auto* delimiter = new QHBoxLayout;
    delimiter->addWidget(CBDelimiter);
    delimiter->addWidget(ECustom);
    auto* optionsLayout = new QFormLayout(options);
    optionsLayout->addRow(Caption(options, "&Delimiter:", CBDelimiter), delimiter);
    optionsLayout->addRow(Caption(options, "Text &Quotes:", ETextQuotes), ETextQuotes);
    optionsLayout->addRow(Caption(options, "&XML Encoding:", CBEncoding), CBEncoding);
    DataTabs->addTab(options, "Options");

    // Kept as a member because DataChanged shows this tab for JSON and hides it for the other
    // formats.
    PageJSON = new QWidget;
    CBDateTime = Make<QComboBox>(PageJSON, "CBDateTime", "&Date Time format:");
    // The index of the choice is handed to the JSON exporter as its DateTimeFormat, so the order
    // of these two matters.
    CBDateTime->addItems({"Timestamp", "JavaScript"});
    CBDateTime->setCurrentIndex(1);
    auto* jsonLayout = new QFormLayout(PageJSON);
    jsonLayout->addRow(Caption(PageJSON, "&Date Time format:", CBDateTime), CBDateTime);
    DataTabs->addTab(PageJSON, "JSON");

    auto* format = new QWidget;
    CBValueFormat = Make<QComboBox>(format, "CBValueFormat", "&Value Format:");
    CBValueFormat->setEditable(true);
    // The editor services' preset formats and format editor; without them the list stays empty
    // and "..." is disabled.
    for (const std::string& preset : ChartEditorServices().ValueFormatPresets())
        CBValueFormat->addItem(QString::fromStdString(preset));
    // Adding presets selects the first of them; the text is cleared so that the dialog starts
    // without a value format.
    CBValueFormat->setCurrentText("");
    BValueFormat = Make<QPushButton>(format, "BValueFormat", "...");
    BValueFormat->setAccessibleName("Edit value format");
    CBSeriesFormat = Make<QCheckBox>(format, "CBSeriesFormat", "Use Series Format");
    auto* value = new QHBoxLayout;
    value->addWidget(CBValueFormat, 1);
    value->addWidget(BValueFormat);
    auto* formatLayout = new QFormLayout(format);
    formatLayout->addRow(Caption(format, "&Value Format:", CBValueFormat), value);
    formatLayout->addRow(CBSeriesFormat);
    DataTabs->addTab(format, "Format");

    MemoPreview = Named(new QPlainTextEdit(page), "MemoPreview", "Preview");
    MemoPreview->setReadOnly(true);
    MemoPreview->hide();

    auto* top = new QFormLayout;
    top->addRow(Caption(page, "Se&ries:", CBSeries), CBSeries);
    top->addRow(Caption(page, "&Format:", CBDataFormat), CBDataFormat);
    top->addRow(CBPreview);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(DataTabs);
    layout->addWidget(MemoPreview, 1);

    // The signals are connected after the controls are filled, because DataChanged uses the
    // preview memo and the dialog's buttons, and the buttons are made after this page.
    for (QCheckBox* c : {CBIndex, CBLabels, CBHeader, CBColors, CBPreview, CBSeriesFormat})
        connect(c, &QCheckBox::toggled, this, [this] { DataChanged(); });
    for (QComboBox* c : {CBSeries, CBDataFormat, CBDelimiter, CBDateTime})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { DataChanged(); });
    // These two boxes are editable, and typing changes the text without changing the index, so the
    // text signal is used.
    for (QComboBox* c : {CBEncoding, CBValueFormat})
        connect(c, &QComboBox::currentTextChanged, this, [this] { DataChanged(); });
    for (QLineEdit* e : {ECustom, ETextQuotes}) connect(e, &QLineEdit::textChanged, this, [this] { DataChanged(); });
    connect(BValueFormat, &QPushButton::clicked, this, [this] {
        std::string text = CBValueFormat->currentText().toStdString();
        // The edited text is taken over only when the editor answers true; otherwise the box keeps
        // its format.
        if (ChartEditorServices().CanEditValueFormat() && ChartEditorServices().EditValueFormat(this, text))
            CBValueFormat->setCurrentText(QString::fromStdString(text));
    });
}

void TDuvExportFormBase::showEvent(QShowEvent* event)
{
    // Runs at every showing, so a dialog shown again picks up the panel's present size and
    // formats.
    Prepare();
    QDialog::showEvent(event);
}

void TDuvExportFormBase::Prepare()
{
    CBDataFormat->setCurrentIndex(dfText);
    {
        // Clearing the list changes the current row, which calls FormatSelected; busy_ makes it
        // return at once.
        busy_ = true;
        TScopeGuard idle([this] { busy_ = false; });
        // The formats hold the panel they were made for: none outlives a change of panel.
        ListFormats->clear();
        // The options form goes before the formats, since it holds a pointer to one of them.
        delete optionsForm_;
        optionsForm_ = nullptr;
        formats_.clear();
    }
    if (Panel) {
        // Without this, setting the width would call SizeChanged, which could rewrite the height
        // from the aspect of the previous panel.
        busy_ = true;
        TScopeGuard idle([this] { busy_ = false; });
        EWidth->setValue(std::clamp(Panel->Width(), 0, kMaxExportSide));
        EHeight->setValue(std::clamp(Panel->Height(), 0, kMaxExportSide));
        // Taken from the panel and not from the edits: 800 by 400 gives 2. A panel without height
        // gives 0, which switches off the coupling in SizeChanged.
        aspect_ = Panel->Height() != 0 ? static_cast<double>(Panel->Width()) / Panel->Height() : 0;
        pictureDialog_->Filter.clear();
        AddExportFormatFilters(*pictureDialog_, Panel, &formats_);
        for (std::size_t i = 0; i < formats_.size(); ++i) {
            auto* item = new QListWidgetItem(QString::fromStdString(formats_[i].Description));
            // The position in formats_ travels with the item, because the sorted list moves rows
            // about.
            item->setData(Qt::UserRole, static_cast<int>(i));
            ListFormats->addItem(item);
        }
        // busy_ is still set, so DataChanged skips this change; the call at the end of Prepare
        // catches up with it.
        CBDelimiter->setCurrentIndex(ddTab);
        if (ListFormats->count() > 0) ListFormats->setCurrentRow(0);
        // Cleared ahead of the guard, because FormatSelected does nothing while it is set.
        busy_ = false;
        FormatSelected();
        EnableButtons();
    }
    TranslateControl(this);
    const QString encoding = QString::fromStdString(DefaultXmlEncoding());
    // A default encoding that the list lacks is added, so it can be chosen again after another
    // one.
    if (CBEncoding->findText(encoding) < 0) CBEncoding->addItem(encoding);
    CBEncoding->setCurrentText(encoding);
    // Filled before the last two calls, which measure and preview what the tab's controls select.
    SetupDataTab();
    RefreshNativeSize();
    DataChanged();
}

TDuvExportFormat* TDuvExportFormBase::SelectedFormat() const
{
    const QListWidgetItem* item = ListFormats->currentItem();
    // A panel freed while the dialog shows leaves its formats pointing at it.
    if (!item || !Panel) return nullptr;
    // The result still belongs to formats_ and is valid until Prepare clears that list, so callers
    // fetch it anew and don't keep it.
    return formats_.at(static_cast<std::size_t>(item->data(Qt::UserRole).toInt())).Format.get();
}

int TDuvExportFormBase::DataFormat() const { return CBDataFormat->currentIndex(); }

int TDuvExportFormBase::Delimiter() const { return CBDelimiter->currentIndex(); }

// Binary is the answer when neither of the other two buttons is checked.
int TDuvExportFormBase::NativeFormat() const { return RBText->isChecked() ? nfText : RBXML->isChecked() ? nfXML : nfBinary; }

void TDuvExportFormBase::FormatSelected()
{
    if (busy_) return;
    TDuvExportFormat* format = SelectedFormat();
    if (!format) return;
    // The old form belongs to the format chosen before, so it is removed before another is made.
    delete optionsForm_;
    optionsForm_ = nullptr;
    format->Options(true);
    optionsForm_ = CreateExportOptionsForm(*format, PageOptions);
    // The tab needs a form, options, and options that report controls. If one is lacking the tab
    // is hidden, and a form made all the same stays unused until the next choice deletes it.
    const bool hasOptions = optionsForm_ && format->Options(false) && format->Options(false)->HasControls();
    PictureTabs->setTabVisible(PictureTabs->indexOf(PageOptions), hasOptions);
    if (hasOptions) {
        PageOptions->layout()->addWidget(optionsForm_);
        TranslateControl(optionsForm_);
        PictureTabs->setCurrentWidget(PageOptions);
    } else {
        PictureTabs->setCurrentWidget(PageSize);
    }
    // The newly chosen format takes over the size that stands in the edits.
    format->Width = EWidth->value();
    format->Height = EHeight->value();
    // Asked once per choice: the desktop's answer comes from a program run.
    pictureHasHandler_ = HasFileTypeHandler(format->FileExtension());
    RefreshFileSize();
    EnableButtons();
}

void TDuvExportFormBase::SizeChanged(bool heightChanged)
{
    // Setting the other side below sends valueChanged again; busy_ stops that second call, which
    // would otherwise derive the side the user has just typed.
    if (busy_ || !isVisible()) return;
    busy_ = true;
    TScopeGuard idle([this] { busy_ = false; });
    // With an aspect of 2, a width of 600 sets the height to 300. The spin box cuts a derived side
    // to its range: a height of 2000 asks for 4000 and gets 3000.
    if (CBAspect->isChecked() && aspect_ != 0) {
        if (heightChanged) EWidth->setValue(KeptAspectSide(EHeight->value(), aspect_, true));
        else EHeight->setValue(KeptAspectSide(EWidth->value(), aspect_, false));
    }
    if (TDuvExportFormat* format = SelectedFormat()) {
        format->Width = EWidth->value();
        format->Height = EHeight->value();
    }
    busy_ = false;
    RefreshFileSize();
}

void TDuvExportFormBase::ScaleChanged()
{
    TDuvExportFormat* format = SelectedFormat();
    if (!format) return;
    bool ok = false;
    // This conversion reads a decimal point whatever the system locale is, so "0.25" in the list
    // gives a quarter everywhere.
    const double scale = CBScale->currentText().toDouble(&ok);
    if (!ok) throw EConvertError("'" + CBScale->currentText().toStdString() + "' is not a valid floating point value");
    format->Scale = static_cast<float>(scale);
    RefreshFileSize();
}

void TDuvExportFormBase::RefreshFileSize()
{
    TDuvExportFormat* format = SelectedFormat();
    // A question mark stands for a size that isn't measured: the box is off, no format is chosen,
    // or the panel has gone.
    if (!CBFileSize->isChecked() || !format || !Panel) {
        LSize->setText("?");
        return;
    }
    format->Width = EWidth->value();
    format->Height = EHeight->value();
    // The size isn't estimated: the whole picture is written to memory and counted, so a change of
    // size or scale costs a full export while the box is checked.
    TMemoryStream stream;
    format->SaveToStream(stream);
    LSize->setText(QString::fromStdString(BytesToText(stream.Size())));
}

void TDuvExportFormBase::RefreshNativeSize()
{
    if (!CBNativeSize->isChecked() || !Panel) {
        LNativeSize->setText("");
        return;
    }
    // The whole native output is produced to count its bytes, which takes time for a large chart;
    // unchecking the box avoids it.
    LNativeSize->setText(QString::number(NativeStream()->Size()) + " bytes");
}

void TDuvExportFormBase::EnableButtons()
{
    const TExportButtons b = ExportButtonsEnabled(Tabs->currentIndex(), HasData(), NativeFormat(), CanSendMail());
    BCopy->setEnabled(b.Copy);
    BSave->setEnabled(b.Save);
    BSend->setEnabled(b.Send);
    BView->setEnabled(b.View);
    // A picture can be previewed only if the desktop has a program for its file type;
    // FormatSelected has stored that answer.
    BPreview->setEnabled(b.Preview && (Tabs->currentIndex() != etPicture || pictureHasHandler_));
}

void TDuvExportFormBase::DataChanged()
{
    if (busy_) return;
    const int format = DataFormat();
    ECustom->setEnabled(Delimiter() == ddCustom);
    CBEncoding->setEnabled(format == dfXML);
    DataTabs->setTabVisible(DataTabs->indexOf(PageJSON), format == dfJSON);
    // With the series' formats in use the dialog's own value format is ignored by
    // CreateDataExporter, so its controls are disabled.
    const bool own = !CBSeriesFormat->isChecked();
    CBValueFormat->setEnabled(own);
    BValueFormat->setEnabled(own && ChartEditorServices().CanEditValueFormat());
    RefreshDataPreview();
    EnableButtons();
}

void TDuvExportFormBase::RefreshDataPreview()
{
    // Spreadsheet output isn't shown in the memo. For the other formats the preview is the
    // complete export as a string, made again after a change on the Data tab.
    const bool show = CBPreview->isChecked() && DataFormat() != dfExcel;
    std::unique_ptr<TDuvExportData> exporter = show ? CreateDataExporter() : nullptr;
    // A null exporter, as for a series that has gone, hides the memo as well.
    MemoPreview->setVisible(exporter != nullptr);
    if (exporter) MemoPreview->setPlainText(QString::fromStdString(exporter->AsString()));
}

std::unique_ptr<TMemoryStream> TDuvExportFormBase::NativeStream() const
{
    auto stream = std::make_unique<TMemoryStream>();
    WriteComponentToStream(*stream, Panel);
    if (NativeFormat() == nfBinary) return stream;
    // Writing leaves the position at the end, so the stream is rewound before the conversion reads
    // it. XML takes a further step: the binary form becomes text, and the text becomes XML.
    stream->SetPosition(0);
    auto text = std::make_unique<TMemoryStream>();
    ObjectBinaryToText(*stream, *text);
    text->SetPosition(0);
    if (NativeFormat() == nfXML) ConvertTextStreamToXml(*text, true);
    return text;
}

void TDuvExportFormBase::SaveNative(const std::string& fileName, bool, const TSaveProgress&) const
{
    TMemoryStream stream;
    WriteComponentToStream(stream, Panel);
    // The output is complete in memory before the file is written, so an error in writing the
    // component leaves the file alone.
    WriteFileSafely(fileName, stream.Bytes());
}

void TDuvExportFormBase::SetupDataTab()
{
    // Reached when the panel isn't a chart: there are no series, so the Data tab and the choice to
    // include series data are hidden.
    Tabs->setTabVisible(etData, false);
    CBNativeData->hide();
}

// ---------------------------------------------------------------- buttons

void TDuvExportFormBase::CopyClick()
{
    switch (Tabs->currentIndex()) {
    case etPicture:
        if (TDuvExportFormat* format = SelectedFormat()) {
            format->Width = EWidth->value();
            format->Height = EHeight->value();
            format->Copy();
        }
        break;
    case etData: {
        const auto hourglass = Hourglass();
        if (std::unique_ptr<TDuvExportData> exporter = CreateDataExporter()) exporter->CopyToClipboard();
        break;
    }
    // On the Native tab the Copy button is disabled for the binary form, so the bytes are text
    // here.
    default: CopyTextToClipboard(NativeStream()->Bytes());
    }
}

void TDuvExportFormBase::SaveClick()
{
    switch (Tabs->currentIndex()) {
    case etPicture: return SavePicture();
    case etNative: return SaveNativeWithDialog();
    default: return SaveData();
    }
}

void TDuvExportFormBase::SavePicture()
{
    TDuvExportFormat* selected = SelectedFormat();
    if (!selected) return;
    // A copy is used, so the name and entry chosen in this dialog don't stay in the options that
    // Prepare filled.
    TFileDialogOptions dialog = *pictureDialog_;
    dialog.DefaultExt = selected->FileExtension();
    dialog.FilterIndex = selected->FilterIndex();
    if (!UiServices().SaveFileDialog(dialog)) return;
    // The entry chosen decides what is written (the metafile's second entry makes it old-style),
    // whatever the name ends with; a name typed without an extension takes the entry's.
    TDuvExportFormat* format = FormatOfFilterIndex(formats_, dialog.FilterIndex);
    // An index that matches no format leaves the format selected in the list.
    if (!format) format = selected;
    // The chosen entry can change the metafile's kind, so the check box is brought into line with
    // it. The static cast holds because a TEMFOptions is made just for a TEMFExportFormat, and the
    // form belongs to the selected format.
    if (auto* form = dynamic_cast<TEMFOptions*>(optionsForm_); form && format == selected)
        form->CBEnhanced->setChecked(static_cast<TEMFExportFormat*>(format)->Enhanced());
    const std::string fileName = WithDefaultExtension(dialog.FileName, format->FileExtension());
    // The format of the chosen entry may not be the one selected in the list, so it may not have
    // received the size yet.
    format->Width = EWidth->value();
    format->Height = EHeight->value();
    // Set after the file dialog has closed, so the user doesn't choose a file under a wait cursor.
    const auto hourglass = Hourglass();
    format->SaveToFileWithOptions(fileName, format->Options(false));
}

void TDuvExportFormBase::SaveNativeWithDialog()
{
    TFileDialogOptions dialog;
    dialog.Filter = NativeFileFilter(NativeFormat());
    dialog.DefaultExt = NativeFileExtension(NativeFormat());
    if (!UiServices().SaveFileDialog(dialog)) return;
    SaveNativeShowingProgress(WithDefaultExtension(dialog.FileName, NativeFileExtension(NativeFormat())));
}

// A chart of many points takes seconds in the text forms: a progress window with Cancel shows
// meanwhile. A cancelled save leaves no file, and a file of that name as it was; answers false.
bool TDuvExportFormBase::SaveNativeShowingProgress(const std::string& fileName)
{
    TProgressWindow progress("Export", "Saving the chart to " + fileName, this);
    // EAbort is taken as the user's cancel and ends quietly; other exceptions pass on to the
    // caller.
    try {
        SaveNative(fileName, CBNativeData->isChecked(),
                   [&progress](long long done, long long total) { return progress.Step(done, total); });
    } catch (const EAbort&) {
        return false;
    }
    return true;
}

void TDuvExportFormBase::SaveData()
{
    TFileDialogOptions dialog;
    dialog.Filter = DataFileFilter();
    dialog.FilterIndex = DataFilterIndex(DataFormat(), Delimiter());
    if (!UiServices().SaveFileDialog(dialog)) return;
    int format = DataFormat(), delimiter = Delimiter();
    DataChoiceOfFilterIndex(dialog.FilterIndex, format, delimiter);
    // The entry chosen in the file dialog goes back into the combo boxes before the exporter is
    // made, because CreateDataExporter reads them. Choosing the comma entry while the tab shows
    // XML thus writes comma text and leaves Text and Comma selected.
    CBDataFormat->setCurrentIndex(format);
    CBDelimiter->setCurrentIndex(delimiter);
    const std::string fileName = WithDefaultExtension(dialog.FileName, DataFileExtension(format, delimiter));
    const auto hourglass = Hourglass();
    if (std::unique_ptr<TDuvExportData> exporter = CreateDataExporter()) exporter->SaveToFile(fileName);
}

// Writes the current tab's output to a temporary file for Preview and Send. An empty name means
// there is nothing to open: no picture format is selected, or the native save was cancelled.
std::string TDuvExportFormBase::MakeTempExportFile()
{
    std::string fileName;
    switch (Tabs->currentIndex()) {
    case etPicture: {
        TDuvExportFormat* format = SelectedFormat();
        if (!format) return {};
        fileName = ExportTempFileName(format->FileExtension());
        format->Width = EWidth->value();
        format->Height = EHeight->value();
        format->SaveToFileWithOptions(fileName, format->Options(false));
        break;
    }
    case etNative:
        fileName = ExportTempFileName(NativeFileExtension(NativeFormat()));
        if (!SaveNativeShowingProgress(fileName)) return {};
        break;
    default:
        fileName = ExportTempFileName(DataFileExtension(DataFormat(), Delimiter()));
        if (std::unique_ptr<TDuvExportData> exporter = CreateDataExporter()) exporter->SaveToFile(fileName);
    }
    return fileName;
}

void TDuvExportFormBase::PreviewClick()
{
    const auto hourglass = Hourglass();
    const std::string fileName = MakeTempExportFile();
    if (!fileName.empty()) OpenWithShell(this, fileName);
}

void TDuvExportFormBase::SendClick()
{
    // Asked again at the click, since the answer may have changed after the buttons were last
    // enabled.
    if (!CanSendMail()) {
        BSend->setEnabled(false);
        return;
    }
    const std::string fileName = MakeTempExportFile();
    if (!fileName.empty()) SendMailFile(fileName);
}

void TDuvExportFormBase::ViewClick()
{
    // The button is already disabled for binary; the test covers a direct call.
    if (NativeFormat() == nfBinary) return;
    ShowReadOnlyText(this, NativeStream()->Bytes());
}

void TDuvExportFormBase::done(int result)
{
    // The Close button, Escape and closing the window all come through here, so the size is stored
    // whichever way the dialog ends.
    WriteEditorInteger("ExportWidth", width());
    WriteEditorInteger("ExportHeight", height());
    QDialog::done(result);
}

// ---------------------------------------------------------------- chart panels

std::unique_ptr<TDuvExportData> TDuvExportForm::CreateDataExporter() const
{
    auto* chart = dynamic_cast<TCustomAxisPanel*>(Panel.Get());
    if (!chart) return nullptr;
    // The item data is 0 for "(all)" and otherwise a position in listed_ counted from 1, so 2
    // means listed_[1]. A null series stands for the whole chart.
    const int item = CBSeries->currentData().toInt();
    TChartSeries* series = item > 0 && item <= static_cast<int>(listed_.size()) ? listed_[item - 1]->Get() : nullptr;
    // The chosen series has been freed; without this return, its null pointer would export all
    // series instead.
    if (item > 0 && !series) return nullptr;
    std::unique_ptr<TSeriesData> exporter;
    switch (DataFormat()) {
    case dfXML: {
        // The concrete type is kept until its own settings are made, and then it moves into the
        // common pointer for the settings shared below.
        auto xml = std::make_unique<TSeriesDataXML>(chart, series);
        xml->Encoding = CBEncoding->currentText().toStdString();
        exporter = std::move(xml);
        break;
    }
    case dfHTML: exporter = std::make_unique<TSeriesDataHTML>(chart, series); break;
    case dfExcel: exporter = std::make_unique<TSeriesDataXLS>(chart, series); break;
    case dfJSON: {
        auto json = std::make_unique<TSeriesDataJSON>(chart, series);
        json->DateTimeFormat = CBDateTime->currentIndex();
        exporter = std::move(json);
        break;
    }
    default: {
        auto text = std::make_unique<TSeriesDataText>(chart, series);
        text->TextDelimiter = DelimiterChar(Delimiter(), ECustom->text().toStdString());
        text->TextQuotes = ETextQuotes->text().toStdString();
        exporter = std::move(text);
    }
    }
    exporter->IncludeLabels = CBLabels->isChecked();
    exporter->IncludeIndex = CBIndex->isChecked();
    exporter->IncludeHeader = CBHeader->isChecked();
    exporter->IncludeColors = CBColors->isChecked();
    exporter->UseSeriesFormat = CBSeriesFormat->isChecked();
    // With the series' own formats in use, the dialog's value format isn't passed on.
    if (!exporter->UseSeriesFormat) exporter->ValueFormat = NumberTextFromLocale(CBValueFormat->currentText().toStdString());
    return exporter;
}

std::unique_ptr<TMemoryStream> TDuvExportForm::NativeStream() const
{
    auto* chart = dynamic_cast<TCustomAxisPanel*>(Panel.Get());
    if (!chart) return TDuvExportFormBase::NativeStream();
    auto stream = std::make_unique<TMemoryStream>();
    const bool data = CBNativeData->isChecked();
    // XML has a writer of its own; the other writer serves both remaining forms, its last argument
    // choosing text over binary.
    if (RBXML->isChecked()) SaveChartToXMLStream(*chart, *stream, data, true);
    else SaveChartToStream(*chart, *stream, data, RBText->isChecked());
    return stream;
}

void TDuvExportForm::SaveNative(const std::string& fileName, bool includeData, const TSaveProgress& progress) const
{
    auto* chart = dynamic_cast<TCustomAxisPanel*>(Panel.Get());
    if (!chart) return TDuvExportFormBase::SaveNative(fileName, includeData, progress);
    // The progress callback goes to the writer, and an EAbort raised there ends in
    // SaveNativeShowingProgress as a cancelled save.
    if (RBXML->isChecked()) SaveChartToXMLFile(*chart, fileName, includeData, true, progress);
    else SaveChartToFile(*chart, fileName, includeData, RBText->isChecked(), progress);
}

// Axis panels are the kind of panel whose series the Data tab can export.
bool TDuvExportForm::HasData() const { return dynamic_cast<TCustomAxisPanel*>(Panel.Get()) != nullptr; }

void TDuvExportForm::SetupDataTab()
{
    auto* chart = dynamic_cast<TCustomAxisPanel*>(Panel.Get());
    if (!chart) return TDuvExportFormBase::SetupDataTab();
    CBSeries->clear();
    listed_.clear();
    CBSeries->addItem("(all)", 0);
    for (int i = 0; i < chart->CountSeries(); ++i) {
        auto* series = dynamic_cast<TChartSeries*>(chart->GetSeries(i));
        if (!series) continue;
        const std::string& title = series->Title().empty() ? series->Name() : series->Title();
        // Numbered by place in listed_, not in the chart, because entries that aren't a
        // TChartSeries are skipped: if the second of three is skipped, the third gets number 2.
        const int item = static_cast<int>(listed_.size()) + 1;
        // Held through a pointer so that the reference stays at its address when the vector grows.
        auto& listed = listed_.emplace_back(std::make_unique<TComponentRef<TChartSeries>>());
        listed->Set(series);
        // The number is captured instead of the row, since removing an earlier row shifts the
        // later ones. The place in listed_ remains, so the numbers of the other series still hold.
        listed->OnGone = [this, item](TComponent*) {
            // Removing the current row would call DataChanged, which could start an export while
            // the series is being destroyed.
            const QSignalBlocker quiet(CBSeries);
            if (const int at = CBSeries->findData(item); at >= 0) CBSeries->removeItem(at);
        };
        CBSeries->addItem(QString::fromStdString(title), item);
    }
    CBSeries->setCurrentIndex(0);
}

void ShowExportDialog(TCustomDuvPanel* panel, QWidget* parent)
{
    TDuvExportForm form(parent);
    // Set before exec, because showing the dialog reads the panel in Prepare.
    form.Panel = panel;
    form.exec();
}
