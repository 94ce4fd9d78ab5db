#include "chart/editor/DuvEditorForm.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QTabWidget>
#include <cmath>
#include <set>

#include "chart/engine/DuvProcs.h"
#include "chart/graphics/widgets/DuvControls.h"
#include "platform/core/Collection.h"
#include "platform/core/ScopeGuard.h"
#include "platform/ui/Application.h"
#include "platform/ui/WindowFit.h"

// ---------------------------------------------------------------- TEditorBackup

TEditorBackup::~TEditorBackup() { Clear(); }

void TEditorBackup::Take(TPersistent* object)
{
    Clear();
    if (!object) return;
    copy_ = object->ClassType().Create(nullptr);
    copy_->Assign(object);
    object_ = object;
}

void TEditorBackup::Restore()
{
    if (copy_ && object_) object_->Assign(copy_);
}

void TEditorBackup::Clear()
{
    if (auto* component = dynamic_cast<TComponent*>(copy_))
        component->Free();
    else
        delete copy_;
    copy_ = nullptr;
    object_ = nullptr;
}

// ---------------------------------------------------------------- TDuvEditorForm

namespace {
int ScreenPixelsPerInch()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? static_cast<int>(std::lround(screen->logicalDotsPerInchY())) : 96;
}

int ScaledRounded(int value, int multiplier, int divider)
{
    return static_cast<int>(std::lround(static_cast<double>(value) * multiplier / divider));
}

void CentreOver(QWidget* window, const QRect& area)
{
    const QSize frame = window->frameGeometry().size();
    window->move(area.center() - QPoint(frame.width() / 2, frame.height() / 2));
}

// One step from an object to a part of it: a published object or collection property by name,
// or (with no name) an item of a collection.
struct TPartStep {
    std::string Property;
    int Item = -1;
};
using TPartPath = std::vector<TPartStep>;

// Parts lie a few steps deep at most (series, marks, arrow, pen, fill, gradient).
constexpr std::size_t kPartDepth = 7;

// The way from object to part through parts that exist already (nothing is made on the way).
bool FindPartPath(TPersistent& object, const TPersistent* part, TPartPath& path, std::set<const TPersistent*>& seen)
{
    if (&object == part) return true;
    if (path.size() >= kPartDepth || !seen.insert(&object).second) return false;
    if (auto* items = dynamic_cast<TCollection*>(&object)) {
        for (int i = 0; i < items->Count(); ++i) {
            path.push_back({{}, i});
            if (FindPartPath(*items->Items(i), part, path, seen)) return true;
            path.pop_back();
        }
        return false;
    }
    for (const TPropInfo* prop : object.ClassType().Properties()) {
        if ((prop->Kind != TPropKind::Object && prop->Kind != TPropKind::Collection) || !prop->Object) continue;
        auto* child = dynamic_cast<TPersistent*>(prop->Object(object, false));
        if (!child) continue;
        path.push_back({prop->Name, -1});
        if (FindPartPath(*child, part, path, seen)) return true;
        path.pop_back();
    }
    return false;
}

// The same part of another object, made when that object has none yet; null when it has no such part.
TPersistent* PartAlong(TPersistent* object, const TPartPath& path)
{
    for (const TPartStep& step : path) {
        if (!object) return nullptr;
        if (step.Property.empty()) {
            auto* items = dynamic_cast<TCollection*>(object);
            object = items && step.Item < items->Count() ? items->Items(step.Item) : nullptr;
            continue;
        }
        const TPropInfo* prop = object->ClassType().FindProperty(step.Property);
        if (!prop || !prop->Object) return nullptr;
        object = dynamic_cast<TPersistent*>(prop->Object(*object, true));
    }
    return object;
}

// Where part lies in before, moved to after: the same part of after, of the same class; null when
// after has none. False when part is no part of before.
bool MovedPart(TPersistent& before, TPersistent* after, TPersistent* part, TPersistent*& moved)
{
    TPartPath path;
    std::set<const TPersistent*> seen;
    if (!part || !FindPartPath(before, part, path, seen)) return false;
    moved = PartAlong(after, path);
    if (moved && &moved->ClassType() != &part->ClassType()) moved = nullptr;
    return true;
}
}  // namespace

TDuvEditorForm::TDuvEditorForm(QWidget* owner) : QDialog(owner), PixelsPerInch(ScreenPixelsPerInch())
{
    // The object went elsewhere: nothing may read or write it any more.
    tagComponent_.OnGone = [this](TComponent*) { Unbind(); };
}

TDuvEditorForm::~TDuvEditorForm()
{
    if (OnDestroy) OnDestroy(this);
    // The dialog hides itself after this, and a box it holds that loses the focus then says its
    // edit finished: the handlers would run on a form whose own parts are gone already.
    for (QWidget* control : findChildren<QWidget*>()) control->blockSignals(true);
}

