/* The smallest C hook forwarder, the anchor of the hook's start-up: read the payload, post it to
 * the app with the request head the entry sends (the server checks the Host and its port), read
 * the reply to its end, print an empty answer. Usage: hook_post_c PORT < payload */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

int main(int argc, char** argv) {
  static char body[64 * 1024], head[256], reply[4096];
  /* A peer that closes early must not end the anchor with a signal, as it does not end the entry. */
  signal(SIGPIPE, SIG_IGN);
  size_t got = 0;
  ssize_t n;
  while (got < sizeof body && (n = read(0, body + got, sizeof body - got)) > 0) got += (size_t)n;
  unsigned short port = (unsigned short)atoi(argc > 1 ? argv[1] : "27420");
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  struct sockaddr_in a = {.sin_family = AF_INET, .sin_port = htons(port)};
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, (struct sockaddr*)&a, sizeof a) == 0) {
    int h = snprintf(head, sizeof head,
                     "POST /hook HTTP/1.1\r\nHost: 127.0.0.1:%u\r\nContent-Type: application/json\r\n"
                     "Content-Length: %zu\r\nConnection: close\r\n\r\n",
                     port, got);
    if (write(fd, head, (size_t)h) == h && write(fd, body, got) == (ssize_t)got)
      while (read(fd, reply, sizeof reply) > 0) {
      }
  }
  close(fd);
  fputs("{}\n", stdout);
  return 0;
}
