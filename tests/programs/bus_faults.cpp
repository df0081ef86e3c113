// Every call the D-Bus programs make of sd-bus to connect, to make a call
// and to write or read a message, counted, and the Nth made to fail: linked
// with -Wl,--wrap=NAME for each function below, a program's own calls come
// here first (sd-bus's calls among its own parts do not). Waiting for the
// answers (sd_bus_process, sd_bus_wait) is not counted: how often a program
// waits depends on how soon the answers come.
//   TOLVARA_FAULT_AT=N   the Nth call fails, as sd-bus fails: -ENOMEM
//                        (unset or 0: none does)
//   TOLVARA_FAULT_LOG=F  at the end, F gets "calls C" (how many were made),
//                        "steps N..." and, where one failed, "failed N NAME"
// A step is a place in the program that calls sd-bus, as it is first
// reached after each call the program sends: a loop over a profile's
// settings reaches the same places hundreds of times, and only the first
// time after each call is a step of its own. Only the test builds of the
// programs link this file.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <systemd/sd-bus.h>

namespace {

struct Faults {
    unsigned long failAt = 0;
    unsigned long calls = 0;
    std::string failed;
    // The calls sent so far, and the places reached since each.
    unsigned long sent = 0;
    std::set<std::pair<unsigned long, const void*>> reached;
    std::vector<unsigned long> steps;

    Faults()
    {
        if (const char* at = std::getenv("TOLVARA_FAULT_AT")) {
            failAt = std::strtoul(at, nullptr, 10);
        }
    }

    ~Faults()
    {
        const char* log = std::getenv("TOLVARA_FAULT_LOG");
        std::FILE* file = log ? std::fopen(log, "w") : nullptr;
        if (!file) {
            return;
        }
        std::fprintf(file, "calls %lu\nsteps", calls);
        for (const unsigned long step : steps) {
            std::fprintf(file, " %lu", step);
        }
        std::fputc('\n', file);
        if (!failed.empty()) {
            std::fprintf(file, "failed %lu %s\n", failAt, failed.c_str());
        }
        std::fclose(file);
    }

    // Whether this call, of function NAME from PLACE, is the one that fails.
    bool fails(const char* name, const void* place)
    {
        ++calls;
        if (reached.emplace(sent, place).second) {
            steps.push_back(calls);
        }
        if (std::string_view(name) == "sd_bus_call_async") {
            ++sent;
        }
        if (calls != failAt) {
            return false;
        }
        failed = name;
        return true;
    }
};

Faults& faults()
{
    static Faults instance;
    return instance;
}

} // namespace

