// The pointer and legend symbol editors, the pen dialog, the gradient editor, the shadow editor, the pattern editor, the picture filter
// editor with its gallery, the back image editor, the font, cursor, shape, margins, text shape,
// text and visuals editors, on every tab, modal and embedded:
// every control has its names and every caption fits its control at the program's fonts, and
// each window fits a 1366 x 768 screen. With QB_EDITOR_SHOTS naming a folder, a picture of each
// tab is written there (run under Xvfb to see them as the desktop shows them).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <functional>
#include <memory>

#include "chart/editor/DuvBackImage.h"
#include "chart/editor/DuvBrushDlg.h"
#include "chart/editor/DuvCustomShapeEditor.h"
#include "chart/editor/DuvEdiFont.h"
#include "chart/editor/DuvEdiGrad.h"
#include "chart/editor/DuvFilterGallery.h"
#include "chart/editor/DuvFiltersEditor.h"
#include "chart/editor/DuvGalleryPanel.h"
#include "chart/editor/DuvMargins.h"
#include "chart/editor/DuvMouseCursor.h"
#include "chart/editor/DuvPenDlg.h"
#include "chart/editor/DuvPoEdi.h"
#include "chart/editor/DuvShadowEditor.h"
#include "chart/editor/DuvStringsEditor.h"
#include "chart/editor/DuvSymbolEditor.h"
#include "chart/editor/DuvTextShapeEditor.h"
#include "chart/editor/DuvVisualsEditor.h"
#include "chart/editor/support_EditorTest.h"
#include "chart/engine/DuvPanelExtended.h"
#include "chart/engine/DuvTextShape.h"
#include "chart/graphics/DuvFont.h"
#include "chart/graphics/DuvBrush.h"
#include "chart/graphics/DuvFilters.h"
#include "chart/graphics/DuvGradient.h"
#include "chart/graphics/DuvPen.h"
#include "chart/graphics/DuvShadow.h"
#include "platform/ui/Application.h"
#include "chart/editor/DuvAxMaxMin.h"
#include "chart/editor/DuvAxisIncr.h"
#include "chart/editor/DuvEdiAxis.h"
#include "chart/editor/DuvFormatting.h"
#include "chart/engine/Chart.h"
#include "chart/engine/ChartLegend.h"
#include "chart/engine/DuvProcs.h"
#include "chart/engine/RuRazaziAxis.h"
#include "chart/series/Series.h"
#include "support/TestSupport.h"
#include "support/WindowChecks.h"

namespace {

// Make is called twice for a case. With a null page it returns a window that the caller owns and
// shows; with a page it embeds the form there, or returns null where the form exists only as a
// window. The cases fill the members by position, so a case that sets MinControls has to give Host
// and Pages too.
struct FormCase {
    const char* Name;
    // Makes the form for the edited object, modal (a window) or embedded in page.
    std::function<TDuvEditorForm*(QWidget* page)> Make;
    QSize Host = {460, 340};  // the page an embedded form fills
    // Every page control walked, tab by tab; the second runs on the first's first tab.
    std::vector<const char*> Pages = {"PageControl1"};
    // A floor under the count, so that a tab that came up empty cannot pass for having no faults.
    // The cursor editor is the one case that sets its own, 3 in place of 4.
    int MinControls = 4;  // named controls each tab shows at least
};

// Each channel stays within a byte without clamping: at the far corner (119, 89) red is 238, green
// 178 and blue 255 - 119 - 89 = 47. The colours change along both axes.
QImage SamplePicture()
{
    QImage picture(120, 90, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 2, y * 2, 255 - x - y));
    return picture;
}

