#pragma once

#include <cctype>
#include <string>

// A test name made of a row's reason, so that a failing row names itself.
inline std::string case_name(std::size_t index, const char* why) {
    std::string name = std::to_string(index) + "_";
    for (const char* p = why; *p != '\0'; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}