#define TOLVARA_FAULT(name, ...)                                                                                       \
    if (faults().fails(#name, __builtin_return_address(0))) {                                                          \
        return -ENOMEM;                                                                                                \
    }                                                                                                                  \
    return __real_##name(__VA_ARGS__)

extern "C" {

int __real_sd_bus_open_system(sd_bus** bus);
int __real_sd_bus_message_new_method_call(sd_bus* bus, sd_bus_message** m, const char* destination, const char* path,
                                          const char* interface, const char* member);
int __real_sd_bus_message_set_auto_start(sd_bus_message* m, int b);
int __real_sd_bus_message_set_allow_interactive_authorization(sd_bus_message* m, int b);
int __real_sd_bus_call_async(sd_bus* bus, sd_bus_slot** slot, sd_bus_message* m, sd_bus_message_handler_t callback,
                             void* userdata, uint64_t usec);
int __real_sd_bus_message_open_container(sd_bus_message* m, char type, const char* contents);
int __real_sd_bus_message_close_container(sd_bus_message* m);
int __real_sd_bus_message_enter_container(sd_bus_message* m, char type, const char* contents);
int __real_sd_bus_message_exit_container(sd_bus_message* m);
int __real_sd_bus_message_skip(sd_bus_message* m, const char* types);
int __real_sd_bus_message_copy(sd_bus_message* m, sd_bus_message* source, int all);
int __real_sd_bus_message_rewind(sd_bus_message* m, int complete);
int __real_sd_bus_message_peek_type(sd_bus_message* m, char* type, const char** contents);
int __real_sd_bus_message_at_end(sd_bus_message* m, int complete);
int __real_sd_bus_message_read_array(sd_bus_message* m, char type, const void** ptr, size_t* size);
int __real_sd_bus_message_read_basic(sd_bus_message* m, char type, void* p);
int __real_sd_bus_message_append_basic(sd_bus_message* m, char type, const void* p);

int __wrap_sd_bus_open_system(sd_bus** bus)
{
    TOLVARA_FAULT(sd_bus_open_system, bus);
}

int __wrap_sd_bus_message_new_method_call(sd_bus* bus, sd_bus_message** m, const char* destination, const char* path,
                                          const char* interface, const char* member)
{
    TOLVARA_FAULT(sd_bus_message_new_method_call, bus, m, destination, path, interface, member);
}

int __wrap_sd_bus_message_set_auto_start(sd_bus_message* m, int b)
{
    TOLVARA_FAULT(sd_bus_message_set_auto_start, m, b);
}

int __wrap_sd_bus_message_set_allow_interactive_authorization(sd_bus_message* m, int b)
{
    TOLVARA_FAULT(sd_bus_message_set_allow_interactive_authorization, m, b);
}

int __wrap_sd_bus_call_async(sd_bus* bus, sd_bus_slot** slot, sd_bus_message* m, sd_bus_message_handler_t callback,
                             void* userdata, uint64_t usec)
{
    TOLVARA_FAULT(sd_bus_call_async, bus, slot, m, callback, userdata, usec);
}

int __wrap_sd_bus_message_open_container(sd_bus_message* m, char type, const char* contents)
{
    TOLVARA_FAULT(sd_bus_message_open_container, m, type, contents);
}

int __wrap_sd_bus_message_close_container(sd_bus_message* m)
{
    TOLVARA_FAULT(sd_bus_message_close_container, m);
}

int __wrap_sd_bus_message_enter_container(sd_bus_message* m, char type, const char* contents)
{
    TOLVARA_FAULT(sd_bus_message_enter_container, m, type, contents);
}

int __wrap_sd_bus_message_exit_container(sd_bus_message* m)
{
    TOLVARA_FAULT(sd_bus_message_exit_container, m);
}

int __wrap_sd_bus_message_skip(sd_bus_message* m, const char* types)
{
    TOLVARA_FAULT(sd_bus_message_skip, m, types);
}

int __wrap_sd_bus_message_copy(sd_bus_message* m, sd_bus_message* source, int all)
{
    TOLVARA_FAULT(sd_bus_message_copy, m, source, all);
}

int __wrap_sd_bus_message_rewind(sd_bus_message* m, int complete)
{
    TOLVARA_FAULT(sd_bus_message_rewind, m, complete);
}

int __wrap_sd_bus_message_peek_type(sd_bus_message* m, char* type, const char** contents)
{
    TOLVARA_FAULT(sd_bus_message_peek_type, m, type, contents);
}

int __wrap_sd_bus_message_at_end(sd_bus_message* m, int complete)
{
    TOLVARA_FAULT(sd_bus_message_at_end, m, complete);
}

int __wrap_sd_bus_message_read_array(sd_bus_message* m, char type, const void** ptr, size_t* size)
{
    TOLVARA_FAULT(sd_bus_message_read_array, m, type, ptr, size);
}

int __wrap_sd_bus_message_read_basic(sd_bus_message* m, char type, void* p)
{
    TOLVARA_FAULT(sd_bus_message_read_basic, m, type, p);
}

int __wrap_sd_bus_message_append_basic(sd_bus_message* m, char type, const void* p)
{
    TOLVARA_FAULT(sd_bus_message_append_basic, m, type, p);
}

// The two that take their values as arguments go on to the forms that
// take them as a list.
int __wrap_sd_bus_message_append(sd_bus_message* m, const char* types, ...)
{
    if (faults().fails("sd_bus_message_append", __builtin_return_address(0))) {
        return -ENOMEM;
    }
    va_list values;
    va_start(values, types);
    const int r = sd_bus_message_appendv(m, types, values);
    va_end(values);
    return r;
}

int __wrap_sd_bus_message_read(sd_bus_message* m, const char* types, ...)
{
    if (faults().fails("sd_bus_message_read", __builtin_return_address(0))) {
        return -ENOMEM;
    }
    va_list values;
    va_start(values, types);
    const int r = sd_bus_message_readv(m, types, values);
    va_end(values);
    return r;
}

} // extern "C"
