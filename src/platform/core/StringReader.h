#pragma once
// Reads a text line by line. A line ends at "\n", "\r\n" or a lone "\r"; the last line needs no
// ending, and a text that ends with a line ending has no empty line after it.
#include <optional>
#include <string>

namespace engine {

class StringReader {
public:
    explicit StringReader(std::string text) : text_(std::move(text)) {}

    // The next line without its ending; nullopt once the text is used up.
    std::optional<std::string> ReadLine();
    // The next character (as 0..255) without consuming it; -1 at the end.
    int Peek() const;
    // Everything not read yet.
    std::string ReadToEnd();

private:
    std::string text_;
    std::size_t position_ = 0;
};

} // namespace engine
