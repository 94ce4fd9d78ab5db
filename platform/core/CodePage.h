#pragma once
// The program's one 8-bit code page for text in files ("ANSI"): Windows-1250 unless the
// program's start-up sets another (it reads the value CodePage under \Software\ORU of the
// settings store, see ReadCodePageSetting in Registry.h).
#include <cstddef>
#include <string>
#include <vector>

// The code page number that stands for UTF-8.
constexpr int kUtf8CodePage = 65001;

// Code page number in use: the one set last, else 1250.
int ProgramCodePage();
// Raises EConvertError for a code page iconv doesn't know; 0 goes back to 1250.
void SetProgramCodePage(int codePage);
bool IsCodePageSupported(int codePage);

// Conversions; characters without a mapping and broken input bytes become '?'. A byte that a
// code page of one byte per character leaves without a character reads as the control character
// of its number (0x81 as U+0081) and is written back as that byte, so no byte is lost on the way
// through text. Kamenicky (895) and Mazovia (620) are known besides what iconv knows; a code
// page neither knows raises EConvertError.
std::string AnsiToUtf8(const std::string& ansi);
std::string Utf8ToAnsi(const std::string& utf8);
std::string ConvertCodePage(const std::string& text, int fromCodePage, int toCodePage);  // 65001 = UTF-8

// The characters of a UTF-8 text that the code page has no byte for, each once, in the order
// they first come; well-formed UTF-8 only (broken bytes are not characters).
std::vector<std::string> CharactersMissingIn(const std::string& utf8, int codePage);

// The text of a file's bytes as UTF-8: bytes that start with the UTF-8 byte-order mark (which is
// dropped), or that are all well-formed UTF-8, are UTF-8 already; bytes that start with a UTF-16
// byte-order mark (little- or big-endian) are UTF-16; any others are in the program's code page.
std::string TextBytesToUtf8(const std::string& bytes);

// Length of the well-formed UTF-8 character at text (1 to 4), 0 when the bytes there are none.
std::size_t ValidUtf8Length(const char* text, std::size_t left);
