/*
 * Inspects a live Qt window and reports what it finds wrong as lines of text, so an empty list
 * means that nothing was found. Names are checked on three routes: down the widget tree, down the
 * accessibility tree and along the focus chain. Texts and geometry are checked by measuring
 * widgets as they are laid out, and by clipping each control against its parents up to the window.
 * The recursive helpers append to a vector that the public functions own and pass down by
 * reference, so one call leaves nothing behind for the next.
 */
#include "support/WindowChecks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTextEdit>
#include <QTabBar>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QFrame>
#include <QAccessible>
#include <QAbstractSpinBox>
#include <QAbstractSlider>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <QScreen>
#include <QStackedWidget>
#include <QTabWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <map>

#include "platform/ui/WindowFit.h"

namespace {

// Controls a user can reach, by their Qt kind.
bool IsControl(const QWidget* widget)
{
    if (qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
        qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
        qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
        qobject_cast<const QGroupBox*>(widget) || qobject_cast<const QAbstractItemView*>(widget) ||
        qobject_cast<const QTabBar*>(widget) || qobject_cast<const QAbstractSlider*>(widget))
        return true;
    // Other scroll areas count only when they can take the focus; one with Qt::NoFocus merely
    // holds other widgets, which the walks still enter.
    const auto* area = qobject_cast<const QAbstractScrollArea*>(widget);
    return area && area->focusPolicy() != Qt::NoFocus;
}

// Controls whose inner parts (edit lines, headers, scroll bars) Qt makes and names: checked as one.
bool IsWhole(const QWidget* widget)
{
    // Both tree walks stop at these. A group box or a plain scroll area is left out on purpose,
    // although IsControl may accept it: the program's own controls lie inside and must be walked
    // too.
    return qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QAbstractItemView*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QTabBar*>(widget) ||
           qobject_cast<const QAbstractSlider*>(widget);
}

// The name assistive tools read: the accessible name, or a button's or group's own caption.
QString AccessibleName(QWidget* widget)
{
    // An explicit name wins. Kinds other than buttons and groups get an empty answer without one,
    // so a line edit or list with no accessibleName becomes a fault in CollectFaults.
    if (!widget->accessibleName().isEmpty()) return widget->accessibleName();
    if (!qobject_cast<QAbstractButton*>(widget) && !qobject_cast<QGroupBox*>(widget)) return {};
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name).trimmed() : QString();
}

std::string ControlPath(const QWidget* widget)
{
    // Built from the inside out, each parent put in front, up to and including the nearest window:
    // "QDialog(Dlg) > QGroupBox(Box) > QLineEdit(Edit)". A null widget gives an empty string,
    // which WalkSpoken relies on for nodes that have no widget.
    std::string path;
    for (const QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget())
        path = std::string(w->metaObject()->className()) + "(" + w->objectName().toStdString() + ")" +
               (path.empty() ? "" : " > " + path);
    return path;
}

// Qt names the parts it adds "qt_…": scroll bars and a tool bar's overflow button are its own;
// a scroll area's viewport or a message box's button row holds controls of ours.
bool IsQtOwnPart(const QWidget* widget)
{
    const QString name = widget->objectName();
    return (name.startsWith("qt_scrollarea_") && name != "qt_scrollarea_viewport") || name == "qt_toolbar_ext_button";
}

// Walks the window's controls, not into other windows.
void CollectFaults(QWidget* parent, std::vector<std::string>& faults, int& controls)
{
    // Only direct children are fetched because the recursion does the descending. A full search
    // would also return what lies behind the widgets skipped below.
    for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow()) continue;
        // A widget with such a name is not itself checked or counted. It is either skipped with
        // all it holds or, like a viewport, passed through to the controls inside.
        if (child->objectName().startsWith("qt_")) {
            if (!IsQtOwnPart(child)) CollectFaults(child, faults, controls);
            continue;
        }
        if (IsControl(child)) {
            // Added to the caller's number and never reset here, so the caller must start it at a
            // value of its own. A control with faults counts as well.
            ++controls;
            if (child->objectName().isEmpty()) faults.push_back("no object name: " + ControlPath(child));
            if (AccessibleName(child).isEmpty()) faults.push_back("no accessible name: " + ControlPath(child));
        }
        if (!IsWhole(child)) CollectFaults(child, faults, controls);
    }
}

}  // namespace

