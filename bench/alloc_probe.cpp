// The counting allocator. Each allocation made while a probe is open walks
// its own call stack and charges the innermost frame that lies in the
// plug-in or in the host library; everything else only counts as "other".
#include "alloc_probe.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "host/hx_array.h"

namespace allocprobe {
namespace {

const void* pluginBase = nullptr;
const void* hostBase = nullptr;
thread_local bool counting = false;
thread_local bool inside = false;  // the stack walk itself may allocate
thread_local Counts counts;

const void* moduleBase(const void* address) {
    Dl_info info;
    if (dladdr(address, &info) == 0) return nullptr;
    return info.dli_fbase;
}

void charge() {
    if (!counting || inside) return;
    inside = true;
    void* frames[128];
    const int depth = backtrace(frames, 128);
    bool charged = false;
    for (int i = 1; i < depth && !charged; ++i) {
        const void* base = moduleBase(frames[i]);
        if (base != nullptr && base == pluginBase) {
            ++counts.plugin;
            charged = true;
        } else if (base != nullptr && base == hostBase) {
            ++counts.host;
            charged = true;
        }
    }
    if (!charged) ++counts.other;
    inside = false;
}

void* allocate(std::size_t size) {
    charge();
    void* p = std::malloc(size != 0 ? size : 1);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void* allocateAligned(std::size_t size, std::size_t alignment) {
    charge();
    void* p = nullptr;
    if (alignment < sizeof(void*)) alignment = sizeof(void*);
    if (posix_memalign(&p, alignment, size != 0 ? size : 1) != 0) throw std::bad_alloc();
    return p;
}

}  // namespace

bool identifyPlugin(const char* path) {
    // Warm up the unwinder: its first use loads a library and allocates.
    void* frames[4];
    backtrace(frames, 4);

    auto query = &hxGetNumberOfElements;
    static_assert(sizeof query == sizeof(void*), "function and object pointers differ in size");
    void* hostSymbol = nullptr;
    std::memcpy(&hostSymbol, &query, sizeof hostSymbol);
    hostBase = moduleBase(hostSymbol);

    void* handle = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return false;
    void* entry = dlsym(handle, "hxeFunction");
    pluginBase = entry != nullptr ? moduleBase(entry) : nullptr;
    dlclose(handle);
    return pluginBase != nullptr && hostBase != nullptr && pluginBase != hostBase;
}

bool isCounting() {
    // Called through a pointer, so that it is the program's operator new,
    // whatever replaced it, and not a copy inlined here.
    void* (*volatile allocateFn)(std::size_t) = &::operator new;
    void (*volatile releaseFn)(void*) noexcept = &::operator delete;
    begin();
    void* p = allocateFn(sizeof(int));
    const Counts c = end();
    releaseFn(p);
    return c.total() == 1;
}

void begin() {
    counts = Counts{};
    counting = true;
}

Counts end() {
    counting = false;
    return counts;
}

}  // namespace allocprobe

// The replaced global allocation functions, every form.
void* operator new(std::size_t size) { return allocprobe::allocate(size); }
void* operator new[](std::size_t size) { return allocprobe::allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocprobe::allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocprobe::allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t a) {
    return allocprobe::allocateAligned(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a) {
    return allocprobe::allocateAligned(size, static_cast<std::size_t>(a));
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
