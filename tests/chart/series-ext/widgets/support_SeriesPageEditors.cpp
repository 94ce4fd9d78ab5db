/*
 * Drives series editors inside the series page through their named controls. Open builds the page
 * and loads the series, and the other methods rely on the page it leaves behind. Control brings a
 * control into view before it is used, which is also what makes an embedded editor come into
 * being. Drive and the Expect methods then compare what is shown, what the series holds and which
 * objects the embedded editors edit.
 */
#include "chart/series-ext/widgets/support_SeriesPageEditors.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <algorithm>

#include "chart/editor/support_SeriesEditors.h"
#include "platform/core/Properties.h"
#include "support/WindowChecks.h"

namespace seriesexteditortest {

std::string Shown(QWidget* control)
{
    // Buttons that cannot be checked fall through to the failure at the end, as they have no value
    // to show.
    if (auto* box = qobject_cast<QAbstractButton*>(control); box && box->isCheckable()) return box->isChecked() ? "1" : "0";
    if (auto* combo = qobject_cast<QComboBox*>(control)) return combo->currentText().toStdString();
    if (auto* spin = qobject_cast<QSpinBox*>(control)) return std::to_string(spin->value());
    if (auto* slider = qobject_cast<QAbstractSlider*>(control)) return std::to_string(slider->value());
    if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->text().toStdString();
    ADD_FAILURE() << "no shown value for " << control->objectName().toStdString();
    return {};
}

// The page goes before the base fixture's chart and owner, so no editor outlives the series it
// edits.
SeriesPageFixture::~SeriesPageFixture() { page.reset(); }

TFormDuvSeries& SeriesPageFixture::Open(TChartSeries* series, const std::function<void(TFormDuvSeries&)>& made)
{
    // The text is taken before the page exists, so the comparison below covers the made callback,
    // showing the page and loading the series.
    const std::string before = Saved();
    page = std::make_unique<TFormDuvSeries>();
    if (made) made(*page);
    page->resize(600, 440);
    page->show();
    page->SetEditedSeries(series);
    page->RefreshSeries();
    QApplication::processEvents();
    EXPECT_EQ(Saved(), before) << "opening the editor wrote to the series";
    return *page;
}

QWidget* SeriesPageFixture::Control(TDuvEditorForm& form, const std::string& name)
{
    QWidget* control = form.Built().Control(name);
    editortest::Reveal(control, page.get());
    return control;
}

void SeriesPageFixture::Drive(TChartSeries& series, const std::vector<TControlCase>& cases)
{
    TDuvEditorForm& editor = *page->SeriesEditor();
    for (const TControlCase& c : cases) {
        SCOPED_TRACE(c.Control);
        QWidget* control = Control(editor, c.Control);
        EXPECT_EQ(Shown(control), c.Shown);
        // A hidden or disabled control ends the whole run, skipping the cases after it, since a
        // user could not make the change.
        ASSERT_TRUE(control->isVisible());
        ASSERT_TRUE(control->isEnabled());
        // Counted right before the change, so repaints caused by revealing the control do not hide
        // a missing one.
        const int repaints = Repaints();
        editortest::Change(control, c.Value);
        EXPECT_EQ(GetPropValue(&series, c.Property).AsString(), c.Expected);
        EXPECT_GT(Repaints(), repaints) << "no repaint";
    }
}

void SeriesPageFixture::ExpectSubEditors(TSeriesEditorForm& editor, const TTabObjects& tabs)
{
    for (const auto& [tab, edited] : tabs) {
        SCOPED_TRACE(tab);
        // This has to come before Control, whose reveal of the tab is the visit that makes the
        // sub-editor.
        EXPECT_EQ(editor.SubEditor(tab), nullptr) << "made before its visit";
        Control(editor, tab);
        ASSERT_NE(editor.SubEditor(tab), nullptr);
        EXPECT_EQ(editor.SubEditor(tab)->Tag(), edited);
    }
}

void SeriesPageFixture::ExpectTabEditors(TPaletteSeriesEditor& editor, const TTabObjects& tabs)
{
    for (const auto& [tab, edited] : tabs) {
        SCOPED_TRACE(tab);
        // The sheet is looked up directly rather than through Control, which would reveal it and
        // make the editor before the null check.
        QWidget* sheet = editor.Built().Control(tab);
        EXPECT_EQ(editor.TabEditor(sheet), nullptr) << "made before its visit";
        editortest::Reveal(sheet, page.get());
        ASSERT_NE(editor.TabEditor(sheet), nullptr);
        EXPECT_EQ(editor.TabEditor(sheet)->Tag(), edited);
    }
}

std::vector<std::string> SeriesPageFixture::PageCaptions() const
{
    std::vector<std::string> captions;
    for (int i = 0; i < page->PageSeries->count(); ++i) captions.push_back(page->PageSeries->tabText(i).toStdString());
    return captions;
}

void SeriesPageFixture::VisitEveryPage(TDuvEditorForm& editor, const std::string& name, bool check)
{
    for (int i = 0; i < page->PageSeries->count(); ++i) {
        page->PageSeries->setCurrentIndex(i);
        QApplication::processEvents();
    }
    // Returns to the sheet with the series' own editor, after the loop has left the last tab in
    // front.
    page->PageSeries->setCurrentWidget(page->TheTabSheet);
    // The editor's own page controls (not those of the editors it embeds).
    for (QTabWidget* pages : editor.findChildren<QTabWidget*>()) {
        // Embedded editors' page controls turn up in findChildren too; their names are not
        // expected in this form's table, which is how they are passed over.
        if (!editor.Built().Table().Find(pages->objectName().toStdString())) continue;
        for (int i = 0; i < pages->count(); ++i) {
            if (!pages->isTabVisible(i)) continue;
            // Revealing happens without check as well, so a plain visit still makes the editors
            // that wait for one.
            editortest::Reveal(pages->widget(i), page.get());
            if (!check) continue;
            std::vector<std::string> faults;
            int controls = 0;
            qbtest::AppendAccessibilityFaults(&editor, faults, controls);
            for (const std::string& fault : qbtest::LayoutFaults(&editor)) faults.push_back(fault);
            for (const std::string& fault : faults) ADD_FAILURE() << pages->tabText(i).toStdString() << ": " << fault;
            Shoot(page.get(), name + "-" + pages->objectName().toStdString() + "-" + pages->tabText(i).toStdString());
        }
    }
}

void SeriesPageFixture::ExpectOnlyOwnTabs() const
{
    // Sheets are compared by pointer, so a leftover tab is caught even if its caption equals that
    // of one of the page's own.
    const QWidget* own[] = {page->TheTabSheet, page->TabGeneral, page->TabMarks, page->TabDataSource};
    for (int i = 0; i < page->PageSeries->count(); ++i)
        EXPECT_NE(std::find(std::begin(own), std::end(own), page->PageSeries->widget(i)), std::end(own))
            << "left behind: " << page->PageSeries->tabText(i).toStdString();
}

}  // namespace seriesexteditortest
