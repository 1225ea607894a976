// Who is at the other end of a connected Unix socket, as the kernel saw it
// at connect time (SO_PEERCRED), not as the peer says.
#pragma once

#include <sys/types.h>

namespace ravelko {

// True when the peer's user id is uid; false for another user, or when the
// kernel gives no answer.
bool peerIsUser(int fd, uid_t uid);

}  // namespace ravelko