// Checks one page control of form, tab by tab, but measures window, which is the form itself when
// modal and the host around it when embedded. pageControl is looked up by object name among the
// form's descendants; an empty name means that the form has no pages. Faults are added as
// non-fatal failures, so one bad tab does not keep the later ones from being walked.
void WalkDialogTabs(TDuvEditorForm* form, QWidget* window, const std::string& name,
                    const char* pageControl = "PageControl1", int minControls = 4)
{
    // A form without pages is one tab.
    auto* pages = pageControl[0] ? form->findChild<QTabWidget*>(pageControl) : nullptr;
    // A name that finds nothing fails here, as a renamed page control would otherwise go
    // unchecked. The loop below climbs from the page control to the form: a QTabWidget keeps its
    // pages in an inner stack, so the tab widget is the page's grandparent, and indexOf tells a
    // real page from any other child.
    ASSERT_TRUE(pages || !pageControl[0]);
    // An inner page control shows once the outer page holding it does.
    for (QWidget* child = pages; child && child != form; child = child->parentWidget())
        if (auto* outer = qobject_cast<QTabWidget*>(child->parentWidget() ? child->parentWidget()->parentWidget() : nullptr))
            if (outer->indexOf(child) >= 0) outer->setCurrentWidget(child);
    // Never shown: it only gives the loop one visible tab to go through, titled "Form", which then
    // serves in the trace and in the picture's name. The checks still look at window.
    QTabWidget single;
    if (!pages) {
        pages = &single;
        single.addTab(new QWidget, "Form");
    }
    const QString shots = qEnvironmentVariable("QB_EDITOR_SHOTS");
    for (int i = 0; i < pages->count(); ++i) {
        if (!pages->isTabVisible(i)) continue;
        pages->setCurrentIndex(i);
        // Switching tabs only posts the layout requests; sizes read before these have run would be
        // those of the previous state.
        QApplication::processEvents();
        const std::string tab = name + " / " + pages->tabText(i).toStdString();
        SCOPED_TRACE(tab);
        std::vector<std::string> faults;
        int controls = 0;
        qbtest::AppendAccessibilityFaults(window, faults, controls);
        for (const std::string& fault : qbtest::LayoutFaults(window)) faults.push_back(fault);
        for (const std::string& fault : faults) ADD_FAILURE() << fault;
        EXPECT_GE(controls, minControls);
        // The frame is measured and not the client area, so a title bar and borders, where the
        // platform draws them, count towards the limit.
        const QSize frame = window->frameGeometry().size();
        EXPECT_LE(frame.width(), 1366);
        EXPECT_LE(frame.height(), 768);
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            // The case, the way it is shown and the tab make the name: the margins editor, which
            // has no pages, gives margins_modal_Form.png and margins_embedded_Form.png. The page
            // control's name is not part of it.
            QString file = QString::fromStdString(name + "_" + pages->tabText(i).toStdString() + ".png");
            file.replace(' ', '_');
            window->grab().save(shots + "/" + file);
        }
    }
}

}  // namespace

