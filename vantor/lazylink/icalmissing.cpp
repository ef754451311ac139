// What libical's functions answer when the library cannot be loaded (see standins.cmake):
// nothing is made or parsed (null components), the error number is an internal error, and its
// text says why. The handling of unknown tokens, never 0 otherwise, is 0.
#include <libical/ical.h>

extern "C" {

icalerrorenum* vantor_missing_icalerrno_return() {
    static thread_local icalerrorenum error = ICAL_INTERNAL_ERROR;
    return &error;
}
const char* vantor_missing_icalerror_strerror(icalerrorenum) {
    return "the libical library cannot be loaded";
}
ical_unknown_token_handling vantor_missing_ical_get_unknown_token_handling_setting() {
    return static_cast<ical_unknown_token_handling>(0);
}

} // extern "C"
