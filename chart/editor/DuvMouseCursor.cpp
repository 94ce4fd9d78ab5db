/*
 * Parses cursor and icon bytes into frames, keeps a process-wide table of loaded cursors by
 * number, and runs the dialog that picks a named cursor or loads one from a file. Bytes go through
 * ReadCursorBytes to ReadAni or ReadIconResource; SetScreenCursor turns the frames into cursors
 * and starts a timer when there are several. ScreenCursor and CursorToPicture read the same table,
 * so the dialog's preview follows the step the cursor is at. The lookup that resolves loaded
 * numbers for the platform is installed by DuvMouseCursorInitialization.
 */
#include "chart/editor/DuvMouseCursor.h"

// Cursor files. A .cur file is an icon directory (type 2) whose entries carry the hot spot
// where an icon keeps planes and bit count; each entry points at a bitmap or PNG picture. An
// .ani file is a RIFF "ACON" form: an "anih" header, optional "rate" and "seq " tables and a
// "LIST" "fram" of "icon" chunks, each a whole .cur (or .ico) file.
// What always holds in the readers: no byte is read before the range holding it is known to
// lie inside the buffer; counts are bounded by what the buffer can hold.

#include <QBuffer>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/engine/DuvPanel.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/widgets/DuvPanelHost.h"
#include "chart/graphics/GraphicClasses.h"
#include "platform/core/Component.h"
#include "platform/core/ReadBudget.h"
#include "platform/core/Streams.h"
#include "platform/core/StringList.h"
#include "platform/core/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormTable.h"
#include "platform/ui/UiServices.h"

