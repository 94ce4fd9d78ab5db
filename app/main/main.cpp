#include <cstdio>

#include "app/AppFormTables.h"
#include "app/ChartModules.h"
#include "app/FMain.h"
#include "app/FSelectCase.h"
#include "app/UORUCommon.h"
#include "platform/core/CodePage.h"
#include "platform/core/FileSizeSignal.h"
#include "platform/core/Registry.h"
#include "platform/core/TemporaryFiles.h"
#include "platform/db/Odbc.h"
#include "platform/ui/Application.h"
#include "platform/ui/QtUiServices.h"
#include "platform/ui/SqlCancel.h"
#include "stats/StatsFormTables.h"
#include "stats/Ustatistics.h"

namespace {
// Module start-up, lowest modules first.
void InitializeModules()
{
    SetProgramCodePage(ReadCodePageSetting());
    InitializeOdbcModule();
    InstallSqlCancelWindow();
    InitializeStatisticsModule();
    InitDotDecimalHooks();
    RegisterStatsFormTables();
    RegisterAppFormTables();
    CommonDirectory.clear();
}

}  // namespace

int main(int argc, char** argv)
{
    IgnoreFileSizeSignal();
    const TStartCleanUp cleanUp;
    std::string startError;
    try {
        InitializeModules();
    } catch (const Exception& error) {  // a broken statistics settings file stops the start
        startError = error.Message();
        std::fprintf(stderr, "Quellbrook: %s\n", startError.c_str());
    }
    TApplication application(argc, argv);
    application.SetTitle("Quellbrook");
    TQtUiServices uiServices;
    TScopedUiServices uiScope(uiServices);
    // Started from a desktop, nobody reads the console: the user sees why the program ends.
    if (!startError.empty()) return ExplainFailedStart(startError);
    TChartModules chartModules;
    SetCaseChooser(&SelectCaseFixed);
    TFormMain mainForm;
    application.SetMainForm(&mainForm);
    mainForm.show();
    return TApplication::exec();  // ends when the main window closes
}
