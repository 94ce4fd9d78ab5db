#pragma once
// Mouse cursors by number: the named cursors of the class library, the chart's hand (2020) and
// cursors loaded from .cur and .ani files into the numbers from 2021 up; and the cursor editor
// that picks one for a series, tool or other component.
//
// The screen cursor table is one map for the whole program. A number that nobody loaded into
// it shows its named shape, or the arrow when it names none (so a free slot is one that still
// shows the arrow).
#include <QCursor>
#include <QImage>
#include <QPoint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chart/editor/DuvEditorForm.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;
class TComponent;

// ---------------------------------------------------------------- cursor files

struct TCursorFrame {
    QImage Image;  // ARGB32
    QPoint HotSpot;
    int DelayMs = 0;  // how long the frame shows in an animation; 0: no animation
};

// The frames of a .cur file (one) or of an animated .ani file (in showing order). Every count,
// size and offset is checked against the bytes before it is read; bytes that are no cursor
// raise EInvalidGraphic with a message saying what is wrong.
std::vector<TCursorFrame> ReadCursorFile(const std::string& bytes);
// Reads the file at path; EFOpenError when it cannot be read.
std::vector<TCursorFrame> LoadCursorFile(const std::string& path);

// ---------------------------------------------------------------- the screen cursor table

inline constexpr int FirstLoadedCursor = 2021;
inline constexpr int SystemCursorSize = 32;

// The cursor shown for a number.
QCursor ScreenCursor(int cursor);
// True when the number shows a cursor of its own (named, or loaded), not the plain arrow.
bool HasScreenCursor(int cursor);
// Puts frames under number; an animation runs on a timer.
void SetScreenCursor(int cursor, std::vector<TCursorFrame> frames);
// The loaded frames of a number; empty for named cursors.
const std::vector<TCursorFrame>& ScreenCursorFrames(int cursor);
// The frame an animated cursor shows now (0 otherwise).
int ScreenCursorFrame(int cursor);
// The first number from 2021 up that still shows the arrow.
int FreeCursorSlot();
// Forgets every loaded cursor (program end, tests).
void ClearLoadedCursors();

// ---------------------------------------------------------------- names

// The cursor of the identifier "cr" + name (case ignored); defaultCursor when it names none.
int CursorByName(int defaultCursor, const std::string& name);
// The identifier of a number without "cr"; empty when it has none.
std::string CursorName(int cursor);
// Every identifier, each without "cr": the class library's named cursors and "DuvHand".
const std::vector<std::string>& CursorNames();
// Fills combo with every identifier (sorted when the combo sorts) and selects cursor.
void FillCursorCombo(QComboBox* combo, int cursor);
// Draws the cursor of that number at 0,0 on a clear 32 x 32 picture; a number that shows no
// cursor of its own clears the picture.
void CursorToPicture(int cursor, QImage& picture);

// ---------------------------------------------------------------- the editor

class TMouseCursorEdit : public TDuvEditorForm {
public:
    explicit TMouseCursorEdit(QWidget* owner = nullptr);
    ~TMouseCursorEdit() override;

    static const TControlTable& Table();
    // Runs the editor for component's cursor (component may be null); closing keeps the last
    // pick, so the answer is the given cursor when nothing was picked.
    static int EditCursor(TComponent* component, int cursor);
    // Selects the cursor's identifier in combo, or nothing when it has none.
    static void SelectCursor(QComboBox* combo, int cursor);

    int Cursor() const { return cursor_; }
    void SetCursor(int cursor) { cursor_ = cursor; }
    TComponent* Component() const { return component_.Get(); }
    void SetComponent(TComponent* component) { component_.Set(component); }
    // Told each pick (a chosen name or a loaded file) with the new cursor.
    std::function<void(int)> OnChange;

    // Handlers a test drives as the controls do.
    void CBCursorChange();
    void BLoadClick();

    QComboBox* CBCursor = nullptr;
    QLabel* Image1 = nullptr;
    QPushButton* BLoad = nullptr;

protected:
    void FormShow() override;

private:
    void ShowPreview();

    int cursor_ = 0;
    TComponentRef<TComponent> component_;  // may go while the editor shows
    QTimer* animation_ = nullptr;
};

void DuvMouseCursorInitialization();
void DuvMouseCursorFinalization();