namespace {

// ---------------------------------------------------------------- bounded reading

class TByteRange {
public:
    TByteRange(const std::string& bytes, std::size_t at, std::size_t size, const char* what)
        : bytes_(bytes), at_(at), size_(size)
    {
        // Testing at first keeps the subtraction from wrapping, and subtracting avoids an at +
        // size that could overflow. With 100 bytes, at 90 and size 20, 20 exceeds the remaining 10
        // and the range is refused.
        if (at > bytes.size() || size > bytes.size() - at) Fail(what, "runs past the end of the file");
    }
    // Low byte first: 2C 01 reads as 300.
    std::uint16_t U16(std::size_t offset) const { return static_cast<std::uint16_t>(Byte(offset) | Byte(offset + 1) << 8); }
    std::uint32_t U32(std::size_t offset) const
    {
        // The upper half is widened to unsigned before the shift; as a promoted int, 0x8000 and
        // above would shift into the sign bit.
        return static_cast<std::uint32_t>(U16(offset)) | static_cast<std::uint32_t>(U16(offset + 2)) << 16;
    }
    std::string Tag(std::size_t offset) const
    {
        Check(offset, 4);
        return bytes_.substr(at_ + offset, 4);
    }
    std::size_t At() const { return at_; }
    std::size_t Size() const { return size_; }
    [[noreturn]] static void Fail(const char* what, const std::string& why)
    {
        throw EInvalidGraphic(std::string("Invalid cursor file: the ") + what + " " + why);
    }

private:
    std::uint32_t Byte(std::size_t offset) const
    {
        Check(offset, 1);
        // Through unsigned char, so bytes from 0x80 up do not turn negative and spoil the bits
        // they are combined with.
        return static_cast<unsigned char>(bytes_[at_ + offset]);
    }
    // Offsets count from the start of the range, not of the file, and the test has the same form
    // as the constructor's, so it cannot wrap.
    void Check(std::size_t offset, std::size_t count) const
    {
        if (offset > size_ || count > size_ - offset) Fail("data", "is cut short");
    }
    // Held by reference: the buffer must outlive the range.
    const std::string& bytes_;
    std::size_t at_, size_;
};

// Reads the icon directory at the given place and decodes its first picture. It does so by
// building a small one-picture icon file in memory for Qt's ICO reader and taking the hot spot
// from the original entry. Serves both whole files and the icon chunks of an animation, so picture
// offsets count from at.
TCursorFrame ReadIconResource(const std::string& bytes, std::size_t at, std::size_t size)
{
    const TByteRange dir(bytes, at, size, "cursor directory");
    if (size < 6) TByteRange::Fail("cursor directory", "is cut short");
    const unsigned type = dir.U16(2);
    const unsigned count = dir.U16(4);
    if (dir.U16(0) != 0 || (type != 1 && type != 2)) TByteRange::Fail("file", "is no cursor or icon");
    if (count == 0) TByteRange::Fail("cursor directory", "holds no picture");
    // Six bytes of header and 16 per entry: two entries need 38 bytes. The ull keeps the product
    // in 64 bits.
    if (6 + 16ull * count > size) TByteRange::Fail("cursor directory", "lists more pictures than the file holds");
    // The first entry is the one shown, as the desktop shows it at the standard size.
    const std::size_t imageSize = dir.U32(6 + 8);
    const std::size_t imageOffset = dir.U32(6 + 12);
    if (imageOffset < 6 + 16ull * count) TByteRange::Fail("picture", "overlaps the cursor directory");
    // The offset is clamped so that the sum stays within this resource. The next line then tests
    // the unclamped offset, so a picture cannot reach into bytes after its own chunk.
    const TByteRange image(bytes, at + std::min<std::size_t>(imageOffset, size), imageSize, "picture");
    if (imageOffset > size || imageSize > size - imageOffset) TByteRange::Fail("picture", "runs past the end of the file");
    if (imageSize < 16) TByteRange::Fail("picture", "is cut short");
    // The toolkit's icon reader gets a directory of just this picture, checked above.
    std::string single(6 + 16, '\0');
    single[2] = 1;  // an icon: the reader takes planes and bit count where a cursor keeps its hot spot
    single[4] = 1;
    // Copies the first 8 bytes of the entry; the next line clears the last four of them, which in
    // a cursor hold the hot spot and would be read as planes and bit count.
    std::memcpy(&single[6], bytes.data() + at + 6, 8);
    std::memset(&single[6 + 4], 0, 4);
    // The picture follows the 6-byte header and its single 16-byte entry, hence offset 22. Both
    // numbers are written low byte first, so a length of 744 becomes E8 02 00 00.
    const std::uint32_t length = static_cast<std::uint32_t>(imageSize), offset = 22;
    for (int i = 0; i < 4; ++i) {
        single[6 + 8 + i] = static_cast<char>(length >> (8 * i) & 0xFF);
        single[6 + 12 + i] = static_cast<char>(offset >> (8 * i) & 0xFF);
    }
    single.append(bytes, at + imageOffset, imageSize);
    QImage picture = QImage::fromData(reinterpret_cast<const uchar*>(single.data()), static_cast<int>(single.size()), "ICO");
    if (picture.isNull()) TByteRange::Fail("picture", "cannot be decoded");
    // Counts against the budget opened in ReadCursorBytes, so the pictures of an animation add up
    // to one total.
    TReadBudget::Spend(TReadItem::PicturePixels, std::int64_t{picture.width()} * picture.height());
    TCursorFrame frame;
    frame.Image = picture.convertToFormat(QImage::Format_ARGB32);
    // Read from the original entry, since the copy had these bytes cleared. An icon keeps the
    // frame's default hot spot.
    if (type == 2) frame.HotSpot = QPoint(dir.U16(6 + 4), dir.U16(6 + 6));
    if (frame.HotSpot.x() >= frame.Image.width() || frame.HotSpot.y() >= frame.Image.height())
        TByteRange::Fail("hot spot", "lies outside the picture");
    return frame;
}

struct TAniChunks {
    std::uint32_t Frames = 0, Steps = 0, DisplayRate = 0, Flags = 0;
    bool HasHeader = false;
    std::vector<std::uint32_t> Rates, Sequence;
    std::vector<std::pair<std::size_t, std::size_t>> Icons;  // offset, size
};

// Walks the chunks from at to end and collects their contents in ani, calling itself for lists.
// Fewer than 8 bytes left over cannot hold a chunk header and end the walk. Unknown chunks are
// skipped, and icon chunks count only directly inside a "fram" list, which inFrames tells.
void ReadAniChunks(const std::string& bytes, std::size_t at, std::size_t end, TAniChunks& ani, bool inFrames)
{
    while (at + 8 <= end) {
        const TByteRange head(bytes, at, 8, "chunk header");
        const std::string tag = head.Tag(0);
        const std::size_t size = head.U32(4);
        // The loop condition guarantees end - at is at least 8, so this cannot wrap.
        if (size > end - at - 8) TByteRange::Fail("chunk", "'" + tag + "' runs past its container");
        const std::size_t body = at + 8;
        if (tag == "LIST") {
            if (size < 4) TByteRange::Fail("list", "is cut short");
            // The list's first four bytes are its type; its chunks start after them and must end
            // within the list.
            ReadAniChunks(bytes, body + 4, body + size, ani, TByteRange(bytes, body, 4, "list").Tag(0) == "fram");
        } else if (tag == "anih") {
            if (size < 36) TByteRange::Fail("animation header", "is cut short");
            const TByteRange h(bytes, body, 36, "animation header");
            ani.Frames = h.U32(4);
            ani.Steps = h.U32(8);
            ani.DisplayRate = h.U32(28);
            ani.Flags = h.U32(32);
            ani.HasHeader = true;
        } else if (tag == "rate" || tag == "seq ") {
            const TByteRange table(bytes, body, size, "rate table");
            auto& values = tag == "rate" ? ani.Rates : ani.Sequence;
            for (std::size_t i = 0; i + 4 <= size; i += 4) values.push_back(table.U32(i));
        } else if (tag == "icon" && inFrames) {
            ani.Icons.emplace_back(body, size);
        }
        // Chunks start at even distances: a body of 5 bytes at 20 is followed by one pad byte, and
        // the next chunk starts at 26.
        at = body + size + (size & 1);
    }
}

// Turns the chunks into one frame per step of the animation, in playing order, so callers need
// neither the sequence nor the rate table.
std::vector<TCursorFrame> ReadAni(const std::string& bytes)
{
    const TByteRange riff(bytes, 0, 12, "file header");
    const std::size_t size = riff.U32(4);
    // The stored size counts from byte 8, so a file of 1000 bytes may state at most 992. Bytes
    // beyond the stated size are not read.
    if (size < 4 || size > bytes.size() - 8) TByteRange::Fail("animation", "is longer than the file");
    TAniChunks ani;
    ReadAniChunks(bytes, 12, 8 + size, ani, false);
    if (!ani.HasHeader) TByteRange::Fail("animation", "has no header");
    if (ani.Icons.empty()) TByteRange::Fail("animation", "has no frames");
    if (ani.Frames != ani.Icons.size()) TByteRange::Fail("animation header", "counts frames the file does not hold");
    if ((ani.Flags & 1) == 0) TByteRange::Fail("animation", "holds raw frames, which are not supported");
    std::vector<TCursorFrame> frames;
    for (const auto& [offset, length] : ani.Icons) frames.push_back(ReadIconResource(bytes, offset, length));
    const std::size_t steps = ani.Sequence.empty() ? frames.size() : ani.Sequence.size();
    // Spent before the steps are built, as a sequence may list far more steps than there are
    // pictures.
    TReadBudget::Spend(TReadItem::CursorSteps, static_cast<std::int64_t>(steps));
    // A longer table is accepted and its surplus rates are ignored.
    if (!ani.Rates.empty() && ani.Rates.size() < steps) TByteRange::Fail("rate table", "is shorter than the steps");
    std::vector<TCursorFrame> shown;
    for (std::size_t step = 0; step < steps; ++step) {
        const std::size_t index = ani.Sequence.empty() ? step : ani.Sequence[step];
        if (index >= frames.size()) TByteRange::Fail("sequence", "names a frame the file does not hold");
        // Copying the frame shares the QImage's pixels and keeps its cache key; SetScreenCursor
        // relies on that key to recognise repeated pictures.
        TCursorFrame frame = frames[index];
        // Rates count sixtieths of a second.
        const std::uint32_t jiffies = ani.Rates.empty() ? ani.DisplayRate : ani.Rates[step];
        // The cap of 3600 sixtieths, one minute, also keeps the multiplication within 32 bits. A
        // rate of 6 gives 100 ms.
        frame.DelayMs = static_cast<int>(std::min<std::uint32_t>(jiffies, 60 * 60) * 1000 / 60);
        shown.push_back(std::move(frame));
    }
    // Without rates the cursor does not move: its first frame stands for it.
    if (shown.front().DelayMs == 0) shown.resize(1);
    return shown;
}

// ---------------------------------------------------------------- the table

struct TLoadedCursor {
    // Frames and Cursors run in parallel, one entry per step, and Current indexes both. Timer
    // exists only for cursors of two or more steps.
    std::vector<TCursorFrame> Frames;
    std::vector<QCursor> Cursors;
    std::size_t Current = 0;
    std::unique_ptr<QTimer> Timer;
};

std::map<int, TLoadedCursor>& LoadedCursors()
{
    static std::map<int, TLoadedCursor> table;
    return table;
}

// The one list behind both lookups and the combo. A name added here also needs its picture,
// DuvCursor plus the name, for CursorToPicture.
const std::vector<std::pair<const char*, int>>& NamedCursors()
{
    static const std::vector<std::pair<const char*, int>> names = {
        {"Default", crDefault}, {"None", crNone},         {"Arrow", crArrow},         {"Cross", crCross},
        {"IBeam", crIBeam},     {"SizeNESW", crSizeNESW}, {"SizeNS", crSizeNS},       {"SizeNWSE", crSizeNWSE},
        {"SizeWE", crSizeWE},   {"UpArrow", crUpArrow},   {"HourGlass", crHourGlass}, {"Drag", crDrag},
        {"NoDrop", crNoDrop},   {"HSplit", crHSplit},     {"VSplit", crVSplit},       {"No", crNo},
        {"HandPoint", crHandPoint}, {"SizeAll", crSizeAll}, {"DuvHand", crDuvHand},
    };
    return names;
}

// The frames within the read budget; name (when known) goes into the refusal.
std::vector<TCursorFrame> ReadCursorBytes(const std::string& bytes, const std::string& name)
{
    try {
        TReadBudget budget;
        return budget.Run([&]() -> std::vector<TCursorFrame> {
            // The length test comes first so both tags are present. Anything else is tried as an
            // icon directory, whose own type check refuses foreign files.
            if (bytes.size() >= 12 && bytes.compare(0, 4, "RIFF") == 0 && bytes.compare(8, 4, "ACON") == 0)
                return ReadAni(bytes);
            return {ReadIconResource(bytes, 0, bytes.size())};
        });
    } catch (const EReadBudgetExceeded& e) {
        // An exceeded budget is reported with the same exception type as a malformed file.
        throw EInvalidGraphic("Invalid cursor file: " + (name.empty() ? std::string() : "\"" + name + "\" ") +
                              "is too large to read: " + e.what());
    }
}

}  // namespace

