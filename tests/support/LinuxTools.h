#pragma once

#include <cstdlib>
#include <string>

// Whether this machine has the command-line tool (the ZIP tools, Python); a
// test skips the cases of a tool that is missing.
inline bool HaveTool(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}
