// Feeds arbitrary bytes as the file the text import window shows: whatever the bytes (a
// byte-order mark, UTF-8 cut inside a character, code page text, NULs, lone CRs), every line
// comes out as valid UTF-8 without a line break, and a marked UTF-8 file loses only its mark.
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/FTextInput.h"
#include "platform/core/CodePage.h"
#include "support/FuzzFiles.h"

namespace {

void Check(bool condition)
{
    if (!condition) std::abort();
}

// Strict: what Qt decodes without a replacement character and encodes to the same bytes (after a
// letter, since Qt drops a leading byte-order mark).
bool ValidUtf8(const std::string& text)
{
    const std::string led = "a" + text;
    return QString::fromUtf8(led.data(), static_cast<qsizetype>(led.size())).toStdString() == led;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetProgramCodePage(1250);  // never reads the user's settings
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string path = qbtest::FuzzTempFolder("fuzz_TextFileBytes") + "/input.txt";
    qbtest::WriteFuzzFile(path, bytes);
    TStringList lines;
    ReadTextFileLines(path, lines);
    for (int i = 0; i < lines.Count(); ++i) {
        Check(ValidUtf8(lines[i]));
        Check(lines[i].find_first_of("\r\n") == std::string::npos);
    }
    // A marked UTF-8 file of one line shows that line without the mark.
    const std::string mark = "\xEF\xBB\xBF";
    if (bytes.size() > 3 && bytes.compare(0, 3, mark) == 0 && bytes.compare(3, 3, mark) != 0 && ValidUtf8(bytes.substr(3)) &&
        bytes.find_first_of(std::string("\r\n\0", 3), 3) == std::string::npos) {
        Check(lines.Count() == 1 && lines[0] == bytes.substr(3));
    }
    return 0;
}