void TDuvEditorForm::SetTag(TPersistent* object)
{
    // A binder that followed the object before follows this one at once, not at the next load of
    // its tab: until then its rows would write to the object before.
    if (binder_ && binder_->Object() && binder_->Object() == tag_ && object != tag_) {
        ++loading_;
        const TScopeGuard done([this] { --loading_; });
        binder_->Bind(object);
    }
    tag_ = object;
    tagComponent_.Set(dynamic_cast<TComponent*>(object));
    // A collection item can go without telling anyone: its parts are never looked for.
    tagPartsReadable_ = object && !dynamic_cast<TCollectionItem*>(object);
    if (object && unbound_) {
        unbound_ = false;
        setEnabled(true);
    }
}

void TDuvEditorForm::RefreshControls(TPersistent* object)
{
    TPersistent* before = tag_;
    // A component tag that went has unbound the form already; any other is whole until told.
    const bool readable = before && tagPartsReadable_ && (!tagComponent_.Get() || tagComponent_.Get() == before);
    SetTag(object);
    // Before anything loads or shows: the part editors still point into the object before.
    if (object != before)
        for (TFirstVisitTabs* visits : visits_) visits->Rebind(object != nullptr);
    LoadUnderFlag();
    if (object != before && readable) MoveParts(*before, object);
}

void TDuvEditorForm::MoveParts(TPersistent& before, TPersistent* after)
{
    // Parents come before their children here: a nested form moves its own parts as it is moved,
    // and what it left behind is still found in before.
    // A form moved may remake its own part editors: the list holds guarded pointers.
    std::vector<QPointer<QWidget>> children;
    for (QWidget* child : findChildren<QWidget*>()) children.emplace_back(child);
    for (const QPointer<QWidget>& child : children) {
        auto* nested = dynamic_cast<TDuvEditorForm*>(child.data());
        TPersistent* moved = nullptr;
        if (!nested || nested->isWindow() || !MovedPart(before, after, nested->Tag(), moved)) continue;
        if (moved)
            nested->RefreshControls(moved);
        else
            nested->Unbind();
    }
    for (QWidget* child : findChildren<QWidget*>()) {
        auto* button = dynamic_cast<TDuvButton*>(child);
        TPersistent* moved = nullptr;
        if (!button || !MovedPart(before, after, button->LinkedObject(), moved)) continue;
        const TPropInfo* prop = button->LinkedProperty();
        button->LinkProperty(moved, moved && prop ? prop->Name : std::string());
    }
}

void TDuvEditorForm::Unbind()
{
    UnbindHere();
    // Nested editors edit parts of this object (a pen, a shape) that went with it.
    // Not findChildren<TDuvEditorForm*>: without its own meta-object that finds every dialog.
    for (QWidget* child : findChildren<QWidget*>())
        if (auto* nested = dynamic_cast<TDuvEditorForm*>(child); nested && !nested->isWindow()) nested->UnbindHere();
    // A colour or pen button paints the object it is linked to.
    for (QWidget* child : findChildren<QWidget*>())
        if (auto* button = dynamic_cast<TDuvButton*>(child)) button->LinkProperty(nullptr, "");
}

void TDuvEditorForm::UnbindHere()
{
    if (backup_.Copy()) backup_.Clear();
    tag_ = nullptr;
    tagComponent_.Set(nullptr);
    if (binder_) binder_->Bind(nullptr);
    unbound_ = true;
    setEnabled(false);
}

// ---------------------------------------------------------------- TFirstVisitTabs

TFirstVisitTabs::TFirstVisitTabs(TDuvEditorForm* holder) : holder_(holder) { holder->visits_.push_back(this); }

TFirstVisitTabs::~TFirstVisitTabs() { std::erase(holder_->visits_, this); }

void TFirstVisitTabs::Add(QWidget* tab, std::function<TDuvEditorForm*(QWidget* tab)> make)
{
    tabs_.push_back({tab, std::move(make), nullptr});
}

void TFirstVisitTabs::Visit(QWidget* tab)
{
    for (TTab& t : tabs_)
        if (t.Tab == tab && !t.Made) t.Made = t.Make(tab);
}

TDuvEditorForm* TFirstVisitTabs::Editor(QWidget* tab) const
{
    for (const TTab& t : tabs_)
        if (t.Tab == tab) return t.Made;
    return nullptr;
}