namespace qbtest {

namespace {

// Takes its own copy because remove() edits in place. Texts are measured and compared without the
// mark: "&Open" counts as "Open".
QString Shown(QString text) { return text.remove('&'); }

}  // namespace

std::string Describe(const QWidget* widget)
{
    return std::string(widget->metaObject()->className()) + "(" + widget->objectName().toStdString() + ")";
}

namespace {

// What a text needs and what its control gives it, in pixels.
void ExpectFits(std::vector<std::string>& faults, const QWidget* control, const QString& text, int needed, int given)
{
    // An exact fit passes: 120 needed with 120 given is no fault, 121 is.
    if (needed > given)
        faults.push_back(Describe(control) + " \"" + text.toStdString() + "\" needs " + std::to_string(needed) +
                         " pixels, has " + std::to_string(given));
}

int LongestLine(const QFontMetrics& metrics, const QString& text)
{
    // Lines are measured one by one, since the width of a text with breaks is that of its widest
    // line. An empty text gives 0.
    int widest = 0;
    for (const QString& line : text.split('\n')) widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

QStyleOptionButton ButtonOption(const QAbstractButton* button)
{
    // The style needs the button's state, text and icon in this form to answer which rectangle it
    // leaves for the contents.
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    return option;
}

void CheckLabel(const QLabel* label, std::vector<std::string>& faults)
{
    // A label with a picture or no text has nothing to measure.
    if (label->text().isEmpty() || !label->pixmap().isNull()) return;
    // The label's margin is taken off on all four sides: with a margin of 4, a contents rectangle
    // of 100x20 leaves 92x12 for the text.
    const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    // Wrapped text adapts to the width, so only the height can fall short. heightForWidth already
    // includes the margins, hence the comparison with the full height and not with room.
    if (label->wordWrap()) {
        ExpectFits(faults, label, label->text(), label->heightForWidth(label->width()), label->height());
        return;
    }
    const QFontMetrics metrics = label->fontMetrics();
    ExpectFits(faults, label, label->text(), LongestLine(metrics, Shown(label->text())), room.width());
    // One line more than there are breaks: a text with one break and a line height of 15 needs 30
    // pixels.
    ExpectFits(faults, label, label->text(), metrics.height() * int(label->text().count('\n') + 1), room.height());
}

void CheckButton(const QAbstractButton* button, std::vector<std::string>& faults)
{
    const QString text = Shown(button->text());
    if (text.isEmpty()) return;
    const QFontMetrics metrics = button->fontMetrics();
    const QStyleOptionButton option = ButtonOption(button);
    // The icon's width plus a gap of 4 pixels; only push buttons add it to their text below.
    const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
    // Each kind of button leaves a different area for its text. For check boxes and radio buttons
    // it excludes the indicator, so the wrong element would give too much room.
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox*>(button)) contents = QStyle::SE_CheckBoxContents;
    if (qobject_cast<const QRadioButton*>(button)) contents = QStyle::SE_RadioButtonContents;
    if (const auto* tool = qobject_cast<const QToolButton*>(button)) {
        // With an icon such a button draws no text, so nothing can be cut. Without an icon Qt
        // falls back to the text, and it is measured after all.
        if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull()) return;
        ExpectFits(faults, button, text, metrics.horizontalAdvance(text) + 4, button->width());
        return;
    }
    const QRect room = button->style()->subElementRect(contents, &option, button);
    ExpectFits(faults, button, text, metrics.horizontalAdvance(text) + (contents == QStyle::SE_PushButtonContents ? icon : 0),
               room.width());
    // The height is compared with the whole button, not with the style's contents rectangle.
    ExpectFits(faults, button, text, metrics.height(), button->height());
}

void CheckGroup(const QGroupBox* group, std::vector<std::string>& faults)
{
    if (group->title().isEmpty()) return;
    QFont font = group->font();
    const QFontMetrics metrics(font);
    // The 16 pixels are an allowance beside the title: one 100 pixels wide needs a group at least
    // 116 wide.
    ExpectFits(faults, group, group->title(), metrics.horizontalAdvance(Shown(group->title())) + 16, group->width());
}

// The title bars of the common desktops: a bold face of about 13 pixels, an icon and buttons.
int CaptionNeeds(const QString& caption)
{
    // Uses a fixed font and not the application's, since the desktop draws the title bar. A
    // caption 150 pixels wide asks for a window of 250, and an empty one still asks for 100.
    QFont font("Sans Serif");
    font.setPixelSize(13);
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(caption) + 100;
}

}  // namespace