std::vector<TCursorFrame> ReadCursorFile(const std::string& bytes) { return ReadCursorBytes(bytes, {}); }

std::vector<TCursorFrame> LoadCursorFile(const std::string& path)
{
    std::string bytes;
    try {
        // A cursor file is small; a huge one is refused before it is read.
        bytes = ReadFileWhole(path, 16 * 1024 * 1024);
    } catch (const EReadError&) {
        throw EInvalidGraphic("Invalid cursor file: \"" + path + "\" is too large");
    }
    return ReadCursorBytes(bytes, path);
}

// Gives the cursor of the current step as a copy, so an animated one has to be asked for again to
// follow its steps.
QCursor ScreenCursor(int cursor)
{
    const auto& table = LoadedCursors();
    if (const auto it = table.find(cursor); it != table.end()) return it->second.Cursors[it->second.Current];
    return QCursor(CursorShapeOf(cursor));
}

bool HasScreenCursor(int cursor)
{
    if (LoadedCursors().count(cursor)) return true;
    return !CursorName(cursor).empty();
}

// Stores the frames under the number, replacing what was there, and starts the animation. An empty
// list changes nothing, not even an existing entry.
void SetScreenCursor(int cursor, std::vector<TCursorFrame> frames)
{
    if (frames.empty()) return;
    TLoadedCursor& entry = LoadedCursors()[cursor];
    // Ends the old animation first: a still cursor returns below without making a new timer, and
    // the old one would go on running.
    entry.Timer.reset();
    entry.Frames = std::move(frames);
    entry.Cursors.clear();
    // Steps showing the same frame share its cursor: one pixmap per picture, not per step.
    std::map<std::pair<qint64, std::pair<int, int>>, std::size_t> made;
    for (const TCursorFrame& frame : entry.Frames) {
        // The hot spot belongs to the key because a QCursor has it built in.
        const auto key = std::make_pair(frame.Image.cacheKey(), std::make_pair(frame.HotSpot.x(), frame.HotSpot.y()));
        const auto [it, fresh] = made.emplace(key, entry.Cursors.size());
        if (fresh) entry.Cursors.emplace_back(QPixmap::fromImage(frame.Image), frame.HotSpot.x(), frame.HotSpot.y());
        else entry.Cursors.push_back(entry.Cursors[it->second]);
    }
    entry.Current = 0;
    if (entry.Frames.size() < 2) return;
    entry.Timer = std::make_unique<QTimer>();
    entry.Timer->setSingleShot(true);
    // The pointer stays good because std::map does not move its entries when others are added, and
    // the timer is destroyed together with its entry.
    TLoadedCursor* animated = &entry;
    QObject::connect(entry.Timer.get(), &QTimer::timeout, [animated] {
        animated->Current = (animated->Current + 1) % animated->Frames.size();
        // The timer is single-shot and restarted each time because every step has its own delay.
        // At least 1 ms, as a zero interval would fire on each pass of the event loop.
        animated->Timer->start(std::max(animated->Frames[animated->Current].DelayMs, 1));
    });
    entry.Timer->start(std::max(entry.Frames[0].DelayMs, 1));
}

