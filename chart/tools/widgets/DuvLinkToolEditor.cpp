/*
 * Adds a Link page to the annotation editor by extending its control table. The three fields are
 * tied to the tool's properties by name in their rows, so the class has no load or change handlers
 * of its own. The constructor passes the extended table to the base class and then looks up the
 * page that the form opens on.
 */
#include "chart/tools/widgets/DuvLinkToolEditor.h"

#include <QLineEdit>

#include "chart/editor/DuvFormRegistry.h"
#include "chart/tools/DuvLinkTool.h"
#include "platform/ui/FormTable.h"

const TControlTable& TLinkToolEditor::Table()
{
    using K = TControlKind;
    // PageControl1 is not among these rows: it is the annotation editor's page control, and the
    // new sheet depends on that name.
    static const TControlTable table = Extended(
        "LinkToolEditor", &TLinkTool::StaticClass,
        {
            {.Kind = K::TabSheet, .Name = "TabLink", .Caption = "Link", .Parent = "PageControl1"},
            {.Kind = K::Label, .Name = "LURL", .Caption = "&URL:", .Place = {8, 12, 44, 16}, .Parent = "TabLink",
             .Buddy = "EURL"},
            {.Kind = K::Edit, .Name = "EURL", .Accessible = "URL", .Place = {56, 8, 230, 22}, .Parent = "TabLink",
             .Property = "URL"},
            {.Kind = K::Label, .Name = "LHint", .Caption = "&Hint:", .Place = {8, 42, 44, 16}, .Parent = "TabLink",
             .Buddy = "EHint"},
            {.Kind = K::Edit, .Name = "EHint", .Accessible = "Hint", .Place = {56, 38, 230, 22}, .Parent = "TabLink",
             .Property = "Hint"},
            {.Kind = K::Label, .Name = "LText", .Caption = "&Text:", .Place = {8, 72, 44, 16}, .Parent = "TabLink",
             .Buddy = "EText"},
            {.Kind = K::Edit, .Name = "EText", .Accessible = "Text", .Place = {56, 68, 230, 22}, .Parent = "TabLink",
             .Property = "Text"},
        });
    return table;
}

TLinkToolEditor::TLinkToolEditor(QWidget* owner) : TAnnotationToolEdit(owner, Table())
{
    // Possible only here, after the base constructor has run with the extended table.
    TabLink = Built().Control("TabLink");
}

void DuvLinkToolEditorInitialization()
{
    RegisterEditorFormClass("TLinkToolEditor", &CreateEditorFormOf<TLinkToolEditor>, &TLinkToolEditor::Table());
}

void DuvLinkToolEditorFinalization() { UnregisterEditorFormClass("TLinkToolEditor"); }