void AppendAccessibilityFaults(QWidget* window, std::vector<std::string>& faults, int& controls)
{
    CollectFaults(window, faults, controls);
    // These go to faults only; the bars were already counted in controls by the walk above. One
    // slider can therefore give two faults, for its missing accessible name and for its missing
    // caption.
    for (std::string& fault : UncaptionedSliders(window)) faults.push_back(std::move(fault));
}

namespace {

// An "&" before a letter or digit is an accelerator mark, never part of a name as shown.
bool HoldsAcceleratorMark(const QString& name)
{
    // Stopping one short of the end keeps name[i + 1] in range; an empty name or a final "&" is no
    // mark.
    for (qsizetype i = 0; i + 1 < name.size(); ++i) {
        if (name[i] != u'&') continue;
        // A doubled "&" stands for a literal one, so both are stepped over: "Save && Close" and "A
        // & B" pass, while "&Open" is caught.
        if (name[i + 1] == u'&') ++i;
        else if (name[i + 1].isLetterOrNumber()) return true;
    }
    return false;
}

// Labels are set aside during the walk and judged after it, because a clash can be with a control
// that comes later in the tree.
struct SpokenLabel {
    const QLabel* label;
    QString name;
};

void WalkSpoken(QWidget* window, QAccessibleInterface* face, std::vector<std::string>& faults,
                std::multimap<QString, const QObject*>& names, std::vector<SpokenLabel>& labels)
{
    if (!face || !face->isValid()) return;
    auto* widget = qobject_cast<QWidget*>(face->object());
    // Leaves out the whole branch under a hidden widget. The window itself is exempt, so the walk
    // also works from a window that is not shown.
    if (widget && widget != window && !widget->isVisibleTo(window)) return;
    const QString name = face->text(QAccessible::Name);
    // The widget's own node, not one of the items or cells a view gives for it.
    const bool own = widget && QAccessible::queryAccessibleInterface(widget) == face;
    // An item's node may have no widget, so its name is added to tell it from its neighbours.
    const std::string where = own ? ControlPath(widget) : ControlPath(widget) + " item \"" + name.toStdString() + "\"";
    if (HoldsAcceleratorMark(name)) faults.push_back(where + " is read \"" + name.toStdString() + "\"");
    if (own && widget != window) {
        // Nodes that are disabled, invisible or unable to take the focus may stay nameless. A name
        // of blanks only counts as none.
        const QAccessible::State state = face->state();
        if (state.focusable && !state.invisible && widget->isEnabled() && name.trimmed().isEmpty())
            faults.push_back("a focus stop without a name: " + where);
        // A tab list is read by its chosen tab, as Qt makes it: the tabs are its children.
        if (!widget->accessibleName().isEmpty() && name != widget->accessibleName() && !qobject_cast<QTabBar*>(widget))
            faults.push_back(where + " is read \"" + name.toStdString() + "\", not its name \"" +
                             widget->accessibleName().toStdString() + "\"");
        // Keyed by the trimmed name in a multimap, so equal names add up and SpokenNameFaults can
        // count them. Labels enter their own names here too.
        if (!name.trimmed().isEmpty()) names.emplace(name.trimmed(), widget);
        if (const auto* label = qobject_cast<const QLabel*>(widget)) labels.push_back({label, name});
    }
    for (int i = 0; i < face->childCount(); ++i) WalkSpoken(window, face->child(i), faults, names, labels);
}

}  // namespace

namespace {
void CollectFocused(QAccessibleInterface* face, std::vector<QAccessibleInterface*>& focused, int depth)
{
    // The depth limit bounds the recursion: the window is at 0, and nodes deeper than 40 are not
    // looked at.
    if (!face || depth > 40) return;
    if (face->state().focused) focused.push_back(face);
    for (int i = 0; i < face->childCount(); ++i) CollectFocused(face->child(i), focused, depth + 1);
}
}  // namespace

std::vector<QAccessibleInterface*> FocusedObjects(QWidget* window)
{
    // Parents come before their children. The interfaces stay Qt's, so the caller must not delete
    // them.
    std::vector<QAccessibleInterface*> focused;
    CollectFocused(QAccessible::queryAccessibleInterface(window), focused, 0);
    return focused;
}