// The reference points into the table: do not keep it across SetScreenCursor for this number or
// ClearLoadedCursors.
const std::vector<TCursorFrame>& ScreenCursorFrames(int cursor)
{
    static const std::vector<TCursorFrame> none;
    const auto it = LoadedCursors().find(cursor);
    return it == LoadedCursors().end() ? none : it->second.Frames;
}

// Also 0 for a cursor that is not loaded, so check that ScreenCursorFrames is not empty before
// using it as an index.
int ScreenCursorFrame(int cursor)
{
    const auto it = LoadedCursors().find(cursor);
    return it == LoadedCursors().end() ? 0 : static_cast<int>(it->second.Current);
}

// Reserves nothing: until SetScreenCursor fills the slot, the next call gives the same number.
int FreeCursorSlot()
{
    int slot = FirstLoadedCursor;
    while (HasScreenCursor(slot)) ++slot;
    return slot;
}

void ClearLoadedCursors() { LoadedCursors().clear(); }

int CursorByName(int defaultCursor, const std::string& name)
{
    for (const auto& [ident, cursor] : NamedCursors())
        if (SameText(ident, name)) return cursor;
    return defaultCursor;
}

// Empty for a number without a name, which is how HasScreenCursor and SelectCursor recognise one.
std::string CursorName(int cursor)
{
    for (const auto& [ident, number] : NamedCursors())
        if (number == cursor) return ident;
    return {};
}

