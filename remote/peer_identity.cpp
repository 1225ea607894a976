/*
 * Asks the kernel for the peer's SO_PEERCRED credentials and compares their user id. A failed call
 * or a short answer counts as a different user.
 */
#include "remote/peer_identity.h"

#include <sys/socket.h>

namespace ravelko {

bool peerIsUser(int fd, uid_t uid) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
  return size == sizeof credentials && credentials.uid == uid;
}

}  // namespace ravelko
