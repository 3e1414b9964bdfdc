// Counts heap allocations made through operator new while a probe is open,
// and tells the plug-in's own from the host library's: the host allocates
// when it records a warning, the plug-in never should. Linking alloc_probe.cpp
// replaces the global operator new and delete of the whole program.
#pragma once

#include <cstddef>

namespace allocprobe {

struct Counts {
    long plugin = 0;  // innermost caller of ours is the plug-in's code
    long host = 0;    // ... the stand-in host library's
    long other = 0;   // neither: the program itself or the standard library alone
    long total() const { return plugin + host + other; }
};

// Tells the probe which loaded module is the plug-in: path is the file the
// host opened (it must be loaded already). False when it cannot be found.
bool identifyPlugin(const char* path);

// False when the program's operator new is not the probe's: a tool such as
// valgrind puts its own in place, and then nothing can be counted.
bool isCounting();

// Counting happens only between begin and end, on the calling thread.
void begin();
Counts end();

}  // namespace allocprobe
