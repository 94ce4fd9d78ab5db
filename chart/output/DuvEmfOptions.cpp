/*
 * Draws the panel as a metafile for a stream or the clipboard, enhanced unless the options say
 * otherwise. The format claims two neighbouring filter indexes. Matching one of them sets the
 * Enhanced option, which then decides the extension, the reported index and the kind drawn.
 */
#include "chart/output/DuvEmfOptions.h"

#include "chart/engine/DuvPanel.h"
#include "chart/graphics/DuvConst.h"
#include "chart/graphics/Metafile.h"

bool TEMFExportFormat::Enhanced() const
{
    return options_ ? static_cast<const TEMFOptionsValues&>(*options_).Enhanced : true;
}

int TEMFExportFormat::FilterIndex() const { return Enhanced() ? filterIndex_ : filterIndex_ + 1; }

// Counts past the second entry too, so the next format's index starts after both.
void TEMFExportFormat::TakeFilterIndex(int& counter)
{
    TDuvExportFormat::TakeFilterIndex(counter);
    ++counter;
}

// Not a pure query: with filterIndex_ 5, index 6 creates options with Enhanced false, while index
// 5 on a fresh format creates none because enhanced is the default.
bool TEMFExportFormat::MatchesFilterIndex(int index)
{
    if (index != filterIndex_ && index != filterIndex_ + 1) return false;
    // The first entry after the second was chosen once writes enhanced metafiles again.
    if (index == filterIndex_ + 1 || options_) Options(true)->Enhanced = index == filterIndex_;
    return true;
}

std::string TEMFExportFormat::Description() const { return DuvMsgAsMetafile; }

std::string TEMFExportFormat::FileFilter() const { return DuvMsgMetafileFilter; }

TEMFOptionsValues* TEMFExportFormat::Options(bool create)
{
    if (!options_ && create) options_ = std::make_unique<TEMFOptionsValues>();
    return static_cast<TEMFOptionsValues*>(options_.get());
}

std::unique_ptr<TMetafile> TEMFExportFormat::Metafile()
{
    CheckPanel();
    CheckSize();
    return Panel->RenderMetafile(Enhanced(), {0, 0, Width, Height});
}

void TEMFExportFormat::CopyToClipboard()
{
    CheckPanel();
    CheckSize();
    Panel->CopyMetafileToClipboardRect(Enhanced(), {0, 0, Width, Height});
}

void TEMFExportFormat::SaveToStream(TStream& stream) { Metafile()->SaveToStream(stream); }

void DuvEmfOptionsInitialization() { RegisterExportFormat(&TEMFExportFormat::Create); }

void DuvEmfOptionsFinalization() { UnregisterExportFormat(&TEMFExportFormat::Create); }