const std::vector<std::string>& CursorNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const auto& named : NamedCursors()) all.emplace_back(named.first);
        return all;
    }();
    return names;
}

void FillCursorCombo(QComboBox* combo, int cursor)
{
    // Clearing and refilling moves the combo's current index; unblocked, that would reach the
    // change handler and could replace the cursor being edited.
    const QSignalBlocker blocker(combo);
    combo->setUpdatesEnabled(false);
    combo->clear();
    QStringList names;
    for (const std::string& name : CursorNames()) names << QString::fromStdString(name);
    names.sort(Qt::CaseInsensitive);
    combo->addItems(names);
    combo->setUpdatesEnabled(true);
    TMouseCursorEdit::SelectCursor(combo, cursor);
}

void CursorToPicture(int cursor, QImage& picture)
{
    // A number neither loaded nor named gives a null image, which ShowPreview tests for.
    if (!HasScreenCursor(cursor)) {
        picture = QImage();
        return;
    }
    // The result has a fixed size: a larger frame is cut at the right and bottom, a smaller one
    // leaves the rest transparent.
    picture = QImage(SystemCursorSize, SystemCursorSize, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QImage drawn;
    if (const auto& frames = ScreenCursorFrames(cursor); !frames.empty())
        drawn = frames[static_cast<std::size_t>(ScreenCursorFrame(cursor))].Image;
    else
        // The desktop's cursor theme cannot be read portably: named cursors show our own pictures.
        drawn = QImage(QString::fromStdString(":/bitmaps/DuvCursor" + CursorName(cursor) + ".png"));
    QPainter painter(&picture);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, drawn);
}

