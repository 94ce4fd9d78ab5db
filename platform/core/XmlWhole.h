#pragma once
// Whether bytes fed piece by piece make one whole XML document: one root element whose tags pair
// up by name, attributes with closed quotes, references that end, and nothing but white space,
// processing instructions and comments around the root. It answers whether a written document
// came out cut or with a piece missing, at the speed of a scan; it does not read names, values
// or namespaces.
#include <cstddef>
#include <string>
#include <vector>

class TXmlWholeCheck {
public:
    void Add(const char* bytes, std::size_t count);
    // After the last piece.
    bool Whole();

private:
    // Checks bytes from the start and answers where the first construct begins that does not end
    // in them (count when all did); sets broken_ on a fault.
    std::size_t Scan(const char* bytes, std::size_t count);
    std::size_t Text(const char* bytes, std::size_t count, std::size_t at);
    std::size_t Markup(const char* bytes, std::size_t count, std::size_t at);
    std::size_t Tag(const char* bytes, std::size_t count, std::size_t at);

    std::string pending_;  // the start of a construct the last scan ended inside, and what came since
    std::size_t held_ = 0;  // the size of pending_ after the last scan
    std::vector<std::string> open_;  // reused as elements open and close
    std::size_t depth_ = 0;
    bool rootSeen_ = false;
    bool broken_ = false;
};
