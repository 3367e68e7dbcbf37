// The board's users file: fixed 400-byte records, one per user, read only.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform.h"

constexpr int UserRecordSize = 400;

// Field offsets within a record. Texts are space-filled and unterminated.
constexpr int NameOffset = 0;
constexpr int NameLimit = 25;
constexpr int CityOffset = 25;
constexpr int CityLimit = 24;
constexpr int LastOnOffset = 87;
constexpr int LastOnLimit = 6;
constexpr int SecLevelOffset = 107;
constexpr int TimesOnOffset = 108;
constexpr int UploadsOffset = 111;
constexpr int DownloadsOffset = 113;
// Bytes 0 to 114 hold every field a bulletin shows.
constexpr int DisplayedBytes = 115;
// Records are read 320 at a time: 128,000 bytes, a read that stays in the
// cache the decoding then reads from.
constexpr int Records_Per_Read = 320;

// The displayed fields of one ranked user.
struct SysRecord {
  char UserName[26];
  char CityState[25];
  char LastOnDate[7];
  uint8_t SecLevel;
  int16_t Count;  // the count its table ranks
};

// The bytes of one record that are there to read. A record past the end of a
// file that shrank while we read it has fewer (or none); absent bytes read as
// nothing, never as stale data.
struct RecordBytes {
  const uint8_t* data;
  int length;
};

// Copies bytes from `offset` until `limit` are copied or a line feed has been
// copied (it stays in the text), then a NUL. Returns the offset after the last
// byte copied, where a following read continues.
int Read_Text(RecordBytes record, int offset, int limit, char* dest);
// A missing byte reads as 0.
inline uint8_t Read_Byte(RecordBytes record, int offset) {
  return offset < record.length ? record.data[offset] : 0;
}
// Two bytes, low byte first, two's complement.
inline int16_t Read_Count(RecordBytes record, int offset) {
  unsigned low = Read_Byte(record, offset);
  unsigned high = Read_Byte(record, offset + 1);
  return static_cast<int16_t>(static_cast<uint16_t>(low | high << 8));
}

// A city text as the cities report compares it, NUL-padded to CityLimit
// bytes and read as words. A text holds no NUL, so its words alone tell it
// apart from every other, and only the empty text's first word is 0.
constexpr int CityWords = CityLimit / 8;
static_assert(CityWords * 8 == CityLimit, "a city is read as whole words");
struct City_Words {
  uint64_t words[CityWords];
  bool operator==(const City_Words&) const = default;
};
// A record's city text with its length, which the history keeps.
struct City_Key : City_Words {
  uint32_t length;
};

// The city text of a record as the cities report compares it: at most 24
// bytes from offset 25, through a line feed, up to a NUL or the end of what
// is there. Inline: the reading runs it once a record.
inline City_Key City_Text(RecordBytes record) {
  City_Key key{};
  // A whole record's field is copied at a fixed length.
  if (record.length >= CityOffset + CityLimit)
    std::memcpy(key.words, record.data + CityOffset, CityLimit);
  else
    std::memcpy(key.words, record.data + CityOffset,
                static_cast<size_t>(std::clamp(record.length - CityOffset, 0, CityLimit)));
  if constexpr (std::endian::native == std::endian::little) {
    // Eight bytes at a time, a third of a board's reading time less than a
    // byte at a time: the first NUL ends the text before it, the first line
    // feed after it. The lowest flagged byte of each test is exact.
    constexpr uint64_t Ones = 0x0101010101010101ull, Highs = 0x8080808080808080ull,
                       Line_Feeds = 0x0A0A0A0A0A0A0A0Aull;
    key.length = CityLimit;
    for (int w = 0; w < CityWords; ++w) {
      uint64_t v = key.words[w];
      uint64_t nul = (v - Ones) & ~v & Highs;
      uint64_t x = v ^ Line_Feeds;
      uint64_t line_feed = (x - Ones) & ~x & Highs;
      if (nul | line_feed) {
        uint32_t at_nul = nul ? std::countr_zero(nul) / 8 : 8;
        uint32_t after_line_feed = line_feed ? std::countr_zero(line_feed) / 8 + 1 : 9;
        key.length = 8 * w + std::min(at_nul, after_line_feed);
        break;
      }
    }
    for (int w = 0; w < CityWords; ++w) {
      int kept = static_cast<int>(key.length) - 8 * w;
      if (kept <= 0)
        key.words[w] = 0;
      else if (kept < 8)
        key.words[w] &= (uint64_t{1} << (8 * kept)) - 1;
    }
  } else {
    auto* bytes = reinterpret_cast<uint8_t*>(key.words);
    uint32_t n = 0;
    while (n < CityLimit && bytes[n] != 0 && bytes[n++] != '\n') {
    }
    std::memset(bytes + n, 0, CityLimit - n);
    key.length = n;
  }
  return key;
}

struct Users_File {
  File_Handle file;
  int64_t length = 0;
  int32_t NumberOfUsers = 0;
  File_Identity identity;
};

// Record count of a file of `length` bytes: a trailing part record is ignored.
int32_t Record_Count(int64_t length);

// Opens a regular file read-only, shared with the board that writes it;
// anything else (a directory, a device, a FIFO) counts as a users file that
// cannot be opened.
bool Open_Users_File(const std::string& path, Users_File& file);
void Close_Users_File(Users_File& file);

// Reads up to `size` bytes at `position`: how many there were (fewer past
// the end of the file), or -1 when the reading failed.
int Read_At(const Users_File& file, int64_t position, uint8_t* buffer, int size);
