#pragma once
// Access lists: which commands the page may send from which window and origin.

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

struct Grant {
    std::vector<std::string> windows;  // window-label patterns
    bool local_only = true;            // only documents served from the app's own scheme
};

class Capability {
public:
    void grant(std::string command, Grant g);
    // True when a grant for `command` matches the window and origin.
    bool allows(std::string_view command, std::string_view window, bool local_origin) const;
    std::vector<std::string> commands() const;

private:
    std::vector<std::pair<std::string, std::vector<Grant>>> table_;
};

}  // namespace ov
