/*
 * Moves one cursor through the held text, each read starting where the last stopped; at the end
 * ReadLine gives nullopt, Peek -1 and ReadToEnd an empty string.
 */
#include "platform/core/StringReader.h"

namespace engine {

std::optional<std::string> StringReader::ReadLine() {
    if (position_ >= text_.size()) return std::nullopt;
    std::size_t end = text_.find_first_of("\r\n", position_);
    if (end == std::string::npos) {
        std::string line = text_.substr(position_);
        position_ = text_.size();
        return line;
    }
    std::string line = text_.substr(position_, end - position_);
    position_ = end + 1;
    // Takes "\r\n" as one ending: "a\r\nb" gives "a" then "b", with no empty line between.
    if (text_[end] == '\r' && position_ < text_.size() && text_[position_] == '\n') ++position_;
    return line;
}

int StringReader::Peek() const {
    if (position_ >= text_.size()) return -1;
    return static_cast<unsigned char>(text_[position_]);
}

std::string StringReader::ReadToEnd() {
    std::string rest = position_ < text_.size() ? text_.substr(position_) : std::string();
    position_ = text_.size();
    return rest;
}

} // namespace engine
