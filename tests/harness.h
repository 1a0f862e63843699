// What run_a.cpp gives the platform parts of the harness.
#pragma once

#include <string>

#include "run_a.h"

// An id of this test process (the platform part's).
std::string process_id();

// Throws, naming the first option that this harness cannot serve.
void refuse_unserved(const RunOptions& options);
