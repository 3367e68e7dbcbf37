// A Windows test helper: holds a file open as another program would while a
// run goes on, then lets it go.
//   hold_open read|write FILE SECONDS READY
// read: for reading, others may read and write it but not delete or replace
// it (a node showing a bulletin); write: for writing, others may read and
// write it (the board keeping its users file open). READY is created once
// the file is open.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs("usage: hold_open read|write FILE SECONDS READY\n", stderr);
    return 2;
  }
  bool write = std::strcmp(argv[1], "write") == 0;
  HANDLE h =
      CreateFileA(argv[2], write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "hold_open: cannot open %s (%lu)\n", argv[2], GetLastError());
    return 1;
  }
  HANDLE ready = CreateFileA(argv[4], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  CloseHandle(ready);
  Sleep(static_cast<DWORD>(std::atoi(argv[3]) * 1000));
  CloseHandle(h);
  return 0;
}
