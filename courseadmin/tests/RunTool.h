#pragma once

// The tool run in-process as its tests run it: the arguments after the program name, the exit
// status and what it printed to each stream.

#include "courseadmin/Command.h"

#include <sstream>
#include <string>
#include <vector>

struct RunResult {
    int status;
    std::string out;
    std::string err;
};

inline RunResult RunTool(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = courseadmin::RunCourseAdmin(args, {out, err});
    return {status, out.str(), err.str()};
}