std::vector<std::string> SpokenNameFaults(QWidget* window)
{
    std::vector<std::string> faults;
    std::multimap<QString, const QObject*> names;
    std::vector<SpokenLabel> labels;
    WalkSpoken(window, QAccessible::queryAccessibleInterface(window), faults, names, labels);
    for (const SpokenLabel& l : labels) {
        const QString shown = Shown(l.label->text()).trimmed();
        // Rich text is passed over because its markup would never equal the name that is read.
        if (shown.isEmpty() || l.name.trimmed() == shown || l.label->textFormat() == Qt::RichText || Qt::mightBeRichText(shown)) continue;
        // The label's own entry makes one, so a clash needs two: a label showing "Width" but read
        // "Size" next to a spin box read "Size" counts 2. A label read by a name no other control
        // has is no fault.
        if (names.count(l.name.trimmed()) > 1)
            faults.push_back(ControlPath(l.label) + " shows \"" + shown.toStdString() + "\" but is read \"" +
                             l.name.toStdString() + "\" as another control is");
    }
    return faults;
}

std::vector<std::string> FocusStopFaults(QWidget* window)
{
    std::vector<std::string> faults;
    QWidget* at = window;
    // The focus chain is a ring, so the walk starts after the window and ends on coming back to
    // it.
    do {
        at = at->nextInFocusChain();
        // The window must be a top-level one, or at->window() never equals it and no stop is
        // found. A widget with a focus proxy hands the focus on, so the proxy is judged in its own
        // place in the chain.
        const bool stop = at != window && at->window() == window && (at->focusPolicy() & Qt::TabFocus) &&
                          at->isVisibleTo(window) && at->isEnabled() && !at->focusProxy();
        // In a do loop, continue still runs the test at the bottom, so reaching the window ends
        // the walk.
        if (!stop) continue;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(at);
        const QString name = face ? face->text(QAccessible::Name) : QString();
        if (name.trimmed().isEmpty()) faults.push_back("a focus stop without a name: " + ControlPath(at));
        else if (HoldsAcceleratorMark(name)) faults.push_back(ControlPath(at) + " is read \"" + name.toStdString() + "\"");
    } while (at != window);
    return faults;
}

std::vector<std::string> UncaptionedSliders(QWidget* window, QWidget* part)
{
    if (!part) part = window;
    const auto bars = [](const QWidget* in) {
        QList<QAbstractSlider*> found = in->findChildren<QAbstractSlider*>();
        // Scroll bars are QAbstractSliders too, but need no caption.
        found.removeIf([](const QAbstractSlider* bar) { return qobject_cast<const QScrollBar*>(bar) != nullptr; });
        return found;
    };
    std::vector<std::string> faults;
    // Taken from the whole window even when part is given, because a slider's label may lie
    // outside that part.
    const QList<QLabel*> labels = window->findChildren<QLabel*>();
    for (QAbstractSlider* bar : bars(part)) {
        if (bar->window() != window->window()) continue;
        const bool named = std::any_of(labels.begin(), labels.end(), [bar](const QLabel* label) {
            return label->buddy() == bar && !Shown(label->text()).trimmed().isEmpty();
        });
        // Only the direct parent can serve as the titled group. The sliders in it are counted at
        // any depth, so a group with two of them names neither, and each then needs a label of its
        // own.
        const auto* group = qobject_cast<const QGroupBox*>(bar->parentWidget());
        const bool titled = group && !Shown(group->title()).trimmed().isEmpty() &&
                            bars(group).size() == 1;
        if (!named && !titled) faults.push_back("no caption names " + ControlPath(bar));
    }
    return faults;
}

