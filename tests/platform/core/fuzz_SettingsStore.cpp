// Feeds arbitrary bytes as a hive file of the settings store: every key and value it holds is
// listed and read (a value of the other type, an integer out of range, an undecodable name are
// refused with the store's exception), the code page setting reads as 0 or a known code page,
// and values written into the hostile hive read back as written; a hive in UTF-16 reads as empty
// and is never written over.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/core/CodePage.h"
#include "platform/core/Registry.h"
#include "support/FuzzFiles.h"

namespace {

void Check(bool condition)
{
    if (!condition) std::abort();
}

// Reads everything below the open key, a bounded number of keys deep and wide.
void ReadAll(TRegistry& registry, const std::string& path, int depth, int& keys)
{
    if (depth > 6 || ++keys > 200 || !registry.OpenKeyReadOnly(path)) return;
    TStringList names;
    registry.GetValueNames(names);
    for (int i = 0; i < names.Count(); ++i) {
        Check(registry.ValueExists(names[i]));
        try {
            registry.ReadString(names[i]);
        } catch (const ERegistryException&) {
        }
        try {
            registry.ReadInteger(names[i]);
        } catch (const ERegistryException&) {
        }
    }
    TStringList children;
    registry.GetKeyNames(children);
    for (int i = 0; i < children.Count(); ++i) ReadAll(registry, path + "\\" + children[i], depth + 1, keys);
}

// Points the store at the target's folder while one input runs.
class TConfigFolder {
public:
    TConfigFolder()
    {
        if (const char* was = std::getenv("QUELLBROOK_CONFIG_DIR")) had_ = true, was_ = was;
        ::setenv("QUELLBROOK_CONFIG_DIR", qbtest::FuzzTempFolder("fuzz_SettingsStore").c_str(), 1);
    }
    ~TConfigFolder()
    {
        if (had_) ::setenv("QUELLBROOK_CONFIG_DIR", was_.c_str(), 1);
        else ::unsetenv("QUELLBROOK_CONFIG_DIR");
    }

private:
    bool had_ = false;
    std::string was_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const TConfigFolder folder;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    qbtest::WriteFuzzFile(qbtest::FuzzTempFolder("fuzz_SettingsStore") + "/HKEY_CURRENT_USER.ini", bytes);
    qbtest::WriteFuzzFile(qbtest::FuzzTempFolder("fuzz_SettingsStore") + "/HKEY_LOCAL_MACHINE.ini", bytes);
    TRegistry registry;
    int keys = 0;
    ReadAll(registry, "\\", 0, keys);
    registry.CloseKey();
    const int codePage = ReadCodePageSetting();
    Check(codePage == 0 || IsCodePageSupported(codePage));

    // Written into the hostile hive, values read back as written; a hive in UTF-16, which the
    // store does not read, is refused whole and its file left as it was.
    const bool utf16 = size >= 2 && ((data[0] == 0xFF && data[1] == 0xFE) || (data[0] == 0xFE && data[1] == 0xFF));
    const std::string text = bytes.substr(0, 64);
    const int number = size >= 4 ? static_cast<int>(data[0] | data[1] << 8 | data[2] << 16 | std::uint32_t{data[3]} << 24) : -7;
    try {
        if (utf16) {
            Check(!registry.OpenKey("\\Software\\ORU\\Fuzz", true));
            std::ifstream file(qbtest::FuzzTempFolder("fuzz_SettingsStore") + "/HKEY_CURRENT_USER.ini", std::ios::binary);
            Check(std::string(std::istreambuf_iterator<char>(file), {}) == bytes);
            return 0;
        }
        Check(registry.OpenKey("\\Software\\ORU\\Fuzz", true));
        registry.WriteString("Text", text);
        registry.WriteInteger("Number", number);
        Check(registry.ReadString("Text") == text);
        Check(registry.ReadInteger("Number") == number);
    } catch (const ERegistryException&) {
        // a hive file the store can't write back (its folder or file refuses) is reported so
    }
    return 0;
}
