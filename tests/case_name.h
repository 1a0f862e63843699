#pragma once

#include <cctype>
#include <string>

// A test name made of a row's reason, so that a failing row names itself,
// and a row put in or taken out renames no other. GoogleTest refuses a
// table with two rows of the same name ("Duplicate parameterized test
// name"), which the rows' reasons keep apart.
inline std::string case_name(const char* why) {
    std::string name;
    for (const char* p = why; *p != '\0'; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}
