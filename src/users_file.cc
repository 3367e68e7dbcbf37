#include "users_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

int Read_Text(RecordBytes record, int offset, int limit, char* dest) {
  int n = 0;
  while (n < limit && offset < record.length) {
    char c = static_cast<char>(record.data[offset++]);
    dest[n++] = c;
    if (c == '\n') break;
  }
  dest[n] = '\0';
  return offset;
}

void Decode_User_Record(RecordBytes record, const IntArray& e, Users_Table table, SysRecord& d) {
  int after_name = Read_Text(record, NameOffset, NameLimit, d.UserName);
  Read_Text(record, after_name, CityLimit, d.CityState);
  Read_Text(record, LastOnOffset, LastOnLimit, d.LastOnDate);
  d.SecLevel = Read_Byte(record, SecLevelOffset);
  switch (table) {
    case Users_Table::Uploaders:
      d.NumUploads = static_cast<int16_t>(e.Value);
      break;
    case Users_Table::Downloaders:
      d.NumDownloads = Read_Count(record, DownloadsOffset);
      break;
    case Users_Table::Callers:
      d.NumTimesOn = static_cast<int16_t>(e.Value);
      break;
  }
}

int32_t Record_Count(int64_t length) {
  if (length <= 0) return 0;
  int64_t count = length / UserRecordSize;
  return count > INT32_MAX ? INT32_MAX : static_cast<int32_t>(count);
}

bool Open_Users_File(const std::string& path, Users_File& file) {
  // Non-blocking so that a FIFO named as the users file cannot hang the run.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  file.fd = fd;
  file.TotRecordSize = st.st_size;
  file.NumberOfUsers = Record_Count(st.st_size);
  file.device = st.st_dev;
  file.inode = st.st_ino;
  return true;
}

void Close_Users_File(Users_File& file) {
  if (file.fd >= 0) close(file.fd);
  file.fd = -1;
}

int Read_At(const Users_File& file, int64_t position, uint8_t* buffer, int size) {
  int got = 0;
  while (got < size) {
    ssize_t n = pread(file.fd, buffer + got, size - got, position + got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // end of file, or an error: the rest is absent
    got += static_cast<int>(n);
  }
  return got;
}

void Read_User_Record(const Users_File& file, const IntArray& e, Users_Table table, SysRecord& d) {
  uint8_t bytes[DisplayedBytes];
  int64_t position = static_cast<int64_t>(e.Place) * UserRecordSize;
  int length = Read_At(file, position, bytes, DisplayedBytes);
  Decode_User_Record(RecordBytes{bytes, length}, e, table, d);
}