void TFirstVisitTabs::Rebind(bool bound)
{
    for (TTab& t : tabs_) {
        if (!t.Made) continue;
        // The editor made anew opens where the user was in the one it replaces.
        std::vector<std::pair<QString, int>> shown;
        for (QTabWidget* pages : t.Made->findChildren<QTabWidget*>()) shown.emplace_back(pages->objectName(), pages->currentIndex());
        delete t.Made.data();
        if (!bound) continue;
        t.Made = t.Make(t.Tab);
        if (!t.Made) continue;
        for (QTabWidget* pages : t.Made->findChildren<QTabWidget*>())
            for (const auto& [name, index] : shown)
                if (name == pages->objectName() && index >= 0 && index < pages->count()) pages->setCurrentIndex(index);
    }
}

void TDuvEditorForm::LoadUnderFlag()
{
    ++loading_;
    const TScopeGuard done([this] { --loading_; });
    LoadControls();
}

void TDuvEditorForm::LoadControls()
{
    if (!binder_) return;
    if (binder_->Object() != tag_)
        binder_->Bind(tag_);
    else
        binder_->Refresh();
}

void TDuvEditorForm::FormShow()
{
    if (RestoresOnCancel) backup_.Take(tag_);
    LoadUnderFlag();
    TranslateControlWith(this, TranslationExclusions());
}

void TDuvEditorForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous()) return;  // the desktop mapped it again: nothing new to load
    if (isWindow()) {
        QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
        if (Position == poMainFormCenter && Application()) owner = Application()->MainForm();
        const bool overOwner = (Position == poOwnerFormCenter || Position == poMainFormCenter) && owner;
        if (overOwner)
            CentreOver(this, owner->frameGeometry());
        else if (Position != poDesigned && Position != poDefault && screen())
            CentreOver(this, screen()->availableGeometry());
    }
    RunHandler([this] { FormShow(); });
}

int TDuvEditorForm::ShowModal()
{
    modalResult_ = mrNone;
    running_ = true;
    const TScopeGuard ended([this] { running_ = false; });
    // A window that stays on top (the chart properties) would otherwise hide the dialog.
    OpenAboveWindowsOnTop(this);
    exec();
    return modalResult_;
}

void TDuvEditorForm::SetModalResult(int result)
{
    modalResult_ = result;
    if (result != mrNone && running_) done(result);
}

void TDuvEditorForm::done(int result)
{
    modalResult_ = result;
    bool canClose = true;
    RunHandler([&] { canClose = FormCloseQuery(); });
    if (!canClose) {
        modalResult_ = mrNone;
        return;
    }
    if (result == mrCancel && RestoresOnCancel) backup_.Restore();
    QDialog::done(result);
}

void TDuvEditorForm::reject() { done(mrCancel); }

void TDuvEditorForm::SetAlign(TAlign value)
{
    align_ = value;
    FitParent();
}

void TDuvEditorForm::FitParent()
{
    QWidget* parent = parentWidget();
    if (!parent || isWindow()) return;
    // One filter per parent: installing again moves it to the front of the list only.
    parent->installEventFilter(this);
    if (align_ == alClient) setGeometry(parent->rect());
}

bool TDuvEditorForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && align_ == alClient && !isWindow())
        setGeometry(parentWidget()->rect());
    return QDialog::eventFilter(watched, event);
}

void TDuvEditorForm::ScaleBy(int multiplier, int divider)
{
    if (divider == 0 || multiplier == divider) return;
    // Fonts are sized in points, which the toolkit already draws at the screen's resolution.
    for (QWidget* child : findChildren<QWidget*>()) {
        if (child->isWindow()) continue;
        const QRect g = child->geometry();
        child->setGeometry(ScaledRounded(g.x(), multiplier, divider), ScaledRounded(g.y(), multiplier, divider),
                           ScaledRounded(g.width(), multiplier, divider),
                           ScaledRounded(g.height(), multiplier, divider));
    }
    resize(ScaledRounded(width(), multiplier, divider), ScaledRounded(height(), multiplier, divider));
}

QSize TDuvEditorForm::FrameSize() const { return isWindow() ? frameGeometry().size() : size(); }

void TDuvEditorForm::SetFrameBounds(int left, int top, int width, int height)
{
    const QSize border = FrameSize() - size();  // none before the desktop framed the window
    move(left, top);
    resize(width - border.width(), height - border.height());
}

void TDuvEditorForm::BuildControls(const TControlTable& table)
{
    built_ = BuildForm(this, table);
    binder_ = std::make_unique<TFormBinder>(built_);
    // A change made elsewhere shows as a load: the form's own handlers write nothing back.
    binder_->OnHeard = [this] {
        ++loading_;
        const TScopeGuard done([this] { --loading_; });
        binder_->Refresh();
    };
}

void RunUnlessLoading(const TDuvEditorForm* form, const std::function<void()>& handler)
{
    if (form->Loading()) return;
    RunHandler(handler);
}
