/*
 * Describes the banner tool's editor as rows of controls added to the annotation editor's own, and
 * registers the form by name. The check boxes, spin boxes and combo name the tool property they
 * stand for, so this code has no handlers of its own to carry values. The constructor runs after
 * the base class has built the form, and its one job is to bring the banner page to the front and
 * open it. Registration passes on the same table that the constructor builds from, so both speak
 * of one form.
 */
#include "chart/tools/widgets/DuvBannerToolEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QTabWidget>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/tools/DuvBannerTool.h"
#include "platform/ui/FormTable.h"

const TControlTable& TBannerEditor::Table()
{
    using K = TControlKind;
    // Built on the first call and kept for the life of the program, because callers get a
    // reference to it. A label's Buddy must match the Name of the control it serves, as "LDelay"
    // does with "UDDelay".
    static const TControlTable table = Extended(
        "BannerEditor", &TBannerTool::StaticClass,
        {
            {.Kind = K::TabSheet, .Name = "TabBanner", .Caption = "Banner", .Parent = "PageControl1"},
            {.Kind = K::CheckBox, .Name = "CBScroll", .Caption = "&Scroll", .Place = {8, 8, 120, 20},
             .Parent = "TabBanner", .Property = "Scroll"},
            {.Kind = K::Label, .Name = "LDelay", .Caption = "Scroll &delay:", .Place = {8, 38, 104, 16},
             .Parent = "TabBanner", .Buddy = "UDDelay"},
            {.Kind = K::SpinEdit, .Name = "UDDelay", .Accessible = "Scroll delay", .Place = {116, 34, 76, 22},
             .Parent = "TabBanner", .Property = "ScrollDelay", .Min = 1, .Max = 32000},
            {.Kind = K::Label, .Name = "LStep", .Caption = "Scroll st&ep:", .Place = {8, 66, 104, 16},
             .Parent = "TabBanner", .Buddy = "UDStep"},
            {.Kind = K::SpinEdit, .Name = "UDStep", .Accessible = "Scroll step", .Place = {116, 62, 76, 22},
             .Parent = "TabBanner", .Property = "ScrollStep", .Min = 1, .Max = 1000},
            {.Kind = K::Label, .Name = "LDirection", .Caption = "Scroll d&irection:", .Place = {8, 94, 104, 16},
             .Parent = "TabBanner", .Buddy = "CBDirection"},
            {.Kind = K::ComboBox, .Name = "CBDirection", .Accessible = "Scroll direction", .Place = {116, 90, 110, 22},
             .Parent = "TabBanner", .Property = "ScrollDirection", .Choices = {"Right to Left", "Left to Right"}},
            {.Kind = K::CheckBox, .Name = "CBBlink", .Caption = "&Blink", .Place = {8, 124, 120, 20},
             .Parent = "TabBanner", .Property = "Blink"},
            {.Kind = K::Label, .Name = "LBlinkOn", .Caption = "Blink de&lay on:", .Place = {8, 154, 104, 16},
             .Parent = "TabBanner", .Buddy = "UDBlinkOn"},
            {.Kind = K::SpinEdit, .Name = "UDBlinkOn", .Accessible = "Blink delay on", .Place = {116, 150, 76, 22},
             .Parent = "TabBanner", .Property = "BlinkDelayOn", .Min = 1, .Max = 32000},
            {.Kind = K::Label, .Name = "LBlinkOff", .Caption = "Blink delay &off:", .Place = {8, 182, 104, 16},
             .Parent = "TabBanner", .Buddy = "UDBlinkOff"},
            {.Kind = K::SpinEdit, .Name = "UDBlinkOff", .Accessible = "Blink delay off", .Place = {116, 178, 76, 22},
             .Parent = "TabBanner", .Property = "BlinkDelayOff", .Min = 1, .Max = 32000},
        });
    return table;
}

TBannerEditor::TBannerEditor(QWidget* owner) : TAnnotationToolEdit(owner, Table())
{
    const TBuiltForm& b = Built();
    TabBanner = b.Control("TabBanner");
    // The banner's own page comes first.
    const QSignalBlocker quiet(PageControl1);
    // The caption is read before the tab is removed, because the tab's text goes with the tab.
    // Removing a tab does not delete its page, so the same widget can be inserted again at 0.
    const int at = PageControl1->indexOf(TabBanner);
    const QString caption = PageControl1->tabText(at);
    PageControl1->removeTab(at);
    PageControl1->insertTab(0, TabBanner, caption);
    // Inserting a tab does not select it, so the page is opened explicitly. The blocker above
    // keeps currentChanged from being emitted during the whole move.
    PageControl1->setCurrentWidget(TabBanner);
}

void DuvBannerToolEditorInitialization()
{
    RegisterEditorFormClass("TBannerEditor", &CreateEditorFormOf<TBannerEditor>, &TBannerEditor::Table());
}

void DuvBannerToolEditorFinalization() { UnregisterEditorFormClass("TBannerEditor"); }