TEST(FormatDialogWindows, EveryTabHasItsNamesAndFits)
{
    editortest::StartEditorModules();
    qbtest::ScopedConfigDir config;
    // The filter editor opens at its remembered size, here one of a far larger screen.
    WriteEditorInteger("FiltersWidth", 3000);
    WriteEditorInteger("FiltersHeight", 2000);
    // The edited objects are locals of the test and the forms are given their addresses, so they
    // have to outlive each form made in the loop below; sample is passed by address as well. They
    // also carry their state from one case to the next.
    TDuvPen pen;
    TDuvGradient gradient;
    gradient.SetVisible(true);
    gradient.SetMidColor(clWhite);
    TDuvShadow shadow;
    TDuvBrush brush;
    brush.SetColor(clNavy);
    brush.SetBackColor(clYellow);
    const QImage sample = SamplePicture();
    TFilterItems filters;
    // Every kind of generated control: a combo, scroll bars and a colour button, then edits.
    filters.AddFilter(TColorReplaceFilter::StaticClass());
    filters.AddFilter(TCropFilter::StaticClass());
    TBackImage backImage;
    backImage.SetGraphic(&sample);
    TDuvFont font;
    TDuvShape shape;
    shape.Children()->Add();
    TTextShape textShape;
    textShape.SetText("Text\rshape");
    TComponent cursorOwner(nullptr);
    TChart axisChart(nullptr);
    axisChart.CustomAxes()->AddAxis();
    // Shared by the five axis cases, which differ in the page controls they walk. The form is made
    // anew for each call, on the same left axis.
    const auto makeAxisPage = [&](QWidget* page) -> TDuvEditorForm* {
        if (page) return TDuvEditorForm::Embed<TFormDuvAxis>(axisChart.LeftAxis(), page);
        auto* editor = new TFormDuvAxis(nullptr, axisChart.LeftAxis());
        editor->RefreshControls(axisChart.LeftAxis());
        return editor;
    };
    // Serves two cases: the line's pointer is edited in the first, the chart's legend symbol in
    // the second.
    TChart pointerChart(nullptr);
    auto* pointerLine = new TLineSeries(&pointerChart);
    pointerLine->SetParentChart(&pointerChart);
    pointerLine->Pointer().SetVisible(true);
    const FormCase cases[] = {
        {"pointer", [&](QWidget* page) -> TDuvEditorForm* {
             if (page) return TSeriesPointerEditor::Embed(&pointerLine->Pointer(), page);
             auto* editor = new TSeriesPointerEditor;
             editor->SetTag(pointerLine);
             return editor;
         },
         {460, 380}},
        {"legendsymbol", [&](QWidget* page) -> TDuvEditorForm* {
             if (page) return TSymbolEditor::Embed(pointerChart.Legend()->Symbol(), page);
             auto* editor = new TSymbolEditor;
             editor->SetTag(pointerChart.Legend()->Symbol());
             return editor;
         },
         {460, 380}},
        {"pen", [&](QWidget* page) -> TDuvEditorForm* {
             // The cast makes the two arms of the conditional agree on the base type that Make
             // returns.
             return page ? static_cast<TDuvEditorForm*>(TPenDialog::Embed(&pen, page)) : CreatePenDialog(nullptr, &pen);
         }},
        {"gradient", [&](QWidget* page) -> TDuvEditorForm* {
             return page ? static_cast<TDuvEditorForm*>(TDuvGradientEditor::Embed(&gradient, page))
                         : CreateGradientEditor(nullptr, &gradient, false, false);
         }},
        {"shadow", [&](QWidget* page) -> TDuvEditorForm* {
             if (page) return TDuvShadowEditor::Embed(&shadow, page);
             auto* editor = new TDuvShadowEditor;
             editor->RefreshControls(&shadow);
             return editor;
         }},
        {"brush", [&](QWidget* page) -> TDuvEditorForm* {
             if (page) return TBrushDialog::Embed(&brush, page);
             auto* dialog = CreateEditorForm<TBrushDialog>(nullptr);
             dialog->SetTag(&brush);
             return dialog;
         }},
        {"filters", [&](QWidget* page) -> TDuvEditorForm* {
             // The back image has been given a picture but no filter, so one is added here to give
             // the editor something to show properties of. The window below is bound to the two
             // filters of the list instead.
             if (page) {
                 TFiltersEditor* editor = TFiltersEditor::Embed(&backImage, page);
                 editor->AddFilterOfClass(TColorReplaceFilter::StaticClass());
                 return editor;
             }
             auto* editor = CreateEditorForm<TFiltersEditor>(nullptr);
             editor->Bind(&filters, &sample);
             return editor;
         },
         {640, 440}, {"PageControl1", "PageProps"}},
        {"filtergallery", [&](QWidget* page) -> TDuvEditorForm* {
             if (page) return nullptr;
             auto* gallery = CreateEditorForm<TFilterGallery>(nullptr);
             gallery->Fill(&sample);
             return gallery;
         }},
        {"backimage", [&](QWidget* page) -> TDuvEditorForm* {
             if (page) return TBackImageEditor::Embed(page, &backImage);
             auto* editor = new TBackImageEditor;
             editor->RefreshControls(&backImage);
             return editor;
         },
         {640, 440}},
        {"font", [&](QWidget* page) -> TDuvEditorForm* {
             TDuvFontEditor* editor = page ? EmbedFontEditor(page) : new TDuvFontEditor;
             editor->RefreshControls(&font);
             if (!page) {
                 editor->PanelButtons->show();
                 // The button row is shown after the form got its size, so the window grows by the
                 // height the row asks for; otherwise the row would take that room from the pages
                 // and could clip their controls.
                 editor->resize(editor->width(), editor->height() + editor->PanelButtons->sizeHint().height());
             }
             return editor;
         },
         {460, 400}},
        {"cursor", [&](QWidget* page) -> TDuvEditorForm* {
             if (page) return nullptr;
             auto* editor = new TMouseCursorEdit;
             editor->SetComponent(&cursorOwner);
             editor->SetCursor(crDuvHand);
             return editor;
         },
         {}, {""}, 3},
        {"shape", [&](QWidget* page) -> TDuvEditorForm* {
             if (page) return TFormDuvShape::CreateForShape(page, &shape, page);
             auto* editor = new TFormDuvShape;
             editor->RefreshControls(&shape);
             return editor;
         },
         {560, 420}, {"PC1", "PageBorder"}},
        {"margins", [&](QWidget* page) -> TDuvEditorForm* {
             if (page) return TDuvEditorForm::Embed<TMarginsEditor>(textShape.Margins(), page);
             auto* editor = new TMarginsEditor;
             editor->RefreshControls(textShape.Margins());
             return editor;
         },
         {340, 240}, {""}},
        {"textshape", [&](QWidget* page) -> TDuvEditorForm* {
             if (page) return TTextShapeEditor::Embed(&textShape, page);
             auto* editor = new TTextShapeEditor;
             editor->RefreshControls(&textShape);
             return editor;
         },
         {600, 460}, {"PageControl1", "PageFormat"}},
        {"strings", [&](QWidget* page) -> TDuvEditorForm* {
             if (page) return nullptr;
             return new TStringsEditor;
         },
         {}, {""}},
        {"visuals", [&](QWidget* page) -> TDuvEditorForm* {
             if (page) return nullptr;
             return new TVisualsEditor;
         },
         {}, {""}},
        {"numericformat", [&](QWidget* page) -> TDuvEditorForm* {
             if (page) return nullptr;
             auto* editor = new TFormatEditor;
             editor->TheFormat = "#,##0.00";
             return editor;
         },
         {}, {""}},
        {"axismaxmin", [&](QWidget* page) -> TDuvEditorForm* {
             if (page) return nullptr;
             auto* dialog = new TAxisMaxMin;
             dialog->IsDateTime = true;
             dialog->Value = 40000.25;
             return dialog;
         },
         {}, {""}},
        {"axisincrement", [&](QWidget* page) -> TDuvEditorForm* {
             if (page) return nullptr;
             auto* dialog = new TAxisIncrement;
             dialog->IsDateTime = true;
             dialog->Exact = true;
             dialog->Value = 7;
             // Derived from the same 7 as Value, so the dialog opens with a step and a number that
             // agree.
             dialog->Step = MatchDateTimeStep(7);
             return dialog;
         },
         {}, {""}},
        // One case a page control of the Axis page, so that sub-tabs of the same caption
        // ("Style", "Format", "Minor") give pictures of their own.
        {"axis", makeAxisPage, {600, 380}, {"PageAxis", "PageScales"}},
        {"axis_title", makeAxisPage, {600, 380}, {"PageTitle"}},
        {"axis_labels", makeAxisPage, {600, 380}, {"PageLabels"}},
        {"axis_ticks", makeAxisPage, {600, 380}, {"PageTicks"}},
        {"axis_grid", makeAxisPage, {600, 380}, {"PageGrid"}},
    };
    for (const FormCase& c : cases) {
        {
            // The window lives only in this block, so it is gone before the same object is edited
            // again in a page. The font is set before show, because the captions have to be
            // measured in the layout made with it.
            std::unique_ptr<TDuvEditorForm> form(c.Make(nullptr));
            form->setFont(FormFont());
            form->show();
            QApplication::processEvents();
            for (const char* pages : c.Pages)
                WalkDialogTabs(form.get(), form.get(), std::string(c.Name) + "_modal", pages, c.MinControls);
        }
        // The host is the window under check now, so it needs names of its own and the program's
        // font; otherwise its own faults would be reported with each embedded form.
        QTabWidget host;
        host.setObjectName("Host");
        host.setAccessibleName("Host");
        host.setFont(FormFont());
        auto* page = new QWidget;
        page->setObjectName("Page");
        host.addTab(page, "Page");
        host.resize(c.Host);
        host.show();
        // No smart pointer holds this form: it lives in the page and goes with the host at the end
        // of the turn.
        TDuvEditorForm* form = c.Make(page);
        if (!form) continue;  // shown only as a window
        QApplication::processEvents();
        for (const char* pages : c.Pages)
            WalkDialogTabs(form, &host, std::string(c.Name) + "_embedded", pages, c.MinControls);
    }
}

