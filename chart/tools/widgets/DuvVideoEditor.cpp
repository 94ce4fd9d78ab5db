/*
 * Edits a TVideoTool: table rows with a Property are bound to the tool, while compressor, quality,
 * the file dialog and recording are handled here. FormShow takes the tool from Tag into tool_,
 * LoadControls copies its state to the controls, and the handlers write back. Around a recording,
 * Hook puts NewFrame into the tool's OnNewFrame and keeps the earlier handler in oldNewFrame_;
 * Unhook must put that back before tool_ changes or the form goes away.
 */
#include "chart/tools/widgets/DuvVideoEditor.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/EditChart.h"
#include "platform/core/ScopeGuard.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"

// The position links each number to a Choices entry of CBQuality: index 2 is both 8000 and "High".
// The two lists must keep the same order and length, and the 5 is repeated in VideoQualityIndex
// and CBQualityChange.
const int VideoQualities[5] = {10000, 9000, 8000, 6000, 4000};

// Only exact values match: 8000 gives 2, while 7500 gives -1, which leaves the quality list with
// nothing selected.
int VideoQualityIndex(int quality)
{
    for (int i = 0; i < 5; ++i)
        if (VideoQualities[i] == quality) return i;
    return -1;
}

namespace {

const TControlTable& VideoToolEditorTable()
{
    using K = TControlKind;
    // Built once, at the first call; the constructor fetches controls by the names given here.
    // Rows with a Parent are placed relative to it: BStart at y 20 in GroupBox1 at y 196 lies at
    // 216 in the form.
    static const TControlTable table{
        .Name = "VideoToolEditor",
        .Caption = "VideoToolEditor",
        .DesignClient = {250, 262},
        .Edited = &TVideoTool::StaticClass,
        .Rows = {
            {.Kind = K::Label, .Name = "Label1", .Caption = "Msec per frame:", .Place = {8, 8, 100, 16},
             .Buddy = "SBMsec"},
            {.Kind = K::ScrollBar, .Name = "SBMsec", .Accessible = "Msec per frame", .Place = {8, 26, 170, 18},
             .Property = "FrameDuration", .Min = 1, .Max = 1000, .ShownIn = "Label2"},
            {.Kind = K::Label, .Name = "Label2", .Caption = "50", .Accessible = "Msec per frame value",
             .Place = {186, 28, 50, 16}},
            {.Kind = K::Label, .Name = "Label3", .Caption = "&Compression:", .Place = {8, 52, 100, 16},
             .Buddy = "CBCompress"},
            {.Kind = K::ComboBox, .Name = "CBCompress", .Accessible = "Compression", .Place = {8, 70, 170, 22}, .Choices = {"No Compression"},
             .Unbound = "lists the compressors found when it opens; the tool keeps a code of four letters"},
            {.Kind = K::Button, .Name = "BEdit", .Caption = "...", .Hint = "Compressor settings",
             .Place = {184, 69, 28, 24}},
            {.Kind = K::Label, .Name = "Label4", .Caption = "&Quality:", .Place = {8, 100, 100, 16},
             .Buddy = "CBQuality"},
            {.Kind = K::ComboBox, .Name = "CBQuality", .Accessible = "Quality", .Place = {8, 118, 120, 22},
             .Choices = {"Highest", "Very High", "High", "Medium", "Low"},
             .Unbound = "names steps of quality; the tool keeps a number"},
            {.Kind = K::Label, .Name = "Label5", .Caption = "&File:", .Place = {8, 148, 100, 16}, .Buddy = "EFile"},
            {.Kind = K::Edit, .Name = "EFile", .Accessible = "File", .Place = {8, 166, 204, 22},
             .Property = "FileName", .WhileTyped = true},
            {.Kind = K::ToolButton, .Name = "SpeedButton1", .Caption = "...", .Hint = "Select AVI file",
             .Place = {216, 165, 26, 24}},
            {.Kind = K::GroupBox, .Name = "GroupBox1", .Caption = "Record", .Place = {8, 196, 234, 60}},
            {.Kind = K::Button, .Name = "BStart", .Caption = "Start", .Place = {8, 20, 70, 25}, .Parent = "GroupBox1"},
            {.Kind = K::Button, .Name = "BStop", .Caption = "Stop", .Place = {84, 20, 70, 25}, .Parent = "GroupBox1"},
            {.Kind = K::Label, .Name = "Label6", .Caption = "Frame:", .Place = {160, 24, 42, 16},
             .Parent = "GroupBox1"},
            {.Kind = K::Label, .Name = "LFrame", .Caption = "0", .Accessible = "Frame", .Place = {204, 24, 28, 16},
             .Parent = "GroupBox1"},
        },
    };
    return table;
}

}  // namespace

