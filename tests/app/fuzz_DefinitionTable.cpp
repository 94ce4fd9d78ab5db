// Feeds arbitrary bytes as a data definition opened in the main window: the definition either
// opens, with the table it created and a panel per section bound to that table, or is refused
// with a message and leaves neither a table file nor a panel. An opened definition's panels each
// take a value and post it into the table.
#include <QApplication>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "app/DataModules.h"
#include "app/FMain.h"
#include "platform/core/CodePage.h"
#include "platform/core/Registry.h"
#include "platform/db/Table.h"
#include "platform/ui/UiServices.h"
#include "support/FuzzFiles.h"

namespace {

void Check(bool condition)
{
    if (!condition) std::abort();
}

// Answers every message with OK and every other question with a refusal, counting the messages.
class TQuietUi : public TUiServices {
public:
    int Messages = 0;
    int MessageDlg(const std::string& text, TMsgDlgType, TMsgDlgButtons) override
    {
        Check(!text.empty());
        ++Messages;
        return mrOk;
    }
    bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
    bool OpenFileDialog(TFileDialogOptions&) override { return false; }
    bool SaveFileDialog(TFileDialogOptions&) override { return false; }
    bool SelectDirectory(const std::string&, std::string&) override { return false; }
    bool ColorDialog(std::uint32_t&) override { return false; }
    bool FontDialog(TFontChoice&) override { return false; }
};

const std::string& Folder() { return qbtest::FuzzTempFolder("fuzz_DefinitionTable"); }

TFormMain& Form()
{
    static TFormMain* form = [] {
        ::setenv("QUELLBROOK_CONFIG_DIR", (Folder() + "/config").c_str(), 1);
        std::filesystem::create_directories(Folder() + "/common");
        TRegistry registry;
        registry.SetRootKey(HKEY_LOCAL_MACHINE);
        registry.OpenKey("\\Software\\ORU", true);
        registry.WriteString("CommonPath", Folder() + "/common");
        return new TFormMain;  // never shown: no start-up window
    }();
    return *form;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static int argc = 1;
    static char name[] = "fuzz_DefinitionTable";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!QCoreApplication::instance()) new QApplication(argc, argv);
    SetProgramCodePage(1250);  // never reads the user's settings
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 16) return 0;  // a definition is a page of text
    TQuietUi ui;
    TScopedUiServices scope(ui);
    TFormMain& form = Form();
    const std::string path = Folder() + "/survey.ini", table = Folder() + "/survey.dbf";
    TFormMain::DeleteDataTableFiles(table);
    qbtest::WriteFuzzFile(path, std::string_view(reinterpret_cast<const char*>(data), size));
    if (!form.OpenDefinitionFile(path)) {
        Check(ui.Messages > 0);
        Check(form.PanelCount() == 0 && form.Definition() == nullptr);
        Check(!std::filesystem::exists(table));
        return 0;
    }
    Check(std::filesystem::exists(table) && form.Table.Active());
    Check(form.PanelCount() > 0);
    // Each panel shows the record and posts what is typed into its fields.
    if (form.Table.RecordCount() == 0) form.Table.Append();
    for (int i = 0; i < form.PanelCount(); ++i) {
        form.ShowDataModule(i);
        TDataModule* panel = form.Panel(i);
        Check(panel != nullptr);
        try {
            panel->PostValues();
        } catch (const Exception&) {
        }
    }
    form.TB_CloseClick();
    Check(form.Definition() == nullptr && form.PanelCount() == 0);
    return 0;
}
