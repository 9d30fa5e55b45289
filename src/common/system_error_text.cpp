/*
 * Turns an error number into a message with one switch that works only from its argument and never
 * reads errno.
 */
#include "common/system_error_text.h"

#include <cerrno>
#include <cstring>

namespace sarvel {

std::string system_error_text(int err) {
    switch (err) {
        case ENOENT: return "nema takvog fajla ili foldera";
        case EACCES:
        case EPERM: return "nema dozvole";
        case ENOSPC: return "disk je pun";
        case EDQUOT: return "prekoračena je kvota na disku";
        case EROFS: return "sistem fajlova je samo za čitanje";
        case EISDIR: return "to je folder, a ne fajl";
        case ENOTDIR: return "deo putanje nije folder";
        case ENAMETOOLONG: return "naziv je predugačak";
        case EEXIST: return "fajl već postoji";
        case EIO: return "greška pri čitanju ili pisanju na disk";
        // The process's own limit on open files and the system-wide one share a text.
        case EMFILE:
        case ENFILE: return "otvoreno je previše fajlova";
        case EFBIG: return "fajl je prevelik";
        // The text is copied into the returned string, since a later strerror call may overwrite
        // its buffer.
        default: return std::strerror(err);
    }
}

}  // namespace sarvel