// ---------------------------------------------------------------- the editor

namespace {

const TControlTable& MouseCursorTable()
{
    using K = TControlKind;
    static const TControlTable table{
        .Name = "MouseCursorEdit",
        .Caption = "Mouse Cursor Editor",
        .DesignClient = {270, 150},
        .Rows = {
            {.Kind = K::Label, .Name = "LCursor", .Caption = "&Cursor:", .Place = {8, 12, 56, 16}, .Buddy = "CBCursor"},
            {.Kind = K::ComboBox, .Name = "CBCursor", .Caption = "&Cursor:", .Place = {66, 8, 196, 22},
             .Unbound = "picks the cursor the dialog answers, by its name"},
            {.Kind = K::GroupBox, .Name = "GBPreview", .Caption = "Preview:", .Place = {8, 38, 110, 104}},
            {.Kind = K::Label, .Name = "Image1", .Accessible = "Cursor preview", .Place = {8, 20, 94, 76},
             .Parent = "GBPreview"},
            {.Kind = K::Button, .Name = "BLoad", .Caption = "&Load...", .Place = {168, 46, 94, 27}},
        },
    };
    return table;
}

}  // namespace

TMouseCursorEdit::TMouseCursorEdit(QWidget* owner) : TDuvEditorForm(owner)
{
    BuildControls(MouseCursorTable());
    const TBuiltForm& b = Built();
    CBCursor = b.Get<QComboBox>("CBCursor");
    Image1 = b.Get<QLabel>("Image1");
    BLoad = b.Get<QPushButton>("BLoad");
    Image1->setAlignment(Qt::AlignCenter);
    BorderStyle = TFormBorderStyle::bsDialog;
    BorderIcons = TBorderIcons{biSystemMenu, biMinimize};
    animation_ = new QTimer(this);
    // The table's own timer advances the cursor; this one only looks every 50 ms, so the preview
    // can miss steps shorter than that.
    animation_->setInterval(50);
    connect(animation_, &QTimer::timeout, this, [this] { ShowPreview(); });
    connect(CBCursor, &QComboBox::currentIndexChanged, this, Guarded(this, &TMouseCursorEdit::CBCursorChange));
    connect(BLoad, &QPushButton::clicked, this, Guarded(this, &TMouseCursorEdit::BLoadClick));
}