std::vector<std::string> LayoutFaults(QWidget* window)
{
    // Delivers pending layout requests first; otherwise the sizes measured below could be those
    // from before the last change.
    QApplication::sendPostedEvents();
    std::vector<std::string> faults;
    for (QWidget* child : window->findChildren<QWidget*>()) {
        // Hidden pages may never have been laid out, and widgets of other windows are not this
        // window's concern.
        if (!child->isVisibleTo(window) || child->window() != window) continue;
        if (const auto* label = qobject_cast<const QLabel*>(child)) CheckLabel(label, faults);
        if (const auto* button = qobject_cast<const QAbstractButton*>(child)) CheckButton(button, faults);
        if (const auto* group = qobject_cast<const QGroupBox*>(child)) CheckGroup(group, faults);
    }
    ExpectFits(faults, window, window->windowTitle(), CaptionNeeds(window->windowTitle()), window->width());
    const QScreen* screen = window->screen();
    if (!screen) {
        faults.push_back("no screen");
    } else if (!screen->availableGeometry().contains(window->frameGeometry())) {
        const QRect frame = window->frameGeometry();
        const QRect area = screen->availableGeometry();
        faults.push_back(Describe(window) + " frame " + std::to_string(frame.x()) + "," + std::to_string(frame.y()) + " " +
                         std::to_string(frame.width()) + "x" + std::to_string(frame.height()) + " outside the screen's " +
                         std::to_string(area.width()) + "x" + std::to_string(area.height()));
    }
    return faults;
}

namespace {

bool Scrolls(const QAbstractScrollArea* area)
{
    // One direction that can scroll is enough, and a bar shown only as needed counts.
    return area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff ||
           area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
}

// What of the control the user can see or scroll to, in its own size.
QSize InSight(const QWidget* control, const QWidget* window)
{
    // Starts as the whole control and is moved into each parent's coordinates and clipped there. A
    // control 100 wide at x 50 in a parent 120 wide keeps 70. One wholly outside ends as 0x0.
    QRect seen = control->rect();
    for (const QWidget* at = control; at != window;) {
        const QWidget* parent = at->parentWidget();
        // Ends the climb for a control that does not lie in the window.
        if (!parent) break;
        const auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
        // The scrolled content: what lies in it can be scrolled to, what sticks out of it cannot;
        // the area is checked itself.
        if (area && parent == area->viewport() && Scrolls(area)) return (seen & at->rect()).size();
        seen.translate(at->pos());
        seen &= parent->rect();
        at = parent;
    }
    return seen.size();
}

// What a user sees as one piece around other controls: a group box, a framed panel, a page
// control. Their children are placed, so their natural size says little: the whole of them needs
// to be in sight, or their caption, frame or tabs are cut even where each child shows whole.
bool IsContainer(const QWidget* widget)
{
    if (qobject_cast<const QGroupBox*>(widget) || qobject_cast<const QTabWidget*>(widget)) return true;
    // Labels, scroll areas and stacked widgets are QFrames as well, so they are ruled out by kind;
    // a frame around them does not make them containers.
    const auto* frame = qobject_cast<const QFrame*>(widget);
    return frame && frame->frameShape() != QFrame::NoFrame && !qobject_cast<const QLabel*>(widget) &&
           !qobject_cast<const QAbstractScrollArea*>(widget) && !qobject_cast<const QStackedWidget*>(widget);
}

QSize Needs(const QWidget* control)
{
    if (IsContainer(control)) return control->size();
    // A slider's positions lie along the whole of its track: a cut one hides the handle at its end.
    const auto* slider = qobject_cast<const QAbstractSlider*>(control);
    // Scroll bars go on to the size hint.
    if (slider && !qobject_cast<const QScrollBar*>(control)) return control->size();
    // These can scroll their contents, so their least size is enough to use them.
    const bool leastWillDo = qobject_cast<const QAbstractScrollArea*>(control) || qobject_cast<const QTabBar*>(control);
    const QSize natural = leastWillDo ? control->minimumSizeHint() : control->sizeHint();
    // Never asks for more than the control has: a hint of 200x24 in a control of 150x30 needs
    // 150x24, so only cutting by parents is reported. A widget without a hint answers -1x-1, which
    // is raised to 0x0.
    return natural.boundedTo(control->size()).expandedTo(QSize(0, 0));
}

bool ChecksRoom(const QWidget* widget)
{
    if (IsControl(widget) || IsContainer(widget)) return true;
    const auto* label = qobject_cast<const QLabel*>(widget);
    return label && !label->text().isEmpty();
}

// Walks the shown widgets under parent, not into hidden ones (other tabs) nor other windows,
// nor into the parts a control is made of.
void CollectCut(QWidget* parent, QWidget* window, std::vector<std::string>& faults)
{
    // children() also lists layouts and other objects that are no widgets; the cast drops them.
    for (QObject* object : parent->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (!child || child->isWindow() || child->isHidden() || IsQtOwnPart(child)) continue;
        if (ChecksRoom(child)) {
            const QSize seen = InSight(child, window), needs = Needs(child);
            // Falling short in either direction is a fault.
            if (seen.width() < needs.width() || seen.height() < needs.height()) {
                // The forms it lies in, and the control.
                std::string where = Describe(child);
                // Climbs from the inside out and puts each dialog or scroll area in front, so the
                // outermost comes first. The window itself is left out.
                for (const QWidget* above = child->parentWidget(); above && above != window; above = above->parentWidget())
                    if (qobject_cast<const QDialog*>(above) || qobject_cast<const QAbstractScrollArea*>(above))
                        where = Describe(above) + " > " + where;
                faults.push_back(where + " shows " + std::to_string(seen.width()) + "x" + std::to_string(seen.height()) +
                                 " of the " + std::to_string(needs.width()) + "x" + std::to_string(needs.height()) +
                                 " it needs");
            }
        }
        // Goes on below a control already reported, so a cut group and the controls cut with it
        // each give a line.
        if (!IsWhole(child)) CollectCut(child, window, faults);
    }
}

}  // namespace

