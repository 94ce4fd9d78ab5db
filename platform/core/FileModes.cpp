/*
 * Picks permission bits and applies them to an open descriptor.
 */
#include "platform/core/FileModes.h"

#include <cerrno>

#include <sys/stat.h>

int GiveTargetMode(int fd, const std::string& target, int mode)
{
    struct stat old{};
    mode_t given = 0;
    if (mode != kTargetMode) {
        given = mode_t(mode) & 07777;
    } else if (::stat(target.c_str(), &old) == 0) {
        given = old.st_mode & 07777;
    } else {
        // umask can only be read by setting it, so it is put back at once; 022 gives 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        given = 0666 & ~mask;
    }
    return ::fchmod(fd, given) == 0 ? 0 : errno;
}