TMouseCursorEdit::~TMouseCursorEdit() = default;

const TControlTable& TMouseCursorEdit::Table() { return MouseCursorTable(); }

// The modal result is not used: the answer is whatever cursor_ holds when the dialog closes, which
// is the number passed in if nothing was chosen. FormShow reads both fields, so they are set
// before showing.
int TMouseCursorEdit::EditCursor(TComponent* component, int cursor)
{
    TMouseCursorEdit editor;
    editor.component_.Set(component);
    editor.cursor_ = cursor;
    editor.Position = poScreenCenter;
    editor.ShowModal();
    return editor.cursor_;
}

void TMouseCursorEdit::SelectCursor(QComboBox* combo, int cursor)
{
    const QSignalBlocker blocker(combo);
    const std::string name = CursorName(cursor);
    // A loaded cursor has no name and therefore clears the selection.
    combo->setCurrentIndex(name.empty() ? -1 : combo->findText(QString::fromStdString(name)));
}

void TMouseCursorEdit::FormShow()
{
    FillCursorCombo(CBCursor, cursor_);
    ShowPreview();
    // The combo's items are identifiers, never translated.
    TranslateControlWith(this, {CBCursor});
    // Hidden without a component as well as while the component is being designed.
    BLoad->setVisible(component_ && (component_->ComponentState() & csDesigning) == 0);
}

void TMouseCursorEdit::ShowPreview()
{
    QImage picture;
    CursorToPicture(cursor_, picture);
    Image1->setPixmap(picture.isNull() ? QPixmap() : QPixmap::fromImage(picture));
    const bool animated = ScreenCursorFrames(cursor_).size() > 1;
    // Also called by this timer itself, so it is started only when not yet running.
    if (animated && !animation_->isActive()) animation_->start();
    if (!animated) animation_->stop();
}

void TMouseCursorEdit::CBCursorChange()
{
    // A text that names no cursor leaves cursor_ as it was; OnChange is still called.
    cursor_ = CursorByName(cursor_, CBCursor->currentText().toStdString());
    ShowPreview();
    if (OnChange) OnChange(cursor_);
}

void TMouseCursorEdit::BLoadClick()
{
    TFileDialogOptions dialog;
    dialog.Filter = "Cursor files (*.cur)|*.cur|Animated Cursor files (*.ani)|*.ani";
    if (!UiServices().OpenFileDialog(dialog)) return;
    // An unreadable file throws here, before a slot is filled or cursor_ changes.
    std::vector<TCursorFrame> frames = LoadCursorFile(dialog.FileName);
    const int slot = FreeCursorSlot();
    SetScreenCursor(slot, std::move(frames));
    cursor_ = slot;
    ShowPreview();
    if (OnChange) OnChange(cursor_);
    // The loaded cursor is not in the list, so the selection is cleared; the blocker keeps that
    // from running CBCursorChange and reporting a second change.
    const QSignalBlocker blocker(CBCursor);
    CBCursor->setCurrentIndex(-1);
}

void DuvMouseCursorInitialization()
{
    RegisterEditorFormClass("TMouseCursorEdit", &CreateEditorFormOf<TMouseCursorEdit>, &TMouseCursorEdit::Table());
    SetLoadedCursorLookup([](TCursor cursor, QCursor& shown) {
        // Answers only for loaded cursors and leaves shown untouched for the rest.
        if (!LoadedCursors().count(cursor)) return false;
        shown = ScreenCursor(cursor);
        return true;
    });
}

void DuvMouseCursorFinalization()
{
    UnregisterEditorFormClass("TMouseCursorEdit");
    // The lookup goes before the table it reads. Clearing the table also ends the animation timers
    // now and not at static destruction.
    SetLoadedCursorLookup(nullptr);
    ClearLoadedCursors();
}