std::vector<std::string> CutControls(QWidget* window, QWidget* part)
{
    QApplication::sendPostedEvents();
    std::vector<std::string> faults;
    if (!part) part = window;
    // A part that is not shown gives no faults. For a shown one only the widgets inside are
    // judged, but their sight is still clipped all the way up to the window.
    if (part != window && !part->isVisibleTo(window)) return faults;
    CollectCut(part, window, faults);
    return faults;
}

std::vector<std::string> StackingFaults(QWidget* window, QWidget* owner)
{
    std::vector<std::string> faults;
    const QRect frame = window->frameGeometry(), ownerFrame = owner->frameGeometry();
    // Takes the top 24 pixels of the owner's frame as its title bar. An owner at 100,100 and 800
    // wide gives x 100 to 899, y 100 to 123; a fault needs the whole strip covered, so any free
    // bit of it passes.
    if (frame.contains(QRect(ownerFrame.left(), ownerFrame.top(), ownerFrame.width(), 24)))
        faults.push_back(Describe(window) + " covers the title bar of " + Describe(owner));
    // What follows holds only for a window whose owner is this one; for others just the title bar
    // counts.
    if (WindowOwner(window) != owner) return faults;
    // A window without a native handle yet is a fault as well, so call this once it has been
    // shown.
    if (!window->windowHandle() || window->windowHandle()->transientParent() != owner->windowHandle())
        faults.push_back(Describe(window) + " is not kept above " + Describe(owner));
    // One way only: a window that stays on top may well belong to an ordinary owner.
    if (owner->windowFlags().testFlag(Qt::WindowStaysOnTopHint) && !window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        faults.push_back(Describe(window) + " opens beneath " + Describe(owner) + ", which stays on top");
    return faults;
}

void ScreenShotIfAsked(const std::string& name)
{
    const QString folder = qEnvironmentVariable("QB_SCREEN_SHOTS");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    // The window manager maps, frames and stacks the windows in its own time.
    QElapsedTimer waited;
    // Events are processed during the 600 milliseconds, not slept through, so the windows can
    // paint and answer the window manager before the picture is taken.
    waited.start();
    while (waited.elapsed() < 600) QApplication::processEvents(QEventLoop::AllEvents, 50);
    // Waits for the command to finish. Its exit status is not read, so a failed picture does not
    // fail the test.
    QProcess::execute("import", {"-window", "root", folder + "/" + QString::fromStdString(name) + ".png"});
}

std::vector<std::string> ModalFaults(QWidget* box, QWidget* blocked)
{
    std::vector<std::string> faults;
    // Unlike StackingFaults this asks for no recorded owner: the caller says which window is
    // blocked, and the box must be transient for that very one.
    if (!box->windowHandle() || box->windowHandle()->transientParent() != blocked->windowHandle())
        faults.push_back(Describe(box) + " is not kept above " + Describe(blocked) + ", the window it blocks");
    if (blocked->windowFlags().testFlag(Qt::WindowStaysOnTopHint) && !box->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        faults.push_back(Describe(box) + " opens beneath " + Describe(blocked) + ", which stays on top");
    return faults;
}

}  // namespace qbtest