// The galleries on the real canvas, for a person to look at (QB_EDITOR_SHOTS): the 16 hatches,
// the 11 textures and the first page of the filter previews, each chart drawn under its title.
TEST(FormatDialogWindows, GalleriesDrawEveryCell)
{
    editortest::StartEditorModules();
    qbtest::ScopedConfigDir config;
    TDuvBrush brush;
    brush.SetColor(clNavy);
    brush.SetBackColor(clYellow);
    std::unique_ptr<TBrushDialog> dialog(CreateEditorForm<TBrushDialog>(nullptr));
    dialog->SetTag(&brush);
    dialog->setFont(FormFont());
    dialog->resize(560, 520);
    dialog->show();
    const QImage sample = SamplePicture();
    std::unique_ptr<TFilterGallery> gallery(CreateEditorForm<TFilterGallery>(nullptr));
    gallery->Fill(&sample);
    gallery->setFont(FormFont());
    gallery->resize(760, 700);
    gallery->show();
    // Show brings the panel's tab forward and returns the panel; being a function, it runs when
    // the shot's turn comes and not while the table is built. Window is what is saved as the
    // picture.
    struct Shot {
        const char* Name;
        std::function<TChartGalleryPanel*()> Show;
        int Cells;
        QWidget* Window;
    };
    const Shot shots[] = {
        {"hatch_gallery", [&] { dialog->PageControl1->setCurrentWidget(dialog->TabHatch); return dialog->HatchGallery; }, 16,
         dialog.get()},
        {"texture_gallery", [&] { dialog->PageControl1->setCurrentWidget(dialog->TabTexture); return dialog->TextureGallery; },
         BrushTextureCount, dialog.get()},
        {"filter_gallery", [&] { return gallery->Panel(0); }, 16, gallery.get()},
    };
    const QString folder = qEnvironmentVariable("QB_EDITOR_SHOTS");
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.Name);
        TChartGalleryPanel* panel = s.Show();
        // Show may only have switched the tab; the events have to run before the charts are
        // counted and grabbed.
        QApplication::processEvents();
        ASSERT_EQ(panel->Charts().Count(), s.Cells);
        for (TGalleryChart* chart : panel->Charts()) {
            // Each cell is drawn: the chart's own picture holds more than one colour.
            const QImage drawn = chart->Host()->grab().toImage();
            ASSERT_FALSE(drawn.isNull());
            // One pixel that differs from the top left corner is enough, and the search ends
            // there. Looking at every third pixel in both directions reads about a ninth of the
            // picture.
            bool varied = false;
            for (int y = 0; y < drawn.height() && !varied; y += 3)
                for (int x = 0; x < drawn.width() && !varied; x += 3) varied = drawn.pixel(x, y) != drawn.pixel(0, 0);
            EXPECT_TRUE(varied) << chart->Caption();
            // The title drawn is the one the gallery named the chart by.
            EXPECT_EQ(chart->Title()->Text(), TrimTrailingLineBreak(chart->Title()->Lines().Text())) << chart->Caption();
            // Needed beside the comparison above, which two empty texts would also satisfy.
            EXPECT_FALSE(chart->Title()->Text().empty()) << chart->Caption();
        }
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            s.Window->grab().save(folder + "/" + s.Name + ".png");
        }
    }
}