TVideoToolEditor::TVideoToolEditor(QWidget* owner) : TDuvEditorForm(owner)
{
    BuildControls(VideoToolEditorTable());
    SetAlign(alClient);
    const TBuiltForm& b = Built();
    CBCompress = b.Get<QComboBox>("CBCompress");
    BEdit = b.Get<QPushButton>("BEdit");
    CBQuality = b.Get<QComboBox>("CBQuality");
    SpeedButton1 = b.Get<QToolButton>("SpeedButton1");
    BStart = b.Get<QPushButton>("BStart");
    BStop = b.Get<QPushButton>("BStop");
    LFrame = b.Get<QLabel>("LFrame");
    // Done before the signals are connected, so this first selection does not reach
    // CBCompressChange.
    CBCompress->setCurrentIndex(0);
    CBCompress->installEventFilter(this);
    // Recording needs a file name: Start follows the name.
    Binder()->OnWritten = [this](const TControlRow&) { ShowButtons(); };
    connect(CBCompress, &QComboBox::currentIndexChanged, this, Guarded(this, &TVideoToolEditor::CBCompressChange));
    connect(BEdit, &QPushButton::clicked, this, Guarded(this, &TVideoToolEditor::BEditClick));
    connect(CBQuality, &QComboBox::currentIndexChanged, this, Guarded(this, &TVideoToolEditor::CBQualityChange));
    connect(SpeedButton1, &QToolButton::clicked, this, Guarded(this, &TVideoToolEditor::SpeedButton1Click));
    connect(BStart, &QPushButton::clicked, this, Guarded(this, &TVideoToolEditor::BStartClick));
    connect(BStop, &QPushButton::clicked, this, Guarded(this, &TVideoToolEditor::BStopClick));
}

// Without this the tool would go on calling NewFrame on a destroyed form.
TVideoToolEditor::~TVideoToolEditor() { Unhook(); }

const TControlTable& TVideoToolEditor::Table() { return VideoToolEditorTable(); }

bool TVideoToolEditor::eventFilter(QObject* watched, QEvent* event)
{
    // The list of compressors is asked for when it is first opened, by mouse or by key.
    if (watched == CBCompress && !listFilled_) {
        // The filter sees the event before the combo box does, so the list is filled before it
        // pops up. The event itself still goes on to the base class below.
        const bool opens = event->type() == QEvent::MouseButtonPress ||
                           (event->type() == QEvent::KeyPress &&
                            (static_cast<QKeyEvent*>(event)->key() == Qt::Key_F4 ||
                             (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down &&
                              (static_cast<QKeyEvent*>(event)->modifiers() & Qt::AltModifier))));
        if (opens) RunHandler([this] { CBCompressDropDown(); });
    }
    return TDuvEditorForm::eventFilter(watched, event);
}

void TVideoToolEditor::Hook()
{
    // A second call must do nothing: it would save NewFrame as oldNewFrame_, and NewFrame would
    // then call itself without end.
    if (hooked_ || !tool_) return;
    oldNewFrame_ = tool_->OnNewFrame;
    tool_->OnNewFrame = TNotifyEvent(this, &TVideoToolEditor::NewFrame);
    hooked_ = true;
}

void TVideoToolEditor::Unhook()
{
    if (hooked_ && tool_) tool_->OnNewFrame = oldNewFrame_;
    hooked_ = false;
}

void TVideoToolEditor::NewFrame(TObject* sender)
{
    // The handler that was there before still gets its call, ahead of the count.
    if (oldNewFrame_) oldNewFrame_(sender);
    if (tool_) LFrame->setText(QString::number(tool_->Frames()));
}

