#pragma once
#include <string>
#include <utility>
#include <vector>

namespace engine {

// Fields of an HTML form, kept in the order they were added, for HttpRequest::Post.
class WWWForm {
public:
    void AddField(std::string name, std::string value);

    // The body as application/x-www-form-urlencoded: "name=value&..." with every byte outside
    // the unreserved set percent-encoded, so "+", "/", "=" and UTF-8 survive the trip intact.
    std::string Encode() const;

private:
    std::vector<std::pair<std::string, std::string>> m_fields;
};

}  // namespace engine
