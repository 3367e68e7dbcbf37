/*
 * Opens the users file, fixes its count of whole records at that moment, then serves reads by
 * position and cuts text out of record bytes.
 */
#include "users_file.h"

#include <climits>

int Read_Text(RecordBytes record, int offset, int limit, char* dest) {
  int n = 0;
  while (n < limit && offset < record.length) {
    char c = static_cast<char>(record.data[offset++]);
    dest[n++] = c;
    if (c == '\n') break;
  }
  // After `limit` bytes this writes dest[limit], so `dest` needs limit + 1 bytes: 26 for a 25-byte
  // name.
  dest[n] = '\0';
  return offset;
}

int32_t Record_Count(int64_t length) {
  if (length <= 0) return 0;
  int64_t count = length / UserRecordSize;
  return count > INT32_MAX ? INT32_MAX : static_cast<int32_t>(count);
}

bool Open_Users_File(const std::string& path, Users_File& file) {
  if (!Open_Regular_File(path, file.file, file.length, file.identity)) return false;
  file.NumberOfUsers = Record_Count(file.length);
  return true;
}

void Close_Users_File(Users_File& file) {
  Close_File(file.file);
}

int Read_At(const Users_File& file, int64_t position, uint8_t* buffer, int size) {
  return static_cast<int>(Read_File_At(file.file, position, buffer, static_cast<size_t>(size)));
}