void TVideoToolEditor::FormShow()
{
    auto* tool = dynamic_cast<TVideoTool*>(Tag());
    if (tool != tool_) {
        // Unhook works on tool_, so the old tool gets its handler back before the reference moves
        // to the new one.
        Unhook();
        tool_ = tool;
    }
    TDuvEditorForm::FormShow();
}

void TVideoToolEditor::LoadControls()
{
    TDuvEditorForm::LoadControls();
    if (!tool_) return;
    SetIndexQuietly(CBQuality, VideoQualityIndex(tool_->CompressionQuality()));
    BEdit->setEnabled(false);
    // A recording may already be running when the form loads; hooking here lets the count follow
    // it.
    if (tool_->IsRecording()) Hook();
    ShowButtons();
}

void TVideoToolEditor::ShowButtons()
{
    // Start needs an idle tool with a file name and Stop a running recording, so the two are not
    // enabled together.
    const bool recording = tool_ && tool_->IsRecording();
    BStart->setEnabled(tool_ && !recording && !tool_->FileName().empty());
    BStop->setEnabled(recording);
}

void TVideoToolEditor::CBCompressDropDown()
{
    if (listFilled_ || !tool_) return;
    // Set before the query, so the compressors are asked for once even if the call throws.
    listFilled_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TScopeGuard restoreCursor([] { QApplication::restoreOverrideCursor(); });
    // Clearing and refilling would otherwise fire CBCompressChange and overwrite the tool's
    // compression.
    const QSignalBlocker quiet(CBCompress);
    CBCompress->clear();
    for (const std::string& entry : tool_->Compressors()) CBCompress->addItem(QString::fromStdString(entry));
    CBCompress->setCurrentIndex(0);
}

void TVideoToolEditor::CBCompressChange()
{
    if (!tool_ || Loading()) return;
    const int index = CBCompress->currentIndex();
    // Entry 0 writes an empty code. For later entries the first four characters of the text are
    // the code: "ABCD codec" writes "ABCD".
    tool_->SetCompression(index > 0 ? CBCompress->currentText().left(4).toStdString() : std::string());
    // Only a codec with settings of its own has anything to show.
    BEdit->setEnabled(index > 0 && tool_->CanConfigureCompressor());
}

void TVideoToolEditor::BEditClick()
{
    if (tool_ && tool_->CanConfigureCompressor()) tool_->ConfigureCompressor(this);
}

void TVideoToolEditor::CBQualityChange()
{
    const int index = CBQuality->currentIndex();
    // An index of -1, no step selected, must not be used to read VideoQualities.
    if (tool_ && !Loading() && index >= 0 && index < 5) tool_->SetCompressionQuality(VideoQualities[index]);
}

void TVideoToolEditor::SpeedButton1Click()
{
    TFileDialogOptions dialog;
    dialog.Title = DuvMsgSelectAVIFile;
    dialog.Filter = std::string(DuvMsgAVIFile) + "|*.avi";
    dialog.DefaultExt = "avi";
    dialog.FileName = tool_ ? tool_->FileName() : std::string();
    // FileName carries the tool's present name in and the chosen one out; on cancel the tool keeps
    // its name.
    if (!UiServices().SaveFileDialog(dialog) || !tool_) return;
    tool_->SetFileName(dialog.FileName);
    ShowButtons();
}

void TVideoToolEditor::BStartClick()
{
    if (!tool_) return;
    tool_->StartRecording(tool_->FileName());
    // The tool is asked whether it really records; if it does not, the old count stays and no
    // handler is hooked.
    if (tool_->IsRecording()) {
        LFrame->setText("0");
        Hook();
    }
    ShowButtons();
}

void TVideoToolEditor::BStopClick()
{
    if (!tool_) return;
    Unhook();
    // Runs on leaving the function, after StopRecording, so the buttons show the resulting state
    // even if that call throws.
    const TScopeGuard showButtons([this] { ShowButtons(); });
    tool_->StopRecording();
}

void DuvVideoEditorInitialization()
{
    RegisterEditorFormClass("TVideoToolEditor", &CreateEditorFormOf<TVideoToolEditor>, &TVideoToolEditor::Table());
}

void DuvVideoEditorFinalization() { UnregisterEditorFormClass("TVideoToolEditor"); }
